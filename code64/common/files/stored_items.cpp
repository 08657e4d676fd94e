// Stored items in printer data and the model settings file.
#include "files/stored_items.h"

#include <cstring>
#include <optional>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_mutex.h"
#include "context/library_ops.h"
#include "files/custom_media.h"
#include "system/file_paths.h"
#include "files/font_lists.h"
#include "system/printer_data.h"
#include "files/packed_locks.h"
#include "files/settings_file_items.h"
#include "files/server_data_accessor.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/value_lists.h"
#include "context/model_functions.h"
#include "context/module_broadcast.h"
#include "system/ini_access.h"
#include "system/printer_queries.h"
#include "win/spool.h"
#include "items/item_ids.h"

namespace {

// Rows from which the load starts (id 35) and the private header items it
// skips.
constexpr int kFirstLoadedRow = 34;
// The load skips ids 718 to 743 whatever their block or class; the save loop has no such skip.
constexpr uint16_t kFirstHeaderItem = 718;
constexpr uint16_t kLastHeaderItem = 743;

// User functions, lock-info items and model-function items of block 1-3.
constexpr uint16_t kFirstSpecialItem = 1201;
// Load treats ids 1201-1216 only as a count: a block-3 row whose model function (id less 1201)
// exists adds one to the user-function count, and nothing is read for it.
constexpr uint16_t kLastSpecialItem = 1216;
// Load sets ids 1217-1232 to 1 or 0 from HasModelFunction(id - 1217) instead of reading any stored
// value.
constexpr uint16_t kFirstModelFuncItem = 1217;
constexpr uint16_t kLastModelFuncItem = 1232;
// Load reads nothing for ids 1233-1248; reaching 1233 broadcasts kEventLockCapture once per load.
constexpr uint16_t kFirstLockInfoItem = 1233;
constexpr uint16_t kLastLockInfoItem = 1248;
constexpr uint16_t kEventLockCapture = 312;

// Packed groups.
struct PackedGroup {
  // Inclusive id range of the group, its value type as passed to LoadLockBitRange and
  // SaveLockBitRange, and the value name it is kept under.
  uint16_t first;
  uint16_t last;
  uint32_t type;
  const WCHAR* name;
};
// Each group is read or written as one packed printer-data value when the loop reaches its first
// id; the other ids of the group are skipped.
constexpr PackedGroup kLockGroups[] = {
    {10386, 10417, kTypeU32, u"xdmLockInfo"},
    {10418, 10425, kTypeU8, u"xdmLock000InfoBit"},
    {10426, 10433, kTypeU8, u"xdmLock001InfoBit"},
};
// Kept in the settings file (kPackedStoreFile) and handled once, after the item loop, when any row
// of the range was met.
constexpr PackedGroup kActionGroup = {211, 226, kTypeU16, u"xdmAction"};

// Custom media items, loaded and saved as two values of their own.
constexpr uint16_t kFirstCustomMediaItem = 1538;
// With custom media, rows 1538-1586 of block 2 are read together by ReadCustomMediaData when the
// load reaches 1538; without it they load one by one like other rows.
constexpr uint16_t kLastCustomMediaItem = 1586;
// The only ids that kSaveCustomFuncsOnly lets through.
constexpr uint16_t kFirstCustomFuncItem = 1505;
constexpr uint16_t kLastCustomFuncItem = 1536;

// Logging items a remote printer keeps to itself while 10001 is 0.
constexpr uint16_t kItemServerLogCode = 10001;
// "Logging", kept as REG_DWORD.
constexpr uint16_t kItemLogging = 10275;

// Open modes in which class-2 items are not loaded at open.
constexpr uint32_t kNoJobItemModes = 0x3010000;
// A context of this kind skips the settings-file rows on load, as does any open mode with a bit of
// kNoJobItemModes set.
constexpr uint16_t kKindNoJobItems = 1;

constexpr uint32_t kNotifySaveClaim = 4;
constexpr uint32_t kNotifyLoadClaim = 5;
constexpr uint32_t kNotifyLoaded = 18;
constexpr uint32_t kNotifySaved = 23;

// Values up to this many bytes are read into the work area's scratch buffer; a larger item gets a
// zeroed allocation freed on return.
constexpr uint32_t kPrinterDataScratch = sizeof(ContextWorkArea::printerDataScratch);

// Both ends inclusive.
bool InRange(uint16_t id, uint16_t first, uint16_t last) { return id >= first && id <= last; }
// Bit rows travel as a 4-byte word holding 0 or 1 rather than as item bytes.
bool IsBitRow(const SettingItem* row) {
  uint32_t type = ItemValueType(row->typeWord);
  return type >= kTypeFirstBit && type <= kTypeLastBit;
}

// Mode 2: offers the row to the feature modules; an unclaimed row moves
// into the model settings file under its key name for the context's life.
// True when a module claimed it.
bool ClaimOrConvert(SettingsContext* context, SettingItem* row, uint32_t code) {
  // The row travels as its address; a module that claims it sets skip to 1.
  StoredItemClaimRecord record = {kStoredModeChapter, reinterpret_cast<uint64_t>(row), 0};
  BroadcastModuleNotify(context, code, &record);
  if (record.skip == 1) return true;
  // The row keeps this class and key for the rest of the context's life, so later loads and saves
  // take the settings-file path for it.
  row->storageClass = kStorageJob;
  row->key = row->extra != nullptr ? row->extra->keyName : nullptr;
  return false;
}

const PackedGroup* FindLockGroup(uint16_t id) {
  for (const PackedGroup& group : kLockGroups) {
    if (InRange(id, group.first, group.last)) return &group;
  }
  return nullptr;
}

// One printer-data value into `buffer`: the bytes read, or -1.
int64_t GetPrinterValue(HANDLE printer, const WCHAR* name, BYTE* buffer, uint32_t size, uint32_t mode,
                        void* accessor, DWORD wantedType) {
  DWORD type = 0;
  DWORD needed = 0;
  if ((mode & kStoredModeAccessor) != 0) {
    if (ReadPrinterDataViaAccessor(printer, name, &type, buffer, size, &needed, wantedType, accessor) != 1) return -1;
  } else if (GetPrinterDataW(printer, name, &type, buffer, size, &needed) != ERROR_SUCCESS) {
    return -1;
  }
  // A reported size above the buffer counts as failure, so a value longer than the item is never
  // copied.
  return needed <= size ? static_cast<int64_t>(needed) : -1;
}

// The unchanged test of a save: the item equals its value in the saved
// copy.
bool IsUnchanged(SettingsContext* context, SettingItem* row) {
  // Bit rows compare values; other rows compare all item bytes.
  if (IsBitRow(row)) return ReadItemValue(context, row) == ReadSavedItemValue(context, row);
  const BYTE* current = GetItemAddress(context, row);
  const BYTE* saved = GetSavedItemAddress(context, row);
  // A missing address in either copy counts as changed, so the row is saved.
  return current != nullptr && saved != nullptr && std::memcmp(current, saved, ItemSize(row->typeWord)) == 0;
}

}  // namespace

int ReadItemFromPrinterData(HANDLE printer, SettingsContext* context, SettingItem* row, uint32_t mode,
                            void* accessor) {
  if (context == nullptr || row == nullptr || context->work == nullptr) return 0;
  // No value name means nothing to read, which counts as success.
  if (row->key == nullptr || row->key[0] == 0) return 1;
  // Passed only to the accessor read; GetPrinterDataW takes no wanted type.
  DWORD wantedType = row->id == kItemLogging ? REG_DWORD : REG_BINARY;
  if (IsBitRow(row)) {
    // A value shorter than four bytes leaves the rest zero, and any non-zero word sets the bit to
    // 1.
    BYTE word[4] = {};
    if (GetPrinterValue(printer, row->key, word, sizeof word, mode, accessor, wantedType) < 0) return 0;
    uint32_t value = 0;
    std::memcpy(&value, word, sizeof value);
    WriteItemValue(context, row, value != 0 ? 1 : 0);
    return 1;
  }
  uint32_t size = ItemSize(row->typeWord);
  BYTE* address = GetItemAddress(context, row);
  if (size == 0 || address == nullptr) return 0;
  // The allocation is made only when the scratch buffer is too small; otherwise ScopedMem holds
  // null.
  ScopedMem allocated(size > kPrinterDataScratch ? AllocZero(size) : nullptr);
  BYTE* buffer = size > kPrinterDataScratch ? static_cast<BYTE*>(allocated.get()) : context->work->printerDataScratch;
  if (buffer == nullptr) return 0;
  int64_t read = GetPrinterValue(printer, row->key, buffer, size, mode, accessor, wantedType);
  // On failure the item keeps its earlier value, because it is cleared only after a good read.
  if (read < 0) return 0;
  // A shorter value leaves the rest of the item zero.
  std::memset(address, 0, size);
  std::memcpy(address, buffer, static_cast<size_t>(read));
  // Runs after every successful non-bit read.
  UpgradeLockedResolutionItem(context, row);
  return 1;
}

int WriteItemToPrinterData(HANDLE printer, SettingsContext* context, SettingItem* row) {
  if (context == nullptr || row == nullptr) return 0;
  if (row->key == nullptr || row->key[0] == 0) return 1;
  uint32_t type = ItemValueType(row->typeWord);
  uint32_t size = ItemSize(row->typeWord);
  DWORD registryType = row->id == kItemLogging ? REG_DWORD : REG_BINARY;
  // Numeric rows write from this buffer; text rows repoint data at the item itself.
  BYTE number[4] = {};
  const BYTE* data = number;
  uint32_t bytes = 4;
  // Text items are written as all their bytes, terminator or not, under REG_BINARY (REG_DWORD only
  // for "Logging").
  if (type == kTypePassword || type == kTypeAnsiText || type == kTypeWideText) {
    data = GetItemAddress(context, row);
    bytes = size;
    if (data == nullptr || bytes == 0) return 0;
  } else if (type == 13 || type == 14 || type == 15) {
    // Strings that no item of the table has: the text as a wide string.
    ScopedMem text(AllocZero((static_cast<size_t>(size) + 1) * sizeof(WCHAR)));
    if (text.get() == nullptr) return 0;
    auto* wide = static_cast<WCHAR*>(text.get());
    GetItemString(context, row, wide);
    uint32_t length = 0;
    while (wide[length] != 0) ++length;
    // The byte count includes the terminator: "AB" writes 6 bytes as REG_SZ.
    return WritePrinterDataTyped(printer, wide, (length + 1) * sizeof(WCHAR), REG_SZ, row->key) ? 1 : 0;
  } else {
    uint32_t value = static_cast<uint32_t>(ReadItemValue(context, row));
    if (IsBitRow(row)) value = value != 0 ? 1 : 0;
    // Only the low bytes go out: a U16 value of 0x1234 writes the 2 bytes 34 12, a U8 of 5 the
    // single byte 05, other types all 4.
    if (type == kTypeS8 || type == kTypeU8) bytes = 1;
    if (type == kTypeS16 || type == kTypeU16) bytes = 2;
    std::memcpy(number, &value, sizeof value);
  }
  return WritePrinterDataTyped(printer, data, bytes, registryType, row->key) ? 1 : 0;
}

int SaveItem(HANDLE printer, SettingsContext* context, SettingItem* row, const WCHAR* path) {
  if (context == nullptr || row == nullptr) return 0;
  // A class-1 row outside block 2 falls through and writes nothing, returning 1.
  if (row->storageClass == kStorageStored && ItemBlock(row->typeWord) == 2) {
    return WriteItemToPrinterData(printer, context, row);
  }
  if (row->storageClass == kStorageJob) {
    return WriteItemToIniFile(printer, context, row, path != nullptr ? path : GetSettingsFilePath(context), nullptr);
  }
  return 1;
}

int LoadStoredItemsOfBlock(HANDLE printer, SettingsContext* context, int block, uint32_t mode) {
  // Goes through the table so that a replaced form runs in place of LoadStoredItemsOfBlockWorker.
  return GetLibraryOps()->loadStoredItemsOfBlock(printer, context, block, mode);
}

int LoadStoredItemsOfBlockWorker(HANDLE printer, SettingsContext* context, int block, uint32_t mode) {
  return LoadStoredItems(printer, context, block, mode, nullptr);
}

int LoadStoredItems(HANDLE printer, SettingsContext* context, int block, uint32_t mode, void* accessor) {
  // A context missing its table or work area loads nothing but still answers 1.
  if (context == nullptr || context->items == nullptr || context->work == nullptr) return 1;
  // Held for the whole loop, the deferred action group and both broadcasts; released on return.
  ScopedGlobalMutex mutex(context);
  SettingItemTable* table = context->items;
  bool actionsPacked = false;
  int userFunctions = 0;
  bool jobItems = context->work->contextKind != kKindNoJobItems && (context->work->openMode & kNoJobItemModes) == 0;
  // The settings file's path depends on the printer and its work folder,
  // which reading items does not change: built once, on the first item
  // that needs it.
  const WCHAR* settingsFile = nullptr;
  // Rows before index 34 are never loaded.
  for (int index = kFirstLoadedRow; index < table->count; ++index) {
    SettingItem* row = &table->rows[index];
    uint16_t id = row->id;
    if (InRange(id, kFirstHeaderItem, kLastHeaderItem)) continue;
    // The claim comes before the block filter, so in mode 2 every row after the header range is
    // offered, whatever its block.
    if ((mode & kStoredModeChapter) != 0 && ClaimOrConvert(context, row, kNotifyLoadClaim)) continue;
    int rowBlock = static_cast<int>(ItemBlock(row->typeWord));
    if (block != kAllBlocks && block != rowBlock) continue;
    if (InRange(id, kFirstSpecialItem, kLastSpecialItem)) {
      // The count reaches loadAdminStoredData after the loop.
      if (rowBlock == 3 && HasModelFunction(id - kFirstSpecialItem) != 0) ++userFunctions;
      continue;
    }
    if (InRange(id, kFirstLockInfoItem, kLastLockInfoItem)) {
      if (id == kFirstLockInfoItem) BroadcastModuleEvent(context, kEventLockCapture);
      continue;
    }
    if (InRange(id, kFirstModelFuncItem, kLastModelFuncItem)) {
      SetItemValue(context, id, HasModelFunction(id - kFirstModelFuncItem) != 0 ? 1 : 0);
      continue;
    }
    if (rowBlock == 2 && row->storageClass == kStorageStored) {
      if (const PackedGroup* group = FindLockGroup(id)) {
        if (id == group->first) {
          // The whole group is read once, at its first id.
          LoadLockBitRange(printer, context, row, kPackedStorePrinterData, group->type, group->name, group->first,
                           group->last);
        }
        continue;
      }
      if (HasCustomMedia(context) != 0 && InRange(id, kFirstCustomMediaItem, kLastCustomMediaItem)) {
        if (id == kFirstCustomMediaItem) ReadCustomMediaData(printer, context);
        continue;
      }
      // The result is ignored: a missing value leaves the item as it was and the load goes on.
      ReadItemFromPrinterData(printer, context, row, mode, accessor);
      continue;
    }
    // Rows of other classes, or job rows when jobItems is false, are left as they are.
    if (row->storageClass == kStorageJob && jobItems) {
      if (InRange(id, kActionGroup.first, kActionGroup.last)) {
        // Only noted here; the group is read from the file after the loop, once.
        if (id == kActionGroup.first) actionsPacked = true;
        continue;
      }
      // Built lazily, so a load with no job rows never builds the path.
      if (settingsFile == nullptr) settingsFile = GetSettingsFilePath(context);
      ReadItemFromIni(context, row, settingsFile, nullptr, nullptr);
    }
  }
  if (actionsPacked) {
    SettingItem* row = FindItem(context, kActionGroup.first);
    LoadLockBitRange(printer, context, row, kPackedStoreFile, kActionGroup.type, kActionGroup.name,
                     kActionGroup.first, kActionGroup.last);
  }
  // A block of -1 is sign-extended, so modules see all bits set for "every block".
  BlockModeRecord record = {static_cast<uint64_t>(static_cast<int64_t>(block)), mode};
  BroadcastModuleNotify(context, kNotifyLoaded, &record);
  // The locked default image and the user functions belong to the
  // administrator's settings, above the stored items.
  GetLibraryOps()->loadAdminStoredData(printer, context, userFunctions);
  return 1;
}

int LoadStoredItemsByKind(HANDLE printer, int kind, SettingsContext* context) {
  switch (kind) {
    case kStoredKindJob:
      // Block 3 loads before block 1.
      LoadStoredItems(printer, context, 3, kStoredModeNormal, nullptr);
      LoadStoredItems(printer, context, 1, kStoredModeNormal, nullptr);
      break;
    case kStoredKindPrinter:
      LoadStoredItems(printer, context, 2, kStoredModeNormal, nullptr);
      ReadFontLists(printer, context);
      break;
    case kStoredKindAll:
      LoadStoredItems(printer, context, kAllBlocks, kStoredModeNormal, nullptr);
      ReadFontLists(printer, context);
      break;
    default:
      break;
  }
  return 1;
}

namespace {

// The settings-file keys of one save, gathered in a batch per run of items
// under one section and written by one read and one rewrite of the file
// per run, instead of a rewrite of the whole file per item. Rows a module
// claims are not gathered; each module writes its own.
class SavedKeyRuns {
 public:
  // A null file makes every row go straight through SaveItem.
  explicit SavedKeyRuns(const WCHAR* file) : file_(file) {}
  // Pending keys are written even when the owner returns early.
  ~SavedKeyRuns() { Flush(); }
  SavedKeyRuns(const SavedKeyRuns&) = delete;
  SavedKeyRuns& operator=(const SavedKeyRuns&) = delete;

  // Saves one item as SaveItem does, a key of the settings file gathered.
  void Save(HANDLE printer, SettingsContext* context, SettingItem* row) {
    // Only job rows with a file are gathered; the rest are written at once.
    if (row->storageClass != kStorageJob || file_ == nullptr) {
      SaveItem(printer, context, row, file_);
      return;
    }
    const WCHAR* section = ItemSection(context, row);
    // Sections are compared by address: a row whose section pointer differs commits the run so far
    // and starts a new batch.
    if (batch_.has_value() && section != section_) Flush();
    if (!batch_.has_value()) {
      section_ = section;
      batch_.emplace(section, file_);
    }
    IniOutput output = {nullptr, nullptr, &*batch_};
    // With the batch in the output, the key is gathered rather than written to the file.
    WriteItemToIniFile(printer, context, row, file_, &output);
  }

  void Flush() {
    if (!batch_.has_value()) return;
    // One read and one rewrite of the file for the whole run.
    batch_->Commit();
    batch_.reset();
    section_ = nullptr;
  }

 private:
  const WCHAR* file_;
  const WCHAR* section_ = nullptr;
  std::optional<IniKeyBatch> batch_;
};

}  // namespace

int SaveChangedItems(HANDLE printer, SettingsContext* context, int block, uint32_t flags) {
  if (context == nullptr || context->items == nullptr || context->work == nullptr) return 1;
  bool force = (flags & kSaveForce) != 0;
  // The mode is what is left after the flag bits: flags 0x80000002 give mode 2 with force set.
  uint32_t mode = flags & ~(kSaveForce | kSaveCustomFuncsOnly | kSaveFileItemsOnly);
  {
    ScopedGlobalMutex mutex(context);
    SettingItemTable* table = context->items;
    bool customMedia = HasCustomMedia(context) != 0;
    bool remoteWithoutLog = IsRemotePrinter(context) != 0 && GetItemValue(context, kItemServerLogCode) == 0;
    // The unchanged test applies only to context kind 0 saving block 2 with a saved copy, and
    // never when forced.
    bool unchangedTest = context->work->contextKind == 0 && block == 2 && context->work->savedCopy != nullptr && !force;
    bool actionsPacked = false;
    const WCHAR* file = GetSettingsFilePath(context);
    // Lives inside the mutex scope, so every batched write happens under the mutex.
    SavedKeyRuns keys(file);
    for (int index = 0; index < table->count; ++index) {
      SettingItem* row = &table->rows[index];
      uint16_t id = row->id;
      if ((flags & kSaveCustomFuncsOnly) != 0 && !InRange(id, kFirstCustomFuncItem, kLastCustomFuncItem)) continue;
      if ((flags & kSaveFileItemsOnly) != 0) {
        // With kSaveFileItemsOnly, only saved extension items and optional media items are kept,
        // and custom media rows only while they are settings-file rows.
        if (!IsSavedExtensionItem(row) && !IsOptionalMediaItem(context, row)) continue;
        if (customMedia && InRange(id, kFirstCustomMediaItem, kLastCustomMediaItem) &&
            row->storageClass != kStorageJob) {
          continue;
        }
      }
      // As on load, the claim precedes the block filter, so mode 2 may convert rows of any block.
      if ((mode & kStoredModeChapter) != 0 && ClaimOrConvert(context, row, kNotifySaveClaim)) continue;
      if (static_cast<int>(ItemBlock(row->typeWord)) != block || IsValueInNamedList(kListFontItems, id) != 0) continue;
      // Lock groups are checked before the unchanged test, so they are rewritten in full on every
      // save of their block.
      if (const PackedGroup* group = FindLockGroup(id)) {
        if (id == group->first) {
          SaveLockBitRange(printer, context, row, kPackedStorePrinterData, group->type, group->name);
        }
        continue;
      }
      // A remote printer with item 10001 at 0 does not save its log items.
      if ((id == kItemLogCodeUse || id == kItemLogCode) && remoteWithoutLog) continue;
      if (unchangedTest && IsUnchanged(context, row)) continue;
      if (InRange(id, kActionGroup.first, kActionGroup.last)) {
        if (id == kActionGroup.first) actionsPacked = true;
        continue;
      }
      keys.Save(printer, context, row);
    }
    // Pending keys reach the file here, before the packed action value, the custom media data and
    // the saved notification.
    keys.Flush();
    if (actionsPacked) {
      SaveLockBitRange(printer, context, FindItem(context, kActionGroup.first), kPackedStoreFile, kActionGroup.type,
                       kActionGroup.name);
    }
    if ((flags & kSaveFileItemsOnly) != 0 && customMedia) WriteCustomMediaData(printer, context);
    BlockModeRecord record = {static_cast<uint64_t>(static_cast<int64_t>(block)), mode};
    BroadcastModuleNotify(context, kNotifySaved, &record);
  }
  // A normal block-3 save is followed by a chapter pass outside the mutex scope; that pass takes
  // the mutex again, and since its mode is 2 it does not recurse further.
  if (block == 3 && mode == kStoredModeNormal) SaveChangedItems(printer, context, 3, kStoredModeChapter);
  return 1;
}

int SaveStoredItems(HANDLE printer, SettingsContext* context) {
  // The block-3 save also runs its chapter pass before block 1 is saved.
  SaveChangedItems(printer, context, 3, 0);
  SaveChangedItems(printer, context, 1, 0);
  return 1;
}

int SaveSubBlock3Items(SettingsContext* context) {
  if (context == nullptr) return 1;
  // The printer handle comes from the context.
  return SaveChangedItems(context->printer, context, 3, kStoredModeChapter);
}

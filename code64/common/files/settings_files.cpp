// Settings files: whole-section reads and writes, the header, the range
// transfer of the extension items and the administrator-lock test.
#include "files/settings_files.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "context/context.h"
#include "context/library_ops.h"
#include "context/library_memory.h"
#include "context/library_mutex.h"
#include "context/model.h"
#include "description/description_query.h"
#include "description/description_ranges.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/ini_text.h"
#include "system/ini_text_writer.h"
#include "files/printer_config_file.h"
#include "files/settings_file_items.h"
#include "files/context_queries.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "context/model_functions.h"
#include "context/module_broadcast.h"
#include "system/lock_bits.h"
#include "system/printer_names.h"
#include "win/files.h"
#include "win/profile.h"
#include "items/item_ids.h"
#include "items/text_convert.h"

namespace {

// Section name used when a transfer asks for the preset section and neither migration case in
// ChooseSection applies first.
constexpr char16_t kPresetSection[] = u"TPLXKsdSection";

// Rows a plain transfer covers (ids 1-1292) and the rows no file carries
// (ids 718-935: the private header and the computed items).
constexpr int kPlainTransferRows = 1292;
// These two bounds are zero-based row indexes, one below the ids named above; the transfer loop
// skips them by index before it looks at the row.
constexpr int kFirstUncarriedRow = 717;
constexpr int kLastUncarriedRow = 934;
// Rows without a key name that go under their decimal id (ids 1-34).
constexpr int kLastDecimalKeyRow = 33;
// Rows that stand for the user paper edit items in user paper files.
constexpr int kUserPaperRows = 5;
// In a user paper transfer, row index n stands for item 936+n (output paper) or 941+n (source
// paper), so indexes 0-4 reach 936-940 or 941-945.
constexpr uint16_t kFirstOutputPaperItem = 936;
constexpr uint16_t kFirstSourcePaperItem = 941;
// Stamp items that a stamp transfer puts into the stamp group.
constexpr uint16_t kFirstStampItem = 1052;
constexpr uint16_t kLastStampItem = 1062;
// Each mask covers the two stateGroup bits of one group; a row belongs to the group when either
// bit is set.
constexpr uint32_t kGroupMaskPreset = 0xC;
constexpr uint32_t kGroupMaskQuality = 0x30;
constexpr uint32_t kGroupMaskStamp = 0xC0;

// The preset number item's value for no preset.
constexpr uint32_t kNoPreset = 255;

// Custom media types and the items that may hold one.
constexpr uint32_t kFirstCustomMediaType = 1025;
// Stored media values from 1025 to 1040 are hidden behind option 1 by MaskCustomMediaTypes.
constexpr uint32_t kLastCustomMediaType = 1040;
constexpr uint32_t kPlainMediaOption = 1;
// Its length must match kMaskedMediaItems, because both mask loops index saved, replaced and this
// table by the same counter.
constexpr uint16_t kMediaTypeItems[kMaskedMediaItems] = {29, 54, 404, 405, 406, 407, 409};

// Items the administrator locks guard, in the order they are tested.
constexpr uint16_t kLockedFileItems[] = {13,  54,  56,  91,  209, 58,  15,  152, 38,   39,  67, 100,
                                         108, 109, 101, 111, 102, 112, 113, 114, 1009, 115, 116, 697};

// Notification codes passed to BroadcastModuleNotify: one asks modules to claim a row, the other
// reports a finished section transfer.
constexpr uint32_t kNotifyClaimItem = 6;
constexpr uint32_t kNotifySectionTransferred = 24;

// Plain only when the flags equal the bare read or write bit; any other bit set alongside makes
// the transfer not plain.
bool IsPlainRead(uint32_t flags) { return flags == kTransferRead; }
bool IsPlainWrite(uint32_t flags) { return flags == kTransferWrite; }
bool InGroup(const SettingItem* row, uint32_t mask) { return (row->stateGroup & mask) != 0; }

// The section a transfer uses, normalised, into `out` (261 characters).
void ChooseSection(SettingsContext* context, uint32_t flags, WCHAR* out) {
  bool reading = (flags & kTransferRead) != 0;
  const WCHAR* name = nullptr;
  // The branches are tested in order, so a migration or printer-config read uses the stamp section
  // even when the preset-section bit is also set.
  if (reading && (flags & (kTransferMigration | kTransferPrinterConfig)) != 0) {
    name = GetStampSectionName(context);
  } else if (!reading && (flags & kTransferMigration) != 0) {
    name = GetPrinterName(context);
  } else if ((flags & kTransferPresetSection) != 0) {
    name = kPresetSection;
  } else {
    name = GetPrinterName(context);
  }
  // The name is cut to 261 characters and then normalised, so the loop always sees the same
  // spelling of the section.
  CopyWideText(out, kSettingsNameChars, name);
  NormalizeIniSectionName(out);
}

// Gives a row another section and key for one transfer.
class RowNameSwap {
 public:
  // The row's section and key point at the caller's buffers only while the object lives; the
  // transfer loop reuses its key buffer, so the old names must be back before the next row.
  RowNameSwap(SettingItem* row, const WCHAR* section, const WCHAR* key)
      : row_(row), section_(row->section), key_(row->key) {
    row->section = section;
    row->key = key;
  }
  ~RowNameSwap() {
    row_->section = section_;
    row_->key = key_;
  }
  // Copying is refused so the old names are put back exactly once.
  RowNameSwap(const RowNameSwap&) = delete;
  RowNameSwap& operator=(const RowNameSwap&) = delete;

 private:
  SettingItem* row_;
  const WCHAR* section_;
  const WCHAR* key_;
};

// 1 when a feature module claims the row for itself.
bool IsClaimedByModule(SettingsContext* context, SettingItem* row) {
  // The row pointer travels as an integer and skip starts at 0; a module claims the row by setting
  // skip to 1.
  ItemClaimRecord record = {reinterpret_cast<uint64_t>(row), 0};
  BroadcastModuleNotify(context, kNotifyClaimItem, &record);
  return record.skip == 1;
}

// The filters of the file kinds before the user paper rows are mapped.
bool SkippedByKind(SettingItem* row, uint32_t flags, StampItemsInTransfer stampItems) {
  bool reading = (flags & kTransferRead) != 0;
  bool writing = (flags & kTransferWrite) != 0;
  // A preset transfer keeps only preset-group rows when reading, or when writing to the driver
  // section.
  if ((flags & kTransferPreset) != 0 && (reading || (writing && (flags & kTransferDriverSection) != 0)) &&
      !InGroup(row, kGroupMaskPreset)) {
    return true;
  }
  if ((flags & kTransferPreset) != 0 && (flags & kTransferMigration) != 0 && !InGroup(row, kGroupMaskPreset)) {
    return true;
  }
  if ((flags & kTransferQuality) != 0 && !InGroup(row, kGroupMaskQuality)) return true;
  bool stampItem = row->id >= kFirstStampItem && row->id <= kLastStampItem;
  if ((flags & kTransferStamp) != 0) {
    // The stamp items join the stamp group for the context's life.
    if (stampItem && stampItems == StampItemsInTransfer::kMarked) {
      // The stamp bits are cleared and replaced by kGroupStamp; the change stays on the row after
      // this transfer ends.
      row->stateGroup = (row->stateGroup & ~kGroupMaskStamp) | kGroupStamp;
    }
    if (!InGroup(row, kGroupMaskStamp)) return true;
  } else if (writing && stampItem) {
    return true;
  }
  if ((flags & kTransferPrinterConfig) != 0 && !IsItemSavedInFiles(row)) return true;
  return false;
}

// The filters after the user paper rows are mapped.
bool SkippedByFilters(SettingsContext* context, SettingItem* row, uint32_t flags) {
  // The claim broadcast runs for every row that reaches this point, ahead of the cheaper flag
  // tests below.
  if (IsClaimedByModule(context, row)) return true;
  if ((flags & kTransferUserMacro) != 0 && ItemBlock(row->typeWord) != 3) return true;
  if ((flags & kTransferCache) != 0 && !IsCacheFileItem(context, row)) return true;
  // A plain read takes only items saved in presets that are not notification-support items.
  if (IsPlainRead(flags) && (!IsItemSavedInPresets(row) || !IsNotNotificationSupportItem(row))) return true;
  if ((flags & kTransferPresetSection) != 0 && !InGroup(row, kGroupMaskPreset)) return true;
  if (!IsNotAuthenticationCheckItem(row)) return true;
  if ((flags & kTransferPrinterConfig) != 0 && !IsNotNotificationItem(row)) return true;
  if (!IsNotLockInfoItem(row)) return true;
  // Passwords never travel in a settings file, whatever its kind.
  if (!IsNotPasswordItem(row)) return true;
  return false;
}

// Formats the decimal id as a key.
void FormatIdKey(WCHAR* out, uint16_t id) { FormatDecimalW(out, kSettingsNameChars, id); }

}  // namespace

int ReadSettingsHeaderValue(const WCHAR* path, const WCHAR* section, const char* sectionText, uint32_t textOffset,
                    const WCHAR* key) {
  // With section text the value is read from memory starting at textOffset; a copy is used as the
  // running hint, so the caller's offset is not moved.
  if (sectionText != nullptr) {
    uint32_t hint = textOffset;
    return ReadIniTextInt(key, kSettingsHeaderAbsent, sectionText, &hint);
  }
  // Without section text the file itself is read; an absent key gives kSettingsHeaderAbsent.
  return ReadIniInt(section, key, kSettingsHeaderAbsent, path);
}

namespace {

int WriteHeaderValue(const WCHAR* path, const IniOutput* output, const WCHAR* section, const WCHAR* key,
                     uint32_t value) {
  // Sixteen characters hold any uint32_t in decimal, at most ten digits and the terminator.
  WCHAR text[16];
  FormatDecimalW(text, std::size(text), value);
  // With an output the line is appended to the section text being built; nothing reaches the file
  // here.
  if (output != nullptr) return AppendIniTextLine(output->offset, key, text, output->text);
  return WriteIniString(section, key, text, path) != 0 ? 1 : 0;
}


}  // namespace

int IsSameMajorVersion(uint32_t a, uint32_t b) {
  // Only the low 16 bits count, divided by 100: 250 and 299 give 2 and 2, so 1; 299 and 300 give 2
  // and 3, so 0.
  return static_cast<uint16_t>(a) / 100 == static_cast<uint16_t>(b) / 100 ? 1 : 0;
}

int WriteSettingsFileHeader(const WCHAR* path, const IniOutput* output, SettingsContext* context,
                            const WCHAR* section, uint32_t /*textOffset*/, int versionOnly) {
  if (context == nullptr) return 0;
  int result = WriteHeaderValue(path, output, section, kSettingsKeyVersion,
                                ModelNumber(context->model, kModelSettingsFileVersion));
  // The version key is always written first; with versionOnly the machine, language and OS keys
  // are left out.
  if (versionOnly) return result;
  // Each remaining key is still written after an earlier failure; any failure turns the result to
  // 0.
  if (WriteHeaderValue(path, output, section, kSettingsKeyMachine, ModelNumber(context->model, kModelCode)) == 0) result = 0;
  if (WriteHeaderValue(path, output, section, kSettingsKeyLanguage,
                       static_cast<uint32_t>(GetItemValue(context, kItemLanguageId))) == 0) {
    result = 0;
  }
  if (WriteHeaderValue(path, output, section, kSettingsKeyOSKind, static_cast<uint32_t>(GetItemValue(context, kItemOSKind))) ==
      0) {
    result = 0;
  }
  return result;
}

int CheckSettingFileHeader(const WCHAR* path, const WCHAR* section, uint32_t flags, uint32_t messageSwitch,
                           SettingsContext* context, const char* sectionText, const IniOutput* output,
                           uint32_t textOffset, int sameMajor) {
  // Forwarded through the library operations table, so the checking code behind it can be
  // replaced.
  return GetLibraryOps()->checkSettingFileHeader(path, section, flags, messageSwitch, context, sectionText, output,
                                                 textOffset, sameMajor);
}

uint32_t ReadSettingsOSKind(const WCHAR* path, SettingsContext* context) {
  // The OS kind is read from the printer-name section of the file; no context or no drive letter
  // gives kSettingsHeaderAbsent, as an absent key does.
  if (context == nullptr || !HasDriveLetter(path)) return kSettingsHeaderAbsent;
  return static_cast<uint32_t>(ReadIniInt(GetPrinterName(context), kSettingsKeyOSKind, kSettingsHeaderAbsent, path));
}

int CheckLockedItemInFile(SettingsContext* context, const WCHAR* path, const WCHAR* section, const WCHAR* key,
                          uint16_t id) {
  if (context == nullptr || path == nullptr || section == nullptr || key == nullptr) return 0;
  int locked = 0;
  switch (id) {
    case 13:
      locked = IsTrayLocked(context);
      break;
    case 54:
      locked = IsMediaLocked(context);
      break;
    case 56:
    case 91:
      locked = IsNupLocked(context);
      break;
    case 209:
      locked = IsPrintMethodLocked(context);
      break;
    case 58:
      locked = IsDuplexLocked(context);
      break;
    case 15:
    case 697:
      locked = IsColorLocked(context);
      break;
    case 38:
    case 39:
    case 152:
      locked = IsResolutionLocked(context);
      break;
    // Every id without its own case, such as 67 or 100, is guarded by the header/footer lock.
    default:
      locked = IsHeaderFooterLocked(context);
      break;
  }
  // An item whose lock is off always passes, whatever the file holds.
  if (locked == 0) return 1;
  WCHAR value[kSettingsNameChars] = {};
  // A locked item whose key is missing or empty in the file counts as changed.
  if (ReadIniString(section, key, u"", value, kSettingsNameChars - 1, path) == 0 || value[0] == 0) return 0;
  int32_t number = ParseIniDecimal(value);
  // For the N-up kind item, with every N-up kind locked, any file value from 1 to 4 passes.
  if (id == kItemNupPostKind && IsNupKindAllLocked(context) != 0 && number >= 1 && number <= 4) return 1;
  // Compared as unsigned: file "-1" matches a stored 0xFFFFFFFF. For example, duplex locked with
  // current value 2 passes only with file value "2".
  return static_cast<uint32_t>(number) == static_cast<uint32_t>(GetItemValue(context, id)) ? 1 : 0;
}

uint16_t FindChangedLockedItem(SettingsContext* context, const WCHAR* path, const WCHAR* section) {
  if (context == nullptr) return 0;
  // The first failing id in the table's order is the answer; 0 never appears in the table, so 0
  // means nothing changed.
  for (uint16_t id : kLockedFileItems) {
    if (CheckLockedItemInFile(context, path, section, GetItemKeyName(context, id), id) == 0) return id;
  }
  return 0;
}

int CheckLockedItemsInFile(SettingsContext* context, const WCHAR* path, const WCHAR* section, uint32_t flags) {
  return GetLibraryOps()->checkLockedItemsInFile(context, path, section, flags);
}

int LibraryCheckLockedItemsInFile(SettingsContext* context, const WCHAR* path, const WCHAR* section,
                                  uint32_t /*flags*/) {
  if (context == nullptr) return 0;
  // The flags are not used; 1 only when every locked item in the file matches the context.
  return FindChangedLockedItem(context, path, section) == 0 ? 1 : 0;
}

int TransferSettingsItems(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  return GetLibraryOps()->transferSettingsItems(printer, path, flags, context);
}

int TransferSettingsItemsWorker(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  // The worker always marks the stamp items, so a stamp transfer adds ids 1052-1062 to the stamp
  // group.
  return TransferSettingsItemsWith(printer, path, flags, context, StampItemsInTransfer::kMarked);
}

int TransferSettingsItemsWith(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context,
                              StampItemsInTransfer stampItems) {
  if (context == nullptr || context->work == nullptr || context->items == nullptr) return 0;
  // The status starts as done and is overwritten at each failure below.
  SetSettingFileStatus(context, kSettingFileDone);
  if (!HasDriveLetter(path)) {
    // A path the file operations refuse is a failure the status shows.
    SetSettingFileStatus(context, kSettingFileNotOpened);
    return 0;
  }
  bool reading = (flags & kTransferRead) != 0;
  WCHAR section[kSettingsNameChars];
  WCHAR key[kSettingsNameChars];
  ChooseSection(context, flags, section);

  char* fileText = nullptr;
  const char* sectionStart = nullptr;
  IniSectionText text;
  uint32_t offset = 0;
  IniOutput output = {&text, &offset};
  struct Cleanup {
    char** fileText;
    IniSectionText* text;
    // The destructor runs on every return and frees the loaded file text, through the pointer to
    // fileText, and the section text.
    ~Cleanup() {
      FreeIniText(*fileText);
      FreeIniSectionText(text);
    }
  } cleanup{&fileText, &text};
  if (reading) {
    fileText = LoadIniText(path);
    if (fileText == nullptr) {
      SetSettingFileStatus(context, kSettingFileNotOpened);
      return 0;
    }
    // The section may be absent from the text; the per-item reads then get no section start.
    sectionStart = FindIniTextSection(section, fileText);
  } else {
    // A write first opens the section header in the in-memory text; the items are appended after
    // it.
    if (!InitIniSectionText(&text, kIniSectionTextStart) || AppendIniTextSection(&offset, section, &text) == 0) {
      return 0;
    }
  }
  const IniOutput* out = reading ? nullptr : &output;
  // The user hears of a refused file unless a program asked for it.
  uint32_t messageSwitch = (flags & kTransferProgram) == 0 ? 1 : 0;
  // On a refused header the status records the read failure while the call still answers 1.
  if (CheckSettingFileHeader(path, section, flags, messageSwitch, context, sectionStart, out, 0, 1) == 0) {
    SetSettingFileStatus(context, kSettingFileReadFailed);
    return 1;
  }
  // The lock test runs only on plain reads, and only when an administrator lock is set.
  if (IsPlainRead(flags) && HasAdminLock(context) != 0 &&
      CheckLockedItemsInFile(context, path, section, flags) == 0) {
    SetSettingFileStatus(context, kSettingFileLocked);
    return 0;
  }

  int result = 1;
  uint32_t hint = 0;
  SettingItemTable* table = context->items;
  // A cache transfer walks every row; all others stop at 1292 rows or the table size, whichever is
  // smaller.
  int rowCount = (flags & kTransferCache) != 0 ? table->count : std::min<int>(kPlainTransferRows, table->count);
  bool userPaper = (flags & (kTransferUserPaper | kTransferSourcePaper)) != 0;
  uint16_t firstPaperItem = (flags & kTransferUserPaper) != 0 ? kFirstOutputPaperItem : kFirstSourcePaperItem;
  for (int index = 0; index < rowCount; ++index) {
    if (index >= kFirstUncarriedRow && index <= kLastUncarriedRow) continue;
    SettingItem* row = &table->rows[index];
    // The kind filters see the table row at this index, before a user paper transfer maps it to a
    // paper item.
    if (SkippedByKind(row, flags, stampItems)) continue;
    if (userPaper) {
      // Only indexes 0-4 map to paper items; the loop ends at index 5.
      if (index >= kUserPaperRows) break;
      row = FindItem(context, static_cast<uint16_t>(firstPaperItem + index));
      if (row == nullptr) continue;
    }
    if (SkippedByFilters(context, row, flags)) continue;
    const WCHAR* keyName = row->extra != nullptr ? row->extra->keyName : nullptr;
    // A row without a key name is carried only at indexes 0-33, under its decimal id.
    if (keyName == nullptr || keyName[0] == 0) {
      if (index > kLastDecimalKeyRow) continue;
      FormatIdKey(key, row->id);
    } else {
      CopyWideText(key, kSettingsNameChars, keyName);
    }
    RowNameSwap swap(row, section, key);
    if (reading) {
      // An absent or empty value leaves its item as it was; that is no
      // failure of the file.
      ReadItemFromIni(context, row, path, sectionStart, &hint);
    } else if (WriteItemToIniFile(printer, context, row, path, &output) == 0) {
      result = 0;
    }
  }
  // After a plain read the preset number is 255, meaning no preset is chosen.
  if (IsPlainRead(flags)) SetItemValue(context, kItemPresetNo, kNoPreset);
  if (IsPlainWrite(flags)) WritePrinterConfigFile(path, kTransferPrinterConfig, context);
  if (!reading) {
    // The profile cache must not hold the file while it is replaced.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
    // The section text reaches the file only when every item was written.
    if (result == 1 && !WriteIniText(context, path, section, text.bytes, offset)) result = 0;
    // A section with an item that could not be written is not written at
    // all, so the file never holds half a section.
  }
  // Modules hear of each transfer that gets past the header and lock checks, read or write, with
  // its flags and path.
  FileTransferRecord record = {flags, reinterpret_cast<uint64_t>(path)};
  BroadcastModuleNotify(context, kNotifySectionTransferred, &record);
  return result;
}

namespace {

bool IsStampItem(const SettingItem* row) {
  // A stamp item is one with id 1052-1062 or one that carries a stamp group bit.
  return (row->id >= kFirstStampItem && row->id <= kLastStampItem) || InGroup(row, kGroupMaskStamp);
}

void PutItemDefault(SettingsContext* context, SettingItem* row) {
  // The description default is stored as the item's option.
  SetItemOption(context, row, static_cast<uint32_t>(GetItemDefault(row->id, context)));
}

}  // namespace

void ClearStampItems(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->items == nullptr) return;
  SettingItemTable* table = context->items;
  for (int index = 0; index < table->count; ++index) {
    SettingItem* row = &table->rows[index];
    if (!IsStampItem(row)) continue;
    // A number starts from its description default (0 for an item the
    // description leaves out), so that a stamp saved after this read holds
    // no value outside its item's range; a text starts empty, so that no
    // stamp's text is another's.
    if (IsNumberItem(row)) {
      PutItemDefault(context, row);
    } else {
      WriteItemValue(context, row, 0);
    }
  }
}

void HoldStampItemsToRanges(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->items == nullptr) return;
  SettingItemTable* table = context->items;
  for (int index = 0; index < table->count; ++index) {
    SettingItem* row = &table->rows[index];
    if (!IsStampItem(row) || !IsNumberItem(row)) continue;
    int32_t minimum = 0;
    int32_t maximum = 0;
    // A number item whose node gives no range is left as it is.
    if (GetNodeNumericRange(FindActiveItemNode(row->id, context), &minimum, &maximum) != 1) continue;
    // The option is read as signed, so 0xFFFFFFFF becomes -1 and falls below a minimum of 0, which
    // brings back the default.
    auto value = static_cast<int32_t>(static_cast<uint32_t>(GetItemOption(context, row)));
    if (value < minimum || value > maximum) PutItemDefault(context, row);
  }
}

int TransferSettingsItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, uint16_t firstId,
                              uint16_t lastId, int readAuthItems) {
  if (context == nullptr || context->work == nullptr || !HasDriveLetter(path)) return 0;
  WCHAR section[kSettingsNameChars];
  ChooseSection(context, flags, section);
  // Lock-range items join the range only for printer-config transfers and plain writes; the
  // authentication items always join it.
  bool withLocks = (flags & kTransferPrinterConfig) != 0 || IsPlainWrite(flags);
  bool readAuth = readAuthItems != 0;
  SettingItem* lockRow = FindItem(context, kItemLockInfoLockInfo);
  BYTE* lockAddress = lockRow != nullptr ? GetItemAddress(context, lockRow) : nullptr;
  uint32_t lockSize = lockRow != nullptr ? ItemSize(lockRow->typeWord) : 0;
  BYTE keptLock[8] = {};
  // During a plain write the lock-info item holds just 1 or 0 for the administrator lock; its old
  // bytes, at most 8, are kept and copied back after the loop.
  if (IsPlainWrite(flags) && lockAddress != nullptr && lockSize <= sizeof keptLock) {
    std::memcpy(keptLock, lockAddress, lockSize);
    WriteItemValue(context, lockRow, HasAdminLock(context) != 0 ? 1 : 0);
  }
  int result = 1;
  // The counter is 32 bits wide, so a lastId of 65535 still ends the loop.
  for (uint32_t id = firstId; id <= lastId; ++id) {
    bool auth = id == kItemPrnFuncAuthMode || id == kItemPrnFuncAuthSecureMode;
    if (!auth && !(withLocks && IsLockRangeId(static_cast<uint16_t>(id)))) continue;
    // Authentication items are read on a plain read only when readAuthItems is nonzero.
    if (auth && IsPlainRead(flags) && !readAuth) continue;
    SettingItem* row = FindItem(context, static_cast<uint16_t>(id));
    const WCHAR* keyName = GetItemKeyName(context, static_cast<uint16_t>(id));
    if (row == nullptr || keyName == nullptr || keyName[0] == 0) continue;
    int read = 0;
    {
      RowNameSwap swap(row, section, keyName);
      // Only plain writes and plain reads touch the file; any other flags leave every row unread
      // and unwritten.
      if (IsPlainWrite(flags)) {
        if (WriteItemToIniFile(context->printer, context, row, path, nullptr) == 0) result = 0;
      } else if (IsPlainRead(flags)) {
        read = ReadItemFromIni(context, row, path, nullptr, nullptr);
      }
    }
    // Only a value the file holds reaches printer data, under the item's
    // own value name; an absent one is no failure.
    if (read == 1 && result == 1 && WriteItemToPrinterData(context->printer, context, row) == 0) result = 0;
  }
  if (IsPlainWrite(flags) && lockAddress != nullptr && lockSize <= sizeof keptLock) {
    std::memcpy(lockAddress, keptLock, lockSize);
  }
  return result;
}

int ReadSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  return GetLibraryOps()->readSettingsFile(printer, path, flags, context);
}

int MaskCustomMediaTypes(SettingsContext* context, CustomMediaMask* mask) {
  if (context == nullptr || mask == nullptr) return 0;
  for (int n = 0; n < kMaskedMediaItems; ++n) {
    uint32_t value = static_cast<uint32_t>(GetItemValue(context, kMediaTypeItems[n]));
    // Every item's value is saved, but only those holding a custom type are replaced by option 1
    // and marked.
    mask->saved[n] = value;
    mask->replaced[n] = 0;
    if (value >= kFirstCustomMediaType && value <= kLastCustomMediaType) {
      SetOptionById(context, kMediaTypeItems[n], kPlainMediaOption);
      mask->replaced[n] = 1;
    }
  }
  // With both arguments present the answer is always 1; RestoreCustomMediaTypes undoes the
  // replacement.
  return 1;
}

void RestoreCustomMediaTypes(SettingsContext* context, const CustomMediaMask* mask) {
  if (context == nullptr || mask == nullptr) return;
  for (int n = 0; n < kMaskedMediaItems; ++n) {
    // The stored value itself comes back, whatever the option map says.
    if (mask->replaced[n] != 0) SetItemValue(context, kMediaTypeItems[n], mask->saved[n]);
  }
}

int SaveSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  // Forwarded through the library operations table, like the other public entry points here.
  return GetLibraryOps()->saveSettingsFile(printer, path, flags, context);
}

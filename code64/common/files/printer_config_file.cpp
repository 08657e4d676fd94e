// The printer configuration file and the per-range transfers.
#include "files/printer_config_file.h"

#include <cstring>

#include "context/context.h"
#include "context/library_ops.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_file_items.h"
#include "files/settings_lists.h"
#include "files/settings_files.h"
#include "items/items.h"
#include "system/lock_bits.h"
#include "items/item_ids.h"

namespace {

constexpr char16_t kConfigFileName[] = u"ZT00C172.txt";
constexpr char16_t kConfigSection[] = u"TPLXPrnSection";

// The font-list items, which a file carries as 0.
constexpr uint16_t kFirstFontListItem = 10004;
// Items 10004 to 10009.
constexpr int kFontListItems = 6;
// Logging items a configuration file leaves out.
constexpr uint16_t kFirstLogItem = 10001;
// Skipped only when kTransferPrinterConfig is set.
constexpr uint16_t kLastLogItem = 10003;
constexpr uint16_t kFirstTrayNameItem = 1496;
constexpr uint16_t kLastCustomMediaItem = 1586;

// Keeps an item's bytes and puts them back, with no side effect.
struct KeptBytes {
  BYTE* address = nullptr;
  uint32_t size = 0;
  BYTE bytes[8] = {};
  void Keep(SettingsContext* context, uint16_t id) {
    SettingItem* row = FindItem(context, id);
    address = row != nullptr ? GetItemAddress(context, row) : nullptr;
    size = row != nullptr ? ItemSize(row->typeWord) : 0;
    if (size > sizeof bytes) address = nullptr;
    if (address != nullptr) std::memcpy(bytes, address, size);
  }
  void Zero() const {
    if (address != nullptr) std::memset(address, 0, size);
  }
  void Restore() const {
    if (address != nullptr) std::memcpy(address, bytes, size);
  }
};

// WriteItemRangeWorker, with the writes gathered in `batch` (whose section
// is `section`) when one is given.
int TransferItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section,
                      uint16_t firstId, uint16_t lastId, IniKeyBatch* batch) {
  // Returns 0 before anything is kept when the context or section is null or the path has no drive
  // letter.
  if (context == nullptr || section == nullptr || !HasDriveLetter(path)) return 0;
  bool writing = (flags & kTransferWrite) != 0;
  IniOutput output = {nullptr, nullptr, batch};
  KeptBytes fontLists[kFontListItems];
  // All six are kept for both directions but zeroed only when writing. Because they are restored
  // after the loop, a read also throws away any font-list values the file gave those items.
  for (int n = 0; n < kFontListItems; ++n) {
    fontLists[n].Keep(context, static_cast<uint16_t>(kFirstFontListItem + n));
    if (writing) fontLists[n].Zero();
  }
  int result = 1;
  // The counter is 32-bit so that a lastId of 65535 does not wrap.
  for (uint32_t id = firstId; id <= lastId; ++id) {
    if ((flags & kTransferPrinterConfig) != 0 && id >= kFirstLogItem && id <= kLastLogItem) continue;
    SettingItem* row = FindItem(context, static_cast<uint16_t>(id));
    const WCHAR* keyName = GetItemKeyName(context, static_cast<uint16_t>(id));
    // Ids without a row or key name are skipped and do not count as failures.
    if (row == nullptr || keyName == nullptr || keyName[0] == 0) continue;
    KeptBytes lock;
    // The lock item is written as 1 or 0 from HasAdminLock and its own bytes come back right
    // after. For other ids, lock has a null address and its Restore does nothing.
    if (writing && id == kItemLockInfoLockInfo) {
      lock.Keep(context, kItemLockInfoLockInfo);
      WriteItemValue(context, row, HasAdminLock(context) != 0 ? 1 : 0);
    }
    const WCHAR* keptSection = row->section;
    const WCHAR* keptKey = row->key;
    // The file calls take the section and key from the row, so both are swapped for the call and
    // put back before the next id.
    row->section = section;
    row->key = keyName;
    int done = writing ? WriteItemToIniFile(context->printer, context, row, path, batch != nullptr ? &output : nullptr)
                       : ReadItemFromIni(context, row, path, nullptr, nullptr);
    row->section = keptSection;
    row->key = keptKey;
    lock.Restore();
    // A failed item makes the result 0, but the remaining ids are still transferred.
    if (done == 0) result = 0;
  }
  for (const KeptBytes& kept : fontLists) kept.Restore();
  return result;
}

}  // namespace

int WriteItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section, WCHAR* keyBuffer,
                   uint16_t firstId, uint16_t lastId) {
  // Calls through the replaceable operations table rather than the worker directly.
  return GetLibraryOps()->writeItemRange(path, flags, context, section, keyBuffer, firstId, lastId);
}

int WriteItemRangeWorker(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section,
                         WCHAR* /*keyBuffer*/, uint16_t firstId, uint16_t lastId) {
  // Reads, and writes with a null section, run without a batch; a null section then returns 0 from
  // TransferItemRange.
  if ((flags & kTransferWrite) == 0 || section == nullptr) {
    return TransferItemRange(path, flags, context, section, firstId, lastId, nullptr);
  }
  // The range's keys go in together: one rewrite of a file that has no
  // such section yet, instead of one per key.
  IniKeyBatch batch(section, path);
  int result = TransferItemRange(path, flags, context, section, firstId, lastId, &batch);
  // A failed commit turns the result to 0 even when every item was added.
  return batch.Commit() == 1 ? result : 0;
}

int WritePrinterConfigSection(const WCHAR* path, uint32_t flags, SettingsContext* context) {
  if (context == nullptr) return 0;
  const WCHAR* section = kConfigSection;
  // Only a read with kTransferPrinterConfig uses the stamp section name; writes always use the
  // configuration section.
  if ((flags & kTransferPrinterConfig) != 0 && (flags & kTransferWrite) == 0) section = GetStampSectionName(context);
  // Both ranges go in as one batch when writing, so that a new section is
  // written once.
  IniKeyBatch batch(section, path);
  IniKeyBatch* gather = (flags & kTransferWrite) != 0 ? &batch : nullptr;
  // Both ranges run even when the first fails. The result is 1 only when both ranges and the
  // commit all answer 1, and a read counts as committed.
  int extension = TransferItemRange(path, flags, context, section, kFirstExtensionItem, kLastExtensionItem, gather);
  int block = TransferItemRange(path, flags, context, section, kFirstTrayNameItem, kLastCustomMediaItem, gather);
  int written = gather != nullptr ? batch.Commit() : 1;
  return extension == 1 && block == 1 && written == 1 ? 1 : 0;
}

int WritePrinterConfigFile(const WCHAR* path, uint32_t flags, SettingsContext* context) {
  if (context == nullptr) return 0;
  WCHAR configPath[MAX_PATH] = {};
  // The flag replaces the caller's path, and 0 is returned when the working-folder path cannot be
  // built.
  if ((flags & kTransferPrinterConfig) != 0) {
    if (!BuildWorkFolderPath(configPath, MAX_PATH, kConfigFileName, context)) return 0;
    path = configPath;
  }
  // The write flag is forced on, so this function never reads and the stamp section is never used
  // on this path.
  return WritePrinterConfigSection(path, flags | kTransferWrite, context);
}

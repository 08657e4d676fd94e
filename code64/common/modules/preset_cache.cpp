// Preset caches and loading a preset.
#include "modules/preset_cache.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "context/context.h"
#include "context/library_ops.h"
#include "modules/feature_modules.h"
#include "items/item_table.h"
#include "items/items.h"
#include "context/library_memory.h"
#include "modules/module_list.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/ini_access.h"
#include "win/strings.h"
#include "files/settings_lists.h"
#include "files/settings_files.h"
#include "items/settings_image.h"
#include "items/item_ids.h"
#include "items/paper_values.h"

namespace {

// Groups of the state and group word whose items a preset carries.
constexpr uint32_t kPresetGroupBits = 0x0C;
constexpr uint32_t kStampGroupBits = 0xC0;

constexpr uint32_t kFirstStampKind = 1;
constexpr uint32_t kLastStampKind = 3;

// Transfer flags of a preset read: read, preset, program.
constexpr uint32_t kPresetReadFlags = 0x8004;
// Characters of the preset file name read from the settings file.
constexpr uint32_t kPresetPathChars = MAX_PATH;

bool IsPresetRow(const SettingItem& row) { return (row.stateGroup & (kPresetGroupBits | kStampGroupBits)) != 0; }

bool IsBitRow(const SettingItem& row) {
  uint32_t type = ItemValueType(row.typeWord);
  return type >= kTypeFirstBit && type <= kTypeLastBit;
}

size_t PackedSize(const SettingItemTable* table) {
  size_t total = 0;
  for (uint16_t i = 0; i < table->count; ++i) {
    if (IsPresetRow(table->rows[i])) total += ItemSize(table->rows[i].typeWord);
  }
  return total;
}

// The slot whose preset key equals `key` exactly; -1 when none does.
int FindPresetSlot(const WCHAR* key) {
  if (key == nullptr) return -1;
  WCHAR formatted[kPresetKeyChars];
  for (int n = 0; n < kPresetCacheSlots; ++n) {
    FormatPresetKey(formatted, n, 0);
    if (std::char_traits<WCHAR>::length(key) == std::char_traits<WCHAR>::length(formatted) &&
        std::char_traits<WCHAR>::compare(key, formatted, std::char_traits<WCHAR>::length(key)) == 0) {
      return n;
    }
  }
  return -1;
}

// What a slot holds before the packed values: the file and the name of
// the list entry it was packed from, so that an entry another program
// moved to this place since is never taken for the one packed.
constexpr uint32_t kSlotPathChars = MAX_PATH;
constexpr uint32_t kSlotNameChars = 1025;
constexpr size_t kSlotHeaderBytes = (kSlotPathChars + kSlotNameChars) * sizeof(WCHAR);

// The file and name that the list holds under `key` now, read under the
// caller's lock of the list.
void ReadEntryIdentity(SettingsContext* context, const WCHAR* key, WCHAR* path, WCHAR* name) {
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  ReadIniString(section, key, u"", path, kSlotPathChars, file);
  std::u16string nameKey = std::u16string(key) + u"Name";
  ReadIniString(section, nameKey.c_str(), u"", name, kSlotNameChars, file);
}

void PackSlot(SettingsContext* context, const WCHAR* key, void** slot) {
  const SettingItemTable* table = context->items;
  if (*slot == nullptr) *slot = AllocZero(kSlotHeaderBytes + PackedSize(table));
  auto* packed = static_cast<BYTE*>(*slot);
  if (packed == nullptr) return;
  {
    ScopedPresetListLock lock(context);
    auto* identity = reinterpret_cast<WCHAR*>(packed);
    ReadEntryIdentity(context, key, identity, identity + kSlotPathChars);
  }
  packed += kSlotHeaderBytes;
  for (uint16_t i = 0; i < table->count; ++i) {
    const SettingItem& row = table->rows[i];
    if (!IsPresetRow(row)) continue;
    uint32_t size = ItemSize(row.typeWord);
    const BYTE* address = GetItemAddress(context, &row);
    if (address != nullptr) std::memcpy(packed, address, size);
    packed += size;
  }
}

// Whether the entry under `key` is still the one the slot was packed from
// (the same file, case ignored, and the same name).
bool IsSlotOfEntry(SettingsContext* context, const WCHAR* key, const BYTE* slot) {
  std::unique_ptr<WCHAR[]> now(new (std::nothrow) WCHAR[kSlotPathChars + kSlotNameChars]);
  if (now == nullptr) return false;
  ScopedPresetListLock lock(context);
  ReadEntryIdentity(context, key, now.get(), now.get() + kSlotPathChars);
  WCHAR packedPath[kSlotPathChars];
  std::memcpy(packedPath, slot, sizeof packedPath);
  packedPath[kSlotPathChars - 1] = 0;
  std::u16string packedName(reinterpret_cast<const char16_t*>(slot + kSlotPathChars * sizeof(WCHAR)),
                            kSlotNameChars);
  packedName.resize(std::char_traits<char16_t>::length(packedName.c_str()));
  return lstrcmpiW(packedPath, now.get()) == 0 && packedName == now.get() + kSlotPathChars;
}

// Copies the packed values back into the image; a bit item sets or clears
// only its own bit of the field.
void UnpackSlot(SettingsContext* context, const BYTE* packed) {
  const SettingItemTable* table = context->items;
  packed += kSlotHeaderBytes;
  bool writable = !IsImagePlaceholder(GetSettingsImage(context));
  for (uint16_t i = 0; i < table->count; ++i) {
    const SettingItem& row = table->rows[i];
    if (!IsPresetRow(row)) continue;
    uint32_t size = ItemSize(row.typeWord);
    BYTE* address = writable ? GetItemAddress(context, &row) : nullptr;
    if (address != nullptr && IsBitRow(row)) {
      uint32_t bit = ItemValueType(row.typeWord) - kTypeFirstBit;
      uint32_t byte = bit / 8;
      if (byte < size) {
        uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
        address[byte] = static_cast<uint8_t>((address[byte] & ~mask) | (packed[byte] & mask));
      }
    } else if (address != nullptr) {
      std::memcpy(address, packed, size);
    }
    packed += size;
  }
}


// Reads the settings file that the list names under `key` (preset 0's when
// it names none) and packs it as that preset, under the caller's lock of
// the list. True when read; false leaves the items and the status as they
// were.
bool ReadPresetOfKey(SettingsContext* context, const WCHAR* key) {
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  WCHAR path[kPresetPathChars] = {};
  ReadIniString(section, key, u"", path, kPresetPathChars, file);
  uint32_t status = context->work->settingsFileStatus;
  context->work->settingsFileStatus = 0;
  if (path[0] == 0) {
    WCHAR firstKey[kPresetKeyChars];
    FormatPresetKey(firstKey, 0, 0);
    ReadIniString(section, firstKey, u"", path, kPresetPathChars, file);
  }
  // A preset whose file is missing, unreadable or refused is not loaded:
  // what the context holds is not that preset, so it is neither packed nor
  // announced, and the items go back to what they were before the attempt.
  if (!IsListedSettingsFile(path)) {
    context->work->settingsFileStatus = status;
    return false;
  }
  BYTE* image = GetSettingsImage(context);
  size_t size = GetSettingsImageSize();
  ScopedMem before(image != nullptr ? AllocZero(size) : nullptr);
  if (before.get() == nullptr) {
    context->work->settingsFileStatus = status;
    return false;
  }
  std::memcpy(before.get(), image, size);
  // A file whose header names another model, version or language reads
  // nothing and says so by its status; it is no preset of this printer.
  if (ReadSettingsFile(context->printer, path, kPresetReadFlags, context) != 1 ||
      GetSettingFileStatus(context) != kSettingFileDone) {
    std::memcpy(image, before.get(), size);
    context->work->settingsFileStatus = status;
    return false;
  }
  SelectPresetStamp(context);
  ManagePresetCache(context, key, kPresetCachePack);
  return true;
}

}  // namespace

void SelectPresetStamp(SettingsContext* context) {
  ULONG_PTR stamp = GetOptionById(context, kItemWmId);
  bool stampOn = GetOptionById(context, kItemFuncSelectWaterMark) != 0;
  int count = CountStoredStamps(context);
  if (stampOn && count > 0 && stamp < static_cast<ULONG_PTR>(count)) {
    // A preset's file carries the stamp's number, not its fields: the
    // entry stored under that number gives them all, its kind among them,
    // so the kind tested is the stamp's own.
    LoadStampEntry(context, static_cast<int>(stamp));
    ULONG_PTR kind = GetOptionById(context, kItemWmKind);
    if (kind >= kFirstStampKind && kind <= kLastStampKind) {
      SetOptionById(context, kItemWmId, stamp);
      return;
    }
  }
  SetOptionById(context, kItemFuncSelectWaterMark, 0);
  SetOptionById(context, kItemWmId, 0);
}

int ManagePresetCache(SettingsContext* context, const WCHAR* key, int operation) {
  if (context == nullptr || context->work == nullptr) return 0;
  void** slots = context->work->presetCaches;
  switch (operation) {
    case kPresetCacheClear:
      for (int n = 0; n < kPresetCacheSlots; ++n) slots[n] = nullptr;
      return 0;
    case kPresetCacheFree:
      FreePresetCaches(context);
      return 0;
    case kPresetCachePack:
    case kPresetCacheUnpack:
      break;
    default:
      return 0;
  }
  int n = FindPresetSlot(key);
  if (n < 0 || context->items == nullptr) return 0;
  if (operation == kPresetCachePack) {
    PackSlot(context, key, &slots[n]);
    return 0;
  }
  // A slot packed from another entry than the one the list holds under
  // the key now (another program deleted or moved entries since) is not
  // that entry's: its file is read instead.
  if (slots[n] == nullptr || !IsSlotOfEntry(context, key, static_cast<const BYTE*>(slots[n]))) return 0;
  UnpackSlot(context, static_cast<const BYTE*>(slots[n]));
  return 1;
}

int ReadPresetCount(SettingsContext* context) {
  if (context == nullptr) return 0;
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  int count = ReadIniInt(section, u"Count", kPresetCountAbsent, file);
  if (count == kPresetCountAbsent) {
    // A list whose "Count" went (an earlier build's clear, a program
    // stopped while it rewrote the list) still holds its default at entry
    // 0: it reads as the default alone, so that no add takes place 0. Only
    // a list never made, with nothing at entry 0, holds nothing yet.
    WCHAR key[kPresetKeyChars];
    WCHAR value[2] = {};
    bool held = ReadIniString(section, FormatPresetKey(key, 0, 0), u"", value, 2, file) != 0 ||
                ReadIniString(section, FormatPresetKey(key, 0, 1), u"", value, 2, file) != 0;
    return held ? 1 : 0;
  }
  // A count of the file below 1 names no entry past the default at entry
  // 0, which is there whatever the count says.
  return count < 1 ? 1 : (count > kPresetListMax ? kPresetListMax : count);
}

int LoadPresetByKey(SettingsContext* context, const WCHAR* key) {
  return GetLibraryOps()->loadPresetByKey(context, key);
}

int LoadPresetByIndex(SettingsContext* context, int index) {
  return GetLibraryOps()->loadPresetByIndex(context, index);
}

int LibraryLoadPresetByKey(SettingsContext* context, const WCHAR* key) {
  if (context == nullptr || context->work == nullptr || key == nullptr) return 0;
  {
    // The entry's file is read as the list names it at this moment: no
    // other program's delete or move may come between the look-up of its
    // path and the read.
    ScopedPresetListLock lock(context);
    if (!ReadPresetOfKey(context, key)) return 0;
  }
  BroadcastModuleNotify(context, kNotifySettingsLoaded, nullptr);
  return 1;
}

int LibraryLoadPresetByIndex(SettingsContext* context, int index) {
  if (index < 0 || index >= kPresetCacheSlots) return 0;
  WCHAR key[kPresetKeyChars];
  FormatPresetKey(key, index, 0);
  return LoadPresetByKey(context, key);
}

ScopedPresetListLock::ScopedPresetListLock(SettingsContext* context)
    : global_(context), file_(context != nullptr ? GetSettingsFilePath(context) : nullptr) {}

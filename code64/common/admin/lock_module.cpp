// The lock module: locks kept in the saved presets, lock reference values,
// the locked font name and resets to the locked defaults.
#include "admin/lock_module.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "admin/admin_locks.h"
#include "admin/lock_reset_table.h"
#include "context/model_functions.h"
#include "modules/preset_cache.h"
#include "system/printer_names.h"
#include "admin/file_conditions.h"
#include "system/lock_bits.h"

namespace {

constexpr uint32_t kPathChars = 260;
// Key and value texts of a pass.
constexpr uint32_t kTextChars = 261;
constexpr uint32_t kKeyChars = 96;
constexpr uint32_t kFontNameChars = 260;
// Read in place of a missing key, so that a missing key and an empty one
// differ.
constexpr char16_t kAbsent[] = u"\x01<absent>";

// The work texts of one pass, allocated together.
struct PassTexts {
  WCHAR path[kPathChars];
  WCHAR key[kKeyChars];
  WCHAR marker[kKeyChars];
  WCHAR value[kTextChars];
  WCHAR saved[kTextChars];
  WCHAR current[kTextChars];
  WCHAR listKey[kKeyChars];
};

bool IsAbsentText(const WCHAR* text) { return std::u16string_view(text) == kAbsent; }

// Reads a key; false when the key is missing.
bool ReadKey(const WCHAR* section, const WCHAR* key, WCHAR* out, const WCHAR* file) {
  ReadIniString(section, key, kAbsent, out, kTextChars, file);
  return !IsAbsentText(out);
}

void SetDecimal(WCHAR* out, long long value) {
  char ansi[32];
  std::snprintf(ansi, sizeof ansi, "%lld", value);
  int i = 0;
  for (; ansi[i] != 0; ++i) out[i] = static_cast<WCHAR>(ansi[i]);
  out[i] = 0;
}

// The item's current value as the decimal text a settings file holds.
void CurrentValueText(SettingsContext* context, uint16_t id, WCHAR* out) {
  SettingItem* row = nullptr;
  ULONG_PTR value = GetItemValue(context, id, &row);
  long long number = static_cast<long long>(value);
  if (row != nullptr) {
    switch (ItemValueType(row->typeWord)) {
      case kTypeS8: number = static_cast<int8_t>(value); break;
      case kTypeS16: number = static_cast<int16_t>(value); break;
      case kTypeI32: number = static_cast<int32_t>(value); break;
      default: number = static_cast<long long>(static_cast<uint32_t>(value)); break;
    }
  }
  SetDecimal(out, number);
}

bool BuildMarkerKey(SettingsContext* context, uint16_t id, PassTexts* texts) {
  const WCHAR* key = GetItemKeyName(context, id);
  if (key == nullptr || key[0] == 0) return false;
  std::u16string_view name(key);
  if (name.size() + 5 > kKeyChars) return false;
  name.copy(texts->key, name.size());
  texts->key[name.size()] = 0;
  name.copy(texts->marker, name.size());
  std::u16string_view(u"Lock").copy(texts->marker + name.size(), 4);
  texts->marker[name.size() + 4] = 0;
  return true;
}

bool SameText(const WCHAR* a, const WCHAR* b) { return std::u16string_view(a) == std::u16string_view(b); }

// Whether a lock pass may rewrite the file a list entry names. The list
// lives in a file every user may write, so only an existing settings file
// of this printer is touched: a drive-letter path without "..", holding
// "KstVersion" in the printer's section. No file is ever created.
bool IsLockPassTarget(SettingsContext* context, const WCHAR* path) {
  return IsListedSettingsFile(path) && HasSettingsVersionKey(path, context) != 0;
}

// Reads the settings-file path of list entry `key` into texts->path; false
// when the entry names no file that a lock pass may rewrite.
bool ReadLockPassTarget(SettingsContext* context, const WCHAR* key, PassTexts* texts) {
  ReadIniString(GetPresetSectionName(context), key, u"", texts->path, kPathChars, GetSettingsFilePath(context));
  return IsLockPassTarget(context, texts->path);
}

// The numeric rule of one item in one file.
void LockNumericKey(SettingsContext* context, uint16_t id, bool locked, PassTexts* texts) {
  const WCHAR* section = GetPrinterName(context);
  const WCHAR* file = texts->path;
  bool hasKey = ReadKey(section, texts->key, texts->value, file);
  bool hasMarker = ReadKey(section, texts->marker, texts->saved, file);
  CurrentValueText(context, id, texts->current);
  if (locked) {
    // A preset without the key is left alone: the pass adds no keys.
    if (!hasKey) return;
    if (!hasMarker) WriteIniString(section, texts->marker, texts->value, file);
    if (!SameText(texts->value, texts->current)) WriteIniString(section, texts->key, texts->current, file);
    return;
  }
  if (!hasMarker) return;
  if (!SameText(texts->saved, texts->current)) WriteIniString(section, texts->key, texts->saved, file);
  WriteIniString(section, texts->marker, nullptr, file);
}

// The text rule of xdmHFString and xdmHFFontName in one file.
void LockTextKey(SettingsContext* context, uint16_t id, bool locked, PassTexts* texts) {
  const WCHAR* section = GetPrinterName(context);
  const WCHAR* file = texts->path;
  bool hasMarker = ReadKey(section, texts->marker, texts->saved, file);
  if (locked) {
    if (!hasMarker) {
      if (!ReadKey(section, texts->key, texts->value, file)) texts->value[0] = 0;
      WriteIniString(section, texts->marker, texts->value, file);
    }
    std::memset(texts->current, 0, sizeof texts->current);
    SettingItem* row = FindItem(context, id);
    if (row == nullptr || GetItemString(context, row, texts->current) == nullptr) texts->current[0] = 0;
    WriteIniString(section, texts->key, texts->current, file);
    return;
  }
  if (!hasMarker) return;
  // The font name comes back; the header and footer string keeps the
  // locked text.
  if (id == kItemHFFontName) WriteIniString(section, texts->key, texts->saved, file);
  WriteIniString(section, texts->marker, nullptr, file);
}

// A lock group: its lock bit and the items it covers.
struct LockGroup {
  uint16_t lockBit;
  uint16_t items[13];
  int count;
};

// Writes the x or y dpi of resolution `id` into the key; false when the
// table has no row for it.
bool WriteDpi(const WCHAR* section, const WCHAR* key, uint32_t id, bool x, const WCHAR* file) {
  for (const ResolutionEntry* row = GetResolutionTable(); row != nullptr && row->id != 0; ++row) {
    if (row->id != id) continue;
    WCHAR text[16];
    SetDecimal(text, x ? row->xDpi : row->yDpi);
    WriteIniString(section, key, text, file);
    return true;
  }
  return false;
}

// The key and marker names of item 38 or 39.
bool BuildSizeKeys(SettingsContext* context, uint16_t id, WCHAR* key, WCHAR* marker) {
  const WCHAR* name = GetItemKeyName(context, id);
  if (name == nullptr || name[0] == 0) return false;
  std::u16string_view text(name);
  if (text.size() + 5 > kKeyChars) return false;
  text.copy(key, text.size());
  key[text.size()] = 0;
  text.copy(marker, text.size());
  std::u16string_view(u"Lock").copy(marker + text.size(), 4);
  marker[text.size() + 4] = 0;
  return true;
}

// The pass over xdmDstResolutionBoth of the quality presets: 0 at the first
// file without the key.
int LockQualityResolution(SettingsContext* context, bool locked, int count, PassTexts* texts) {
  if (!BuildMarkerKey(context, kItemDstResolutionBoth, texts)) return 1;
  WCHAR widthKey[kKeyChars] = {}, widthMarker[kKeyChars] = {};
  WCHAR heightKey[kKeyChars] = {}, heightMarker[kKeyChars] = {};
  bool sizeKeys = BuildSizeKeys(context, kItemDstResolutionW, widthKey, widthMarker) &&
                  BuildSizeKeys(context, kItemDstResolutionH, heightKey, heightMarker);
  const WCHAR* section = GetPrinterName(context);
  uint32_t resolution = static_cast<uint32_t>(GetItemValue(context, kItemDstResolutionBoth));
  for (int n = 0; n < count; ++n) {
    FormatQualityKey(texts->listKey, n);
    if (!ReadLockPassTarget(context, texts->listKey, texts)) continue;
    const WCHAR* file = texts->path;
    if (!ReadKey(section, texts->key, texts->value, file)) return 0;
    bool hasMarker = ReadKey(section, texts->marker, texts->saved, file);
    CurrentValueText(context, kItemDstResolutionBoth, texts->current);
    if (locked) {
      bool differs = !SameText(texts->value, texts->current);
      if (!hasMarker) WriteIniString(section, texts->marker, texts->value, file);
      if (!differs) continue;
      WriteIniString(section, texts->key, texts->current, file);
      if (!sizeKeys) continue;
      const WCHAR* keys[2] = {widthKey, heightKey};
      const WCHAR* markers[2] = {widthMarker, heightMarker};
      for (int side = 0; side < 2; ++side) {
        WCHAR old[kTextChars];
        if (!hasMarker) {
          // A fresh lock remembers the preset's own width and height.
          if (!ReadKey(section, keys[side], old, file)) continue;
          WriteIniString(section, markers[side], old, file);
        }
        WriteDpi(section, keys[side], resolution, side == 0, file);
      }
      continue;
    }
    if (!hasMarker) continue;
    if (!SameText(texts->saved, texts->current)) {
      WriteIniString(section, texts->key, texts->saved, file);
      if (sizeKeys) {
        const WCHAR* keys[2] = {widthKey, heightKey};
        const WCHAR* markers[2] = {widthMarker, heightMarker};
        for (int side = 0; side < 2; ++side) {
          WCHAR old[kTextChars];
          if (!ReadKey(section, markers[side], old, file)) continue;
          WriteIniString(section, keys[side], old, file);
          WriteIniString(section, markers[side], nullptr, file);
        }
      }
    }
    WriteIniString(section, texts->marker, nullptr, file);
  }
  return 1;
}

}  // namespace

void CaptureLockValues(SettingsContext* context) {
  if (context == nullptr) return;
  const uint16_t pairs[][2] = {
      {kItemLock001Info, kItemSelectedTray},    {kItemLock002Info, kItemMediaType},
      {kItemLock003Info, kItemNupPostKind},     {kItemLock006Info, kItemPrnMethod},
      {kItemLock007Info, kItemLockDstResolutionBoth}, {kItemLock008Info, GetLockedColorItem()},
  };
  for (const auto& pair : pairs) SetItemValue(context, pair[0], GetItemValue(context, pair[1]));
}

int ResetLockedItem(SettingsContext* context, uint16_t code) {
  if (context == nullptr) return 0;
  uint16_t item = FindLockResetItem(code);
  if (item == 0) return 0;
  SetItemValue(context, item, GetShadowItemValue(context, item));
  return 1;
}

int LoadLockedFontName(SettingsContext* context) {
  if (context == nullptr || !IsHeaderFooterLocked(context)) return 0;
  ScopedMem buffer(AllocZero((kFontNameChars + 1) * sizeof(WCHAR)));
  if (buffer.get() == nullptr) return 0;
  auto* name = static_cast<WCHAR*>(buffer.get());
  if (!ReadPrinterData(context->printer, name, kFontNameChars * sizeof(WCHAR), u"LockHFChoiceFontDataName")) return 0;
  SettingItem* row = FindItem(context, kItemHFFontName);
  if (row == nullptr) return 0;
  uint32_t size = ItemSize(row->typeWord);
  uint32_t length = 0;
  while (name[length] != 0) ++length;
  // The item keeps its terminator.
  if (size > 0 && length > size - 1) name[size - 1] = 0;
  SetItemString(context, row, name);
  return 1;
}

void ApplyLocksToPresets(SettingsContext* context) {
  if (context == nullptr) return;
  ScopedMem buffer(AllocZero(sizeof(PassTexts)));
  if (buffer.get() == nullptr) return;
  auto* texts = static_cast<PassTexts*>(buffer.get());
  const LockGroup groups[] = {
      {kItemLockSourceTray, {kItemSelectedTray}, 1},
      {kItemLockMediaType, {kItemMediaType}, 1},
      {kItemLockNup, {kItemNupOn, kItemNupPostKind, kItemNupType}, 3},
      {kItemLockDuplex, {kItemDuplexOn, kItemDuplexType}, 2},
      {kItemLockPrintType, {kItemPrnMethod}, 1},
      {kItemLockColor, {GetLockedColorItem()}, 1},
      {kItemLockHeaderFooter,
       {kItemFuncSelectMargin, kItemHFFuncSelectDate, kItemHFDatePosi, kItemHFDateForm, kItemHFFuncSelectPage,
        kItemHFPageForm, kItemHFFuncSelectString, kItemHFStrPosi, kItemHFStrForm, kItemHFString, kItemHFFont,
        kItemHFFontName, kItemHFFontPoint},
       13},
  };
  int count = ReadPresetCount(context);
  for (const LockGroup& group : groups) {
    bool locked = GetItemValue(context, group.lockBit) != 0;
    for (int i = 0; i < group.count; ++i) {
      uint16_t id = group.items[i];
      if (!BuildMarkerKey(context, id, texts)) continue;
      bool text = id == kItemHFString || id == kItemHFFontName;
      for (int n = 0; n < count; ++n) {
        FormatPresetKey(texts->listKey, n, 0);
        if (!ReadLockPassTarget(context, texts->listKey, texts)) continue;
        if (text) LockTextKey(context, id, locked, texts);
        else LockNumericKey(context, id, locked, texts);
      }
    }
  }
}

int ApplyLocksToQualityPresets(SettingsContext* context) {
  if (context == nullptr) return 1;
  ScopedMem buffer(AllocZero(sizeof(PassTexts)));
  if (buffer.get() == nullptr) return 0;
  auto* texts = static_cast<PassTexts*>(buffer.get());
  bool locked = GetItemValue(context, kItemLockResolution) != 0;
  int count = ReadQualityCount(context);
  int result = LockQualityResolution(context, locked, count, texts);
  if (result != 0) return result;
  for (uint16_t id : {kItemDstResolutionW, kItemDstResolutionH}) {
    if (!BuildMarkerKey(context, id, texts)) continue;
    for (int n = 0; n < count; ++n) {
      FormatQualityKey(texts->listKey, n);
      if (!ReadLockPassTarget(context, texts->listKey, texts)) continue;
      LockNumericKey(context, id, locked, texts);
    }
  }
  return result;
}

int32_t LockModuleEvent(SettingsContext* context, uint16_t code, void* /*privateBlock*/) {
  if (context == nullptr) return 0;
  if (code == kEventLocksApplied) {
    CaptureLockValues(context);
    return 1;
  }
  if (code == kEventLoadLockedFont) {
    if (!IsHeaderFooterLocked(context)) return 0;
    LoadLockedFontName(context);
    return 1;
  }
  if (code >= kEventFirstLockReset && code <= kEventLastLockReset) {
    return IsDefaultLocked(context) ? ResetLockedItem(context, code) : 0;
  }
  return 0;
}

int32_t LockModuleNotify(SettingsContext* context, uint32_t code, void* /*parameter*/, void* /*privateBlock*/) {
  if (code == kNotifyLockPresets) {
    ApplyLocksToPresets(context);
    return 1;
  }
  if (code == kNotifyLockQualityPresets) {
    ApplyLocksToQualityPresets(context);
    return 1;
  }
  return 0;
}

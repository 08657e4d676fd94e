/*
 * Answers the stored-list capabilities as value and name pairs that line up entry for entry. Stamp
 * and quality lists load each stored entry into the live settings inside a
 * Push/PopSettingsSnapshot pair and read one item per entry. The user print macro names call the
 * values function twice: once to count and once to fill a scratch array that picks which quality
 * entry to load. Colour-matching lists take the xdmColorMatchingMode option list under
 * WithAdjustModeZero first, then append one entry per stored colour-matching entry after the
 * options.
 */
#include "caps_stored_lists.h"

#include <cstring>

#include "exclude/api/api_chapters.h"
#include "exclude/api/api_items.h"
#include "caps_families.h"
#include "context/library_memory.h"
#include "items/snapshots.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "modules/color_matching.h"
#include "modules/preset_cache.h"
#include "items/item_ids.h"

namespace {

// Name item read for stamps of kind 2 or 3; kinds 1 and 128 use kItemWmCharName instead.
constexpr uint16_t kItemStampImageName = 953;  // wdmWmImageName

// Stored quality entry n carries the user print macro value n + 32.
constexpr uint32_t kQualityValueBase = 32;
constexpr int kPresetNameChars = 260;
// Holds "PresetList", up to 12 digits, "Name" and the terminator, which is 27 characters at most.
constexpr int kKeyChars = 48;
// Room for the text of any item (the size field of a row is 16 bits).
constexpr size_t kAnyItemChars = 0x10000;

// Name entries are fixed slots of kCapsNameMedium bytes, so entry 2 starts 2 * kCapsNameMedium
// bytes in; the size_t casts keep the product from overflowing int.
char* Entry(char* buffer, int32_t index) {
  return buffer + static_cast<size_t>(index) * static_cast<size_t>(kCapsNameMedium);
}

// A negative count from a failed read becomes zero entries, so the loops below run no times.
int32_t NonNegative(int count) { return count > 0 ? count : 0; }

// The item's text as its name entry; false when it does not fit.
bool WriteItemEntry(SettingsContext* context, uint16_t item, char* entry) {
  const SettingItem* row = FindItem(context, item);
  if (row == nullptr) return WriteCapsNameEntry(entry, kCapsNameMedium, nullptr, 0);
  // One extra zeroed character keeps the item text terminated; a missing row or a failed read
  // writes an empty entry instead.
  size_t chars = ItemSize(row->typeWord) + 1;
  ScopedMem block(AllocZero(chars * sizeof(WCHAR)));
  auto* text = static_cast<WCHAR*>(block.get());
  if (text == nullptr || GetItemString(context, row, text) == nullptr) {
    return WriteCapsNameEntry(entry, kCapsNameMedium, nullptr, 0);
  }
  return WriteCapsNameEntry(entry, kCapsNameMedium, text, static_cast<int>(chars));
}

// "PresetList<n>Name".
void FormatPresetNameKey(WCHAR* key, int n) {
  // Keys use the 0-based index, e.g. n = 3 gives "PresetList3Name", while ListPresetValues reports
  // the 1-based value 4 for that entry.
  const char16_t prefix[] = u"PresetList";
  int at = 0;
  for (int i = 0; prefix[i] != 0; ++i) key[at++] = prefix[i];
  at += static_cast<int>(FormatDecimalW(key + at, 12, static_cast<uint32_t>(n)));
  for (const char16_t* s = u"Name"; *s != 0; ++s) key[at++] = *s;
  key[at] = 0;
}

// Runs `list` with xdmAdjustMode 0 when it is 1, and sets it back to 1.
template <typename List>
int32_t WithAdjustModeZero(SettingsContext* context, List list) {
  // Only the value 1 is switched; any other adjust mode is left as it is while the list runs.
  bool wasOne = GetItemValue(context, kItemAdjustMode) == 1;
  if (wasOne) SetItemValue(context, kItemAdjustMode, 0);
  int32_t answer = list();
  if (wasOne) SetItemValue(context, kItemAdjustMode, 1);
  return answer;
}

}  // namespace

int32_t ListStoredStampValues(SettingsContext* context, uint32_t* buffer) {
  if (context == nullptr) return -1;
  int32_t stamps = NonNegative(CountStoredStamps(context));
  // The count includes the leading entry: 3 stored stamps give 4, with buffer[0] = 256 and
  // buffer[1..3] = xdmWmID + 1 of each stamp.
  if (buffer == nullptr) return stamps + 1;
  buffer[0] = kCapsNoStampValue;
  PushSettingsSnapshot(context);
  for (int32_t n = 0; n < stamps; ++n) {
    LoadStampEntry(context, n);
    buffer[n + 1] = static_cast<uint32_t>(GetItemValue(context, kItemWmId)) + 1;
  }
  PopSettingsSnapshot(context, 1);
  return stamps + 1;
}

int32_t ListStoredStampNames(SettingsContext* context, char* buffer) {
  if (context == nullptr) return -1;
  int32_t stamps = NonNegative(CountStoredStamps(context));
  if (buffer == nullptr) return stamps + 1;
  WriteCapsNameEntry(Entry(buffer, 0), kCapsNameMedium, nullptr, 0);
  int32_t answer = stamps + 1;
  PushSettingsSnapshot(context);
  for (int32_t n = 0; n < stamps; ++n) {
    LoadStampEntry(context, n);
    char* entry = Entry(buffer, n + 1);
    ULONG_PTR kind = GetItemValue(context, kItemWmKind);
    // Any other kind gets an empty name, so the names still line up with the values list.
    uint16_t item = kind == 1 || kind == 128 ? kItemWmCharName : kind == 2 || kind == 3 ? kItemStampImageName : 0;
    bool written = item != 0 ? WriteItemEntry(context, item, entry) : WriteCapsNameEntry(entry, kCapsNameMedium, nullptr, 0);
    // A name that does not fit marks the answer -1, but the loop still writes every remaining
    // entry.
    if (!written) answer = -1;
  }
  PopSettingsSnapshot(context, 1);
  return answer;
}

int32_t ListPresetValues(SettingsContext* context, uint32_t* buffer) {
  if (context == nullptr) return -1;
  int32_t count = NonNegative(ReadPresetCount(context));
  // Values are 1-based: a preset count of 3 gives 1, 2, 3.
  for (int32_t n = 0; buffer != nullptr && n < count; ++n) buffer[n] = static_cast<uint32_t>(n + 1);
  return count;
}

int32_t ListPresetNames(SettingsContext* context, char* buffer) {
  if (context == nullptr) return -1;
  int32_t count = NonNegative(ReadPresetCount(context));
  if (buffer == nullptr) return count;
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  for (int32_t n = 0; n < count; ++n) {
    WCHAR key[kKeyChars];
    FormatPresetNameKey(key, n);
    WCHAR name[kPresetNameChars] = {};
    ReadIniString(section, key, u"", name, kPresetNameChars, file);
    // The name buffer is zero-filled and its last character forced to 0, so it stays terminated
    // even when the ini text fills it.
    name[kPresetNameChars - 1] = 0;
    // A long name is cut to what the entry holds.
    WideToAnsi(Entry(buffer, n), name, kCapsNameMedium);
  }
  return count;
}

int32_t ListUserPrintMacroValues(SettingsContext* context, uint32_t* buffer) {
  if (context == nullptr) return -1;
  // The leading entry is written before the availability check, so an unavailable item still
  // yields that one entry and a count of 1.
  if (buffer != nullptr) buffer[0] = kCapsOwnQualityValue;
  if (IsItemAvailable(context, kItemUserPrintMacro) == 0) return 1;
  int32_t entries = NonNegative(ReadQualityCount(context));
  if (buffer == nullptr) return entries + 1;
  PushSettingsSnapshot(context);
  for (int32_t n = 0; n < entries; ++n) {
    LoadQualityByIndex(context, n);
    buffer[n + 1] = static_cast<uint32_t>(GetItemValue(context, kItemUserPrintMacro));
  }
  PopSettingsSnapshot(context, 1);
  return entries + 1;
}

int32_t ListUserPrintMacroNames(SettingsContext* context, char* buffer) {
  if (context == nullptr) return -1;
  int32_t count = ListUserPrintMacroValues(context, nullptr);
  if (buffer == nullptr || count <= 0) return count;
  ScopedMem block(AllocZero(static_cast<size_t>(count) * sizeof(uint32_t)));
  auto* values = static_cast<uint32_t*>(block.get());
  // A second call that disagrees with the first count, or a failed allocation, gives -1 before any
  // name is written.
  if (values == nullptr || ListUserPrintMacroValues(context, values) != count) return -1;
  int32_t answer = count;
  PushSettingsSnapshot(context);
  for (int32_t i = 0; i < count; ++i) {
    char* entry = Entry(buffer, i);
    // Values below the base get an empty name; a value such as 34 loads stored quality entry 2 and
    // takes its set name.
    if (values[i] < kQualityValueBase) {
      WriteCapsNameEntry(entry, kCapsNameMedium, nullptr, 0);
      continue;
    }
    LoadQualityByIndex(context, static_cast<int>(values[i] - kQualityValueBase));
    if (!WriteItemEntry(context, kItemUserSetName, entry)) answer = -1;
  }
  PopSettingsSnapshot(context, 1);
  return answer;
}

int32_t ListColorMatchingModeValues(SettingsContext* context, uint32_t* buffer) {
  if (context == nullptr) return -1;
  // Options fill the front of the buffer; a failed list counts as 0, so stored entries then start
  // at index 0. For example, 4 options and 2 stored entries give kCmmFirstValue at index 4, the
  // next value at index 5, and a count of 6.
  int32_t options = WithAdjustModeZero(context, [&] { return GetCapsValueList(context, buffer, kItemColorMatchingMode); });
  if (options < 0) options = 0;
  int32_t entries = NonNegative(GetCmmCountApi(context));
  for (int32_t i = 0; buffer != nullptr && i < entries; ++i) buffer[options + i] = kCmmFirstValue + static_cast<uint32_t>(i);
  return options + entries;
}

int32_t ListColorMatchingModeNames(SettingsContext* context, char* buffer) {
  if (context == nullptr) return -1;
  int32_t options = WithAdjustModeZero(context, [&] {
    return ConvertOptionNameList(context, 0, buffer, kItemColorMatchingMode, kCapsNameMedium, 1);
  });
  // Unlike the values list, failed or empty option names end the answer at 0 without the stored
  // entries.
  if (options <= 0) return 0;
  int32_t entries = NonNegative(GetCmmCountApi(context));
  if (buffer == nullptr) return options + entries;
  // A single scratch buffer large enough for any item text is cleared before each entry, so
  // nothing from the previous name carries over.
  ScopedMem block(AllocZero(kAnyItemChars * sizeof(WCHAR)));
  auto* name = static_cast<WCHAR*>(block.get());
  if (name == nullptr) return -1;
  int32_t answer = options + entries;
  for (int32_t i = 0; i < entries; ++i) {
    char* entry = Entry(buffer, options + i);
    std::memset(name, 0, kAnyItemChars * sizeof(WCHAR));
    // An entry whose name cannot be had is written empty.
    if (ApplyCmmEntryApi(context, i, name) != 1) name[0] = 0;
    if (!WriteCapsNameEntry(entry, kCapsNameMedium, name, static_cast<int>(kAnyItemChars))) answer = -1;
  }
  return answer;
}

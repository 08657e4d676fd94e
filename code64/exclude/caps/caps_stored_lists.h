// Capability lists read from the printer's settings file: the stored
// stamps, the custom-settings presets, the stored quality entries and the
// colour-matching modes with the stored colour-matching entries. Values
// and names pair entry for entry; a null buffer only counts. The stamp and
// quality lists load each entry between a pushed and a restored settings
// snapshot, so the settings are as before afterwards.
#pragma once

#include <cstdint>

struct SettingsContext;

// The value of the interface's own quality entry, listed first.
constexpr uint32_t kCapsOwnQualityValue = 160;
// The value listed first in front of the stored stamps.
constexpr uint32_t kCapsNoStampValue = 256;

// 256, then xdmWmID + 1 of each stored stamp: count (stamps + 1).
int32_t ListStoredStampValues(SettingsContext* context, uint32_t* buffer);
// An empty entry, then the character (kinds 1 and 128) or image (kinds 2
// and 3) name of each stored stamp, 64 bytes each (empty for other kinds):
// count, or -1 when a name does not fit.
int32_t ListStoredStampNames(SettingsContext* context, char* buffer);
// 1 to the preset count: count.
int32_t ListPresetValues(SettingsContext* context, uint32_t* buffer);
// The name of each preset ("PresetList<n>Name"), cut to 63 bytes: count.
int32_t ListPresetNames(SettingsContext* context, char* buffer);
// 160, then, when xdmUserPrintMacro is available, its value in each stored
// quality entry: count (entries + 1, or 1).
int32_t ListUserPrintMacroValues(SettingsContext* context, uint32_t* buffer);
// For each value v of ListUserPrintMacroValues the set name of quality
// entry v - 32, 64 bytes each: count, or -1 when a name does not fit.
int32_t ListUserPrintMacroNames(SettingsContext* context, char* buffer);
// The values of xdmColorMatchingMode listed with xdmAdjustMode 0 (none when
// that list fails), then 200, 201, ... one for each stored colour-matching
// entry: count. xdmAdjustMode is as before afterwards.
int32_t ListColorMatchingModeValues(SettingsContext* context, uint32_t* buffer);
// The names of the same entries, 64 bytes each: the option names, then
// each stored entry's name (empty when it has none). 0 when the option
// names fail, -1 when a name does not fit, else the count. The settings
// hold the last stored entry's colour-matching values afterwards.
int32_t ListColorMatchingModeNames(SettingsContext* context, char* buffer);

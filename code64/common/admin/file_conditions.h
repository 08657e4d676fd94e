// The control data of shipped settings files: the "condition" section over
// the printer's installable options, the per-driver "disable" section, the
// tint-block test, the filtered preset-list entry and the settings-version
// key.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Characters of a condition token (with its terminator).
constexpr int kConditionTokenChars = 260;

// Flag of AddPresetEntryIfAllowed and the default presets: add only files
// whose control data allow it.
constexpr uint32_t kPresetFlagFiltered = 0x40;

// 1 when every condition group of the file's "condition" section holds
// (or the buffers, the item name or its description node are missing);
// 0 when a group has no alternative that holds.
int EvaluateConditionOptions(const WCHAR* file, SettingsContext* context);
// Scans one token of an expression at `position`: its name into `token`
// (kConditionTokenChars bytes), `negation` 1 after a "!", `andConnector` 1
// when "&" follows, 0 for "|" or the end. Returns the characters consumed.
int ScanConditionToken(const char* position, char* token, int* negation, int* andConnector);
// 1 unless the file's "disable" section gives the printer's driver name a
// non-zero value.
int IsFileEnabledForDriver(const WCHAR* file, SettingsContext* context);
// 1 when the file may be offered while the tint-block function is on (a
// "ksr" or "ksd" file whose watermark key reads 0), always 1 while it is
// off; 0 otherwise.
int IsSettingsFileUsable(const WCHAR* file, SettingsContext* context);
// Whether a per-user file name may be used: always 1.
int IsFileNameAllowed(const WCHAR* name, SettingsContext* context);
// Adds the preset to the printer's list (an empty name becomes "NoName");
// with flag 0x40 only when the file passes the driver, condition and
// tint-block tests. The settings-file path is not used. Always 1.
int AddPresetEntryIfAllowed(const WCHAR* settingsFile, const WCHAR* presetFile, const WCHAR* name,
                            const WCHAR* comment, uint32_t flags, SettingsContext* context);
// AddPresetEntryIfAllowed for the first entry a run that cleared the list
// adds: the entry is written as entry 0, the list's default
// (SetPresetListDefault), rather than after the default a cleared list
// keeps. 1 when written; 0 when the tests of flag 0x40 refused it.
int AddDefaultPresetEntryIfAllowed(const WCHAR* presetFile, const WCHAR* name, const WCHAR* comment, uint32_t flags,
                                   SettingsContext* context);
// 1 when the printer's section of the file holds "KstVersion".
int HasSettingsVersionKey(const WCHAR* file, SettingsContext* context);
// The section of preset (ksd) files: the two-letter language code.
const WCHAR* GetKsdSectionName(SettingsContext* context);

// Settling the settings that hang on the merged public DEVMODE fields:
// duplex type, media type, colour lock, stamp and user macro, the A4-fit
// output paper, the paper geometry, the environment bytes and the default
// fix-ups; and the two hook notifications of settings loads and merges.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Notification and event sent when the colour modes change.
constexpr uint32_t kNotifyColorModesChanged = 36;
constexpr uint16_t kEventColorMatchRefresh = 124;

// Settles the context's image `target` after MergeDevmodeIntoItems with
// the same `source`; ends with the default fix-ups in mode 2. Nothing
// happens when either image is null or `target` is not the context's own.
void CompleteDevmodeMerge(BYTE* target, BYTE* source, SettingsContext* context);
// With item 176 on and item 179 naming quality entry 0-7: reads that
// entry's settings file into the context (and, under request flag 0x80000,
// the entry's name). 0 when its buffer cannot be allocated, else 1.
int LoadUserMacroSettings(SettingsContext* context);
// Characters of the key buffer of ReadUserMacroQualityFile.
constexpr int kUserMacroKeyChars = 32;
// Reads the settings file named under key "QualityList" n of the
// printer's section into the context (read flags 0x1010; an absent key
// passes an empty path on), and leaves the key in `key`. 0 when the path
// buffer cannot be allocated (nothing read), else 1.
int ReadUserMacroQualityFile(SettingsContext* context, int n, WCHAR* key);

// The lock module, row 8 of the feature-module table: keeps the
// administrator's locks in every saved preset and quality preset, records
// the values the locks refer to, loads the locked header and footer font
// name and puts single items back to their locked defaults.
#pragma once

#include <cstdint>

struct SettingsContext;

// Module events the lock module answers.
constexpr uint16_t kEventLoadLockedFont = 328;
constexpr uint16_t kEventFirstLockReset = 10000;
constexpr uint16_t kEventLastLockReset = 11993;
// Notifications that run the preset passes.
constexpr uint32_t kNotifyLockPresets = 59;
constexpr uint32_t kNotifyLockQualityPresets = 60;

// Copies the values the locks refer to into items 1234 to 1241.
void CaptureLockValues(SettingsContext* context);
// Sets the item of the code's lock-reset pair to its value in the shadow
// (locked default) settings: 1; 0 when the table has no pair for the code.
int ResetLockedItem(SettingsContext* context, uint16_t code);
// With the header and footer lock set, stores printer data
// "LockHFChoiceFontDataName" as ANSI text into xdmHFFontName: 1; else 0.
int LoadLockedFontName(SettingsContext* context);
// Writes the locked values into every preset of the printer's list,
// remembering each preset's own value under a "Lock" marker, or puts the
// remembered values back once a lock is lifted. Only an existing settings
// file with a drive-letter path, no "..", and "KstVersion" in the
// printer's section is touched.
void ApplyLocksToPresets(SettingsContext* context);
// The same for the resolution lock over the quality presets: 1 when every
// quality file held its resolution key, 0 when the pass stopped at a file
// without it or had no memory (nothing is written then).
int ApplyLocksToQualityPresets(SettingsContext* context);

// The row's handlers (feature-module table).
int32_t LockModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t LockModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);

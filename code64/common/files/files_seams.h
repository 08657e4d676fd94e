// Operations that the lists of the settings file call and whose own
// modules come later (the settings-file writer). Each has its real
// declaration and the least behaviour its callers need until its module
// replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Writes the context's settings into the settings file under the transfer
// flags (the section is the printer name in the work area): 1 on success,
// 0 on failure. For now nothing is written: 0. The call is recorded for
// the tests.
int SaveSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);

// Test record of the last SaveSettingsFile call: its flags and the
// section (printer name) it would have written; the empty text before any.
uint32_t GetLastSaveSettingsFlags();
const WCHAR* GetLastSaveSettingsSection();

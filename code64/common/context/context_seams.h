// Operations that the context open and close call and whose own modules
// come later (stored settings, font lists, driver names). Each has its
// real declaration and the least behaviour the context needs until its
// module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Loads the printer's stored settings into the context; 1. For now
// nothing is loaded.
int LoadStoredSettingsOnOpen(SettingsContext* context);
// Frees the font lists of the current image; 1. For now there are none.
int FreeSettingsFontLists(SettingsContext* context);

// The context's driver name in the work area (at most 31 characters); for
// now the name recorded from the printer information.
WCHAR* GetDriverName(SettingsContext* context);

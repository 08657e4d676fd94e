// Operations that the context open and close call and whose own modules
// come later (font lists, driver names). Each has its
// real declaration and the least behaviour the context needs until its
// module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Frees the font lists of the current image; 1. For now there are none.
int FreeSettingsFontLists(SettingsContext* context);

// The context's driver name in the work area (at most 31 characters); for
// now the name recorded from the printer information.
WCHAR* GetDriverName(SettingsContext* context);

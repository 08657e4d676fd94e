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
// Copies the current image over the saved copy; 0 without a saved copy,
// else 1. For now without the font lists.
int SaveSettingsSnapshot(SettingsContext* context);
// Frees the font lists of the saved copy; 0 when the context or its saved
// copy is missing, else 1. For now there are none.
int FreeSnapshotFontLists(SettingsContext* context);
// Frees the font lists of the current image; 1. For now there are none.
int FreeSettingsFontLists(SettingsContext* context);

// The context's driver name in the work area (at most 31 characters); for
// now the name recorded from the printer information.
WCHAR* GetDriverName(SettingsContext* context);

// Operations that the context open and close call and whose own modules
// come later (font lists, resource strings, driver names). Each has its
// real declaration and the least behaviour the context needs until its
// module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Copies the current image over the saved copy; 0 without a saved copy,
// else 1. For now without the font lists.
int SaveSettingsSnapshot(SettingsContext* context);
// Frees the font lists of the saved copy; 0 when the context or its saved
// copy is missing, else 1. For now there are none.
int FreeSnapshotFontLists(SettingsContext* context);
// Frees the font lists of the current image; 1. For now there are none.
int FreeSettingsFontLists(SettingsContext* context);

// Frees the context's resource modules and clears both handles (for now
// none is ever loaded).
void FreeResourceDlls(SettingsContext* context);
// Empties `buffer` and fills it with the string `stringId` of the UI
// resource DLL; returns its length. For now always the empty string.
int LoadResString(SettingsContext* context, uint32_t stringId, WCHAR* buffer, int size, int decorate);

// The context's driver name in the work area (at most 31 characters); for
// now the name recorded from the printer information.
WCHAR* GetDriverName(SettingsContext* context);

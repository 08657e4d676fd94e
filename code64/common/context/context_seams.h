// Operations that the context open and close call and whose own modules
// come later (the cached answers loaded at open, the snapshot's font
// lists, resource strings). Each has its real declaration and the least
// behaviour the context needs until its module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Loads the printer's stored settings into the context: every stored item
// and the font lists; 1. For now the cached answers of the bidirectional
// communication are not loaded over them.
int LoadStoredSettingsOnOpen(SettingsContext* context);
// Copies the current image over the saved copy; 0 without a saved copy,
// else 1. For now without the font lists.
int SaveSettingsSnapshot(SettingsContext* context);
// Frees the font lists of the saved copy; 0 when the context or its saved
// copy is missing, else 1. For now there are none.
int FreeSnapshotFontLists(SettingsContext* context);

// Frees the context's resource modules and clears both handles (for now
// none is ever loaded).
void FreeResourceDlls(SettingsContext* context);
// Empties `buffer` and fills it with the string `stringId` of the UI
// resource DLL; returns its length. For now always the empty string.
int LoadResString(SettingsContext* context, uint32_t stringId, WCHAR* buffer, int size, int decorate);

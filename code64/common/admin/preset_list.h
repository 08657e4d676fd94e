// The printer's preset list in the model settings file: adding an entry
// and clearing the list.
#pragma once

#include "win/types.h"

struct SettingsContext;

// Most presets a printer's list holds when default presets are added.
constexpr int kPresetListMax = 16;

// Writes preset n's path, name and comment keys, where n is "Count"
// (default 0), then "Count" = n + 1, and drops the preset value caches.
void AddPresetListEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* comment);
// Writes "Count" = "0" (the entries' keys stay in the file) and drops the
// preset value caches.
void ClearPresetList(SettingsContext* context);

// Lists kept in the model settings file: the keys and the section of the
// printer's presets.
#pragma once

#include "win/types.h"

struct SettingsContext;

// The section of the model settings file that holds the printer's lists
// (the printer name): the printer name recorded in the work area.
const WCHAR* GetPresetSectionName(SettingsContext* context);

// Formats the preset key of entry n into `buffer` (at least 32
// characters): "PresetList%d", followed by "Name" for kind 1 and "Comment"
// for kind 2. Returns the buffer.
WCHAR* FormatPresetKey(WCHAR* buffer, int n, int kind);

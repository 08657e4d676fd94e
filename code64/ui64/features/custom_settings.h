// The custom settings (presets) of the printer: the look-ups by name that
// the dialog engine and the custom-settings dialogs share.
#pragma once

#include "win/types.h"

struct SettingsContext;

// The index of the stored custom setting whose name equals `name` (exact,
// case-sensitive): `preferred` when it matches, else the first match; -1
// when none matches or the name is null.
int FindPresetByName(SettingsContext* context, const WCHAR* name, int preferred);
// Looks for two custom settings of one name (each against every later one,
// in list order); when found, posts UM_PRESETSELECTED with the later one's
// index to `window` and returns that index; else -1.
int PostPresetSelection(SettingsContext* context, HWND window);

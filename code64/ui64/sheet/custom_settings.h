// The custom settings (presets) of the printer: the look-ups by name that
// the dialog engine and the custom-settings dialogs share, the list
// entries' texts, their exchange and removal.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct SettingsContext;

// The index of the stored custom setting whose name equals `name` (exact,
// case-sensitive; entries without a file are passed over): `preferred` when it matches, else the first match; -1
// when none matches or the name is null.
int FindPresetByName(SettingsContext* context, const WCHAR* name, int preferred);
// Looks for two custom settings of one name (each against every later one,
// in list order, entries without a file passed over); when found, posts UM_PRESETSELECTED with the later one's
// index to `window` and returns that index; else -1.
int PostPresetSelection(SettingsContext* context, HWND window);

// Kinds of ReadPresetText.
constexpr int kPresetTextName = 1;
constexpr int kPresetTextComment = 2;
// The "Name" (kind 1) or "Comment" (kind 2) of the custom setting whose
// key is the list control's text at `index`, into `buffer` (1,025
// characters); the buffer stays empty without such an entry or value.
void ReadPresetText(SettingsContext* context, const ControlRecord* control, int index, int kind, WCHAR* buffer);
// Exchanges the path, "Name" and "Comment" values of the keys of the list
// control's entries a and b, then drops the preset value caches. Nothing
// when either entry has no key or memory runs out.
void SwapPresetEntries(SettingsContext* context, const ControlRecord* control, int a, int b);
// Empties the path, "Name" and "Comment" values of the key of the list
// control's entry `index` (the last custom setting) and lowers "Count" by
// one; the preset's settings file stays on disk. Drops the preset value
// caches.
void RemoveLastPresetEntry(SettingsContext* context, const ControlRecord* control, int index);
// Deletes the custom setting of the list control's entry `index` from the
// list, found by its file and name (by its name when it has no file) under
// the list's lock, the later ones moving up; the settings file stays on
// disk. The index the entry had; -1 when it is gone already (nothing is
// written).
int DeletePresetEntry(SettingsContext* context, const ControlRecord* control, int index);
// The custom setting to delete was deleted already by another program.
constexpr uint16_t kMessagePresetGone = 10026;


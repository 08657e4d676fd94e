// Operations that bidirectional communication calls and whose own modules
// come later: the settings-file writer, the stored items of printer data,
// the custom-media reset and the driver's model list. Each has its real
// declaration and the least behaviour its callers need; a test can put a
// double in place of each, and of the settings-file reader.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The driver's value in the section "Models" of the driver ini file (at
// most 32 characters) in the work area's model key; null when it is empty.
// For now read as the driver ini gives it.
WCHAR* ReadModelList(SettingsContext* context);

// ReadSettingsFile, or its double when a test has set one.
int ReadSettingsFileForBidi(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);

// ---- Doubles, for tests.

// One slot per operation above; a null slot keeps its least behaviour.
struct BidiSeamDoubles {
  int (*saveSettingsFile)(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
  int (*readSettingsFile)(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
  int (*loadStoredItemsByKind)(HANDLE printer, int kind, SettingsContext* context);
  int (*saveChangedItems)(HANDLE printer, SettingsContext* context, int block, uint32_t flags);
};

// Puts the doubles in force (copied); null puts every least behaviour
// back.
void SetBidiSeamDoubles(const BidiSeamDoubles* doubles);

// Operations that bidirectional communication calls and whose own modules
// come later: the driver's model list. Each has its real declaration and
// the least behaviour its callers need.
#pragma once

#include "win/types.h"

struct SettingsContext;

// The driver's value in the section "Models" of the driver ini file (at
// most 32 characters) in the work area's model key; null when it is empty.
// For now read as the driver ini gives it.
WCHAR* ReadModelList(SettingsContext* context);

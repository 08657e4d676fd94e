// Operations of the interface DLL whose own modules are still to come:
// each has its real declaration and the least behaviour its callers need.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"
#include "win/user.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Asks the printer through the bidi library for its installed options and
// state and stores them in the items: 1 when the answers were stored.
// Until the interface DLL's option query exists it asks nothing, changes
// no item and answers 0.
int QueryPrinterBidiOptions(SettingsContext* context, HWND window);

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


// Whether the file is a colour-management profile the driver accepts: 1
// or 0. Until the colour-matching dialogs exist only the profile header's
// file signature ("acsp" at offset 36) is checked; a file that does not
// open is refused.
int IsValidColorProfile(const WCHAR* path);
// Hook of the profile file's open dialog. Until the colour-matching
// dialogs exist it is the settings-file dialogs' hook.
UINT_PTR CALLBACK ProfileFileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the printer through the bidi library for its installed options and
// state and stores them in the items: 1 when the answers were stored.
// Until the interface DLL's option query exists it asks nothing, changes
// no item and answers 0.
int QueryPrinterBidiOptions(SettingsContext* context, HWND window);

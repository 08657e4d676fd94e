// Operations that the job-control and UI plug-in bindings call and whose
// own modules come later (the printer-name cache). Each has its real
// declaration and the least behaviour its callers need until its module
// replaces it.
#pragma once

#include "win/types.h"

struct SettingsContext;

// The context's printer name in the work area. For now the name the
// context open recorded there; the empty text when it has none.
WCHAR* GetPrinterName(SettingsContext* context);

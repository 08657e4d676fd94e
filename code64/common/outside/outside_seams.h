// Operations that the job-control and UI plug-in bindings call and whose
// own modules come later (the printer-name cache). Each has its real
// declaration and the least behaviour its callers need until its module
// replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The context's printer name in the work area. For now the name the
// context open recorded there; the empty text when it has none.
WCHAR* GetPrinterName(SettingsContext* context);

// The custom-size limits (1/1200 inch) of a tray and feed orientation for
// the width (isLength 0) or the length: 1 when a row was found. For now
// the limits cannot be read: 0 and the outs untouched.
int GetPaperSizeLimits(SettingsContext* context, int16_t tray, int16_t orientation, int32_t* maximum,
                       int32_t* minimum, int isLength);

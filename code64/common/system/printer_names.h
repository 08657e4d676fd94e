// The printer name and the driver (model) name of a context: read once
// from the spooler and kept in the work area for the context's life.
#pragma once

#include "win/types.h"

struct SettingsContext;

// The cached printer name; when it is empty the spooler's PRINTER_INFO_2
// fills it (and whatever else the cache lacks). Returns the work area's
// buffer, empty when the spooler cannot answer; a static empty text
// without a context. The settings files use it as the printer's section.
WCHAR* GetPrinterName(SettingsContext* context);
// The cached driver name (at most 31 characters); when it is empty the
// spooler's PRINTER_INFO_2 fills it, and when still empty the model
// record's default name. Returns the work area's buffer; null without a
// context or work area.
WCHAR* GetDriverName(SettingsContext* context);

// Operations that the job-control and UI plug-in bindings call and whose
// own modules come later (folders and paths, printer data, printer and
// driver names). Each has its real declaration and the least behaviour its
// callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The folder of the context's printer driver with a trailing backslash.
// For now built in the work area's text buffer (the work area has no
// driver-folder buffer yet); the empty text when the driver information
// cannot be read or there is no context.
const WCHAR* GetDriverFolder(SettingsContext* context);
// The driver folder and `name`, built in the same buffer; the empty text
// when the folder is unknown or the path does not fit 260 characters.
const WCHAR* BuildDriverFilePath(SettingsContext* context, const WCHAR* name);
// The context's printer name in the work area. For now the name the
// context open recorded there; the empty text when it has none.
WCHAR* GetPrinterName(SettingsContext* context);
// GetPrinterDataW of the value into `buffer` of `byteSize` bytes: true
// when read; false for a missing buffer, size or value name.
bool ReadPrinterData(HANDLE printer, void* buffer, uint32_t byteSize, const WCHAR* valueName);

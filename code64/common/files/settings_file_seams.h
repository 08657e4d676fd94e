// Operations that the settings files and the stored items call and whose
// own modules come later: the server accessor of printer data. Each has its
// real declaration and the least behaviour its callers need until its
// module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Reads one printer-data value of the print server through the caller's
// binding and stores it locally: 1 on success. For now it reads nothing:
// 0.
int ReadPrinterDataViaAccessor(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* buffer, DWORD size,
                               DWORD* needed, DWORD wantedType, void* accessor);

// Values the driver keeps in the printer's data (the spooler's per-printer
// values): reads and writes by value name, and the help file name.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// GetPrinterDataW of the value into `buffer` of `byteSize` bytes: true
// when read; false for a missing buffer, size or value name.
bool ReadPrinterData(HANDLE printer, void* buffer, uint32_t byteSize, const WCHAR* valueName);
// SetPrinterDataW of `byteSize` bytes as REG_BINARY: true when stored;
// false for missing data, size or value name.
bool WritePrinterDataBinary(HANDLE printer, const void* data, uint32_t byteSize, const WCHAR* valueName);
// The same with the value type given.
bool WritePrinterDataTyped(HANDLE printer, const void* data, uint32_t byteSize, DWORD type, const WCHAR* valueName);

// Reads the printer data value "HelpFileName" of the context's printer
// into the buffer of `byteSize` bytes, always terminated: 1 when read, 0
// for a null buffer, a size below one character or a failed read (the
// buffer is then empty).
int ReadHelpFileNameData(WCHAR* buffer, uint32_t byteSize, SettingsContext* context);
// The same for a printer handle without a context.
int ReadHelpFileNameData(WCHAR* buffer, uint32_t byteSize, HANDLE printer);

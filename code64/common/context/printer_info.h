// Printer queries of the spooler and the printer facts a context records
// once: location, printer and driver names, attributes.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// The PRINTER_INFO level that carries the printer's names, server and
// attributes (PRINTER_INFO_2).
constexpr DWORD kPrinterInfoLevel2 = 2;

// A new buffer with the PRINTER_INFO of that level, or null. The caller
// frees it with FreeMem.
void* GetPrinterInfo(HANDLE printer, DWORD level);
// Records into the context's work area what is not yet known: the location
// (remote when pServerName is set, else local), the printer name, the
// driver name (at most 31 characters) and the attributes. Null arguments
// do nothing.
void CachePrinterInfo(const PRINTER_INFO_2W* info, SettingsContext* context);

// Spooler questions about a printer that the library asks again and
// again: driver information, attributes and whether the printer is
// remote, with the answers recorded in the context's work area.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// A new buffer with the DRIVER_INFO of that level (default environment),
// or null. The caller frees it with FreeMem.
void* GetPrinterDriverInfo(HANDLE printer, DWORD level);
// 1 when the printer's attributes have any bit of the mask. The attributes
// recorded in the work area are used; the first time they are fetched
// (level 2) and recorded with the other printer facts. 0 when the fetch
// fails or the context is null.
int TestPrinterAttribute(uint32_t mask, SettingsContext* context);
// TestPrinterAttribute with PRINTER_ATTRIBUTE_ENABLE_BIDI.
int IsBidiAttributeSet(SettingsContext* context);
// 1 for a remote printer: the recorded location when known, else asked
// (QueryRemotePrinter) and recorded.
int IsRemotePrinter(SettingsContext* context);
// 1 when level 2 of the context's printer has a server name; records the
// printer facts; 0 when the fetch fails.
int QueryRemotePrinter(SettingsContext* context);
// 1 when level 2 of the printer has a server name, without a context.
int IsRemotePrinterHandle(HANDLE printer);
int QueryPrinterServerName(HANDLE printer);

// Seams of the interface DLL: the least behaviour of operations whose own
// modules are still to come.
#include "ui64/services/ui_seams.h"

int QueryPrinterBidiOptions(SettingsContext* /*context*/, HWND /*window*/) { return 0; }

// Calls from the stand-in spooler into a printer's interface DLL.
#include "spooler_handle.h"

namespace standin::spool {

void InitializePrinterFromDriver(const PrinterRecord&) {}

void NotifyDriverOfDeletion(const PrinterRecord&) {}

}  // namespace standin::spool

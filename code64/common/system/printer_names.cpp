// The printer and driver names cached in the work area.
#include "system/printer_names.h"

#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "context/printer_info.h"
#include "win/spool.h"

namespace {

// Asks the spooler once for the printer's level-2 information and records
// what the work area still lacks.
void FillNamesFromSpooler(SettingsContext* context) {
  ScopedMem info(GetPrinterInfo(context->printer, 2));
  if (info.get() == nullptr) return;
  CachePrinterInfo(static_cast<const PRINTER_INFO_2W*>(info.get()), context);
}

}  // namespace

WCHAR* GetPrinterName(SettingsContext* context) {
  static WCHAR empty[1] = {0};
  if (context == nullptr || context->work == nullptr) return empty;
  if (context->work->printerName[0] == 0) FillNamesFromSpooler(context);
  return context->work->printerName;
}

WCHAR* GetDriverName(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  ContextWorkArea* work = context->work;
  if (work->driverName[0] == 0) FillNamesFromSpooler(context);
  if (work->driverName[0] == 0) {
    const WCHAR* fallback = ModelText(context->model, kModelFallbackDriverName);
    if (fallback != nullptr) {
      int n = 0;
      while (n + 1 < kDriverNameChars && fallback[n] != 0) {
        work->driverName[n] = fallback[n];
        ++n;
      }
      work->driverName[n] = 0;
    }
  }
  return work->driverName;
}

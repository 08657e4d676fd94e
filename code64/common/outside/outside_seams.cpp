// Least behaviour of the operations whose own modules come later.
#include "outside/outside_seams.h"

#include "context/context.h"

WCHAR* GetPrinterName(SettingsContext* context) {
  static WCHAR empty[1] = {0};
  if (context == nullptr || context->work == nullptr) return empty;
  return context->work->printerName;
}

// Least behaviour of the operations whose own modules come later.
#include "files/files_seams.h"

#include "context/context.h"

namespace {

uint32_t gLastFlags = 0;
// Keeps the printer name that the last call would have used as its section, always terminated.
WCHAR gLastSection[kPrinterNameChars] = {};

}  // namespace

int SaveSettingsFile(HANDLE /*printer*/, const WCHAR* /*path*/, uint32_t flags, SettingsContext* context) {
  gLastFlags = flags;
  gLastSection[0] = 0;
  if (context != nullptr && context->work != nullptr) {
    int n = 0;
    // At most kPrinterNameChars - 1 characters are copied, so the terminator always fits.
    for (; n + 1 < kPrinterNameChars && context->work->printerName[n] != 0; ++n) {
      gLastSection[n] = context->work->printerName[n];
    }
    gLastSection[n] = 0;
  }
  // 0 whatever the input, so callers see a save that failed.
  return 0;
}

uint32_t GetLastSaveSettingsFlags() { return gLastFlags; }

const WCHAR* GetLastSaveSettingsSection() { return gLastSection; }

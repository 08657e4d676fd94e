// Spooler queries and the printer facts recorded per context.
#include "context/printer_info.h"


#include "context/context.h"
#include "context/library_memory.h"
#include "win/kernel.h"

namespace {

// Copies a wide text into a buffer of `chars` characters, cut to fit.
void CopyCut(WCHAR* buffer, size_t chars, const WCHAR* text) {
  // Copies at most chars - 1 characters and always terminates, so `chars` must be at least 1;
  // chars 4 with "ABCDEF" gives "ABC".
  size_t n = 0;
  while (n + 1 < chars && text[n] != 0) {
    buffer[n] = text[n];
    ++n;
  }
  buffer[n] = 0;
}

}  // namespace

void* GetPrinterInfo(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  // The sizing call must fail with ERROR_INSUFFICIENT_BUFFER and report a non-zero size; success,
  // any other error or a zero size yields null.
  if (GetPrinterW(printer, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed == 0) {
    return nullptr;
  }
  // ScopedMem frees the buffer on every early return; release hands ownership to the caller.
  ScopedMem buffer(AllocZero(needed));
  if (buffer.get() == nullptr) return nullptr;
  if (!GetPrinterW(printer, level, static_cast<LPBYTE>(buffer.get()), needed, &needed)) return nullptr;
  return buffer.release();
}

void CachePrinterInfo(const PRINTER_INFO_2W* info, SettingsContext* context) {
  if (info == nullptr || context == nullptr || context->work == nullptr) return;
  ContextWorkArea* work = context->work;
  if (work->location == kLocationUnknown) {
    // An empty server name counts as local, just like a null one.
    work->location = info->pServerName != nullptr && info->pServerName[0] != 0 ? kLocationRemote : kLocationLocal;
  }
  // A field is filled only while still empty, so a later record never overwrites it; an empty
  // source name leaves it empty and open to later fills.
  if (work->printerName[0] == 0 && info->pPrinterName != nullptr) {
    CopyCut(work->printerName, kPrinterNameChars, info->pPrinterName);
  }
  if (work->driverName[0] == 0 && info->pDriverName != nullptr) {
    CopyCut(work->driverName, kDriverNameChars, info->pDriverName);
  }
  // A separate known flag is needed because 0 is a valid attributes value.
  if (work->attributesKnown == 0) {
    work->attributes = info->Attributes;
    work->attributesKnown = 1;
  }
}

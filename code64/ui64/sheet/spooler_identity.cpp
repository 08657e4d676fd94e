// The spooler's identity and printers opened by name.
#include "ui64/sheet/spooler_identity.h"

#include "context/library_memory.h"
#include "system/printer_queries.h"
#include "win/strings.h"

HANDLE BeginSpoolerIdentity() { return RevertToPrinterSelf(); }

BOOL EndSpoolerIdentity(HANDLE token) {
  // Returns 0 without calling ImpersonatePrinterClient, so ending a ScopedSpoolerIdentity whose
  // BeginSpoolerIdentity returned null changes nothing.
  if (token == nullptr) return 0;
  return ImpersonatePrinterClient(token);
}

HANDLE OpenPrinterByName(const WCHAR* name, std::initializer_list<ACCESS_MASK> accesses) {
  if (name == nullptr) return nullptr;
  // OpenPrinterW takes a writable name: the caller's text is copied.
  size_t length = static_cast<size_t>(lstrlenW(name));
  // AllocZero zeroes the buffer, so the copy below leaves the terminator at index `length`; an
  // empty name gives a buffer holding only the terminator. ScopedMem frees it on every return.
  ScopedMem copy(AllocZero((length + 1) * sizeof(WCHAR)));
  auto* writable = static_cast<WCHAR*>(copy.get());
  if (writable == nullptr) return nullptr;
  for (size_t i = 0; i < length; ++i) writable[i] = name[i];
  // Masks are tried in list order and the first one that opens wins; an empty list returns null.
  for (ACCESS_MASK access : accesses) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    HANDLE printer = nullptr;
    if (OpenPrinterW(writable, &printer, &defaults) && printer != nullptr) return printer;
  }
  return nullptr;
}

BOOL IsRemotePrinterByName(const WCHAR* name) {
  ScopedPrinter printer(OpenPrinterByName(name, {PRINTER_READ}));
  if (printer.get() == nullptr) return 0;
  // ScopedPrinter closes the handle on return; any nonzero answer is reported as 1.
  return IsRemotePrinterHandle(printer.get()) != 0 ? 1 : 0;
}

// Printer attribute, location and driver queries.
#include "system/printer_queries.h"

#include "context/context.h"
#include "context/library_memory.h"
#include "context/printer_info.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace {

// A server name that is present but empty counts as local, like a missing one.
bool HasServerName(const PRINTER_INFO_2W* info) {
  return info != nullptr && info->pServerName != nullptr && info->pServerName[0] != 0;
}

bool HasWorkArea(const SettingsContext* context) { return context != nullptr && context->work != nullptr; }

}  // namespace

void* GetPrinterDriverInfo(HANDLE printer, DWORD level) {
  // Nearly every answer fits a first guess: one call then, instead of
  // asking for the size and calling again.
  constexpr DWORD kFirstGuess = 2048;
  // ScopedMem frees each buffer on the failing paths; release hands it to the caller only on
  // success.
  ScopedMem guess(AllocZero(kFirstGuess));
  if (guess.get() == nullptr) return nullptr;
  DWORD needed = 0;
  if (GetPrinterDriverW(printer, nullptr, level, static_cast<LPBYTE>(guess.get()), kFirstGuess, &needed)) {
    return guess.release();
  }
  // Any error other than a too-small buffer, or a needed size not above the guess, gives null at
  // once, so at most two calls are made.
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= kFirstGuess) return nullptr;
  ScopedMem buffer(AllocZero(needed));
  if (buffer.get() == nullptr) return nullptr;
  if (!GetPrinterDriverW(printer, nullptr, level, static_cast<LPBYTE>(buffer.get()), needed, &needed)) {
    return nullptr;
  }
  return buffer.release();
}

int TestPrinterAttribute(uint32_t mask, SettingsContext* context) {
  if (!HasWorkArea(context)) return 0;
  ContextWorkArea* work = context->work;
  // While attributesKnown stays 0 every call fetches level 2 again; a failed fetch answers 0
  // whatever the mask.
  if (work->attributesKnown == 0) {
    ScopedMem info(GetPrinterInfo(context->printer, 2));
    if (info.get() == nullptr) return 0;
    CachePrinterInfo(static_cast<const PRINTER_INFO_2W*>(info.get()), context);
  }
  // Any bit of the mask suffices: mask 0x3 against attributes 0x2 gives 1.
  return (work->attributes & mask) != 0 ? 1 : 0;
}

int IsBidiAttributeSet(SettingsContext* context) {
  return TestPrinterAttribute(PRINTER_ATTRIBUTE_ENABLE_BIDI, context);
}

int IsRemotePrinter(SettingsContext* context) {
  if (!HasWorkArea(context)) return 0;
  // kLocationUnknown means not yet asked; any other recorded value answers without the spooler.
  if (context->work->location != kLocationUnknown) return context->work->location == kLocationRemote ? 1 : 0;
  // A successful query records the location; a failed one records nothing.
  return QueryRemotePrinter(context);
}

// Asks the spooler every time, whatever location is recorded, and tests only the context, not its
// work area.
int QueryRemotePrinter(SettingsContext* context) {
  if (context == nullptr) return 0;
  ScopedMem info(GetPrinterInfo(context->printer, 2));
  const auto* printer = static_cast<const PRINTER_INFO_2W*>(info.get());
  if (printer == nullptr) return 0;
  CachePrinterInfo(printer, context);
  return HasServerName(printer) ? 1 : 0;
}

int IsRemotePrinterHandle(HANDLE printer) { return QueryPrinterServerName(printer); }

// Fetches and frees level 2 on each call and records nothing.
int QueryPrinterServerName(HANDLE printer) {
  ScopedMem info(GetPrinterInfo(printer, 2));
  return HasServerName(static_cast<const PRINTER_INFO_2W*>(info.get())) ? 1 : 0;
}

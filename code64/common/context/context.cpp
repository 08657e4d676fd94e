// The parts of the settings context every folder reads: the placeholder of
// a new context's image, printer names of handles and the tick count.
#include "context/context.h"

#include <cstring>
#include <string>

#include "context/library_memory.h"
#include "context/printer_info.h"
#include "win/kernel.h"

namespace {

// The largest image of any platform.
constexpr size_t kImagePlaceholderSize = 11176;

alignas(16) const BYTE kImagePlaceholder[kImagePlaceholderSize] = {};

}  // namespace

const BYTE* GetImagePlaceholder() { return kImagePlaceholder; }

bool IsImagePlaceholder(const BYTE* image) { return image == kImagePlaceholder; }

WCHAR* GetPrinterNameOfHandle(HANDLE printer) {
  ScopedMem info(GetPrinterInfo(printer, kPrinterInfoLevel2));
  const auto* printerInfo = static_cast<const PRINTER_INFO_2W*>(info.get());
  if (printerInfo == nullptr || printerInfo->pPrinterName == nullptr) return nullptr;
  size_t length = std::char_traits<WCHAR>::length(printerInfo->pPrinterName);
  auto* name = static_cast<WCHAR*>(AllocZero((length + 1) * sizeof(WCHAR)));
  if (name != nullptr) std::memcpy(name, printerInfo->pPrinterName, length * sizeof(WCHAR));
  return name;
}

uint32_t ReadTickCount() { return GetTickCount(); }

// The printer's stored default DEVMODE.
#include "devmode/stored_devmode.h"

#include <cstddef>
#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "devmode/settings_state.h"
#include "items/settings_image.h"
#include "system/devmode_copy.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace {

// PRINTER_INFO_2 of the printer in a new block, with the block's size so
// that the DEVMODE it points to can be checked to lie inside it; null
// when it cannot be read.
void* FetchPrinterInfo2(HANDLE printer, DWORD* size) {
  DWORD needed = 0;
  if (GetPrinterW(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
    return nullptr;
  }
  ScopedMem block(AllocZero(needed));
  if (block.get() == nullptr) return nullptr;
  if (!GetPrinterW(printer, 2, static_cast<LPBYTE>(block.get()), needed, &needed)) return nullptr;
  *size = needed;
  return block.release();
}

// True when `length` bytes from `at` lie inside the block.
bool LiesInside(const void* block, DWORD size, const void* at, size_t length) {
  auto start = reinterpret_cast<uintptr_t>(block);
  auto first = reinterpret_cast<uintptr_t>(at);
  return first >= start && first - start <= size && length <= size - (first - start);
}

}  // namespace

bool LoadPrinterDevmodeIfSameDriver(SettingsContext* context) {
  if (context == nullptr || context->image == nullptr || IsImagePlaceholder(context->image)) return false;
  DWORD size = 0;
  ScopedMem info(FetchPrinterInfo2(context->printer, &size));
  const auto* printer = static_cast<const PRINTER_INFO_2W*>(info.get());
  if (printer == nullptr || printer->pDevMode == nullptr) return false;
  const DEVMODEW* devmode = printer->pDevMode;
  // A stored DEVMODE shorter than the whole DEVMODE of this driver cannot
  // be one of this driver's; it is not read past its end.
  if (!LiesInside(info.get(), size, devmode, GetDevmodeSize())) return false;
  if (GetDevmodeSpecVersion(devmode) == 0) return false;
  if (devmode->dmSize != GetPublicDevmodeSize() || devmode->dmDriverExtra != GetPrivateDevmodeSize()) return false;
  std::memcpy(context->image, devmode, GetDevmodeSize());
  return true;
}

bool LoadPrinterDevmode(SettingsContext* context) {
  if (!LoadPrinterDevmodeIfSameDriver(context)) return false;
  return IsSameModelAndSize(context->image);
}

bool ReadPrinterDevmodeBytes(HANDLE printer, BYTE* buffer, uint32_t size) {
  if (buffer == nullptr) return false;
  std::memset(buffer, 0, size);
  DWORD infoSize = 0;
  ScopedMem info(FetchPrinterInfo2(printer, &infoSize));
  const auto* record = static_cast<const PRINTER_INFO_2W*>(info.get());
  if (record == nullptr || record->pDevMode == nullptr) return false;
  const DEVMODEW* devmode = record->pDevMode;
  const size_t header = offsetof(DEVMODEW, dmFields);
  if (!LiesInside(info.get(), infoSize, devmode, header)) return false;
  size_t own = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
  size_t held = infoSize - static_cast<size_t>(reinterpret_cast<const BYTE*>(devmode) -
                                               static_cast<const BYTE*>(info.get()));
  size_t bytes = own < held ? own : held;
  if (bytes > size) bytes = size;
  std::memcpy(buffer, devmode, bytes);
  return true;
}

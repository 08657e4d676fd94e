// Values the driver keeps in the printer's data.
#include "system/printer_data.h"

#include <cstring>

#include "context/context.h"
#include "win/spool.h"

// Success is only the spooler's status; the value's type and the size it needs are dropped, and a
// value larger than byteSize makes GetPrinterDataW fail, so it counts as not read.
bool ReadPrinterData(HANDLE printer, void* buffer, uint32_t byteSize, const WCHAR* valueName) {
  if (buffer == nullptr || byteSize == 0 || valueName == nullptr) return false;
  DWORD type = 0;
  DWORD needed = 0;
  return GetPrinterDataW(printer, valueName, &type, static_cast<LPBYTE>(buffer), byteSize, &needed) == ERROR_SUCCESS;
}

bool WritePrinterDataBinary(HANDLE printer, const void* data, uint32_t byteSize, const WCHAR* valueName) {
  return WritePrinterDataTyped(printer, data, byteSize, REG_BINARY, valueName);
}

bool WritePrinterDataTyped(HANDLE printer, const void* data, uint32_t byteSize, DWORD type, const WCHAR* valueName) {
  if (data == nullptr || byteSize == 0 || valueName == nullptr) return false;
  // The spooler only reads the data.
  auto* bytes = const_cast<LPBYTE>(static_cast<const BYTE*>(data));
  return SetPrinterDataW(printer, valueName, type, bytes, byteSize) == ERROR_SUCCESS;
}

int ReadHelpFileNameData(WCHAR* buffer, uint32_t byteSize, SettingsContext* context) {
  if (buffer == nullptr || byteSize < sizeof(WCHAR)) return 0;
  if (context == nullptr) {
    // Clears whole characters only: for byteSize 7 it zeroes 6 bytes and leaves the odd byte as it
    // was.
    std::memset(buffer, 0, byteSize / sizeof(WCHAR) * sizeof(WCHAR));
    return 0;
  }
  return ReadHelpFileNameData(buffer, byteSize, context->printer);
}

int ReadHelpFileNameData(WCHAR* buffer, uint32_t byteSize, HANDLE printer) {
  if (buffer == nullptr || byteSize < sizeof(WCHAR)) return 0;
  uint32_t chars = byteSize / sizeof(WCHAR);
  std::memset(buffer, 0, chars * sizeof(WCHAR));
  // With a single character there is no room for text besides the terminator, so the buffer stays
  // empty and the answer is 0.
  if (chars < 2) return 0;
  DWORD type = 0;
  DWORD needed = 0;
  // The last character stays zero, so the text is always terminated.
  DWORD status = GetPrinterDataW(printer, u"HelpFileName", &type, reinterpret_cast<LPBYTE>(buffer),
                                 (chars - 1) * sizeof(WCHAR), &needed);
  // A value of another type is cleared even when read, so the caller sees either a REG_SZ name or
  // an empty buffer.
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    std::memset(buffer, 0, chars * sizeof(WCHAR));
    return 0;
  }
  return 1;
}

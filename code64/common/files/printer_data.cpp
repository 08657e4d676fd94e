// Texts the driver keeps in the printer's data.
#include "files/printer_data.h"

#include <cstring>

#include "context/context.h"
#include "win/spool.h"

int ReadHelpFileNameData(WCHAR* buffer, uint32_t byteSize, SettingsContext* context) {
  if (buffer == nullptr || byteSize < sizeof(WCHAR)) return 0;
  uint32_t chars = byteSize / sizeof(WCHAR);
  std::memset(buffer, 0, chars * sizeof(WCHAR));
  if (context == nullptr || chars < 2) return 0;
  DWORD type = 0;
  DWORD needed = 0;
  // The last character stays zero, so the text is always terminated.
  DWORD status = GetPrinterDataW(context->printer, u"HelpFileName", &type, reinterpret_cast<LPBYTE>(buffer),
                                 (chars - 1) * sizeof(WCHAR), &needed);
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    std::memset(buffer, 0, chars * sizeof(WCHAR));
    return 0;
  }
  return 1;
}

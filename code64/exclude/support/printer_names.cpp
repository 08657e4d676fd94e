// Conversion of the exports' printer names.
#include "printer_names.h"

#include <cstring>

#include "win/strings.h"

bool PrinterNameToWide(const char* name, WCHAR* buffer, int maxChars) {
  if (buffer == nullptr || maxChars <= 0) return false;
  buffer[0] = 0;
  if (name == nullptr || name[0] == 0) return false;
  size_t bytes = std::strlen(name);
  // MultiByteToWideChar takes an int length, so a longer text is refused rather than cut.
  if (bytes > 0x7fffffff) return false;
  int needed = MultiByteToWideChar(CP_ACP, 0, name, static_cast<int>(bytes), nullptr, 0);
  if (needed <= 0 || needed > maxChars) return false;
  int written = MultiByteToWideChar(CP_ACP, 0, name, static_cast<int>(bytes), buffer, maxChars);
  if (written != needed) {
    buffer[0] = 0;
    return false;
  }
  // written is at most maxChars, so the terminator fits in the maxChars + 1 buffer.
  buffer[written] = 0;
  return true;
}

// Folders of the driver package.
#include "files/folders.h"

#include <cstring>
#include <string>
#include <string_view>

#include "context/library_memory.h"
#include "system/printer_queries.h"
#include "win/files.h"
#include "win/spool.h"

namespace {

constexpr size_t kPathChars = MAX_PATH;
// Appended to the system folder when the driver info gives no path or a path without a separator.
constexpr std::u16string_view kFallbackDriverFolder = u"\\spool\\drivers\\w32x86\\2\\";

// Puts `text` into a buffer of kPathChars characters; empty when it would
// not fit.
void PutPath(WCHAR* buffer, std::u16string_view text) {
  // A text of 260 characters or more leaves an empty buffer, because 259 characters plus the
  // terminator is the most that fits.
  if (text.size() >= kPathChars) {
    buffer[0] = 0;
    return;
  }
  std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
  buffer[text.size()] = 0;
}

}  // namespace

WCHAR* GetDriverFolderOfPrinter(HANDLE printer, WCHAR* buffer) {
  if (buffer == nullptr) return nullptr;
  buffer[0] = 0;
  ScopedMem info(GetPrinterDriverInfo(printer, 3));
  const auto* driver = static_cast<const DRIVER_INFO_3W*>(info.get());
  if (driver != nullptr && driver->pDriverPath != nullptr) {
    std::u16string_view path(driver->pDriverPath);
    // Either slash counts, and the separator is kept. For example, C:\d\x.dll gives C:\d\.
    size_t slash = path.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) {
      PutPath(buffer, path.substr(0, slash + 1));
      return buffer;
    }
  }
  WCHAR system[kPathChars] = {};
  UINT length = GetSystemDirectoryW(system, kPathChars);
  // A failed call or a system path too long for the buffer returns the buffer as it was cleared,
  // with empty text.
  if (length == 0 || length >= kPathChars) return buffer;
  std::u16string folder(system, length);
  folder += kFallbackDriverFolder;
  // The combined system folder and spool path also gives empty text when it reaches 260
  // characters.
  PutPath(buffer, folder);
  return buffer;
}

// Least behaviour of the operations whose own modules come later.
#include "system/system_seams.h"

#include <cstring>
#include <string>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "system/printer_queries.h"
#include "win/files.h"
#include "win/spool.h"

namespace {

constexpr size_t kPathChars = MAX_PATH;
constexpr std::u16string_view kFallbackDriverFolder = u"\\spool\\drivers\\w32x86\\2\\";

// Puts `text` into a buffer of kPathChars characters; empty when it would
// not fit.
void PutPath(WCHAR* buffer, std::u16string_view text) {
  if (text.size() >= kPathChars) {
    buffer[0] = 0;
    return;
  }
  std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
  buffer[text.size()] = 0;
}

}  // namespace

void ApplySourcePaperRotated(uint32_t /*paper*/, uint16_t /*item*/, SettingsContext* /*context*/, BYTE* /*image*/) {}

void ApplyOutputPaperRotated(uint32_t /*paper*/, uint16_t /*item*/, SettingsContext* /*context*/, BYTE* /*image*/) {}

int LoadFreeSizeEntry(SettingsContext* /*context*/, int /*slot*/) { return 0; }

int GetCustomSizeRange(SettingsContext* /*context*/, const ControlRecord* /*control*/, int32_t* /*maximum*/,
                       int32_t* /*minimum*/) {
  return 0;
}

int GetItemRange(SettingsContext* /*context*/, uint16_t /*id*/, int32_t* /*minimum*/, int32_t* /*maximum*/) {
  return 0;
}

const WCHAR* GetDriverIniFilePath(SettingsContext* /*context*/) { return u""; }

WCHAR* GetDriverFolderOfPrinter(HANDLE printer, WCHAR* buffer) {
  if (buffer == nullptr) return nullptr;
  buffer[0] = 0;
  ScopedMem info(GetPrinterDriverInfo(printer, 3));
  const auto* driver = static_cast<const DRIVER_INFO_3W*>(info.get());
  if (driver != nullptr && driver->pDriverPath != nullptr) {
    std::u16string_view path(driver->pDriverPath);
    size_t slash = path.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) {
      PutPath(buffer, path.substr(0, slash + 1));
      return buffer;
    }
  }
  WCHAR system[kPathChars] = {};
  UINT length = GetSystemDirectoryW(system, kPathChars);
  if (length == 0 || length >= kPathChars) return buffer;
  std::u16string folder(system, length);
  folder += kFallbackDriverFolder;
  PutPath(buffer, folder);
  return buffer;
}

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

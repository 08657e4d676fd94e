// Least behaviour of the operations whose own modules come later.
#include "outside/outside_seams.h"

#include <string_view>

#include "context/context.h"
#include "files/folders.h"
#include "win/spool.h"

const WCHAR* GetDriverFolder(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return u"";
  WCHAR* buffer = context->work->textBuffer;
  buffer[0] = 0;
  GetDriverFolderOfPrinter(context->printer, buffer);
  return buffer;
}

const WCHAR* BuildDriverFilePath(SettingsContext* context, const WCHAR* name) {
  if (context == nullptr || context->work == nullptr || name == nullptr) return u"";
  WCHAR* buffer = const_cast<WCHAR*>(GetDriverFolder(context));
  std::u16string_view folder(buffer);
  std::u16string_view file(name);
  if (folder.empty() || folder.size() + file.size() >= MAX_PATH) {
    buffer[0] = 0;
    return buffer;
  }
  file.copy(buffer + folder.size(), file.size());
  buffer[folder.size() + file.size()] = 0;
  return buffer;
}

WCHAR* GetPrinterName(SettingsContext* context) {
  static WCHAR empty[1] = {0};
  if (context == nullptr || context->work == nullptr) return empty;
  return context->work->printerName;
}

bool ReadPrinterData(HANDLE printer, void* buffer, uint32_t byteSize, const WCHAR* valueName) {
  if (buffer == nullptr || byteSize == 0 || valueName == nullptr) return false;
  DWORD type = 0;
  DWORD needed = 0;
  return GetPrinterDataW(printer, valueName, &type, static_cast<LPBYTE>(buffer), byteSize,
                         &needed) == ERROR_SUCCESS;
}

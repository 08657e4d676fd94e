// Printer names, driver paths and the common resource module.
#include "ui64/services/driver_paths.h"

#include <string>

#include "context/context.h"
#include "library/context_open.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "context/printer_info.h"
#include "description/description_resource_dll.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/printer_data.h"
#include "context/model_functions.h"
#include "ui64/services/edit_state.h"
#include "win/loader.h"
#include "win/spool.h"

namespace {

// Level asked of GetPrinterInfo; the block it returns is read as PRINTER_INFO_2W.
constexpr DWORD kPrinterInfoLevel = 2;
constexpr DWORD kDriverInfoLevel = 3;
// The only switch number for which IsDriverSwitchOn answers 1.
constexpr uint32_t kFirstSwitch = 1;
// Characters from the end of the resource DLL path that name the
// language-neutral twin: the eighth becomes 'C', the sixth and fifth 'X'.
constexpr size_t kCommonMarkFromEnd = 8;
constexpr size_t kNeutralFirstFromEnd = 6;
constexpr size_t kNeutralSecondFromEnd = 5;
// Characters overwritten at the end of the resource DLL path with "chm" or "hlp"; a shorter path
// is emptied instead.
constexpr size_t kHelpExtensionChars = 3;

// Copies `text` into `buffer` of `size` characters only when it is
// shorter than `size`.
void CopyWhenShorter(WCHAR* buffer, uint32_t size, const WCHAR* text) {
  // A null text leaves the buffer exactly as the caller filled it.
  if (text == nullptr) return;
  size_t length = std::char_traits<char16_t>::length(text);
  // The terminator needs one more character, so a text of `size` characters or more is skipped.
  // For example, size 10 and a 10-character name leave the buffer unchanged; a 9-character name is
  // copied with its terminator (length + 1).
  if (length >= size) return;
  std::char_traits<char16_t>::copy(buffer, text, length + 1);
}

enum class InfoName { kPrinter, kDriver };

void CopyInfoName(HANDLE printer, InfoName which, WCHAR* buffer, uint32_t size) {
  // The name pointers point into the returned block, so they are copied while `info` still holds
  // it.
  ScopedMem info(GetPrinterInfo(printer, kPrinterInfoLevel));
  const auto* printerInfo = static_cast<const PRINTER_INFO_2W*>(info.get());
  // No printer information: the buffer keeps its earlier contents.
  if (printerInfo == nullptr) return;
  CopyWhenShorter(buffer, size, which == InfoName::kPrinter ? printerInfo->pPrinterName : printerInfo->pDriverName);
}

}  // namespace

WCHAR* GetSpoolerPrinterName(HANDLE printer, WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr) return nullptr;
  CopyInfoName(printer, InfoName::kPrinter, buffer, size);
  return buffer;
}

WCHAR* GetPrinterNameFromInfo(void* /*ignored*/, WCHAR* buffer, uint32_t size, const PRINTER_INFO_2W* info) {
  if (buffer == nullptr) return nullptr;
  if (info != nullptr) CopyWhenShorter(buffer, size, info->pPrinterName);
  return buffer;
}

WCHAR* GetDriverNameForPrinter(HANDLE printer, WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr) return nullptr;
  CopyInfoName(printer, InfoName::kDriver, buffer, size);
  // The fallback applies only when the buffer reads empty afterwards. Text the caller left in it
  // survives a skipped copy, and `size` 0 prevents reading buffer[0].
  if (size > 0 && buffer[0] == 0) {
    CopyWhenShorter(buffer, size, ModelText(GetContextTemplate()->model, kModelFallbackDriverName));
  }
  return buffer;
}

int BuildInstallIniPath(WCHAR* buffer, void* /*ignored*/, int mode, HANDLE printer,
                        const PRINTER_INFO_2W* /*info*/) {
  if (buffer == nullptr) return 0;
  return GetIniFilePathForPrinter(buffer, mode, printer);
}

WCHAR* GetDriverDataPath(HANDLE printer, WCHAR* buffer, uint32_t size) {
  return BuildDriverFileOrPath(printer, ModelText(GetContextTemplate()->model, kModelSecondIniFileName), buffer,
                               size);
}

WCHAR* BuildDriverFileOrPath(HANDLE printer, const WCHAR* name, WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr) return nullptr;
  // A name with a drive letter is taken as a full path and not joined to the driver folder.
  if (HasDriveLetter(name)) {
    // A failed copy empties the buffer when there is room for the terminator.
    if (!CopyPathText(buffer, size, name) && size > 0) buffer[0] = 0;
    return buffer;
  }
  if (!BuildDriverFolderPath(buffer, size, name, printer) && size > 0) buffer[0] = 0;
  return buffer;
}

const WCHAR* GetDriverFolderFile(SettingsContext* context) {
  if (context == nullptr) return u"";
  return BuildDriverFilePath(context, ModelText(context->model, kModelInstallerIniName));
}

const WCHAR* BuildHelpFilePath(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return u"";
  WCHAR helpName[kPathChars] = {};
  // The printer-data help name wins when it is read and not empty; otherwise the help path is
  // derived from the resource DLL path.
  if (ReadHelpFileNameData(helpName, sizeof helpName, context) != 0 && helpName[0] != 0) {
    return BuildDriverFilePath(context, helpName);
  }
  // The resource DLL path is read back from the work area's driver-folder buffer and edited there
  // in place.
  GetResourceDllPath(context);
  WCHAR* path = context->work->driverFolder;
  size_t length = std::char_traits<char16_t>::length(path);
  if (length < kHelpExtensionChars) {
    path[0] = 0;
    return path;
  }
  // Only the last three characters change, and the terminator stays where it was. For example,
  // "...\ZTAEC124.DLL" becomes "...\ZTAEC124.chm" for an HTML Help model.
  std::char_traits<char16_t>::copy(path + length - kHelpExtensionChars, UsesHtmlHelp(context) ? u"chm" : u"hlp",
                                   kHelpExtensionChars);
  return path;
}

int GetDriverFileTitle(const WCHAR* /*driverName*/, WCHAR* buffer, uint32_t capacity, SettingsContext* context) {
  // With no buffer or no capacity nothing is written; from here on every failure leaves the buffer
  // empty.
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = 0;
  if (context == nullptr || context->printer == nullptr) return 0;
  DWORD needed = 0;
  // The first call only asks for the needed size; less than a DRIVER_INFO_3W means no usable
  // information.
  GetPrinterDriverW(context->printer, nullptr, kDriverInfoLevel, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W)) return 0;
  auto* block = static_cast<BYTE*>(AllocZero(needed));
  if (block == nullptr) return 0;
  int copied = 0;
  if (GetPrinterDriverW(context->printer, nullptr, kDriverInfoLevel, block, needed, &needed)) {
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(block);
    std::u16string_view help = info->pHelpFile != nullptr ? std::u16string_view(info->pHelpFile) : u"";
    size_t slash = help.rfind(u'\\');
    // The title length (size - slash - 1) must be below `capacity` to leave room for the
    // terminator. For example, "C:\d\a.chm" has its slash at 4 and a title of 5 characters, which
    // needs a capacity of at least 6.
    if (slash != std::u16string_view::npos && help.size() - slash - 1 < capacity) {
      std::u16string_view title = help.substr(slash + 1);
      std::char_traits<char16_t>::copy(buffer, title.data(), title.size());
      buffer[title.size()] = 0;
      copied = 1;
    }
  }
  // Reached on every path after the allocation, whether the title was copied or not.
  FreeMem(block);
  return copied;
}

const WCHAR* BuildCommonResourceDllPath(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return u"";
  // The returned pointer is not used; the path is taken from the work area's driver-folder buffer.
  BuildDriverFilePath(context, GetResourceDllName(context));
  WCHAR* path = context->work->driverFolder;
  size_t length = std::char_traits<char16_t>::length(path);
  if (length >= kCommonMarkFromEnd) {
    path[length - kCommonMarkFromEnd] = u'C';
    path[length - kNeutralFirstFromEnd] = u'X';
    path[length - kNeutralSecondFromEnd] = u'X';
  }
  return path;
}

HMODULE LoadResourceModule(SettingsContext* context) {
  if (context == nullptr) return nullptr;
  // A loaded module is cached in the context, so the DLL is loaded at most once while the handle
  // is kept.
  if (context->secondModule != nullptr) return context->secondModule;
  const WCHAR* path = BuildCommonResourceDllPath(context);
  // An empty path skips LoadLibraryW and leaves the cache null, so a later call tries again.
  if (path[0] == 0) return nullptr;
  context->secondModule = LoadLibraryW(path);
  return context->secondModule;
}

WCHAR* GetDriverFolderPath(HANDLE printer, WCHAR* buffer, const WCHAR* name) {
  if (buffer == nullptr) return nullptr;
  // The capacity is fixed at kPathChars; the caller's buffer must hold that many characters.
  if (!BuildDriverFolderPath(buffer, kPathChars, name, printer)) buffer[0] = 0;
  return buffer;
}

int IsDriverSwitchOn(uint32_t number) { return number == kFirstSwitch ? 1 : 0; }

WCHAR* ReplaceBracketsWithCommas(WCHAR* text) {
  if (text == nullptr) return nullptr;
  for (WCHAR* c = text; *c != 0; ++c) {
    if (*c == u'[' || *c == u']') *c = u',';
  }
  return text;
}

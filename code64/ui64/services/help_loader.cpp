// The help-named module, the help file's language and the HTML Help
// control.
#include "ui64/services/help_loader.h"

#include <string>

#include "context/context.h"
#include "context/library_memory.h"
#include "system/file_names.h"
#include "system/folders.h"
#include "system/languages.h"
#include "system/printer_data.h"
#include "ui64/services/driver_paths.h"
#include "win/loader.h"
#include "win/registry.h"

namespace {

constexpr DWORD kModulePathChars = MAX_PATH;
// The class entry whose default value names the file of the HTML Help control.
constexpr char kHtmlHelpServerKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
constexpr DWORD kServerPathBytes = MAX_PATH;
constexpr char16_t kHtmlHelpControl[] = u"hhctrl.ocx";
constexpr char16_t kModuleExtension[] = u"dll";

typedef HWND(WINAPI* HtmlHelpEntry)(HWND window, LPCWSTR file, UINT command, DWORD_PTR data);

// The HTML Help control, its entry and whether loading it failed: kept for
// the process, written only by the dialogs' thread.
HMODULE gHtmlHelpModule = nullptr;
HtmlHelpEntry gHtmlHelpEntry = nullptr;
// Once set, CallHtmlHelp returns 0 at once for the rest of the process; no load is tried again.
bool gHtmlHelpFailed = false;

// The control named by the registry's class entry, else hhctrl.ocx.
HMODULE LoadHtmlHelpControl() {
  HKEY key = nullptr;
  HMODULE module = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kHtmlHelpServerKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char path[kServerPathBytes + 1] = {};
    DWORD type = 0;
    DWORD size = kServerPathBytes;
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS &&
        path[0] != 0) {
      path[kServerPathBytes] = 0;
      module = LoadLibraryA(path);
    }
    RegCloseKey(key);
  }
  // Without the registry value, or when its file cannot be loaded, the control is loaded by its
  // plain name through the usual search.
  if (module == nullptr) module = LoadLibraryW(kHtmlHelpControl);
  return module;
}

// The help file's name part, in the work area's text buffer; null when the
// driver has none.
const WCHAR* HelpFileTitle(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  WCHAR* buffer = context->work->textBuffer;
  // The name lands in the work area's shared text buffer, so the pointer holds only until that
  // buffer is next written.
  return GetDriverFileTitle(nullptr, buffer, kTextBufferChars, context) != 0 ? buffer : nullptr;
}

}  // namespace

HMODULE LoadPrinterHelpModule(HANDLE printer, HMODULE* module) {
  if (module == nullptr) return nullptr;
  // A module already loaded is handed back without loading again; a null one is sought anew on
  // each call.
  if (*module != nullptr) return *module;
  auto* path = static_cast<WCHAR*>(AllocZero(kModulePathChars * sizeof(WCHAR)));
  if (path == nullptr) return nullptr;
  GetDriverFolderOfPrinter(printer, path);
  size_t folder = std::char_traits<char16_t>::length(path);
  // The bytes left after the driver folder, less one character for the terminator; for a
  // 40-character folder, (260 - 1 - 40) * 2 = 438 bytes.
  uint32_t restBytes = static_cast<uint32_t>((kModulePathChars - 1 - folder) * sizeof(WCHAR));
  if (folder > 0 && folder < kModulePathChars - 1 && ReadHelpFileNameData(path + folder, restBytes, printer) &&
      path[folder] != 0) {
    path[kModulePathChars - 1] = 0;
    uint32_t extensionChars = 0;
    const WCHAR* extension = FindFileExtension(path, &extensionChars);
    // A name without an extension loads nothing, and `*module` stays null.
    if (extension != nullptr && extensionChars > 0) {
      size_t at = static_cast<size_t>(extension - path);
      size_t need = std::char_traits<char16_t>::length(kModuleExtension);
      // "dll" and its terminator must fit: with the extension at 250, 250 + 3 = 253 < 260, so the
      // copy of need + 1 characters stays in the buffer.
      if (at + need < kModulePathChars) {
        std::char_traits<char16_t>::copy(path + at, kModuleExtension, need + 1);
        *module = LoadLibraryW(path);
      }
    }
  }
  // The path is freed on every path through, whether or not a module was loaded.
  FreeMem(path);
  return *module;
}

int LoadPrinterHelpResString(HANDLE printer, HMODULE* module, UINT id, WCHAR* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = 0;
  HMODULE loaded = LoadPrinterHelpModule(printer, module);
  if (loaded == nullptr) return 0;
  int count = LoadStringW(loaded, id, buffer, capacity);
  // A missing string leaves the buffer empty and counts 0 rather than passing on the result.
  if (count <= 0) {
    buffer[0] = 0;
    return 0;
  }
  return count;
}

void FreeModuleIfLoaded(HMODULE module) {
  if (module != nullptr) FreeLibrary(module);
}

uint16_t GetHelpFileLanguageId(SettingsContext* context) { return GetLanguageIdFromFileName(HelpFileTitle(context)); }

const WCHAR* GetHelpFileLanguageCode(SettingsContext* context) {
  return GetLanguageCodeFromFileName(HelpFileTitle(context));
}

LRESULT CallHtmlHelp(HWND window, const WCHAR* helpFile, UINT command, ULONG_PTR data) {
  if (gHtmlHelpFailed) return 0;
  if (gHtmlHelpModule == nullptr) {
    gHtmlHelpModule = LoadHtmlHelpControl();
    if (gHtmlHelpModule == nullptr) {
      gHtmlHelpFailed = true;
      return 0;
    }
  }
  if (gHtmlHelpEntry == nullptr) {
    // The entry is looked up by ordinal: the number is cast into the name pointer, as
    // GetProcAddress takes ordinals.
    gHtmlHelpEntry = reinterpret_cast<HtmlHelpEntry>(
        GetProcAddress(gHtmlHelpModule, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(kHtmlHelpOrdinal))));
    if (gHtmlHelpEntry == nullptr) {
      gHtmlHelpFailed = true;
      return 0;
    }
  }
  // The entry returns a window handle, passed back as the LRESULT.
  return reinterpret_cast<LRESULT>(gHtmlHelpEntry(window, helpFile, command, data));
}

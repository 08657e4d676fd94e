// Seams of the interface DLL: the least behaviour of operations whose own
// modules are still to come.
#include "ui64/services/ui_seams.h"

#include <string>

#include "items/items.h"
#include "system/file_names.h"
#include "system/folders.h"
#include "system/languages.h"
#include "system/printer_data.h"
#include "win/loader.h"

namespace {

constexpr uint16_t kGroupEverything = 2;
constexpr uint32_t kChangeEverything = 0x10000000;

}  // namespace

int ReadInstallStampForPrinter(HANDLE /*printer*/, uint16_t* type) {
  if (type != nullptr) *type = 0;
  return 1;
}

int CheckInstallState(HANDLE /*printer*/, uint32_t /*flags*/, const PRINTER_INFO_2W* /*info*/) { return 0; }

const WCHAR* GetHelpFileLanguageCode(SettingsContext* context) { return GetHelpLanguageCode(context); }

void RefreshOptionGroup(SettingsContext* context, uint16_t kind) {
  if (kind == kGroupEverything) AddChangeBits(context, kChangeEverything);
}

uint16_t GetHelpFileLanguageId(SettingsContext* context) { return GetHelpLanguageId(context); }

int OpenItemDialog(SettingsContext* /*context*/, int /*mode*/, uint16_t /*dialogId*/, void* /*data*/) { return 0; }

LRESULT InitPageExtras(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                       UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

HMODULE LoadPrinterHelpModule(HANDLE printer, HMODULE* module) {
  if (module == nullptr) return nullptr;
  if (*module != nullptr) return *module;
  WCHAR path[MAX_PATH] = {};
  if (GetDriverFolderOfPrinter(printer, path) == nullptr || path[0] == 0) return nullptr;
  size_t used = std::char_traits<char16_t>::length(path);
  if (used + 1 >= MAX_PATH) return nullptr;
  if (!ReadHelpFileNameData(path + used, static_cast<uint32_t>((MAX_PATH - used) * sizeof(WCHAR)), printer)) {
    return nullptr;
  }
  path[MAX_PATH - 1] = 0;
  uint32_t length = 0;
  const WCHAR* extension = FindFileExtension(path, &length);
  // A help file without an extension names no module.
  if (extension == nullptr || length == 0) return nullptr;
  size_t at = static_cast<size_t>(extension - path);
  if (at + 4 > MAX_PATH) return nullptr;
  path[at] = u'd';
  path[at + 1] = u'l';
  path[at + 2] = u'l';
  path[at + 3] = 0;
  *module = LoadLibraryW(path);
  return *module;
}

void FreeModuleIfLoaded(HMODULE module) {
  if (module != nullptr) FreeLibrary(module);
}

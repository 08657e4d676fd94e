// Seams of the interface DLL: the least behaviour of operations whose own
// modules are still to come.
#include "ui64/services/ui_seams.h"

#include "items/items.h"
#include "system/languages.h"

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


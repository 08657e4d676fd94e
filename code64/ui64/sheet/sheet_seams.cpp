// The dialog engine's seams: the least behaviour of each, until its own
// module replaces it.
#include "ui64/sheet/sheet_seams.h"

#include "context/context.h"
#include "items/name_tables.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace {

const ControlType* gControlTypes = nullptr;
int gControlTypeCount = 0;

}  // namespace

const ControlType* GetControlTypeTable(int* count) {
  if (count != nullptr) *count = gControlTypes != nullptr ? gControlTypeCount : 0;
  return gControlTypes;
}

void SetControlTypeRows(const ControlType* rows, int count) {
  gControlTypes = rows;
  gControlTypeCount = rows != nullptr && count > 0 ? count : 0;
}

void RefreshPresetCombos(SettingsContext* /*context*/) {}

void RefreshStampPositionLists(SettingsContext* /*context*/) {}

void HideHintWindow(SettingsContext* /*context*/) {}

void ShowHintWindow(SettingsContext* /*context*/) {}

void ShowContextHelp(SettingsContext* /*context*/, DialogRecord* /*dialog*/, HWND /*window*/, UINT /*message*/,
                     WPARAM /*wParam*/, LPARAM /*lParam*/) {}

INT_PTR RunEngineCommand(SettingsContext* /*context*/, DialogRecord* /*dialog*/, HWND /*window*/,
                         uint16_t /*command*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

void SetupSheetExtraButton(SettingsContext* /*context*/, HWND /*sheet*/) {}

LRESULT ApplySheetPage(SettingsContext* context, DialogRecord* /*dialog*/, HWND /*page*/) {
  if (context != nullptr && context->work != nullptr) context->work->ui.sheetOk = 1;
  return PSNRET_NOERROR;
}

void InitItemFlags(SettingsContext* /*context*/) {}

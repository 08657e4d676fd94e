// The dialog engine's seams: the least behaviour of each, until its own
// module replaces it.
#include "ui64/sheet/sheet_seams.h"

#include "context/context.h"
#include "items/name_tables.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/commctrl.h"
#include "win/gdi.h"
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

void RefreshDialogItems(SettingsContext* context, DialogRecord* dialog, int /*full*/) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr || dialog->window == nullptr) return;
  DialogUiState& ui = context->work->ui;
  if (ui.refreshGuard != 0 || ui.pageInitialising != 0) return;
  ui.refreshGuard = 1;
  for (int i = 0; i < dialog->controlCount; ++i) {
    ControlRecord& control = dialog->controls[i];
    if (control.window == nullptr) control.window = GetDlgItem(dialog->window, control.controlId);
    if (control.window != nullptr) ShowWindow(control.window, SW_SHOW);
  }
  ui.refreshGuard = 0;
}

void RefreshDependentItems(SettingsContext* /*context*/, DialogRecord* /*dialog*/, const uint8_t* /*node*/,
                           int16_t /*groupKind*/) {}

void ResetPendingConflict(SettingsContext* /*context*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}

int ShowConflictMessage(SettingsContext* /*context*/, const uint8_t* /*rule*/, HWND /*dialog*/) { return 0; }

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

HDC GetItemDC(SettingsContext* context, HWND window) {
  if (context != nullptr && context->work != nullptr && context->work->ui.paintDc != nullptr) {
    return context->work->ui.paintDc;
  }
  return window != nullptr ? GetDC(window) : nullptr;
}

void ReleaseItemDC(SettingsContext* context, HWND window, HDC dc) {
  if (dc == nullptr) return;
  if (context != nullptr && context->work != nullptr && dc == context->work->ui.paintDc) return;
  ReleaseDC(window, dc);
}

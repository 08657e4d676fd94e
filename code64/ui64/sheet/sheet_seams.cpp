// The dialog engine's seams: the least behaviour of each, until its own
// module replaces it.
#include "ui64/sheet/sheet_seams.h"

#include "context/context.h"
#include "items/name_tables.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace {

const ControlType* gControlTypes = nullptr;
int gControlTypeCount = 0;
ListSeamCalls gListSeamCalls = {};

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

int ChangeItemValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value) {
  return ApplyItemValue(context, dialog, control, value, 1);
}

int ApplyItemValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value,
                   int store) {
  if (dialog == nullptr) return 0;
  if (store == 1) SetControlItemOption(context, control, value);
  return 0;
}

void ShowItemHint(SettingsContext* /*context*/, ControlRecord* control, HWND window, int x, int y, int entry) {
  ListSeamCalls& calls = gListSeamCalls;
  ++calls.hints;
  calls.hintControl = control != nullptr ? control->controlId : 0;
  calls.hintWindow = window;
  calls.hintX = x;
  calls.hintY = y;
  calls.hintEntry = entry;
}

namespace {

void RecordPicture(HDC dc, const RECT* rect, uint16_t picture, uint32_t flags) {
  ListSeamCalls& calls = gListSeamCalls;
  ++calls.pictures;
  calls.lastPicture = picture;
  calls.lastPictureFlags = flags;
  calls.lastPictureRect = rect != nullptr ? *rect : RECT{};
  calls.lastPictureDc = dc;
}

}  // namespace

int DrawPreview(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* /*control*/, HWND window,
                const RECT* rect, uint16_t picture, uint32_t flags, int /*noTheme*/) {
  HDC dc = window == nullptr && context != nullptr && context->work != nullptr ? context->work->ui.paintDc : nullptr;
  RecordPicture(dc, rect, picture, flags);
  return 1;
}

int ComposePreview(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/, HDC dc,
                   const RECT* rect, int /*x*/, int /*y*/, uint16_t picture, uint32_t flags, int /*noTheme*/) {
  RecordPicture(dc, rect, picture, flags);
  return 1;
}

int DrawPictureItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* control, HDC /*dc*/,
                    const RECT* /*rect*/) {
  ++gListSeamCalls.pictureItems;
  gListSeamCalls.lastPictureItem = control != nullptr ? control->controlId : 0;
  return 1;
}

int ReadPresetText(SettingsContext* /*context*/, ControlRecord* /*control*/, int /*index*/, int /*kind*/,
                   WCHAR* buffer) {
  if (buffer != nullptr) buffer[0] = 0;
  return 0;
}

const ListSeamCalls& GetListSeamCalls() { return gListSeamCalls; }

void ClearListSeamCalls() { gListSeamCalls = {}; }

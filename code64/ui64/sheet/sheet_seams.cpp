// The dialog engine's seams: the least behaviour of each, until its own
// module replaces it.
#include "ui64/sheet/sheet_seams.h"

#include <cstring>

#include "context/context.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

int gLinkedSteps = 0;

// The control's saved window procedure, or the default one.
LRESULT CallSavedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (control != nullptr && control->windowProc != nullptr) {
    return CallWindowProcW(reinterpret_cast<WNDPROC>(control->windowProc), window, message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void DrawPictureItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                     HDC /*dc*/, const RECT* /*rect*/) {}

int StepLinkedItems(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {
  ++gLinkedSteps;
  return 1;
}

int StepLinkedItemsCount() { return gLinkedSteps; }


// ---- Button, label, picture handlers.

LRESULT ToggleCheckBoxItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                           UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

void SetCheckBoxItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}

LRESULT HandleCheckBoxCommand(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                              WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

LRESULT SelectRadioItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                        UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

void CheckRadioItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}

LRESULT HandleRadioCommand(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                           WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

LRESULT FillStatusCaptionItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {
  return 0;
}

LRESULT FillCaptionItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {
  return 0;
}

LRESULT HandleCaptionCommand(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                             WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

LRESULT DrawCaptionItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                        UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

LRESULT CALLBACK CaptionItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallSavedProc(window, message, wParam, lParam);
}

void ShowItemText(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}

void ShowItemValueIcon(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}

void InvalidateItemControl(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}


LRESULT MarginDialogProc(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                         UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

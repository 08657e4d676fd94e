// Control attachment and the routing of commands and messages to the
// dialog events and the control types.
#include "ui64/sheet/item_dispatch.h"

#include "items/name_tables.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/list_sheet_helpers.h"

namespace {

// Posts rather than sends WM_PAINT, so the dialog repaints only after the current handler has
// returned. Nothing happens when the dialog or its window is missing.
void PostRepaint(const DialogRecord* dialog) {
  if (dialog != nullptr && dialog->window != nullptr) PostMessageW(dialog->window, WM_PAINT, 0, 0);
}

// Owner drawing and the colour answers paint nothing of the dialog.
bool RepaintsAfter(UINT message) {
  return message != WM_DRAWITEM && message != WM_CTLCOLORLISTBOX && message != WM_CTLCOLORSCROLLBAR;
}

}  // namespace

LRESULT AttachItemControl(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (control == nullptr) return 0;
  // A non-zero answer from the dialog events means they handled the initialisation, so the control
  // is neither subclassed nor filled.
  if (DispatchDialogEvent(context, dialog, control, WM_INITDIALOG, 0, 0) != 0) return 0;
  const ControlType* type = FindControlType(control->controlType);
  if (type == nullptr) return 0;
  // The check for an empty stored procedure makes a repeated attach, such as the icon list's
  // re-attach after a choice, keep the first saved procedure instead of storing the type's own
  // procedure over it.
  if (type->windowProc != nullptr && control->windowProc == nullptr && control->window != nullptr) {
    // The record is the window's user data before the new procedure can
    // see a message.
    SetWindowLongPtrW(control->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    // SetWindowLongPtrW answers the previous window procedure, which the record keeps so the
    // type's procedure can pass messages on to it.
    control->windowProc = reinterpret_cast<void*>(
        SetWindowLongPtrW(control->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(type->windowProc)));
  }
  if (type->fill == nullptr) return 0;
  return type->fill(context, dialog, control);
}

void UpdateItemControl(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (control == nullptr) return;
  // When the dialog events answer non-zero, the type's update is skipped and the control keeps
  // what they drew.
  if (DispatchDialogEvent(context, dialog, control, WM_PAINT, 0, 0) != 0) return;
  const ControlType* type = FindControlType(control->controlType);
  if (type != nullptr && type->update != nullptr) type->update(context, dialog, control);
}

LRESULT DispatchItemCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam) {
  if (control == nullptr) return 0;
  const ControlType* type = FindControlType(control->controlType);
  if (type == nullptr || type->command == nullptr) return 0;
  return type->command(context, dialog, control, wParam, lParam);
}

LRESULT RouteItemCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                         LPARAM lParam) {
  if (control == nullptr) return 0;
  LRESULT answer = DispatchDialogEvent(context, dialog, control, WM_COMMAND, wParam, lParam);
  // Only a command carrying this control's own id reaches the type. Another control's notification
  // routed here goes to the dialog events alone.
  if (answer == 0 && LOWORD(wParam) == control->controlId) {
    answer = DispatchItemCommand(context, dialog, control, wParam, lParam);
  }
  if (answer != 0) PostRepaint(dialog);
  return answer;
}

LRESULT DispatchItemMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam) {
  if (control == nullptr) return 0;
  // The step bar's left-button press returns before the type lookup, so its type handler never
  // sees it.
  if (message == WM_LBUTTONDOWN && control->controlType == kControlTypeStepBar) return 0;
  const ControlType* type = FindControlType(control->controlType);
  if (type == nullptr || type->message == nullptr) return 0;
  return type->message(context, dialog, control, message, wParam, lParam);
}

LRESULT RouteItemMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam) {
  if (control == nullptr) return 0;
  // A hidden control reaches neither the dialog events nor its type.
  if ((control->state & kControlHiddenMask) != 0) return 0;
  if (message == WM_RBUTTONDOWN && control->controlId == kControlPresetList) return 0;
  LRESULT answer = DispatchDialogEvent(context, dialog, control, message, wParam, lParam);
  if (answer == 0) answer = DispatchItemMessage(context, dialog, control, message, wParam, lParam);
  // For example, a WM_DRAWITEM answered 1 by the owner-draw handler posts no repaint, while a
  // handled WM_LBUTTONUP does.
  if (answer != 0 && RepaintsAfter(message)) PostRepaint(dialog);
  return answer;
}

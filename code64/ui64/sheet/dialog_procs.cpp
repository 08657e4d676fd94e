// The dialog and page procedures of the dialog engine.
#include "ui64/sheet/dialog_procs.h"

#include <algorithm>
#include <iterator>

#include "context/context.h"
#include "context/os_version.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "modules/module_list.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "ui64/services/user_lists.h"
#include "ui64/services/control_items.h"
#include "ui64/services/dialog_tables.h"
#include "ui64/services/edit_state.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/engine_commands.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/value_change.h"
#include "win/commctrl.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Change bits that offer the store commands on the sheet.
constexpr uint32_t kStoreCommandBits = 0xC0000000;
// Space kept free at the right and bottom edges of a fitted page.
constexpr int kFitMargin = 3;
// Resource string id that OnInitDialog loads as the text of the context-help popup menu's one
// item.
constexpr uint16_t kWhatsThisText = 13775;
// The Close button's command.
constexpr uint16_t kCommandClose = 8;

// The page of custom settings: a command of another control there loads the
// current custom setting again, keeping the paper and colour choices.
constexpr uint16_t kDialogPresets = 1001;
// The store control of the custom-settings page; ReloadCurrentPreset does nothing for its command.
constexpr uint16_t kControlPresetStore = 2408;
// Items whose values ReloadCurrentPreset reads before loading a custom setting and writes back
// after it, so that the load leaves these choices as they were.
constexpr uint16_t kKeptOnPresetReload[] = {kItemSelectedTray, kItemMediaType, kItemOutputTrayId, kItemColor,
                                            kItemXdmColor};

// Control types whose hint area is their dropped list.
bool HintsOverDroppedList(uint16_t type) { return type == 43 || type == 45 || type == 48; }

// Commands that RunEngineCommand handles itself rather than the item controls. OnCommand tests
// this after a store-acting control's id has become IDC_SAVEANDOK, so such a control also reaches
// the engine.
bool IsEngineCommand(uint16_t command) {
  switch (command) {
    case IDM_WHATSTHIS:
    case IDC_PRESSOK:
    case IDC_SAVEANDOK:
    case IDC_SAVENAMEDANDOK:
    case IDOK:
    case IDCANCEL:
    case IDYES:
    case IDNO:
    case kCommandClose:
    case IDHELP:
      return true;
    default:
      return false;
  }
}

// The record of the hidden-functions notification.
struct HiddenFunctionsRecord {
  // The dialog record and the control record under the gesture, as pointers held in 64-bit
  // integers.
  uint64_t dialog;
  uint64_t control;
};

// A mouse message's lParam packs client coordinates as signed 16-bit words. The casts keep a point
// left of or above the client area negative before it becomes a screen point for FindItemAtPoint.
POINT ScreenPointOf(HWND window, LPARAM lParam) {
  POINT point = {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  ClientToScreen(window, &point);
  return point;
}

// Linear search of the dialog's control records. A null dialog counts as having no controls, so
// FitPageChildren then shows every child.
bool IsControlWindow(const DialogRecord* dialog, HWND child) {
  if (dialog == nullptr) return false;
  for (int i = 0; i < dialog->controlCount; ++i) {
    if (dialog->controls[i].window == child) return true;
  }
  return false;
}

// GetWindowRect gives screen coordinates; MapWindowPoints turns both corners, as two points, into
// the page's client coordinates.
RECT ChildRect(HWND page, HWND child) {
  RECT rect = {};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The hint timer fires once: it is killed and its id cleared first, so a later tick while the id
// is zero does nothing. The hint shows only when the cursor is still over the hinted control and
// the focus sits in that control's parent or grandparent window.
void OnHintTimer(SettingsContext* context, HWND window) {
  DialogUiState& ui = context->work->ui;
  if (ui.hintTimer == 0) return;
  KillTimer(window, ui.hintTimer);
  ui.hintTimer = 0;
  if (ui.hintedWindow == nullptr) return;
  POINT cursor = {};
  GetCursorPos(&cursor);
  RECT area = {};
  const ControlRecord* hinted = FindControlByWindow(context, nullptr, ui.hintedWindow);
  // For these types the tested area is the dropped list's rectangle, not the control's window.
  if (hinted != nullptr && HintsOverDroppedList(hinted->controlType)) {
    SendMessageW(ui.hintedWindow, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&area));
  } else {
    GetWindowRect(ui.hintedWindow, &area);
  }
  // All four edges count as inside, unlike FindItemAtPoint, which leaves the right and bottom
  // edges out.
  bool inside = cursor.x >= area.left && cursor.x <= area.right && cursor.y >= area.top && cursor.y <= area.bottom;
  HWND focus = GetFocus();
  HWND focusParent = focus != nullptr ? GetParent(focus) : nullptr;
  HWND parent = GetParent(ui.hintedWindow);
  HWND grandparent = parent != nullptr ? GetParent(parent) : nullptr;
  if (inside && focusParent != nullptr && (focusParent == parent || focusParent == grandparent)) {
    ShowHintWindow(context);
  }
}

// With HTML Help, a fresh one-item context-help menu replaces any earlier one. For a dialog record
// the page is marked initialising and disabled, so RefreshDialogItems returns at once until
// UM_FITPAGE runs FitPageChildren, which clears the mark and enables the page.
void OnInitDialog(SettingsContext* context, DialogRecord* dialog, HWND window) {
  DialogUiState& ui = context->work->ui;
  if (UsesHtmlHelp(context)) {
    if (ui.whatsThisMenu != nullptr) DestroyMenu(ui.whatsThisMenu);
    ui.whatsThisMenu = CreatePopupMenu();
    LoadResString(context, kWhatsThisText, ui.textBuffer, kTextBufferChars, 0);
    if (ui.whatsThisMenu != nullptr) AppendMenuW(ui.whatsThisMenu, MF_STRING, IDM_WHATSTHIS, ui.textBuffer);
  }
  if (dialog == nullptr) return;
  ui.pageInitialising = 1;
  EnableWindow(window, FALSE);
  if (IsVistaOrLater()) {
    // Removes the title bar's question-mark help button on these systems.
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_CONTEXTHELP));
  }
  // A dialog without a caption takes the printer name as its caption.
  if (GetWindowTextLengthW(window) == 0) SetWindowTextW(window, context->work->printerName);
  PrepareDialogItems(context, nullptr);
  RestoreCorelDrawWindowProcs(context, window);
  // Binds each control record to its window by control id. Its window procedure pointer is cleared
  // before AttachItemControl runs.
  for (int i = 0; i < dialog->controlCount; ++i) {
    ControlRecord& control = dialog->controls[i];
    control.window = GetDlgItem(window, control.controlId);
    control.windowProc = nullptr;
    AttachItemControl(context, dialog, &control);
  }
  // Posted, so fitting, enabling and the first full refresh come only after WM_INITDIALOG has been
  // handled and the queue reaches this message.
  PostMessageW(window, UM_FITPAGE, 0, 0);
}

// A command that a control handled on the custom-settings page loads the
// current custom setting again over the settings, keeping the paper and
// colour choices the user made. The preset list's own command makes the
// entry chosen there current, as the list shows it; any other finds the
// current one where it stands now (by its file and name), and loads
// nothing when it is gone.
void ReloadCurrentPreset(SettingsContext* context, DialogRecord* dialog, const ControlRecord& handler) {
  // Only commands handled on the custom-settings page reload. The store control's command is left
  // out, and so is any command when the page has no preset list.
  if (dialog->dialogId != kDialogPresets || handler.controlId == kControlPresetStore) return;
  ControlRecord* list = FindControlByCtrlId(context, dialog, kControlPresetList);
  if (list == nullptr) return;
  // The index shown now. The list's own command records it as current. Any other command uses the
  // index that SettleCurrentPreset finds inside the lock.
  int n = GetCurrentPresetIndex(context);
  {
    // Found where it stands and loaded from its own file in one step: no
    // other program's delete or move comes between.
    PresetLoadScope lock(context);
    if (handler.controlId == kControlPresetList) {
      RememberCurrentPreset(context, n);
    } else {
      n = SettleCurrentPreset(context);
    }
    // A negative index means no current custom setting. Returning here releases the lock through
    // the scope and skips the refresh.
    if (n < 0) return;
    // One saved value for each kept item, in the same order as kKeptOnPresetReload.
    ULONG_PTR kept[std::size(kKeptOnPresetReload)];
    for (size_t i = 0; i < std::size(kKeptOnPresetReload); ++i) {
      kept[i] = GetOptionById(context, kKeptOnPresetReload[i]);
    }
    LoadPresetByIndex(context, n);
    // Chosen again, so that the refresh after the command sees the custom
    // setting picked rather than left by the kept choices.
    SetOptionById(context, kItemPresetNo, static_cast<ULONG_PTR>(kFirstPresetOption + n));
    for (size_t i = 0; i < std::size(kKeptOnPresetReload); ++i) {
      SetOptionById(context, kKeptOnPresetReload[i], kept[i]);
    }
  }
  // Runs after the lock is released and refreshes the items that depend on the list's node.
  RefreshDependentItems(context, dialog, list->node, list->groupKind);
}

// Hides any hint first. A control flagged kControlActsAsStore has its command recorded as
// IDC_SAVEANDOK. Other commands go to each control with a window, in record order. The first
// control that handles one ends the loop: it triggers the preset reload, a change notice and a
// partial refresh, and TRUE is returned.
INT_PTR OnCommand(SettingsContext* context, DialogRecord* dialog, HWND window, WPARAM wParam, LPARAM lParam) {
  HideHintWindow(context);
  uint16_t command = LOWORD(wParam);
  const ControlRecord* target = dialog != nullptr ? FindControlByCtrlId(context, dialog, command) : nullptr;
  if (target != nullptr && (target->flags & kControlActsAsStore) != 0) command = IDC_SAVEANDOK;
  context->work->ui.lastCommand = command;
  if (IsEngineCommand(command)) return RunEngineCommand(context, dialog, window, command, wParam, lParam);
  if (dialog == nullptr) return 0;
  for (int i = 0; i < dialog->controlCount; ++i) {
    ControlRecord& control = dialog->controls[i];
    if (control.window == nullptr) continue;
    if (RouteItemCommand(context, dialog, &control, wParam, lParam) == 0) continue;
    ReloadCurrentPreset(context, dialog, control);
    // Tells the property sheet, the page's parent, that this page changed, only when some item's
    // change state is set.
    if (IsAnyItemChanged(context)) SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
    RefreshDialogItems(context, dialog, 0);
    return TRUE;
  }
  return 0;
}

INT_PTR OnNotify(SettingsContext* context, DialogRecord* dialog, HWND window, LPARAM lParam) {
  HideHintWindow(context);
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr) return 0;
  switch (header->code) {
    // Becoming active makes this dialog the context's current one. It then refreshes with full=1,
    // which marks every item changed, so every control is brought up to date.
    case PSN_SETACTIVE:
      if (dialog != nullptr) {
        context->dialogId = dialog->dialogId;
        RefreshDialogItems(context, dialog, 1);
      }
      return 0;
    case PSN_RESET:
      // Cancelling the sheet clears sheetOk.
      context->work->ui.sheetOk = 0;
      return 0;
    case PSN_HELP:
      RunEngineCommand(context, dialog, window, IDHELP, 0, 0);
      return 0;
    case PSN_APPLY:
      // A dialog procedure returns a notification's result through DWLP_MSGRESULT and returns TRUE
      // to say it set one.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, ApplySheetPage(context, dialog, window));
      return TRUE;
    default:
      break;
  }
  // A control's own notification (a tab chosen) goes to the control that
  // sent it, as its other messages do, once the feature modules had it.
  if (dialog == nullptr || header->hwndFrom == nullptr) return 0;
  // Only the first control whose window sent the notification receives it.
  for (int i = 0; i < dialog->controlCount; ++i) {
    ControlRecord& control = dialog->controls[i];
    if (control.window != header->hwndFrom) continue;
    RouteItemMessage(context, dialog, &control, WM_NOTIFY, header->idFrom, lParam);
    break;
  }
  return 0;
}

// Acts only when both Ctrl and Shift are held and the control under the point carries
// kControlHiddenFunctions. The record lives on the stack for the duration of the broadcast.
void OnHiddenFunctionsGesture(SettingsContext* context, DialogRecord* dialog, HWND window, WPARAM keys,
                              LPARAM lParam) {
  if ((keys & (MK_CONTROL | MK_SHIFT)) != (MK_CONTROL | MK_SHIFT)) return;
  POINT point = ScreenPointOf(window, lParam);
  ControlRecord* control = FindItemAtPoint(dialog, point.x, point.y);
  if (control == nullptr || (control->flags & kControlHiddenFunctions) == 0) return;
  HiddenFunctionsRecord record = {reinterpret_cast<uint64_t>(dialog), reinterpret_cast<uint64_t>(control)};
  BroadcastModuleNotify(context, kNotifyHiddenFunctions, &record);
}

// The control holding the mouse capture comes first, so it still gets messages while the pointer
// is outside it; otherwise the point is hit-tested. A mouse move hides the hint only when no
// control handled it and the pointer is not over the hinted control.
void OnMouse(SettingsContext* context, DialogRecord* dialog, HWND window, UINT message, WPARAM wParam,
             LPARAM lParam) {
  ControlRecord* control = nullptr;
  HWND capture = GetCapture();
  if (capture != nullptr) control = FindControlByWindow(context, dialog, capture);
  if (control == nullptr) {
    POINT point = ScreenPointOf(window, lParam);
    control = FindItemAtPoint(dialog, point.x, point.y);
  }
  if (control != nullptr) {
    if (RouteItemMessage(context, dialog, control, message, wParam, lParam) != 0) return;
    if (control->controlId == context->work->ui.hintedControlId) return;
  }
  if (message == WM_MOUSEMOVE) HideHintWindow(context);
}

// Messages for the controls: owner drawing, scrolling, colours and the
// rest, offered in record order until one handles it.
INT_PTR RouteToControls(SettingsContext* context, DialogRecord* dialog, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
  if (dialog == nullptr) return 0;
  // Owner-draw measuring and drawing go only to the control whose id is wParam's low word.
  bool byId = message == WM_MEASUREITEM || message == WM_DRAWITEM;
  for (int i = 0; i < dialog->controlCount; ++i) {
    ControlRecord& control = dialog->controls[i];
    // WM_MEASUREITEM also reaches records whose window is not yet bound.
    if (control.window == nullptr && message != WM_MEASUREITEM) continue;
    if (byId && control.controlId != LOWORD(wParam)) continue;
    // Only a result of exactly 1 counts as handled.
    if (RouteItemMessage(context, dialog, &control, message, wParam, lParam) != 1) continue;
    // For these colour messages the handler leaves its brush in DWLP_MSGRESULT, and it is returned
    // as the procedure's result.
    if (message == WM_CTLCOLORSCROLLBAR || message == WM_CTLCOLORLISTBOX) {
      return static_cast<INT_PTR>(GetWindowLongPtrW(window, DWLP_MSGRESULT));
    }
    return TRUE;
  }
  return 0;
}

// wParam is the control id. Width and height are set only when they are positive as signed 16-bit
// values, so a row with 0 or 0xFFFF (read as -1) keeps the size given. A found row returns true
// even when it changed nothing.
bool MeasureFromCellTable(WPARAM wParam, LPARAM lParam) {
  const ListCellSizeRow* row = FindListCellSize(static_cast<uint16_t>(wParam));
  auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  if (row == nullptr || measure == nullptr) return false;
  if (static_cast<int16_t>(row->cellWidth) > 0) measure->itemWidth = row->cellWidth;
  if (static_cast<int16_t>(row->cellHeight) > 0) measure->itemHeight = row->cellHeight;
  return true;
}

DialogRecord* DialogOfWindow(SettingsContext* context, HWND window) {
  return context != nullptr ? FindPageByWindow(context, window) : nullptr;
}

}  // namespace

INT_PTR CALLBACK ItemDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Lists measure their cells when they are made, before WM_INITDIALOG
  // gives the dialog its context.
  if (message == WM_MEASUREITEM) {
    // Lists measure before a context exists, so the dispatcher gets null records here. The cell
    // table is the fallback.
    if (DispatchDialogEvent(nullptr, nullptr, nullptr, WM_MEASUREITEM, wParam, lParam) != 0) return TRUE;
    if (MeasureFromCellTable(wParam, lParam)) return TRUE;
  }

  SettingsContext* context = nullptr;
  DialogRecord* dialog = nullptr;
  // The context from lParam is stored in DWLP_USER for every later message. The current dialog id
  // picks the record. The first page to initialise is recorded in firstPageId.
  if (message == WM_INITDIALOG) {
    context = reinterpret_cast<SettingsContext*>(lParam);
    if (context == nullptr || context->work == nullptr) return FALSE;
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    dialog = FindDialog(context, static_cast<uint16_t>(context->dialogId));
    if (dialog != nullptr) {
      dialog->window = window;
      if (context->work->ui.firstPageId == 0) context->work->ui.firstPageId = dialog->dialogId;
    }
    PrepareDialogItems(context, nullptr);
  } else {
    context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG stored a context find DWLP_USER empty and return
    // 0.
    if (context == nullptr || context->work == nullptr) return 0;
    dialog = DialogOfWindow(context, window);
  }
  DialogUiState& ui = context->work->ui;
  if (message == WM_COMMAND) {
    // lastCommandId keeps the raw control id, while OnCommand's lastCommand may become
    // IDC_SAVEANDOK.
    ui.lastCommandId = LOWORD(wParam);
    RememberEditFocusValue(context, dialog, wParam);
  }
  ResetPendingConflict(context, message, wParam, lParam, 0);
  // The feature modules get every message first. When they handle one, the dialog refreshes and
  // handling ends here, with WM_PAINT answered FALSE.
  if (DispatchDialogEvent(context, dialog, nullptr, message, wParam, lParam) != 0) {
    RefreshDialogItems(context, dialog, 0);
    return message == WM_PAINT ? FALSE : TRUE;
  }

  switch (message) {
    case WM_TIMER:
      OnHintTimer(context, window);
      return 0;
    case WM_NCPAINT:
      // Returning 0 leaves non-client painting to the default handling.
      return 0;
    case WM_INITDIALOG:
      OnInitDialog(context, dialog, window);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(context, dialog, window, wParam, lParam);
    case WM_CONTEXTMENU:
    case WM_HELP:
      HideHintWindow(context);
      ShowContextHelp(context, dialog, window, message, wParam, lParam);
      return TRUE;
    case WM_PAINT:
      if (dialog != nullptr && dialog->window != nullptr) {
        // With pending changes the refresh runs without BeginPaint. Otherwise it runs only when
        // the update rectangle is not empty.
        if (IsAnyItemChanged(context)) {
          RefreshDialogItems(context, dialog, 0);
        } else {
          PAINTSTRUCT paint = {};
          BeginPaint(window, &paint);
          if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top) RefreshDialogItems(context, dialog, 0);
          EndPaint(window, &paint);
        }
      }
      return 0;
    case WM_ERASEBKGND:
      HideHintWindow(context);
      if (dialog != nullptr && dialog->window != nullptr) RefreshDialogItems(context, dialog, 0);
      return 0;
    case WM_NOTIFY:
      return OnNotify(context, dialog, window, lParam);
    case WM_RBUTTONDBLCLK:
      OnHiddenFunctionsGesture(context, dialog, window, wParam, lParam);
      return 0;
    case UM_SHOWCONFLICT: {
      ControlRecord* control = FindControlByCtrlId(context, dialog, static_cast<uint16_t>(wParam));
      // wParam's low word names the control and lParam points to the rule bytes. The focus then
      // moves to that control's window, or to the window found by its id.
      if (dialog != nullptr && control != nullptr && lParam != 0) {
        ResolvePostedConflict(context, dialog, control, reinterpret_cast<const uint8_t*>(lParam), wParam);
        HWND focus = control->window != nullptr ? control->window : GetDlgItem(window, control->controlId);
        if (focus != nullptr) SetFocus(focus);
      }
      return 0;
    }
    case UM_FITPAGE:
      FitPageChildren(context, window);
      return 0;
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      OnMouse(context, dialog, window, message, wParam, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      return 0;
    default:
      return RouteToControls(context, dialog, window, message, wParam, lParam);
  }
}

INT_PTR CALLBACK ItemPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only WM_INITDIALOG differs from the dialog procedure.
  if (message != WM_INITDIALOG) return ItemDialogProc(window, message, wParam, lParam);
  const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  auto* context = page != nullptr ? reinterpret_cast<SettingsContext*>(page->lParam) : nullptr;
  if (context == nullptr || context->work == nullptr) return FALSE;
  // The template is given as an integer resource id, and its low 16 bits are the dialog id.
  context->dialogId = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(page->pszTemplate));
  HWND sheet = GetParent(window);
  // The extra button is set up only when the change bits offer the store commands and the sheet
  // has an OK button.
  if ((GetChangeBits(context) & kStoreCommandBits) != 0 && sheet != nullptr && GetDlgItem(sheet, IDOK) != nullptr) {
    SetupSheetExtraButton(context, sheet);
  }
  // The page shows nothing until it is fitted: its labels and frames come
  // back then, its item controls with the refresh.
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    ShowWindow(child, SW_HIDE);
  }
  // Forwards the message with lParam replaced by the context, as ItemDialogProc expects.
  return ItemDialogProc(window, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(context));
}

void FitPageChildren(SettingsContext* context, HWND page) {
  if (context == nullptr || context->work == nullptr || page == nullptr) return;
  RECT client = {};
  GetClientRect(page, &client);
  // Children are only ever shrunk, since reach starts at the usable size. For a 400x300 client the
  // usable size is 397x297. A child spanning x 100 to 500 sets reachX to 500 and moves to x 79
  // (39700/500 = 79.4) through 397.
  int width = client.right - kFitMargin;
  int height = client.bottom - kFitMargin;
  int reachX = width;
  int reachY = height;
  for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect = ChildRect(page, child);
    reachX = std::max(reachX, static_cast<int>(rect.right));
    reachY = std::max(reachY, static_cast<int>(rect.bottom));
  }
  // Non-positive usable sizes skip the scaling.
  if ((reachX != width || reachY != height) && width > 0 && height > 0) {
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT rect = ChildRect(page, child);
      int left = MulDiv(rect.left, width, reachX);
      int right = MulDiv(rect.right, width, reachX);
      int top = MulDiv(rect.top, height, reachY);
      int bottom = MulDiv(rect.bottom, height, reachY);
      MoveWindow(child, left, top, right - left, bottom - top, TRUE);
    }
  }
  // Must come before the refresh: while pageInitialising is still set, RefreshDialogItems returns
  // at once.
  DialogRecord* dialog = DialogOfWindow(context, page);
  for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsControlWindow(dialog, child)) ShowWindow(child, SW_SHOW);
  }
  EnableWindow(page, TRUE);
  context->work->ui.pageInitialising = 0;
  ResetChangeStates(context);
  RefreshDialogItems(context, dialog, 1);
}

// Walks the records backwards, so the later record wins, and skips records without a window or
// marked hidden.
ControlRecord* FindItemAtPoint(DialogRecord* dialog, int x, int y) {
  if (dialog == nullptr || dialog->controls == nullptr) return nullptr;
  for (int i = dialog->controlCount - 1; i >= 0; --i) {
    ControlRecord& control = dialog->controls[i];
    if (control.window == nullptr || (control.state & kControlHiddenMask) != 0) continue;
    RECT rect = {};
    GetWindowRect(control.window, &rect);
    // Right and bottom edges are outside the control.
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return &control;
  }
  return nullptr;
}

const ListCellSizeRow* FindListCellSize(uint16_t controlId) {
  // The table ends at a row whose control id is 0, so id 0 is never found. A null table yields
  // null.
  for (const ListCellSizeRow* row = GetListCellTable(); row != nullptr && row->controlId != 0; ++row) {
    if (row->controlId == controlId) return row;
  }
  return nullptr;
}

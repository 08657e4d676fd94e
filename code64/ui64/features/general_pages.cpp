// Feature module 9 of this DLL: the dialog slot that serves the general
// module's pages, and this DLL's builds of the module's event and notify
// handlers.
#include "ui64/features/general_pages.h"

#include <cstring>

#include "bidi/bidi_session.h"
#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "modules/general_module.h"
#include "outside/job_control.h"
#include "outside/resource_strings.h"
#include "rules/rule_actions.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/lock_bits.h"
#include "ui64/features/edit_tab.h"
#include "ui64/features/job_type.h"
#include "ui64/sheet/settings_summary.h"
#include "ui64/services/control_items.h"
#include "ui64/services/interface_bidi.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/messages.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_dialogs.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/page_support.h"
#include "ui64/sheet/value_change.h"
#include "win/commctrl.h"
#include "win/spool.h"
#include "win/strings.h"
#include "win/user.h"

namespace {

// The paper combos of the preset and basic tabs.
constexpr uint16_t kPaperCombos[] = {2007, 2017, 2023, 2053, 2070};

// The finishing tab's Default button and the choices whose actions follow
// it while the defaults are locked.
constexpr uint16_t kControlFinishDefault = 2107;
// kControlStapleType and kControlPunchType are looked up on the finishing page only to reach their
// rule nodes. Their actions run again after the Default button for each of staple and punch that
// is on.
constexpr uint16_t kControlStapleType = 2100;
constexpr uint16_t kControlPunchType = 2102;

// The initial-settings page.
constexpr uint16_t kControlDeviceOptions = 2160;
constexpr uint16_t kControlVersionButton = 2112;
constexpr uint16_t kControlOptionGroup = 2159;
constexpr uint16_t kControlUserCodeButton = 2570;
constexpr uint16_t kControlA4Fit = 2877;
// The tray status lines the option group repaints, in order.
constexpr uint16_t kTrayStatusLines[] = {2410, 2411, 2412, 2413, 2538, 2566, 2770, 2539, 2540};

// The post-processing page's nine tray-name edits, two ids apart.
constexpr int kTrayNameEdits = 9;

// The driver ini's stand-in version for the version pages.
constexpr char16_t kVersionSection[] = u"common";
constexpr char16_t kDummyVersionKey[] = u"DummyVersion";
// The ini read takes up to nine characters. The saved ANSI copy keeps at most eight bytes plus its
// terminator, so a longer version is cut to eight bytes.
constexpr int kVersionBytes = 9;

// The hidden functions kept in printer data, and the disk limit.
constexpr char16_t kZmfSave[] = u"ZMFSave";
constexpr char16_t kZdfSave[] = u"ZDFSave";
constexpr char16_t kDiskLimit[] = u"DiskLimit";
// A disk-space item of -1 refuses the disk-limit dialog's OK and puts the focus on its edit.
constexpr int32_t kNoDiskLimit = -1;

// Job-control request of the user code.
constexpr uint32_t kJobMaskUserCodeValue = 0x1;

// True only for a WM_COMMAND whose low word is the control's own id. It is false for a page-level
// message, which has a null control.
bool IsCommandOf(const ControlRecord* control, UINT message, WPARAM wParam) {
  return control != nullptr && message == WM_COMMAND && LOWORD(wParam) == control->controlId;
}

// A null control marks a message of the page itself; this picks out that page's OK button.
bool IsPageOk(const ControlRecord* control, UINT message, WPARAM wParam) {
  return control == nullptr && message == WM_COMMAND && LOWORD(wParam) == IDOK;
}

// The property sheet is the page window's parent; the result is null while the page has no window.
HWND SheetOf(const DialogRecord* dialog) { return dialog->window != nullptr ? GetParent(dialog->window) : nullptr; }

// A REG_DWORD printer-data value of the item, deleted when the item is 0.
void WriteDwordData(SettingsContext* context, const WCHAR* name, uint16_t item, bool deleteWhenZero) {
  // The item value is cut to 32 bits for REG_DWORD. With deleteWhenZero, a 0 removes the
  // printer-data value instead of storing 0.
  auto value = static_cast<uint32_t>(GetItemValue(context, item));
  if (value == 0 && deleteWhenZero) {
    DeletePrinterDataW(context->printer, name);
    return;
  }
  SetPrinterDataW(context->printer, name, REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof(value));
}

// Nothing happens when the control has no window on this dialog.
void FocusControl(SettingsContext* context, DialogRecord* dialog, uint16_t controlId) {
  HWND window = FindControlWindowById(context, dialog, controlId);
  if (window != nullptr) SetFocus(window);
}

// Only a selection change in one of the five paper combos is taken. The item takes the new choice,
// the sheet gets PSM_CHANGED so its Apply button comes on, and the dialog's items are refreshed.
// Anything else answers 0.
LRESULT PaperComboPage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                       WPARAM wParam, LPARAM lParam) {
  if (!IsCommandOf(control, message, wParam) || HIWORD(wParam) != CBN_SELCHANGE) return 0;
  bool combo = false;
  // A linear test against kPaperCombos; any other control of these tabs falls through untouched.
  for (uint16_t id : kPaperCombos) combo = combo || id == control->controlId;
  if (!combo) return 0;
  DispatchItemCommand(context, dialog, control, wParam, lParam);
  HWND sheet = SheetOf(dialog);
  if (sheet != nullptr) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
  RefreshDialogItems(context, dialog, 1);
  return 1;
}

// Dispatch runs first so the Default button resets the items. When the defaults are locked, the
// staple and punch choices then apply their rule actions again, each only while its item is on.
// The Default button answers 1 even when nothing is replayed.
LRESULT FinishPage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                   WPARAM wParam, LPARAM lParam) {
  if (!IsCommandOf(control, message, wParam) || control->controlId != kControlFinishDefault) return 0;
  DispatchItemCommand(context, dialog, control, wParam, lParam);
  if (IsDefaultLocked(context) != 0) {
    ControlRecord* staple = FindControlByCtrlId(context, dialog, kControlStapleType);
    ControlRecord* punch = FindControlByCtrlId(context, dialog, kControlPunchType);
    if (GetItemValue(context, kItemStapleOn) != 0 && staple != nullptr && staple->node != nullptr) {
      ApplyNodeActions(staple->node, context);
    }
    if (GetItemValue(context, kItemPunchOn) != 0 && punch != nullptr && punch->node != nullptr) {
      ApplyNodeActions(punch->node, context);
    }
  }
  return 1;
}

// Each listed control of the initial-settings page has its own case. Unlisted ones go to
// PaintTrayStatusControls with the message, and its answer is returned.
LRESULT InitPage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                 WPARAM wParam, LPARAM /*lParam*/) {
  if (control == nullptr) return 0;
  bool command = IsCommandOf(control, message, wParam);
  switch (control->controlId) {
    case kControlDeviceOptions:
      if (!command) return 0;
      // A nonzero answer from the device query ends here with 0. Only after a zero answer is the
      // bidi data marked valid and the warning shown.
      if (QueryDeviceConfigIntoSettings(context, dialog->window) != 0) return 0;
      SetBidiDataValid(context);
      ShowBidiWarning(context, dialog->window);
      return 1;
    case kControlVersionButton:
      if (!command) return 0;
      QueryPrinterBidiOptions(context, dialog->window);
      // The user-code value is read back after the printer's options are queried; the click still
      // answers 0.
      ReceiveJobControlValuesIfEnabled(context, kJobMaskUserCodeValue);
      return 0;
    case kControlPrintArea: {
      // Shown as a switch, every click changes the print area.
      if (command && HIWORD(wParam) == BN_CLICKED) {
        ShowWarningMessage(context, dialog->window, kMessagePrintAreaChanged);
        return 0;
      }
      if (!command || HIWORD(wParam) != CBN_SELCHANGE || control->window == nullptr) return 0;
      // CB_GETCURSEL gives -1 when nothing is selected, and that is ignored. Otherwise the chosen
      // row's data is compared with the item's current option, and the warning shows only when
      // they differ.
      LRESULT selected = SendMessageW(control->window, CB_GETCURSEL, 0, 0);
      if (selected < 0) return 0;
      auto chosen = static_cast<ULONG_PTR>(SendMessageW(control->window, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
      if (chosen != GetControlItemOption(context, control)) {
        ShowWarningMessage(context, dialog->window, kMessagePrintAreaChanged);
      }
      return 0;
    }
    case kControlOptionGroup:
      // Any message of the option group repaints each status line found on the page, in the order
      // of kTrayStatusLines. Lines missing from the page are skipped.
      for (uint16_t id : kTrayStatusLines) {
        ControlRecord* line = FindControlByCtrlId(context, dialog, id);
        if (line != nullptr) PaintTrayStatusControls(context, dialog, line, message);
      }
      return 0;
    case kControlUserCodeButton:
      if (!command) return 0;
      // The user-code button sends the job-control language between a start and an end, and the
      // three calls keep this order.
      StartJobControlIfEnabled(context);
      SendJobControlLanguageIfEnabled(context);
      EndJobControlIfEnabled(context);
      return 0;
    case kControlA4Fit:
      // While visible, the fit label gets its text on every paint: the Letter string in a Letter
      // region, the A4 string otherwise.
      if (message == WM_PAINT && control->window != nullptr && IsWindowVisible(control->window)) {
        WCHAR text[kTextBufferChars] = {};
        LoadResString(context, IsLetterRegion(context) != 0 ? kStringLetterFit : kStringA4Fit, text,
                      kTextBufferChars, 0);
        SetWindowTextW(control->window, text);
      }
      return 0;
    // The user-id field takes no message here; its paste is already judged before InitPage is
    // reached.
    case kControlUserId:
      return 0;
    default:
      return PaintTrayStatusControls(context, dialog, control, message);
  }
}

// Focus sets the print-post tray number item to the edit's tray, and losing focus sets it to 0. A
// text change is dispatched and the preset output lists are rebuilt.
LRESULT PrintPostPage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam) {
  if (control == nullptr) return 0;
  // The tray edits sit two ids apart. Id 2197 gives offset 4 and tray 3. An odd offset, such as id
  // 2194, is rejected, and so is id 2211 (offset 18, tray 10), which is past the nine trays.
  int offset = control->controlId - kControlTrayName1;
  if (offset < 0 || offset % 2 != 0 || offset / 2 >= kTrayNameEdits) return 0;
  int tray = offset / 2 + 1;
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    SetOptionById(context, kItemPrintPostTrayNo, message == WM_SETFOCUS ? static_cast<ULONG_PTR>(tray) : 0);
    RefreshDialogItems(context, dialog, 0);
    return 0;
  }
  if (IsCommandOf(control, message, wParam) && HIWORD(wParam) == EN_CHANGE) {
    DispatchItemCommand(context, dialog, control, wParam, lParam);
    RefreshPresetOutputLists(context);
    return 1;
  }
  return 0;
}

// The version pages show the driver ini's stand-in version while they are
// open; OK puts the real one back.
LRESULT VersionPage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                    WPARAM wParam, LPARAM /*lParam*/) {
  // saved lives in the shared work block, so the version kept at WM_INITDIALOG is still there when
  // OK arrives. It is emptied at every init and after every restore.
  char* saved = context->work->ui.savedVersionText;
  if (control == nullptr && message == WM_INITDIALOG) {
    WCHAR stand[kVersionBytes] = {};
    // This reads the DummyVersion key of the ini's common section. An empty answer leaves the
    // version item untouched and saved empty, so the OK restores nothing.
    ReadIniString(kVersionSection, kDummyVersionKey, u"", stand, kVersionBytes, GetDriverIniFilePath(context));
    std::memset(saved, 0, kVersionBytes);
    if (stand[0] == 0) return 0;
    SettingItem* row = FindItem(context, kItemDriverVersion);
    WCHAR current[kTextBufferChars] = {};
    if (row != nullptr && GetItemString(context, row, current) != nullptr) {
      // The current version is kept as ANSI text, at most 8 bytes, and the terminator is written
      // on the next line. The item then takes the ini's value.
      WideCharToMultiByte(CP_ACP, 0, current, -1, saved, kVersionBytes - 1, nullptr, nullptr);
      saved[kVersionBytes - 1] = 0;
    }
    if (row != nullptr) SetItemString(context, row, stand);
    return 0;
  }
  if (IsPageOk(control, message, wParam)) {
    // Only a kept version is written back, and saved is cleared afterwards, so a second OK does
    // nothing.
    if (saved[0] != 0) {
      WCHAR text[kVersionBytes] = {};
      MultiByteToWideChar(CP_ACP, 0, saved, -1, text, kVersionBytes - 1);
      SettingItem* row = FindItem(context, kItemDriverVersion);
      if (row != nullptr) SetItemString(context, row, text);
      std::memset(saved, 0, kVersionBytes);
    }
    return 0;
  }
  // Each paint of the version list rebuilds the settings summary into it.
  if (control != nullptr && message == WM_PAINT && control->controlId == kControlVersionList) {
    BuildSettingsSummary(context, dialog, control);
  }
  return 0;
}

// Only the page's OK acts. When function 5 is on, the disk-limit dialog opens. Cancelling it
// refreshes the page and answers 1, which refuses the OK and keeps the page.
LRESULT HiddenFunctionsPage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam) {
  if (!IsPageOk(control, message, wParam)) return 0;
  // Written before the disk limit is asked: they stay written when that
  // dialog is cancelled.
  WriteDwordData(context, kZmfSave, kItemHidden2Func3, true);
  WriteDwordData(context, kZdfSave, kItemHidden2Func4, true);
  if (GetItemValue(context, kItemHidden2Func5) == 0) return 0;
  if (OpenItemDialog(context, kItemDialogSingle, kDialogDiskLimit, dialog->window) == IDCANCEL) {
    RefreshDialogItems(context, dialog, 0);
    return 1;
  }
  return 0;
}

// Any paste into the disk-limit edit is swallowed. An OK with the disk-space item at -1 focuses
// the edit and answers 1 to refuse it. Any other value, 0 included, is stored as DiskLimit, since
// deleting is off here.
LRESULT DiskLimitPage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                      WPARAM wParam) {
  if (control != nullptr && message == WM_PASTE && control->controlId == kControlDiskLimit) return 1;
  if (!IsPageOk(control, message, wParam)) return 0;
  if (static_cast<int32_t>(GetItemValue(context, kItemDiskSpace)) == kNoDiskLimit) {
    FocusControl(context, dialog, kControlDiskLimit);
    return 1;
  }
  WriteDwordData(context, kDiskLimit, kItemDiskSpace, false);
  return 0;
}

// Page-level messages are not passed on. The margin proc's answer is kept only when it is exactly
// 1; any other value becomes 0.
LRESULT MarginPage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                   WPARAM wParam, LPARAM lParam) {
  if (control == nullptr) return 0;
  if (message == WM_COMMAND && LOWORD(wParam) != control->controlId) return 0;
  return MarginDialogProc(context, dialog, control, message, wParam, lParam) == 1 ? 1 : 0;
}

// These are the six pages whose other messages are handled entirely by JobTypePageHandler.
bool IsJobTypePage(uint16_t dialogId) {
  switch (dialogId) {
    case kDialogPrintType:
    case kDialogUserCodeInput:
    case kDialogAdvanced:
    case kDialogAuthPasswordInput:
    case kDialogNetworkKeyInput:
    case kDialogAuthentication:
      return true;
    default:
      return false;
  }
}

// The context's current dialog, the one its last page initialised.
DialogRecord* CurrentDialog(SettingsContext* context) { return FindDialog(context, context->dialogId); }

}  // namespace

LRESULT GeneralPageHandler(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam) {
  // Without a context, its work block or a dialog, nothing is handled.
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return 0;
  // A refused message moves the focus before any page is told apart.
  if (message == UM_CONFLICTREFUSED) return JobTypePageHandler(context, dialog, control, message, wParam, lParam);
  // A control's command belongs to it only when it sent it.
  if (control != nullptr && message == WM_COMMAND && LOWORD(wParam) != control->controlId) return 0;
  // Job-type pages go whole to JobTypePageHandler, and the remaining pages are routed by their
  // dialog id.
  uint16_t id = dialog->dialogId;
  if (IsJobTypePage(id)) return JobTypePageHandler(context, dialog, control, message, wParam, lParam);
  switch (id) {
    case kDialogPreset:
    case kDialogBasic:
      return PaperComboPage(context, dialog, control, message, wParam, lParam);
    case kDialogFinish:
      return FinishPage(context, dialog, control, message, wParam, lParam);
    case kDialogInit:
      // A paste into the initial-settings user id goes through the same clipboard test as on the
      // print-type page: at most 8 letters or digits are tested.
      if (control != nullptr && control->controlId == kControlUserId && message == WM_PASTE) {
        return IsPasteRefused(kControlUserId);
      }
      return InitPage(context, dialog, control, message, wParam, lParam);
    case kDialogPrintPost:
      return PrintPostPage(context, dialog, control, message, wParam, lParam);
    case kDialogVersion:
    case kDialogVersion2:
      return VersionPage(context, dialog, control, message, wParam, lParam);
    case kDialogHiddenFunctions:
      return HiddenFunctionsPage(context, dialog, control, message, wParam);
    case kDialogDiskLimit:
      return DiskLimitPage(context, dialog, control, message, wParam);
    case kDialogPerfectBinding:
      return MarginPage(context, dialog, control, message, wParam, lParam);
    default:
      return 0;
  }
}

// The private block is not used; the answer is GeneralPageHandler's.
LRESULT JobTypeDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam, void* /*privateBlock*/) {
  return GeneralPageHandler(context, dialog, control, message, wParam, lParam);
}

// Events 250 and 324 are answered here with 1; every other code goes to the library's
// GeneralModuleEvent.
int32_t InterfaceGeneralModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock) {
  if (context == nullptr || context->work == nullptr) return 0;
  if (code == kEventQueryPrinterOptions) {
    // When there is no current dialog, the options are queried with no owner window.
    DialogRecord* current = CurrentDialog(context);
    QueryPrinterBidiOptions(context, current != nullptr ? current->window : nullptr);
    ReceiveJobControlValuesIfEnabled(context, kJobMaskUserCodeValue);
    return 1;
  }
  if (code == kEventResolveLastCommand) {
    DialogRecord* current = CurrentDialog(context);
    // lastCommandId is looked up among the current dialog's controls. Without a dialog, a control
    // or a rule node nothing is resolved, yet the event still answers 1.
    ControlRecord* control =
        current != nullptr ? FindControlByCtrlId(context, current, context->work->ui.lastCommandId) : nullptr;
    if (control != nullptr && control->node != nullptr) ResolveConflictByDialog(context, current, control->node);
    return 1;
  }
  return GeneralModuleEvent(context, code, privateBlock);
}

int32_t InterfaceGeneralModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock) {
  // Only kNotifyHiddenFunctions is handled here. It answers 1 on every path, including when it
  // does nothing.
  if (code != kNotifyHiddenFunctions) return GeneralModuleNotify(context, code, parameter, privateBlock);
  if (context == nullptr || context->work == nullptr || parameter == nullptr) return 1;
  uint64_t first = 0;
  // The parameter's first eight bytes hold a DialogRecord pointer. memcpy reads them without
  // assuming the block is aligned for a pointer.
  std::memcpy(&first, parameter, sizeof(first));
  auto* dialog = reinterpret_cast<DialogRecord*>(first);
  // The hidden-functions dialog opens only when kItemCallSrc is exactly 1.
  if (GetItemValue(context, kItemCallSrc) != 1) return 1;
  HWND owner = dialog != nullptr ? dialog->window : nullptr;
  OpenItemDialog(context, kItemDialogSingle, kDialogHiddenFunctions, owner);
  // After the dialog, when ui.sheetOk is 1, the sheet's current page is marked changed so Apply
  // comes on. That page need not be the owner.
  if (context->work->ui.sheetOk == 1 && owner != nullptr) {
    HWND sheet = GetParent(owner);
    if (sheet != nullptr) {
      auto current = static_cast<WPARAM>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      SendMessageW(sheet, PSM_CHANGED, current, 0);
    }
  }
  return 1;
}

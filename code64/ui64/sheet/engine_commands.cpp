// The dialog engine's own commands, the sheet's store button and the sheet
// apply.
#include "ui64/sheet/engine_commands.h"

#include <cstring>

#include "admin/admin_locks.h"
#include "admin/default_section.h"
#include "admin/preset_list.h"
#include "context/context.h"
#include "context/module_broadcast.h"
#include "context/os_version.h"
#include "files/context_queries.h"
#include "files/settings_lists.h"
#include "items/constant_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/settings_image.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/printer_queries.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/sheet/help_topics.h"
#include "ui64/services/context_accessors.h"
#include "ui64/services/control_items.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/free_names.h"
#include "ui64/services/help_loader.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/services/lock_data.h"
#include "ui64/services/messages.h"
#include "ui64/sheet/sheet_apply.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/edit_controls.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/item_dialogs.h"
#include "ui64/sheet/page_support.h"
#include "ui64/sheet/value_change.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace {

// The Close button's command.
constexpr uint16_t kCommandClose = 8;

// Dialogs with their own closing checks and follow-ups, and their controls.
constexpr uint16_t kDialogPresetsPage = 1001;
constexpr uint16_t kDialogBasicPage = 1002;
constexpr uint16_t kDialogMaintenance = 1007;
constexpr uint16_t kDialogTrays = 1011;
constexpr uint16_t kDialogFreeSizes = 1017;
constexpr uint16_t kDialogBilling = 1019;
constexpr uint16_t kDialogStampImage = 1023;
constexpr uint16_t kDialogOverlay = 1037;
constexpr uint16_t kDialogDependent = 1041;
constexpr uint16_t kControlPresetNameEdit = 2145;
constexpr uint16_t kControlStampImageFile = 2341;
constexpr uint16_t kControlOverlayFile = 2586;
constexpr uint16_t kControlBillingOnPresets = 3240;
constexpr uint16_t kControlBillingOnBasic = 3238;


// Dialog flags of the sheets.
constexpr uint16_t kDialogDocumentSheet = 0x1;
constexpr uint16_t kDialogDeviceSheet = 0x2;
constexpr uint16_t kDialogPresentSheet = 0x10;

// Lock bit of the printer's lock byte that keeps the tray lock item alone.
constexpr BYTE kLockBitTrayHeld = 0x2;

// Characters of the texts read from items and the UI resource DLL here.
constexpr int kTextChars = 1025;

// The text of the item bound to the dialog's control, or of `item` when
// the dialog has no such control.
void ReadBoundText(SettingsContext* context, DialogRecord* dialog, uint16_t controlId, uint16_t item,
                   WCHAR* buffer) {
  buffer[0] = 0;
  const ControlRecord* control = dialog != nullptr ? FindControlByCtrlId(context, dialog, controlId) : nullptr;
  SettingItem* row = control != nullptr && control->item != nullptr ? control->item : FindItem(context, item);
  if (row != nullptr && GetItemString(context, row, buffer) == nullptr) buffer[0] = 0;
}

// The last four characters of a text (all of it when shorter).
const WCHAR* LastFour(const WCHAR* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length > 4 ? text + length - 4 : text;
}

void ClearDialogWindows(DialogRecord* dialog) {
  if (dialog == nullptr) return;
  dialog->window = nullptr;
  for (int i = 0; i < dialog->controlCount; ++i) dialog->controls[i].window = nullptr;
}

// The name check of command 22222: whether the named custom setting may
// take the settings (a question may make it the current one).
bool AcceptStoreName(SettingsContext* context, DialogRecord* dialog, HWND window) {
  // The name is checked and stored in the form the list reads back.
  const ControlRecord* edit =
      dialog != nullptr ? FindControlByCtrlId(context, dialog, kControlPresetNameEdit) : nullptr;
  SettingItem* nameRow = edit != nullptr && edit->item != nullptr ? edit->item : FindItem(context, kItemPresetName);
  PutItemInReadBackForm(context, nameRow, kPresetNameRoom);
  WCHAR name[kTextChars];
  ReadBoundText(context, dialog, kControlPresetNameEdit, kItemPresetName, name);
  if (name[0] == 0) {
    ShowWarningMessage(context, window, kMessageNameEmpty);
    return false;
  }
  int current = GetCurrentPresetIndex(context);
  int n = -1;
  {
    // The current custom setting is the one the sheet showed, wherever
    // other programs moved it while the person worked in the sheet; the
    // look-up by name and the entry the question below names are read in
    // the same step.
    ScopedPresetListLock lock(context);
    int shown = current;
    current = FindCurrentPreset(context, shown);
    if (current >= 0 || shown < 0) {
      n = FindPresetByName(context, name, current);
      // The entry the store writes, found again by its file and name
      // however the list changes meanwhile.
      int chosen = n > 0 ? n : current;
      RememberStoreTarget(context, chosen > 0 ? chosen : -1);
    }
    if (shown >= 0 && current < 0) current = -2;
  }
  if (current == -2) {
    // Deleted or renamed by another program: nothing is stored over it.
    ShowWarningMessage(context, window, kMessagePresetGone);
    return false;
  }
  if (n == 0) {
    ShowWarningMessage(context, window, kMessageDefaultPresetKept);
    return false;
  }
  if (n > 0 && CanWritePreset(context, n) == 0) {
    ShowWarningMessage(context, window, kMessageNameInUse);
    return false;
  }
  if (n > 0 && n != current) {
    if (ShowWarningResourceMessage(context, window, kMessageOverwritePreset, MB_YESNO) != IDYES) return false;
    SetOptionById(context, kItemPresetNo, static_cast<ULONG_PTR>(kFirstPresetOption + n));
  }
  return true;
}

// Stores the current settings as a new custom setting under a fresh
// per-user settings file and makes that entry current: the entry this
// store made, whatever other programs add or delete meanwhile. False when
// the list is full or another entry has the name (another program may
// have taken the last place or stored the name since the name was
// checked: the message says which), no file name is free, or the new
// file or the list cannot be written (the message names the file that
// could not be): nothing is added then.
bool AddNewPreset(SettingsContext* context, HWND window) {
  WCHAR name[kTextChars];
  WCHAR comment[kTextChars];
  name[0] = 0;
  comment[0] = 0;
  SettingItem* nameRow = FindItem(context, kItemPresetName);
  SettingItem* commentRow = FindItem(context, kItemPresetComment);
  if (nameRow == nullptr || GetItemString(context, nameRow, name) == nullptr) name[0] = 0;
  if (commentRow == nullptr || GetItemString(context, commentRow, comment) == nullptr) comment[0] = 0;
  WCHAR path[kUserKstNameChars];
  int n = -1;
  {
    // The entry the store made is recorded as the current custom setting
    // before another program may move it.
    ScopedPresetListLock lock(context);
    n = StoreNewPreset(context, name, comment, path);
    if (n > 0) RememberCurrentPreset(context, n);
  }
  if (n == kPresetStoreListFull) ShowWarningMessage(context, window, kMessagePresetListFull);
  if (n == kPresetStoreNameTaken) ShowWarningMessage(context, window, kMessagePresetNameTaken);
  if (n == kPresetStoreFileNotWritten) ShowMessageWithArgs(context, window, kMessageTargetNotWritten, path);
  if (n == kPresetStoreListNotWritten) {
    ShowMessageWithArgs(context, window, kMessageTargetNotWritten, GetSettingsFilePath(context));
  }
  if (n < 0) return false;
  RememberStoredEntry(context, path, name);
  context->work->ui.storedPreset = n;
  SetOptionById(context, kItemPresetNo, static_cast<ULONG_PTR>(kFirstPresetOption + n));
  return true;
}

// Commands 11111 and 22222, and the controls that act as the store
// command: the current settings stored into a custom setting, then (for
// the two commands) OK pressed.
INT_PTR RunStoreCommand(SettingsContext* context, DialogRecord* dialog, HWND window, uint16_t command,
                        WPARAM wParam) {
  uint16_t received = LOWORD(wParam);
  if (command == IDC_SAVEANDOK) AddChangeBits(context, kChangeEverything);
  if (DialogRulesRefuse(context, dialog) != 0) {
    ClearChangeBits(context, kChangeEverything);
    RefreshDialogItems(context, dialog, 0);
    return 0;
  }
  if (received == IDC_SAVENAMEDANDOK) {
    if (!AcceptStoreName(context, dialog, window)) {
      ControlRecord* edit = FindControlByCtrlId(context, dialog, kControlPresetNameEdit);
      DispatchDialogEvent(context, dialog, edit, UM_CONFLICTREFUSED, 0, 0);
      return 0;
    }
  } else if (OpenItemDialog(context, kItemDialogSingle, kDialogSavePreset, window) == IDCANCEL) {
    return 0;
  }

  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  bool stored = true;
  bool added = false;
  const ShownPreset* target = FindStoreTarget(context);
  if (GetOptionById(context, kItemPresetNo) > kFirstPresetOption && target != nullptr) {
    // The entry the name check chose, wherever it stands now; gone or
    // renamed meanwhile, nothing is written. The entry written is recorded
    // as the current custom setting in the same step, under the file and
    // name the store gave it.
    int n = -1;
    WCHAR unwritten[kPathChars];
    unwritten[0] = 0;
    {
      ScopedPresetListLock lock(context);
      n = SavePresetAtEntry(context, target->path.c_str(), target->name.c_str(), true, unwritten);
      if (n > 0) RememberCurrentPreset(context, n);
    }
    if (n == -1) ShowWarningMessage(context, window, kMessagePresetGone);
    // Nothing written (the entry's file or the list refused the write):
    // the person hears which file, and the settings stay as they are on
    // the sheet.
    if (n == -2) {
      ShowMessageWithArgs(context, window, kMessageTargetNotWritten,
                          unwritten[0] != 0 ? unwritten : target->path.c_str());
    }
    stored = n > 0;
    added = stored;
    RememberStoreTarget(context, -1);
    if (stored) SetOptionById(context, kItemPresetNo, static_cast<ULONG_PTR>(kFirstPresetOption + n));
  } else if (GetOptionById(context, kItemPresetNo) > kFirstPresetOption) {
    // A custom setting without a record of what the dialogs showed (its
    // entry has no file, or memory ran out): its place, read long before,
    // may hold another entry by now, so nothing is written over it.
    RememberStoreTarget(context, -1);
    ShowWarningMessage(context, window, kMessagePresetGone);
    stored = false;
  } else if (GetOptionById(context, kItemPresetNo) > kNoPresetOption) {
    RememberStoreTarget(context, -1);
    EnsureUserPresetFile(context, static_cast<int>(GetOptionById(context, kItemPresetNo) - kFirstPresetOption));
  } else {
    RememberStoreTarget(context, -1);
    stored = AddNewPreset(context, window);
    added = stored;
  }
  if (stored) {
    int n = static_cast<int>(GetOptionById(context, kItemPresetNo)) - static_cast<int>(kFirstPresetOption);
    // Custom setting 0 is the printer's default and is never overwritten.
    // A new one was written whole by its store, an existing one by its
    // look-up. The combos' refresh finds the entry stored where it stands
    // now, by the record the store made.
    if (n > 0 && n < kPresetCacheSlots) {
      if (!added) SavePresetByIndex(context, n);
      RefreshPresetCombos(context);
    }
    if (received == IDC_SAVEANDOK || received == IDC_SAVENAMEDANDOK) {
      ClearChangeBits(context, kChangeSheetHasStore);
      PostMessageW(window, WM_COMMAND, IDC_PRESSOK, 0);
    }
  }
  SetCursor(cursor);
  RefreshDialogItems(context, dialog, 0);
  return 0;
}

// Dialog 1007 stays open on its OK while two custom settings share a name:
// the later one is selected for renaming, and the person is told. Only
// once for that entry: a list that holds the same name twice (as an
// earlier build could store it) never keeps the dialog from closing, so
// a second OK closes it as it stands. True when the dialog stays open.
bool SelectDuplicatePreset(SettingsContext* context, DialogRecord* dialog, HWND window) {
  int32_t& shown = context->work->ui.shownDuplicatePreset;
  int n = -1;
  {
    // The entry found, the list read again and the entry loaded into the
    // fields and recorded as the one they write, in one step.
    PresetLoadScope lock(context);
    n = FindDuplicatePresetName(context);
    if (n < 0 || n == shown) {
      shown = 0;
      return false;
    }
    RememberShownPresets(context);
    LoadPresetByIndex(context, n);
    RememberFieldsEntry(context, n);
  }
  shown = n;
  PostMessageW(window, UM_PRESETSELECTED, static_cast<WPARAM>(n), 0);
  ControlRecord* list = FindControlByCtrlId(context, dialog, kControlMaintenanceList);
  if (list != nullptr && list->window != nullptr) SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(n), 0);
  ControlRecord* edit = FindControlByCtrlId(context, dialog, kControlPresetNameEdit);
  if (edit != nullptr && edit->window != nullptr) {
    SetFocus(edit->window);
    SendMessageW(edit->window, EM_SETSEL, 0, static_cast<LPARAM>(-1));
  }
  if (list != nullptr) {
    if (list->item != nullptr) SetOptionById(context, list->item->id, static_cast<ULONG_PTR>(kFirstPresetOption + n));
    ApplyItemValue(context, dialog, list, 0, 0);
  }
  RefreshDialogItems(context, dialog, 1);
  context->work->ui.sheetOk = 0;
  return true;
}

// The file named by the dialog's file control is refused: warning 10043,
// and the dialog stays open.
void RefuseFile(SettingsContext* context, HWND window) {
  ShowWarningMessage(context, window, kMessageFileUnusable);
  context->work->ui.sheetOk = 0;
}

bool IsStampImageUsable(SettingsContext* context, DialogRecord* dialog) {
  WCHAR path[kTextChars];
  ReadBoundText(context, dialog, kControlStampImageFile, 0, path);
  HFILE file = HFILE_ERROR;
  int usable = OpenBitmapFile(path, &file);
  if (file != HFILE_ERROR) _lclose(file);
  return usable != 0;
}

bool IsOverlayFileUsable(SettingsContext* context, DialogRecord* dialog) {
  WCHAR path[kTextChars];
  ReadBoundText(context, dialog, kControlOverlayFile, 0, path);
  return CanReadFile(path) != FALSE && HasFileDialogExtension(dialog, LastFour(path)) != FALSE;
}

void ShowBillingCode(SettingsContext* context) {
  WCHAR code[kTextChars];
  code[0] = 0;
  SettingItem* row = FindItem(context, kItemBillingCode);
  if (row == nullptr || GetItemString(context, row, code) == nullptr) code[0] = 0;
  const struct {
    uint16_t dialogId;
    uint16_t controlId;
  } targets[] = {{kDialogPresetsPage, kControlBillingOnPresets}, {kDialogBasicPage, kControlBillingOnBasic}};
  for (const auto& target : targets) {
    const ControlRecord* control = FindControlByCtrlId(context, FindDialog(context, target.dialogId), target.controlId);
    if (control != nullptr && control->window != nullptr) SetWindowTextW(control->window, code);
  }
}

// IDOK, IDCANCEL, IDYES, IDNO and IDCLOSE of a modal dialog: its rules and
// checks, the OK flag, the dialog's follow-up, then the dialog ends.
INT_PTR RunClosingCommand(SettingsContext* context, DialogRecord* dialog, HWND window, uint16_t command,
                          WPARAM wParam) {
  DialogUiState& ui = context->work->ui;
  uint16_t dialogId = dialog != nullptr ? dialog->dialogId : 0;
  ControlRecord* control = dialog != nullptr ? FindControlByCtrlId(context, dialog, command) : nullptr;
  if (dialogId == kDialogTrays && GetBiDirectFlag(context) == 1) control = FindControlByCtrlId(context, dialog, IDOK);
  if (command == IDOK) {
    SetFocus(control != nullptr && control->window != nullptr ? control->window : GetDlgItem(window, IDOK));
    // A conflict posted for this dialog is shown before it may close.
    MSG waiting = {};
    if (PeekMessageW(&waiting, window, UM_SHOWCONFLICT, UM_SHOWCONFLICT, PM_NOREMOVE)) return 0;
  }
  if (control != nullptr && ApplyItemValue(context, dialog, control, 0, 0) == 1) {
    RefreshDialogItems(context, dialog, 0);
    return 0;
  }
  ui.sheetOk = command == IDCANCEL || command == IDNO ? 0 : 1;
  bool accepted = command == IDOK;
  switch (dialogId) {
    case kDialogDependent:
      if (accepted && control != nullptr) RefreshDependentItems(context, dialog, control->node, control->groupKind);
      break;
    case kDialogFreeSizes:
      if (accepted) {
        if (control != nullptr) RefreshDependentItems(context, dialog, control->node, control->groupKind);
        SaveFreeSizeList(context);
        RefreshOptionGroup(context, 1);
        RefreshPresetPaperLists(context);
      } else {
        // The edited sizes are read back from the file.
        ClearChangeBits(context, kChangeFreeSizesLoaded);
        LoadFreeSizeList(context);
      }
      break;
    case kDialogTrays:
      if (accepted || GetBiDirectFlag(context) == 1) {
        ui.sheetOk = 1;
        RefreshPresetTrayLists(context);
        RefreshPresetOutputLists(context);
      }
      break;
    case kDialogMaintenance:
      if (command == kCommandClose) {
        HWND close = GetDlgItem(window, kCommandClose);
        SetFocus(close);
        if (close == nullptr || GetFocus() != close) return TRUE;
      }
      // Cancel (and Escape) closes whatever the list holds.
      if (command != IDCANCEL && SelectDuplicatePreset(context, dialog, window)) return 0;
      break;
    case kDialogStampImage:
      if (accepted && !IsStampImageUsable(context, dialog)) {
        RefuseFile(context, window);
        return 0;
      }
      break;
    case kDialogOverlay:
      if (accepted && !IsOverlayFileUsable(context, dialog)) {
        RefuseFile(context, window);
        return 0;
      }
      break;
    case kDialogBilling:
      if (accepted) ShowBillingCode(context);
      break;
    default: {
      DialogClosedRecord record = {reinterpret_cast<uint64_t>(dialog), reinterpret_cast<uint64_t>(control),
                                   LOWORD(wParam), 0};
      BroadcastModuleNotify(context, kNotifyDialogClosed, &record);
      break;
    }
  }
  ClearDialogWindows(dialog);
  // A file dialog's record is never ended with EndDialog.
  if (IsBrowseDialog(dialog)) return 0;
  EndDialog(window, LOWORD(wParam));
  return TRUE;
}

// IDHELP: the dialog's help topic, through WinHelp or HTML Help.
void ShowDialogHelp(SettingsContext* context, DialogRecord* dialog, HWND window) {
  uint32_t helpId = dialog != nullptr ? dialog->helpId : 0;
  if (helpId == 0) return;
  if (UsesHtmlHelp(context)) {
    const WCHAR* topic = FindHelpTopic(static_cast<uint16_t>(helpId));
    if (topic != nullptr) {
      CallHtmlHelp(window, BuildHelpFilePath(context), HH_DISPLAY_TOPIC, reinterpret_cast<ULONG_PTR>(topic));
    }
    return;
  }
  WinHelpW(window, BuildHelpFilePath(context), HELP_CONTEXT, helpId);
}

// The tray lock of a device apply: with the tray lock on and the printer's
// lock bits read without the held bit, a row of the tray-lock table that
// matches the locked tray turns the small-paper-tray lock on; with the tray
// lock off it is turned off.
void ApplyTrayLock(SettingsContext* context) {
  if (GetItemValue(context, kItemLockSourceTray) == 0) {
    SetItemValue(context, kItemLockSmallPaperTray, 0);
    return;
  }
  BYTE bits = 0;
  if (ReadLockInfoBits(context->printer, &bits, kItemLockDefault) == 0 || (bits & kLockBitTrayHeld) != 0) return;
  SettingItem* trayRow = FindItem(context, kItemSelectedTray);
  ULONG_PTR locked = GetItemValue(context, kItemLock001Info);
  for (const TrayLockEntry* row = GetTrayLockTable(); row != nullptr && row->optionCode != 0; ++row) {
    if (row->lockItem == 0 || MapOptionToValue(context, trayRow, row->optionCode) != locked) continue;
    SetItemValue(context, kItemLockSmallPaperTray, 1);
    break;
  }
}

// The device sheet's lock data after the apply: the modules told, the
// locked defaults written when the default lock is on, the locks saved.
void SaveAppliedLockData(SettingsContext* context) {
  BroadcastModuleNotify(context, kNotifyLockApplyStart, nullptr);
  BroadcastModuleNotify(context, kNotifyLockApplying, nullptr);
  BYTE* copy = context->work->shadowCopy;
  if (GetItemValue(context, kItemLockDefault) != 0 && copy != nullptr) {
    std::memcpy(copy, GetSettingsImage(context), GetSettingsImageSize());
    WriteLockDefaultData(context->printer, context);
    WriteDefaultSection(context);
    BroadcastModuleNotify(context, kNotifyLockDefaultSaved, nullptr);
  } else {
    BroadcastModuleNotify(context, kNotifyLockDefaultOff, nullptr);
  }
  if (IsRemotePrinter(context) == 0) SaveLockData(context->printer, context);
  context->work->ui.lockDataChanged = 0;
}

// The sheet-level apply of the first page.
void ApplySheet(SettingsContext* context, DialogRecord* dialog, HWND page) {
  bool document = (dialog->flags & kDialogDocumentSheet) != 0;
  bool lockApply = (dialog->flags & kDialogDeviceSheet) != 0 && GetDriverLockInfo(context) == 0 &&
                   context->work->ui.lockDataChanged != 0;
  if (document) BroadcastModuleEvent(context, kEventDocumentApply);
  if (lockApply) ApplyTrayLock(context);
  if (IsNt5OrLater()) {
    SendMessageW(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
    SetItemValue(context, kItemUIStart, 0);
    CommitDeviceSettings(context);
    SetItemValue(context, kItemUIStart, 1);
  } else {
    SetItemValue(context, kItemUIStart, 0);
  }
  ResetChangeStates(context);
  RefreshDialogItems(context, dialog, 1);
  if (document) BroadcastModuleNotify(context, kNotifyDocumentApplied, nullptr);
  if (lockApply) SaveAppliedLockData(context);
}

bool RunsSheetApply(SettingsContext* context, const DialogRecord* dialog) {
  if (dialog->dialogId != context->work->ui.firstPageId) return false;
  if ((dialog->flags & (kDialogDocumentSheet | kDialogDeviceSheet)) != 0) return true;
  return (dialog->flags & kDialogPresentSheet) != 0 && GetItemValue(context, kItemPresentUIMode) != 1;
}

}  // namespace

int DialogRulesRefuse(SettingsContext* context, DialogRecord* dialog) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return 0;
  DialogUiState& ui = context->work->ui;
  // A control record of its own, whose only content is the dialog's node,
  // lets the value-change path evaluate the dialog's rules.
  ControlRecord rules = {};
  rules.node = dialog->nameKey != 0 ? GetItemNode(context, dialog->nameKey) : nullptr;
  int32_t savedOk = ui.sheetOk;
  ui.sheetOk = 1;
  int refused = rules.node != nullptr && ApplyItemValue(context, dialog, &rules, 0, 0) == 1 ? 1 : 0;
  if (ui.sheetOk == 0) refused = 1;
  ui.sheetOk = savedOk;
  return refused;
}

INT_PTR RunEngineCommand(SettingsContext* context, DialogRecord* dialog, HWND window, uint16_t command,
                         WPARAM wParam, LPARAM /*lParam*/) {
  if (context == nullptr || context->work == nullptr) return 0;
  switch (command) {
    case IDM_WHATSTHIS:
      ShowItemContextHelp(window, context->work->ui.whatsThisWindow, WM_CONTEXTMENU);
      return 0;
    case IDC_PRESSOK:
      PostMessageW(GetParent(window), PSM_PRESSBUTTON, PSBTN_OK, 0);
      return 0;
    case IDC_SAVEANDOK:
    case IDC_SAVENAMEDANDOK:
      return RunStoreCommand(context, dialog, window, command, wParam);
    case IDOK:
    case IDCANCEL:
    case IDYES:
    case IDNO:
    case kCommandClose:
      return RunClosingCommand(context, dialog, window, command, wParam);
    case IDHELP:
      ShowDialogHelp(context, dialog, window);
      return 0;
    default:
      return 0;
  }
}

void SetupSheetExtraButton(SettingsContext* context, HWND sheet) {
  if (context == nullptr || context->work == nullptr || sheet == nullptr) return;
  uint32_t bits = GetChangeBits(context);
  HWND ok = GetDlgItem(sheet, IDOK);
  HWND cancel = GetDlgItem(sheet, IDCANCEL);
  if ((bits & (kChangeOfferStore | kChangeOfferStoreNamed)) == 0 || ok == nullptr) return;
  RECT okRect = {};
  RECT cancelRect = {};
  GetWindowRect(ok, &okRect);
  if (cancel != nullptr) GetWindowRect(cancel, &cancelRect);
  // OK grows to four thirds of its width, keeping its right edge; the new
  // button stands one button pitch left of it.
  int width = 4 * (okRect.right - okRect.left) / 3;
  int height = okRect.bottom - okRect.top;
  okRect.left = okRect.right - width;
  POINT okAt = {okRect.left, okRect.top};
  POINT storeAt = {2 * okRect.left - cancelRect.left, cancelRect.top};
  MapWindowPoints(nullptr, sheet, &okAt, 1);
  MapWindowPoints(nullptr, sheet, &storeAt, 1);
  MoveWindow(ok, okAt.x, okAt.y, width, height, TRUE);

  WCHAR text[kTextChars];
  if ((bits & kChangeOfferStore) != 0 && (bits & kChangeOfferStoreNamed) != 0) {
    LoadResString(context, kStringStore, text, kTextChars, 0);
    DWORD style = static_cast<DWORD>(GetWindowLongW(ok, GWL_STYLE)) & ~static_cast<DWORD>(BS_DEFPUSHBUTTON);
    DWORD exStyle = static_cast<DWORD>(GetWindowLongW(ok, GWL_EXSTYLE));
    HWND store = CreateWindowExW(exStyle, u"BUTTON", text, style, storeAt.x, storeAt.y, width, height, sheet,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDC_SAVEANDOK)),
                                 LoadResourceDll(context), nullptr);
    if (store != nullptr) {
      SetWindowLongPtrW(store, GWLP_WNDPROC, GetWindowLongPtrW(ok, GWLP_WNDPROC));
      SetWindowLongPtrW(store, GWLP_USERDATA, GetWindowLongPtrW(ok, GWLP_USERDATA));
      SendMessageW(store, WM_SETFONT, static_cast<WPARAM>(SendMessageW(ok, WM_GETFONT, 0, 0)), TRUE);
    }
    ClearChangeBits(context, kChangeOfferStore);
  }
  bits = GetChangeBits(context);
  if ((bits & kChangeOfferStore) != 0) {
    LoadResString(context, kStringStore, text, kTextChars, 0);
    SetWindowTextW(ok, text);
    SetWindowLongPtrW(ok, GWLP_ID, IDC_SAVEANDOK);
    ClearChangeBits(context, kChangeOfferStore);
  } else if ((bits & kChangeOfferStoreNamed) != 0) {
    LoadResString(context, kStringStoreNamed, text, kTextChars, 0);
    SetWindowTextW(ok, text);
    SetWindowLongPtrW(ok, GWLP_ID, IDC_SAVENAMEDANDOK);
    ClearChangeBits(context, kChangeOfferStoreNamed);
  }
  AddChangeBits(context, kChangeSheetHasStore);
  RestoreCorelDrawWindowProcs(context, sheet);
}

LRESULT ApplySheetPage(SettingsContext* context, DialogRecord* dialog, HWND page) {
  if (context == nullptr || context->work == nullptr) return PSNRET_NOERROR;
  DialogUiState& ui = context->work->ui;
  if (IsReadOnlySheet(context)) {
    // Nothing on the sheet could be changed: its OK closes it and writes
    // nothing.
    ui.sheetOk = 1;
    return PSNRET_NOERROR;
  }
  ui.applyInProgress = 1;
  HoldFocusedNumberInRange(context, dialog);
  HWND sheet = GetParent(page);
  if ((GetChangeBits(context) & kChangeSheetHasStore) != 0) {
    // The store command runs first and presses OK again when done.
    uint16_t store = GetDlgItem(sheet, IDC_SAVENAMEDANDOK) != nullptr ? IDC_SAVENAMEDANDOK : IDC_SAVEANDOK;
    PostMessageW(page, WM_COMMAND, store, 0);
    ui.applyInProgress = 0;
    return PSNRET_INVALID_NOCHANGEPAGE;
  }
  if (DialogRulesRefuse(context, dialog) != 0) {
    HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    DialogRecord* shown = current != nullptr ? FindPageByWindow(context, current) : nullptr;
    RefreshDialogItems(context, shown != nullptr ? shown : dialog, 1);
    ui.applyInProgress = 0;
    return PSNRET_INVALID_NOCHANGEPAGE;
  }
  ui.sheetOk = 1;
  if (dialog != nullptr && RunsSheetApply(context, dialog)) ApplySheet(context, dialog, page);
  ui.applyInProgress = 0;
  return PSNRET_NOERROR;
}

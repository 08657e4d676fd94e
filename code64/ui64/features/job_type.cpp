// Job type, user code and authentication: the text filters of the print-
// type, advanced and authentication pages, their confirmation dialogs and
// the focus after a refused message.
#include "ui64/features/job_type.h"

#include <string>
#include <string_view>

#include "context/context.h"
#include "items/input_chars.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/languages.h"
#include "system/printer_names.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/services/control_items.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/messages.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/engine_commands.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/item_dialogs.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/value_change.h"
#include "win/commctrl.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/strings.h"
#include "win/user.h"

namespace {

// Print methods the print-type page tells apart.
constexpr ULONG_PTR kMethodJobPassword = 1;
constexpr ULONG_PTR kMethodStored = 3;
constexpr ULONG_PTR kMethodJobMerge = 5;
constexpr ULONG_PTR kMethodHold = 8;
constexpr ULONG_PTR kMethodSave = 9;
// These are values of kItemPrnMethod. Any method not named in PasswordFieldOfMethod falls to the
// print-and-save password field.
constexpr ULONG_PTR kMethodPrintAndSave = 10;

// The string ids of the user-id messages: a refusal of one of them sends
// the user back to the user id, any other to the password.
constexpr uint16_t kUserIdMessages[] = {10003, 10004, 12025, 12026, 12031};
// The authentication page's messages for the user name and the password.
constexpr uint16_t kMessageAuthUserRefused = 12015;
// kMessageAuthUserRefused focuses the user field and kMessageAuthPasswordRefused the password
// field. Any other string leaves the focus where it is.
constexpr uint16_t kMessageAuthPasswordRefused = 12016;

// Job-control requests of the authentication page's OK.
constexpr uint32_t kJobMaskAuthUserName = 0x800;
// Sent when the authentication OK finds no user name, in place of writing one.
constexpr uint32_t kJobCommandDropUserName = 9;

// Characters a job-merge name may not hold.
constexpr std::u16string_view kMergeNameForbidden = u"\\/:;,*?\"<>|";

// Every item text buffer in this file holds kTextChars characters; ReadItemText relies on that
// size.
constexpr int kTextChars = kTextBufferChars;

// How a paste into a field is judged.
enum class PasteRule { kNone, kLettersDigits, kBillingCode, kName, kAuthUser, kRefuseAll };

// One row of kPasteFields: the edit, how its clipboard text is judged and how many leading bytes
// are tested.
struct PasteField {
  uint16_t controlId;
  PasteRule rule;
  int limit;  // bytes of the clipboard tested
};

// IsPasteRefused scans every row and keeps the last match, so a repeated id would take its last
// row. The refuse-all fields never have their limit read.
constexpr PasteField kPasteFields[] = {
    {kControlUserId, PasteRule::kLettersDigits, 8},
    {kControlBillingCode, PasteRule::kBillingCode, 32},
    {kControlOwner, PasteRule::kName, 16},
    {kControlDocument, PasteRule::kName, 17},
    {kControlNameHold, PasteRule::kName, 17},
    {kControlNameSave, PasteRule::kName, 17},
    {kControlNamePrintAndSave, PasteRule::kName, 17},
    {kControlMergeName, PasteRule::kName, 65},
    {kControlAuthUser, PasteRule::kAuthUser, 128},
    {kControlJobPassword, PasteRule::kRefuseAll, 0},
    {kControlStoredPassword, PasteRule::kRefuseAll, 0},
    {kControlPasswordSave, PasteRule::kRefuseAll, 0},
    {kControlPasswordPrintAndSave, PasteRule::kRefuseAll, 0},
    {kControlNetworkKey, PasteRule::kRefuseAll, 0},
    {kControlAuthPassword, PasteRule::kRefuseAll, 0},
};

// ASCII only: a byte or character of any other script is neither a letter nor a digit here.
bool IsLetterOrDigit(uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The clipboard opened without an owner for the life of the object.
class OpenedClipboard {
 public:
  // open_ is false when the clipboard could not be opened; the destructor then closes nothing.
  OpenedClipboard() : open_(OpenClipboard(nullptr) != FALSE) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

// Judges the first `count` bytes by the rule: true when the paste is
// swallowed. The scan never reads past `count`.
bool PastedBytesRefused(const BYTE* bytes, int count, PasteRule rule) {
  // A count of 0 tests nothing and allows the paste. Lead bytes are judged by IsDBCSLeadByte,
  // which follows the system ANSI code page.
  for (int i = 0; i < count; ++i) {
    BYTE b = bytes[i];
    bool lead = IsDBCSLeadByte(b) != FALSE;
    switch (rule) {
      case PasteRule::kLettersDigits:
        if (lead || !IsLetterOrDigit(b)) return true;
        break;
      case PasteRule::kBillingCode:
        if (lead || !(IsLetterOrDigit(b) || b == '-')) return true;
        break;
      case PasteRule::kName:
        if (lead) {
          // The character passes whole; a lead byte as the last tested byte
          // ends the scan.
          if (i + 1 >= count) return false;
          // This skips the trail byte, so a trail byte equal to '"' inside a double-byte character
          // is not refused.
          ++i;
          break;
        }
        if (b == '"') return true;
        break;
      case PasteRule::kAuthUser: {
        if (lead) return true;
        // The byte is judged as a signed character: 0x80 and above fail.
        auto signedChar = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(b)));
        // For example, byte 0xC1 reaches IsValidInputChar as 0xFFC1.
        if (IsValidInputChar(signedChar, kInputKindText) == 0) return true;
        break;
      }
      // Any other rule ends the scan at its first byte and allows the paste.
      default:
        return false;
    }
  }
  return false;
}

// The item of a control of this module's pages by the fixed binding.
uint16_t PasswordFieldOfMethod(ULONG_PTR method) {
  // Maps the print method to its password edit. Job password and stored have their own fields;
  // save has its own, and every other value takes print-and-save.
  switch (method) {
    case kMethodJobPassword:
      return kControlJobPassword;
    case kMethodStored:
      return kControlStoredPassword;
    case kMethodSave:
      return kControlPasswordSave;
    default:
      return kControlPasswordPrintAndSave;
  }
}

// Only the job-password field has its own item. The stored, save and print-and-save fields all
// read and write kItemStoredPassword.
uint16_t ItemOfPasswordField(uint16_t controlId) {
  return controlId == kControlJobPassword ? kItemJobPassword : kItemStoredPassword;
}

// These are the four print-type password edits whose changes can mark the password as edited.
bool IsPasswordField(uint16_t controlId) {
  return controlId == kControlJobPassword || controlId == kControlStoredPassword ||
         controlId == kControlPasswordSave || controlId == kControlPasswordPrintAndSave;
}

// The text of an item into `text` (kTextChars); empty when it reads
// nothing.
void ReadItemText(SettingsContext* context, uint16_t item, WCHAR* text) {
  // text must hold kTextChars characters. A missing item or a failed read leaves it empty, and the
  // last slot is zeroed on every call so a full read stays terminated.
  text[0] = 0;
  SettingItem* row = FindItem(context, item);
  if (row == nullptr || GetItemString(context, row, text) == nullptr) text[0] = 0;
  text[kTextChars - 1] = 0;
}

// A missing item is skipped without a sign.
void EmptyItemText(SettingsContext* context, uint16_t item) {
  SettingItem* row = FindItem(context, item);
  if (row != nullptr) SetItemString(context, row, u"");
}

// An exact, case-sensitive comparison up to each terminator.
bool SameText(const WCHAR* a, const WCHAR* b) { return std::u16string_view(a) == std::u16string_view(b); }

// Gives the focus to the control of the dialog.
void FocusControl(SettingsContext* context, DialogRecord* dialog, uint16_t controlId) {
  // Nothing happens when the control has no window on the dialog.
  HWND window = FindControlWindowById(context, dialog, controlId);
  if (window != nullptr) SetFocus(window);
}

// A password field of the print-type page emptied and focused.
void EmptyAndFocusPassword(SettingsContext* context, DialogRecord* dialog, uint16_t controlId) {
  // The field's item is emptied before the focus moves there, so the password has to be typed
  // again.
  EmptyItemText(context, ItemOfPasswordField(controlId));
  FocusControl(context, dialog, controlId);
}

// The OK button's own rules: 1 when they refuse.
int OkRulesRefuse(SettingsContext* context, DialogRecord* dialog) {
  // This is 1 only when the OK control exists with a rule node and ApplyItemValue answers 1. A
  // page without those never refuses here.
  ControlRecord* ok = FindControlByCtrlId(context, dialog, IDOK);
  return ok != nullptr && ok->node != nullptr && ApplyItemValue(context, dialog, ok, 0, 0) == 1 ? 1 : 0;
}

// The string id of the message-table row of a message id; 0 without one.
uint16_t MessageStringId(SettingsContext* context, WPARAM messageId) {
  // The message id is cut to 16 bits before the lookup.
  NameTables tables = GetContextNameTables(context);
  const MessageEntry* row = FindMessage(&tables, static_cast<uint16_t>(messageId));
  return row != nullptr ? row->stringId : 0;
}

// This always answers 1. On the print-type page, a user-id message refusal sends the focus to the
// user id. Any other refusal there, including one with no string (0), empties and focuses the
// current method's password field. On the authentication page the focus follows the two auth
// messages.
LRESULT OnConflictRefused(SettingsContext* context, DialogRecord* dialog, WPARAM wParam) {
  uint16_t text = MessageStringId(context, wParam);
  if (dialog->dialogId == kDialogPrintType) {
    for (uint16_t id : kUserIdMessages) {
      if (text == id) {
        FocusControl(context, dialog, kControlUserId);
        return 1;
      }
    }
    EmptyAndFocusPassword(context, dialog, PasswordFieldOfMethod(GetItemValue(context, kItemPrnMethod)));
  } else if (dialog->dialogId == kDialogAuthentication) {
    if (text == kMessageAuthUserRefused) FocusControl(context, dialog, kControlAuthUser);
    if (text == kMessageAuthPasswordRefused) FocusControl(context, dialog, kControlAuthPassword);
  }
  return 1;
}

// ---- The print-type page's OK.

// The edited password confirmed in dialog 4005: 1 when the OK is refused.
int ConfirmPrintTypePassword(SettingsContext* context, DialogRecord* dialog) {
  // The confirmation runs only after an enabled password edit has changed its item; PrintTypePage
  // sets that bit. Without the bit, the OK passes here.
  if ((GetChangeBits(context) & kChangePrintTypePassword) == 0) return 0;
  uint16_t field = PasswordFieldOfMethod(GetItemValue(context, kItemPrnMethod));
  // The OK's own rules run first. A refusal from them keeps the change bit, so the next OK
  // confirms again.
  if (OkRulesRefuse(context, dialog) != 0) return 1;
  WCHAR password[kTextChars];
  ReadItemText(context, ItemOfPasswordField(field), password);
  // An empty password needs no confirmation. The confirm item is emptied so the dialog starts
  // blank. Cancel, or a different second entry, empties and focuses the password field and refuses
  // the OK.
  if (password[0] != 0) {
    EmptyItemText(context, kItemPasswordConfirm);
    int answer = OpenItemDialog(context, kItemDialogSingle, kDialogPasswordInput, dialog->window);
    if (answer == IDCANCEL) {
      EmptyAndFocusPassword(context, dialog, field);
      return 1;
    }
    WCHAR again[kTextChars];
    ReadItemText(context, kItemPasswordConfirm, again);
    if (!SameText(again, password)) {
      ShowWarningMessage(context, dialog->window, kMessagePasswordsDiffer);
      EmptyAndFocusPassword(context, dialog, field);
      return 1;
    }
  }
  // The bit is cleared only after the check passes, so every refusal above makes the next OK ask
  // again.
  ClearChangeBits(context, kChangePrintTypePassword);
  return 0;
}

// The job-merge name checked against its folder: 1 when the OK is refused.
int CheckJobMergeFile(SettingsContext* context, DialogRecord* dialog) {
  // An empty name passes, and a name with a forbidden character is refused. Otherwise the path is
  // folder, '\\', name, '.', extension, read from the printer's section of the settings ini. For
  // example, folder D:\Jobs, name report and the default kmp give D:\Jobs\report.kmp, and the OK
  // is refused if that file opens for reading.
  WCHAR name[kTextChars];
  ReadItemText(context, kItemMergeFileName, name);
  if (name[0] == 0) return 0;
  uint16_t message = 0;
  if (IsJobMergeNameValid(name) == 0) {
    message = kMessageMergeNameInvalid;
  } else {
    const WCHAR* printer = GetPrinterName(context);
    const WCHAR* ini = GetSettingsFilePath(context);
    WCHAR configured[MAX_PATH];
    WCHAR folder[MAX_PATH];
    WCHAR extension[MAX_PATH];
    ReadIniString(printer, u"DrvDefJobMergePath", kDefaultJobMergeFolder, configured, MAX_PATH, ini);
    ReadIniString(printer, u"DrvDefJobMergeFileExt", u"kmp", extension, MAX_PATH, ini);
    // A leading <OSDRIVE> or <OS> in the configured folder is replaced by the Windows drive or
    // directory.
    ExpandJobMergeFolder(configured, folder, MAX_PATH);
    std::u16string path(folder);
    path += u'\\';
    path += name;
    path += u'.';
    path += extension;
    if (CanReadFile(path.c_str()) != FALSE) message = kMessageMergeFileExists;
  }
  if (message == 0) return 0;
  ShowWarningMessage(context, dialog->window, message);
  FocusControl(context, dialog, kControlMergeName);
  return 1;
}

// The character set of the print-type texts: set when a field of the
// print method holds text.
void MarkPrintTypeCharset(SettingsContext* context) {
  // Only the chosen method's text fields count: owner and document for stored, merge name for job
  // merge, and document for hold, save and print-and-save. Other methods return at once. Each
  // non-empty field sets kItemCharSet.
  ULONG_PTR method = GetItemValue(context, kItemPrnMethod);
  uint16_t items[2] = {};
  switch (method) {
    case kMethodStored:
      items[0] = kItemOwnerName;
      items[1] = kItemDocumentName;
      break;
    case kMethodJobMerge:
      items[0] = kItemMergeFileName;
      break;
    case kMethodHold:
    case kMethodSave:
    case kMethodPrintAndSave:
      items[0] = kItemDocumentName;
      break;
    default:
      return;
  }
  WCHAR text[kTextChars];
  for (uint16_t item : items) {
    // A zero slot means there is no second item.
    if (item == 0) continue;
    ReadItemText(context, item, text);
    if (text[0] != 0) SetAuthCharsetItem(context, kItemCharSet);
  }
}

LRESULT OnPrintTypeOk(SettingsContext* context, DialogRecord* dialog) {
  // The order is password confirmation, then the merge-file check (only for job merge), then the
  // character set. A refusal at either check answers 1 and skips the rest.
  if (ConfirmPrintTypePassword(context, dialog) != 0) return 1;
  if (GetItemValue(context, kItemPrnMethod) == kMethodJobMerge && CheckJobMergeFile(context, dialog) != 0) return 1;
  MarkPrintTypeCharset(context);
  return 0;
}

LRESULT PrintTypePage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam) {
  // Only WM_COMMAND is handled. A page-level Cancel drops the password change bit, so a later OK
  // does not ask for confirmation.
  if (message != WM_COMMAND) return 0;
  if (control == nullptr) {
    if (LOWORD(wParam) == IDOK) return OnPrintTypeOk(context, dialog);
    if (LOWORD(wParam) == IDCANCEL) ClearChangeBits(context, kChangePrintTypePassword);
    return 0;
  }
  // Only the four password edits are taken, and only for their own EN_CHANGE or EN_UPDATE. Both
  // codes dispatch the text and answer 1.
  if (!IsPasswordField(control->controlId) || LOWORD(wParam) != control->controlId) return 0;
  UINT code = HIWORD(wParam);
  if (code != EN_CHANGE && code != EN_UPDATE) return 0;
  DispatchItemCommand(context, dialog, control, wParam, lParam);
  SettingItem* row = GetControlItemRow(context, control);
  // The change bit is set only when the edit's item row carries a write state and the edit is
  // enabled, so a disabled field never starts a confirmation.
  bool changed = row != nullptr && (row->stateGroup & kStateWriteMask) != 0;
  bool enabled = (control->state & kControlDisabledMask) == 0;
  if (changed && enabled) AddChangeBits(context, kChangePrintTypePassword);
  return 1;
}

// ---- The advanced page.

// The network key refused at the apply: emptied, focused when the page is
// the sheet's current one, and the page kept.
LRESULT RefuseNetworkKey(SettingsContext* context, DialogRecord* dialog) {
  // The key item is emptied. The focus moves only when this page is the one showing. The page
  // being shown is refreshed, or this one when it cannot be found. PSNRET_INVALID_NOCHANGEPAGE
  // tells the sheet the apply failed and keeps the page.
  EmptyItemText(context, kItemAuthNetworkKey);
  HWND sheet = dialog->window != nullptr ? GetParent(dialog->window) : nullptr;
  HWND current = sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
  if (current != nullptr && current == dialog->window) FocusControl(context, dialog, kControlNetworkKey);
  DialogRecord* shown = current != nullptr ? FindPageByWindow(context, current) : nullptr;
  RefreshDialogItems(context, shown != nullptr ? shown : dialog, 0);
  if (dialog->window != nullptr) SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
  return 1;
}

LRESULT OnAdvancedApply(SettingsContext* context, DialogRecord* dialog) {
  // A refusal by the page's rules keeps the page the same way but leaves the key untouched.
  if (DialogRulesRefuse(context, dialog) != 0) {
    HWND sheet = dialog->window != nullptr ? GetParent(dialog->window) : nullptr;
    HWND current = sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
    DialogRecord* shown = current != nullptr ? FindPageByWindow(context, current) : nullptr;
    RefreshDialogItems(context, shown != nullptr ? shown : dialog, 0);
    if (dialog->window != nullptr) SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    return 1;
  }
  // 0 is PSNRET_NOERROR. It is set before the confirmation, so a passed check lets the apply go
  // on.
  if (dialog->window != nullptr) SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, 0);
  WCHAR key[kTextChars];
  ReadItemText(context, kItemAuthNetworkKey, key);
  // The key is confirmed only when auth mode and secure mode are both on and the key is not empty.
  // The confirm item starts empty.
  if (GetItemValue(context, kItemPrnFuncAuthMode) != 0 && GetItemValue(context, kItemPrnFuncAuthSecureMode) != 0 &&
      key[0] != 0) {
    EmptyItemText(context, kItemChkAuthNetworkKey);
    int answer = OpenItemDialog(context, kItemDialogSingle, kDialogNetworkKeyInput, dialog->window);
    if (answer == IDCANCEL) return RefuseNetworkKey(context, dialog);
    WCHAR again[kTextChars];
    ReadItemText(context, kItemChkAuthNetworkKey, again);
    if (!SameText(again, key)) {
      ShowWarningMessage(context, dialog->window, kMessageNetworkKeysDiffer);
      return RefuseNetworkKey(context, dialog);
    }
  }
  // The bit is cleared only when the apply passes; a refusal keeps it so the next apply checks
  // again.
  ClearChangeBits(context, kChangeNetworkKeyTouched);
  return 0;
}

LRESULT AdvancedPage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                     WPARAM wParam, LPARAM lParam) {
  // Every page notification hides the hint window. Cancel (PSN_RESET) drops the touched bit, and
  // Apply is checked only while that bit is set.
  if (control == nullptr) {
    if (message != WM_NOTIFY || lParam == 0) return 0;
    HideHintWindow(context);
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == PSN_RESET) {
      ClearChangeBits(context, kChangeNetworkKeyTouched);
      return 0;
    }
    if (header->code == PSN_APPLY && (GetChangeBits(context) & kChangeNetworkKeyTouched) != 0) {
      return OnAdvancedApply(context, dialog);
    }
    return 0;
  }
  if (control->controlId == kControlNetworkKey) {
    // Merely focusing the key field sets the touched bit, so the next apply confirms the key even
    // if it was not edited.
    if (message == WM_SETFOCUS) {
      AddChangeBits(context, kChangeNetworkKeyTouched);
      return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == control->controlId &&
        (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == EN_UPDATE)) {
      DispatchItemCommand(context, dialog, control, wParam, lParam);
      return 1;
    }
    return 0;
  }
  // Other controls are treated as check boxes. The command is dispatched, answering 1, only when
  // the box state and the item's option index disagree: ticked with index 0, or clear with index
  // 1. A matching state answers 0.
  if (message != WM_COMMAND || LOWORD(wParam) != control->controlId || dialog->window == nullptr) return 0;
  bool ticked = IsDlgButtonChecked(dialog->window, control->controlId) == BST_CHECKED;
  ULONG_PTR index = GetControlItemOption(context, control);
  if ((ticked && index == 0) || (!ticked && index == 1)) {
    DispatchItemCommand(context, dialog, control, wParam, lParam);
    return 1;
  }
  return 0;
}

// ---- The authentication page's OK.

LRESULT OnAuthenticationOk(SettingsContext* context, DialogRecord* dialog) {
  if (OkRulesRefuse(context, dialog) != 0) return 1;
  WCHAR password[kTextChars];
  ReadItemText(context, kItemAuthPassword, password);
  // Cancel and a different second entry are both refused: the password is emptied and focused,
  // with the warning shown only for a difference. The second entry is read even after Cancel, and
  // then ignored.
  if (GetItemValue(context, kItemPrnFuncAuthMode) != 0 && password[0] != 0) {
    EmptyItemText(context, kItemChkAuthPassword);
    int answer = OpenItemDialog(context, kItemDialogSingle, kDialogAuthPasswordInput, dialog->window);
    WCHAR again[kTextChars];
    ReadItemText(context, kItemChkAuthPassword, again);
    if (answer == IDCANCEL || !SameText(again, password)) {
      if (answer != IDCANCEL) ShowWarningMessage(context, dialog->window, kMessageAuthPasswordsDiffer);
      EmptyItemText(context, kItemAuthPassword);
      FocusControl(context, dialog, kControlAuthPassword);
      return 1;
    }
  }
  // The filled bits tell which of the name and password hold text. All job-control writes below
  // sit between StartJobControlIfEnabled and EndJobControlIfEnabled.
  uint16_t filled = CheckUserInfoStrings(context, kUserInfoName | kUserInfoPassword);
  StartJobControlIfEnabled(context);
  if ((filled & kUserInfoName) != 0) {
    WriteJobControlValuesIfEnabled(context, kJobMaskAuthUserName);
    SetAuthCharsetItems(context, 1);
  } else {
    // Without a name, the drop-name command is sent and the name item is emptied.
    SendJobControlCommand(context, kJobCommandDropUserName);
    EmptyItemText(context, kItemAuthUserName);
  }
  if ((filled & kUserInfoPassword) != 0) {
    WriteJobControlValuesIfEnabled(context, kJobMaskAuthPassword);
    SetAuthCharsetItems(context, 2);
  } else {
    // An empty password is still written after its item is emptied, so the job values carry the
    // empty password.
    EmptyItemText(context, kItemAuthPassword);
    WriteJobControlValuesIfEnabled(context, kJobMaskAuthPassword);
  }
  EndJobControlIfEnabled(context);
  return 0;
}

}  // namespace

// An answer of 1 swallows the typed character. Name fields refuse only '"'. The billing code takes
// letters, digits, '-', backspace and 127. The network keys take ASCII 32 to 126 and backspace, so
// a tab is refused. The auth fields refuse anything above 0xFFFF and leave the rest to
// IsValidInputChar. Other controls accept everything.
int IsTypedCharRefused(uint16_t controlId, uint32_t character) {
  switch (controlId) {
    case kControlOwner:
    case kControlDocument:
    case kControlMergeName:
    case kControlNameHold:
    case kControlNameSave:
    case kControlNamePrintAndSave:
      return character == '"' ? 1 : 0;
    case kControlBillingCode:
      return IsLetterOrDigit(character) || character == VK_BACK || character == '-' || character == 127 ? 0 : 1;
    case kControlNetworkKey:
    case kControlConfirmNetworkKey:
      return (character >= 32 && character <= 126) || character == VK_BACK ? 0 : 1;
    case kControlAuthUser:
      return character <= 0xFFFF && IsValidInputChar(static_cast<uint16_t>(character), kInputKindText) != 0 ? 0 : 1;
    case kControlAuthPassword:
    case kControlConfirmAuthPassword:
      return character <= 0xFFFF && IsValidInputChar(static_cast<uint16_t>(character), kInputKindPlain) != 0 ? 0 : 1;
    default:
      return 0;
  }
}

// Unlisted controls and refuse-all fields are answered without opening the clipboard. If the
// clipboard cannot be opened, holds no CF_TEXT or cannot be locked, the paste goes through (0).
int IsPasteRefused(uint16_t controlId) {
  const PasteField* field = nullptr;
  for (const PasteField& row : kPasteFields) {
    if (row.controlId == controlId) field = &row;
  }
  if (field == nullptr) return 0;
  if (field->rule == PasteRule::kRefuseAll) return 1;
  OpenedClipboard clipboard;
  if (!clipboard.open()) return 0;
  HANDLE data = GetClipboardData(CF_TEXT);
  if (data == nullptr) return 0;
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(data));
  if (bytes == nullptr) return 0;
  // The text ends at its terminator or at the end of the block, whichever
  // comes first; only the field's share of it is tested.
  size_t size = GlobalSize(data);
  size_t length = 0;
  while (length < size && bytes[length] != 0) ++length;
  // Only the first min(length, limit) bytes are judged. For the user id (limit 8), "ab12cdef99"
  // tests "ab12cdef" and passes, while "ab-1" is refused at '-'.
  int count = length < static_cast<size_t>(field->limit) ? static_cast<int>(length) : field->limit;
  bool refused = PastedBytesRefused(bytes, count, field->rule);
  // The block is unlocked after the scan, and the clipboard closes when clipboard leaves scope.
  GlobalUnlock(data);
  return refused ? 1 : 0;
}

// A null name counts as valid (1). Any character of kMergeNameForbidden makes the name invalid, so
// "a/b" gives 0.
int IsJobMergeNameValid(const WCHAR* name) {
  if (name == nullptr) return 1;
  return std::u16string_view(name).find_first_of(kMergeNameForbidden) == std::u16string_view::npos ? 1 : 0;
}

// Answers 1 with the expanded folder in out. It answers 0, with out left empty, when configured is
// null, the Windows directory cannot be read whole, or the result plus its terminator exceeds
// capacity.
int ExpandJobMergeFolder(const WCHAR* configured, WCHAR* out, int capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = 0;
  if (configured == nullptr) return 0;
  constexpr std::u16string_view kOsDrive = u"<OSDRIVE>";
  constexpr std::u16string_view kOs = u"<OS>";
  std::u16string_view text(configured);
  std::u16string result;
  // Only ASCII a to z in the configured text is upper-cased, so "<osdrive>" matches; the prefixes
  // are already upper case.
  auto startsWith = [&text](std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      WCHAR a = text[i];
      WCHAR b = prefix[i];
      if (a >= u'a' && a <= u'z') a = static_cast<WCHAR>(a - u'a' + u'A');
      if (a != b) return false;
    }
    return true;
  };
  if (startsWith(kOsDrive) || startsWith(kOs)) {
    bool drive = startsWith(kOsDrive);
    WCHAR windows[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    std::u16string_view folder(windows, length);
    // With the Windows directory C:\Windows, "<OSDRIVE>\Merge" becomes C:\Merge from the first two
    // characters, and "<OS>\Merge" becomes C:\Windows\Merge.
    result = drive ? folder.substr(0, 2) : folder;
    result += text.substr(drive ? kOsDrive.size() : kOs.size());
  } else {
    result = text;
  }
  if (result.size() + 1 > static_cast<size_t>(capacity)) return 0;
  result.copy(out, result.size());
  out[result.size()] = 0;
  return 1;
}

// Reached for refused conflicts on any general page and for every message of the six job-type
// pages. The conflict, typed-character and paste filters run before the page is told apart, so
// they cover every page sent here.
LRESULT JobTypePageHandler(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return 0;
  if (message == UM_CONFLICTREFUSED) return OnConflictRefused(context, dialog, wParam);
  if (control != nullptr && message == WM_CHAR) return IsTypedCharRefused(control->controlId, static_cast<uint32_t>(wParam));
  if (control != nullptr && message == WM_PASTE) return IsPasteRefused(control->controlId);
  switch (dialog->dialogId) {
    case kDialogPrintType:
      return PrintTypePage(context, dialog, control, message, wParam, lParam);
    case kDialogUserCodeInput:
      if (control == nullptr && message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // The user-code OK asks for confirmation. Only IDNO refuses it (1); any other answer lets
        // it through.
        return OpenItemDialog(context, kItemDialogSingle, kDialogUserCodeConfirm, dialog->window) == IDNO ? 1 : 0;
      }
      return 0;
    case kDialogAdvanced:
      return AdvancedPage(context, dialog, control, message, wParam, lParam);
    case kDialogAuthentication:
      if (control == nullptr && message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        return OnAuthenticationOk(context, dialog);
      }
      return 0;
    default:
      return 0;
  }
}

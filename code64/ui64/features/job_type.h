// Job type, user code and authentication: the pages of feature module 9
// that say who prints and how the job is held at the printer. The print-
// type page (user id, owner and document names, passwords, billing code,
// job-merge file), the user-code input with its confirmation, the advanced
// page's authentication and network-key switches and the authentication
// page; which characters each text field lets the user type or paste; the
// confirmation dialogs of passwords and keys and where the focus goes
// after a refused message.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Pages and dialogs.
constexpr uint16_t kDialogPrintType = 1019;           // XPD_IDD_DIALOG_PRINTTYPE
constexpr uint16_t kDialogUserCodeInput = 1027;       // XPD_IDD_DIALOG_USERCODE_INPUT
constexpr uint16_t kDialogUserCodeConfirm = 1028;     // XPD_IDD_DIALOG_USERCODE_CONFIRMATION
constexpr uint16_t kDialogPasswordInput = 4005;       // XPD_IDD_DIALOG_PASSWORD_INPUT
constexpr uint16_t kDialogAdvanced = 4019;            // XPD_IDD_ADVANCED
constexpr uint16_t kDialogAuthPasswordInput = 4020;   // XPD_IDD_DIALOG_ATPASSWORD_INPUT
constexpr uint16_t kDialogNetworkKeyInput = 4021;     // XPD_IDD_DIALOG_NETWORK_KEY_INPUT
constexpr uint16_t kDialogAuthentication = 4022;      // XPD_IDD_DIALOG_AUTHENTICATION

// Text fields.
constexpr uint16_t kControlUserId = 2241;             // XPD_IDC_PRINTTYPE_EDIT_USERID
constexpr uint16_t kControlMergeName = 2243;          // XPD_IDC_PRINTTYPE_EDIT_NAME
constexpr uint16_t kControlJobPassword = 2245;        // XPD_IDC_PRINTTYPE_EDIT_PASSWORD
constexpr uint16_t kControlOwner = 2423;              // XPD_IDC_PRINTTYPE_EDIT_OWNER
constexpr uint16_t kControlConfirmPassword = 2527;    // XPD_IDC_PASSWORD_INPUT_EDIT_PASSWORD
constexpr uint16_t kControlDocument = 2532;           // XPD_IDC_PRINTTYPE_EDIT_DOCUMENT
constexpr uint16_t kControlStoredPassword = 2533;     // XPD_IDC_PRINTTYPE_EDIT_PASSWORD_STORED
constexpr uint16_t kControlAuthSwitch = 2985;         // XPD_IDC_ADVANCED_CHOICE_AUTHENTICATION
constexpr uint16_t kControlNetworkSwitch = 2986;      // XPD_IDC_ADVANCED_CHOICE_NETWORK
constexpr uint16_t kControlNetworkKey = 2988;         // XPD_IDC_ADVANCED_EDIT_NETWORK_KEY
constexpr uint16_t kControlConfirmAuthPassword = 2996;  // XPD_IDC_ATPASSWORD_INPUT_EDIT_PASSWORD
constexpr uint16_t kControlConfirmNetworkKey = 2999;  // XPD_IDC_NETWORK_KEY_INPUT_EDIT_KEY
constexpr uint16_t kControlAuthUser = 3003;           // XPD_IDC_AUTHENTICATION_EDIT_USER
constexpr uint16_t kControlAuthPassword = 3006;       // XPD_IDC_AUTHENTICATION_EDIT_PASSWORD
constexpr uint16_t kControlNameHold = 3058;           // XPD_IDC_PRINTTYPE_EDIT_NAME_HOLD
constexpr uint16_t kControlNameSave = 3059;           // XPD_IDC_PRINTTYPE_EDIT_NAME_SAVE
constexpr uint16_t kControlPasswordSave = 3060;       // XPD_IDC_PRINTTYPE_EDIT_PASSWORD_SAVE
constexpr uint16_t kControlNamePrintAndSave = 3107;   // XPD_IDC_PRINTTYPE_EDIT_NAME_PRINT_AND_SAVE
constexpr uint16_t kControlPasswordPrintAndSave = 3108;  // XPD_IDC_PRINTTYPE_EDIT_PASSWORD_PRINT_AND_SAVE
constexpr uint16_t kControlBillingCode = 3235;        // XPD_IDC_PRINTTYPE_EDIT_BILLINGCODE

// Change-word bits: a print-type password was edited; the network key
// field had the focus.
constexpr uint32_t kChangePrintTypePassword = 0x8000000;
constexpr uint32_t kChangeNetworkKeyTouched = 0x400000;

// Messages.
constexpr uint16_t kMessagePasswordsDiffer = 10034;
constexpr uint16_t kMessageMergeFileExists = 10050;
constexpr uint16_t kMessageMergeNameInvalid = 10051;
constexpr uint16_t kMessageAuthPasswordsDiffer = 12013;
constexpr uint16_t kMessageNetworkKeysDiffer = 12014;

// The job-merge folder when the settings ini names none.
inline constexpr char16_t kDefaultJobMergeFolder[] = u"<OS>\\Temp\\Kmp";

// 1 when the character typed into the text field is swallowed: '"' in
// the owner, document and job-merge names; anything but letters, digits,
// '-', DEL and backspace in the billing code; anything outside 32 to 126
// but backspace in the network key and its confirmation; the authentication
// user name by input kind 1, its password and confirmation by kind 2.
// Other fields: 0.
int IsTypedCharRefused(uint16_t controlId, uint32_t character);
// 1 when a paste into the text field is swallowed, judged on the first
// bytes of the clipboard's text (as many as the field holds): the user id
// takes letters and digits, the billing code letters, digits and '-', the
// names any text without '"' (a double-byte character passes whole), the
// authentication user name only single-byte characters of input kind 1;
// every paste into a password or key field is swallowed. 0 for other
// fields, and when the clipboard cannot be opened or holds no text. The
// clipboard is closed again on every path.
int IsPasteRefused(uint16_t controlId);

// The job-merge folder from its configured form into `out` (`capacity`
// characters): "<OS>" at the start stands for the Windows folder,
// "<OSDRIVE>" for its first two characters; any other text as written.
// 1, or 0 (out empty) when the result does not fit.
int ExpandJobMergeFolder(const WCHAR* configured, WCHAR* out, int capacity);
// 1 when the job-merge name holds none of \ / : ; , * ? " < > |.
int IsJobMergeNameValid(const WCHAR* name);

// The pages of this module that deal with the job type and authentication
// (1019, 1027, 4019, 4022): 1 when the message is handled, else 0. A
// refused message (UM_CONFLICTREFUSED) moves the focus as the page needs.
LRESULT JobTypePageHandler(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam);

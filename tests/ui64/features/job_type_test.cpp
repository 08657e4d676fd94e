// Job type, user code and authentication, over the sample printer and the
// package's UI resource module (its print-type, confirmation and
// authentication dialogs), the clipboard under code page 932:
// - Typed characters: one row per field and character (table); '"' into
//   the owner swallowed, into the authentication password kept. Row 9 of
//   the module table carries the filter: WM_CHAR of the owner field goes
//   through the dialog events to it.
// - Pastes: only the field's share of the clipboard is judged, a double-
//   byte character passes whole in the names and fails in the user id,
//   billing code and authentication user name, bytes of 0x80 and above
//   fail in the user name, every paste into a password or key is
//   swallowed; no clipboard text lets the paste pass; the clipboard is
//   closed again.
// - The print-type page's OK: the password confirmed (differing: message
//   10034, emptied, focused, page open; equal: the edit bit cleared;
//   cancelled: emptied), the job-merge folder's "<OS>" and "<OSDRIVE>"
//   forms, a forbidden name (10051) and an existing file (10050), the
//   character set set only for a filled field of the print method.
// - A refused message on the print-type page focuses the user id or
//   empties and focuses the print method's password.
// - The advanced page's apply confirms the network key (12014, emptied,
//   the page kept); the authentication OK confirms the password (12013)
//   and hands the user name and password to job control, or drops them.
// - The user-code input stays open when its confirmation says No.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/item_ids.h"
#include "items/items.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/dialog_engine_fixture.h"
#include "support/job_control_double.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/languages.h"
#include "system/printer_names.h"
#include "ui64/features/general_pages.h"
#include "ui64/features/job_type.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/dialog_procs.h"
#include "win/commctrl.h"
#include "win/files.h"
#include "win/user.h"

namespace job_type_test {

class JobType : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    standin::SetProfileValue("acp", "932");
    standin::ClearMessageBoxJournal();
  }
  void TearDown() override {
    standin::ClearClipboard();
    standin::SetProfileValue("acp", "1252");
    DialogEngineTest::TearDown();
  }

  void SetText(uint16_t item, const std::u16string& text) { SetItemString(context_, FindItem(context_, item), text.c_str()); }
  std::u16string Text(uint16_t item) {
    WCHAR text[1025] = {};
    GetItemString(context_, FindItem(context_, item), text);
    return text;
  }
  // The steps of a confirmation dialog: the text typed again into its
  // field, then OK.
  std::vector<standin::UiStep> Confirm(uint16_t field, const std::string& text) {
    return {standin::UiStepOf("type", {std::to_string(field), text}), standin::UiStepOf("ok", {})};
  }
  LRESULT Ok(uint16_t dialogId) {
    return GeneralPageHandler(context_, Dialog(dialogId), nullptr, WM_COMMAND, IDOK, 0);
  }
  std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> texts;
    for (const standin::MessageBoxRecord& box : standin::MessageBoxJournal()) texts.push_back(box.text);
    return texts;
  }
  bool BoxShows(const std::u16string& part) {
    for (const std::u16string& text : Boxes()) {
      if (text.find(part) != std::u16string::npos) return true;
    }
    return false;
  }
  HWND Field(HWND dialog, int id) { return GetDlgItem(dialog, id); }
};

TEST_F(JobType, TypedCharacters) {
  struct Case {
    const char* name;
    uint16_t control;
    uint32_t character;
    int swallowed;
  };
  const Case cases[] = {
      {"quote into the owner", kControlOwner, '"', 1},
      {"letter into the owner", kControlOwner, 'a', 0},
      {"quote into the job-merge name", kControlMergeName, '"', 1},
      {"quote into the document name to save", kControlNameSave, '"', 1},
      {"quote into the authentication password", kControlAuthPassword, '"', 0},
      {"quote into its confirmation", kControlConfirmAuthPassword, '"', 0},
      {"control byte into the authentication password", kControlAuthPassword, 7, 1},
      {"quote into the authentication user", kControlAuthUser, '"', 1},
      {"letter into the authentication user", kControlAuthUser, 'u', 0},
      {"backspace into the authentication user", kControlAuthUser, VK_BACK, 0},
      {"digit into the billing code", kControlBillingCode, '7', 0},
      {"capital into the billing code", kControlBillingCode, 'Q', 0},
      {"hyphen into the billing code", kControlBillingCode, '-', 0},
      {"DEL into the billing code", kControlBillingCode, 127, 0},
      {"backspace into the billing code", kControlBillingCode, VK_BACK, 0},
      {"underscore into the billing code", kControlBillingCode, '_', 1},
      {"blank into the billing code", kControlBillingCode, ' ', 1},
      {"blank into the network key", kControlNetworkKey, ' ', 0},
      {"tilde into the network key", kControlNetworkKey, '~', 0},
      {"DEL into the network key", kControlNetworkKey, 127, 1},
      {"backspace into the key's confirmation", kControlConfirmNetworkKey, VK_BACK, 0},
      {"accented letter into the key's confirmation", kControlConfirmNetworkKey, 0xE9, 1},
      {"hyphen into the user id (not filtered here)", kControlUserId, '-', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTypedCharRefused(c.control, c.character), c.swallowed) << c.name;
}

TEST_F(JobType, RowNineFiltersTheOwnerFieldThroughTheDialogEvents) {
  ASSERT_EQ(ModuleRow(9).dialog, JobTypeDialogProc);
  ControlRecord* owner = Control(kDialogPrintType, kControlOwner);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(DispatchDialogEvent(context_, Dialog(kDialogPrintType), owner, WM_CHAR, '"', 0), 1);
  EXPECT_EQ(DispatchDialogEvent(context_, Dialog(kDialogPrintType), owner, WM_CHAR, 'x', 0), 0);
  // The library's events and notifications still answer through row 9.
  EXPECT_EQ(ModuleRow(9).event(context_, 329, nullptr), 1);
  uint64_t block[2] = {0, 0};
  EXPECT_EQ(ModuleRow(9).notify(context_, 21, block, nullptr), 1);
  EXPECT_EQ(block[0], 1u);
}

TEST_F(JobType, Pastes) {
  struct Case {
    const char* name;
    uint16_t control;
    std::string clipboard;
    int swallowed;
  };
  const Case cases[] = {
      {"letters and digits into the user id", kControlUserId, "ab12CD", 0},
      {"a hyphen in the user id", kControlUserId, "ab-12", 1},
      {"20 letters: only the first 8 bytes are tested", kControlUserId, "abcdefgh-_-_-_-_-_-_", 0},
      {"a double-byte character in the user id", kControlUserId, "a\x82\xa0", 1},
      {"letters, digits and hyphens into the billing code", kControlBillingCode, "AB-12-z", 0},
      {"an underscore in the billing code", kControlBillingCode, "AB_12", 1},
      {"a double-byte character in the owner passes whole", kControlOwner, "\x82\"x", 0},
      {"a quote in the owner", kControlOwner, "ab\"", 1},
      {"a lead byte as the owner's last tested byte ends the scan", kControlOwner,
       std::string(15, 'a') + "\x82\"", 0},
      {"a quote past the document name's 17 bytes", kControlDocument, std::string(17, 'd') + "\"", 0},
      {"a quote in the job-merge name", kControlMergeName, "m\"", 1},
      {"letters into the authentication user", kControlAuthUser, "user01", 0},
      {"a byte of 0x80 or above into the authentication user", kControlAuthUser, "ab\xa1", 1},
      {"a quote into the authentication user", kControlAuthUser, "a\"b", 1},
      {"anything into the job password", kControlJobPassword, "abc", 1},
      {"anything into the stored password", kControlStoredPassword, "abc", 1},
      {"anything into the password to save", kControlPasswordSave, "abc", 1},
      {"anything into the print-and-save password", kControlPasswordPrintAndSave, "abc", 1},
      {"anything into the network key", kControlNetworkKey, "abc", 1},
      {"anything into the authentication password", kControlAuthPassword, "abc", 1},
      {"a field without a filter", 2999, "\"", 0},
  };
  for (const Case& c : cases) {
    standin::SetClipboardText(c.clipboard);
    EXPECT_EQ(IsPasteRefused(c.control), c.swallowed) << c.name;
    // Closed again: it opens now.
    ASSERT_TRUE(OpenClipboard(nullptr)) << c.name;
    CloseClipboard();
  }
  standin::ClearClipboard();
  EXPECT_EQ(IsPasteRefused(kControlUserId), 0) << "no text on the clipboard";
  standin::SetClipboardText("a-b");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(IsPasteRefused(kControlUserId), 0) << "the clipboard held by another";
  CloseClipboard();
  // The user id of the initial-settings page and the disk limit's paste.
  EXPECT_EQ(GeneralPageHandler(context_, Dialog(1010), Control(1010, kControlUserId), WM_PASTE, 0, 0), 0);
  DialogRecord diskLimit = {};
  diskLimit.dialogId = kDialogDiskLimit;
  ControlRecord field = {};
  field.controlId = kControlDiskLimit;
  EXPECT_EQ(GeneralPageHandler(context_, &diskLimit, &field, WM_PASTE, 0, 0), 1);
}

TEST_F(JobType, PrintTypePasswordIsConfirmed) {
  HWND page = OpenDialog(kDialogPrintType);
  SetItemValue(context_, kItemPrnMethod, 1);

  // Typed differently: message 10034, the password emptied and focused.
  SetText(kItemJobPassword, u"secret");
  AddChangeBits(context_, kChangePrintTypePassword);
  standin::SetUiScript(Confirm(kControlConfirmPassword, "secreX"));
  EXPECT_EQ(Ok(kDialogPrintType), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_TRUE(BoxShows(u"The passwords do not match")) << "message 10034";
  EXPECT_EQ(Text(kItemJobPassword), u"");
  EXPECT_EQ(GetFocus(), Field(page, kControlJobPassword));
  EXPECT_NE(GetChangeBits(context_) & kChangePrintTypePassword, 0u);

  // Cancelled: emptied as well.
  SetText(kItemJobPassword, u"secret");
  standin::SetUiScript({});
  EXPECT_EQ(Ok(kDialogPrintType), 1);
  EXPECT_EQ(Text(kItemJobPassword), u"");

  // Typed equally: the bit is cleared and the page closes.
  SetText(kItemJobPassword, u"secret");
  standin::SetUiScript(Confirm(kControlConfirmPassword, "secret"));
  EXPECT_EQ(Ok(kDialogPrintType), 0);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(Text(kItemJobPassword), u"secret");
  EXPECT_EQ(GetChangeBits(context_) & kChangePrintTypePassword, 0u);
  EXPECT_EQ(Boxes().size(), 1u);

  // Cancel of the page drops the bit.
  AddChangeBits(context_, kChangePrintTypePassword);
  EXPECT_EQ(GeneralPageHandler(context_, Dialog(kDialogPrintType), nullptr, WM_COMMAND, IDCANCEL, 0), 0);
  EXPECT_EQ(GetChangeBits(context_) & kChangePrintTypePassword, 0u);
}

TEST_F(JobType, JobMergeFolderForms) {
  WCHAR windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  std::u16string win = windows;
  ASSERT_GE(win.size(), 2u);
  struct Case {
    const char* name;
    std::u16string configured;
    std::u16string expected;
  };
  const Case cases[] = {
      {"the default", kDefaultJobMergeFolder, win + u"\\Temp\\Kmp"},
      {"the Windows drive", u"<OSDRIVE>\\jobs", win.substr(0, 2) + u"\\jobs"},
      {"the Windows folder in small letters", u"<os>\\x", win + u"\\x"},
      {"a folder as written", u"D:\\merge", u"D:\\merge"},
  };
  for (const Case& c : cases) {
    WCHAR out[MAX_PATH] = {};
    EXPECT_EQ(ExpandJobMergeFolder(c.configured.c_str(), out, MAX_PATH), 1) << c.name;
    EXPECT_EQ(std::u16string(out), c.expected) << c.name;
  }
  WCHAR small[8] = {u'x'};
  EXPECT_EQ(ExpandJobMergeFolder(u"<OS>\\Temp\\Kmp", small, 8), 0);
  EXPECT_EQ(small[0], 0);
  for (const char16_t* bad : {u"a\\b", u"a/b", u"a:b", u"a;b", u"a,b", u"a*b", u"a?b", u"a\"b", u"a<b", u"a>b", u"a|b"}) {
    EXPECT_EQ(IsJobMergeNameValid(bad), 0) << std::string(bad, bad + 3);
  }
  EXPECT_EQ(IsJobMergeNameValid(u"job merge-1.x"), 1);
}

TEST_F(JobType, JobMergeNameIsCheckedAtOk) {
  HWND page = OpenDialog(kDialogPrintType);
  SetItemValue(context_, kItemPrnMethod, 5);
  std::u16string ini = GetSettingsFilePath(context_);
  CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
  WriteIniString(GetPrinterName(context_), u"DrvDefJobMergePath", u"<OSDRIVE>\\jobs", ini.c_str());
  WCHAR windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  std::u16string folder = std::u16string(windows, 2) + u"\\jobs";
  CreateDirectoryW(folder.c_str(), nullptr);
  HANDLE file = CreateFileW((folder + u"\\taken.kmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  SetText(kItemMergeFileName, u"a:b");
  EXPECT_EQ(Ok(kDialogPrintType), 1);
  EXPECT_TRUE(BoxShows(u"cannot hold any of these characters")) << "message 10051";
  EXPECT_EQ(GetFocus(), Field(page, kControlMergeName));

  standin::ClearMessageBoxJournal();
  SetText(kItemMergeFileName, u"taken");
  EXPECT_EQ(Ok(kDialogPrintType), 1);
  EXPECT_TRUE(BoxShows(u"exists already")) << "message 10050: the file in the Windows drive's jobs folder";

  standin::ClearMessageBoxJournal();
  SetItemValue(context_, kItemCharSet, 0);
  SetText(kItemMergeFileName, u"fresh");
  EXPECT_EQ(Ok(kDialogPrintType), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(GetItemValue(context_, kItemCharSet), GetAnsiCharsetCode());
}

TEST_F(JobType, CharacterSetFollowsTheFieldOfThePrintMethod) {
  OpenDialog(kDialogPrintType);
  SetItemValue(context_, kItemPrnMethod, 9);
  SetItemValue(context_, kItemCharSet, 0);
  SetText(kItemDocumentName, u"");
  EXPECT_EQ(Ok(kDialogPrintType), 0);
  EXPECT_EQ(GetItemValue(context_, kItemCharSet), 0u) << "an empty document name leaves it";
  SetText(kItemDocumentName, u"report");
  EXPECT_EQ(Ok(kDialogPrintType), 0);
  EXPECT_EQ(GetItemValue(context_, kItemCharSet), GetAnsiCharsetCode());
  ASSERT_NE(GetAnsiCharsetCode(), 0u);
}

TEST_F(JobType, RefusedMessagesMoveTheFocus) {
  HWND page = OpenDialog(kDialogPrintType);
  // Message 444 shows string 12025, a user-id message.
  EXPECT_EQ(GeneralPageHandler(context_, Dialog(kDialogPrintType), nullptr, UM_CONFLICTREFUSED, 444, 0), 1);
  EXPECT_EQ(GetFocus(), Field(page, kControlUserId));
  // Message 445 shows string 10048: the stored print's password.
  SetItemValue(context_, kItemPrnMethod, 3);
  SetText(kItemStoredPassword, u"pw");
  EXPECT_EQ(GeneralPageHandler(context_, Dialog(kDialogPrintType), nullptr, UM_CONFLICTREFUSED, 445, 0), 1);
  EXPECT_EQ(Text(kItemStoredPassword), u"");
  EXPECT_EQ(GetFocus(), Field(page, kControlStoredPassword));
}

TEST_F(JobType, NetworkKeyIsConfirmedAtTheApply) {
  HWND page = OpenPage(kDialogAdvanced);
  SetItemValue(context_, kItemPrnFuncAuthMode, 1);
  SetItemValue(context_, kItemPrnFuncAuthSecureMode, 1);
  NMHDR apply = {};
  apply.hwndFrom = GetParent(page);
  apply.code = PSN_APPLY;
  auto notify = [&] {
    return GeneralPageHandler(context_, Dialog(kDialogAdvanced), nullptr, WM_NOTIFY, 0,
                              reinterpret_cast<LPARAM>(&apply));
  };

  SetText(kItemAuthNetworkKey, u"key1");
  AddChangeBits(context_, kChangeNetworkKeyTouched);
  standin::SetUiScript(Confirm(kControlConfirmNetworkKey, "key2"));
  EXPECT_EQ(notify(), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), PSNRET_INVALID_NOCHANGEPAGE);
  EXPECT_TRUE(BoxShows(u"The network keys do not match")) << "message 12014";
  EXPECT_EQ(Text(kItemAuthNetworkKey), u"");

  SetText(kItemAuthNetworkKey, u"key1");
  standin::SetUiScript(Confirm(kControlConfirmNetworkKey, "key1"));
  EXPECT_EQ(notify(), 0);
  EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 0);
  EXPECT_EQ(GetChangeBits(context_) & kChangeNetworkKeyTouched, 0u);
  EXPECT_EQ(Text(kItemAuthNetworkKey), u"key1");

  // The key's field taking the focus arms the confirmation; without it the
  // apply asks nothing.
  EXPECT_EQ(notify(), 0);
  EXPECT_EQ(GeneralPageHandler(context_, Dialog(kDialogAdvanced), Control(kDialogAdvanced, kControlNetworkKey),
                               WM_SETFOCUS, 0, 0),
            0);
  EXPECT_NE(GetChangeBits(context_) & kChangeNetworkKeyTouched, 0u);
}

TEST_F(JobType, AuthenticationOkConfirmsAndHandsTheValuesToJobControl) {
  jobcontroldouble::ScriptedJobControl jobControl(world_->root());
  OpenDialog(kDialogAuthentication);
  SetItemValue(context_, kItemPrnFuncAuthMode, 1);

  SetText(kItemAuthUserName, u"alice");
  SetText(kItemAuthPassword, u"pass");
  standin::SetUiScript(Confirm(kControlConfirmAuthPassword, "pasX"));
  EXPECT_EQ(Ok(kDialogAuthentication), 1);
  EXPECT_TRUE(BoxShows(u"The authentication passwords do not match")) << "message 12013";
  EXPECT_EQ(Text(kItemAuthPassword), u"");
  EXPECT_TRUE(jobControl.Calls("SetValue ").empty());

  SetText(kItemAuthPassword, u"pass");
  standin::SetUiScript(Confirm(kControlConfirmAuthPassword, "pass"));
  EXPECT_EQ(Ok(kDialogAuthentication), 0);
  EXPECT_EQ(jobControl.Calls("SetValue 9 ").size(), 1u) << "mask 0x800";
  EXPECT_EQ(jobControl.Calls("SetValue 10 ").size(), 1u) << "mask 0x1000";
  EXPECT_TRUE(jobControl.Calls("Command ").empty());

  // An empty user name is dropped: command 9, the item emptied.
  jobControl.ClearLog();
  SetText(kItemAuthUserName, u"");
  SetText(kItemAuthPassword, u"");
  EXPECT_EQ(Ok(kDialogAuthentication), 0);
  EXPECT_EQ(jobControl.Calls("Command "), (std::vector<std::string>{"Command 9"}));
  EXPECT_TRUE(jobControl.Calls("SetValue 9 ").empty());
  EXPECT_EQ(Text(kItemAuthUserName), u"");
}

TEST_F(JobType, UserCodeInputStaysOpenWhenTheConfirmationSaysNo) {
  OpenDialog(kDialogUserCodeInput);
  standin::SetUiScript({standin::UiStepOf("click", {"7"})});
  EXPECT_EQ(Ok(kDialogUserCodeInput), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  standin::SetUiScript({standin::UiStepOf("click", {"6"})});
  EXPECT_EQ(Ok(kDialogUserCodeInput), 0);
  EXPECT_EQ(standin::UiScriptFailure(), "");
}

}  // namespace job_type_test

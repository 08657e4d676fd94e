// Resource messages, system errors and the progress window, against the
// journal of the stand-in's message boxes:
// - Requests on a module of test texts (table): numbers in three places,
//   count 9 passing the first number only, a string in two places, no
//   arguments, prefix and suffix around the message, caption by id or the
//   printer name; rejected requests show nothing and answer 0.
// - A 5,000-character string fills its one place (the formatter's own
//   tests cut it at a buffer's end); a failed allocation answers 0, shows
//   nothing and leaks nothing.
// - The thin callers: icon and buttons, the box's answer, a null owner
//   becomes the active window, while ShowResourceMessage keeps it null.
// - Without the UI resource module: an empty box captioned with the
//   printer name, and no progress window; without dialog 4006 in it, no
//   progress window but the text loaded.
// - With the package's module: the progress window titled with the printer
//   name and showing text 7001, destroyed by CloseProgressDialog; a system
//   error's text with the warning icon, none for an unknown code.
#include <gtest/gtest.h>

#include <string>

#include "standin/core.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/messages.h"
#include "win/windows.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace messages_test {

constexpr char kTestModule[] = "UITESTMS.DLL";
constexpr char kPackageModule[] = "ZTAEC1US.DLL";
constexpr uint16_t kThreeNumbers = 100;  // "%d, %d and %d"
constexpr uint16_t kTwoStrings = 101;    // "%s %s"
constexpr uint16_t kPlain = 102;         // "Plain text"
constexpr uint16_t kCaption = 103;       // "Caption Text"

using MessagesTest = uiservices::UiServicesTest<kTestModule>;
using PackageMessagesTest = uiservices::UiServicesTest<kPackageModule>;

standin::MessageBoxRecord OnlyBox() {
  auto journal = standin::MessageBoxJournal();
  EXPECT_EQ(journal.size(), 1u);
  standin::ClearMessageBoxJournal();
  return journal.empty() ? standin::MessageBoxRecord{} : journal[0];
}

TEST_F(MessagesTest, RequestsAgainstTheJournal) {
  const uint16_t numbers[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    const char* name;
    MessageRequest request;
    const char16_t* text;
    const char16_t* caption;
  } cases[] = {
      {"three numbers", {kThreeNumbers, 0, 0x30, 0, nullptr, 2, 3, numbers, nullptr}, u"1, 2 and 3",
       uiservices::kPrinterName},
      {"count 9 passes the first", {kThreeNumbers, 0, 0, 0, nullptr, 2, 9, numbers, nullptr}, u"1,  and ",
       uiservices::kPrinterName},
      {"one string", {kTwoStrings, kCaption, 0, 0, nullptr, 1, 0, u"abc", nullptr}, u"abc ", u"Caption Text"},
      {"no arguments", {kThreeNumbers, 0, 0, 0, nullptr, 1, 0, nullptr, nullptr}, u"%d, %d and %d",
       uiservices::kPrinterName},
      {"prefix and suffix", {kPlain, 0, 0, 0, u"Before", 0, 0, nullptr, u"After"},
       u"Before\r\n\r\nPlain text\r\n\r\nAfter\r\n\r\n", uiservices::kPrinterName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowResourceMessage(context_, &c.request, nullptr), IDOK) << c.name;
    standin::MessageBoxRecord box = OnlyBox();
    EXPECT_EQ(box.text, c.text) << c.name;
    EXPECT_EQ(box.caption, c.caption) << c.name;
    EXPECT_EQ(box.owner, nullptr) << c.name;
    EXPECT_EQ(box.style, static_cast<UINT>(c.request.styleA | c.request.styleB)) << c.name;
  }
  MessageRequest rejected[] = {
      {kThreeNumbers, 0, 0, 0, nullptr, 2, 0, numbers, nullptr},  // kind 2, count 0
      {kThreeNumbers, 0, 0, 0, nullptr, 0, 3, numbers, nullptr},  // arguments without a kind
  };
  for (const MessageRequest& r : rejected) EXPECT_EQ(ShowResourceMessage(context_, &r, nullptr), 0);
  EXPECT_EQ(ShowResourceMessage(context_, nullptr, nullptr), 0);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
}

TEST_F(MessagesTest, LongStringIsCutAndFailuresLeaveNothing) {
  std::u16string big(5000, u'x');
  MessageRequest request = {kTwoStrings, 0, 0, 0, nullptr, 1, 0, big.c_str(), nullptr};
  ShowResourceMessage(context_, &request, nullptr);
  // (5000 + 1) characters for the argument and 1024 spare, less the
  // terminator.
  // The string fills its one place; the second place has no argument.
  EXPECT_EQ(OnlyBox().text, big + u" ");

  size_t live = standin::LiveAllocations();
  for (int n = 0; n < 3; ++n) {
    standin::FailAllocationAfter(n);
    EXPECT_EQ(ShowResourceMessage(context_, &request, nullptr), 0) << n;
    standin::FailAllocationAfter(-1);
  }
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
  EXPECT_EQ(standin::LiveAllocations(), live);
}

TEST_F(MessagesTest, ThinCallers) {
  HWND active = CreateWindowExW(0, u"Sheet", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(active);
  HWND owner = CreateWindowExW(0, u"Owner", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  standin::QueueMessageBoxAnswer(IDCANCEL);
  struct Case {
    const char* name;
    int answer;
    HWND owner;
    UINT style;
    const char16_t* text;
  } cases[] = {
      {"warning", ShowWarningMessage(context_, nullptr, kPlain), active, MB_ICONWARNING | MB_OK, u"Plain text"},
      {"question", ShowWarningQuestion(context_, owner, kPlain), owner, MB_ICONWARNING | MB_OKCANCEL, u"Plain text"},
      {"with a string", ShowMessageWithArgs(context_, nullptr, kTwoStrings, u"name"), active, MB_ICONWARNING,
       u"name "},
      {"styled", ShowMessageStyled(context_, nullptr, kPlain, MB_ICONINFORMATION, MB_YESNO), active,
       MB_ICONINFORMATION | MB_YESNO, u"Plain text"},
  };
  auto journal = standin::MessageBoxJournal();
  ASSERT_EQ(journal.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(journal[i].owner, cases[i].owner) << cases[i].name;
    EXPECT_EQ(journal[i].style, cases[i].style) << cases[i].name;
    EXPECT_EQ(journal[i].text, cases[i].text) << cases[i].name;
    // The queued answer goes to the first box; the others answer their
    // style's first button.
    EXPECT_EQ(cases[i].answer, i == 0 ? IDCANCEL : i == 3 ? IDYES : IDOK) << cases[i].name;
  }
  standin::ClearMessageBoxJournal();
  MessageRequest request = {kPlain, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr};
  ShowResourceMessage(context_, &request, nullptr);
  EXPECT_EQ(OnlyBox().owner, nullptr);
  DestroyWindow(owner);
  DestroyWindow(active);
}

TEST_F(MessagesTest, WithoutTheResourceModule) {
  standin::SetModuleMissing("ZTAEC1US.DLL", true);
  SettingsContext* context = OpenPrinterContextEx(printer_, printer_, nullptr, uiservices::kOpenFlags, kModeSheets);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(ShowWarningMessage(context, nullptr, kPlain), IDOK);
  standin::MessageBoxRecord box = OnlyBox();
  EXPECT_EQ(box.text, u"");
  EXPECT_EQ(box.caption, uiservices::kPrinterName);
  size_t windows = standin::LiveWindows();
  EXPECT_EQ(ShowProgressDialog(context, nullptr, 7001), nullptr);
  EXPECT_EQ(standin::LiveWindows(), windows);
  EXPECT_EQ(std::u16string(context->work->textBuffer), u"");
  CloseSettingsContextEx(context, kCloseFree);
  standin::SetModuleMissing("ZTAEC1US.DLL", false);
}

TEST_F(MessagesTest, ProgressWithoutItsDialogTemplate) {
  // The test module has the texts but no dialog 4006.
  size_t windows = standin::LiveWindows();
  EXPECT_EQ(ShowProgressDialog(context_, nullptr, kPlain), nullptr);
  EXPECT_EQ(standin::LiveWindows(), windows);
  EXPECT_EQ(std::u16string(context_->work->textBuffer), u"Plain text");
  EXPECT_FALSE(CloseProgressDialog(nullptr, nullptr));
}

TEST_F(PackageMessagesTest, ProgressWindow) {
  HWND active = CreateWindowExW(0, u"Sheet", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(active);
  HWND progress = ShowProgressDialog(context_, nullptr, 7001);
  ASSERT_NE(progress, nullptr);
  WCHAR text[128] = {};
  GetWindowTextW(progress, text, 128);
  EXPECT_EQ(std::u16string(text), uiservices::kPrinterName);
  GetDlgItemTextW(progress, kProgressTextControl, text, 128);
  EXPECT_EQ(std::u16string(text), u"Communicating with the printer. Please wait...");
  EXPECT_EQ(std::u16string(context_->work->textBuffer), text);
  EXPECT_EQ(GetWindow(progress, GW_OWNER), active);
  EXPECT_TRUE(CloseProgressDialog(nullptr, progress));
  EXPECT_FALSE(IsWindow(progress));
  EXPECT_FALSE(CloseProgressDialog(nullptr, progress));
  DestroyWindow(active);
}

TEST_F(PackageMessagesTest, SystemErrors) {
  WCHAR* expected = nullptr;
  ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPWSTR>(&expected), 0, nullptr),
            0u);
  std::u16string systemText = expected;
  LocalFree(expected);
  size_t live = standin::LiveAllocations();
  EXPECT_EQ(ShowSystemErrorMessage(context_, ERROR_ACCESS_DENIED, nullptr), 1);
  standin::MessageBoxRecord box = OnlyBox();
  EXPECT_EQ(box.text, systemText);
  EXPECT_EQ(box.caption, uiservices::kPrinterName);
  EXPECT_EQ(box.style, MB_ICONWARNING);
  EXPECT_EQ(ShowSystemErrorMessage(context_, 0x7FFF1234, nullptr), 1);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
  EXPECT_EQ(standin::LiveAllocations(), live);
}

}  // namespace messages_test

// Headless windows and message boxes.
//  - A dialog made from a template of a resource module has the caption,
//    owner and items (ids, classes by ordinal or name, texts) the script
//    gave; its items' texts are set and read through the dialog; destroying
//    it destroys its items and takes the focus from them.
//  - Failures: a missing or malformed template, an owner that is no
//    window, an id no item has, a destroyed window.
//  - Message boxes are journalled as called and answered from the queue,
//    IDOK when it is empty; an owner that is no window gets no box.
//  - The focus and the active window belong to the thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "standin/loader.h"
#include "standin/user.h"
#include "standin/world.h"
#include "win/windows.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace user_windows_test {

HMODULE LoadSampleResources() {
  std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\RESSAMPL.DLL";
  if (!standin::InstallModule(std::string(TPLX_BIN_DIR) + "/RESSAMPL.DLL", path)) return nullptr;
  return LoadLibraryW(path.c_str());
}

std::u16string Text(HWND window) {
  WCHAR buffer[64] = {};
  GetWindowTextW(window, buffer, 64);
  return buffer;
}

TEST(UserWindows, DialogFromTemplate) {
  standin::TempWorld world;
  HMODULE module = LoadSampleResources();
  ASSERT_NE(module, nullptr);
  HWND owner = CreateWindowExW(0, u"Owner", u"Main", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(300), owner, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog), u"Sample Dialog");
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
  EXPECT_EQ(GetParent(dialog), nullptr);
  HWND first = GetDlgItem(dialog, 10);
  HWND second = GetDlgItem(dialog, 11);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetParent(first), dialog);
  EXPECT_EQ(GetDlgCtrlID(second), 11);
  EXPECT_EQ(standin::WindowClassName(first), u"Static");
  EXPECT_EQ(standin::WindowClassName(second), u"SampleClass");
  EXPECT_EQ(Text(second), u"Second");

  EXPECT_TRUE(SetDlgItemTextW(dialog, 10, u"Changed"));
  WCHAR cut[4] = {};
  EXPECT_EQ(GetDlgItemTextW(dialog, 10, cut, 4), 3u);
  EXPECT_EQ(std::u16string(cut), u"Cha");
  EXPECT_EQ(GetWindowTextLengthW(first), 7);

  EXPECT_EQ(SetFocus(second), nullptr);
  EXPECT_EQ(GetFocus(), second);
  EXPECT_TRUE(DestroyWindow(owner));  // the owned dialog and its items go too
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(GetFocus(), nullptr);
  FreeLibrary(module);
}

TEST(UserWindows, Failures) {
  standin::TempWorld world;
  HMODULE module = LoadSampleResources();
  ASSERT_NE(module, nullptr);
  HWND gone = CreateWindowExW(0, u"Gone", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(DestroyWindow(gone));
  struct Case {
    const char* name;
    LPCWSTR templateName;
    HWND owner;
    DWORD error;
  } cases[] = {
      {"missing template", MAKEINTRESOURCEW(999), nullptr, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"malformed template", MAKEINTRESOURCEW(301), nullptr, ERROR_INVALID_DATA},
      {"owner destroyed", MAKEINTRESOURCEW(300), gone, ERROR_INVALID_WINDOW_HANDLE},
  };
  size_t live = standin::LiveWindows();
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateDialogParamW(module, c.templateName, c.owner, nullptr, 0), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(standin::LiveWindows(), live);

  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(300), nullptr, nullptr, 0);
  EXPECT_EQ(GetDlgItem(dialog, 12), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
  EXPECT_FALSE(SetWindowTextW(gone, u"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SetFocus(gone), nullptr);
  EXPECT_FALSE(DestroyWindow(gone));
  EXPECT_EQ(CreateWindowExW(0, u"Child", u"", WS_CHILD, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DestroyWindow(dialog);
  FreeLibrary(module);
}

TEST(UserWindows, MessageBoxesAreJournalledAndAnswered) {
  standin::ClearMessageBoxJournal();
  HWND owner = CreateWindowExW(0, u"Owner", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  standin::QueueMessageBoxAnswer(IDCANCEL);
  standin::QueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(MessageBoxW(owner, u"first", u"Caption", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"second", nullptr, MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, u"Empty", MB_OK), IDOK);
  DestroyWindow(owner);
  EXPECT_EQ(MessageBoxW(owner, u"lost", u"Caption", MB_OK), 0);
  auto journal = standin::MessageBoxJournal();
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0].owner, owner);
  EXPECT_EQ(journal[0].text, u"first");
  EXPECT_EQ(journal[0].caption, u"Caption");
  EXPECT_EQ(journal[0].style, MB_OKCANCEL | MB_ICONWARNING);
  EXPECT_EQ(journal[1].caption, u"Error");
  EXPECT_EQ(journal[2].text, u"");
  standin::ClearMessageBoxJournal();
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
}

TEST(UserWindows, FocusAndActiveWindowBelongToTheThread) {
  HWND window = CreateWindowExW(0, u"Top", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SetActiveWindow(window), nullptr);
  SetFocus(window);
  HWND otherActive = window;
  HWND otherFocus = window;
  std::thread([&] {
    otherActive = GetActiveWindow();
    otherFocus = GetFocus();
  }).join();
  EXPECT_EQ(otherActive, nullptr);
  EXPECT_EQ(otherFocus, nullptr);
  EXPECT_EQ(GetActiveWindow(), window);
  DestroyWindow(window);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

}  // namespace user_windows_test

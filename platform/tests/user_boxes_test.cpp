// Message boxes, popup menus, help and themes as the UI script plays them:
//  - Box table: the script's answer, or the style's first button; an answer
//    the style does not offer fails the script at its line and the box
//    answers as cancelled. The box's loop handles queued messages with the
//    owner disabled; the journal holds text, caption, style and answer,
//    the text as the box was made with it, whatever the loop's messages do
//    to the caller's buffer; expect-box checks the boxes shown in order.
//  - Menu table: the script chooses a command (posted as WM_COMMAND to the
//    owner), none, or a greyed one (fails); TPM_RETURNCMD answers the
//    command instead. A menu template loads with its submenu, states and
//    separator; no menu is left alive after DestroyMenu.
//  - comctl32's DllGetVersion: 6.0, the profile's version, a bad record size.
//  - Help and themes: WinHelpW and the viewer's ordinal 15 are journalled,
//    a new world's class id of the viewer loads it, a missing viewer fails
//    to load; themes are off until the profile turns
//    them on, then DrawThemeBackground fills the clipped rectangle with the
//    button face.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "standin/core.h"
#include "standin/loader.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "standin/world.h"
#include "win/windows.h"

namespace user_boxes_test {

// Parses the script under the name "ui.txt", so a failure reads "ui.txt:N: ...". A parse error
// fails the running test through EXPECT_TRUE, but the function still returns the steps that were
// filled. Empty text gives no steps.
std::vector<standin::UiStep> Steps(const std::string& text) {
  std::vector<standin::UiStep> steps;
  std::string error;
  EXPECT_TRUE(standin::ParseUiScript(text, "ui.txt", &steps, &error)) << error;
  return steps;
}

// Records what the owner window saw: the wParam of each WM_COMMAND, in arrival order, and whether
// the owner was disabled when WM_USER reached it.
struct Commands {
  std::vector<WPARAM> received;
  bool ownerDisabled = false;
};
// OwnerProc is a plain callback, so it reaches the current test's record through this pointer.
// While the pointer is null, WM_COMMAND and WM_USER are ignored. Tests reset it to null before
// their Commands goes out of scope.
Commands* gCommands = nullptr;
// The caller's text buffer of a box, which a message handled while the box
// is up overwrites.
char16_t gBoxText[16] = u"Sure?";

// WM_USER+1 overwrites gBoxText. The view holds 6 characters, so copy writes only those 6. Index 6
// is still zero from the buffer's initializer, so the buffer then reads "Reused".
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1) std::u16string_view(u"Reused").copy(gBoxText, 7);
  if (message == WM_COMMAND && gCommands != nullptr) gCommands->received.push_back(wParam);
  if (message == WM_USER && gCommands != nullptr) gCommands->ownerDisabled = !IsWindowEnabled(hwnd);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Every test's owner is a visible 200x100 popup with no parent, and OwnerProc handles its
// messages.
HWND MakeOwner() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = u"BoxOwner";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, u"BoxOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

// Dispatches whatever is queued without waiting. It returns as soon as PeekMessageW finds nothing.
void RunQueued() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessageW(&msg);
}

// Each case parses its script, then appends a call that posts WM_USER and shows the box. The
// answer step is therefore in place before the box appears.
TEST(MessageBoxes, AnswerComesFromTheScriptOrTheFirstButton) {
  standin::TempWorld world;
  Commands commands;
  gCommands = &commands;
  HWND owner = MakeOwner();
  struct Case {
    const char* script;
    UINT style;
    int answer;
    const char* failure;  // empty: the script does not fail
  } cases[] = {
      {"answer NO", MB_YESNO | MB_ICONQUESTION, IDNO, ""},
      {"", MB_OKCANCEL, IDOK, ""},
      {"", MB_YESNOCANCEL, IDYES, ""},
      {"", MB_ABORTRETRYIGNORE, IDABORT, ""},
      {"answer retry", MB_RETRYCANCEL, IDRETRY, ""},
      {"answer YES", MB_OK, IDOK, "ui.txt:1: the message box \"Sure?\" has no YES button"},
      {"answer OK", MB_YESNO, IDNO, "ui.txt:1: the message box \"Sure?\" has no OK button"},
  };
  // The journal is cleared for each case, so the size check of one counts only this case's box.
  for (const Case& c : cases) {
    standin::ClearMessageBoxJournal();
    std::vector<standin::UiStep> steps = Steps(c.script);
    int answer = 0;
    steps.push_back(standin::UiCall([&] {
      // The message is posted, not sent, so only the box's own loop can dispatch it. That is how
      // ownerDisabled shows the owner was disabled while the box was up.
      PostMessageW(owner, WM_USER, 0, 0);
      answer = MessageBoxW(owner, u"Sure?", u"Caption", c.style);
    }));
    standin::SetUiScript(steps);
    // Reset here because the previous case left this flag true.
    commands.ownerDisabled = false;
    RunQueued();
    // Pumps messages until the script has no steps left. GetMessageW returning 0 also ends the
    // loop.
    while (standin::UiStepsLeft() > 0) {
      MSG msg;
      if (!GetMessageW(&msg, nullptr, 0, 0)) break;
      DispatchMessageW(&msg);
    }
    EXPECT_EQ(answer, c.answer) << c.script;
    EXPECT_EQ(standin::UiScriptFailure(), c.failure) << c.script;
    EXPECT_TRUE(commands.ownerDisabled) << c.script;
    // Once the box is gone, the owner must be enabled again.
    EXPECT_TRUE(IsWindowEnabled(owner)) << c.script;
    auto journal = standin::MessageBoxJournal();
    ASSERT_EQ(journal.size(), 1u) << c.script;
    EXPECT_EQ(journal[0].owner, owner);
    EXPECT_EQ(journal[0].text, u"Sure?");
    EXPECT_EQ(journal[0].caption, u"Caption");
    EXPECT_EQ(journal[0].style, c.style);
    EXPECT_EQ(journal[0].answer, c.answer);
  }
  // Cleared first so the check reads the error this call sets. The rejected style makes the box
  // return 0 rather than a button id.
  SetLastError(0);
  EXPECT_EQ(MessageBoxW(owner, u"bad", u"", 0x7), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DestroyWindow(owner);
  // `commands` dies with this scope, so the global must not keep pointing at it.
  gCommands = nullptr;
}

// The posted WM_USER+1 is dispatched by the box's loop and rewrites the caller's buffer while the
// box is up. The journal still holds "Sure?", so the box recorded its text when it was made. With
// no script, MB_OK answers its first button, IDOK.
TEST(MessageBoxes, TheJournalKeepsTheTextTheBoxWasMadeWith) {
  standin::TempWorld world;
  HWND owner = MakeOwner();
  standin::ClearMessageBoxJournal();
  PostMessageW(owner, WM_USER + 1, 0, 0);
  EXPECT_EQ(MessageBoxW(owner, gBoxText, u"Caption", MB_OK), IDOK);
  EXPECT_EQ(std::u16string(gBoxText), u"Reused");
  auto journal = standin::MessageBoxJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].text, u"Sure?");
  DestroyWindow(owner);
}

TEST(MessageBoxes, ExpectBoxChecksTheBoxesInOrderAndBeepsAreJournalled) {
  standin::TempWorld world;
  standin::ClearMessageBoxJournal();
  std::vector<standin::UiStep> steps;
  // This call comes before the parsed steps, yet error line numbers count only the parsed text.
  // "ui.txt:3" is therefore the third expect-box, which finds no third box.
  steps.push_back(standin::UiCall([] {
    MessageBoxW(nullptr, u"one", u"First", MB_OK);
    // A null caption is journalled as "Error", which the second expect-box checks.
    MessageBoxW(nullptr, u"two", nullptr, MB_OK);
    MessageBeep(MB_ICONWARNING);
  }));
  for (const standin::UiStep& s : Steps("expect-box one First\nexpect-box two Error\nexpect-box three")) {
    steps.push_back(s);
  }
  standin::SetUiScript(steps);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_EQ(standin::UiScriptFailure(), "ui.txt:3: expected a message box \"three\", none was shown");
  EXPECT_EQ(standin::BeepJournal(), std::vector<UINT>{MB_ICONWARNING});

  // This box is shown before any script is set. The expect-box that follows checks its journal
  // entry, and the failure names both captions.
  standin::ClearMessageBoxJournal();
  MessageBoxW(nullptr, u"one", u"First", MB_OK);
  standin::SetUiScript(Steps("expect-box one Other"));
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_EQ(standin::UiScriptFailure(),
            "ui.txt:1: expected the caption \"Other\" of the box \"one\", found \"First\"");
  standin::ClearMessageBoxJournal();
  // Clearing the message-box journal also empties the beep journal.
  EXPECT_TRUE(standin::BeepJournal().empty());
}

TEST(Menus, TheScriptChoosesTheCommand) {
  standin::TempWorld world;
  Commands commands;
  gCommands = &commands;
  HWND owner = MakeOwner();
  // Taken as a baseline, so the final count shows that DestroyMenu freed the menu.
  size_t menusBefore = standin::LiveMenus();
  HMENU menu = CreatePopupMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 20002, u"Keep"));
  ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 20003, u"Drop"));
  // EnableMenuItem answers the item's previous state: 0, enabled. Position 2 is "Drop" because the
  // separator holds position 1.
  EXPECT_EQ(EnableMenuItem(menu, 20003, MF_BYCOMMAND | MF_GRAYED), 0);
  EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), MF_GRAYED);
  // An id the menu does not hold answers -1.
  EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND | MF_GRAYED), -1);
  struct Case {
    const char* script;
    UINT flags;
    BOOL result;
    std::vector<WPARAM> commands;
    const char* failure;
  } cases[] = {
      {"menu 20002", 0, TRUE, {20002}, ""},
      {"menu 20002", TPM_RETURNCMD, 20002, {}, ""},
      {"menu 20003", 0, FALSE, {}, "ui.txt:1: the popup menu has no command 20003 to choose"},
      {"menu none", 0, FALSE, {}, ""},
      {"", 0, FALSE, {}, ""},
  };
  // Choosing 20002 without TPM_RETURNCMD returns TRUE and posts WM_COMMAND 20002 to the owner.
  // With TPM_RETURNCMD it returns 20002 and posts nothing. Choosing the greyed 20003 fails the
  // script and returns FALSE.
  for (const Case& c : cases) {
    commands.received.clear();
    standin::SetUiScript(Steps(c.script));
    EXPECT_EQ(TrackPopupMenu(menu, c.flags | TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr), c.result) << c.script;
    // The command is posted, so it reaches OwnerProc only when the queue is drained.
    RunQueued();
    EXPECT_EQ(commands.received, c.commands) << c.script;
    EXPECT_EQ(standin::UiScriptFailure(), c.failure) << c.script;
  }
  // With no owner window, the menu cannot be tracked.
  EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, nullptr, nullptr));
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  // A second destroy of the same handle fails with ERROR_INVALID_MENU_HANDLE.
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  EXPECT_EQ(standin::LiveMenus(), menusBefore);
  DestroyWindow(owner);
  gCommands = nullptr;
}

TEST(Menus, TemplateLoadsWithItsSubmenu) {
  standin::TempWorld world;
  std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\UIDIALOG.DLL";
  // The module file is copied into the world at the driver path, and then loaded from there.
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR "/UIDIALOG.DLL"), path));
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  size_t menusBefore = standin::LiveMenus();
  // Template 500 is a bar with one popup: a command 20001, a separator, and a greyed 20003.
  HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(500));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 3);
  EXPECT_EQ(GetMenuItemID(popup, 0), 20001u);
  EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION), MF_SEPARATOR);
  // MF_BYCOMMAND on the bar finds 20003 inside its submenu.
  EXPECT_EQ(GetMenuState(bar, 20003, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(popup, 0, MF_BYPOSITION | MF_GRAYED), 0);
  EXPECT_EQ(GetMenuState(popup, 20001, MF_BYCOMMAND), MF_GRAYED);
  // Two live menus: the bar and its popup. Destroying the bar frees both.
  EXPECT_EQ(standin::LiveMenus(), menusBefore + 2);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_EQ(standin::LiveMenus(), menusBefore);
  // A template id the module lacks loads no menu.
  EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(501)), nullptr);
  FreeLibrary(module);
}

TEST(HelpAndThemes, RequestsAreJournalledAndThemesFollowTheProfile) {
  standin::TempWorld world;
  standin::ClearMessageBoxJournal();
  HWND owner = MakeOwner();
  // Journalled with its file, command and data, and with viewer false.
  EXPECT_TRUE(WinHelpW(owner, u"C:\\help\\driver.hlp", HELP_CONTEXT, 42));
  HMODULE viewer = LoadLibraryW(u"hhctrl.ocx");
  ASSERT_NE(viewer, nullptr);
  using HtmlHelpProc = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  // The export is looked up by ordinal through MAKEINTRESOURCEA.
  auto htmlHelp = reinterpret_cast<HtmlHelpProc>(GetProcAddress(viewer, MAKEINTRESOURCEA(15)));
  ASSERT_NE(htmlHelp, nullptr);
  // Returns no window, yet the request is journalled with viewer true.
  EXPECT_EQ(htmlHelp(owner, u"driver.chm", 0x000F, 7), nullptr);
  FreeLibrary(viewer);
  auto help = standin::HelpJournal();
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0].file, u"C:\\help\\driver.hlp");
  EXPECT_EQ(help[0].command, HELP_CONTEXT);
  EXPECT_EQ(help[0].data, 42u);
  EXPECT_FALSE(help[0].viewer);
  EXPECT_EQ(help[1].owner, owner);
  EXPECT_EQ(help[1].file, u"driver.chm");
  EXPECT_TRUE(help[1].viewer);
  // A new world names the viewer under its class id; that path loads it.
  HKEY server = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", 0,
                          KEY_READ, &server),
            ERROR_SUCCESS);
  char16_t serverPath[260] = {};
  // The size is given in bytes, as RegQueryValueExW takes it: 260 char16_t is 520 bytes.
  DWORD size = sizeof serverPath;
  ASSERT_EQ(RegQueryValueExW(server, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(serverPath), &size),
            ERROR_SUCCESS);
  RegCloseKey(server);
  EXPECT_EQ(std::u16string(serverPath), u"C:\\Windows\\System32\\hhctrl.ocx");
  viewer = LoadLibraryW(serverPath);
  ASSERT_NE(viewer, nullptr);
  EXPECT_NE(GetProcAddress(viewer, MAKEINTRESOURCEA(15)), nullptr);
  FreeLibrary(viewer);
  // While marked missing, the viewer cannot be loaded. The mark is lifted straight after.
  standin::SetModuleMissing("hhctrl.ocx", true);
  EXPECT_EQ(LoadLibraryW(u"hhctrl.ocx"), nullptr);
  standin::SetModuleMissing("hhctrl.ocx", false);

  HMODULE theme = LoadLibraryW(u"UxTheme.DLL");
  ASSERT_NE(theme, nullptr);
  auto isActive = reinterpret_cast<BOOL(WINAPI*)()>(GetProcAddress(theme, "IsThemeActive"));
  auto open = reinterpret_cast<HANDLE(WINAPI*)(HWND, LPCWSTR)>(GetProcAddress(theme, "OpenThemeData"));
  auto close = reinterpret_cast<HRESULT(WINAPI*)(HANDLE)>(GetProcAddress(theme, "CloseThemeData"));
  auto draw = reinterpret_cast<HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*)>(
      GetProcAddress(theme, "DrawThemeBackground"));
  auto setTheme = reinterpret_cast<HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR)>(GetProcAddress(theme, "SetWindowTheme"));
  ASSERT_TRUE(isActive && open && close && draw && setTheme);
  // SetWindowTheme journals the window and both strings as given.
  EXPECT_EQ(setTheme(owner, u" ", u" "), S_OK);
  auto themes = standin::WindowThemeJournal();
  ASSERT_FALSE(themes.empty());
  EXPECT_EQ(themes.back().window, owner);
  EXPECT_EQ(themes.back().appName, u" ");
  EXPECT_EQ(themes.back().idList, u" ");
  // Themes stay off, and OpenThemeData answers null, until the profile sets "theme_active" to "1".
  EXPECT_FALSE(isActive());
  EXPECT_EQ(open(owner, u"Tab"), nullptr);

  standin::SetProfileValue("theme_active", "1");
  EXPECT_TRUE(isActive());
  HANDLE tab = open(owner, u"Tab");
  ASSERT_NE(tab, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT all{0, 0, 8, 8};
  // The bitmap is filled white first, so pixels the theme draw leaves untouched can be told apart
  // from drawn ones.
  FillRect(dc, &all, white);
  DeleteObject(white);
  RECT area{0, 0, 8, 8};
  RECT clip{2, 2, 4, 4};
  // The clip {2,2,4,4} excludes its right and bottom edges. Pixel (2,2) therefore takes the button
  // face, while (4,4) stays white.
  EXPECT_EQ(draw(tab, dc, 9, 0, &area, &clip), S_OK);
  EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 255, 255));
  EXPECT_EQ(close(tab), S_OK);
  // After CloseThemeData the handle is refused with E_HANDLE.
  EXPECT_EQ(draw(tab, dc, 9, 0, &area, nullptr), E_HANDLE);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  // No theme handles are left open.
  EXPECT_EQ(standin::OpenThemes(), 0u);
  FreeLibrary(theme);
  DestroyWindow(owner);
}

TEST(CommonControls, DllGetVersionFollowsTheProfile) {
  standin::TempWorld world;
  HMODULE comctl = LoadLibraryW(u"comctl32.dll");
  ASSERT_NE(comctl, nullptr);
  auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(comctl, "DllGetVersion"));
  ASSERT_NE(getVersion, nullptr);
  struct Case {
    const char* profile;  // null: unset
    DWORD major;
    DWORD minor;
  } cases[] = {{nullptr, 6, 0}, {"5.82", 5, 82}, {"6.10", 6, 10}, {"junk", 6, 0}};
  for (const Case& c : cases) {
    if (c.profile != nullptr) standin::SetProfileValue("comctl32_version", c.profile);
    DLLVERSIONINFO info{};
    info.cbSize = sizeof(info);
    EXPECT_EQ(getVersion(&info), S_OK);
    EXPECT_EQ(info.dwMajorVersion, c.major) << (c.profile ? c.profile : "unset");
    EXPECT_EQ(info.dwMinorVersion, c.minor) << (c.profile ? c.profile : "unset");
  }
  DLLVERSIONINFO shortInfo{};
  // 16 bytes is smaller than DLLVERSIONINFO, so the record size is rejected with E_INVALIDARG.
  shortInfo.cbSize = 16;
  EXPECT_EQ(getVersion(&shortInfo), E_INVALIDARG);
  FreeLibrary(comctl);
  // While comctl32.dll is marked missing, it cannot be loaded.
  standin::SetModuleMissing("comctl32.dll", true);
  EXPECT_EQ(LoadLibraryW(u"comctl32.dll"), nullptr);
  standin::SetModuleMissing("comctl32.dll", false);
}

}  // namespace user_boxes_test

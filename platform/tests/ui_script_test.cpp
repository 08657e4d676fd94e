// Dialogs and the UI script that plays their user:
//  - A dialog from a template has each control with the template's class,
//    style, extended style, rectangle (pixels, in the dialog's client area)
//    and text.
//  - Modal table: Enter, Escape, clicks, Tab, the ok and cancel steps and a
//    script that runs out end DialogBoxParamW with the button's id; a dialog that will not take
//    Cancel is ended all the same; a step naming no control fails with
//    "file:line: message". Every row's dialog hides its edit box at
//    WM_INITDIALOG and shows it again at a posted message, so the first step
//    (which expects it visible) shows posted messages are pumped first.
//  - EndDialog from a step: the owner is disabled while the loop runs and
//    enabled, and active, afterwards.
//  - Mouse sequences: a click and a right double click with Ctrl and Shift
//    give the hit test, WM_SETCURSOR and button messages Windows gives.
//  - A handler's own PeekMessage loop (auto-repeat) sees the release the
//    script makes while it runs, and WM_TIMER on the advanced clock.
//  - Errors of the text form; a loop that keeps asking dies at the limit,
//    and so does a window that never empties its update region.
//  - EndDialog from a step also shows the message result, the dialog's user
//    value and a message box answered by the script.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "standin/core.h"
#include "standin/loader.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "standin/world.h"
#include "win/windows.h"

namespace ui_script_test {

constexpr UINT kFitPage = 32774;
constexpr UINT kRepeatClick = 32770;

HMODULE LoadDialogs() {
  std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\UIDIALOG.DLL";
  if (!standin::InstallModule(std::string(TPLX_BIN_DIR "/UIDIALOG.DLL"), path)) return nullptr;
  return LoadLibraryW(path.c_str());
}

std::vector<standin::UiStep> Steps(const std::string& text) {
  std::vector<standin::UiStep> steps;
  std::string error;
  EXPECT_TRUE(standin::ParseUiScript(text, "ui.txt", &steps, &error)) << error;
  return steps;
}

TEST(UiScript, DialogFromTemplateHasEachControl) {
  standin::TempWorld world;
  HMODULE module = LoadDialogs();
  ASSERT_NE(module, nullptr);
  HWND owner = CreateWindowExW(0, u"Owner", u"", WS_POPUP, 50, 60, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(400), owner, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  EXPECT_EQ(origin.x, 60);  // the owner's client origin plus the template's place
  EXPECT_EQ(origin.y, 80);
  struct Control {
    int id;
    const char16_t* className;
    DWORD style;
    DWORD exStyle;
    RECT rect;
    const char16_t* text;
  } controls[] = {
      {100, u"Edit", 0x50810080, WS_EX_CLIENTEDGE, {10, 10, 130, 24}, u"Name"},
      {1, u"Button", 0x50010001, 0, {10, 70, 60, 84}, u"OK"},
      {2, u"Button", 0x50010000, 0, {70, 70, 120, 84}, u"Cancel"},
      {200, u"TestPicture", 0x50000000, 0, {140, 10, 180, 50}, u"Picture"},
  };
  for (const Control& c : controls) {
    HWND item = GetDlgItem(dialog, c.id);
    ASSERT_NE(item, nullptr) << c.id;
    WCHAR text[32] = {};
    GetClassNameW(item, text, 32);
    EXPECT_EQ(std::u16string(text), c.className) << c.id;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(item, GWL_STYLE)), c.style) << c.id;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(item, GWL_EXSTYLE)), c.exStyle) << c.id;
    RECT r{};
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.rect.left) << c.id;
    EXPECT_EQ(r.top, c.rect.top) << c.id;
    EXPECT_EQ(r.right, c.rect.right) << c.id;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.id;
    GetWindowTextW(item, text, 32);
    EXPECT_EQ(std::u16string(text), c.text) << c.id;
  }
  // The z-order of the controls is the template's order; SetWindowPos
  // moves one to the top.
  auto order = [dialog] {
    std::vector<int> ids;
    for (HWND h = GetTopWindow(dialog); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) ids.push_back(GetDlgCtrlID(h));
    return ids;
  };
  EXPECT_EQ(order(), (std::vector<int>{100, 1, 2, 200}));
  SetWindowPos(GetDlgItem(dialog, 200), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<int>{200, 100, 1, 2}));
  DestroyWindow(owner);
  FreeLibrary(module);
}

bool gStubborn = false;

INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ShowWindow(GetDlgItem(dialog, 100), SW_HIDE);
      PostMessageW(dialog, kFitPage, 0, 0);
      return TRUE;
    case kFitPage:
      ShowWindow(GetDlgItem(dialog, 100), SW_SHOW);
      return TRUE;
    case WM_USER + 5:  // answers through the message result
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 42);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == IDCANCEL && !gStubborn)) {
        EndDialog(dialog, LOWORD(wParam));
      }
      return TRUE;
    default:
      return FALSE;
  }
}

TEST(UiScript, ModalDialogEndsAsTheUserChose) {
  standin::TempWorld world;
  HMODULE module = LoadDialogs();
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* name;
    const char* script;
    bool stubborn;
    INT_PTR result;
    const char* failure;
  } cases[] = {
      {"Enter presses the default button", "expect 100 visible\nkey ENTER\n", false, IDOK, ""},
      {"Escape cancels", "key ESCAPE", false, IDCANCEL, ""},
      {"a click on OK", "click 1", false, IDOK, ""},
      {"a click on the text Cancel", "click text=Cancel", false, IDCANCEL, ""},
      {"Tab twice reaches Cancel, Enter presses it", "key TAB\nkey TAB\nexpect 2 focused\nkey ENTER", false,
       IDCANCEL, ""},
      {"Shift+Tab goes back round to Cancel", "key TAB shift\nkey SPACE", false, IDCANCEL, ""},
      {"no steps: Cancel", "", false, IDCANCEL, ""},
      {"no steps and Cancel refused: ended anyway", "", true, IDCANCEL, ""},
      {"an unknown control fails and cancels", "# comment\n\nclick 999\nkey ENTER", false, IDCANCEL,
       "ui.txt:3: no control 999 in the active dialog"},
      {"a failed expectation", "expect 100 text \"Other\"", false, IDCANCEL,
       "ui.txt:1: expected text \"Other\" of 100, found \"Name\""},
      {"the ok step presses OK", "ok", false, IDOK, ""},
      {"the cancel step presses Cancel", "cancel", false, IDCANCEL, ""},
      {"the help step finds no Help button", "help", false, IDCANCEL,
       "ui.txt:1: no Help button in the active dialog"},
  };
  size_t live = standin::LiveWindows();
  for (const Case& c : cases) {
    gStubborn = c.stubborn;
    standin::SetUiScript(Steps(c.script));
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(400), nullptr, TestDialogProc, 0), c.result) << c.name;
    EXPECT_EQ(standin::UiScriptFailure(), c.failure) << c.name;
    EXPECT_EQ(standin::LiveWindows(), live) << c.name;
  }
  gStubborn = false;
  FreeLibrary(module);
}

TEST(UiScript, EndDialogEndsTheLoopAndEnablesTheOwner) {
  standin::TempWorld world;
  HMODULE module = LoadDialogs();
  ASSERT_NE(module, nullptr);
  HWND owner = CreateWindowExW(0, u"Owner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                               nullptr);
  bool ownerWasDisabled = false;
  LRESULT answer = 0;
  LONG_PTR user = 0;
  int boxAnswer = 0;
  standin::ClearMessageBoxJournal();
  std::vector<standin::UiStep> steps = Steps("answer NO");
  steps.push_back(standin::UiCall([&] {
    HWND dialog = GetActiveWindow();
    ownerWasDisabled = !IsWindowEnabled(owner);
    answer = SendMessageW(dialog, WM_USER + 5, 0, 0);
    SetWindowLongPtrW(dialog, DWLP_USER, 77);
    user = GetWindowLongPtrW(dialog, DWLP_USER);
    boxAnswer = MessageBoxW(dialog, u"Sure?", u"Test", MB_YESNO);
    EndDialog(dialog, 2);
  }));
  standin::SetUiScript(steps);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(400), owner, TestDialogProc, 0), 2);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(user, 77);
  EXPECT_EQ(boxAnswer, IDNO);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(999), owner, TestDialogProc, 0), -1);
  DestroyWindow(owner);
  FreeLibrary(module);
}

void RunUntilScriptEnds() {
  MSG msg;
  for (int guard = 0; guard < 1000 && GetMessageW(&msg, nullptr, 0, 0); ++guard) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

TEST(UiScript, MouseStepsMakeWindowsSequences) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ProbeClass";
  RegisterClassExW(&wc);
  HWND probe = CreateWindowExW(0, u"ProbeClass", u"", WS_POPUP | WS_VISIBLE, 300, 300, 100, 50, nullptr, nullptr,
                               nullptr, nullptr);
  auto isMouse = [](UINT m) { return m == WM_NCHITTEST || m == WM_SETCURSOR || (m >= 0x200 && m <= 0x20E); };
  struct Case {
    const char* name;
    const char* script;
    std::vector<UINT> messages;
    WPARAM lastDownKeys;
  } cases[] = {
      {"click",
       "click class=ProbeClass",
       {WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP},
       MK_LBUTTON},
      {"right double click with Ctrl and Shift",
       "rdblclick class=ProbeClass ctrl shift",
       {WM_NCHITTEST, WM_SETCURSOR, WM_RBUTTONDOWN, WM_NCHITTEST, WM_SETCURSOR, WM_RBUTTONUP, WM_NCHITTEST,
        WM_SETCURSOR, WM_RBUTTONDBLCLK, WM_NCHITTEST, WM_SETCURSOR, WM_RBUTTONUP},
       MK_RBUTTON | MK_CONTROL | MK_SHIFT},
  };
  for (const Case& c : cases) {
    standin::SetUiScript(Steps("hover class=ProbeClass"));
    RunUntilScriptEnds();
    standin::ClearMessageJournal();
    standin::JournalMessages(probe);
    standin::SetUiScript(Steps(c.script));
    RunUntilScriptEnds();
    std::vector<UINT> seen;
    WPARAM keys = 0;
    for (const auto& e : standin::MessageJournal()) {
      if (!isMouse(e.message)) continue;
      seen.push_back(e.message);
      if (e.message == WM_LBUTTONDOWN || e.message == WM_RBUTTONDBLCLK) keys = e.wParam;
    }
    EXPECT_EQ(seen, c.messages) << c.name;
    EXPECT_EQ(keys, c.lastDownKeys) << c.name;
    EXPECT_EQ(standin::UiScriptFailure(), "") << c.name;
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 350);
  EXPECT_EQ(cursor.y, 325);
  standin::ClearMessageJournal();
  DestroyWindow(probe);
}

int gRepeats = 0;

// An auto-repeat button: the press starts a loop of its own that steps on
// each 100 ms timer tick and ends at the release's message.
LRESULT CALLBACK RepeatProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      PostMessageW(hwnd, kRepeatClick, 1, 0);
      return 0;
    case WM_LBUTTONUP:
      PostMessageW(hwnd, kRepeatClick, 0, 0);
      return 0;
    case kRepeatClick: {
      if (wParam == 0) return 0;
      ++gRepeats;
      SetTimer(hwnd, 2, 100, nullptr);
      for (;;) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
        if (msg.message == kRepeatClick) break;
        if (msg.message == WM_TIMER && msg.hwnd == hwnd) {
          ++gRepeats;
          continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      KillTimer(hwnd, 2);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

TEST(UiScript, HandlerLoopSeesTheScriptsRelease) {
  standin::SetTick(1000);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RepeatProc;
  wc.lpszClassName = u"RepeatProbe";
  RegisterClassExW(&wc);
  HWND button = CreateWindowExW(0, u"RepeatProbe", u"", WS_POPUP | WS_VISIBLE, 10, 10, 40, 20, nullptr, nullptr,
                                nullptr, nullptr);
  gRepeats = 0;
  standin::SetUiScript(Steps("press class=RepeatProbe\nadvance 100\nadvance 100\nadvance 50\nrelease\n"));
  RunUntilScriptEnds();
  EXPECT_EQ(gRepeats, 3);  // at the press, then at 100 and 200 ms
  EXPECT_EQ(standin::UiStepsLeft(), 0u);
  DestroyWindow(button);
  standin::UseRealClock();
}

TEST(UiScript, TextFormErrors) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"unknown step", "click 1\nfrob 2\n", "steps.ui:2: unknown step \"frob\""},
      {"missing words", "advance\n", "steps.ui:1: wrong number of words for advance"},
      {"unclosed quote", "\n\nchars \"abc\n", "steps.ui:3: unclosed quote"},
  };
  for (const Case& c : cases) {
    std::vector<standin::UiStep> steps;
    std::string error;
    EXPECT_FALSE(standin::ParseUiScript(c.text, "steps.ui", &steps, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_TRUE(steps.empty()) << c.name;
  }
  // Run-time errors name the step's place too.
  standin::SetUiScript(Steps("key NOSUCHKEY\nadvance 5"));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(standin::UiScriptFailure(), "ui.txt:1: unknown key \"NOSUCHKEY\"");
  EXPECT_EQ(standin::UiStepsLeft(), 0u);
}

TEST(UiScriptDeathTest, LoopThatKeepsAskingFailsAtTheLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        CreateWindowExW(0, u"Hung", u"Waiting", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        standin::SetUiScript({});
        standin::SetUiStepLimit(20);
        for (;;) {
          MSG msg;
          if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
      },
      "step limit of 20");
  EXPECT_DEATH(
      {
        standin::TempWorld world;
        HMODULE module = LoadDialogs();
        std::function<void()> again;
        again = [&again] { standin::AddUiSteps({standin::UiCall(again)}); };
        standin::SetUiScript({standin::UiCall(again)});
        standin::SetUiStepLimit(30);
        DialogBoxParamW(module, MAKEINTRESOURCEW(400), nullptr, TestDialogProc, 0);
      },
      "step limit of 30(.|\n)*#32770");
  EXPECT_DEATH(
      {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
          return m == WM_PAINT ? 0 : DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = u"NeverPaints";
        RegisterClassExW(&wc);
        CreateWindowExW(0, u"NeverPaints", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                        nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
      },
      "WM_PAINT");
}

}  // namespace ui_script_test

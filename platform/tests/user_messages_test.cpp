// Headless messages, timers, focus and geometry:
//  - Queue table: filtered PM_NOREMOVE peeks find their message and leave
//    the order alone; posted messages come in posting order, WM_PAINT after
//    them and only for windows with an update region.
//  - Timer table on the world clock: not before the due time, once at it,
//    and once per retrieval after a long jump.
//  - Subclassing: the new procedure sees every message first (sent,
//    dispatched, and the ones the system sends itself) and CallWindowProcW
//    reaches the original.
//  - Focus: WM_KILLFOCUS to the old window before WM_SETFOCUS to the new;
//    capture routes the script's mouse input until released.
//  - Painting: a parent's erase gives the children it covers their
//    WM_PAINT again, unless the parent clips its children.
//  - Geometry: a captioned window's client area, child rectangles in
//    screen and client pixels, MapWindowPoints, the taskbar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "standin/core.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "win/windows.h"

namespace user_messages_test {

HWND MakeTop(int x, int y, int cx, int cy, DWORD style = WS_POPUP | WS_VISIBLE) {
  return CreateWindowExW(0, u"Probe", u"", style, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
}

// Everything retrievable now for the window, removed, as (hwnd, message).
std::vector<std::pair<HWND, UINT>> Drain(HWND filter) {
  std::vector<std::pair<HWND, UINT>> got;
  MSG msg;
  while (got.size() < 50 && PeekMessageW(&msg, filter, 0, 0, PM_REMOVE)) {
    got.emplace_back(msg.hwnd, msg.message);
    DispatchMessageW(&msg);  // WM_PAINT is validated by the default procedure
  }
  return got;
}

TEST(UserMessages, QueueOrderFiltersAndPaint) {
  standin::SetUiScript({});
  HWND a = MakeTop(0, 0, 50, 50);
  HWND b = MakeTop(60, 0, 50, 50);
  HWND hidden = MakeTop(120, 0, 50, 50, WS_POPUP);
  ValidateRect(a, nullptr);
  ValidateRect(b, nullptr);
  PostMessageW(a, WM_USER + 1, 1, 0);
  PostMessageW(b, 32769, 2, 0);
  PostMessageW(a, 32769, 3, 0);
  PostMessageW(b, WM_USER + 2, 4, 0);
  InvalidateRect(b, nullptr, TRUE);
  InvalidateRect(hidden, nullptr, TRUE);

  struct Peek {
    const char* name;
    HWND hwnd;
    UINT first, last;
    UINT remove;
    bool found;
    WPARAM wParam;
  } peeks[] = {
      {"conflict for a waits", a, 32769, 32769, PM_NOREMOVE, true, 3},
      {"again: still there", a, 32769, 32769, PM_NOREMOVE, true, 3},
      {"b's second message", b, WM_USER + 2, WM_USER + 2, PM_NOREMOVE, true, 4},
      {"nothing of that kind", a, WM_USER + 5, WM_USER + 9, PM_NOREMOVE, false, 0},
  };
  for (const Peek& p : peeks) {
    MSG msg{};
    EXPECT_EQ(PeekMessageW(&msg, p.hwnd, p.first, p.last, p.remove) != FALSE, p.found) << p.name;
    if (p.found) {
      EXPECT_EQ(msg.wParam, p.wParam) << p.name;
    }
  }
  std::vector<std::pair<HWND, UINT>> expected = {
      {a, WM_USER + 1}, {b, 32769}, {a, 32769}, {b, WM_USER + 2}, {b, WM_PAINT}};
  EXPECT_EQ(Drain(nullptr), expected);
  EXPECT_EQ(GetUpdateRect(b, nullptr, FALSE), FALSE);
  EXPECT_EQ(GetUpdateRect(hidden, nullptr, FALSE), TRUE);  // kept until it is shown
  DestroyWindow(a);
  DestroyWindow(b);
  DestroyWindow(hidden);
}

TEST(UserMessages, AParentsEraseRepaintsTheChildrenItCovers) {
  // A child painted while its parent still had to erase the place (a page's
  // control drawn as the page is being shown) paints again after the
  // parent's erase, unless the parent clips its children.
  standin::SetUiScript({});
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ErasingParent";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  RegisterClassExW(&wc);
  struct Case {
    const char* name;
    DWORD parentStyle;
    bool repaints;
  } cases[] = {
      {"the erase covers the child", WS_POPUP | WS_VISIBLE, true},
      {"a parent that clips its children", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = CreateWindowExW(0, u"ErasingParent", u"", c.parentStyle, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(parent, nullptr);
    HWND child = CreateWindowExW(0, u"ErasingParent", u"", WS_CHILD | WS_VISIBLE, 10, 20, 30, 10, parent, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    Drain(nullptr);
    InvalidateRect(parent, nullptr, TRUE);
    // The child paints first, out of the queue's order.
    PAINTSTRUCT ps{};
    BeginPaint(child, &ps);
    EndPaint(child, &ps);
    ASSERT_EQ(GetUpdateRect(child, nullptr, FALSE), FALSE);
    BeginPaint(parent, &ps);
    EndPaint(parent, &ps);
    RECT update{};
    EXPECT_EQ(GetUpdateRect(child, &update, FALSE) != FALSE, c.repaints);
    if (c.repaints) {
      EXPECT_EQ(update.right, 30);
      EXPECT_EQ(update.bottom, 10);
    }
    DestroyWindow(parent);
  }
}

TEST(UserMessages, TimersOnTheWorldClock) {
  struct Case {
    const char* name;
    UINT elapse;
    std::vector<uint32_t> advances;  // each followed by one drain
    std::vector<size_t> fired;       // WM_TIMER per drain
  } cases[] = {
      {"not at 999 ms, once at 1000", 1000, {999, 1, 0}, {0, 1, 0}},
      {"100 ms after a 1000 ms jump: once per retrieval", 100, {1000, 0, 99, 1}, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    standin::SetTick(5000);
    HWND w = MakeTop(0, 0, 10, 10, WS_POPUP);
    ASSERT_EQ(SetTimer(w, 7, c.elapse, nullptr), 7u);
    for (size_t i = 0; i < c.advances.size(); ++i) {
      standin::AdvanceTick(c.advances[i]);
      size_t timers = 0;
      for (const auto& [hwnd, message] : Drain(w)) timers += message == WM_TIMER ? 1 : 0;
      EXPECT_EQ(timers, c.fired[i]) << c.name << " step " << i;
    }
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    DestroyWindow(w);
  }
  standin::UseRealClock();
}

std::vector<std::string>* gCalls = nullptr;
WNDPROC gOriginal = nullptr;

LRESULT CALLBACK Original(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER || message == WM_SETTEXT) gCalls->push_back("original " + std::to_string(message));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER || message == WM_SETTEXT) gCalls->push_back("subclass " + std::to_string(message));
  return CallWindowProcW(gOriginal, hwnd, message, wParam, lParam);
}

TEST(UserMessages, SubclassSeesEveryMessageFirst) {
  standin::SetUiScript({});
  std::vector<std::string> calls;
  gCalls = &calls;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Original;
  wc.lpszClassName = u"SubclassProbe";
  ATOM atom = RegisterClassExW(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExW(nullptr, u"subclassprobe", &info));
  EXPECT_EQ(info.lpfnWndProc, Original);

  HWND w = CreateWindowExW(0, u"SubclassProbe", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  gOriginal = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(Subclass))));
  EXPECT_EQ(gOriginal, Original);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(Subclass)));
  SendMessageW(w, WM_USER, 0, 0);
  PostMessageW(w, WM_USER + 1, 0, 0);
  Drain(w);
  SetWindowTextW(w, u"text");
  std::vector<std::string> expected = {"subclass 1024", "original 1024", "subclass 1025", "original 1025",
                                       "subclass 12",   "original 12"};
  EXPECT_EQ(calls, expected);
  WCHAR text[8] = {};
  EXPECT_EQ(GetWindowTextW(w, text, 8), 4);
  EXPECT_EQ(std::u16string(text), u"text");
  EXPECT_EQ(GetClassNameW(w, text, 8), 7);  // cut to the buffer
  EXPECT_EQ(UnregisterClassW(u"SubclassProbe", nullptr), FALSE);  // a window of it lives
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassW(u"SubclassProbe", nullptr));
  gCalls = nullptr;
}

TEST(UserMessages, FocusOrderAndCapture) {
  standin::SetUiScript({});
  HWND left = MakeTop(0, 0, 100, 100);
  HWND right = MakeTop(200, 0, 100, 100);
  SetFocus(left);
  standin::ClearMessageJournal();
  standin::JournalMessages(left);
  standin::JournalMessages(right);
  EXPECT_EQ(SetFocus(right), left);
  std::vector<std::pair<HWND, UINT>> focus;
  for (const auto& e : standin::MessageJournal()) {
    if (e.message == WM_KILLFOCUS || e.message == WM_SETFOCUS) focus.emplace_back(e.hwnd, e.message);
  }
  std::vector<std::pair<HWND, UINT>> expected = {{left, WM_KILLFOCUS}, {right, WM_SETFOCUS}};
  EXPECT_EQ(focus, expected);

  // With the capture on the left window, a click on the right one goes to
  // the left window without hit-testing; released, it goes where it is.
  auto mouse = [](std::vector<std::pair<HWND, UINT>> all) {
    std::erase_if(all, [](const auto& m) { return m.second < WM_MOUSEFIRST || m.second > WM_MOUSELAST; });
    return all;
  };
  SetCapture(left);
  standin::UiClick(right, 0, 1, 0, nullptr);
  auto got = mouse(Drain(nullptr));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], std::make_pair(left, static_cast<UINT>(WM_LBUTTONDOWN)));
  std::vector<UINT> seen = standin::JournalledMessages(right);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_NCHITTEST)), 0);
  ReleaseCapture();
  standin::UiClick(right, 0, 1, 0, nullptr);
  got = mouse(Drain(nullptr));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(right, static_cast<UINT>(WM_LBUTTONDOWN)));
  standin::ClearMessageJournal();
  DestroyWindow(left);
  DestroyWindow(right);
}

TEST(UserMessages, Geometry) {
  HWND top = CreateWindowExW(0, u"Frame", u"", WS_POPUP | WS_CAPTION, 100, 50, 206, 125, nullptr, nullptr, nullptr,
                             nullptr);
  HWND child = CreateWindowExW(WS_EX_CLIENTEDGE, u"Child", u"", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top,
                               reinterpret_cast<HMENU>(5), nullptr, nullptr);
  RECT r{};
  GetClientRect(top, &r);
  EXPECT_EQ(r.right, 200);  // 3-pixel frame a side
  EXPECT_EQ(r.bottom, 100);  // and a 19-pixel caption
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 113);
  EXPECT_EQ(r.top, 92);
  EXPECT_EQ(r.right, 143);
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 26);  // the client edge takes 2 a side
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 115);
  EXPECT_EQ(p.y, 94);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 12);
  POINT q{1, 1};
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 13);
  EXPECT_EQ(q.y, 23);
  EXPECT_EQ(GetAncestor(child, GA_ROOT), top);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetSystemMetrics(SM_CXHSCROLL), 17);

  standin::SetTaskbarRect({0, 700, 1024, 768});
  HWND tray = FindWindowW(u"Shell_TrayWnd", nullptr);
  ASSERT_NE(tray, nullptr);
  GetWindowRect(tray, &r);
  EXPECT_EQ(r.top, 700);
  size_t live = standin::LiveWindows();
  DestroyWindow(top);
  EXPECT_EQ(standin::LiveWindows(), live - 2);
}

}  // namespace user_messages_test

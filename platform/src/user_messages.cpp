// Headless messages: sending, the per-thread queues, retrieval (posted
// messages, then user input hit-tested when taken, then WM_QUIT, WM_PAINT
// and WM_TIMER), painting over update rectangles, timers on the world
// clock, and the message journal of the test control.
#include <algorithm>
#include <cstring>

#include "user_state.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace standin::user {

ThreadQueue& QueueOf(UserState& s, std::thread::id thread) { return s.queues[thread]; }

void ForgetWindowMessages(UserState& s, HWND hwnd) {
  for (auto& [thread, q] : s.queues) {
    std::erase_if(q.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(q.input, [hwnd](const InputEvent& e) { return e.converted && e.msg.hwnd == hwnd; });
  }
  std::erase_if(s.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
  UserState& s = State();
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hwnd);
    if (w == nullptr) return 0;
    proc = w->proc;
    if (s.journalAll || std::find(s.journalled.begin(), s.journalled.end(), hwnd) != s.journalled.end()) {
      s.journal.push_back({hwnd, message, wParam, lParam, posted});
    }
  }
  return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

namespace {

bool MatchesFilter(UserState& s, const MSG& m, HWND filter, UINT first, UINT last) {
  if (first != 0 || last != 0) {
    if (m.message < first || m.message > last) return false;
  }
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return m.hwnd == nullptr;
  for (Window* w = Find(s, m.hwnd, false); w != nullptr; w = Find(s, w->parent, false)) {
    if (w->handle == filter) return true;
  }
  return false;
}

MSG Stamped(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  m.pt = pt;
  return m;
}

constexpr int kPaintLimit = 10000;

bool IsMouse(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

// Turns one input event into the message a window gets, sending the hit
// test and WM_SETCURSOR on the way as Windows does when it takes mouse
// input; false when nobody gets it (nothing there, or a disabled
// top-level window such as the owner of a modal dialog).
bool ConvertInput(const InputEvent& e, MSG* out) {
  UserState& s = State();
  ThreadInput& in = Input();
  POINT pt = e.point;
  if (!IsMouse(e.message)) {
    HWND target = in.focus != nullptr ? in.focus : in.active;
    if (target == nullptr || !IsWindow(target)) return false;
    in.keys = e.modifiers;
    LPARAM lp = e.message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : 1;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      pt = s.cursorPos;
    }
    *out = Stamped(target, e.message, e.key, lp, pt);
    return true;
  }
  HWND target = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.cursorPos = pt;
    if (in.capture != nullptr && Find(s, in.capture, false) != nullptr) {
      target = in.capture;
    } else {
      target = HitWindow(s, pt);
      // Input for a disabled child goes to its parent; a disabled
      // top-level window gets none.
      for (Window* w = Find(s, target, false); w != nullptr && (w->style & WS_DISABLED); w = Find(s, target, false)) {
        target = w->parent;
      }
    }
  }
  if (target == nullptr) return false;
  if (e.message == WM_MOUSEWHEEL) {
    // The wheel goes to the window under the pointer, its distance in the
    // high word, the keys held in the low word, the point on the screen.
    in.keys = e.modifiers | (in.keys & (MK_LBUTTON | MK_RBUTTON));
    WPARAM wp = MAKEWPARAM(static_cast<WORD>(in.keys), static_cast<WORD>(static_cast<int16_t>(e.key)));
    *out = Stamped(target, WM_MOUSEWHEEL, wp, MAKELPARAM(pt.x, pt.y), pt);
    return true;
  }
  LRESULT hit = HTCLIENT;
  UINT message = e.message;
  if (in.capture != target) {
    for (;;) {
      hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
      if (hit != HTTRANSPARENT) break;
      target = GetParent(target);
      if (target == nullptr) return false;
    }
    SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, message));
    if (!IsWindow(target)) return false;
  }
  bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
              message == WM_RBUTTONDBLCLK;
  if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK) {
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, target, false);
    if (w == nullptr || !(w->classStyle & CS_DBLCLKS)) message -= 2;  // the matching button-down
  }
  if (down) {
    // A press activates its top-level window, unless that window never
    // takes activation (a combo box's dropped list).
    HWND root = GetAncestor(target, GA_ROOT);
    if (root != nullptr && root != in.active && !(GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
      SetActiveWindow(root);
    }
  }
  DWORD buttons = in.keys & (MK_LBUTTON | MK_RBUTTON);
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) buttons |= MK_LBUTTON;
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) buttons |= MK_RBUTTON;
  if (message == WM_LBUTTONUP) buttons &= ~MK_LBUTTON;
  if (message == WM_RBUTTONUP) buttons &= ~MK_RBUTTON;
  in.keys = e.modifiers | buttons;
  if (hit == HTCLIENT) {
    POINT client = pt;
    ScreenToClient(target, &client);
    *out = Stamped(target, message, in.keys, MAKELPARAM(client.x, client.y), pt);
  } else {
    *out = Stamped(target, message - (WM_MOUSEMOVE - WM_NCMOUSEMOVE), static_cast<WPARAM>(hit),
                   MAKELPARAM(pt.x, pt.y), pt);
  }
  return true;
}

// The first visible window of the thread (parents before children) with
// an update region that the filter lets through, under the lock.
HWND PaintCandidate(UserState& s, HWND filter) {
  std::thread::id me = std::this_thread::get_id();
  std::vector<HWND> stack(s.topLevels.rbegin(), s.topLevels.rend());
  while (!stack.empty()) {
    HWND h = stack.back();
    stack.pop_back();
    Window* w = Find(s, h, false);
    if (w == nullptr || !(w->style & WS_VISIBLE) || w->dying) continue;
    if (w->thread == me && w->hasUpdate) {
      MSG probe{};
      probe.hwnd = h;
      probe.message = WM_PAINT;
      if (MatchesFilter(s, probe, filter, 0, 0)) return h;
    }
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// One retrieval in the order Windows keeps; false when nothing matches.
bool Retrieve(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  UserState& s = State();
  std::thread::id me = std::this_thread::get_id();
  for (;;) {
    InputEvent event;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      ThreadQueue& q = QueueOf(s, me);
      for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (MatchesFilter(s, *it, filter, first, last)) {
          *out = *it;
          if (remove) q.posted.erase(it);
          return true;
        }
      }
      if (q.input.empty()) break;
      InputEvent& head = q.input.front();
      if (head.converted) {
        if (!MatchesFilter(s, head.msg, filter, first, last)) break;
        *out = head.msg;
        if (remove) q.input.pop_front();
        return true;
      }
      event = head;
    }
    // Hit-testing sends messages: done without the lock, then the head is
    // replaced by its message (or dropped when nobody gets it).
    MSG m{};
    bool delivered = ConvertInput(event, &m);
    std::lock_guard<std::mutex> guard(s.lock);
    ThreadQueue& q = QueueOf(s, me);
    if (q.input.empty()) continue;
    if (!delivered) {
      q.input.pop_front();
      continue;
    }
    q.input.front().converted = true;
    q.input.front().msg = m;
  }
  std::lock_guard<std::mutex> guard(s.lock);
  ThreadQueue& q = QueueOf(s, me);
  POINT pt = s.cursorPos;
  if (q.quit && filter == nullptr && InRange(WM_QUIT, first, last)) {
    *out = Stamped(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, pt);
    if (remove) q.quit = false;
    return true;
  }
  if (InRange(WM_PAINT, first, last)) {
    HWND h = PaintCandidate(s, filter);
    if (h != nullptr) {
      // A procedure that never empties its update region would keep the
      // queue busy for ever; that hangs the program as surely as a loop
      // that keeps asking the script, and fails the same way.
      if (remove && ++Find(s, h, false)->paintsUnanswered > kPaintLimit) {
        s.lock.unlock();
        FailHungLoop("a window keeps getting WM_PAINT without emptying its update region");
      }
      *out = Stamped(h, WM_PAINT, 0, 0, pt);
      return true;
    }
  }
  if (InRange(WM_TIMER, first, last)) {
    uint64_t now = GetTickCount64();
    Timer* due = nullptr;
    for (Timer& t : s.timers) {
      if (t.thread != me || t.due > now) continue;
      MSG probe{};
      probe.hwnd = t.hwnd;
      probe.message = WM_TIMER;
      if (!MatchesFilter(s, probe, filter, 0, 0)) continue;
      if (due == nullptr || t.due < due->due) due = &t;
    }
    if (due != nullptr) {
      *out = Stamped(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), pt);
      if (remove) due->due = now + due->elapse;  // periods missed are not made up
      return true;
    }
  }
  return false;
}

}  // namespace

bool RetrieveMessage(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  return Retrieve(out, filter, first, last, remove);
}

}  // namespace standin::user

namespace standin {

using namespace standin::user;

void JournalMessages(HWND window) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (window == nullptr) {
    s.journalAll = true;
  } else {
    s.journalled.push_back(window);
  }
}

void ClearMessageJournal() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.journalAll = false;
  s.journalled.clear();
  s.journal.clear();
}

std::vector<JournalEntry> MessageJournal() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.journal;
}

std::vector<UINT> JournalledMessages(HWND window) {
  std::vector<UINT> messages;
  for (const JournalEntry& e : MessageJournal()) {
    if (e.hwnd == window) messages.push_back(e.message);
  }
  return messages;
}

}  // namespace standin

using namespace standin::user;

WINBASEAPI LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return Deliver(hWnd, Msg, wParam, lParam, false);
}

WINBASEAPI BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::thread::id thread = std::this_thread::get_id();
  if (hWnd != nullptr) {
    Window* w = Find(s, hWnd);
    if (w == nullptr) return FALSE;
    thread = w->thread;
  }
  QueueOf(s, thread).posted.push_back(Stamped(hWnd, Msg, wParam, lParam, s.cursorPos));
  return TRUE;
}

WINBASEAPI void WINAPI PostQuitMessage(int nExitCode) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  ThreadQueue& q = QueueOf(s, std::this_thread::get_id());
  q.quit = true;
  q.quitCode = nExitCode;
}

WINBASEAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (lpMsg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool remove = (wRemoveMsg & PM_REMOVE) != 0;
  if (Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
  // Only a loop that waits for anything at all asks the script.
  if (hWnd != nullptr || wMsgFilterMin != 0 || wMsgFilterMax != 0) return FALSE;
  if (!AskScript()) return FALSE;
  return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (lpMsg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  for (;;) {
    if (Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) return lpMsg->message != WM_QUIT ? TRUE : FALSE;
    if (!AskScript()) {
      // Nothing will ever come: the user has left.
      *lpMsg = Stamped(nullptr, WM_QUIT, 0, 0, POINT{});
      return FALSE;
    }
  }
}

WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr || lpMsg->message != WM_KEYDOWN) return FALSE;
  WPARAM key = lpMsg->wParam;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  WCHAR c = 0;
  if (key == VK_SPACE || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK) {
    c = static_cast<WCHAR>(key);
  } else if (key >= 'A' && key <= 'Z') {
    // Ctrl with a letter types its control character (Ctrl+V: 0x16).
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    c = static_cast<WCHAR>(ctrl ? key - 'A' + 1 : shift ? key : key + 32);
  } else if (key >= '0' && key <= '9') {
    c = static_cast<WCHAR>(key);
  }
  if (c == 0) return FALSE;
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  QueueOf(s, std::this_thread::get_id()).posted.push_front(Stamped(lpMsg->hwnd, WM_CHAR, c, lpMsg->lParam, s.cursorPos));
  return TRUE;
}

WINBASEAPI LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  if (lpMsg == nullptr) return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
    return 0;
  }
  if (lpMsg->hwnd == nullptr) return 0;
  return Deliver(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam, true);
}

// ---- Painting.

namespace {

RECT Union(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void AddUpdate(UserState& s, Window& w, RECT r, bool erase);

// Adds r (client pixels of w) to the update regions of the visible children
// it covers.
void AddChildUpdates(UserState& s, Window& w, const RECT& r, bool erase) {
  for (HWND h : w.children) {
    Window* c = Find(s, h, false);
    if (c == nullptr || !(c->style & WS_VISIBLE)) continue;
    RECT inset = WindowInsets(*c);
    LONG dx = c->rect.left + inset.left;
    LONG dy = c->rect.top + inset.top;
    RECT own{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
    // The window's own scroll bars are drawn with its client area: a
    // change over a bar repaints the whole window.
    SIZE size = ClientSize(*c);
    bool overV = c->vbar.shown && own.right > size.cx && own.left < size.cx + GetSystemMetrics(SM_CXVSCROLL) &&
                 own.bottom > 0 && own.top < size.cy;
    bool overH = c->hbar.shown && own.bottom > size.cy && own.top < size.cy + GetSystemMetrics(SM_CYHSCROLL) &&
                 own.right > 0 && own.left < size.cx;
    if (overV || overH) own = {0, 0, size.cx, size.cy};
    AddUpdate(s, *c, own, erase);
  }
}

// Adds r (client pixels, clipped to the client area) to the window's update
// region and, without WS_CLIPCHILDREN, to the children it covers.
void AddUpdate(UserState& s, Window& w, RECT r, bool erase) {
  SIZE size = ClientSize(w);
  r = {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, size.cx),
       std::min<LONG>(r.bottom, size.cy)};
  if (r.left >= r.right || r.top >= r.bottom || !w.redraw) return;
  w.update = w.hasUpdate ? Union(w.update, r) : r;
  w.hasUpdate = true;
  w.erase = w.erase || erase;
  if (!(w.style & WS_CLIPCHILDREN)) AddChildUpdates(s, w, r, erase);
}

}  // namespace

WINBASEAPI BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (hWnd == nullptr) {
    for (HWND top : s.topLevels) {
      Window* w = Find(s, top, false);
      if (w != nullptr) AddUpdate(s, *w, {0, 0, ClientSize(*w).cx, ClientSize(*w).cy}, bErase != 0);
    }
    return TRUE;
  }
  Window* w = Find(s, hWnd);
  if (w == nullptr) return FALSE;
  SIZE size = ClientSize(*w);
  AddUpdate(s, *w, lpRect != nullptr ? *lpRect : RECT{0, 0, size.cx, size.cy}, bErase != 0);
  return TRUE;
}

WINBASEAPI BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd);
  if (w == nullptr) return FALSE;
  if (!w->hasUpdate) return TRUE;
  const RECT& u = w->update;
  if (lpRect == nullptr || (lpRect->left <= u.left && lpRect->top <= u.top && lpRect->right >= u.right &&
                            lpRect->bottom >= u.bottom)) {
    w->hasUpdate = false;
    w->erase = false;
    w->update = {};
    w->paintsUnanswered = 0;
  } else if (lpRect->left <= u.left && lpRect->right >= u.right) {
    // A band across the whole width trims the bounding rectangle.
    if (lpRect->top <= u.top && lpRect->bottom > u.top) w->update.top = lpRect->bottom;
    if (lpRect->bottom >= u.bottom && lpRect->top < u.bottom) w->update.bottom = lpRect->top;
  } else if (lpRect->top <= u.top && lpRect->bottom >= u.bottom) {
    if (lpRect->left <= u.left && lpRect->right > u.left) w->update.left = lpRect->right;
    if (lpRect->right >= u.right && lpRect->left < u.right) w->update.right = lpRect->left;
  }
  if (w->hasUpdate && (w->update.left >= w->update.right || w->update.top >= w->update.bottom)) {
    w->hasUpdate = false;
    w->erase = false;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI UpdateWindow(HWND hWnd) {
  bool paint = false;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hWnd);
    if (w == nullptr) return FALSE;
    paint = w->hasUpdate && Visible(s, *w);
  }
  if (paint) SendMessageW(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd);
  if (w == nullptr) return FALSE;
  if (lpRect != nullptr) *lpRect = w->hasUpdate ? w->update : RECT{};
  return w->hasUpdate ? TRUE : FALSE;
}

WINBASEAPI HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (lpPaint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *lpPaint = PAINTSTRUCT{};
  bool erase = false;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hWnd);
    if (w == nullptr) return nullptr;
    if (w->hasUpdate) lpPaint->rcPaint = w->update;
    erase = w->erase;
    w->hasUpdate = false;
    w->erase = false;
    w->update = {};
    w->paintsUnanswered = 0;
  }
  // Without a DC (no memory for the surface) painting still
  // validates, and the caller's last error is left as it was. The DC draws
  // only inside the update region (nothing when it is empty).
  DWORD error = GetLastError();
  lpPaint->hdc = GetDC(hWnd);
  if (lpPaint->hdc == nullptr) SetLastError(error);
  const RECT& r = lpPaint->rcPaint;
  if (lpPaint->hdc != nullptr) IntersectClipRect(lpPaint->hdc, r.left, r.top, r.right, r.bottom);
  if (erase) {
    lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) == 0;
    // The background just painted covers the children there (the window
    // does not clip them): a child painted since the area was invalidated
    // (a page's control its procedure drew while the page was being
    // shown) paints again after its parent, as the queue gives parents
    // their WM_PAINT first.
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hWnd, false);
    if (w != nullptr && !(w->style & WS_CLIPCHILDREN)) AddChildUpdates(s, *w, r, true);
  }
  return lpPaint->hdc;
}

WINBASEAPI BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (lpPaint != nullptr && lpPaint->hdc != nullptr) ReleaseDC(hWnd, lpPaint->hdc);
  return TRUE;
}

// ---- Timers.

WINBASEAPI UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (hWnd != nullptr && Find(s, hWnd) == nullptr) return 0;
  std::thread::id me = std::this_thread::get_id();
  UINT elapse = std::max(uElapse, 10u);  // the shortest period Windows keeps
  if (hWnd == nullptr) {
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const Timer& t) { return t.hwnd == nullptr && t.id == nIDEvent && t.thread == me; });
    if (nIDEvent == 0 || it == s.timers.end()) nIDEvent = s.nextTimerId++;
  }
  std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == nIDEvent && t.thread == me; });
  s.timers.push_back({hWnd, nIDEvent, elapse, lpTimerFunc, GetTickCount64() + elapse, me});
  return hWnd != nullptr && nIDEvent == 0 ? 1 : nIDEvent;
}

WINBASEAPI BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  size_t removed = std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  return removed > 0 ? TRUE : FALSE;
}

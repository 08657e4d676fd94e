// Headless windows: classes, window records, the tree and z-order, window
// longs, texts, enabled and visible state, geometry, focus, activation,
// capture, the cursor, system metrics and the default window procedure.
#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include "unicode.h"
#include "user_state.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace standin::user {

// Keeps one process-wide table of window classes and window records behind a single mutex, plus
// per-thread focus, active window, capture, cursor and key state, and implements the window calls
// on top of them. Top-level windows sit in one z-ordered list with the top at the front, and each
// child sits in its parent's children list the same way. A window's rect is relative to its
// parent's client area (the screen for top-levels), and screen positions come from walking up the
// parents. Most calls change records while the lock is held and send their notifications only
// after releasing it, because window procedures, DefWindowProcW among them, call back into
// functions that take the same non-recursive mutex. DestroyWindow runs in phases: owned windows
// first, then marking, then messages, then erasing.
UserState& State() {
  // Allocated once and never deleted, so the state stays usable while other static objects are
  // being destroyed.
  static UserState* state = new UserState();
  return *state;
}

ThreadInput& Input() {
  // Each thread sees its own focus, active window, capture, cursor and keys, so these values are
  // never guarded by s.lock.
  thread_local ThreadInput input;
  return input;
}

// Records marked dying are still returned here; callers that must skip them test dying themselves.
// A null handle fails even if some key happened to match.
Window* Find(UserState& s, HWND handle, bool setError) {
  auto it = s.windows.find(reinterpret_cast<uintptr_t>(handle));
  if (handle == nullptr || it == s.windows.end()) {
    if (setError) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

// Folds only ASCII A to Z, by adding 32 (u'B' 0x42 becomes u'b' 0x62), so "MyClass" and "MYCLASS"
// give the same key while non-ASCII letters keep their case. LoadCursorW uses the same folding for
// cursor names.
std::u16string ClassKey(std::u16string_view name) {
  std::u16string key(name);
  for (char16_t& c : key) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return key;
}

// A null pointer gives an empty string; otherwise the text is copied for the length Length16
// reports.
std::u16string TextOf(LPCWSTR text) { return text != nullptr ? std::u16string(text, Length16(text)) : u""; }

namespace {

// Shared by FrameInsets and SM_CYCAPTION so the caption inset and the reported metric always
// agree.
constexpr int kCaptionHeight = 19;
// The desktop answers GetDesktopWindow; it is no record, only the screen.
const HWND kDesktop = reinterpret_cast<HWND>(uintptr_t{0x10000});
// A thread-local mark: SetFocus is activating the new focus's top-level
// window, so the activation must not move the focus itself.
thread_local bool tFocusing = false;

}  // namespace

// Read by code outside this file to learn whether the current activation is one started by
// SetFocus.
bool SettingFocus() { return tFocusing; }

namespace {
// Counts CancelModes calls on this thread; ModalRuns reports the count.
thread_local unsigned tModalRuns = 0;
}  // namespace

unsigned ModalRuns() { return tModalRuns; }

// Sends WM_CANCELMODE to the active window, which DefWindowProcW answers by releasing capture. The
// later ReleaseCapture covers a procedure that handles the message without doing so, and a capture
// held by a window outside the active one.
void CancelModes() {
  ++tModalRuns;
  HWND active = Input().active;
  if (active != nullptr && IsWindow(active)) SendMessageW(active, WM_CANCELMODE, 0, 0);
  // A capture by a window of another top-level window ends too.
  if (Input().capture != nullptr) ReleaseCapture();
}

// A thick frame wins over a dialog frame, which wins over a plain border. Client and static edges
// add on top, and only the top inset gains the caption. Example: WS_OVERLAPPEDWINDOW has
// WS_THICKFRAME and WS_CAPTION, so edge is 4 and the insets are {4, 23, 4, 4}; with
// WS_EX_CLIENTEDGE as well they become {6, 25, 6, 6}.
RECT FrameInsets(DWORD style, DWORD exStyle) {
  int edge = 0;
  if (style & WS_THICKFRAME) {
    edge = 4;
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    edge = 3;
  } else if (style & WS_BORDER) {
    edge = 1;
  }
  if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
  if (exStyle & WS_EX_STATICEDGE) edge += 1;
  // WS_CAPTION is two bits (WS_BORDER | WS_DLGFRAME), so both must be set. A window with
  // WS_CAPTION but no thick frame has WS_DLGFRAME set and so takes edge 3 and a caption.
  int top = edge + ((style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0);
  return {edge, top, edge, edge};
}

RECT WindowInsets(const Window& w) {
  RECT inset = FrameInsets(w.style, w.exStyle);
  // GetSystemMetrics takes the lock only for the screen size, so asking it for scroll bar widths
  // here, while callers hold s.lock, does not block.
  if (w.vbar.shown) inset.right += GetSystemMetrics(SM_CXVSCROLL);
  if (w.hbar.shown) inset.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return inset;
}

// Recurses through the parents: each level adds its own rect position and frame inset. Example: a
// top-level window at (100,50) with overlapped insets {4,23,...} has client origin (104,73); a
// frameless child at (10,10) inside it has (114,83). A parent handle with no record ends the walk
// as if that parent sat at the screen origin.
POINT ClientOrigin(UserState& s, const Window& w) {
  RECT inset = WindowInsets(w);
  POINT p{w.rect.left + inset.left, w.rect.top + inset.top};
  if (w.parent != nullptr) {
    if (Window* parent = Find(s, w.parent, false)) {
      POINT o = ClientOrigin(s, *parent);
      p.x += o.x;
      p.y += o.y;
    }
  }
  return p;
}

SIZE ClientSize(const Window& w) {
  RECT inset = WindowInsets(w);
  // Example: a 30x20 window with overlapped insets gives cx 30-4-4 = 22 and cy 20-23-4 = -7, which
  // the clamp below turns into 0.
  LONG cx = w.rect.right - w.rect.left - inset.left - inset.right;
  LONG cy = w.rect.bottom - w.rect.top - inset.top - inset.bottom;
  return {std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

// True only when every ancestor up the parent links has WS_VISIBLE; a parent handle with no record
// ends the walk as visible. IsWindowVisible uses this, while ShowWindow and HitWindow look at the
// window's own bit.
bool Visible(UserState& s, const Window& w) {
  for (const Window* p = &w; p != nullptr; p = p->parent ? Find(s, p->parent, false) : nullptr) {
    if (!(p->style & WS_VISIBLE)) return false;
  }
  return true;
}

// Like Visible, but for WS_DISABLED on any ancestor. IsWindowEnabled and EnableWindow look only at
// the window's own bit.
bool Enabled(UserState& s, const Window& w) {
  for (const Window* p = &w; p != nullptr; p = p->parent ? Find(s, p->parent, false) : nullptr) {
    if (p->style & WS_DISABLED) return false;
  }
  return true;
}

namespace {

// Climbs parent links only, never owners. The result is nullptr when hwnd has no record or any
// parent link on the way leads to a missing record.
HWND RootOf(UserState& s, HWND hwnd) {
  Window* w = Find(s, hwnd, false);
  while (w != nullptr && w->parent != nullptr) {
    hwnd = w->parent;
    w = Find(s, hwnd, false);
  }
  return w != nullptr ? hwnd : nullptr;
}

// The z-order list that holds w, with the top at the front: the top-level list or the parent's
// children. It is nullptr when the parent record is gone.
std::vector<HWND>* SiblingsOf(UserState& s, const Window& w) {
  if (w.parent == nullptr) return &s.topLevels;
  Window* parent = Find(s, w.parent, false);
  return parent != nullptr ? &parent->children : nullptr;
}

// Every window of the subtree, the window first (pre-order).
void Subtree(UserState& s, HWND hwnd, std::vector<HWND>* out) {
  Window* w = Find(s, hwnd, false);
  if (w == nullptr) return;
  // The window comes before its children, so DestroyWindow can send WM_DESTROY parent first and
  // WM_NCDESTROY children first by walking the same vector backwards.
  out->push_back(hwnd);
  for (HWND child : w->children) Subtree(s, child, out);
}

const WindowClass* FindClass(UserState& s, LPCWSTR name) {
  // Runs before any lookup so the built-in classes exist even when nothing has been registered
  // yet.
  EnsureSystemClasses(s);
  if (name == nullptr) return nullptr;
  if (IS_INTRESOURCE(name)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    // Atoms are not keys of the map, so an atom lookup scans every class.
    for (const auto& [key, c] : s.classes) {
      if (c.atom == atom) return &c;
    }
    return nullptr;
  }
  auto it = s.classes.find(ClassKey(TextOf(name)));
  return it != s.classes.end() ? &it->second : nullptr;
}

// Invalidates the whole client area of every visible window of the subtree.
void InvalidateTree(UserState& s, HWND hwnd) {
  // Marks each window of the subtree as needing its whole client area repainted and erased. Every
  // handle that Subtree gathers was found under this same lock, so w is not null. Windows with an
  // empty client area, or with redraw turned off by WM_SETREDRAW, are left as they are.
  std::vector<HWND> all;
  Subtree(s, hwnd, &all);
  for (HWND h : all) {
    Window* w = Find(s, h, false);
    SIZE size = ClientSize(*w);
    if (size.cx <= 0 || size.cy <= 0 || !w->redraw) continue;
    w->hasUpdate = true;
    w->update = {0, 0, size.cx, size.cy};
    w->erase = true;
  }
}

HWND NewHandle(UserState& s) {
  // Each call returns the current counter and advances it by 2, so handles are handed out in
  // strictly increasing order.
  HWND handle = reinterpret_cast<HWND>(s.next);
  s.next += 2;
  return handle;
}

}  // namespace

// Callers must hold s.lock. The shell window is built here directly rather than through
// CreateWindowExW, so no creation messages are sent. It goes at the bottom of the top-level
// z-order, and LiveWindows leaves it out.
HWND MakeShellWindow(UserState& s) {
  // Any record flagged shell is reused, so at most one is ever built by this function.
  for (const auto& [key, w] : s.windows) {
    if (w->shell) return w->handle;
  }
  auto w = std::make_unique<Window>();
  w->handle = NewHandle(s);
  w->className = u"Shell_TrayWnd";
  w->proc = DefWindowProcW;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  w->exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  w->rect = s.trayRect;
  w->shell = true;
  w->thread = std::this_thread::get_id();
  HWND handle = w->handle;
  s.topLevels.push_back(handle);
  s.windows.emplace(reinterpret_cast<uintptr_t>(handle), std::move(w));
  return handle;
}

}  // namespace standin::user

namespace standin {

using namespace standin::user;

std::u16string WindowClassName(HWND window) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, window, false);
  // An unknown handle gives an empty name and sets no error.
  return w != nullptr ? w->className : u"";
}

size_t LiveWindows() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  size_t n = 0;
  // Dying records still in the map are counted; only the shell window is skipped.
  for (const auto& [key, w] : s.windows) n += w->shell ? 0 : 1;
  return n;
}

namespace {

// Writes one line per window, indented two spaces per depth level, then its children one level
// deeper. For a top-level window it also writes the windows it owns one level deeper. The focus,
// active and capture marks come from the calling thread's input state.
void DumpWindow(UserState& s, HWND hwnd, int depth, std::ostringstream& out) {
  Window* w = Find(s, hwnd, false);
  if (w == nullptr) return;
  const ThreadInput& in = Input();
  RECT r = w->rect;
  // A child's rect is relative to its parent's client area; adding the parent's client origin
  // prints it in screen pixels.
  if (w->parent != nullptr) {
    Window* parent = Find(s, w->parent, false);
    POINT o = parent != nullptr ? ClientOrigin(s, *parent) : POINT{0, 0};
    r = {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
  }
  char head[160];
  // The "%*s" with an empty string prints depth*2 spaces before the handle.
  std::snprintf(head, sizeof head, "%*s%p ", depth * 2, "", static_cast<void*>(hwnd));
  out << head << Utf16ToUtf8(w->className) << " id=" << w->id << " \"" << Utf16ToUtf8(w->text) << "\"";
  char tail[200];
  std::snprintf(tail, sizeof tail, " style=%08X ex=%08X %s %s%s%s%s rect=(%d,%d,%d,%d)\n", w->style, w->exStyle,
                (w->style & WS_VISIBLE) ? "visible" : "hidden", (w->style & WS_DISABLED) ? "disabled" : "enabled",
                in.focus == hwnd ? " focus" : "", in.active == hwnd ? " active" : "",
                in.capture == hwnd ? " capture" : "", r.left, r.top, r.right, r.bottom);
  out << tail;
  for (HWND child : w->children) DumpWindow(s, child, depth + 1, out);
  if (w->parent == nullptr) {
    for (HWND top : s.topLevels) {
      Window* o = Find(s, top, false);
      if (o != nullptr && o->owner == hwnd) DumpWindow(s, top, depth + 1, out);
    }
  }
}

}  // namespace

std::string DumpWindowTree() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::ostringstream out;
  for (HWND top : s.topLevels) {
    Window* w = Find(s, top, false);
    // Roots are unowned top-levels and those whose owner record is gone; every other top-level is
    // printed beneath its owner by DumpWindow.
    if (w != nullptr && (w->owner == nullptr || Find(s, w->owner, false) == nullptr)) DumpWindow(s, top, 0, out);
  }
  return out.str();
}

void SetScreenSize(int width, int height) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Later reads of SM_CXSCREEN and SM_CYSCREEN, the desktop rect and the clamp in SetCursorPos use
  // these values; the current cursor position is not moved.
  s.screenWidth = width;
  s.screenHeight = height;
}

void SetTaskbarRect(const RECT& rect) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.trayRect = rect;
  // Creates the shell window if it does not exist yet, then moves it without sending WM_MOVE or
  // WM_SIZE.
  Window* tray = Find(s, MakeShellWindow(s), false);
  tray->rect = rect;
}

}  // namespace standin

using namespace standin::user;

// ---- Classes.

WINBASEAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  // cbSize must match exactly, the name must be a non-empty string rather than an atom, and the
  // per-window extra bytes are limited to 0 through 40000.
  if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXW) || lpwcx->lpfnWndProc == nullptr ||
      lpwcx->lpszClassName == nullptr || IS_INTRESOURCE(lpwcx->lpszClassName) || lpwcx->lpszClassName[0] == 0 ||
      lpwcx->cbWndExtra < 0 || lpwcx->cbClsExtra < 0 || lpwcx->cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  EnsureSystemClasses(s);
  std::u16string key = ClassKey(TextOf(lpwcx->lpszClassName));
  auto it = s.classes.find(key);
  // The key is folded, so a duplicate differing only in ASCII case fails as well. A same-named
  // system class is overwritten rather than refused.
  if (it != s.classes.end() && !it->second.system) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // A class of the caller's own takes the place of a system class of the
  // same name, as a local class does.
  WindowClass c;
  c.name = TextOf(lpwcx->lpszClassName);
  // Every successful registration takes a fresh atom, re-registration included. The atom of an
  // overwritten system class stops resolving, because FindClass scans only the entries that
  // remain.
  c.atom = s.nextAtom++;
  c.style = lpwcx->style;
  c.proc = lpwcx->lpfnWndProc;
  c.classExtra = lpwcx->cbClsExtra;
  c.windowExtra = lpwcx->cbWndExtra;
  c.instance = lpwcx->hInstance;
  c.icon = lpwcx->hIcon;
  c.cursor = lpwcx->hCursor;
  c.background = lpwcx->hbrBackground;
  ATOM atom = c.atom;
  // Stored under the folded key, while c.name keeps the caller's spelling, which GetClassNameW and
  // GetClassInfoExW report.
  s.classes[key] = std::move(c);
  return atom;
}

WINBASEAPI BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // The instance argument is ignored; classes are looked up by name or atom alone.
  const WindowClass* c = FindClass(s, lpClassName);
  if (c == nullptr || c->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::u16string key = ClassKey(c->name);
  // Any record with this class, dying ones included, blocks the removal.
  for (const auto& [handle, w] : s.windows) {
    if (ClassKey(w->className) == key) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  }
  s.classes.erase(key);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
  if (lpwcx == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  const WindowClass* c = FindClass(s, lpszClass);
  if (c == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The caller's cbSize is kept and every other field is zeroed first, so fields this table never
  // stores come back as zero. lpszClassName points into the stored class, so it stays valid only
  // while the class stays registered and unchanged.
  UINT size = lpwcx->cbSize;
  *lpwcx = WNDCLASSEXW{};
  lpwcx->cbSize = size;
  lpwcx->style = c->style;
  lpwcx->lpfnWndProc = c->proc;
  lpwcx->cbClsExtra = c->classExtra;
  lpwcx->cbWndExtra = c->windowExtra;
  lpwcx->hInstance = c->instance;
  lpwcx->hIcon = c->icon;
  lpwcx->hCursor = c->cursor;
  lpwcx->hbrBackground = c->background;
  lpwcx->lpszClassName = c->name.c_str();
  return TRUE;
}

WINBASEAPI int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  // The buffer is cleared before the lookup, so a bad handle leaves an empty string. Example:
  // "Button" with nMaxCount 4 copies "But" and returns 3.
  if (lpClassName == nullptr || nMaxCount <= 0) return 0;
  lpClassName[0] = 0;
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd);
  if (w == nullptr) return 0;
  size_t n = std::min(w->className.size(), static_cast<size_t>(nMaxCount - 1));
  std::memcpy(lpClassName, w->className.data(), n * sizeof(WCHAR));
  lpClassName[n] = 0;
  return static_cast<int>(n);
}

// ---- Windows.

WINBASEAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam) {
  // Runs in three steps. First the record is built and linked under the lock. Then WM_NCCREATE and
  // WM_CREATE are delivered with the lock released, because procedures call back into these
  // functions. Last the window is shown if WS_VISIBLE was asked for.
  UserState& s = State();
  HWND handle = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if ((dwStyle & WS_CHILD) && hWndParent == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // Find sets ERROR_INVALID_WINDOW_HANDLE for an unknown parent.
    if (hWndParent != nullptr && Find(s, hWndParent) == nullptr) return nullptr;
    auto w = std::make_unique<Window>();
    const WindowClass* c = FindClass(s, lpClassName);
    // An unregistered name does not fail creation. An atom that resolves to no class leaves an
    // empty class name, which FindWindowW matches again through its empty key.
    if (c != nullptr) {
      w->className = c->name;
      w->classStyle = c->style;
      w->classCursor = c->cursor;
      w->classBackground = c->background;
      w->proc = c->proc;
      w->extra.assign(static_cast<size_t>(c->windowExtra), 0);
    } else {
      // An unregistered name: a window of the default procedure.
      w->className = IS_INTRESOURCE(lpClassName) ? u"" : TextOf(lpClassName);
      w->proc = DefWindowProcW;
    }
    w->handle = NewHandle(s);
    w->text = TextOf(lpWindowName);
    // The window starts hidden so that ShowWindow, run only after WM_CREATE succeeds, sends
    // WM_SHOWWINDOW and activates it.
    w->style = dwStyle & ~WS_VISIBLE;
    w->exStyle = dwExStyle;
    w->instance = hInstance;
    w->thread = std::this_thread::get_id();
    // Negative sizes become zero: X=10 with nWidth=-5 gives left 10 and right 10.
    w->rect = {X, Y, X + std::max(nWidth, 0), Y + std::max(nHeight, 0)};
    if (dwStyle & WS_CHILD) {
      w->parent = hWndParent;
      // For a child the menu argument carries the control id.
      w->id = static_cast<int>(reinterpret_cast<intptr_t>(hMenu));
      // The front of a children list is the top, so a new child lands beneath its siblings, and
      // HitWindow tries it last.
      Find(s, hWndParent)->children.push_back(w->handle);  // at the bottom of the z-order
    } else {
      // The owner is always the root of the given window, so a popup created with a child as its
      // parent is owned by that child's top-level window.
      w->owner = hWndParent != nullptr ? RootOf(s, hWndParent) : nullptr;
      // A new top-level window goes to the top of the z-order.
      s.topLevels.insert(s.topLevels.begin(), w->handle);
    }
    handle = w->handle;
    s.windows.emplace(reinterpret_cast<uintptr_t>(handle), std::move(w));
  }
  // Carries the arguments as the caller passed them, so a negative width shows up here unclamped.
  CREATESTRUCTW cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
                   lpWindowName, lpClassName, dwExStyle};
  auto lp = reinterpret_cast<LPARAM>(&cs);
  // WM_CREATE is not sent when WM_NCCREATE returns 0. Either failure destroys the window, with
  // WM_DESTROY and WM_NCDESTROY delivered, and the error is set afterwards so it is what the
  // caller sees.
  if (Deliver(handle, WM_NCCREATE, 0, lp, false) == 0 || Deliver(handle, WM_CREATE, 0, lp, false) == -1) {
    DestroyWindow(handle);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The procedure may destroy the window during creation, so both the show and the returned handle
  // check it again.
  if ((dwStyle & WS_VISIBLE) && IsWindow(handle)) ShowWindow(handle, SW_SHOW);
  return IsWindow(handle) ? handle : nullptr;
}

// Runs in phases. Owned top-level windows are destroyed first, each through this same function and
// with the lock released. Then the whole subtree is marked dying and cut out of focus, capture and
// activation. Then the messages go out with the lock released. Last the records are unlinked and
// erased.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND hWnd) {
  UserState& s = State();
  std::vector<HWND> owned;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hWnd);
    if (w == nullptr) return FALSE;
    // A second call made while the messages are being sent, for example from a WM_DESTROY handler,
    // returns TRUE without starting the sequence again.
    if (w->dying) return TRUE;
    for (HWND top : s.topLevels) {
      Window* o = Find(s, top, false);
      if (o != nullptr && o->owner == hWnd) owned.push_back(top);
    }
  }
  for (HWND h : owned) DestroyWindow(h);
  std::vector<HWND> doomed;
  HWND owner = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hWnd);
    // Destroying the owned windows ran their procedures, and one of them may already have
    // destroyed this window.
    if (w == nullptr) return TRUE;
    Subtree(s, hWnd, &doomed);
    for (HWND h : doomed) {
      Window* d = Find(s, h, false);
      // From here on IsWindow is false for these handles and FindWindowW and HitWindow skip them,
      // although the records stay until the last phase.
      d->dying = true;
    }
    // Only the root loses WS_VISIBLE; the descendants read as hidden through Visible's walk up the
    // parents.
    w->style &= ~WS_VISIBLE;
    owner = w->owner;
    ThreadInput& in = Input();
    auto inTree = [&doomed](HWND h) { return std::find(doomed.begin(), doomed.end(), h) != doomed.end(); };
    if (inTree(in.focus)) in.focus = nullptr;
    if (inTree(in.capture)) in.capture = nullptr;
    // The owner is kept only when the active window lies in the doomed subtree. A child has no
    // owner, so for a child the else branch below just clears the active window.
    if (!inTree(in.active)) owner = nullptr;
  }
  // The active window went: its owner (when it can be) becomes active.
  if (owner != nullptr) {
    // Clearing the active window first means the owner's WM_ACTIVATE names no previous window. If
    // the owner is hidden or disabled, no window stays active.
    Input().active = nullptr;
    if (IsWindowEnabled(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  } else if (std::find(doomed.begin(), doomed.end(), Input().active) != doomed.end()) {
    Input().active = nullptr;
  }
  for (HWND h : doomed) Deliver(h, WM_DESTROY, 0, 0, false);
  // Walking backwards over the pre-order list delivers WM_NCDESTROY to children before their
  // parents.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) Deliver(*it, WM_NCDESTROY, 0, 0, false);
  std::vector<HFONT> fonts;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (Window* w = Find(s, hWnd, false)) {
      // Only the root is removed from a sibling list; the descendants' lists go away with their
      // records.
      if (std::vector<HWND>* siblings = SiblingsOf(s, *w)) std::erase(*siblings, hWnd);
    }
    for (HWND h : doomed) {
      // Each dialog font is gathered while its record still exists and deleted only after the lock
      // is released. ForgetWindowMessages is called for each handle before its record is erased.
      if (Window* d = Find(s, h, false); d != nullptr && d->dialogFont != nullptr) fonts.push_back(d->dialogFont);
      ForgetWindowMessages(s, h);
      s.windows.erase(reinterpret_cast<uintptr_t>(h));
    }
  }
  // Dialog fonts go once no window of theirs is left to draw with them.
  for (HFONT font : fonts) DeleteObject(font);
  return TRUE;
}

WINBASEAPI BOOL WINAPI IsWindow(HWND hWnd) {
  // The desktop has no record but always counts as a window; dying records do not.
  if (hWnd == kDesktop) return TRUE;
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd, false);
  return w != nullptr && !w->dying ? TRUE : FALSE;
}

WINBASEAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A null procedure gives 0 without calling anything.
  if (lpPrevWndFunc == nullptr) return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

namespace {

// Reads or writes a window long under the lock; false for a bad index.
bool AccessLong(Window& w, int index, LONG_PTR* value, bool write) {
  // On entry *value holds the new value when writing; on exit it holds the old value in every
  // case. Style writes replace the raw bits without sending any message or redrawing.
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w.proc);
      if (write) w.proc = reinterpret_cast<WNDPROC>(*value);
      break;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w.instance);
      if (write) w.instance = reinterpret_cast<HINSTANCE>(*value);
      break;
    case GWLP_HWNDPARENT:
      // Reads the parent of a child and the owner of a top-level window. Writes change only a
      // top-level window's owner; for a child the write is ignored and the parent is still
      // returned.
      old = reinterpret_cast<LONG_PTR>(w.parent != nullptr ? w.parent : w.owner);
      if (write && w.parent == nullptr) w.owner = reinterpret_cast<HWND>(*value);
      break;
    case GWLP_ID:
      old = w.id;
      if (write) w.id = static_cast<int>(*value);
      break;
    case GWL_STYLE:
      // Going through LONG sign-extends, so a style with WS_POPUP (the top bit) reads back as a
      // negative LONG_PTR.
      old = static_cast<LONG_PTR>(static_cast<LONG>(w.style));
      if (write) w.style = static_cast<DWORD>(*value);
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(static_cast<LONG>(w.exStyle));
      if (write) w.exStyle = static_cast<DWORD>(*value);
      break;
    case GWLP_USERDATA:
      old = w.userData;
      if (write) w.userData = *value;
      break;
    default:
      // Other indices are byte offsets into the class's per-window extra bytes. With 16 extra
      // bytes and an 8-byte LONG_PTR, offsets 0 through 8 work and 9 fails. memcpy is used because
      // these offsets need not be aligned.
      if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w.extra.size()) return false;
      std::memcpy(&old, w.extra.data() + index, sizeof old);
      if (write) std::memcpy(w.extra.data() + index, value, sizeof *value);
      break;
  }
  *value = old;
  return true;
}

LONG_PTR WindowLong(HWND hWnd, int nIndex, LONG_PTR value, bool write) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd);
  // A stored value of 0 and a failure both return 0; only the last error tells them apart, and it
  // is set only on failure.
  if (w == nullptr) return 0;
  if (!AccessLong(*w, nIndex, &value, write)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return value;
}

}  // namespace

WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) { return WindowLong(hWnd, nIndex, 0, false); }
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return WindowLong(hWnd, nIndex, dwNewLong, true);
}
WINBASEAPI LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
  // Truncates to LONG, so pointer-sized values lose their upper half on 64-bit builds.
  return static_cast<LONG>(WindowLong(hWnd, nIndex, 0, false));
}
WINBASEAPI LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return static_cast<LONG>(WindowLong(hWnd, nIndex, dwNewLong, true));
}

WINBASEAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Going through WM_SETTEXT lets the window procedure intercept the change. A null string is sent
  // as this local empty string, which lives until SendMessageW returns.
  const WCHAR empty[1] = {0};
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : empty)) != 0
             ? TRUE
             : FALSE;
}

WINBASEAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (lpString == nullptr || nMaxCount <= 0) return 0;
  // Cleared before anything else, so a bad handle, or a procedure that writes nothing, leaves an
  // empty string.
  lpString[0] = 0;
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(
      SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

WINBASEAPI int WINAPI GetWindowTextLengthW(HWND hWnd) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Tree.

WINBASEAPI HWND WINAPI GetParent(HWND hWnd) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd);
  // Only the parent link is returned, so an owned top-level window gives nullptr.
  return w != nullptr ? w->parent : nullptr;
}

WINBASEAPI HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hwnd);
  if (w == nullptr) return nullptr;
  switch (gaFlags) {
    case GA_PARENT:
      // A top-level window reports the desktop as its parent.
      return w->parent != nullptr ? w->parent : kDesktop;
    case GA_ROOT:
      return RootOf(s, hwnd);
    case GA_ROOTOWNER: {
      // Climbs parent links to the root, then owner links from there. The walk stops at the first
      // handle that has no record or no owner, and that handle is returned.
      HWND root = RootOf(s, hwnd);
      for (Window* r = Find(s, root, false); r != nullptr && r->owner != nullptr; r = Find(s, root, false)) {
        root = r->owner;
      }
      return root;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

WINBASEAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd);
  if (w == nullptr) return nullptr;
  // GW_OWNER and GW_CHILD are answered before the sibling list is looked up. GW_CHILD gives the
  // topmost child.
  if (uCmd == GW_OWNER) return w->owner;
  if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  std::vector<HWND>* siblings = SiblingsOf(s, *w);
  if (siblings == nullptr || siblings->empty()) return nullptr;
  // Every other command works on the window's own z-order list, where the front is the top and
  // GW_HWNDNEXT moves toward the bottom.
  auto at = std::find(siblings->begin(), siblings->end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST:
      return siblings->front();
    case GW_HWNDLAST:
      return siblings->back();
    case GW_HWNDNEXT:
      return at != siblings->end() && at + 1 != siblings->end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV:
      return at != siblings->end() && at != siblings->begin() ? *(at - 1) : nullptr;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

WINBASEAPI HWND WINAPI GetTopWindow(HWND hWnd) {
  // Null or the desktop gives the topmost top-level window, which may be a dying one or the shell
  // window.
  if (hWnd == nullptr || hWnd == kDesktop) {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.topLevels.empty() ? nullptr : s.topLevels.front();
  }
  return GetWindow(hWnd, GW_CHILD);
}

WINBASEAPI BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Walks parent links only, so a window is never its own child and owned windows never count.
  for (Window* w = Find(s, hWnd, false); w != nullptr && w->parent != nullptr; w = Find(s, w->parent, false)) {
    if (w->parent == hWndParent) return TRUE;
  }
  return FALSE;
}

WINBASEAPI HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Asking for the tray class creates the shell window on demand, so the search below can find it.
  if (lpClassName != nullptr && !IS_INTRESOURCE(lpClassName) && ClassKey(TextOf(lpClassName)) == u"shell_traywnd") {
    MakeShellWindow(s);
  }
  std::u16string key;
  if (lpClassName != nullptr) {
    // Only an atom is resolved through the class table. A string is folded as given, so names
    // match case-insensitively in ASCII only.
    const WindowClass* c = IS_INTRESOURCE(lpClassName) ? FindClass(s, lpClassName) : nullptr;
    key = c != nullptr ? ClassKey(c->name) : ClassKey(IS_INTRESOURCE(lpClassName) ? u"" : TextOf(lpClassName));
  }
  // Only top-level windows are searched, in z-order, and the first match wins. The window name is
  // compared exactly, case included.
  for (HWND top : s.topLevels) {
    Window* w = Find(s, top, false);
    if (w == nullptr || w->dying) continue;
    if (lpClassName != nullptr && ClassKey(w->className) != key) continue;
    if (lpWindowName != nullptr && w->text != TextOf(lpWindowName)) continue;
    return top;
  }
  return nullptr;
}

WINBASEAPI HWND WINAPI GetDesktopWindow() { return kDesktop; }

// ---- State.

WINBASEAPI BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  // Returns the previous disabled state, not whether the call succeeded.
  UserState& s = State();
  bool wasDisabled = false;
  bool loseFocus = false;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hWnd);
    if (w == nullptr) return FALSE;
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // Example: the window is disabled and bEnable is FALSE, so true == true and it returns TRUE at
    // once, with no WM_ENABLE sent.
    if (wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
    if (bEnable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
      ThreadInput& in = Input();
      // Walks from the focus window up its parents to learn whether this window is the focus or
      // one of its ancestors. The break at a top-level window ends the walk without asking Find
      // for a null parent.
      for (Window* f = Find(s, in.focus, false); f != nullptr; f = Find(s, f->parent, false)) {
        if (f->handle == hWnd) loseFocus = true;
        if (f->parent == nullptr) break;
      }
      // Capture held by this window is dropped silently, with no WM_CAPTURECHANGED.
      if (in.capture == hWnd) in.capture = nullptr;
    }
  }
  // Focus is cleared after the lock is released because SetFocus takes it and sends messages.
  if (loseFocus) SetFocus(nullptr);
  SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd);
  return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  UserState& s = State();
  bool was = false;
  // Any command other than SW_HIDE shows the window.
  bool show = nCmdShow != SW_HIDE;
  bool topLevel = false;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hWnd);
    if (w == nullptr) return FALSE;
    was = (w->style & WS_VISIBLE) != 0;
    topLevel = w->parent == nullptr;
  }
  if (was != show) {
    // WM_SHOWWINDOW goes out before the bit changes and with the lock released. The handler may
    // destroy the window, which the lookup below checks.
    SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hWnd, false);
    if (w == nullptr) return was ? TRUE : FALSE;
    if (show) {
      w->style |= WS_VISIBLE;
      InvalidateTree(s, hWnd);
    } else {
      w->style &= ~WS_VISIBLE;
      w->hasUpdate = false;
      // The parent must repaint where the window was.
      if (Window* parent = Find(s, w->parent, false); parent != nullptr && parent->redraw) {
        RECT r = w->rect;
        if (parent->hasUpdate) {
          r = {std::min(r.left, parent->update.left), std::min(r.top, parent->update.top),
               std::max(r.right, parent->update.right), std::max(r.bottom, parent->update.bottom)};
        }
        parent->update = r;
        parent->hasUpdate = true;
        parent->erase = true;
      }
    }
  }
  // Activation runs even when the visibility did not change, so showing a visible top-level window
  // with SW_SHOW activates it again. Commands such as SW_SHOWNA show without activating.
  if (topLevel) {
    if (show && (nCmdShow == SW_SHOW || nCmdShow == SW_SHOWNORMAL)) {
      SetActiveWindow(hWnd);
    } else if (!show && Input().active == hWnd) {
      // Hiding the active window hands activation to its owner when the owner is visible and
      // enabled, and otherwise leaves no window active.
      HWND owner = GetWindow(hWnd, GW_OWNER);
      if (owner != nullptr && IsWindowVisible(owner) && IsWindowEnabled(owner)) {
        SetActiveWindow(owner);
      } else {
        SetActiveWindow(nullptr);
      }
    }
  }
  return was ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI IsWindowVisible(HWND hWnd) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd, false);
  return w != nullptr && Visible(s, *w) ? TRUE : FALSE;
}

// ---- Geometry.

WINBASEAPI BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  // X, Y, cx and cy are in the parent's client coordinates. The record is updated under the lock,
  // the values WM_MOVE and WM_SIZE need are computed there, and the show, hide and messages follow
  // after the lock is released.
  UserState& s = State();
  bool moved = false;
  bool sized = false;
  POINT clientPos{};
  SIZE clientSize{};
  {
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hWnd);
    if (w == nullptr) return FALSE;
    RECT r = w->rect;
    if (!(uFlags & SWP_NOMOVE)) {
      // Moving keeps the size: rect (0,0,100,50) moved to X=10, Y=20 becomes (10,20,110,70) before
      // any resize.
      r = {X, Y, X + (r.right - r.left), Y + (r.bottom - r.top)};
    }
    if (!(uFlags & SWP_NOSIZE)) {
      r.right = r.left + std::max(cx, 0);
      r.bottom = r.top + std::max(cy, 0);
    }
    moved = r.left != w->rect.left || r.top != w->rect.top;
    sized = (r.right - r.left) != (w->rect.right - w->rect.left) || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    w->rect = r;
    if (!(uFlags & SWP_NOZORDER)) {
      std::vector<HWND>* siblings = SiblingsOf(s, *w);
      if (siblings != nullptr) {
        // There is no separate topmost band: HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST all just
        // move the window to the front.
        if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST) {
          std::erase(*siblings, hWnd);
          siblings->insert(siblings->begin(), hWnd);
        } else if (hWndInsertAfter == HWND_BOTTOM) {
          std::erase(*siblings, hWnd);
          siblings->push_back(hWnd);
        } else if (hWndInsertAfter != hWnd) {
          auto after = std::find(siblings->begin(), siblings->end(), hWndInsertAfter);
          // A target that is not a sibling in the same list leaves the order unchanged.
          if (after != siblings->end()) {
            std::erase(*siblings, hWnd);
            // Erasing shifts the later elements, so the target's position is looked up again
            // before inserting after it.
            after = std::find(siblings->begin(), siblings->end(), hWndInsertAfter);
            siblings->insert(after + 1, hWnd);
          }
        }
      }
    }
    // A move or resize marks the whole subtree for repaint unless SWP_NOREDRAW is given; a z-order
    // change alone marks nothing.
    if ((moved || sized) && !(uFlags & SWP_NOREDRAW)) InvalidateTree(s, hWnd);
    RECT inset = WindowInsets(*w);
    clientPos = {r.left + inset.left, r.top + inset.top};
    clientSize = ClientSize(*w);
  }
  // SWP_NOACTIVATE matters only together with SWP_SHOWWINDOW, where it picks a show command that
  // does not activate.
  if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  // WM_MOVE carries the client origin in the parent's client coordinates; WM_SIZE always reports
  // SIZE_RESTORED with the client size.
  if (moved) SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(clientPos.x, clientPos.y));
  if (sized) SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientSize.cx, clientSize.cy));
  return TRUE;
}

WINBASEAPI BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  // Never changes the z-order, and a false bRepaint skips the invalidation.
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

namespace {

// The client origin of a window in screen pixels; the screen for null or
// the desktop. False for no window.
bool ScreenOriginOf(UserState& s, HWND hwnd, POINT* origin) {
  // Callers must hold s.lock.
  if (hwnd == nullptr || hwnd == kDesktop) {
    *origin = {0, 0};
    return true;
  }
  Window* w = Find(s, hwnd);
  if (w == nullptr) return false;
  *origin = ClientOrigin(s, *w);
  return true;
}

// The rectangle of a window on the screen, or (client) of its client area
// in its own coordinates; the desktop's is the whole screen either way.
BOOL WindowRectOf(HWND hwnd, LPRECT rect, bool client) {
  // Callers are not holding s.lock; this function takes it.
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (hwnd == kDesktop) {
    *rect = {0, 0, s.screenWidth, s.screenHeight};
    return TRUE;
  }
  Window* w = Find(s, hwnd);
  if (w == nullptr) return FALSE;
  // The client rect always starts at (0,0), with the frame and the shown scroll bars left out.
  if (client) {
    SIZE size = ClientSize(*w);
    *rect = {0, 0, size.cx, size.cy};
    return TRUE;
  }
  POINT o{0, 0};
  // When the parent record is missing, the offset stays (0,0) and the parent-relative rect is
  // returned as it is.
  if (w->parent != nullptr) ScreenOriginOf(s, w->parent, &o);
  *rect = {w->rect.left + o.x, w->rect.top + o.y, w->rect.right + o.x, w->rect.bottom + o.y};
  return TRUE;
}

}  // namespace

WINBASEAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) { return WindowRectOf(hWnd, lpRect, false); }

WINBASEAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) { return WindowRectOf(hWnd, lpRect, true); }

WINBASEAPI BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  POINT o{};
  // A null window fails here, although ScreenOriginOf would take null as the screen; the desktop
  // has origin (0,0), so it leaves the point unchanged.
  if (lpPoint == nullptr || hWnd == nullptr || !ScreenOriginOf(s, hWnd, &o)) return FALSE;
  lpPoint->x -= o.x;
  lpPoint->y -= o.y;
  return TRUE;
}

WINBASEAPI BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  POINT o{};
  if (lpPoint == nullptr || hWnd == nullptr || !ScreenOriginOf(s, hWnd, &o)) return FALSE;
  lpPoint->x += o.x;
  lpPoint->y += o.y;
  return TRUE;
}

WINBASEAPI int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  POINT from{};
  POINT to{};
  // Null or the desktop on either side means screen coordinates.
  if (!ScreenOriginOf(s, hWndFrom, &from) || !ScreenOriginOf(s, hWndTo, &to)) return 0;
  // Example: from a child whose client origin is (114,83) to the screen, dx is 114 and dy is 83,
  // so (5,5) becomes (119,88) and the result packs 114 and 83. A negative offset such as -4 is
  // packed as the WORD 0xFFFC.
  LONG dx = from.x - to.x;
  LONG dy = from.y - to.y;
  for (UINT i = 0; lpPoints != nullptr && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // Cleared so a caller can tell a genuine zero offset from the 0 returned on failure.
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace standin::user {

// The deepest visible window at a screen point, under the lock; children
// are tried topmost first.
HWND HitWindow(UserState& s, POINT pt) {
  // A std::function lets the lambda call itself. A child can be hit only where the point lies both
  // inside the parent's client area and inside the child's rect. The first such child in list
  // order, which is the topmost, wins, and a point on a frame gives the window itself.
  std::function<HWND(HWND)> descend = [&](HWND hwnd) -> HWND {
    Window* w = Find(s, hwnd, false);
    POINT o = ClientOrigin(s, *w);
    SIZE size = ClientSize(*w);
    if (pt.x >= o.x && pt.y >= o.y && pt.x < o.x + size.cx && pt.y < o.y + size.cy) {
      for (HWND child : w->children) {
        Window* c = Find(s, child, false);
        // Disabled windows are still hit; only hidden and dying children are skipped, and a hidden
        // ancestor is checked here one level at a time.
        if (c == nullptr || !(c->style & WS_VISIBLE) || c->dying) continue;
        RECT r = {c->rect.left + o.x, c->rect.top + o.y, c->rect.right + o.x, c->rect.bottom + o.y};
        if (pt.x >= r.left && pt.y >= r.top && pt.x < r.right && pt.y < r.bottom) return descend(child);
      }
    }
    return hwnd;
  };
  for (HWND top : s.topLevels) {
    Window* w = Find(s, top, false);
    if (w == nullptr || !(w->style & WS_VISIBLE) || w->dying) continue;
    // Top-level windows are tested against their whole rect, frame included, in z-order from the
    // top.
    if (pt.x >= w->rect.left && pt.y >= w->rect.top && pt.x < w->rect.right && pt.y < w->rect.bottom) {
      return descend(top);
    }
  }
  return nullptr;
}

}  // namespace standin::user

WINBASEAPI HWND WINAPI WindowFromPoint(POINT Point) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return HitWindow(s, Point);
}

WINBASEAPI BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle) {
  if (lpRect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The menu argument is ignored, and scroll bars are not added. Example: client (0,0,200,100)
  // with WS_OVERLAPPEDWINDOW becomes (-4,-23,204,104).
  RECT inset = FrameInsets(dwStyle, dwExStyle);
  lpRect->left -= inset.left;
  lpRect->top -= inset.top;
  lpRect->right += inset.right;
  lpRect->bottom += inset.bottom;
  return TRUE;
}

// ---- Focus, activation, capture, cursor.

WINBASEAPI HWND WINAPI SetFocus(HWND hWnd) {
  // Null clears the focus. A disabled or hidden window may still take the focus, since only the
  // handle is checked.
  UserState& s = State();
  HWND root = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (hWnd != nullptr && Find(s, hWnd) == nullptr) return nullptr;
    if (hWnd != nullptr) root = RootOf(s, hWnd);
  }
  ThreadInput& in = Input();
  HWND previous = in.focus;
  if (previous == hWnd) return previous;
  // When the window's root is not active, it is activated first. tFocusing is set so that the
  // default WM_ACTIVATE handling does not call SetFocus again, and the saved value is put back so
  // nested calls keep their own mark.
  if (root != nullptr && in.active != root) {
    bool focusing = tFocusing;
    tFocusing = true;
    SetActiveWindow(root);
    tFocusing = focusing;
  }
  // The focus is read again because a WM_ACTIVATE handler may have moved it during activation.
  HWND old = in.focus;
  // Stored before the messages, so GetFocus already reports the new window inside the WM_KILLFOCUS
  // handler.
  in.focus = hWnd;
  if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // WM_SETFOCUS is skipped when the WM_KILLFOCUS handler moved the focus elsewhere.
  if (hWnd != nullptr && in.focus == hWnd) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return previous;
}

WINBASEAPI HWND WINAPI GetFocus() { return Input().focus; }

WINBASEAPI HWND WINAPI SetActiveWindow(HWND hWnd) {
  UserState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (hWnd != nullptr) {
      Window* w = Find(s, hWnd);
      if (w == nullptr) return nullptr;
      // Any window stands for its root. That root moves to the top of the shared z-order even when
      // it is already active; null deactivates without reordering.
      hWnd = RootOf(s, hWnd);
      std::erase(s.topLevels, hWnd);
      s.topLevels.insert(s.topLevels.begin(), hWnd);
    }
  }
  ThreadInput& in = Input();
  HWND previous = in.active;
  if (previous == hWnd) return previous;
  // Stored before the messages, so either WM_ACTIVATE handler sees the new active window.
  in.active = hWnd;
  if (previous != nullptr && IsWindow(previous)) {
    SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
  }
  if (hWnd != nullptr) SendMessageW(hWnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  return previous;
}

WINBASEAPI HWND WINAPI GetActiveWindow() { return Input().active; }
// Both report the calling thread's active window; there is no separate foreground state.
WINBASEAPI HWND WINAPI GetForegroundWindow() { return Input().active; }

WINBASEAPI HWND WINAPI SetCapture(HWND hWnd) {
  // Only live windows can take capture. Setting it again on the same window sends no message.
  if (!IsWindow(hWnd)) return nullptr;
  ThreadInput& in = Input();
  HWND previous = in.capture;
  in.capture = hWnd;
  if (previous != nullptr && previous != hWnd) {
    SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  }
  return previous;
}

WINBASEAPI BOOL WINAPI ReleaseCapture() {
  ThreadInput& in = Input();
  HWND previous = in.capture;
  // Always succeeds, even when nothing held capture; a window already being destroyed gets no
  // WM_CAPTURECHANGED.
  in.capture = nullptr;
  if (previous != nullptr && IsWindow(previous)) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

WINBASEAPI HWND WINAPI GetCapture() { return Input().capture; }

WINBASEAPI BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (lpPoint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  *lpPoint = s.cursorPos;
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetCursorPos(int X, int Y) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Clamped into the screen: with a width of 1024, X=5000 becomes 1023 and X=-3 becomes 0.
  s.cursorPos = {std::clamp(X, 0, s.screenWidth - 1), std::clamp(Y, 0, s.screenHeight - 1)};
  return TRUE;
}

namespace {

// Cursor handles: the standard cursors and each loaded cursor resource get
// a stable handle of their own (not memory; never freed).
std::mutex gCursorLock;
// Keyed by instance and normalized name; entries are only ever added, which keeps every handle
// stable.
std::map<std::pair<uintptr_t, std::u16string>, HCURSOR>& Cursors() {
  static auto* cursors = new std::map<std::pair<uintptr_t, std::u16string>, HCURSOR>();
  return *cursors;
}

}  // namespace

WINBASEAPI HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (lpCursorName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Resource ids become "#" plus the decimal id, for example 32512 becomes "#32512". String names
  // are ASCII-folded, so "Arrow" and "ARROW" share one handle.
  std::u16string name = IS_INTRESOURCE(lpCursorName)
                            ? u"#" + standin::Utf8ToUtf16(std::to_string(reinterpret_cast<uintptr_t>(lpCursorName)))
                            : ClassKey(TextOf(lpCursorName));
  // With no instance, only the ids in kStandard are accepted, and string names are always refused.
  if (hInstance == nullptr) {
    static const uintptr_t kStandard[] = {32512, 32513, 32514, 32649};
    auto id = reinterpret_cast<uintptr_t>(lpCursorName);
    if (!IS_INTRESOURCE(lpCursorName) || std::find(std::begin(kStandard), std::end(kStandard), id) == std::end(kStandard)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
  } else if (FindResourceW(hInstance, lpCursorName, RT_GROUP_CURSOR) == nullptr) {
    return nullptr;
  }
  // A lock of its own, separate from s.lock, since cursor handles touch no window state.
  std::lock_guard<std::mutex> guard(gCursorLock);
  auto& cursors = Cursors();
  auto key = std::make_pair(reinterpret_cast<uintptr_t>(hInstance), name);
  auto it = cursors.find(key);
  if (it != cursors.end()) return it->second;
  // Handles count up from a fixed base by 2: the first is 0x30000, the second 0x30002.
  HCURSOR cursor = reinterpret_cast<HCURSOR>(uintptr_t{0x30000} + cursors.size() * 2);
  cursors.emplace(key, cursor);
  return cursor;
}

WINBASEAPI HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  ThreadInput& in = Input();
  HCURSOR previous = in.cursor;
  // Any value is accepted; nothing checks that the handle came from LoadCursorW.
  in.cursor = hCursor;
  return previous;
}

WINBASEAPI HCURSOR WINAPI GetCursor() { return Input().cursor; }

WINBASEAPI SHORT WINAPI GetKeyState(int nVirtKey) {
  DWORD keys = Input().keys;
  // Only Shift, Control and the left and right buttons are known, taken from the thread's
  // mouse-key flags. A pressed key reports the high bit 0x8000, and the toggle bit is never set.
  bool down = (nVirtKey == VK_SHIFT && (keys & MK_SHIFT)) || (nVirtKey == VK_CONTROL && (keys & MK_CONTROL)) ||
              (nVirtKey == VK_LBUTTON && (keys & MK_LBUTTON)) || (nVirtKey == VK_RBUTTON && (keys & MK_RBUTTON));
  return down ? static_cast<SHORT>(0x8000) : 0;
}

// Reads the same per-thread state as GetKeyState.
WINBASEAPI SHORT WINAPI GetAsyncKeyState(int vKey) { return GetKeyState(vKey); }

WINBASEAPI int WINAPI GetSystemMetrics(int nIndex) {
  UserState& s = State();
  // Only the screen size takes the lock; every other index is a constant. The frame values match
  // the edges FrameInsets uses, and an unknown index gives 0.
  switch (nIndex) {
    case SM_CXSCREEN: {
      std::lock_guard<std::mutex> guard(s.lock);
      return s.screenWidth;
    }
    case SM_CYSCREEN: {
      std::lock_guard<std::mutex> guard(s.lock);
      return s.screenHeight;
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVSCROLL:
      return 17;
    case SM_CYCAPTION:
      return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    default:
      return 0;
  }
}

// ---- The default window procedure.

WINBASEAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Each case holds the lock only for its own read or write and releases it before calling other
  // functions that take it. Messages not listed return 0.
  UserState& s = State();
  switch (Msg) {
    case WM_NCCREATE:
      // TRUE lets CreateWindowExW go on to WM_CREATE.
      return TRUE;
    case WM_CANCELMODE:
      if (Input().capture != nullptr) ReleaseCapture();
      return 0;
    case WM_SETTEXT: {
      std::lock_guard<std::mutex> guard(s.lock);
      Window* w = Find(s, hWnd);
      if (w == nullptr) return FALSE;
      // The text is stored with no repaint; a null pointer stores an empty text.
      w->text = TextOf(reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      // wParam is the buffer size including the terminator. Example: "Hello" with wParam 3 copies
      // "He" and returns 2.
      if (buffer == nullptr || wParam == 0) return 0;
      std::lock_guard<std::mutex> guard(s.lock);
      Window* w = Find(s, hWnd);
      if (w == nullptr) return 0;
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
      std::memcpy(buffer, w->text.data(), n * sizeof(WCHAR));
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> guard(s.lock);
      Window* w = Find(s, hWnd);
      return w != nullptr ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_SETFONT: {
      {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = Find(s, hWnd);
        if (w == nullptr) return 0;
        // Only the handle is stored. Deleting fonts at destruction applies to dialogFont, not to
        // this field.
        w->font = reinterpret_cast<HFONT>(wParam);
      }
      // A nonzero LOWORD(lParam) asks for a repaint, which runs after the lock is released because
      // InvalidateRect is called outside it.
      if (LOWORD(lParam)) InvalidateRect(hWnd, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: {
      std::lock_guard<std::mutex> guard(s.lock);
      Window* w = Find(s, hWnd);
      return w != nullptr ? reinterpret_cast<LRESULT>(w->font) : 0;
    }
    case WM_SETREDRAW: {
      std::lock_guard<std::mutex> guard(s.lock);
      Window* w = Find(s, hWnd);
      // InvalidateTree and the parent update in ShowWindow both check this flag.
      if (w != nullptr) w->redraw = wParam != 0;
      return 0;
    }
    case WM_NCHITTEST: {
      std::lock_guard<std::mutex> guard(s.lock);
      Window* w = Find(s, hWnd);
      if (w == nullptr) return HTNOWHERE;
      // The point arrives in screen coordinates as signed 16-bit halves, so positions left of or
      // above the screen keep their sign.
      POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      POINT o = ClientOrigin(s, *w);
      SIZE size = ClientSize(*w);
      // Tested in order: client area, vertical bar to the right of the client, horizontal bar
      // below it, outside the window, and then caption or border. Example: a window at
      // (100,50,300,250) with overlapped insets has client origin (104,73), so (150,60) gives
      // HTCAPTION and (102,150) gives HTBORDER.
      if (pt.x >= o.x && pt.y >= o.y && pt.x < o.x + size.cx && pt.y < o.y + size.cy) return HTCLIENT;
      if (w->vbar.shown && pt.x >= o.x + size.cx && pt.x < o.x + size.cx + GetSystemMetrics(SM_CXVSCROLL) &&
          pt.y >= o.y && pt.y < o.y + size.cy) {
        return HTVSCROLL;
      }
      if (w->hbar.shown && pt.y >= o.y + size.cy && pt.y < o.y + size.cy + GetSystemMetrics(SM_CYHSCROLL) &&
          pt.x >= o.x && pt.x < o.x + size.cx) {
        return HTHSCROLL;
      }
      RECT r = w->rect;
      if (w->parent != nullptr) {
        POINT po{};
        ScreenOriginOf(s, w->parent, &po);
        r = {r.left + po.x, r.top + po.y, r.right + po.x, r.bottom + po.y};
      }
      // The corner cell beside both shown bars falls in neither bar range and so reads as
      // HTBORDER.
      if (pt.x < r.left || pt.y < r.top || pt.x >= r.right || pt.y >= r.bottom) return HTNOWHERE;
      return (w->style & WS_CAPTION) == WS_CAPTION && pt.y < o.y ? HTCAPTION : HTBORDER;
    }
    case WM_SETCURSOR: {
      // The parent decides first; a client hit then takes the class cursor.
      HWND parent = GetParent(hWnd);
      // A parent that returns nonzero has handled the cursor, so the child leaves it alone.
      if (parent != nullptr && SendMessageW(parent, WM_SETCURSOR, wParam, lParam) != 0) return TRUE;
      // LOWORD(lParam) carries the hit test code. Only a client hit sets the class cursor, and
      // FALSE is returned even after setting it.
      if (static_cast<int16_t>(LOWORD(lParam)) == HTCLIENT) {
        HCURSOR cursor = nullptr;
        {
          std::lock_guard<std::mutex> guard(s.lock);
          Window* w = Find(s, hWnd, false);
          if (w != nullptr) cursor = w->classCursor;
        }
        if (cursor != nullptr) SetCursor(cursor);
      }
      return FALSE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Pairs BeginPaint with EndPaint without drawing anything.
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // The class brush over the client area; without one the window
      // keeps what lies under it.
      HBRUSH background = nullptr;
      {
        // The brush is read under the lock, which is then released before GetClientRect, since
        // that function takes the lock itself.
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = Find(s, hWnd);
        if (w != nullptr) background = w->classBackground;
      }
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Returns 1 whenever the class has a brush, even when no DC was passed and nothing was
      // filled.
      if (background == nullptr) return 0;
      RECT client{};
      if (dc != nullptr && GetClientRect(hWnd, &client)) FillRect(dc, &client, background);
      return 1;
    }
    case WM_CLOSE:
      // Closing destroys the window with no confirmation.
      DestroyWindow(hWnd);
      return 0;
    case WM_ACTIVATE:
      // Activation gives the window the focus unless the focus is already the window or one of its
      // children, or SetFocus itself is doing the activating. IsChild with a null focus is false.
      if (LOWORD(wParam) != WA_INACTIVE && !tFocusing) {
        HWND focus = GetFocus();
        if (focus != hWnd && !IsChild(hWnd, focus)) SetFocus(hWnd);
      }
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      // The click arrives in client coordinates; WM_CONTEXTMENU carries screen coordinates, with
      // the window itself in wParam.
      ClientToScreen(hWnd, &pt);
      SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_CONTEXTMENU: {
      HWND parent = GetParent(hWnd);
      // Each level passes the message to its parent, so it climbs until a procedure handles it or
      // a top-level window is reached.
      if (parent != nullptr) SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      // Every click both activates the window and is delivered.
      return 1;  // MA_ACTIVATE
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // A press on the window's own scroll bar is tracked until the
      // release, the window told by WM_VSCROLL or WM_HSCROLL.
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        ScreenToClient(hWnd, &pt);
        TrackOwnScrollBar(hWnd, wParam == HTVSCROLL, pt);
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // A window that leaves the wheel alone passes it to its parent.
      HWND parent = (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) ? GetParent(hWnd) : nullptr;
      // A top-level window returns 0, and the style read and the parent lookup each take the lock
      // on their own.
      return parent != nullptr ? SendMessageW(parent, Msg, wParam, lParam) : 0;
    }
    default:
      return 0;
  }
}

// The system window classes: the dialog class and the predefined control
// classes. The controls here know only what the window system itself
// needs of them (a push button reports its click; a static control lets
// the mouse through unless SS_NOTIFY); the full control models replace
// these procedures class by class in this file.
#include "user_state.h"

namespace standin::user {
namespace {

void NotifyClicked(HWND button) {
  HWND parent = GetParent(button);
  if (parent == nullptr) return;
  int id = GetDlgCtrlID(button);
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetCapture(hwnd);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != hwnd) return 0;
      ReleaseCapture();
      POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      RECT client{};
      GetClientRect(hwnd, &client);
      if (pt.x >= client.left && pt.y >= client.top && pt.x < client.right && pt.y < client.bottom) {
        NotifyClicked(hwnd);
      }
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_SPACE) NotifyClicked(hwnd);
      return 0;
    case BM_CLICK:
      NotifyClicked(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST && !(GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_WANTCHARS | DLGC_WANTARROWS;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void AddSystemClass(UserState& s, const char16_t* name, WNDPROC proc, UINT style, int windowExtra) {
  WindowClass c;
  c.name = name;
  c.atom = s.nextAtom++;
  c.style = style | CS_GLOBALCLASS;
  c.proc = proc;
  c.windowExtra = windowExtra;
  c.system = true;
  s.classes[ClassKey(name)] = std::move(c);
}

}  // namespace

void EnsureSystemClasses(UserState& s) {
  if (!s.classes.empty()) return;
  AddSystemClass(s, u"#32770", DialogClassProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA);
  AddSystemClass(s, u"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"ListBox", DefWindowProcW, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"ComboBox", DefWindowProcW, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"ScrollBar", DefWindowProcW, CS_DBLCLKS | CS_PARENTDC, 0);
}

}  // namespace standin::user

// The system window classes and what their control models share: the
// dialog class, the standard controls and the common controls are
// registered here; buttons and statics are modelled here, the other
// families in user_edit.cpp, user_lists.cpp, user_scrollbars.cpp and
// user_common_controls.cpp.
#include "user_controls.h"

#include <algorithm>

#include "win/printdc.h"

namespace standin::user {
namespace {

// ---- Buttons.

// The side of a check box's square and of a radio button's circle.
constexpr int kCheckSide = 13;
// Where a group box's text starts, right of the frame's left edge.
constexpr int kGroupTextIndent = 8;

// Per-button state kept next to the window. check holds BST_UNCHECKED, BST_CHECKED or
// BST_INDETERMINATE, because BM_SETCHECK folds every other value into these. pushed is the pressed
// look, set by a captured mouse press, the space key or BM_SETSTATE. focus follows WM_SETFOCUS and
// WM_KILLFOCUS. image holds whatever BM_SETIMAGE stored, and BM_GETIMAGE returns it.
struct ButtonModel : ControlModel {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  HANDLE image = nullptr;
};

// The type is read from the style on every call rather than cached, so a BM_SETSTYLE that changes
// the type takes effect on a live button. Flags outside BS_TYPEMASK, such as BS_NOTIFY, never
// change it.
DWORD ButtonType(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

// These are the types that hold a check state. Push buttons, group boxes and owner-drawn buttons
// are not among them, so BM_GETCHECK reports them unchecked and BM_SETCHECK ignores them.
bool IsCheckType(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// The disabled bit comes from WindowItemState without its focus test, because the model tracks
// focus itself. An indeterminate check adds no ODS_CHECKED.
UINT ButtonItemState(HWND hwnd, const ButtonModel& m) {
  UINT state = WindowItemState(hwnd, false);
  if (m.pushed) state |= ODS_SELECTED;
  if (m.focus) state |= ODS_FOCUS;
  if (m.check == BST_CHECKED) state |= ODS_CHECKED;
  return state;
}

// The owner gets the whole client rectangle, item 0 and no item data. DrawItem sends nothing when
// the button has no parent.
void DrawOwnerButton(HWND hwnd, const ButtonModel& m, UINT action, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  DrawItem(hwnd, ODT_BUTTON, 0, action, ButtonItemState(hwnd, m), dc, client, 0);
}

// Shows a change of the pressed or focus state at once: an owner-drawn
// button is asked to draw it (ODA_SELECT or ODA_FOCUS), another repainted.
void ShowButtonChange(HWND hwnd, const ButtonModel& m, UINT action) {
  if (ButtonType(hwnd) != BS_OWNERDRAW) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  // GetDC can fail. The null DC still reaches SelectControlFont, which ignores it, and the
  // parent's WM_DRAWITEM. Only a real DC is released.
  HDC dc = GetDC(hwnd);
  SelectControlFont(hwnd, dc);
  DrawOwnerButton(hwnd, m, action, dc);
  if (dc != nullptr) ReleaseDC(hwnd, dc);
}

// The early return means repeated WM_MOUSEMOVE inside the button, or key auto-repeat, neither
// repaints nor sends ODA_SELECT again.
void SetPushed(HWND hwnd, ButtonModel& m, bool pushed) {
  if (m.pushed == pushed) return;
  m.pushed = pushed;
  ShowButtonChange(hwnd, m, ODA_SELECT);
}

// The siblings of a radio button's group: from the nearest sibling at or
// before it with WS_GROUP up to the next one with WS_GROUP.
std::vector<HWND> GroupOf(HWND button) {
  // If no sibling back to the first has WS_GROUP, the walk stops at the first sibling, and the
  // group runs from there. The group also holds non-radio siblings; ClickButton filters those out
  // by dialog code.
  HWND first = button;
  while (!(StyleOf(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (prev == nullptr) break;
    first = prev;
  }
  std::vector<HWND> group{first};
  for (HWND h = GetWindow(first, GW_HWNDNEXT); h != nullptr && !(StyleOf(h) & WS_GROUP); h = GetWindow(h, GW_HWNDNEXT)) {
    group.push_back(h);
  }
  return group;
}

// A click as the user makes it: an automatic check box or radio button
// changes its state (a radio button unchecks the other radio buttons of
// its group), then the parent gets BN_CLICKED.
void ClickButton(HWND hwnd) {
  DWORD type = ButtonType(hwnd);
  if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE) {
    // The state is read and set through messages, not through the model, so a subclassed button
    // sees them. An auto check box goes unchecked → checked → unchecked. BS_AUTO3STATE goes
    // unchecked → checked → indeterminate, and indeterminate falls to unchecked because it is
    // neither of the first two tests.
    UINT now = static_cast<UINT>(SendMessageW(hwnd, BM_GETCHECK, 0, 0));
    UINT next = now == BST_UNCHECKED ? BST_CHECKED : (type == BS_AUTO3STATE && now == BST_CHECKED) ? BST_INDETERMINATE
                                                                                                      : BST_UNCHECKED;
    SendMessageW(hwnd, BM_SETCHECK, next, 0);
  } else if (type == BS_AUTORADIOBUTTON) {
    for (HWND sibling : GroupOf(hwnd)) {
      if (sibling == hwnd) continue;
      // Only siblings that answer DLGC_RADIOBUTTON are unchecked, so check boxes or edits inside
      // the same group keep their state. The clicked button is checked last, after the others are
      // cleared.
      if (SendMessageW(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
  }
  // The BM_SETCHECK messages above run other windows' code, which may destroy the button. In that
  // case no BN_CLICKED is sent.
  if (IsWindow(hwnd)) NotifyCommand(hwnd, BN_CLICKED);
}

bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

std::u16string ButtonText(HWND hwnd) {
  // The buffer takes the reported length plus room for the terminator. It is then cut to the count
  // actually copied, and a negative count gives empty text.
  std::u16string text(static_cast<size_t>(std::max(0, GetWindowTextLengthW(hwnd))) + 1, u'\0');
  int length = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(0, length)));
  return text;
}

// A push button: its raised face (pressed, or framed as the default
// button), the text centred and the focus rectangle inside the edges.
void PaintPushButton(HWND hwnd, const ButtonModel& m, HDC dc, const RECT& client, const std::u16string& text) {
  // The face is inset 3 pixels. A pressed label moves one pixel right and down: a client of
  // 0,0,75,23 gives box 3,3,72,20 and a pressed label of 4,4,73,21. The focus rectangle stays on
  // the unshifted box.
  DrawPushFace(dc, client, m.pushed, ButtonType(hwnd) == BS_DEFPUSHBUTTON);
  RECT box{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3};
  RECT label = box;
  if (m.pushed) label = {box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (m.focus) DrawFocusRect(dc, &box);
}

// A check box or radio button: the square or circle at the left, centred
// vertically, the text after it and the focus rectangle around the text.
void PaintCheckButton(HWND hwnd, const ButtonModel& m, HDC dc, const RECT& client, const std::u16string& text) {
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  // The mark shrinks to the client height when that is under 13. For a client 20 high: side 13,
  // top (20-13)/2 = 3, mark 0,3,13,16, text from x 17. A radio button shows only checked or not,
  // while a check box gets the full state, including indeterminate.
  int side = std::min<int>(kCheckSide, client.bottom);
  RECT mark{0, (client.bottom - side) / 2, side, (client.bottom - side) / 2 + side};
  if (IsRadioType(ButtonType(hwnd))) {
    DrawRadioButton(dc, mark, m.check == BST_CHECKED, enabled);
  } else {
    DrawCheckBox(dc, mark, m.check, enabled);
  }
  RECT box{side + 4, client.top, client.right, client.bottom};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (!m.focus) return;
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The focus rectangle wraps the measured text by one pixel, centred as DT_VCENTER centres it,
  // and its right edge is clipped to the client. With box.left 17, text 40×16 and client 100×20:
  // top 2, focus 16,1,58,19.
  int top = (client.bottom - extent.cy) / 2;
  RECT focus{box.left - 1, top - 1, std::min<LONG>(box.left + extent.cx + 1, client.right), top + extent.cy + 1};
  DrawFocusRect(dc, &focus);
}

// A group box: an etched frame from the middle of the text's line down,
// the text over its top edge near the left.
void PaintGroupBox(HWND /*hwnd*/, HDC dc, const RECT& client, const std::u16string& text, HBRUSH brush) {
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The frame's top edge runs through the middle of the text line; text 16 high puts it 8 pixels
  // down. The label is filled with the background brush so the frame line behind the text is
  // covered. The label is 4 pixels wider than the text and clipped to the client.
  RECT frame{client.left, client.top + extent.cy / 2, client.right, client.bottom};
  DrawEtchedFrame(dc, frame);
  if (text.empty()) return;
  RECT label{client.left + kGroupTextIndent, client.top, client.left + kGroupTextIndent + extent.cx + 4,
             client.top + extent.cy};
  label.right = std::min(label.right, client.right);
  FillRect(dc, &label, brush);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

// An owner-drawn button is handed to the parent even when BeginPaint gave no DC; every other type
// paints only with a DC. Push types ask the parent through WM_CTLCOLORBTN, the rest through
// WM_CTLCOLORSTATIC, with COLOR_BTNFACE as the fallback. Any type that is neither a check type nor
// a group box is painted as a push button.
void PaintButton(HWND hwnd, const ButtonModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  SelectControlFont(hwnd, dc);
  DWORD type = ButtonType(hwnd);
  if (type == BS_OWNERDRAW) {
    DrawOwnerButton(hwnd, m, ODA_DRAWENTIRE, dc);
  } else if (dc != nullptr) {
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
    HBRUSH brush = ControlBrush(hwnd, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    std::u16string text = ButtonText(hwnd);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    if (IsCheckType(type)) {
      PaintCheckButton(hwnd, m, dc, client, text);
    } else if (type == BS_GROUPBOX) {
      PaintGroupBox(hwnd, dc, client, text, brush);
    } else {
      PaintPushButton(hwnd, m, dc, client, text);
    }
  }
  EndPaint(hwnd, &ps);
}

// Default and non-default push buttons are told apart here. Both radio types carry
// DLGC_RADIOBUTTON, which ClickButton uses to pick the buttons it unchecks. A group box answers as
// a static, and every other type as a plain button.
LRESULT ButtonDlgCode(DWORD type) {
  switch (type) {
    case BS_PUSHBUTTON:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
      return DLGC_STATIC;
    default:
      return DLGC_BUTTON;
  }
}

// ---- Statics.

struct StaticModel : ControlModel {
  // Set by STM_SETIMAGE or STM_SETICON, and drawn only for SS_BITMAP.
  HANDLE image = nullptr;
};

void PaintStatic(HWND hwnd, const StaticModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  SelectControlFont(hwnd, dc);
  RECT client{};
  GetClientRect(hwnd, &client);
  // An owner-drawn static gets only the disabled bits as its state. A bitmap is copied at 0,0 at
  // its own size, unscaled; if the memory DC or GetObjectW fails, only the background shows.
  // SS_LEFT, SS_CENTER and SS_RIGHT draw word-wrapped text; any other type gets only the
  // background.
  DWORD type = StyleOf(hwnd) & SS_TYPEMASK;
  if (type == SS_OWNERDRAW) {
    DrawItem(hwnd, ODT_STATIC, 0, ODA_DRAWENTIRE, WindowItemState(hwnd, false), dc, client, 0);
  } else if (dc != nullptr) {
    FillRect(dc, &client, ControlBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
    if (type == SS_BITMAP && m.image != nullptr) {
      BITMAP bm{};
      HDC memory = CreateCompatibleDC(dc);
      if (memory != nullptr && GetObjectW(m.image, sizeof bm, &bm) != 0) {
        HGDIOBJ old = SelectObject(memory, m.image);
        BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
      }
      if (memory != nullptr) DeleteDC(memory);
    } else if (type <= SS_RIGHT) {
      std::u16string text(static_cast<size_t>(std::max(0, GetWindowTextLengthW(hwnd))) + 1, u'\0');
      int length = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      UINT align = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
      // Passing the copied length keeps the buffer's trailing zero out of the drawn text.
      DrawTextW(dc, text.c_str(), length, &client, align | DT_WORDBREAK);
    }
  }
  EndPaint(hwnd, &ps);
}

// Atoms are handed out in registration order from s.nextAtom. CS_GLOBALCLASS is always added. A
// second registration under the same ClassKey replaces the first.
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

// Messages from EM_GETSEL to 0x00FF, from CB_GETEDITSEL to 0x01FF, and from WM_USER upward count
// as control messages. ControlDefault journals these instead of passing them to DefWindowProc.
bool IsControlMessage(UINT message) {
  return (message >= EM_GETSEL && message <= 0x00FFu) || (message >= CB_GETEDITSEL && message <= 0x01FFu) ||
         message >= WM_USER;
}

}  // namespace

// ---- Shared helpers.

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// MAKEWPARAM keeps the low 16 bits of the id under the notification code. Nothing is sent when the
// control has no parent.
void NotifyCommand(HWND control, int code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  int id = GetDlgCtrlID(control);
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// The header is filled before the parent check, so the caller finds hwndFrom, idFrom and code set
// even when 0 is returned for want of a parent.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code) {
  HWND parent = GetParent(control);
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  if (parent == nullptr) return 0;
  return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// Only the low 16 bits of position reach the parent: 70000 arrives as 4464.
void NotifyScroll(HWND control, bool vertical, int code, int position) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
               reinterpret_cast<LPARAM>(control));
}

// A zero answer, or no parent at all, gives the fallback system-colour brush, the colour index
// plus one; COLOR_BTNFACE yields the value COLOR_BTNFACE + 1.
HBRUSH ControlBrush(HWND control, HDC dc, UINT colorMessage, int fallbackColor) {
  HWND parent = GetParent(control);
  LRESULT answer = 0;
  if (parent != nullptr) answer = SendMessageW(parent, colorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  if (answer != 0) return reinterpret_cast<HBRUSH>(answer);
  // The system colour's brush, as DefWindowProc answers the message.
  return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(fallbackColor) + 1);
}

// A control that reports no font leaves the DC's current font in place.
void SelectControlFont(HWND control, HDC dc) {
  if (dc == nullptr) return;
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (font != nullptr) SelectObject(dc, font);
}

// The font is measured on a memory DC. kEntryHeight is the answer when the DC cannot be made,
// GetTextMetricsW fails, or the height is not positive. The old font is put back before the DC is
// deleted.
int FontLineHeight(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return kEntryHeight;
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm{};
  int height = GetTextMetricsW(dc, &tm) && tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : kEntryHeight;
  if (old != nullptr) SelectObject(dc, old);
  DeleteDC(dc);
  return height;
}

// The parent starts from the client width and the caller's default height and may overwrite
// itemHeight. Its answer is kept only if it lies from 1 to 0x7FFF; if it sets 0, for example, the
// default height is returned.
int MeasureItem(HWND control, UINT type, UINT item, ULONG_PTR data, int height) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = type;
  mis.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  mis.itemID = item;
  RECT client{};
  GetClientRect(control, &client);
  mis.itemWidth = static_cast<UINT>(client.right);
  mis.itemHeight = static_cast<UINT>(height);
  mis.itemData = data;
  HWND parent = GetParent(control);
  if (parent != nullptr) SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  return mis.itemHeight != 0 && mis.itemHeight < 0x8000 ? static_cast<int>(mis.itemHeight) : height;
}

// The structure lives on this stack frame, so its address is valid only while SendMessageW runs.
void DrawItem(HWND control, UINT type, UINT item, UINT action, UINT state, HDC dc, const RECT& rect, ULONG_PTR data) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = type;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  dis.itemID = item;
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = control;
  dis.hDC = dc;
  dis.rcItem = rect;
  dis.itemData = data;
  SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// The control and each of its ancestors are checked, so a control inside a disabled parent draws
// disabled even if it is itself enabled. ODS_FOCUS is added only when asked for and only when this
// very control has the focus.
UINT WindowItemState(HWND control, bool focusToo) {
  UINT state = 0;
  for (HWND h = control; h != nullptr; h = GetParent(h)) {
    if (!IsWindowEnabled(h)) state |= ODS_DISABLED;
  }
  if (focusToo && GetFocus() == control) state |= ODS_FOCUS;
  return state;
}

// Control messages that no proc handled are recorded under s.lock and answered 0;
// UnknownControlMessages reads the record back.
LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsControlMessage(message)) return DefWindowProcW(hwnd, message, wParam, lParam);
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.unknownControlMessages.push_back({hwnd, message, wParam, lParam, false});
  return 0;
}

// Both halves are sign-extended from 16 bits, so a captured pointer left of or above the client
// gives negative coordinates; a low word of 0xFFFB becomes x -5.
POINT MousePoint(LPARAM lParam) {
  return {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

// Four one-pixel fills draw a black border just inside r, with the corners painted twice.
void FrameBox(HDC dc, const RECT& r) {
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                  {r.left, r.bottom - 1, r.right, r.bottom},
                  {r.left, r.top, r.left + 1, r.bottom},
                  {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& side : sides) FillRect(dc, &side, black);
}

// Right and bottom are excluded: for a client of 0,0,75,23, the point 75,10 is outside.
bool InRect(const RECT& r, POINT pt) { return pt.x >= r.left && pt.y >= r.top && pt.x < r.right && pt.y < r.bottom; }

// ---- Button.

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A button with no model yet, or none any more, is handled wholly by DefWindowProc.
  std::shared_ptr<ButtonModel> m = ModelOf<ButtonModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  DWORD type = ButtonType(hwnd);
  switch (message) {
    case WM_GETDLGCODE:
      return ButtonDlgCode(type);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (type == BS_GROUPBOX) return 0;
      unsigned modal = ModalRuns();
      SetCapture(hwnd);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // A modal window took the input meanwhile (a message of the window
      // that lost the focus), or that window took the focus back (a field
      // whose exit refused what was typed): the press is over, the button
      // not pushed, and its release clicks nothing.
      if (!IsWindow(hwnd) || ModalRuns() != modal || GetFocus() != hwnd || GetCapture() != hwnd) {
        // Capture is released only if this button still holds it; another window may have taken it
        // during SetFocus.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
      }
      SetPushed(hwnd, *m, true);
      return 0;
    }
    case WM_MOUSEMOVE:
      // While captured, pushed tracks whether the pointer is over the button, so dragging off
      // releases the look and dragging back presses it again.
      if (GetCapture() == hwnd) {
        RECT client{};
        GetClientRect(hwnd, &client);
        SetPushed(hwnd, *m, InRect(client, MousePoint(lParam)));
      }
      return 0;
    case WM_LBUTTONUP: {
      // Only a press that started here, and so holds the capture, can click. A release outside the
      // client unpushes the button without a click.
      if (GetCapture() != hwnd) return 0;
      ReleaseCapture();
      SetPushed(hwnd, *m, false);
      RECT client{};
      GetClientRect(hwnd, &client);
      if (InRect(client, MousePoint(lParam))) ClickButton(hwnd);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // lParam names the window that gains the capture. Losing it to any other window, or to none,
      // drops the pressed look with no click.
      if (reinterpret_cast<HWND>(lParam) != hwnd) SetPushed(hwnd, *m, false);
      return 0;
    case WM_KEYDOWN:
      // Only the space key presses, and a group box never does. WM_CHAR below is swallowed, so the
      // space's character goes nowhere else.
      if (wParam == VK_SPACE && type != BS_GROUPBOX) SetPushed(hwnd, *m, true);
      return 0;
    case WM_KEYUP:
      // The key-up clicks only if the button is still pushed, so a focus loss between press and
      // release, which unpushes it, cancels the click.
      if (wParam == VK_SPACE && m->pushed) {
        SetPushed(hwnd, *m, false);
        ClickButton(hwnd);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case BM_CLICK:
      ClickButton(hwnd);
      return 0;
    case BM_GETCHECK:
      return IsCheckType(type) ? m->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      if (!IsCheckType(type)) return 0;
      UINT check = static_cast<UINT>(wParam);
      // Indeterminate on a two-state type becomes checked, and any value above BST_INDETERMINATE
      // also becomes checked; BM_SETCHECK with 5 checks the button. The button repaints only on a
      // real change.
      if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
      if (check > BST_INDETERMINATE) check = BST_CHECKED;
      if (check != m->check) {
        m->check = check;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case BM_GETSTATE:
      // The check state sits in the low bits, with BST_PUSHED and BST_FOCUS added from the model.
      return (IsCheckType(type) ? m->check : 0) | (m->pushed ? BST_PUSHED : 0) | (m->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, *m, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      // The low word of wParam replaces the low 16 bits of the style and the window-style high
      // bits are kept, so this can change the button type. A nonzero lParam repaints with erase.
      DWORD style = (StyleOf(hwnd) & 0xFFFF0000u) | LOWORD(wParam);
      SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
      if (lParam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(m->image);
    case BM_SETIMAGE: {
      // The previous handle is returned to the caller.
      HANDLE old = m->image;
      m->image = reinterpret_cast<HANDLE>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_SETFOCUS:
      m->focus = true;
      ShowButtonChange(hwnd, *m, ODA_FOCUS);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      m->focus = false;
      // A mouse press keeps its pushed look across a focus loss while the button holds the
      // capture; WM_LBUTTONUP or WM_CAPTURECHANGED settles it. A space-key press is dropped here.
      if (m->pushed && GetCapture() != hwnd) SetPushed(hwnd, *m, false);
      ShowButtonChange(hwnd, *m, ODA_FOCUS);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      // DefWindowProc stores the text, then the button repaints and returns DefWindowProc's
      // result.
      LRESULT done = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return done;
    }
    case WM_PAINT:
      PaintButton(hwnd, *m);
      return 0;
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

// ---- Static.

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<StaticModel> m = ModelOf<StaticModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCHITTEST:
      // Without SS_NOTIFY, hit tests fall through the static to the window beneath it.
      if (!(StyleOf(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETIMAGE:
    case STM_SETICON: {
      HANDLE old = m->image;
      // STM_SETICON carries the handle in wParam and STM_SETIMAGE in lParam, whose wParam is
      // ignored. Both share one slot, so either get message returns whatever was set last.
      m->image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(m->image);
    case WM_SETTEXT: {
      LRESULT done = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return done;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintStatic(hwnd, *m);
      return 0;
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

void EnsureSystemClasses(UserState& s) {
  // Registration happens only while the class table is empty; once any class is present, this
  // returns at once. The order fixes the atoms: the dialog class gets the first one.
  if (!s.classes.empty()) return;
  AddSystemClass(s, u"#32770", DialogClassProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA);
  AddSystemClass(s, u"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"ComboBox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, u"ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 0);
  AddSystemClass(s, u"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, 0);
  AddSystemClass(s, TRACKBAR_CLASSW, TrackbarProc, CS_DBLCLKS, 0);
  AddSystemClass(s, WC_TABCONTROLW, TabControlProc, CS_DBLCLKS, 0);
  AddSystemClass(s, WC_TREEVIEWW, TreeViewProc, CS_DBLCLKS, 0);
  AddSystemClass(s, WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, 0);
}

}  // namespace standin::user

using namespace standin::user;

// FALSE only when no control has that id; otherwise TRUE, whatever the control did with
// BM_SETCHECK.
WINBASEAPI BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  if (button == nullptr) return FALSE;
  SendMessageW(button, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

// A missing control reads as 0, the same value as BST_UNCHECKED.
WINBASEAPI UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  if (button == nullptr) return 0;
  return static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0));
}

// The range is inclusive and missing ids are skipped. The last error is saved and restored around
// GetDlgItem, so gaps in the range leave no error behind. A check id outside the range unchecks
// all the buttons, and a first id above the last does nothing but still returns TRUE.
WINBASEAPI BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!IsWindow(hDlg)) return FALSE;
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    DWORD error = GetLastError();
    HWND button = GetDlgItem(hDlg, id);
    SetLastError(error);
    if (button != nullptr) SendMessageW(button, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

// Only dwSize is checked; the classes come from EnsureSystemClasses, not from here.
WINBASEAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  return picce != nullptr && picce->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

namespace standin {

// A copy is taken under the lock, so the caller can read it while controls go on journalling.
std::vector<JournalEntry> UnknownControlMessages() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.unknownControlMessages;
}

// Takes the same lock as ControlDefault, so no entry being added is lost halfway.
void ClearUnknownControlMessages() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.unknownControlMessages.clear();
}

}  // namespace standin

// What the control models share: their state kept by the window, the
// notifications they send their parent, owner drawing and painting, and
// the record of control messages no model knows. Called without the lock.
#pragma once

#include <memory>

#include "user_state.h"
#include "win/commctrl.h"
#include "win/gdi.h"

namespace standin::user {

// Height of a list entry, of a text line and of a tab row when nobody
// measures them.
constexpr int kEntryHeight = 16;

// The model of type T kept by the window, made on first use; null for no
// window or a window that keeps a model of another type.
template <class T>
std::shared_ptr<T> ModelOf(HWND hwnd) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hwnd, false);
  if (w == nullptr) return nullptr;
  if (w->model == nullptr) w->model = std::make_shared<T>();
  return std::dynamic_pointer_cast<T>(w->model);
}

// The window's style, and whether it has the style bits.
DWORD StyleOf(HWND hwnd);

// WM_COMMAND to the parent with the control's id and the code.
void NotifyCommand(HWND control, int code);
// WM_NOTIFY to the parent; fills the header's window, id and code and
// answers the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);
// WM_HSCROLL or WM_VSCROLL to the parent, lParam the control.
void NotifyScroll(HWND control, bool vertical, int code, int position);

// The control's brush for painting: the parent's answer to the colour
// message (WM_CTLCOLOR...), or the system colour's brush when it gives none.
HBRUSH ControlBrush(HWND control, HDC dc, UINT colorMessage, int fallbackColor);
// Selects the control's font (its WM_GETFONT answer) into its paint DC,
// as the system's controls draw their texts; without one the DC keeps the
// system font.
void SelectControlFont(HWND control, HDC dc);
// The height of a line of the control's font (its WM_GETFONT answer, else
// the system font): the entry height of a list that is not owner-drawn.
int FontLineHeight(HWND control);
// WM_MEASUREITEM to the parent; answers the height it gave (the default
// when it left the record alone or gave 0).
int MeasureItem(HWND control, UINT type, UINT item, ULONG_PTR data, int height);
// WM_DRAWITEM to the parent for one entry drawn on dc.
void DrawItem(HWND control, UINT type, UINT item, UINT action, UINT state, HDC dc, const RECT& rect, ULONG_PTR data);
// ODS_DISABLED when the window or an ancestor is disabled, ODS_FOCUS when it
// has the focus (and focusToo).
UINT WindowItemState(HWND control, bool focusToo);

// A window message the model leaves to DefWindowProcW; a control message
// (WM_USER and above, and the system controls' own ranges) answers 0 and
// is recorded.
LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The client point of a mouse message's lParam.
POINT MousePoint(LPARAM lParam);
bool InRect(const RECT& r, POINT pt);
// A one-pixel black frame just inside r.
void FrameBox(HDC dc, const RECT& r);

// ---- The frames and glyphs of the system's controls (user_paint.cpp),
// drawn in the system colours; nothing without a DC.
// Fills r with the system colour.
void FillSysColor(HDC dc, const RECT& r, int colorIndex);
// Two-pixel edges just inside r: raised (light above and left, dark below
// and right) and sunken.
void DrawRaisedEdge(HDC dc, const RECT& r);
void DrawSunkenEdge(HDC dc, const RECT& r);
// A group box's etched two-pixel frame just inside r.
void DrawEtchedFrame(HDC dc, const RECT& r);
// A push button's face over r: raised, flat with its shadow when pressed,
// inside a black frame when it is the default button.
void DrawPushFace(HDC dc, const RECT& r, bool pressed, bool isDefault);
enum class Arrow { kUp, kDown, kLeft, kRight };
// A triangle pointing the arrow's way, centred in the box; greyed with a
// white shadow when not enabled.
void DrawArrowGlyph(HDC dc, const RECT& box, Arrow arrow, bool enabled);
// A scroll bar's or combo box's arrow button over r with its glyph.
void DrawArrowButton(HDC dc, const RECT& r, Arrow arrow, bool enabled, bool pressed);
// A check box's sunken square over box with its tick (BST_CHECKED, grey
// for BST_INDETERMINATE).
void DrawCheckBox(HDC dc, const RECT& box, UINT check, bool enabled);
// A radio button's circle inside box, with its dot when checked.
void DrawRadioButton(HDC dc, const RECT& box, bool checked, bool enabled);

// The clipboard's CF_TEXT as wide text (converted from ANSI); empty
// without text (user_edit.cpp).
std::u16string ClipboardText();

// ---- For the UI script's steps (ui_script_controls.cpp): where the user
// points to reach an entry, scrolling it into view first as a person
// would. False for no such entry (or a combo box that is not dropped).
HWND DroppedListOf(HWND combo);
bool DroppedEntryCentre(HWND combo, int index, POINT* clientPoint);
bool ListEntryCentre(HWND listbox, int index, POINT* clientPoint);
// The client rectangles of a scroll bar's or trackbar's parts, or of the
// own bar a window shows (right of its client area); false for none.
struct BarParts {
  bool vertical = false;
  RECT lineUp{};    // the up or left arrow (empty for a trackbar)
  RECT lineDown{};  // the down or right arrow
  RECT pageUp{};    // the track before the thumb
  RECT pageDown{};  // the track after the thumb
  RECT thumb{};
  int trackStart = 0;  // where the thumb's leading edge runs, in pixels
  int trackEnd = 0;
};
bool BarPartsOf(HWND bar, BarParts* parts);
// The client point where the thumb's leading edge shows position.
bool BarPointOf(HWND bar, int position, POINT* clientPoint);
// ---- A window's own scroll bars (user_scrollbars.cpp), as the list
// controls show theirs.
// Sets the vertical or horizontal bar for `count` entries (rows, or
// columns across) of which `page` fit, the first shown at `pos`: shown
// and enabled while they do not all fit (and `wanted`, the control's
// style asks for a bar), else shown greyed when keepShown
// (LBS_DISABLENOSCROLL) and hidden otherwise. A bar shown takes its room
// from the client area; the window is repainted on every change.
void SetOwnScrollBar(HWND hwnd, bool vertical, bool wanted, int count, int page, int pos, bool keepShown);
// Draws the bars shown into the window's frame: called by the control's
// WM_PAINT once its client area is drawn.
void PaintOwnScrollBar(HWND hwnd);
// The first entry (row, line) a WM_VSCROLL, WM_HSCROLL or EM_SCROLL code
// asks for, from the first shown `top`: `line` entries for an arrow,
// `page` for the track, 0 or `last` for the ends, `thumb` for the thumb;
// INT_MIN for a code that does not scroll. The caller holds it to its
// entries.
int ScrollCodeTarget(int code, int top, int line, int page, int last, int thumb);
// The whole notches a WM_MOUSEWHEEL's wParam turns, added to the
// control's running sum `wheel` (a fine wheel sends parts of a notch);
// the part of a notch left stays in the sum.
int TakeWheelNotches(int* wheel, WPARAM wParam);
// Whether a message handled by a control with an own bar may have changed
// what the bar shows (entries, the first shown): all but painting,
// hit-testing and the window's end.
bool MayMoveOwnBar(UINT message);
// The client rectangles of the parts of the window's own vertical or
// horizontal bar (right of or below its client area); false when that
// bar is not shown.
bool OwnBarPartsOf(HWND window, bool vertical, BarParts* parts);
// A list-view row's rectangle, scrolled into view.
bool ListViewRowCentre(HWND listView, int index, POINT* clientPoint);

// The procedures of the system classes.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace standin::user

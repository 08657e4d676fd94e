// The scroll-bar control and the trackbar.
//
// A scroll bar only reports: a press on an arrow, on the track or on the
// thumb sends WM_VSCROLL or WM_HSCROLL (lParam the bar) with the SB_ code
// to its parent, repeated on the world clock while the button stays down
// over the part, and SB_ENDSCROLL once the button is released; dragging the
// thumb sends SB_THUMBTRACK and, at the release, SB_THUMBPOSITION. The
// press is handled in a loop of its own that returns once the release is
// seen, as Windows' does, so that a procedure that passed the press on
// runs on after it. The bar's position moves only through SBM_SETPOS or
// SBM_SETSCROLLINFO. Keys send their codes, and SB_ENDSCROLL when let go.
//
// A trackbar moves its own position on user input and then reports it
// (WM_HSCROLL, or WM_VSCROLL with TBS_VERT), TB_ENDTRACK at the end.
//
// A window's own bars (a list control's, user_state.h) are drawn and
// pressed as the control is, in the strip right of (vertical) or below
// (horizontal) the window's client area; they tell the window itself
// (WM_VSCROLL or WM_HSCROLL, lParam 0).
#include <algorithm>
#include <climits>
#include <functional>

#include "user_controls.h"

namespace standin::user {
namespace {

constexpr UINT_PTR kRepeatTimer = 0xFFF0;
constexpr UINT kFirstRepeat = 400;
constexpr UINT kNextRepeat = 100;
constexpr int kMinThumb = 8;

struct ScrollModel : ControlModel {
  int min = 0;
  int max = 100;
  int pos = 0;
  UINT page = 0;
  UINT arrows = ESB_ENABLE_BOTH;
  int trackPos = 0;
};

bool IsVertical(HWND hwnd) { return (StyleOf(hwnd) & SBS_VERT) != 0; }

int MaxPos(const ScrollModel& m) { return m.max - std::max<int>(static_cast<int>(m.page) - 1, 0); }

int Clamp(const ScrollModel& m, int pos) { return std::max(m.min, std::min(pos, std::max(m.min, MaxPos(m)))); }

// A rectangle along the bar from a to b (pixels along its length).
RECT Along(bool vertical, int a, int b, int thickness) {
  return vertical ? RECT{0, a, thickness, b} : RECT{a, 0, b, thickness};
}

// The parts of a bar `length` pixels long and `thickness` across at the
// position, from its start.
BarParts PartsAlong(const ScrollModel& m, bool vertical, int length, int thickness, int pos) {
  BarParts p;
  p.vertical = vertical;
  int arrow = std::min(GetSystemMetrics(p.vertical ? SM_CYVSCROLL : SM_CXHSCROLL), length / 2);
  int track = std::max(0, length - 2 * arrow);
  int range = m.max - m.min + 1;
  int thumb = m.page > 0 && range > 0 ? std::max(kMinThumb, static_cast<int>(static_cast<long long>(track) * m.page / range))
                                      : arrow;
  thumb = std::min(thumb, track);
  int span = MaxPos(m) - m.min;
  int offset = span > 0 ? static_cast<int>(static_cast<long long>(track - thumb) * (pos - m.min) / span) : 0;
  int start = arrow + offset;
  p.lineUp = Along(p.vertical, 0, arrow, thickness);
  p.lineDown = Along(p.vertical, length - arrow, length, thickness);
  p.pageUp = Along(p.vertical, arrow, start, thickness);
  p.thumb = Along(p.vertical, start, start + thumb, thickness);
  p.pageDown = Along(p.vertical, start + thumb, length - arrow, thickness);
  p.trackStart = arrow;
  p.trackEnd = length - arrow - thumb;
  return p;
}

BarParts ScrollParts(HWND hwnd, const ScrollModel& m, int pos) {
  bool vertical = IsVertical(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  int length = vertical ? client.bottom : client.right;
  int thickness = vertical ? client.right : client.bottom;
  return PartsAlong(m, vertical, length, thickness, pos);
}

// The position whose thumb starts at the pixel along the bar.
int PositionAt(const ScrollModel& m, const BarParts& p, int pixel) {
  int span = MaxPos(m) - m.min;
  int room = p.trackEnd - p.trackStart;
  if (span <= 0 || room <= 0) return m.min;
  int offset = std::clamp(pixel - p.trackStart, 0, room);
  return m.min + static_cast<int>((static_cast<long long>(offset) * span + room / 2) / room);
}

int Along(const BarParts& p, POINT pt) { return p.vertical ? pt.y : pt.x; }

enum class Part { kNone, kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

Part PartAt(const ScrollModel& m, const BarParts& p, POINT pt) {
  if (InRect(p.lineUp, pt)) return (m.arrows & ESB_DISABLE_LTUP) ? Part::kNone : Part::kLineUp;
  if (InRect(p.lineDown, pt)) return (m.arrows & ESB_DISABLE_RTDN) ? Part::kNone : Part::kLineDown;
  if (InRect(p.thumb, pt)) return Part::kThumb;
  if (InRect(p.pageUp, pt)) return Part::kPageUp;
  if (InRect(p.pageDown, pt)) return Part::kPageDown;
  return Part::kNone;
}

int CodeOf(Part part) {
  switch (part) {
    case Part::kLineUp:
      return SB_LINEUP;
    case Part::kLineDown:
      return SB_LINEDOWN;
    case Part::kPageUp:
      return SB_PAGEUP;
    case Part::kPageDown:
      return SB_PAGEDOWN;
    default:
      return -1;
  }
}

// How a press loop reads its bar as it stands now (its model and parts;
// false once the bar is gone) and tells its window an SB_ code.
struct BarPress {
  std::function<bool(ScrollModel*, BarParts*)> read;
  std::function<void(int code, int position)> tell;
};

// Runs a press on a bar until the button is released: the part's code now
// and on every repeat while the pointer stays over that part, the thumb's
// track positions while it is dragged, then SB_THUMBPOSITION (for the
// thumb) and SB_ENDSCROLL. The caller holds the capture.
void RunPress(HWND hwnd, const BarPress& bar, Part part, const BarParts& parts, int startPos, POINT pt) {
  int grab = Along(parts, pt) - Along(parts, POINT{parts.thumb.left, parts.thumb.top});
  int trackPos = startPos;
  int code = CodeOf(part);
  if (code >= 0) {
    bar.tell(code, 0);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
  }
  POINT at = pt;
  ScrollModel m;
  BarParts now;
  for (;;) {
    if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
    MSG msg{};
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      break;
    }
    if (msg.hwnd == hwnd && msg.message == WM_LBUTTONUP) break;
    if (msg.hwnd == hwnd && msg.message == WM_MOUSEMOVE) {
      at = MousePoint(msg.lParam);
      if (part == Part::kThumb && bar.read(&m, &now)) {
        int p = PositionAt(m, now, Along(now, at) - grab);
        if (p != trackPos) {
          trackPos = p;
          bar.tell(SB_THUMBTRACK, p);
        }
      }
      continue;
    }
    if (msg.hwnd == hwnd && msg.message == WM_TIMER && msg.wParam == kRepeatTimer) {
      SetTimer(hwnd, kRepeatTimer, kNextRepeat, nullptr);
      // The window may have moved the thumb: repeat only while the
      // pointer is still over the part that was pressed.
      if (bar.read(&m, &now) && PartAt(m, now, at) == part) bar.tell(code, 0);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (!IsWindow(hwnd)) return;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (part == Part::kThumb) bar.tell(SB_THUMBPOSITION, trackPos);
  if (IsWindow(hwnd)) bar.tell(SB_ENDSCROLL, 0);
}

// A press on the scroll-bar control: its parent is told; the thumb's
// track position is kept in the model while it is dragged.
void TrackPress(HWND hwnd, const std::shared_ptr<ScrollModel>& m, POINT pt) {
  BarParts parts = ScrollParts(hwnd, *m, m->pos);
  Part part = PartAt(*m, parts, pt);
  if (part == Part::kNone) return;
  bool vertical = parts.vertical;
  if ((StyleOf(hwnd) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
  SetCapture(hwnd);
  m->trackPos = m->pos;
  BarPress press{
      [hwnd, m](ScrollModel* model, BarParts* now) {
        *model = *m;
        *now = ScrollParts(hwnd, *m, m->pos);
        return true;
      },
      [hwnd, m, vertical](int code, int position) {
        if (code == SB_THUMBTRACK) m->trackPos = position;
        NotifyScroll(hwnd, vertical, code, position);
      }};
  RunPress(hwnd, press, part, parts, m->pos, pt);
}

int KeyCode(WPARAM key) {
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT:
      return SB_LINEDOWN;
    case VK_PRIOR:
      return SB_PAGEUP;
    case VK_NEXT:
      return SB_PAGEDOWN;
    case VK_HOME:
      return SB_TOP;
    case VK_END:
      return SB_BOTTOM;
    default:
      return -1;
  }
}

// The track in the control's brush, the arrow buttons at both ends with
// their glyphs (greyed when disabled) and the raised thumb where it has
// room and the bar is enabled with a range to move in; a bar too short for
// a thumb is its two arrow buttons, as a spin control shows them.
void DrawBarParts(HDC dc, const BarParts& p, const ScrollModel& m, bool enabled) {
  DrawArrowButton(dc, p.lineUp, p.vertical ? Arrow::kUp : Arrow::kLeft, enabled && !(m.arrows & ESB_DISABLE_LTUP),
                  false);
  DrawArrowButton(dc, p.lineDown, p.vertical ? Arrow::kDown : Arrow::kRight,
                  enabled && !(m.arrows & ESB_DISABLE_RTDN), false);
  bool room = p.vertical ? p.thumb.bottom > p.thumb.top : p.thumb.right > p.thumb.left;
  if (room && enabled && m.max > m.min) DrawPushFace(dc, p.thumb, false, false);
}

void PaintBar(HWND hwnd, const ScrollModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  HBRUSH brush = ControlBrush(hwnd, dc, WM_CTLCOLORSCROLLBAR, COLOR_SCROLLBAR);
  if (dc != nullptr) {
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    DrawBarParts(dc, ScrollParts(hwnd, m, m.pos), m, IsWindowEnabled(hwnd) != FALSE);
  }
  EndPaint(hwnd, &ps);
}

// ---- A window's own bars.

// An own bar of a window as the window system keeps it, with the window's
// client size and the client area's corner in the window.
struct OwnBar {
  bool vertical = true;
  OwnScrollBar bar;
  SIZE client{};
  POINT clientInWindow{};
};

bool ReadOwnBar(HWND hwnd, bool vertical, OwnBar* own) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hwnd, false);
  const OwnScrollBar* bar = w == nullptr ? nullptr : vertical ? &w->vbar : &w->hbar;
  if (bar == nullptr || !bar->shown) return false;
  own->vertical = vertical;
  own->bar = *bar;
  own->client = ClientSize(*w);
  RECT inset = WindowInsets(*w);
  own->clientInWindow = {inset.left, inset.top};
  return true;
}

ScrollModel BarModel(const OwnScrollBar& bar) {
  ScrollModel m;
  m.min = bar.min;
  m.max = bar.max;
  m.page = bar.page;
  m.pos = bar.pos;
  m.arrows = bar.enabled ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
  return m;
}

void Shift(RECT* r, LONG dx, LONG dy) { *r = {r->left + dx, r->top + dy, r->right + dx, r->bottom + dy}; }

// The bar's parts at the position, in the window's client pixels (right
// of or below the client area), shifted by (dx, dy).
BarParts OwnParts(const OwnBar& own, int pos, LONG dx = 0, LONG dy = 0) {
  LONG thickness = GetSystemMetrics(own.vertical ? SM_CXVSCROLL : SM_CYHSCROLL);
  BarParts p = PartsAlong(BarModel(own.bar), own.vertical, own.vertical ? own.client.cy : own.client.cx, thickness,
                          pos);
  LONG x = own.vertical ? own.client.cx : 0;
  LONG y = own.vertical ? 0 : own.client.cy;
  for (RECT* r : {&p.lineUp, &p.lineDown, &p.pageUp, &p.pageDown, &p.thumb}) Shift(r, x + dx, y + dy);
  return p;
}

// A press on a window's own bar: as TrackPress, the window itself told
// by WM_VSCROLL or WM_HSCROLL (lParam 0) with the position in the high word.
void TrackOwnPress(HWND hwnd, bool vertical, POINT pt) {
  OwnBar own;
  if (!ReadOwnBar(hwnd, vertical, &own) || !own.bar.enabled) return;
  BarParts parts = OwnParts(own, own.bar.pos);
  Part part = PartAt(BarModel(own.bar), parts, pt);
  if (part == Part::kNone) return;
  SetCapture(hwnd);
  BarPress press{
      [hwnd, vertical](ScrollModel* model, BarParts* now) {
        OwnBar current;
        if (!ReadOwnBar(hwnd, vertical, &current)) return false;
        *model = BarModel(current.bar);
        *now = OwnParts(current, current.bar.pos);
        return true;
      },
      [hwnd, vertical](int code, int position) {
        SendMessageW(hwnd, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)), 0);
      }};
  RunPress(hwnd, press, part, parts, own.bar.pos, pt);
}

LRESULT SetScrollInfoOf(HWND hwnd, ScrollModel& m, WPARAM redraw, const SCROLLINFO* info) {
  if (info == nullptr || (info->cbSize != sizeof(SCROLLINFO) && info->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
    return m.pos;
  }
  if (info->fMask & SIF_RANGE) {
    m.min = info->nMin;
    m.max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) m.page = std::min<UINT>(info->nPage, static_cast<UINT>(m.max - m.min + 1));
  if (info->fMask & SIF_POS) m.pos = info->nPos;
  m.pos = Clamp(m, m.pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return m.pos;
}

// ---- Trackbar.

constexpr int kTrackMargin = 8;
constexpr int kThumbHalf = 5;

struct TrackbarModel : ControlModel {
  int min = 0;
  int max = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  bool dragging = false;
};

bool TrackVertical(HWND hwnd) { return (StyleOf(hwnd) & TBS_VERT) != 0; }

int ClampTrack(const TrackbarModel& m, int pos) {
  if (pos > m.max) pos = m.max;
  if (pos < m.min) pos = m.min;
  return pos;
}

int TrackLength(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::max(1, static_cast<int>(TrackVertical(hwnd) ? client.bottom : client.right) - 2 * kTrackMargin);
}

int ThumbCentre(HWND hwnd, const TrackbarModel& m, int pos) {
  if (m.max <= m.min) return kTrackMargin;
  return kTrackMargin + static_cast<int>(static_cast<long long>(TrackLength(hwnd)) * (pos - m.min) / (m.max - m.min));
}

RECT ThumbRect(HWND hwnd, const TrackbarModel& m) {
  RECT client{};
  GetClientRect(hwnd, &client);
  int c = ThumbCentre(hwnd, m, m.pos);
  return TrackVertical(hwnd) ? RECT{0, c - kThumbHalf, client.right, c + kThumbHalf}
                             : RECT{c - kThumbHalf, 0, c + kThumbHalf, client.bottom};
}

int TrackPositionAt(HWND hwnd, const TrackbarModel& m, POINT pt) {
  if (m.max <= m.min) return m.min;
  int along = (TrackVertical(hwnd) ? pt.y : pt.x) - kTrackMargin;
  int length = TrackLength(hwnd);
  along = std::clamp(along, 0, length);
  return m.min + static_cast<int>((static_cast<long long>(along) * (m.max - m.min) + length / 2) / length);
}

// A move by the user: the position changes, then the parent hears of it.
void UserMove(HWND hwnd, TrackbarModel& m, int code, int pos) {
  m.pos = ClampTrack(m, pos);
  InvalidateRect(hwnd, nullptr, FALSE);
  bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  NotifyScroll(hwnd, TrackVertical(hwnd), code, withPos ? m.pos : 0);
}

void PaintTrackbar(HWND hwnd, const TrackbarModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  HBRUSH brush = ControlBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
  if (dc != nullptr) {
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    RECT channel = TrackVertical(hwnd) ? RECT{client.right / 2 - 2, kTrackMargin, client.right / 2 + 2, client.bottom - kTrackMargin}
                                       : RECT{kTrackMargin, client.bottom / 2 - 2, client.right - kTrackMargin, client.bottom / 2 + 2};
    // The sunken channel and the raised thumb over it.
    DrawSunkenEdge(dc, channel);
    DrawPushFace(dc, ThumbRect(hwnd, m), false, false);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ScrollModel> m = ModelOf<ScrollModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      TrackPress(hwnd, m, MousePoint(lParam));
      return 0;
    case WM_KEYDOWN: {
      int code = KeyCode(wParam);
      if (code >= 0) NotifyScroll(hwnd, IsVertical(hwnd), code, 0);
      return 0;
    }
    case WM_KEYUP:
      if (KeyCode(wParam) >= 0) NotifyScroll(hwnd, IsVertical(hwnd), SB_ENDSCROLL, 0);
      return 0;
    case SBM_SETPOS: {
      int old = m->pos;
      m->pos = Clamp(*m, static_cast<int>(wParam));
      if (lParam != 0 && old != m->pos) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return m->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = m->pos;
      m->min = static_cast<int>(wParam);
      m->max = std::max(m->min, static_cast<int>(lParam));
      m->pos = Clamp(*m, m->pos);
      if (message == SBM_SETRANGEREDRAW) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = m->min;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = m->max;
      return 0;
    case SBM_ENABLE_ARROWS:
      m->arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case SBM_SETSCROLLINFO:
      return SetScrollInfoOf(hwnd, *m, wParam, reinterpret_cast<const SCROLLINFO*>(lParam));
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (info == nullptr) return FALSE;
      if (info->fMask & SIF_RANGE) {
        info->nMin = m->min;
        info->nMax = m->max;
      }
      if (info->fMask & SIF_PAGE) info->nPage = m->page;
      if (info->fMask & SIF_POS) info->nPos = m->pos;
      if (info->fMask & SIF_TRACKPOS) info->nTrackPos = m->trackPos;
      return TRUE;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintBar(hwnd, *m);
      return 0;
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<TrackbarModel> m = ModelOf<TrackbarModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      SetCapture(hwnd);
      POINT pt = MousePoint(lParam);
      RECT thumb = ThumbRect(hwnd, *m);
      if (InRect(thumb, pt)) {
        m->dragging = true;
      } else {
        int along = TrackVertical(hwnd) ? pt.y : pt.x;
        bool before = along < ThumbCentre(hwnd, *m, m->pos);
        UserMove(hwnd, *m, before ? TB_PAGEUP : TB_PAGEDOWN, m->pos + (before ? -m->page : m->page));
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m->dragging && GetCapture() == hwnd) {
        int p = TrackPositionAt(hwnd, *m, MousePoint(lParam));
        if (p != m->pos) UserMove(hwnd, *m, TB_THUMBTRACK, p);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() != hwnd) return 0;
      ReleaseCapture();
      if (m->dragging) {
        m->dragging = false;
        UserMove(hwnd, *m, TB_THUMBPOSITION, m->pos);
      }
      if (IsWindow(hwnd)) NotifyScroll(hwnd, TrackVertical(hwnd), TB_ENDTRACK, 0);
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_LEFT:
        case VK_UP:
          UserMove(hwnd, *m, TB_LINEUP, m->pos - m->line);
          break;
        case VK_RIGHT:
        case VK_DOWN:
          UserMove(hwnd, *m, TB_LINEDOWN, m->pos + m->line);
          break;
        case VK_PRIOR:
          UserMove(hwnd, *m, TB_PAGEUP, m->pos - m->page);
          break;
        case VK_NEXT:
          UserMove(hwnd, *m, TB_PAGEDOWN, m->pos + m->page);
          break;
        case VK_HOME:
          UserMove(hwnd, *m, TB_TOP, m->min);
          break;
        case VK_END:
          UserMove(hwnd, *m, TB_BOTTOM, m->max);
          break;
        default:
          break;
      }
      return 0;
    case WM_KEYUP:
      if (KeyCode(wParam) >= 0) NotifyScroll(hwnd, TrackVertical(hwnd), TB_ENDTRACK, 0);
      return 0;
    case TBM_GETPOS:
      return m->pos;
    case TBM_SETPOS:
      m->pos = ClampTrack(*m, static_cast<int>(lParam));
      if (wParam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETRANGE:
      // Each bound is a signed 16-bit half of lParam.
      m->min = static_cast<int16_t>(LOWORD(lParam));
      m->max = static_cast<int16_t>(HIWORD(lParam));
      m->pos = ClampTrack(*m, m->pos);
      if (wParam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      (message == TBM_SETRANGEMIN ? m->min : m->max) = static_cast<int>(lParam);
      m->pos = ClampTrack(*m, m->pos);
      if (wParam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETRANGEMIN:
      return m->min;
    case TBM_GETRANGEMAX:
      return m->max;
    case TBM_SETPAGESIZE: {
      int old = m->page;
      m->page = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return m->page;
    case TBM_SETLINESIZE: {
      int old = m->line;
      m->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return m->line;
    case TBM_GETTHUMBRECT:
      if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = ThumbRect(hwnd, *m);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      PaintTrackbar(hwnd, *m);
      return 0;
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

void SetOwnScrollBar(HWND hwnd, bool vertical, bool wanted, int count, int page, int pos, bool keepShown) {
  OwnScrollBar want;
  bool needed = wanted && count > page;
  want.shown = needed || (wanted && keepShown);
  want.enabled = needed;
  want.max = std::max(0, count - 1);
  want.page = static_cast<UINT>(std::max(1, page));
  want.pos = needed ? std::clamp(pos, 0, std::max(0, count - page)) : 0;
  bool changed = false;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hwnd, false);
    if (w == nullptr) return;
    OwnScrollBar& bar = vertical ? w->vbar : w->hbar;
    changed = bar.shown != want.shown || (want.shown && (bar.enabled != want.enabled || bar.max != want.max ||
                                         bar.page != want.page || bar.pos != want.pos));
    bar = want;
  }
  // The client area and the bar are drawn again; shown or hidden, the bar
  // gives or takes the client area's width.
  if (changed) InvalidateRect(hwnd, nullptr, TRUE);
}

void PaintOwnScrollBar(HWND hwnd) {
  OwnBar bars[2];
  bool shown[2] = {ReadOwnBar(hwnd, true, &bars[0]), ReadOwnBar(hwnd, false, &bars[1])};
  if (!shown[0] && !shown[1]) return;
  HDC dc = GetWindowDC(hwnd);
  if (dc == nullptr) return;
  LONG across = GetSystemMetrics(SM_CXVSCROLL);
  for (int i = 0; i < 2; ++i) {
    if (!shown[i]) continue;
    const OwnBar& own = bars[i];
    LONG x = own.clientInWindow.x;
    LONG y = own.clientInWindow.y;
    RECT track = own.vertical ? RECT{x + own.client.cx, y, x + own.client.cx + across, y + own.client.cy}
                              : RECT{x, y + own.client.cy, x + own.client.cx, y + own.client.cy + across};
    FillSysColor(dc, track, COLOR_SCROLLBAR);
    bool enabled = own.bar.enabled && IsWindowEnabled(hwnd) != FALSE;
    DrawBarParts(dc, OwnParts(own, own.bar.pos, x, y), BarModel(own.bar), enabled);
  }
  if (shown[0] && shown[1]) {
    // The square where the two bars meet, in the face colour.
    LONG x = bars[0].clientInWindow.x + bars[0].client.cx;
    LONG y = bars[0].clientInWindow.y + bars[0].client.cy;
    FillSysColor(dc, RECT{x, y, x + across, y + across}, COLOR_BTNFACE);
  }
  ReleaseDC(hwnd, dc);
}

void TrackOwnScrollBar(HWND hwnd, bool vertical, POINT clientPoint) { TrackOwnPress(hwnd, vertical, clientPoint); }

bool OwnBarPartsOf(HWND window, bool vertical, BarParts* parts) {
  OwnBar own;
  if (!ReadOwnBar(window, vertical, &own)) return false;
  *parts = OwnParts(own, own.bar.pos);
  return true;
}

bool BarPartsOf(HWND bar, BarParts* parts) {
  std::u16string kind = ClassKey(WindowClassName(bar));
  if (kind == u"scrollbar") {
    std::shared_ptr<ScrollModel> m = ModelOf<ScrollModel>(bar);
    if (m == nullptr) return false;
    *parts = ScrollParts(bar, *m, m->pos);
    return true;
  }
  if (kind != ClassKey(TRACKBAR_CLASSW)) return OwnBarPartsOf(bar, true, parts) || OwnBarPartsOf(bar, false, parts);
  std::shared_ptr<TrackbarModel> m = ModelOf<TrackbarModel>(bar);
  if (m == nullptr) return false;
  BarParts p;
  p.vertical = TrackVertical(bar);
  RECT client{};
  GetClientRect(bar, &client);
  p.thumb = ThumbRect(bar, *m);
  int thickness = p.vertical ? client.right : client.bottom;
  int length = p.vertical ? client.bottom : client.right;
  int start = p.vertical ? p.thumb.top : p.thumb.left;
  int end = p.vertical ? p.thumb.bottom : p.thumb.right;
  p.pageUp = Along(p.vertical, 0, start, thickness);
  p.pageDown = Along(p.vertical, end, length, thickness);
  p.trackStart = kTrackMargin - kThumbHalf;
  p.trackEnd = kTrackMargin + TrackLength(bar) - kThumbHalf;
  *parts = p;
  return true;
}

bool BarPointOf(HWND bar, int position, POINT* clientPoint) {
  BarParts p;
  if (!BarPartsOf(bar, &p)) return false;
  int along = 0;
  int across = 0;
  std::u16string kind = ClassKey(WindowClassName(bar));
  if (kind != u"scrollbar" && kind != ClassKey(TRACKBAR_CLASSW)) {
    OwnBar own;
    if (!ReadOwnBar(bar, p.vertical, &own)) return false;
    BarParts at = OwnParts(own, Clamp(BarModel(own.bar), position));
    along = p.vertical ? at.thumb.top + (p.thumb.bottom - p.thumb.top) / 2
                       : at.thumb.left + (p.thumb.right - p.thumb.left) / 2;
    across = p.vertical ? (p.thumb.left + p.thumb.right) / 2 : (p.thumb.top + p.thumb.bottom) / 2;
  } else if (kind == u"scrollbar") {
    std::shared_ptr<ScrollModel> m = ModelOf<ScrollModel>(bar);
    BarParts at = ScrollParts(bar, *m, Clamp(*m, position));
    along = p.vertical ? at.thumb.top : at.thumb.left;
    int grab = (p.vertical ? p.thumb.bottom - p.thumb.top : p.thumb.right - p.thumb.left) / 2;
    along += grab;
    across = p.vertical ? p.thumb.right / 2 : p.thumb.bottom / 2;
  } else {
    std::shared_ptr<TrackbarModel> m = ModelOf<TrackbarModel>(bar);
    along = ThumbCentre(bar, *m, ClampTrack(*m, position));
    across = p.vertical ? p.thumb.right / 2 : p.thumb.bottom / 2;
  }
  *clientPoint = p.vertical ? POINT{across, along} : POINT{along, across};
  return true;
}

int ScrollCodeTarget(int code, int top, int line, int page, int last, int thumb) {
  switch (code) {
    case SB_LINEUP:
      return top - line;
    case SB_LINEDOWN:
      return top + line;
    case SB_PAGEUP:
      return top - page;
    case SB_PAGEDOWN:
      return top + page;
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return last;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      return thumb;
    default:
      return INT_MIN;
  }
}

int TakeWheelNotches(int* wheel, WPARAM wParam) {
  *wheel += static_cast<int16_t>(HIWORD(wParam));
  int notches = *wheel / WHEEL_DELTA;
  *wheel -= notches * WHEEL_DELTA;
  return notches;
}

bool MayMoveOwnBar(UINT message) {
  return message != WM_PAINT && message != WM_NCHITTEST && message != WM_DESTROY && message != WM_NCDESTROY;
}

}  // namespace standin::user

WINBASEAPI BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  if (!IsWindow(hWnd)) return FALSE;
  if (wSBflags != SB_CTL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return SendMessageW(hWnd, SBM_ENABLE_ARROWS, wArrows, 0) != 0 ? TRUE : FALSE;
}

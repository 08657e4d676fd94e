// The frames and glyphs the system's controls are drawn with, in the
// colours of the system scheme, as Windows' classic controls draw them:
// raised and sunken two-pixel edges, push-button faces, the arrow glyphs
// of scroll bars and combo boxes, the check box with its tick and the
// round radio button with its dot.
#include <algorithm>

#include "user_controls.h"

namespace standin::user {
namespace {

// The brush handle that names a system colour (FillRect takes COLOR_x + 1).
HBRUSH SysBrush(int colorIndex) { return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(colorIndex) + 1); }

// One-pixel lines along the top and left sides, and along the bottom and
// right sides, of r.
void EdgeLines(HDC dc, const RECT& r, int topLeft, int bottomRight) {
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  RECT top{r.left, r.top, r.right - 1, r.top + 1};
  RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
  RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
  RECT right{r.right - 1, r.top, r.right, r.bottom};
  FillRect(dc, &top, SysBrush(topLeft));
  FillRect(dc, &left, SysBrush(topLeft));
  FillRect(dc, &bottom, SysBrush(bottomRight));
  FillRect(dc, &right, SysBrush(bottomRight));
}

RECT Inset(const RECT& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The tick of a check box: seven columns of three pixels, falling for
// three columns and rising for four, its top-left corner at (x, y).
void Tick(HDC dc, int x, int y, int colorIndex) {
  constexpr int kTops[] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) {
    RECT column{x + i, y + kTops[i], x + i + 1, y + kTops[i] + 3};
    FillRect(dc, &column, SysBrush(colorIndex));
  }
}

// A filled triangle pointing the arrow's way, centred in the box: rows of
// 2n-1, 2n-3, ... 1 pixels.
void Triangle(HDC dc, const RECT& box, Arrow arrow, int colorIndex) {
  int w = box.right - box.left;
  int h = box.bottom - box.top;
  bool upright = arrow == Arrow::kUp || arrow == Arrow::kDown;
  int across = upright ? w : h;  // room for the base
  int along = upright ? h : w;   // room for the rows
  int rows = std::max(1, std::min((across + 3) / 4, (along + 1) / 2));
  int base = 2 * rows - 1;
  int cx = (upright ? box.left : box.top) + (across - base) / 2;  // where the base starts across
  int cy = (upright ? box.top : box.left) + (along - rows) / 2;   // the first row along
  for (int i = 0; i < rows; ++i) {
    // Row i from the tip: 2i+1 pixels.
    bool tipFirst = arrow == Arrow::kUp || arrow == Arrow::kLeft;
    int row = tipFirst ? i : rows - 1 - i;
    int start = cx + rows - 1 - i;
    int length = 2 * i + 1;
    RECT line = upright ? RECT{start, cy + row, start + length, cy + row + 1}
                        : RECT{cy + row, start, cy + row + 1, start + length};
    FillRect(dc, &line, SysBrush(colorIndex));
  }
}

// A circle inside r, outlined and filled; nothing when the pen or brush
// cannot be made.
void Circle(HDC dc, const RECT& r, COLORREF outline, COLORREF fill) {
  HPEN pen = CreatePen(PS_SOLID, 1, outline);
  HBRUSH brush = CreateSolidBrush(fill);
  if (pen != nullptr && brush != nullptr) {
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
  if (brush != nullptr) DeleteObject(brush);
  if (pen != nullptr) DeleteObject(pen);
}

}  // namespace

void FillSysColor(HDC dc, const RECT& r, int colorIndex) {
  if (dc == nullptr || r.right <= r.left || r.bottom <= r.top) return;
  FillRect(dc, &r, SysBrush(colorIndex));
}

void DrawRaisedEdge(HDC dc, const RECT& r) {
  if (dc == nullptr) return;
  EdgeLines(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  EdgeLines(dc, Inset(r, 1), COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

void DrawSunkenEdge(HDC dc, const RECT& r) {
  if (dc == nullptr) return;
  EdgeLines(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  EdgeLines(dc, Inset(r, 1), COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

void DrawEtchedFrame(HDC dc, const RECT& r) {
  if (dc == nullptr) return;
  EdgeLines(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  EdgeLines(dc, Inset(r, 1), COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

void DrawPushFace(HDC dc, const RECT& r, bool pressed, bool isDefault) {
  if (dc == nullptr) return;
  RECT face = r;
  if (isDefault) {
    // The default button's black frame, the edge inside it.
    FrameBox(dc, face);
    face = Inset(face, 1);
  }
  FillSysColor(dc, face, COLOR_BTNFACE);
  if (pressed) {
    EdgeLines(dc, face, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
  } else {
    DrawRaisedEdge(dc, face);
  }
}

void DrawArrowGlyph(HDC dc, const RECT& box, Arrow arrow, bool enabled) {
  if (dc == nullptr) return;
  if (!enabled) {
    // A greyed glyph with its white shadow one pixel down and right.
    RECT shadow{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
    Triangle(dc, shadow, arrow, COLOR_BTNHIGHLIGHT);
  }
  Triangle(dc, box, arrow, enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
}

void DrawArrowButton(HDC dc, const RECT& r, Arrow arrow, bool enabled, bool pressed) {
  if (dc == nullptr) return;
  FillSysColor(dc, r, COLOR_BTNFACE);
  if (pressed) {
    EdgeLines(dc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
  } else {
    DrawRaisedEdge(dc, r);
  }
  RECT inside = Inset(r, 2);
  if (pressed) inside = {inside.left + 1, inside.top + 1, inside.right + 1, inside.bottom + 1};
  DrawArrowGlyph(dc, inside, arrow, enabled);
}

void DrawCheckBox(HDC dc, const RECT& box, UINT check, bool enabled) {
  if (dc == nullptr) return;
  DrawSunkenEdge(dc, box);
  RECT inside = Inset(box, 2);
  FillSysColor(dc, inside, enabled && check != BST_INDETERMINATE ? COLOR_WINDOW : COLOR_BTNFACE);
  if (check == BST_UNCHECKED) return;
  int x = inside.left + (inside.right - inside.left - 7) / 2;
  int y = inside.top + (inside.bottom - inside.top - 7) / 2;
  Tick(dc, x, y, enabled && check == BST_CHECKED ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW);
}

void DrawRadioButton(HDC dc, const RECT& box, bool checked, bool enabled) {
  if (dc == nullptr) return;
  Circle(dc, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  if (!checked) return;
  int side = box.right - box.left;
  int dot = std::max(2, side / 3);
  int x = box.left + (side - dot) / 2;
  int y = box.top + (box.bottom - box.top - dot) / 2;
  RECT r{x, y, x + dot, y + dot};
  COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW);
  Circle(dc, r, ink, ink);
}

}  // namespace standin::user

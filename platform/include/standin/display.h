// Test control of the display side of the stand-in graphics interface:
// live GDI objects by kind, refusals reported, the text journal, pixels of
// a bitmap or a window's client area, and BMP files of either.
// Linked by tests and host programs only, never by driver code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "win/types.h"

namespace standin {

// GDI objects of this process made and not yet deleted (stock objects
// aside), DCs included.
size_t LiveGdiObjects();

enum class GdiKind { Brush, Pen, Font, Bitmap, Palette, Icon, Dc };
// Live objects of one kind; Dc counts the DCs of GetDC, CreateDCW
// ("DISPLAY") and CreateCompatibleDC not yet released or deleted.
size_t LiveGdiObjectsOf(GdiKind kind);

// The refusals of the display side, oldest first ("DeleteObject: 0x.. deleted
// twice", "DeleteObject: 0x.. is still selected into a DC", bad handles,
// malformed DIB headers, failed allocations).
std::vector<std::string> GdiReports();
void ClearGdiReports();

// One text call as drawn: the characters shown (prefix marks of DrawTextW
// removed, ellipses added), the position of its first cell in DC pixels,
// the face name of the font and the text colour.
struct TextDrawn {
  HDC dc = nullptr;
  std::u16string text;
  POINT position{};
  std::u16string face;
  COLORREF color = 0;
};
std::vector<TextDrawn> TextJournal();
void ClearTextJournal();

// Pixels as COLORREF, row by row from the top: of a bitmap (empty for a
// bad handle), or of a window's client area in its top-level surface
// (empty for a window without one).
struct Pixels {
  LONG width = 0;
  LONG height = 0;
  std::vector<COLORREF> colors;
  COLORREF At(LONG x, LONG y) const { return colors[static_cast<size_t>(y) * width + x]; }
};
Pixels BitmapPixels(HBITMAP bitmap);
Pixels WindowClientPixels(HWND window);
// Writes pixels as a 24-bit BMP file at a host path; false when the file
// cannot be written or there are no pixels.
bool SaveBmp(const Pixels& pixels, const std::string& hostPath);

// The fixed palette of a palette display (profile key palette_display
// "1"): 256 colours, red and green in 8 even steps (i * 255 / 7), blue in
// 4 (i * 255 / 3); GetNearestColor answers the nearest step of each
// channel.

}  // namespace standin

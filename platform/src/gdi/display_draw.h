// Shared pieces of the display side's drawing calls: the DC and surface a
// call draws on (with the table locked), DIB headers, and filling inside a
// DC's clip.
#pragma once

#include <mutex>
#include <vector>

#include "gdi/display_dc.h"
#include "gdi/raster_convert.h"

namespace standin::display {

// The DC of a drawing call and its surface (null: nothing to draw on),
// with the table locked for the life of the record.
struct DrawTarget {
  std::unique_lock<std::mutex> lock;
  Dc* dc = nullptr;
  Surface* surface = nullptr;
};
// False (reported, ERROR_INVALID_HANDLE) when hdc is not a display-side DC.
bool LockTarget(HDC hdc, DrawTarget* t);

// A DIB header and colour table, checked.
struct Dib {
  LONG width = 0;
  LONG height = 0;  // rows, positive
  bool topDown = false;
  ULONG format = 0;
  LONG stride = 0;
  std::vector<ULONG> colors;  // device colours of the table
  size_t headerBytes = 0;     // header and colour table
};
// Checks a BITMAPINFO of at most `available` bytes: BI_RGB, 1, 4, 8, 24
// or 32 bits, a positive width, a non-zero height, at most 2^28 pixels and
// a colour table no longer than the bits allow.
bool ParseDib(const BITMAPINFO* info, size_t available, Dib* out);
// The DIB's first `rows` rows of pixel memory as a raster-core bitmap, top
// row first.
raster::Bitmap DibRows(const Dib& dib, const void* bits, LONG rows);
// The translation of the DIB's values onto a target format.
void DibTranslation(const Dib& dib, ULONG targetFormat, std::vector<ULONG>* table, raster::Translation* t);

inline RECT Offset(const RECT& r, POINT by) {
  return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}
// Fills the rectangle (surface pixels) with a value within the DC's clip.
void FillClipped(const Dc& dc, Surface& s, const RECT& r, ULONG value);
// Sets the spans' pixels (surface pixels) to a value within the DC's clip.
void FillSpansClipped(const Dc& dc, Surface& s, const std::vector<raster::Span>& spans, ULONG value);

}  // namespace standin::display

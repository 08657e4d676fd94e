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
  DWORD compression = BI_RGB;  // BI_RLE8 or BI_RLE4: run-length pixels
  size_t compressedBytes = 0;  // the run-length pixels' size (biSizeImage)
};
// Checks a BITMAPINFO of at most `available` bytes: BI_RGB, 1, 4, 8, 24
// or 32 bits, or the run-length forms (BI_RLE8 of 8 bits, BI_RLE4 of 4
// bits, bottom-up, biSizeImage naming their size), a positive width, a
// non-zero height, at most 2^28 pixels and a colour table no longer than
// the bits allow.
bool ParseDib(const BITMAPINFO* info, size_t available, Dib* out);
// The DIB's pixels as plain rows: `bits` itself for BI_RGB; for a
// run-length DIB its runs (at most `available` bytes of them) expanded
// into `expanded`, pixels no run reaches 0, and the DIB then marked plain.
// Runs that leave the bitmap are cut at its edges.
const void* PlainDibBits(Dib* dib, const void* bits, size_t available, std::vector<BYTE>* expanded);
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

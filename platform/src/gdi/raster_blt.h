// Block transfers of the raster core: source, pattern brush and target
// combined by a rop4 within clip rectangles, row by row, with direct paths
// for solid fills and same-format copies.
#pragma once

#include <cstddef>
#include <vector>

#include "gdi/raster_bitmap.h"
#include "gdi/raster_convert.h"

namespace standin::raster {

// A brush as the raster core paints with it: one value, or a pattern of
// target values (top row first) repeated from the origin, the target
// position of the pattern's top-left pixel.
struct Brush {
  bool solid = true;
  ULONG color = 0;
  const ULONG* pattern = nullptr;
  LONG width = 0;
  LONG height = 0;
  POINTL origin{};
};

// The brush's values for n pixels of target row y from x on.
void BrushRow(const Brush& brush, LONG x, LONG y, LONG n, ULONG* out);

// A list of clip rectangles; `all` means no clip (the target alone bounds
// the drawing), otherwise only the rectangles are drawn (none: nothing).
// The rectangles must not overlap, so that no pixel is combined twice.
struct Clip {
  bool all = true;
  std::vector<RECTL> rects;
};

struct BltArgs {
  const Bitmap* target = nullptr;
  RECTL rect{};  // target rectangle, left <= right and top <= bottom
  const Bitmap* source = nullptr;
  POINTL sourcePoint{};  // source pixel of the rectangle's top-left
  const Translation* translation = nullptr;
  const Bitmap* mask = nullptr;  // 1 bit a pixel
  POINTL maskPoint{};
  const Brush* brush = nullptr;
  // Low byte: the ROP3 where the mask is 1, and everywhere without a mask;
  // high byte: the ROP3 where the mask is 0.
  ULONG rop4 = 0xCCCC;
};

// Draws the rectangle within the clip, the target, the source and the mask
// (pixels whose source or mask would lie outside theirs are left alone).
// False when the ROP3s in use need a source or a brush that is not given.
bool BitBlt(const BltArgs& args, const Clip& clip);

// Scratch rows of one drawing call, kept across rows to save allocations.
struct RowScratch {
  std::vector<ULONG> p, d, fg;
};
// Applies the ROP3s to n target pixels of row y from x on: s holds the
// source values already in the target's form (null when unused), m the
// mask bits (null: no mask, fg everywhere).
void CombineRow(const Bitmap& target, LONG x, LONG y, LONG n, BYTE fg, BYTE bg, const ULONG* s, const ULONG* m,
                const Brush* brush, RowScratch& scratch);

// The one value a ROP3 paints on a target of the format wherever it ignores
// the target (black, white, the solid brush or its inverse); false when it
// needs the target or a pattern brush.
bool PaintValueOf(BYTE rop3, const Brush* brush, ULONG format, ULONG* value);

// Paints n target pixels of row y from x on with a ROP3 that needs no
// source (the brush only where the ROP3 uses a pattern), as BitBlt paints
// a row of a rectangle without a source or a mask.
void PaintRow(const Bitmap& target, LONG x, LONG y, LONG n, BYTE rop3, const Brush* brush, RowScratch& scratch);

// Sets every pixel of the rectangle (cut to the bitmap) to one value.
void FillRect(const Bitmap& target, const RECTL& rect, ULONG value);

// The intersection of two rectangles; false when it is empty.
bool IntersectRect(const RECTL& a, const RECTL& b, RECTL* out);

}  // namespace standin::raster

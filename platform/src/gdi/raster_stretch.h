// Stretching of the raster core: nearest-pixel scaling with mirroring,
// an optional mask and brush, and the engine's halftone onto 1-bit targets.
//
// Sampling: a rectangle whose right (bottom) edge lies left of (above) its
// left (top) edge is inverted, which mirrors along that axis; mirroring of
// the target and of the source cancel out. For target column i of W
// (counted from the left of the normalised target rectangle) the source
// column is j = ((2i + 1) * SW) / (2W) of SW (integer division: the source
// pixel under the target pixel's centre), counted from the right instead of
// the left when mirrored; rows alike. So 8 pixels onto 3 take source
// pixels 1, 4 and 6, and 4 onto 8 take each source pixel twice. Samples
// outside the source bitmap take its nearest edge pixel. The mask is
// sampled like the source, its point standing for the source rectangle's
// top-left.
//
// HALFTONE onto a 1-bit target: each sample's device colour (for indexed
// sources its source colour, else its table entry, else the grey ramp) has
// its luminance (30 R + 59 G + 11 B + 50) / 100 compared with the threshold
// 4 * b + 2, b being entry ((y - hy) mod 8, (x - hx) mod 8) of the 8 x 8
// ordered-dither matrix below, (x, y) the target pixel and (hx, hy) the
// halftone origin; a luminance at or above the threshold gives 1 (white),
// else 0. A mid grey (luminance 128) thus whitens the 32 cells below 32:
//    0 32  8 40  2 34 10 42
//   48 16 56 24 50 18 58 26
//   12 44  4 36 14 46  6 38
//   60 28 52 20 62 30 54 22
//    3 35 11 43  1 33  9 41
//   51 19 59 27 49 17 57 25
//   15 47  7 39 13 45  5 37
//   63 31 55 23 61 29 53 21
// Every other mode (and HALFTONE onto other targets) samples only.
#pragma once

#include "gdi/raster_blt.h"

namespace standin::raster {

struct StretchArgs {
  const Bitmap* target = nullptr;
  RECTL targetRect{};  // may be inverted
  const Bitmap* source = nullptr;
  RECTL sourceRect{};  // may be inverted
  const Translation* translation = nullptr;
  const Bitmap* mask = nullptr;  // 1 bit a pixel, in source coordinates
  POINTL maskPoint{};
  const Brush* brush = nullptr;
  ULONG rop4 = 0xCCCC;  // as for BitBlt
  ULONG mode = COLORONCOLOR;
  POINTL halftoneOrigin{};
};

// The dither matrix above, row by row.
extern const BYTE kDitherMatrix[8][8];

// Draws the stretched source within the clip and the target; false when an
// operand the rop4 needs is missing.
bool StretchBlt(const StretchArgs& args, const Clip& clip);

}  // namespace standin::raster

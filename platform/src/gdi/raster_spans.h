// The engine's rasteriser: figures of 28.4 points become spans of pixels,
// by fixed rules so that the same call always gives the same pixels.
//
// - Beziers are flattened into n lines, n = the length of the control
//   polygon in whole pixels divided by 4, rounded up, at least 1 and at
//   most 64; the points at t = i / n are rounded to 1/16 pixel.
// - Fills: a pixel is inside when its centre (x + 1/2, y + 1/2) is, under
//   the alternate rule (an odd number of crossings to its left) or the
//   winding rule (a non-zero sum of edge directions); every figure is
//   closed for filling.
// - Cosmetic lines: one pixel wide. Each end is rounded to its pixel; along
//   the major axis every pixel from the start up to, not including, the
//   end is set, the minor coordinate rounded (halves towards larger
//   values). A closed figure draws its closing line too.
// - Geometric lines: each line becomes the rectangle of the pen's width
//   around it; open ends get their cap (butt: none; square: the rectangle
//   goes on half the width; round: a circle), corners their join (bevel:
//   the triangle between the two outer corners; miter: the point where the
//   outer edges meet, or a bevel when it lies further than the miter limit
//   times half the width; round: a circle). Circles are polygons of
//   8 * ceil(radius / 4) corners, at most 64. The pieces are filled
//   together under the winding rule, all turned the same way.
// Spans are produced only inside the given bounds.
#pragma once

#include <vector>

#include "win/ddi.h"

namespace standin::raster {

// Pixels left .. right - 1 of row y.
struct Span {
  LONG y;
  LONG left;
  LONG right;
};

struct Polyline {
  std::vector<POINTFIX> points;
  bool closed = false;
};

struct StrokeStyle {
  double width = 1;  // device pixels
  ULONG join = JOIN_ROUND;
  ULONG endCap = ENDCAP_ROUND;
  double miterLimit = 10;
};

// Appends the flattened Bezier from p0 (not appended) to p3.
void FlattenBezier(POINTFIX p0, POINTFIX p1, POINTFIX p2, POINTFIX p3, std::vector<POINTFIX>* out);
// Spans of the pixels inside the figures.
void FillSpans(const std::vector<Polyline>& figures, bool winding, const RECTL& bounds, std::vector<Span>* spans);
// Spans of one-pixel lines along the figures.
void CosmeticSpans(const std::vector<Polyline>& figures, const RECTL& bounds, std::vector<Span>* spans);
// Spans of the figures stroked with a geometric pen.
void WideSpans(const std::vector<Polyline>& figures, const StrokeStyle& style, const RECTL& bounds,
               std::vector<Span>* spans);

}  // namespace standin::raster

// The rasteriser's fixed rules. Groups:
// - Pixel centres: a fill covers exactly the pixels whose centres lie
//   inside, so a rectangle on whole pixels covers its own pixels and one
//   shifted by less than half a pixel covers the same ones.
// - Flattening: a Bezier becomes ceil(control polygon length / 4) lines
//   (at least 1, at most 64) ending on its end point.
// - Bounds: nothing is produced outside the bounds, however far the
//   figure reaches.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/raster_spans.h"

namespace {

using standin::raster::Polyline;
using standin::raster::Span;

Polyline Rect(FIX l, FIX t, FIX r, FIX b) { return Polyline{{{l, t}, {r, t}, {r, b}, {l, b}}, true}; }

LONG Count(const std::vector<Span>& spans) {
  LONG n = 0;
  for (const Span& s : spans) n += s.right - s.left;
  return n;
}

TEST(RasterSpans, PixelCentres) {
  RECTL bounds{0, 0, 100, 100};
  for (FIX shift : {0, 7, -7}) {
    std::vector<Span> spans;
    standin::raster::FillSpans({Rect(2 * 16 + shift, 3 * 16 + shift, 6 * 16 + shift, 5 * 16 + shift)}, false, bounds,
                               &spans);
    ASSERT_EQ(spans.size(), 2u) << shift;
    EXPECT_EQ(spans[0].y, 3);
    EXPECT_EQ(spans[0].left, 2);
    EXPECT_EQ(spans[0].right, 6);
    EXPECT_EQ(spans[1].y, 4);
  }
}

TEST(RasterSpans, BezierFlattening) {
  struct Row {
    POINTFIX p1, p2, p3;
    size_t lines;
  } rows[] = {
      {{16 * 4, 0}, {16 * 8, 0}, {16 * 12, 0}, 3},           // 12 pixels of control polygon
      {{16 * 1, 0}, {16 * 2, 0}, {16 * 3, 0}, 1},            // short: at least one line
      {{16 * 1000, 0}, {16 * 2000, 0}, {16 * 3000, 0}, 64},  // long: at most 64
  };
  for (const Row& r : rows) {
    std::vector<POINTFIX> out;
    standin::raster::FlattenBezier(POINTFIX{0, 0}, r.p1, r.p2, r.p3, &out);
    EXPECT_EQ(out.size(), r.lines);
    EXPECT_EQ(out.back().x, r.p3.x);
  }
}

TEST(RasterSpans, NothingOutsideTheBounds) {
  RECTL bounds{10, 10, 20, 20};
  std::vector<Span> spans;
  standin::raster::FillSpans({Rect(-0x7000000, -0x7000000, 0x7000000, 0x7000000)}, true, bounds, &spans);
  EXPECT_EQ(Count(spans), 100);
  spans.clear();
  standin::raster::CosmeticSpans({Polyline{{{-0x7000000, 15 * 16}, {0x7000000, 15 * 16}}, false}}, bounds, &spans);
  EXPECT_EQ(Count(spans), 10);
  for (const Span& s : spans) {
    EXPECT_GE(s.left, 10);
    EXPECT_LE(s.right, 20);
  }
}

}  // namespace

// The rasteriser's fixed rules. Groups:
// - Pixel centres: a fill covers exactly the pixels whose centres lie
//   inside, so a rectangle on whole pixels covers its own pixels and one
//   shifted by less than half a pixel covers the same ones.
// - Flattening: a Bezier becomes ceil(control polygon length / 4) lines
//   (at least 1, at most 64) ending on its end point.
// - Bounds: nothing is produced outside the bounds, however far the
//   figure reaches; a band's spans of wide and cosmetic pens are the
//   page's spans cut to the band.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

// A band's spans are the whole page's spans cut to the band: the pieces of
// a geometric pen (segments, caps, joins) and the cosmetic lines that lie
// outside the band are left out without changing a pixel inside it, with
// each cap and join kind, across the band's rows and its columns.
TEST(RasterSpans, ABandGetsThePageSpansCutToIt) {
  using standin::raster::StrokeStyle;
  // A zigzag with a curve-like fan of short segments, crossing the band.
  Polyline zigzag{{{16 * 5, 16 * 5}, {16 * 40, 16 * 70}, {16 * 44, 16 * 52}, {16 * 47, 16 * 49}, {16 * 51, 16 * 48},
                   {16 * 90, 16 * 10}, {16 * 95, 16 * 95}},
                  false};
  Polyline square{{{16 * 20, 16 * 20}, {16 * 80, 16 * 20}, {16 * 80, 16 * 80}, {16 * 20, 16 * 80}}, true};
  struct Case {
    ULONG join, cap;
    double width;
  } const cases[] = {
      {JOIN_ROUND, ENDCAP_ROUND, 6},
      {JOIN_MITER, ENDCAP_SQUARE, 9},
      {JOIN_BEVEL, ENDCAP_BUTT, 4},
      {JOIN_ROUND, ENDCAP_ROUND, 1},
  };
  const RECTL page{0, 0, 100, 100};
  const RECTL bands[] = {{0, 40, 100, 60}, {0, 0, 100, 3}, {30, 45, 50, 100}, {0, 99, 100, 100}};
  auto cut = [](const std::vector<Span>& spans, const RECTL& band) {
    std::vector<Span> out;
    for (const Span& s : spans) {
      LONG l = std::max(s.left, band.left), r = std::min(s.right, band.right);
      if (s.y >= band.top && s.y < band.bottom && l < r) out.push_back(Span{s.y, l, r});
    }
    return out;
  };
  auto same = [](const std::vector<Span>& a, const std::vector<Span>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].y != b[i].y || a[i].left != b[i].left || a[i].right != b[i].right) return false;
    }
    return true;
  };
  for (const Case& c : cases) {
    StrokeStyle style;
    style.join = c.join;
    style.endCap = c.cap;
    style.width = c.width;
    std::vector<Span> whole;
    standin::raster::WideSpans({zigzag, square}, style, page, &whole);
    for (const RECTL& band : bands) {
      SCOPED_TRACE(std::to_string(c.join) + "/" + std::to_string(c.cap) + " band " + std::to_string(band.left) + "," +
                   std::to_string(band.top));
      std::vector<Span> part;
      standin::raster::WideSpans({zigzag, square}, style, band, &part);
      EXPECT_TRUE(same(part, cut(whole, band)));
    }
  }
  std::vector<Span> whole;
  standin::raster::CosmeticSpans({zigzag, square}, page, &whole);
  for (const RECTL& band : bands) {
    std::vector<Span> part;
    standin::raster::CosmeticSpans({zigzag, square}, band, &part);
    EXPECT_TRUE(same(part, cut(whole, band))) << "cosmetic, band " << band.left << "," << band.top;
  }
}

}  // namespace

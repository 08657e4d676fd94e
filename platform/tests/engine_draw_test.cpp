// The engine's own drawing. Groups:
// - Rasteriser table on a 24-bit bitmap: a filled triangle, a self-crossing
//   star under the alternate and the winding rule, a cosmetic diagonal and
//   a 5-pixel geometric line with square caps: pixel counts against the
//   shapes' areas (within their edge pixels) and checked-in checksums.
// - Clip and mix: fills stay inside the clip; a stroke-and-fill paints the
//   fill, then the stroke; the mix's foreground ROP is used.
// - Fall-back on a device surface: a 5,001-curve fill reaches a recording
//   driver only as DrvBitBlt brush fills, each inside the clip, covering
//   the same pixels as the fill on a bitmap; text goes the same way, the
//   opaque rectangle first.
// - Text on a bitmap: glyph bits with the foreground brush at the glyph
//   position plus ptlOrigin, the opaque rectangle with the opaque brush;
//   on a one-bit bitmap the glyph rows put in byte-wise match the spans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gdi/raster_bitmap.h"
#include "standin/engine.h"
#include "win/ddi.h"

namespace {

constexpr ULONG kWhite = 0xFFFFFF;
constexpr ULONG kBlack = 0x000000;

POINTFIX P(double x, double y) {
  return POINTFIX{static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

standin::PathFigure Polygon(const std::vector<POINTFIX>& points, bool closed) {
  standin::PathFigure f;
  f.start = points.front();
  f.segments.push_back(standin::PathSegment{false, std::vector<POINTFIX>(points.begin() + 1, points.end())});
  f.closed = closed;
  return f;
}

// A white 24-bit bitmap for the test's life.
struct Canvas {
  explicit Canvas(LONG size) {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{size, size}, 0, BMF_24BPP, 0, nullptr));
    so = EngLockSurface(handle);
    EngEraseSurface(so, nullptr, kWhite);
  }
  ~Canvas() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  standin::raster::Bitmap View() const {
    return standin::raster::Bitmap{so->sizlBitmap.cx, so->sizlBitmap.cy, BMF_24BPP, static_cast<BYTE*>(so->pvScan0),
                                   so->lDelta};
  }
  ULONG At(LONG x, LONG y) const { return standin::raster::ReadPixel(View(), x, y); }
  LONG Count(ULONG color) const {
    LONG n = 0;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x) n += At(x, y) == color ? 1 : 0;
    }
    return n;
  }
  uint64_t Checksum() const {
    uint64_t h = 1469598103934665603ull;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x) h = (h ^ At(x, y)) * 1099511628211ull;
    }
    return h;
  }
  HSURF handle;
  SURFOBJ* so;
};

std::vector<POINTFIX> Star(double cx, double cy, double r) {
  std::vector<POINTFIX> points;
  for (int k = 0; k < 5; ++k) {
    double a = k * 144.0 * 3.14159265358979 / 180;
    points.push_back(P(cx + r * std::sin(a), cy - r * std::cos(a)));
  }
  return points;
}

TEST(EngineDraw, RasteriserTable) {
  const double kPi = 3.14159265358979;
  // The star's inner pentagon (circumradius R cos 72 / cos 36) lies inside
  // it twice: its shoelace area S counts the five points once and the
  // pentagon twice, so alternate covers S - 2 pentagons and winding S - 1.
  double inner = 28 * std::cos(72 * kPi / 180) / std::cos(36 * kPi / 180);
  double pentagon = 2.5 * inner * inner * std::sin(72 * kPi / 180);
  std::vector<POINTFIX> star = Star(32, 32, 28);
  double shoelace = 0;
  for (size_t i = 0; i < star.size(); ++i) {
    const POINTFIX& a = star[i];
    const POINTFIX& b = star[(i + 1) % star.size()];
    shoelace += (double(a.x) * b.y - double(b.x) * a.y) / 256 / 2;
  }
  shoelace = std::fabs(shoelace);
  double starEdges = 5 * 2 * 28 * std::sin(72 * kPi / 180);
  struct Row {
    const char* name;
    std::vector<standin::PathFigure> figures;
    enum { Fill, Winding, Cosmetic, Wide } how;
    double area;
    double edge;  // the length of the shape's edge: the count may differ by half
    uint64_t checksum;
  } rows[] = {
      {"triangle",
       {Polygon({P(4, 4), P(44, 4), P(4, 44)}, true)},
       Row::Fill,
       800,
       40 + 40 + 56.6,
       0x8c6a0ec4ab99c92bull},
      {"star, alternate", {Polygon(star, true)}, Row::Fill, shoelace - 2 * pentagon, starEdges, 0xec19363e7137fcebull},
      {"star, winding", {Polygon(star, true)}, Row::Winding, shoelace - pentagon, starEdges, 0xb93a76849d210de1ull},
      {"cosmetic diagonal", {Polygon({P(2, 2), P(52, 42)}, false)}, Row::Cosmetic, 50, 0, 0x98c7c21aacd6ed9dull},
      {"5-pixel line, square caps", {Polygon({P(10, 30), P(50, 30)}, false)}, Row::Wide, 225, 0, 0xdbc1cb20a51522c6ull},
  };
  LONG starCounts[2] = {0, 0};
  for (Row& r : rows) {
    Canvas canvas(64);
    PATHOBJ* path = standin::CreatePath(r.figures);
    BRUSHOBJ* black = standin::CreateSolidBrush(canvas.so, kBlack);
    BOOL ok = FALSE;
    if (r.how == Row::Fill || r.how == Row::Winding) {
      ok = EngFillPath(canvas.so, path, nullptr, black, nullptr, R2_COPYPEN | (R2_COPYPEN << 8),
                       r.how == Row::Winding ? FP_WINDINGMODE : FP_ALTERNATEMODE);
    } else {
      LINEATTRS la = {};
      if (r.how == Row::Wide) {
        la.fl = LA_GEOMETRIC;
        la.elWidth.e = 5;
        la.iEndCap = ENDCAP_SQUARE;
        la.iJoin = JOIN_MITER;
        la.eMiterLimit = 10;
      } else {
        la.elWidth.l = 1;
      }
      ok = EngStrokePath(canvas.so, path, nullptr, nullptr, black, nullptr, &la, R2_COPYPEN);
    }
    ASSERT_TRUE(ok) << r.name;
    LONG count = canvas.Count(kBlack);
    EXPECT_LE(std::fabs(count - r.area), r.edge / 2) << r.name << ": " << count;
    if (r.figures[0].start.x == star[0].x) starCounts[r.how == Row::Winding ? 1 : 0] = count;
    EXPECT_EQ(canvas.Checksum(), r.checksum) << r.name;
    EngDeletePath(path);
    standin::DeleteBrush(black);
  }
  // Winding fills the inner pentagon that alternate leaves out.
  EXPECT_LE(std::fabs(starCounts[1] - starCounts[0] - pentagon), 5 * 2 * inner * std::sin(36 * kPi / 180))
      << starCounts[0] << " " << starCounts[1];
}

TEST(EngineDraw, ClipMixAndStrokeAndFill) {
  Canvas canvas(32);
  PATHOBJ* square = standin::CreatePath({Polygon({P(4, 4), P(28, 4), P(28, 28), P(4, 28)}, true)});
  BRUSHOBJ* red = standin::CreateSolidBrush(canvas.so, 0xFF0000);
  BRUSHOBJ* blue = standin::CreateSolidBrush(canvas.so, 0x0000FF);
  CLIPOBJ* clip = standin::CreateClip({{0, 0, 16, 32}, {0, 20, 32, 32}});
  ASSERT_TRUE(EngFillPath(canvas.so, square, clip, red, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
  EXPECT_EQ(canvas.At(10, 10), 0xFF0000u);
  EXPECT_EQ(canvas.At(20, 10), kWhite);  // outside the clip
  EXPECT_EQ(canvas.At(20, 24), 0xFF0000u);
  EXPECT_EQ(canvas.Count(0xFF0000), 12 * 16 + 24 * 8);  // rows 4-19 left of 16, rows 20-27 whole

  // R2_XORPEN through the same fill turns red into cyan (0xFF0000 ^ 0xFFFFFF).
  BRUSHOBJ* white = standin::CreateSolidBrush(canvas.so, kWhite);
  ASSERT_TRUE(EngFillPath(canvas.so, square, clip, white, nullptr, R2_XORPEN, FP_ALTERNATEMODE));
  EXPECT_EQ(canvas.At(10, 10), 0x00FFFFu);

  ASSERT_TRUE(EngStrokeAndFillPath(canvas.so, square, nullptr, nullptr, blue, nullptr, red, nullptr, R2_COPYPEN,
                                   FP_ALTERNATEMODE));
  EXPECT_EQ(canvas.At(16, 16), 0xFF0000u);  // the fill
  EXPECT_EQ(canvas.At(10, 4), 0x0000FFu);   // the stroke over it
  EngDeletePath(square);
  for (BRUSHOBJ* b : {red, blue, white}) standin::DeleteBrush(b);
  standin::DeleteClip(clip);
}

// ---- A recording driver.
struct Recorded {
  std::vector<RECTL> rects;
  std::vector<BRUSHOBJ*> brushes;
  std::vector<ROP4> rops;
  int pathCalls = 0;
};
Recorded g_recorded;

BOOL APIENTRY RecordBitBlt(SURFOBJ*, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ*, RECTL* rect, POINTL*,
                           POINTL*, BRUSHOBJ* brush, POINTL*, ROP4 rop4) {
  EXPECT_EQ(src, nullptr);
  EXPECT_EQ(mask, nullptr);
  EXPECT_EQ(clip, nullptr);
  g_recorded.rects.push_back(*rect);
  g_recorded.brushes.push_back(brush);
  g_recorded.rops.push_back(rop4);
  return TRUE;
}
BOOL APIENTRY RecordFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
  ++g_recorded.pathCalls;
  return TRUE;
}
BOOL APIENTRY RecordTextOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
  ++g_recorded.pathCalls;
  return TRUE;
}

class EngineDrawDevice : public testing::Test {
 protected:
  void SetUp() override {
    g_recorded = Recorded{};
    functions_[0] = DRVFN{INDEX_DrvBitBlt, reinterpret_cast<PFN>(&RecordBitBlt)};
    functions_[1] = DRVFN{INDEX_DrvFillPath, reinterpret_cast<PFN>(&RecordFillPath)};
    functions_[2] = DRVFN{INDEX_DrvTextOut, reinterpret_cast<PFN>(&RecordTextOut)};
    hdev_ = standin::CreateEngineDevice(DRVENABLEDATA{DDI_DRIVER_VERSION_NT5_01_SP1, 3, functions_});
    device_ = EngCreateDeviceSurface(nullptr, SIZEL{64, 64}, BMF_24BPP);
    EngAssociateSurface(device_, hdev_, 0x24EB);
    so_ = EngLockSurface(device_);
  }
  void TearDown() override {
    EngUnlockSurface(so_);
    EngDeleteSurface(device_);
    standin::DeleteEngineDevice(hdev_);
  }
  // The pixels the recorded rectangles cover, each counted once.
  static std::set<std::pair<LONG, LONG>> Covered(size_t from = 0) {
    std::set<std::pair<LONG, LONG>> pixels;
    for (size_t i = from; i < g_recorded.rects.size(); ++i) {
      const RECTL& r = g_recorded.rects[i];
      for (LONG y = r.top; y < r.bottom; ++y) {
        for (LONG x = r.left; x < r.right; ++x) EXPECT_TRUE(pixels.insert({x, y}).second) << "painted twice";
      }
    }
    return pixels;
  }
  DRVFN functions_[3];
  HDEV hdev_ = nullptr;
  HSURF device_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

TEST_F(EngineDrawDevice, LongPathFallsBackToBrushFills) {
  std::vector<POINTFIX> points;
  for (int i = 0; i < 5001; ++i) {
    double a = 2 * 3.14159265358979 * i / 5001;
    points.push_back(P(32 + 20 * std::cos(a), 32 + 20 * std::sin(a)));
  }
  PATHOBJ* path = standin::CreatePath({Polygon(points, true)});
  ASSERT_EQ(path->cCurves, 5001u);
  std::vector<RECTL> clipRects = {{0, 0, 30, 64}, {40, 20, 64, 40}};
  CLIPOBJ* clip = standin::CreateClip(clipRects);
  BRUSHOBJ* brush = standin::CreateSolidBrush(so_, 0x123456);
  POINTL origin{3, 4};
  ASSERT_TRUE(EngFillPath(so_, path, clip, brush, &origin, R2_COPYPEN, FP_WINDINGMODE));
  EXPECT_EQ(g_recorded.pathCalls, 0);
  ASSERT_FALSE(g_recorded.rects.empty());
  for (size_t i = 0; i < g_recorded.rects.size(); ++i) {
    const RECTL& r = g_recorded.rects[i];
    bool inside = false;
    for (const RECTL& c : clipRects) {
      inside = inside || (r.left >= c.left && r.right <= c.right && r.top >= c.top && r.bottom <= c.bottom);
    }
    EXPECT_TRUE(inside) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(g_recorded.brushes[i], brush);
    EXPECT_EQ(g_recorded.rops[i], 0xF0F0u);
  }
  // The same fill on a bitmap paints exactly the pixels the driver got.
  Canvas canvas(64);
  BRUSHOBJ* black = standin::CreateSolidBrush(canvas.so, kBlack);
  ASSERT_TRUE(EngFillPath(canvas.so, path, clip, black, nullptr, R2_COPYPEN, FP_WINDINGMODE));
  std::set<std::pair<LONG, LONG>> covered = Covered();
  EXPECT_EQ(static_cast<LONG>(covered.size()), canvas.Count(kBlack));
  for (const auto& p : covered) EXPECT_EQ(canvas.At(p.first, p.second), kBlack);
  EngDeletePath(path);
  standin::DeleteBrush(brush);
  standin::DeleteBrush(black);
  standin::DeleteClip(clip);
}

TEST_F(EngineDrawDevice, TextFallsBackOpaqueFirst) {
  FONTOBJ* font = standin::CreateFont(standin::FontParams{});
  STROBJ* text = standin::CreateString(font, u"A", POINTL{10, 30});
  BRUSHOBJ* fore = standin::CreateSolidBrush(so_, kBlack);
  BRUSHOBJ* opaque = standin::CreateSolidBrush(so_, 0x00FF00);
  RECTL box = text->rclBkGround;
  ASSERT_TRUE(EngTextOut(so_, text, font, nullptr, nullptr, &box, fore, opaque, nullptr, R2_COPYPEN));
  EXPECT_EQ(g_recorded.pathCalls, 0);
  ASSERT_GE(g_recorded.rects.size(), 2u);
  EXPECT_EQ(g_recorded.brushes[0], opaque);
  EXPECT_EQ(g_recorded.rects[0].left, box.left);
  EXPECT_EQ(g_recorded.rects[0].bottom, box.bottom);
  for (size_t i = 1; i < g_recorded.brushes.size(); ++i) EXPECT_EQ(g_recorded.brushes[i], fore);

  // Without HOOK_BITBLT the engine has nowhere to send the spans.
  HSURF bare = EngCreateDeviceSurface(nullptr, SIZEL{64, 64}, BMF_24BPP);
  EngAssociateSurface(bare, hdev_, HOOK_TEXTOUT);
  SURFOBJ* bareSo = EngLockSurface(bare);
  EXPECT_FALSE(EngTextOut(bareSo, text, font, nullptr, nullptr, nullptr, fore, nullptr, nullptr, R2_COPYPEN));
  EngUnlockSurface(bareSo);
  EngDeleteSurface(bare);
  standin::DeleteBrush(fore);
  standin::DeleteBrush(opaque);
  standin::DeleteString(text);
  standin::DeleteFont(font);
}

TEST(EngineDraw, TextOnABitmap) {
  Canvas canvas(48);
  FONTOBJ* font = standin::CreateFont(standin::FontParams{});
  STROBJ* text = standin::CreateString(font, u"AB", POINTL{10, 30});
  BRUSHOBJ* fore = standin::CreateSolidBrush(canvas.so, kBlack);
  BRUSHOBJ* opaque = standin::CreateSolidBrush(canvas.so, 0x00FF00);
  RECTL box = text->rclBkGround;  // 10,11 - 34,35
  RECTL underline[2] = {{10, 33, 34, 34}, {0, 0, 0, 0}};
  ASSERT_TRUE(EngTextOut(canvas.so, text, font, nullptr, underline, &box, fore, opaque, nullptr, R2_COPYPEN));
  // 'A' is 16 x 24 from (10, 30 - 19): its frame is black, its inside the
  // code's bits (0x0041: cells (1, 2) and (3, 3) of the 4 x 4 grid).
  EXPECT_EQ(canvas.At(10, 11), kBlack);
  EXPECT_EQ(canvas.At(25, 20), kBlack);
  EXPECT_EQ(canvas.At(12, 13), 0x00FF00u);
  EXPECT_EQ(canvas.At(10 + 5, 11 + 12), kBlack);   // cell (1, 2)
  EXPECT_EQ(canvas.At(10 + 13, 11 + 20), kBlack);  // cell (3, 3)
  EXPECT_EQ(canvas.At(20, 33), kBlack);            // the underline
  EXPECT_EQ(canvas.At(9, 20), kWhite);             // left of the box
  EXPECT_EQ(canvas.At(30, 12), 0x00FF00u);         // inside 'B's frame
  standin::DeleteBrush(fore);
  standin::DeleteBrush(opaque);
  standin::DeleteString(text);
  standin::DeleteFont(font);
}

// Text on a one-bit bitmap with a ROP that paints one value puts the glyph
// rows straight into the target; a ROP that combines with the target
// paints spans. On a target of all zeros (or all ones) the merge (mask)
// pen paints what the copy pen paints, so the two ways must agree pixel
// for pixel: at unaligned and negative positions, whole and under a clip
// rectangle that cuts through the glyphs.
TEST(EngineDraw, TextOnAOneBitBitmapByteWiseAsBySpans) {
  struct Case {
    POINTL at;
    bool clipped;
    ULONG value;  // painted on a target of the other value
  } const cases[] = {
      {{13, 35}, false, 1}, {{13, 35}, true, 1}, {{-5, 30}, false, 1}, {{21, 40}, true, 0}, {{-11, 28}, true, 0},
  };
  FONTOBJ* font = standin::CreateFont(standin::FontParams{});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y) + (c.clipped ? " clipped" : "") + " value " +
                 std::to_string(c.value));
    std::vector<BYTE> pixels[2];
    for (int way = 0; way < 2; ++way) {
      auto handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{70, 48}, 0, BMF_1BPP, 0, nullptr));
      SURFOBJ* so = EngLockSurface(handle);
      std::memset(so->pvBits, c.value != 0 ? 0x00 : 0xFF, so->cjBits);
      STROBJ* text = standin::CreateString(font, u"AB", c.at);
      BRUSHOBJ* fore = standin::CreateSolidBrush(so, c.value);
      CLIPOBJ* clip = c.clipped ? standin::CreateClip({RECTL{3, 14, 29, 40}}) : nullptr;
      // The copy pen, or the pen merged with (masking) the target.
      MIX mix = way == 0 ? R2_COPYPEN : (c.value != 0 ? R2_MERGEPEN : R2_MASKPEN);
      EXPECT_TRUE(EngTextOut(so, text, font, clip, nullptr, nullptr, fore, nullptr, nullptr, mix));
      pixels[way].assign(static_cast<BYTE*>(so->pvBits), static_cast<BYTE*>(so->pvBits) + so->cjBits);
      if (clip != nullptr) standin::DeleteClip(clip);
      standin::DeleteBrush(fore);
      standin::DeleteString(text);
      EngUnlockSurface(so);
      EngDeleteSurface(handle);
    }
    EXPECT_NE(pixels[0], std::vector<BYTE>(pixels[0].size(), c.value != 0 ? 0x00 : 0xFF)) << "the text is drawn";
    EXPECT_EQ(pixels[0], pixels[1]);
  }
  standin::DeleteFont(font);
}

}  // namespace

// Block transfers of the raster core. Groups:
// - 24-bit ROPs: 0xCC, 0x66, 0x88, 0xEE, 0xF0 and 0x5A with a pattern brush
//   whose origin is not 0 give hand-computed pixels (device colours, blue
//   in the low byte, so the bytes in memory are B, G, R).
// - rop4 with a mask: mask 1 pixels take the low (foreground) ROP3, the
//   others the high one; 0xAA leaves them.
// - Clip and bounds: only the clip rectangles are drawn, and a source
//   point near the source's edge draws only what the source holds.
// - Overlap: a copy within one bitmap moving rows down reads every row
//   before it is overwritten.
// - Conversion to indexed targets: an RGB source takes the nearest entry of
//   the target's palette when the translation names one.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/raster_blt.h"

namespace {

using standin::raster::Bitmap;
using standin::raster::BltArgs;
using standin::raster::Brush;
using standin::raster::Clip;

// A 24-bit bitmap in its own memory.
struct Rgb {
  Rgb(LONG w, LONG h) : memory(static_cast<size_t>(((w * 3 + 3) / 4 * 4) * h)), b{w, h, BMF_24BPP, nullptr, 0} {
    b.delta = (w * 3 + 3) / 4 * 4;
    b.scan0 = memory.data();
  }
  void Set(std::initializer_list<ULONG> values) {
    LONG i = 0;
    for (ULONG v : values) {
      standin::raster::WritePixel(b, i % b.width, i / b.width, v);
      ++i;
    }
  }
  ULONG At(LONG x, LONG y) const { return standin::raster::ReadPixel(b, x, y); }
  std::vector<BYTE> memory;
  Bitmap b;
};

TEST(RasterBlt, TwentyFourBitRopsWithAPatternBrush) {
  // 2 x 2 operands. The pattern is 2 x 1, its origin at x = 1, so target
  // column 0 takes pattern column 1 and column 1 takes column 0.
  const ULONG dest[4] = {0x00FF00, 0x123456, 0xF0F0F0, 0x000000};
  const ULONG source[4] = {0x0000FF, 0x654321, 0x0F0F0F, 0xFFFFFF};
  std::vector<ULONG> pattern = {0xAAAAAA, 0x555555};
  struct Row {
    ULONG rop4;
    ULONG expected[4];
  } rows[] = {
      {0xCCCC, {0x0000FF, 0x654321, 0x0F0F0F, 0xFFFFFF}},  // source
      {0x6666, {0x00FFFF, 0x777777, 0xFFFFFF, 0xFFFFFF}},  // dest ^ source
      {0x8888, {0x000000, 0x000000, 0x000000, 0x000000}},  // dest & source
      {0xEEEE, {0x00FFFF, 0x777777, 0xFFFFFF, 0xFFFFFF}},  // dest | source
      {0xF0F0, {0x555555, 0xAAAAAA, 0x555555, 0xAAAAAA}},  // pattern from its origin
      {0x5A5A, {0x55AA55, 0xB89EFC, 0xA5A5A5, 0xAAAAAA}},  // dest ^ pattern
  };
  for (const Row& r : rows) {
    Rgb t(2, 2), s(2, 2);
    t.Set({dest[0], dest[1], dest[2], dest[3]});
    s.Set({source[0], source[1], source[2], source[3]});
    Brush brush;
    brush.solid = false;
    brush.pattern = pattern.data();
    brush.width = 2;
    brush.height = 1;
    brush.origin = POINTL{1, 0};
    BltArgs a;
    a.target = &t.b;
    a.rect = RECTL{0, 0, 2, 2};
    a.source = &s.b;
    a.brush = &brush;
    a.rop4 = r.rop4;
    ASSERT_TRUE(standin::raster::BitBlt(a, Clip{}));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(t.At(i % 2, i / 2), r.expected[i]) << std::hex << "rop4 " << r.rop4 << " pixel " << i;
    }
    // Memory order of a 24-bit pixel: B, G, R.
    EXPECT_EQ(t.memory[0], r.expected[0] & 0xFF);
    EXPECT_EQ(t.memory[2], (r.expected[0] >> 16) & 0xFF);
  }
}

TEST(RasterBlt, Rop4WithAMask) {
  // Mask row 1 0 1 0: the low ROP3 where 1, the high one where 0.
  BYTE maskBits[4] = {0xA0, 0, 0, 0};
  Bitmap mask{4, 1, BMF_1BPP, maskBits, 4};
  struct Row {
    ULONG rop4;
    ULONG expected[4];
  } rows[] = {
      {0xAACC, {0x111111, 0x999999, 0x333333, 0x999999}},
      {0xCCAA, {0x999999, 0x222222, 0x999999, 0x444444}},
  };
  for (const Row& r : rows) {
    Rgb t(4, 1), s(4, 1);
    t.Set({0x999999, 0x999999, 0x999999, 0x999999});
    s.Set({0x111111, 0x222222, 0x333333, 0x444444});
    BltArgs a;
    a.target = &t.b;
    a.rect = RECTL{0, 0, 4, 1};
    a.source = &s.b;
    a.mask = &mask;
    a.rop4 = r.rop4;
    ASSERT_TRUE(standin::raster::BitBlt(a, Clip{}));
    for (LONG x = 0; x < 4; ++x) EXPECT_EQ(t.At(x, 0), r.expected[x]) << std::hex << r.rop4 << " x " << x;
  }
}

TEST(RasterBlt, ClipRectanglesAndSourceBounds) {
  Rgb t(6, 2), s(3, 2);
  s.Set({1, 2, 3, 4, 5, 6});
  Clip clip;
  clip.all = false;
  clip.rects = {RECTL{0, 0, 2, 1}, RECTL{4, 1, 6, 2}};
  BltArgs a;
  a.target = &t.b;
  a.rect = RECTL{0, 0, 6, 2};
  a.source = &s.b;
  a.sourcePoint = POINTL{-2, 0};  // target column 2 is source column 0
  a.rop4 = 0xCCCC;
  ASSERT_TRUE(standin::raster::BitBlt(a, clip));
  // Row 0: columns 0-1 are clipped in but lie left of the source.
  // Row 1: columns 4-5 take source columns 2 and (outside) 3.
  const ULONG expected[2][6] = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 6, 0}};
  for (LONG y = 0; y < 2; ++y) {
    for (LONG x = 0; x < 6; ++x) EXPECT_EQ(t.At(x, y), expected[y][x]) << x << "," << y;
  }
}

TEST(RasterBlt, OverlappingCopyWithinOneBitmap) {
  Rgb t(2, 4);
  t.Set({1, 2, 3, 4, 5, 6, 7, 8});
  BltArgs a;
  a.target = &t.b;
  a.rect = RECTL{0, 1, 2, 4};
  a.source = &t.b;
  a.sourcePoint = POINTL{0, 0};
  a.rop4 = 0xCCCC;
  ASSERT_TRUE(standin::raster::BitBlt(a, Clip{}));
  const ULONG expected[8] = {1, 2, 1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.At(i % 2, i / 2), expected[i]) << i;

  // The same through the value path (a ROP that reads the target).
  t.Set({1, 2, 3, 4, 5, 6, 7, 8});
  a.rop4 = 0x6666;
  ASSERT_TRUE(standin::raster::BitBlt(a, Clip{}));
  const ULONG xored[8] = {1, 2, 3 ^ 1, 4 ^ 2, 5 ^ 3, 6 ^ 4, 7 ^ 5, 8 ^ 6};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.At(i % 2, i / 2), xored[i]) << i;
}

TEST(RasterBlt, RgbToIndexedTakesTheNearestPaletteEntry) {
  Rgb s(4, 1);
  s.Set({0x000000, 0xFF0000, 0x0000F0, 0x808080});
  BYTE memory[4] = {0, 0, 0, 0};
  Bitmap t{4, 1, BMF_8BPP, memory, 4};
  const ULONG palette[4] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0x000000};
  standin::raster::Translation translation;
  translation.targetPalette = palette;
  translation.targetCount = 4;
  BltArgs a;
  a.target = &t;
  a.rect = RECTL{0, 0, 4, 1};
  a.source = &s.b;
  a.translation = &translation;
  ASSERT_TRUE(standin::raster::BitBlt(a, Clip{}));
  EXPECT_EQ(memory[0], 3);
  EXPECT_EQ(memory[1], 2);
  EXPECT_EQ(memory[2], 1);
  EXPECT_EQ(memory[3], 0);  // 0x808080 lies a little nearer white than black
}

TEST(RasterBlt, MissingOperandsAreRefused) {
  Rgb t(2, 2);
  BltArgs a;
  a.target = &t.b;
  a.rect = RECTL{0, 0, 2, 2};
  a.rop4 = 0xCCCC;  // needs a source
  EXPECT_FALSE(standin::raster::BitBlt(a, Clip{}));
  a.rop4 = 0xF0F0;  // needs a brush
  EXPECT_FALSE(standin::raster::BitBlt(a, Clip{}));
  a.rop4 = 0xFFFF;  // needs neither
  EXPECT_TRUE(standin::raster::BitBlt(a, Clip{}));
  EXPECT_EQ(t.At(1, 1), 0xFFFFFFu);
}

}  // namespace

// Raster operations. Groups:
// - Truth tables: for all 256 ROP3 codes, a 1-bit blit whose eight pixels
//   hold the eight combinations of pattern, source and destination bit
//   leaves in each pixel the code's bit for that combination.
// - Mixes: the R2 codes become the ROP3 that applies the pen as the
//   pattern (R2_BLACK paints black, R2_NOP leaves the target).
#include <gtest/gtest.h>

#include <vector>

#include "gdi/raster_blt.h"
#include "gdi/raster_rop.h"

namespace {

using standin::raster::Bitmap;

TEST(RasterRop, EveryCodeFollowsItsTruthTable) {
  // Pixel i carries P = bit 2 of i, S = bit 1, D = bit 0, so the result
  // of code c in pixel i must be bit i of c; pixel 0 is the leftmost, the
  // high bit of the byte.
  auto bitsOf = [](int shift) {
    BYTE b = 0;
    for (int i = 0; i < 8; ++i) {
      if ((i >> shift) & 1) b = static_cast<BYTE>(b | (0x80 >> i));
    }
    return b;
  };
  std::vector<ULONG> pattern(8);
  for (int i = 0; i < 8; ++i) pattern[i] = (i >> 2) & 1;
  standin::raster::Brush brush;
  brush.solid = false;
  brush.pattern = pattern.data();
  brush.width = 8;
  brush.height = 1;
  for (int code = 0; code < 256; ++code) {
    BYTE target[4] = {bitsOf(0), 0, 0, 0};
    BYTE source[4] = {bitsOf(1), 0, 0, 0};
    Bitmap t{8, 1, BMF_1BPP, target, 4};
    Bitmap s{8, 1, BMF_1BPP, source, 4};
    standin::raster::BltArgs a;
    a.target = &t;
    a.rect = RECTL{0, 0, 8, 1};
    a.source = &s;
    a.brush = &brush;
    a.rop4 = static_cast<ULONG>(code | (code << 8));
    ASSERT_TRUE(standin::raster::BitBlt(a, standin::raster::Clip{}));
    BYTE expected = 0;
    for (int i = 0; i < 8; ++i) {
      if ((code >> i) & 1) expected = static_cast<BYTE>(expected | (0x80 >> i));
    }
    EXPECT_EQ(target[0], expected) << "code 0x" << std::hex << code;
  }
}

TEST(RasterRop, MixesBecomePenRops) {
  struct Row {
    ULONG r2;
    BYTE rop3;
  } rows[] = {
      {R2_BLACK, 0x00},   {R2_NOTMERGEPEN, 0x05}, {R2_NOT, 0x55},   {R2_XORPEN, 0x5A}, {R2_NOP, 0xAA},
      {R2_COPYPEN, 0xF0}, {R2_MERGEPEN, 0xFA},    {R2_WHITE, 0xFF}, {0, 0xAA},         {17, 0xAA},
  };
  for (const Row& r : rows) EXPECT_EQ(standin::raster::Rop3OfMix(r.r2), r.rop3) << r.r2;
}

}  // namespace

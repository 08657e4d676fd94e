// Bitmap memory of the raster core as a driver sees it. Groups:
// - Formats: a known 5 x 3 image in each of the six formats, top-down and
//   bottom-up, written pixel by pixel, reads back the same through
//   pvScan0/lDelta (from the top row) and through pvBits (the first byte of
//   memory, which is the bottom row of a bottom-up bitmap).
// - Strides: the engine's row size for widths 1, 31, 33 and 100 equals the
//   driver's own stride rule (bytes of the row's bits, plus 3, rounded down
//   to a multiple of 4).
// - 5-5-5: the documented expansion of 16-bit pixels and its reduction.
// - Fills: row fills of sub-byte formats touch exactly their pixels.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/raster_bitmap.h"
#include "standin/engine.h"
#include "win/ddi.h"

namespace {

using standin::raster::Bitmap;

// The value of the known image at (x, y) for a format.
ULONG Known(ULONG format, LONG x, LONG y) {
  switch (format) {
    case BMF_1BPP: return (x + y) & 1;
    case BMF_4BPP: return (x * 3 + y * 5) & 0xF;
    case BMF_8BPP: return (x * 40 + y * 7) & 0xFF;
    // Channels of 16-bit pixels are 5-bit values expanded (c << 3 | c >> 2).
    case BMF_16BPP: return standin::raster::Expand555(static_cast<uint32_t>(x * 0x0421 + y * 0x1000));
    default: return ((x * 50) << 16) | ((y * 80) << 8) | (x * y + 7);
  }
}

// Decodes one pixel from a row of memory, independently of the core.
ULONG Decode(ULONG format, const BYTE* row, LONG x) {
  switch (format) {
    case BMF_1BPP: return (row[x / 8] >> (7 - x % 8)) & 1;
    case BMF_4BPP: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF;
    case BMF_8BPP: return row[x];
    case BMF_16BPP: return standin::raster::Expand555(row[2 * x] | (row[2 * x + 1] << 8));
    case BMF_24BPP: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default: return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16);
  }
}

TEST(RasterBitmap, KnownImageInEveryFormatAndRowOrder) {
  const ULONG formats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
  for (ULONG format : formats) {
    for (bool topDown : {true, false}) {
      SCOPED_TRACE(testing::Message() << "format " << format << (topDown ? " top-down" : " bottom-up"));
      HBITMAP bmp = EngCreateBitmap(SIZEL{5, 3}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
      ASSERT_NE(bmp, nullptr);
      SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bmp));
      ASSERT_NE(so, nullptr);
      LONG stride = topDown ? so->lDelta : -so->lDelta;
      ASSERT_GT(stride, 0);
      EXPECT_EQ(so->cjBits, static_cast<ULONG>(stride * 3));
      EXPECT_EQ(so->fjBitmap & BMF_TOPDOWN, topDown ? BMF_TOPDOWN : 0u);

      Bitmap b{5, 3, format, static_cast<BYTE*>(so->pvScan0), so->lDelta};
      for (LONG y = 0; y < 3; ++y) {
        for (LONG x = 0; x < 5; ++x) standin::raster::WritePixel(b, x, y, Known(format, x, y));
      }
      for (LONG y = 0; y < 3; ++y) {
        const BYTE* byScan0 = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
        const BYTE* byBits = static_cast<const BYTE*>(so->pvBits) + (topDown ? y : 2 - y) * stride;
        for (LONG x = 0; x < 5; ++x) {
          EXPECT_EQ(Decode(format, byScan0, x), Known(format, x, y)) << x << "," << y;
          EXPECT_EQ(Decode(format, byBits, x), Known(format, x, y)) << x << "," << y;
          EXPECT_EQ(standin::raster::ReadPixel(b, x, y), Known(format, x, y)) << x << "," << y;
        }
      }
      EngUnlockSurface(so);
      EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bmp)));
    }
  }
}

TEST(RasterBitmap, StridesFollowTheDriversRule) {
  struct Row {
    LONG width;
    LONG strides[6];  // BMF_1BPP .. BMF_32BPP
  } rows[] = {
      {1, {4, 4, 4, 4, 4, 4}},
      {31, {4, 16, 32, 64, 96, 124}},
      {33, {8, 20, 36, 68, 100, 132}},
      {100, {16, 52, 100, 200, 300, 400}},
  };
  for (const Row& r : rows) {
    for (ULONG format = BMF_1BPP; format <= BMF_32BPP; ++format) {
      HBITMAP bmp = EngCreateBitmap(SIZEL{r.width, 2}, 0, format, BMF_TOPDOWN, nullptr);
      ASSERT_NE(bmp, nullptr);
      SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bmp));
      EXPECT_EQ(so->lDelta, r.strides[format - 1]) << "width " << r.width << " format " << format;
      EXPECT_EQ(standin::raster::AlignedRowBytes(format, r.width), r.strides[format - 1]);
      EngUnlockSurface(so);
      EngDeleteSurface(reinterpret_cast<HSURF>(bmp));
    }
  }
}

TEST(RasterBitmap, FiveFiveFiveExpansion) {
  struct Row {
    uint32_t pixel;
    ULONG color;
  } rows[] = {
      {0x0000, 0x000000}, {0x7FFF, 0xFFFFFF},                                          // full channels reach 255
      {0x001F, 0x0000FF}, {0x03E0, 0x00FF00}, {0x7C00, 0xFF0000}, {0x0421, 0x080808},  // 1 -> 8
      {0x4210, 0x848484},                                                              // 16 -> 132
  };
  for (const Row& r : rows) {
    EXPECT_EQ(standin::raster::Expand555(r.pixel), r.color) << std::hex << r.pixel;
    EXPECT_EQ(standin::raster::Pack555(r.color), r.pixel) << std::hex << r.color;
  }
  // Reduction keeps each channel's top five bits.
  EXPECT_EQ(standin::raster::Pack555(0x0F0F0F), 0x0421u);
}

TEST(RasterBitmap, RowFillsTouchOnlyTheirPixels) {
  struct Case {
    ULONG format;
    LONG x, count;
    ULONG value;
    BYTE background;
  } const cases[] = {
      {BMF_1BPP, 3, 19, 1, 0x00},   // partial bytes at both ends, whole ones between
      {BMF_1BPP, 2, 4, 1, 0x00},    // within one byte
      {BMF_1BPP, 8, 16, 1, 0x00},   // whole bytes only
      {BMF_1BPP, 5, 3, 0, 0xFF},    // to a byte's end, clearing
      {BMF_1BPP, 0, 13, 0, 0xFF},   // from a byte's start, clearing
      {BMF_4BPP, 3, 10, 0xA, 0x00}, // a half byte at both ends
      {BMF_4BPP, 1, 1, 0x3, 0xFF},  // the low half of one byte
      {BMF_4BPP, 2, 4, 0x0, 0xFF},  // whole bytes only
  };
  for (const Case& c : cases) {
    std::vector<BYTE> memory(8, c.background);
    Bitmap b{c.format == BMF_1BPP ? 40 : 16, 1, c.format, memory.data(), 8};
    ULONG background = standin::raster::ReadPixel(b, 0, 0);
    standin::raster::FillRow(b, c.x, 0, c.count, c.value);
    for (LONG x = 0; x < b.width; ++x) {
      bool inside = x >= c.x && x < c.x + c.count;
      EXPECT_EQ(standin::raster::ReadPixel(b, x, 0), inside ? c.value : background)
          << "format " << c.format << " fill " << c.x << "+" << c.count << " x " << x;
    }
  }
}

}  // namespace

// Stretching of the raster core. Groups:
// - Nearest: 4 x 4 onto 8 x 8 doubles every pixel; 8 x 8 onto 3 x 3 takes
//   source columns and rows 1, 4 and 6 (the pixels under the target
//   pixels' centres); an inverted target rectangle mirrors; a clip does
//   not shift the sampling.
// - Halftone: a mid-grey fill onto a 1-bit target gives the documented
//   dither (rows alternating 0xAA and 0x55), which moves with the halftone
//   origin; a darker grey whitens fewer cells.
// - Mask: a stretched mask selects between the ROP3s of the rop4.
// - Pixel rule: an enlarged copy and an enlarged halftone at unaligned
//   columns, whole and clipped, give every pixel its source pixel's value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/raster_stretch.h"

namespace {

using standin::raster::Bitmap;
using standin::raster::Clip;
using standin::raster::StretchArgs;

struct Image {
  Image(LONG w, LONG h, ULONG format) : b{w, h, format, nullptr, 0} {
    b.delta = standin::raster::AlignedRowBytes(format, w);
    memory.assign(static_cast<size_t>(b.delta * h), 0);
    b.scan0 = memory.data();
  }
  ULONG At(LONG x, LONG y) const { return standin::raster::ReadPixel(b, x, y); }
  std::vector<BYTE> memory;
  Bitmap b;
};

// An 8-bit image whose pixel (x, y) holds 10 * y + x.
Image Numbered(LONG w, LONG h) {
  Image img(w, h, BMF_8BPP);
  for (LONG y = 0; y < h; ++y) {
    for (LONG x = 0; x < w; ++x) standin::raster::WritePixel(img.b, x, y, static_cast<ULONG>(10 * y + x));
  }
  return img;
}

StretchArgs Args(Image& t, RECTL tr, Image& s, RECTL sr) {
  StretchArgs a;
  a.target = &t.b;
  a.targetRect = tr;
  a.source = &s.b;
  a.sourceRect = sr;
  return a;
}

TEST(RasterStretch, NearestEnlargesAndReduces) {
  Image small = Numbered(4, 4);
  Image big(8, 8, BMF_8BPP);
  ASSERT_TRUE(standin::raster::StretchBlt(Args(big, {0, 0, 8, 8}, small, {0, 0, 4, 4}), Clip{}));
  for (LONG y = 0; y < 8; ++y) {
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(big.At(x, y), static_cast<ULONG>(10 * (y / 2) + x / 2)) << x << "," << y;
  }

  Image source = Numbered(8, 8);
  Image reduced(3, 3, BMF_8BPP);
  ASSERT_TRUE(standin::raster::StretchBlt(Args(reduced, {0, 0, 3, 3}, source, {0, 0, 8, 8}), Clip{}));
  const LONG taken[3] = {1, 4, 6};
  for (LONG y = 0; y < 3; ++y) {
    for (LONG x = 0; x < 3; ++x) EXPECT_EQ(reduced.At(x, y), static_cast<ULONG>(10 * taken[y] + taken[x]));
  }
}

TEST(RasterStretch, InvertedTargetMirrorsAndClipKeepsSampling) {
  Image source = Numbered(4, 2);
  Image t(4, 2, BMF_8BPP);
  // Right edge left of the left edge: columns come out right to left.
  ASSERT_TRUE(standin::raster::StretchBlt(Args(t, {4, 0, 0, 2}, source, {0, 0, 4, 2}), Clip{}));
  for (LONG y = 0; y < 2; ++y) {
    for (LONG x = 0; x < 4; ++x) EXPECT_EQ(t.At(x, y), static_cast<ULONG>(10 * y + 3 - x)) << x << "," << y;
  }
  // Mirrored source and mirrored target cancel out.
  Image u(4, 2, BMF_8BPP);
  ASSERT_TRUE(standin::raster::StretchBlt(Args(u, {4, 0, 0, 2}, source, {4, 0, 0, 2}), Clip{}));
  EXPECT_EQ(u.At(0, 0), 0u);
  EXPECT_EQ(u.At(3, 1), 13u);

  Image big(8, 8, BMF_8BPP);
  Image small = Numbered(4, 4);
  Clip clip;
  clip.all = false;
  clip.rects = {RECTL{3, 3, 5, 5}};
  ASSERT_TRUE(standin::raster::StretchBlt(Args(big, {0, 0, 8, 8}, small, {0, 0, 4, 4}), clip));
  EXPECT_EQ(big.At(3, 3), 11u);
  EXPECT_EQ(big.At(4, 4), 22u);
  EXPECT_EQ(big.At(2, 2), 0u);  // outside the clip
}

TEST(RasterStretch, HalftoneOfGreyOntoOneBit) {
  struct Row {
    ULONG grey;
    POINTL origin;
    BYTE rows[8];
  } rows[] = {
      {0x808080, {0, 0}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
      {0x808080, {1, 0}, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
      // Luminance 64: the 16 cells of the matrix below 16 (thresholds 2 .. 62).
      {0x404040, {0, 0}, {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00}},
      {0x000000, {0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0xFFFFFF, {0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Row& r : rows) {
    Image grey(2, 2, BMF_24BPP);
    for (LONG y = 0; y < 2; ++y) {
      for (LONG x = 0; x < 2; ++x) standin::raster::WritePixel(grey.b, x, y, r.grey);
    }
    Image mono(8, 8, BMF_1BPP);
    StretchArgs a = Args(mono, {0, 0, 8, 8}, grey, {0, 0, 2, 2});
    a.mode = HALFTONE;
    a.halftoneOrigin = r.origin;
    ASSERT_TRUE(standin::raster::StretchBlt(a, Clip{}));
    for (LONG y = 0; y < 8; ++y) {
      EXPECT_EQ(mono.memory[static_cast<size_t>(y * mono.b.delta)], r.rows[y])
          << std::hex << "grey " << r.grey << " row " << y;
    }
    // COLORONCOLOR onto one bit thresholds instead of dithering.
    a.mode = COLORONCOLOR;
    ASSERT_TRUE(standin::raster::StretchBlt(a, Clip{}));
    EXPECT_EQ(mono.memory[0], standin::raster::Luminance(r.grey) >= 128 ? 0xFF : 0x00);
  }
}

TEST(RasterStretch, MaskSelectsTheRop) {
  Image source = Numbered(2, 1);
  Image t(4, 1, BMF_8BPP);
  for (LONG x = 0; x < 4; ++x) standin::raster::WritePixel(t.b, x, 0, 99);
  // Mask 1 0 over the two source pixels: the left half takes the source.
  Image mask(2, 1, BMF_1BPP);
  mask.memory[0] = 0x80;
  StretchArgs a = Args(t, {0, 0, 4, 1}, source, {0, 0, 2, 1});
  a.mask = &mask.b;
  a.rop4 = 0xAACC;
  ASSERT_TRUE(standin::raster::StretchBlt(a, Clip{}));
  const ULONG expected[4] = {0, 0, 99, 99};
  for (LONG x = 0; x < 4; ++x) EXPECT_EQ(t.At(x, 0), expected[x]) << x;
}

// A 24-bit 5 x 3 image of distinct colours, stretched onto targets at
// unaligned columns, whole and under a clip of two rectangles: every target
// pixel is its source pixel under the centre rule (a copy: the colour; a
// halftone onto one bit: the luminance against the dither cell), and the
// pixels outside the rectangle and the clip keep their pattern. The rows
// that sample one source row and the halftone's whole bytes take shortcuts
// that must give these same pixels.
TEST(RasterStretch, EnlargedCopyAndHalftoneFollowThePixelRule) {
  Image source(5, 3, BMF_24BPP);
  for (LONG y = 0; y < 3; ++y) {
    for (LONG x = 0; x < 5; ++x) {
      standin::raster::WritePixel(source.b, x, y, static_cast<ULONG>(0x10203 * (x + 1) + 0x302010 * y + 0x404040 * (x & 1)));
    }
  }
  struct Case {
    ULONG format;
    bool clipped;
  } const cases[] = {{BMF_24BPP, false}, {BMF_24BPP, true}, {BMF_1BPP, false}, {BMF_1BPP, true}};
  const RECTL rect{3, 1, 3 + 29, 1 + 11};
  const POINTL halftoneOrigin{1, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + (c.clipped ? " clipped" : ""));
    Image t(40, 14, c.format);
    for (size_t i = 0; i < t.memory.size(); ++i) t.memory[i] = static_cast<BYTE>(0x5A + i);
    const std::vector<BYTE> before = t.memory;
    Image untouched(40, 14, c.format);
    untouched.memory = before;
    Clip clip;
    if (c.clipped) {
      clip.all = false;
      clip.rects = {RECTL{0, 0, 12, 14}, RECTL{17, 3, 40, 9}};
    }
    StretchArgs a = Args(t, rect, source, {0, 0, 5, 3});
    a.mode = c.format == BMF_1BPP ? HALFTONE : COLORONCOLOR;
    a.halftoneOrigin = halftoneOrigin;
    ASSERT_TRUE(standin::raster::StretchBlt(a, clip));
    for (LONG y = 0; y < 14; ++y) {
      for (LONG x = 0; x < 40; ++x) {
        bool inClip = !c.clipped;
        for (const RECTL& r : clip.rects) inClip = inClip || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
        bool drawn = inClip && x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        ULONG expected = untouched.At(x, y);
        if (drawn) {
          LONG sx = (2 * (x - rect.left) + 1) * 5 / (2 * (rect.right - rect.left));
          LONG sy = (2 * (y - rect.top) + 1) * 3 / (2 * (rect.bottom - rect.top));
          ULONG colour = source.At(sx, sy);
          if (c.format == BMF_1BPP) {
            ULONG threshold =
                4u * standin::raster::kDitherMatrix[(y - halftoneOrigin.y) & 7][(x - halftoneOrigin.x) & 7] + 2;
            expected = standin::raster::Luminance(colour) >= threshold ? 1 : 0;
          } else {
            expected = colour;
          }
        }
        EXPECT_EQ(t.At(x, y), expected) << x << "," << y;
      }
    }
  }
}

}  // namespace

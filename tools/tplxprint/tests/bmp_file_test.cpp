// BMP files as script bitmaps. Groups:
// - RoundTrip: every format in both row orders comes back with its rows
//   top first, its palette and its row order.
// - Malformed: files that are cut short, compressed, of an unknown depth or
//   with an oversized palette are refused with a reason, never read past
//   their end.
#include <gtest/gtest.h>

#include <cstring>

#include "bmp_file.h"

namespace {

using tplxprint::ScriptBitmap;

ScriptBitmap Sample(ULONG format, bool bottomUp) {
  ScriptBitmap b;
  b.format = format;
  b.width = 5;
  b.height = 3;
  b.bottomUp = bottomUp;
  int bits = tplxprint::FormatBits(format);
  if (bits <= 8) {
    for (ULONG i = 0; i < (1u << bits) && i < 16; ++i) b.palette.push_back(i * 0x010101);
  }
  size_t row = tplxprint::PackedRowSize(format, b.width);
  for (size_t i = 0; i < row * b.height; ++i) b.bits.push_back(static_cast<uint8_t>(i * 37 + 1));
  // Bits past the last pixel of a row are not part of the picture.
  if (bits < 8) {
    for (LONG y = 0; y < b.height; ++y) {
      size_t used = static_cast<size_t>(b.width) * bits % 8;
      if (used != 0) b.bits[row * y + row - 1] &= static_cast<uint8_t>(0xFF << (8 - used));
    }
  }
  return b;
}

TEST(RoundTrip, EveryFormatInBothRowOrders) {
  for (ULONG format : {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP}) {
    for (bool bottomUp : {false, true}) {
      SCOPED_TRACE(std::to_string(format) + (bottomUp ? " bottom-up" : " top-down"));
      ScriptBitmap original = Sample(format, bottomUp);
      ScriptBitmap decoded;
      std::string error;
      ASSERT_TRUE(tplxprint::DecodeBmp(tplxprint::EncodeBmp(original), &decoded, &error)) << error;
      EXPECT_EQ(decoded.format, format);
      EXPECT_EQ(decoded.width, 5);
      EXPECT_EQ(decoded.height, 3);
      EXPECT_EQ(decoded.bottomUp, bottomUp);
      EXPECT_EQ(decoded.palette, original.palette);
      EXPECT_EQ(decoded.bits, original.bits);
      // Decoded in place: the same bitmap, its rows read from the file.
      std::vector<uint8_t> file = tplxprint::EncodeBmp(original);
      ScriptBitmap inPlace;
      ASSERT_TRUE(tplxprint::DecodeBmpInPlace(std::string(file.begin(), file.end()), &inPlace, &error)) << error;
      EXPECT_EQ(inPlace.format, format);
      EXPECT_EQ(inPlace.bottomUp, bottomUp);
      EXPECT_EQ(inPlace.palette, original.palette);
      EXPECT_TRUE(inPlace.bits.empty());
      size_t row = tplxprint::PackedRowSize(format, 5);
      for (LONG y = 0; y < 3; ++y) {
        const uint8_t* at = tplxprint::BitmapRow(inPlace, y);
        EXPECT_EQ(std::vector<uint8_t>(at, at + row),
                  std::vector<uint8_t>(original.bits.begin() + row * y, original.bits.begin() + row * (y + 1)))
            << y;
      }
    }
  }
}

TEST(Malformed, RefusedWithAReason) {
  std::vector<uint8_t> good = tplxprint::EncodeBmp(Sample(BMF_8BPP, true));
  auto with = [&](size_t at, uint32_t value, size_t bytes) {
    std::vector<uint8_t> f = good;
    std::memcpy(f.data() + at, &value, bytes);
    return f;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* error;
  };
  const Case cases[] = {
      {"empty", {}, "not a BMP file"},
      {"cut in the pixels", std::vector<uint8_t>(good.begin(), good.end() - 1), "BMP pixels cut short"},
      {"12 bits a pixel", with(28, 12, 2), "BMP of 12 bits a pixel"},
      {"run-length compressed", with(30, 1, 4), "compressed BMP (compression 1)"},
      {"palette of 300", with(46, 300, 4), "BMP palette of 300 entries"},
      {"zero width", with(18, 0, 4), "BMP of size 0 x 3"},
      {"huge header", with(14, 0x7FFFFFFF, 4), "BMP info header of 2147483647 bytes"},
      {"pixels beyond the file", with(10, 0xFFFFFFF0u, 4), "BMP pixels cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBitmap b;
    std::string error;
    EXPECT_FALSE(tplxprint::DecodeBmp(c.file, &b, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace

// Glyph code (compression 2):
// - The worked examples decode to their source bytes: literal and run
//   tokens with zero skips, the zero-count extension (15 and 270 zeros) and
//   the length extension (a run of ten).
// - Trailing zeros are not coded: the decoder zero-fills the bitmap's rest.
// - Damaged code is refused with the code offset of the bad token, never
//   written past the bitmap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyph_code.h"

namespace {

using tplxstream::DecodeGlyphCode;

struct Example {
  const char* name;
  std::vector<uint8_t> code;
  std::vector<uint8_t> bitmap;
};

std::vector<uint8_t> ZerosThen(size_t zeros, std::vector<uint8_t> tail) {
  std::vector<uint8_t> v(zeros, 0);
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}

TEST(GlyphCode, ExamplesDecodeToTheirSource) {
  const Example examples[] = {
      {"literal, run, zeros and run, literal", {0x00, 0x01, 0x81, 0x02, 0x93, 0x03, 0x00, 0x04},
       {0x01, 0x02, 0x02, 0x02, 0x00, 0x00, 0x03, 0x03, 0x03, 0x03, 0x03, 0x04}},
      {"15 zeros before 05", {0x78, 0x00, 0x05}, ZerosThen(15, {0x05})},
      {"270 zeros before 05", {0x78, 0xFF, 0x00, 0x05}, ZerosThen(270, {0x05})},
      {"ten bytes 09", {0x87, 0x01, 0x09}, std::vector<uint8_t>(10, 0x09)},
  };
  for (const Example& ex : examples) {
    std::vector<uint8_t> out(ex.bitmap.size(), 0xEE);
    std::string error;
    EXPECT_TRUE(DecodeGlyphCode(ex.code.data(), ex.code.size(), out.data(), out.size(), &error)) << ex.name << error;
    EXPECT_EQ(out, ex.bitmap) << ex.name;
  }
}

TEST(GlyphCode, TrailingZerosAreFilledIn) {
  const std::vector<uint8_t> code = {0x00, 0x7F};
  std::vector<uint8_t> out(6, 0xEE);
  ASSERT_TRUE(DecodeGlyphCode(code.data(), code.size(), out.data(), out.size(), nullptr));
  EXPECT_EQ(out, (std::vector<uint8_t>{0x7F, 0, 0, 0, 0, 0}));
}

TEST(GlyphCode, DamagedCodeIsRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    size_t bitmap;
    const char* error;
  };
  const Case cases[] = {
      {"run longer than the bitmap", {0x87, 0x01, 0x09}, 9, "token runs past the bitmap at code byte 0"},
      {"zeros past the bitmap", {0x00, 0x01, 0x78, 0x00, 0x05}, 16, "token runs past the bitmap at code byte 2"},
      {"literal data missing", {0x02, 0x01}, 8, "token data cut short at code byte 0"},
      {"zero extension missing", {0x78, 0xFF}, 300, "zero count cut short at code byte 0"},
      {"length extension missing", {0x07}, 30, "length cut short at code byte 0"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(c.bitmap);
    std::string error;
    EXPECT_FALSE(DecodeGlyphCode(c.code.data(), c.code.size(), out.data(), out.size(), &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

}  // namespace

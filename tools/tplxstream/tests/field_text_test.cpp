// Field values of the listing:
// - 28.4 coordinates as pixels and sixteenths, rounded down for negatives.
// - Flag words name their set bits, leave unnamed bits in hex and can
//   ignore a field packed into the word.
// - Quoted texts escape what would break a key=value line.
// - The checksum is the common CRC-32.
#include <gtest/gtest.h>

#include <cstring>

#include "field_text.h"

namespace {

using namespace tplxstream;

TEST(FieldText, PathCoordinates) {
  EXPECT_EQ(Fix4(168), "10+8/16");
  EXPECT_EQ(Fix4(32), "2");
  EXPECT_EQ(Fix4(0), "0");
  EXPECT_EQ(Fix4(-8), "-1+8/16");
  EXPECT_EQ(Fix4(-16), "-1");
  EXPECT_EQ(Fix4(INT32_MIN), "-134217728");
}

TEST(FieldText, FlagWords) {
  const FlagName names[] = {{0x01, "a"}, {0x08, "b"}};
  EXPECT_EQ(FlagText(0x09, 2, names, 2), "0x09(a|b)");
  EXPECT_EQ(FlagText(0x31, 2, names, 2), "0x31(a|0x30)");
  EXPECT_EQ(FlagText(0x00, 2, names, 2), "0x00");
  EXPECT_EQ(FlagText(0x0A, 2, names, 2, 0x07), "0x0A(b)");
  EXPECT_EQ(FlagText(0x02, 2, names, 2, 0x07), "0x02");
}

TEST(FieldText, QuotedTexts) {
  const char text[] = "a \"b\"\\\r\n\x1b\xE9";
  EXPECT_EQ(QuoteBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text)), "\"a \\\"b\\\"\\\\\\r\\n\\x1b\\xe9\"");
  const uint8_t wide[] = {'O', 0, 0xE9, 0, 0x2D, 0x4E, 0, 0, 'X', 0};
  EXPECT_EQ(QuoteUtf16(wide, 5), "\"O\\u00e9\\u4e2d\"");
}

TEST(FieldText, Checksum) {
  EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

}  // namespace

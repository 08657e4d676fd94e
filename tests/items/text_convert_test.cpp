// Text conversions:
// - AnsiToWide and WideToAnsi cut to their size and keep the last element
//   zero; size 0 means the whole text.
// - The field conversions of the settings image: an 8-bit field without a
//   terminator is read up to its end and no further; a stored text fills
//   the field without a terminator and never splits a double-byte
//   character.
// - CopyWideText: cut to the buffer and terminated, a null text empty, a
//   buffer of no characters untouched.
// - FormatDecimalW (table): signs and the extremes of 64 bits, and a
//   buffer too small cut at the end, always terminated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "standin/world.h"
#include "items/text_convert.h"

namespace {

TEST(TextConvert, AnsiToWideCutsToSize) {
  standin::TempWorld world;
  WCHAR buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  AnsiToWide(buffer, "0123456789", 5);
  EXPECT_EQ(std::u16string(buffer), u"0123");
  AnsiToWide(buffer, "abc", 0);
  EXPECT_EQ(std::u16string(buffer), u"abc");
}

TEST(TextConvert, WideToAnsiKeepsTheLastByteZero) {
  standin::TempWorld world;
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  WideToAnsi(buffer, u"abcd", 3);
  EXPECT_EQ(std::string(buffer, 3), std::string("ab\0", 3));
  EXPECT_EQ(buffer[3], '#');
  WideToAnsi(buffer, u"abcd", 0);
  EXPECT_EQ(std::string(buffer), "abcd");
}

TEST(TextConvert, FieldsWithoutTerminator) {
  standin::TempWorld world;
  // An exact-size heap field lets the sanitizer build catch a longer read.
  auto field = std::make_unique<char[]>(6);
  std::memcpy(field.get(), "abcdef", 6);
  WCHAR wide[6];
  AnsiFieldToWide(wide, field.get(), 6);
  EXPECT_EQ(std::u16string(wide), u"abcde");

  WideToAnsiField(field.get(), u"uvwxyz!", 6);
  EXPECT_EQ(std::string(field.get(), 6), "uvwxyz");
  WideToAnsiField(field.get(), u"ab", 6);
  EXPECT_EQ(std::string(field.get(), 6), std::string("ab\0\0\0\0", 6));
}

TEST(TextConvert, DoubleByteCharactersStayWhole) {
  standin::TempWorld world;
  standin::SetProfileValue("acp", "932");
  char field[5];
  WideToAnsiField(field, u"\u65e5\u672c\u8a9e", sizeof(field));  // three characters, six bytes
  EXPECT_EQ(field[4], 0);
  WCHAR wide[5];
  AnsiFieldToWide(wide, field, sizeof(field));
  EXPECT_EQ(std::u16string(wide), u"\u65e5\u672c");
}

TEST(TextConvert, CopyWideTextCutsAndTerminates) {
  WCHAR buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  CopyWideText(buffer, 5, u"Office Colour");
  EXPECT_EQ(std::u16string(buffer), u"Offi");
  EXPECT_EQ(buffer[5], u'#');
  CopyWideText(buffer, 8, nullptr);
  EXPECT_EQ(std::u16string(buffer), u"");
  buffer[0] = u'#';
  CopyWideText(buffer, 0, u"x");
  EXPECT_EQ(buffer[0], u'#');
}

TEST(TextConvert, FormatDecimalWritesSignAndDigits) {
  struct Case {
    const char* name;
    int64_t value;
    size_t chars;
    std::u16string text;
  } cases[] = {
      {"zero", 0, 12, u"0"},
      {"a positive value", 4096, 12, u"4096"},
      {"a negative value", -17, 12, u"-17"},
      {"the largest unsigned 32-bit value", 4294967295, 12, u"4294967295"},
      {"the lowest 64-bit value", INT64_MIN, 21, u"-9223372036854775808"},
      {"cut at the end of the buffer", 123456, 4, u"123"},
      {"a buffer of one holds the terminator only", -5, 1, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WCHAR buffer[24];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(FormatDecimalW(buffer, c.chars, c.value), c.text.size());
    EXPECT_EQ(std::u16string(buffer), c.text);
    EXPECT_EQ(buffer[c.chars], u'#');
  }
}

}  // namespace

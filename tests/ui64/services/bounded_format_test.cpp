// The bounded formatter of message texts: each placeholder takes the next
// argument of its kind and stays empty without one (never reading past the
// arguments given), flags, widths and precisions as printf has them, "%%",
// unknown conversions and a placeholder cut short copied as written, and
// the text cut at the buffer's end (sanitizer build: no write past it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui64/services/bounded_format.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace bounded_format_test {

std::u16string Format(const WCHAR* format, std::vector<const WCHAR*> strings, std::vector<uint16_t> numbers,
                      size_t capacity = 256) {
  std::vector<WCHAR> buffer(capacity, u'#');
  size_t n = FormatBounded(buffer.data(), capacity, format,
                           {strings.data(), strings.size(), numbers.data(), numbers.size()});
  std::u16string text(buffer.data());
  EXPECT_EQ(text.size(), n);
  return text;
}

TEST(BoundedFormat, PlaceholdersTakeTheirOwnArguments) {
  struct Case {
    const char* name;
    const WCHAR* format;
    std::vector<const WCHAR*> strings;
    std::vector<uint16_t> numbers;
    const char16_t* expected;
  } cases[] = {
      {"three numbers", u"%d, %d and %d", {}, {1, 2, 3}, u"1, 2 and 3"},
      {"one number for three places", u"%d, %d and %d", {}, {7}, u"7,  and "},
      {"one string for two places", u"%s %s", {u"abc"}, {}, u"abc "},
      {"kinds are counted apart", u"%s=%d %s=%d", {u"a"}, {5}, u"a=5 ="},
      {"no arguments", u"%s%d%u%x", {}, {}, u""},
      {"width, zero, left", u"[%4d][%04d][%-4d]", {}, {7, 7, 7}, u"[   7][0007][7   ]"},
      {"hex, octal, character", u"%x %X %#x %o %c", {}, {255, 255, 255, 8, 65}, u"ff FF 0xff 10 A"},
      {"length modifiers", u"%ld %hu %I64d %ls", {u"w"}, {1, 2, 3}, u"1 2 3 w"},
      {"sign flags", u"%+d % d", {}, {4, 4}, u"+4  4"},
      {"string width and precision", u"[%5s][%.2s][%-3s]", {u"ab", u"xyz", u"q"}, {}, u"[   ab][xy][q  ]"},
      {"percent and unknown", u"100%% %y", {}, {}, u"100% %y"},
      {"cut short at the end", u"value %-0", {}, {1}, u"value %-0"},
      {"null string argument", u"<%s>", {nullptr}, {}, u"<>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.strings, c.numbers), c.expected) << c.name;
}

TEST(BoundedFormat, CutAtTheBuffersEnd) {
  std::u16string big(5000, u'x');
  std::u16string text = Format(u"%s%s", {big.c_str()}, {}, 6025);
  EXPECT_EQ(text.size(), 5000u);
  text = Format(u"%s|%s", {big.c_str(), big.c_str()}, {}, 6025);
  EXPECT_EQ(text.size(), 6024u);
  EXPECT_EQ(text[5000], u'|');
  EXPECT_EQ(Format(u"%d%d", {}, {12345, 6789}, 4), u"123");
  EXPECT_EQ(Format(u"%9999d", {}, {1}, 8), u"       ");
  WCHAR one = u'#';
  EXPECT_EQ(FormatBounded(&one, 1, u"text", {nullptr, 0, nullptr, 0}), 0u);
  EXPECT_EQ(one, 0);
  EXPECT_EQ(FormatBounded(nullptr, 10, u"text", {nullptr, 0, nullptr, 0}), 0u);
}

}  // namespace bounded_format_test

// UTF-16 string helpers and formatting. Groups:
// - Copies: lstrcpyn's "at most n - 1 and always terminated" rule, its
//   zero and null cases, lstrcat.
// - Compares: case-insensitive equality beyond ASCII, the word-sort order
//   (symbols, digits, letters; lower case first on a tie), null handling.
// - CaseMapping: in place, by length, and the single-character form.
// - Numbers: _wtoi/_wtol blanks, signs, stop characters and clamping.
// - Format: the wsprintf conversions the driver uses, as a table, the
//   1024-character limit, and the 8-bit form with converted wide text.
#include <gtest/gtest.h>

#include <string>

#include "codepage.h"
#include "standin/world.h"
#include "win/strings.h"

namespace {

// Each size shows the "at most size - 1 characters, then a terminator" rule: size 2 copies "a" and
// puts the terminator at buf[1], and size 9 stops after the 4 source characters plus terminator.
TEST(Copies, LstrcpynTerminatesWithinTheSize) {
  struct Case {
    int size;
    const char16_t* expected;
  } cases[] = {{1, u""}, {2, u"a"}, {4, u"abc"}, {5, u"abcd"}, {9, u"abcd"}};
  for (const Case& c : cases) {
    WCHAR buf[10];
    // The '#' fill makes any write past the terminator visible to the check on buf[c.size].
    for (WCHAR& w : buf) w = u'#';
    EXPECT_EQ(lstrcpynW(buf, u"abcd", c.size), buf);
    EXPECT_EQ(std::u16string(buf), c.expected) << c.size;
    EXPECT_EQ(buf[c.size], u'#') << "wrote past the size " << c.size;
    char narrow[10];
    for (char& ch : narrow) ch = '#';
    lstrcpynA(narrow, "abcd", c.size);
    // The narrow copy is decoded as code page 1252, so both forms are checked against the same
    // wide expectation.
    EXPECT_EQ(std::u16string(standin::DecodeText(narrow, 1252)), c.expected);
  }
  // A size of 0 must write nothing at all, not even a terminator, and still return the buffer.
  WCHAR untouched[2] = {u'#', 0};
  EXPECT_EQ(lstrcpynW(untouched, u"abc", 0), untouched);
  EXPECT_EQ(untouched[0], u'#');
  // A null destination is returned as is rather than written to.
  EXPECT_EQ(lstrcpynW(nullptr, u"abc", 4), nullptr);
  WCHAR joined[16];
  lstrcpyW(joined, u"ab");
  lstrcatW(joined, u"cd");
  EXPECT_EQ(std::u16string(joined), u"abcd");
  EXPECT_EQ(lstrlenW(joined), 4);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenA("xyz"), 3);
}

TEST(Compares, OrderAndCase) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    // Expected results are exactly -1, 0 or 1, not merely their signs.
    int cmpi;
    int cmp;
  } cases[] = {
      {u"Paper", u"PAPER", 0, -1},
      {u"PAPER", u"paper", 0, 1},
      {u"\u00E9t\u00E9", u"\u00C9T\u00C9", 0, -1},
      {u"\u043F\u0440\u0438", u"\u041F\u0420\u0418", 0, -1},
      {u"\u03B1\u03B2", u"\u0391\u0392", 0, -1},
      {u"a", u"B", -1, -1},
      {u"abc", u"ab", 1, 1},
      {u"_x", u"ax", -1, -1},
      {u"9", u"a", -1, -1},
      {u"", u"", 0, 0},
  };
  for (const Case& c : cases) {
    // Each pair is checked in both orders, so the results must also be antisymmetric.
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.cmpi);
    EXPECT_EQ(lstrcmpiW(c.b, c.a), -c.cmpi);
    // In the case-sensitive order, "Paper" before "PAPER" shows lower case winning a tie, "_x"
    // before "ax" shows symbols before letters, and "9" before "a" shows digits before letters.
    EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp);
    EXPECT_EQ(lstrcmpW(c.b, c.a), -c.cmp);
  }
  // Null compares equal to null and sorts before the empty string.
  EXPECT_EQ(lstrcmpiW(nullptr, nullptr), 0);
  EXPECT_EQ(lstrcmpiW(nullptr, u""), -1);
  EXPECT_EQ(lstrcmpiW(u"", nullptr), 1);
  EXPECT_EQ(lstrcmpiA("Letter", "LETTER"), 0);
  EXPECT_EQ(lstrcmpiA("A4", "a5"), -1);
}

TEST(Compares, AnsiUsesTheCodePage) {
  standin::TempWorld world;
  // Under the default code page 1252, bytes 0xE9 and 0xC9 are the lower and upper forms of one
  // letter, so they fold equal.
  EXPECT_EQ(lstrcmpiA("\xE9t\xE9", "\xC9T\xC9"), 0);  // 1252: e acute both ways
  if (!standin::IsCodePageSupported(932)) GTEST_SKIP() << "the host converter has no CP932";
  // The "acp" profile value switches the active code page for the 8-bit calls that follow.
  standin::SetProfileValue("acp", "932");
  // Trail bytes that look like ASCII letters are not folded: 0x83 0x61
  // and 0x83 0x41 are two different katakana.
  EXPECT_NE(lstrcmpiA("\x83\x61", "\x83\x41"), 0);
}

TEST(CaseMapping, InPlaceByLengthAndSingle) {
  WCHAR text[] = u"abc\u00E9\u0434z";
  EXPECT_EQ(CharUpperW(text), text);
  EXPECT_EQ(std::u16string(text), u"ABC\u00C9\u0414Z");
  // Only the first two characters are lowered, and the count of characters handled is returned.
  EXPECT_EQ(CharLowerBuffW(text, 2), 2u);
  EXPECT_EQ(std::u16string(text), u"abC\u00C9\u0414Z");
  CharLowerW(text);
  EXPECT_EQ(std::u16string(text), u"abc\u00E9\u0434z");
  // A pointer value below the character range is treated as one character, and the mapped
  // character comes back in the pointer.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t{u'q'}))), uintptr_t{u'Q'});
  // Lowering U+0178 yields U+00FF, the value 0xFF.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t{u'\u0178'}))), uintptr_t{0xFF});
  EXPECT_EQ(CharUpperBuffW(nullptr, 3), 0u);
}

TEST(Numbers, WtoiTable) {
  struct Case {
    const char16_t* text;
    int value;
  } cases[] = {
      {u"42", 42},         {u"  \t\r\n-17x", -17}, {u"+5", 5},          {u"", 0},
      {u"abc", 0},         {u"12 34", 12},         {u"- 3", 0},         {u"007", 7},
      {u"2147483647", 2147483647}, {u"2147483648", 2147483647},  {u"-2147483648", INT32_MIN},
      {u"-99999999999999999999", INT32_MIN},
  };
  // _wtol must match _wtoi here, including clamping to the 32-bit limits, so "2147483648" gives
  // 2147483647.
  for (const Case& c : cases) {
    EXPECT_EQ(_wtoi(c.text), c.value);
    EXPECT_EQ(_wtol(c.text), c.value);
  }
  EXPECT_EQ(_wtoi(nullptr), 0);
}

template <typename... Args>
std::u16string FormatW(const char16_t* fmt, Args... args) {
  WCHAR buf[1100];
  // The 1100-character buffer is larger than the 1024-character output limit, so no case here is
  // cut short.
  int n = wsprintfW(buf, fmt, args...);
  EXPECT_EQ(n, lstrlenW(buf));
  return std::u16string(buf);
}

TEST(Format, Conversions) {
  standin::TempWorld world;
  // Passed to %u, -5 prints as 2^32 - 5 = 4294967291. Under %hd and %hu, 70000 is cut to 16 bits,
  // giving 70000 - 65536 = 4464.
  const int32_t minus = -5;
  const int64_t big = 0x123456789ALL;
  struct Case {
    std::u16string got;
    const char16_t* expected;
  } cases[] = {
      {FormatW(u"%d|%i|%u", 12, -3, 7u), u"12|-3|7"},
      {FormatW(u"%ld.%01d x %ld.%02d", 21, 0, 11, 69), u"21.0 x 11.69"},
      {FormatW(u"%lu %lx %lX", 4294967295u, 0xABCu, 0xABCu), u"4294967295 abc ABC"},
      {FormatW(u"%u", minus), u"4294967291"},
      {FormatW(u"%5d|%-5d|%05d|%05d", 42, 42, 42, minus), u"   42|42   |00042|-0005"},
      {FormatW(u"%.3d|%#x|%#X|%#x", 7, 255, 255, 0), u"007|0xff|0XFF|0"},
      {FormatW(u"%08lX", 0xBEEFu), u"0000BEEF"},
      {FormatW(u"%hd|%hu", 70000, 70000), u"4464|4464"},
      {FormatW(u"%I64d|%I64u|%I64x", -big, big, big), u"-78187493530|78187493530|123456789a"},
      {FormatW(u"[%s][%5s][%-5s][%.2s]", u"ab", u"ab", u"ab", u"abc"), u"[ab][   ab][ab   ][ab]"},
      {FormatW(u"%S|%hs|%ls", "8bit\xE9", "x", u"w"), u"8bit\u00E9|x|w"},
      {FormatW(u"%c%C%hc%lc", u'\u3042', 'b', 'c', u'd'), u"\u3042bcd"},
      {FormatW(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
      {FormatW(u"%p", reinterpret_cast<void*>(uintptr_t{0xABCDEF})), u"0000000000ABCDEF"},
      {FormatW(u"100%% %y"), u"100% y"},
      {FormatW(u"end%"), u"end"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// Output stops after 1023 characters plus a terminator, so buf[1024] keeps its '#'.
TEST(Format, OutputStopsAt1024Characters) {
  std::u16string longText(2000, u'x');
  WCHAR buf[1100];
  for (WCHAR& w : buf) w = u'#';
  EXPECT_EQ(wsprintfW(buf, u"%s", longText.c_str()), 1023);
  EXPECT_EQ(buf[1023], 0);
  EXPECT_EQ(buf[1024], u'#');
  char narrow[1100];
  std::string longNarrow(1500, 'y');
  // The narrow form is cut at the same limit, so the closing '>' is lost and index 1022 still
  // holds 'y'.
  EXPECT_EQ(wsprintfA(narrow, "<%s>", longNarrow.c_str()), 1023);
  EXPECT_EQ(narrow[1022], 'y');
}

TEST(Format, AnsiFormConvertsWideText) {
  standin::TempWorld world;
  char buf[64];
  // Under code page 1252, U+00E9 becomes 0xE9 and U+3042 has no mapping, so it becomes '?'. That
  // gives the 6 characters of "k=\xE9?;9".
  EXPECT_EQ(wsprintfA(buf, "%s=%S;%d", "k", u"\u00E9\u3042", 9), 6);
  EXPECT_EQ(std::string(buf), "k=\xE9?;9");
  if (!standin::IsCodePageSupported(932)) GTEST_SKIP() << "the host converter has no CP932";
  standin::SetProfileValue("acp", "932");
  // Under CP932 each of the two wide characters becomes two bytes, so 4 bytes are returned.
  EXPECT_EQ(wsprintfA(buf, "%ls%C", u"\u3042", u'\u3044'), 4);
  EXPECT_EQ(std::string(buf), "\x82\xA0\x82\xA2");
  WCHAR wide[16];
  // In the wide form, %S decodes 8-bit text through the active code page, so two bytes make one
  // character.
  wsprintfW(wide, u"%S", "\x8A\xBF");
  EXPECT_EQ(std::u16string(wide), u"\u6F22");
}

}  // namespace

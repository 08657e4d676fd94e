// Code pages and conversions. Groups:
// - ProfileCodePages: GetACP/GetOEMCP/EngGetCurrentCodePage follow the
//   machine profile; lead bytes are 932's and none for 1252.
// - Cp1252: the byte table at its special places (0x80-0x9F, the five
//   undefined bytes kept as U+0081..) both ways, and the default character.
// - Cp932: kana, kanji, half-width kana and the Windows-only single bytes
//   round trip; lone and broken lead bytes give U+30FB without reading past
//   the input; a character is never split by a short buffer.
// - SizeProtocol: -1 lengths, size probes, too-small buffers and the
//   argument and flag errors, as one table.
// - Utf8: surrogate pairs and ill-formed input.
// - RtlPair: byte sizes, cut at the buffer, counts, the engine forms.
// - Charsets: TranslateCharsetInfo over the charset table, three ways.
// - GeneratedTables: the constant tables made at build time equal, for
//   every byte, byte pair and UTF-16 unit of every supported code page,
//   what the host's converter gives now (the only place that asks it).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "codepage.h"
#include "codepage_host.h"
#include "codepage_tables.h"
#include "standin/world.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace {

// Sizes first with a null buffer, then converts into exactly that size. A failed probe returns 0,
// so a conversion error reads as an empty result.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  }
  return out;
}

// Same two-call pattern as ToWide; usedDefault holds what the second call reported, and a null
// dflt leaves the code page's own default character in effect.
std::string ToBytes(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr, const char* dflt = nullptr) {
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, dflt, usedDefault);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, dflt, usedDefault),
              n);
  }
  return out;
}

// GTEST_SKIP returns from the test; the trailing no-op expression takes the semicolon written
// after the macro, so a use reads as an ordinary statement.
#define REQUIRE_932()                                                                        \
  if (!standin::IsCodePageSupported(932)) GTEST_SKIP() << "the host converter has no CP932"; \
  static_cast<void>(0)

// A fresh world reports 1252 and 437; after acp is set to 932, EngGetCurrentCodePage gives 932 for
// both the OEM and the ANSI value.
TEST(ProfileCodePages, FollowTheMachineProfile) {
  standin::TempWorld world;
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  EXPECT_FALSE(IsDBCSLeadByte(0x82));
  standin::SetProfileValue("acp", "932");
  USHORT oem = 0;
  USHORT ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  EXPECT_EQ(ansi, 932);
  EXPECT_EQ(oem, 932);
  // Null out-pointers must be accepted without writing through them.
  EngGetCurrentCodePage(nullptr, nullptr);
  // The lead byte checks need the host's CP932, so without it the test ends here and passes rather
  // than skipping.
  if (!standin::IsCodePageSupported(932)) return;
  EXPECT_TRUE(IsDBCSLeadByte(0x82));
  EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0xE0));
}

// For 932, 0x81 to 0x9F and 0xE0 to 0xFC lead; 0xA0 to 0xDF are single half-width kana. Neither
// 1252 nor UTF-8 has lead bytes.
TEST(ProfileCodePages, LeadBytes) {
  REQUIRE_932();
  struct Case {
    BYTE b;
    BOOL lead932;
  } cases[] = {{0x41, FALSE}, {0x80, FALSE}, {0x81, TRUE}, {0x9F, TRUE}, {0xA0, FALSE}, {0xB1, FALSE},
               {0xDF, FALSE}, {0xE0, TRUE},  {0xFC, TRUE}, {0xFD, FALSE}, {0xFF, FALSE}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsDBCSLeadByteEx(932, c.b), c.lead932) << int(c.b);
    EXPECT_FALSE(IsDBCSLeadByteEx(1252, c.b));
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, c.b));
  }
  SetLastError(0);
  // An unknown code page is an argument error, not simply "no lead byte".
  EXPECT_FALSE(IsDBCSLeadByteEx(12345, 0x81));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// 0x81, 0x8D, 0x8F, 0x90 and 0x9D are the undefined bytes and must map to the same-valued units
// and back; CP_ACP must match 1252 in a fresh world.
TEST(Cp1252, SpecialBytesBothWays) {
  standin::TempWorld world;
  struct Case {
    unsigned char byte;
    char16_t unit;
  } cases[] = {{0x41, u'A'},     {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
               {0x8F, 0x008F},   {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D}, {0x9F, 0x0178},
               {0xA0, 0x00A0},   {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  for (const Case& c : cases) {
    std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(ToWide(1252, byte), std::u16string(1, c.unit)) << int(c.byte);
    EXPECT_EQ(ToWide(CP_ACP, byte), std::u16string(1, c.unit)) << int(c.byte);
    // Starting at TRUE proves that the conversion clears the flag.
    BOOL used = TRUE;
    EXPECT_EQ(ToBytes(1252, std::u16string(1, c.unit), &used), byte) << int(c.byte);
    EXPECT_FALSE(used);
  }
}

TEST(Cp1252, UnmappableGivesTheDefaultCharacter) {
  BOOL used = FALSE;
  // The emoji is a surrogate pair yet becomes one '?', so the default is given per character, not
  // per code unit.
  EXPECT_EQ(ToBytes(1252, u"a\u3042b\U0001F600", &used), "a?b?");
  EXPECT_TRUE(used);
  EXPECT_EQ(ToBytes(1252, u"\u3042x", &used, "*"), "*x");
  EXPECT_TRUE(used);
  // The flag is reset to FALSE when nothing needs the default.
  EXPECT_EQ(ToBytes(1252, u"x", &used, "*"), "x");
  EXPECT_FALSE(used);
}

// Each case must convert both ways with no default used; the 0x5C byte after lead 0x95 is a trail
// byte, not a backslash.
TEST(Cp932, RoundTrips) {
  REQUIRE_932();
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"ascii and yen sign byte", "a\\~", u"a\\~"},
      {"hiragana", "\x82\xA0\x82\xA2", u"\u3042\u3044"},
      {"katakana", "\x83\x41", u"\u30A2"},
      {"kanji", "\x8A\xBF\x8E\x9A", u"\u6F22\u5B57"},
      {"half-width kana", "\xB1\xDF", u"\uFF71\uFF9F"},
      {"trail byte 0x5C after a lead byte", "\x95\x5C", u"\u8868"},
      {"circled digit", "\x87\x40", u"\u2460"},
      {"user-defined area", "\xF0\x40", u"\uE000"},
      {"single bytes of Windows only", "\x80\xA0\xFD\xFE\xFF", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(932, c.bytes), c.text) << c.name;
    BOOL used = TRUE;
    EXPECT_EQ(ToBytes(932, c.text, &used), c.bytes) << c.name;
    EXPECT_FALSE(used) << c.name;
  }
}

TEST(Cp932, BrokenLeadBytes) {
  REQUIRE_932();
  // A lone lead byte at the end of the input, in a block of exactly one
  // byte so that reading past it would be caught.
  std::unique_ptr<char[]> lone(new char[1]);
  lone[0] = '\x82';
  WCHAR out[4] = {};
  // The lone lead byte still yields one character, the default U+30FB.
  EXPECT_EQ(MultiByteToWideChar(932, 0, lone.get(), 1, out, 4), 1);
  EXPECT_EQ(out[0], 0x30FB);
  SetLastError(0);
  // With the strict flag the same input fails with ERROR_NO_UNICODE_TRANSLATION.
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, lone.get(), 1, out, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // A lead byte before the terminator or a byte that cannot trail keeps the
  // byte that follows.
  EXPECT_EQ(ToWide(932, std::string("\x82\x00", 2)), std::u16string(u"\u30FB\0", 2));
  // A space cannot trail, so it survives after the default character.
  EXPECT_EQ(ToWide(932, "\x82 a"), u"\u30FB a");
  // An undefined pair is one default character.
  EXPECT_EQ(ToWide(932, "\x85\x40z"), u"\u30FBz");
}

TEST(Cp932, ShortBufferNeverSplitsACharacter) {
  REQUIRE_932();
  char out[3] = {'x', 'x', 'x'};
  SetLastError(0);
  // "a" plus the hiragana needs 3 bytes but only 2 are offered; the call fails with
  // ERROR_INSUFFICIENT_BUFFER after writing 'a', and the second slot shows that no lone lead byte
  // was written.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"a\u3042", 2, out, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 'x');
  // The yen sign is written as the backslash byte unless only exact
  // mappings are asked for.
  EXPECT_EQ(ToBytes(932, u"\u00A5"), "\\");
  // WC_NO_BEST_FIT_CHARS refuses the backslash mapping for U+00A5, so the default '?' is written.
  EXPECT_EQ(WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, u"\u00A5", 1, out, 3, nullptr, nullptr), 1);
  EXPECT_EQ(out[0], '?');
  // A two-byte default character for a double-byte code page.
  EXPECT_EQ(ToBytes(932, u"\u00E9", nullptr, "\x81\x45"), "\x81\x45");
}

TEST(SizeProtocol, Table) {
  standin::TempWorld world;
  WCHAR wide[8];
  char narrow[8];
  struct Case {
    const char* name;
    // std::function lets capturing and non-capturing lambdas share one row type.
    std::function<int()> call;
    int result;
    DWORD error;  // checked when the result is 0
  };
  const Case cases[] = {
      {"-1 counts the terminator", [] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0); }, 4, 0},
      {"explicit length leaves it out", [] { return MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0); }, 3, 0},
      {"fits exactly", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4); }, 4, 0},
      {"one too small", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 3); }, 0,
       ERROR_INSUFFICIENT_BUFFER},
      {"null input", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 8); }, 0, ERROR_INVALID_PARAMETER},
      {"zero input length", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 8); }, 0,
       ERROR_INVALID_PARAMETER},
      {"input length below -1", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", -2, wide, 8); }, 0,
       ERROR_INVALID_PARAMETER},
      {"negative output size", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, -1); }, 0,
       ERROR_INVALID_PARAMETER},
      {"null output with a size", [] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 8); }, 0,
       ERROR_INVALID_PARAMETER},
      {"unknown code page", [&] { return MultiByteToWideChar(4711, 0, "abc", -1, wide, 8); }, 0,
       ERROR_INVALID_PARAMETER},
      {"unknown flag", [&] { return MultiByteToWideChar(CP_ACP, 0x100, "abc", -1, wide, 8); }, 0, ERROR_INVALID_FLAGS},
      {"UTF-8 takes only the strict flag", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", -1, wide, 8); },
       0, ERROR_INVALID_FLAGS},
      {"wide -1 counts the terminator",
       [] { return WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr); }, 4, 0},
      {"wide fits exactly", [&] { return WideCharToMultiByte(CP_ACP, 0, u"abc", -1, narrow, 4, nullptr, nullptr); }, 4,
       0},
      {"wide one too small", [&] { return WideCharToMultiByte(CP_ACP, 0, u"abc", -1, narrow, 3, nullptr, nullptr); },
       0, ERROR_INSUFFICIENT_BUFFER},
      {"wide null input", [&] { return WideCharToMultiByte(CP_ACP, 0, nullptr, -1, narrow, 8, nullptr, nullptr); }, 0,
       ERROR_INVALID_PARAMETER},
      {"wide negative output size",
       [&] { return WideCharToMultiByte(CP_ACP, 0, u"abc", -1, narrow, -1, nullptr, nullptr); }, 0,
       ERROR_INVALID_PARAMETER},
      {"UTF-8 with a default character",
       [&] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", -1, narrow, 8, "?", nullptr); }, 0,
       ERROR_INVALID_PARAMETER},
      {"strict flag outside UTF-8",
       [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"abc", -1, narrow, 8, nullptr, nullptr); }, 0,
       ERROR_INVALID_FLAGS},
  };
  // Clearing the error before each row keeps a stale error from an earlier row from matching; the
  // error is compared only for rows that expect 0.
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
  }
}

TEST(Utf8, PairsAndIllFormedInput) {
  EXPECT_EQ(ToWide(CP_UTF8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(ToBytes(CP_UTF8, u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A broken sequence gives one U+FFFD for its valid start; encoded
  // surrogates and stray continuation bytes give one each.
  EXPECT_EQ(ToWide(CP_UTF8, "\xE2\x82x\x80\xED\xA0\x80"), u"\uFFFDx\uFFFD\uFFFD\uFFFD\uFFFD");
  // A lone high surrogate is written as the UTF-8 of U+FFFD.
  EXPECT_EQ(ToBytes(CP_UTF8, u"\xD800x"), "\xEF\xBF\xBDx");
  WCHAR wide[8];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  char narrow[8];
  // A lone low surrogate fails under WC_ERR_INVALID_CHARS.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xDC00", 1, narrow, 8, nullptr, nullptr), 0);
}

TEST(RtlPair, ByteSizesAndCuts) {
  standin::TempWorld world;
  WCHAR wide[8] = {};
  ULONG bytes = 99;
  // Sizes are in bytes: 4 input bytes, terminator included, give 8 output bytes, and 0x80 becomes
  // U+20AC under 1252.
  EXPECT_EQ(RtlMultiByteToUnicodeN(wide, sizeof(wide), &bytes, "ab\x80", 4), STATUS_SUCCESS);
  EXPECT_EQ(bytes, 8u);
  EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"ab\u20AC\0", 4));
  // An odd byte size holds whole characters only.
  EXPECT_EQ(RtlMultiByteToUnicodeN(wide, 5, &bytes, "wxyz", 4), STATUS_SUCCESS);
  EXPECT_EQ(bytes, 4u);
  char narrow[8] = {};
  // Output is cut at the 3-byte buffer, and success is still returned.
  EXPECT_EQ(RtlUnicodeToMultiByteN(narrow, 3, &bytes, u"abcdef", 12), STATUS_SUCCESS);
  EXPECT_EQ(bytes, 3u);
  EXPECT_EQ(std::string(narrow, 3), "abc");
  // The hiragana becomes '?' and the euro sign 0x80; a null count pointer is allowed.
  EXPECT_EQ(RtlUnicodeToMultiByteN(narrow, 8, nullptr, u"\u3042\u20AC", 4), STATUS_SUCCESS);
  EXPECT_EQ(std::string(narrow, 2), "?\x80");
  EXPECT_EQ(RtlUnicodeToMultiByteN(nullptr, 8, &bytes, u"a", 2), STATUS_INVALID_PARAMETER);
  // The Eng forms return nothing here, so only the reported byte counts are checked.
  EngUnicodeToMultiByteN(narrow, 2, &bytes, const_cast<PWSTR>(u"xyz"), 6);
  EXPECT_EQ(bytes, 2u);
  EngMultiByteToUnicodeN(wide, 16, &bytes, const_cast<PCHAR>("hi"), 2);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(std::u16string(wide, 2), u"hi");
}

TEST(RtlPair, DoubleByteCharactersStayWhole) {
  REQUIRE_932();
  standin::TempWorld world;
  standin::SetProfileValue("acp", "932");
  char narrow[8] = {};
  ULONG bytes = 0;
  // Two bytes fit 'a' but not the two-byte hiragana, so only 1 byte is written and the call still
  // succeeds.
  EXPECT_EQ(RtlUnicodeToMultiByteN(narrow, 2, &bytes, u"a\u3042", 4), STATUS_SUCCESS);
  EXPECT_EQ(bytes, 1u);
  EXPECT_EQ(RtlUnicodeToMultiByteN(narrow, 3, &bytes, u"a\u3042", 4), STATUS_SUCCESS);
  EXPECT_EQ(bytes, 3u);
  EXPECT_EQ(std::string(narrow, 3), "a\x82\xA0");
  WCHAR wide[4] = {};
  // The trailing lone lead byte becomes U+30FB: two characters, 4 bytes.
  EXPECT_EQ(RtlMultiByteToUnicodeN(wide, sizeof(wide), &bytes, "\x82\xA0\x82", 3), STATUS_SUCCESS);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(std::u16string(wide, 2), u"\u3042\u30FB");
}

TEST(Charsets, TranslateCharsetInfo) {
  struct Case {
    UINT charset;
    UINT codePage;
    DWORD csb;
  } cases[] = {
      {ANSI_CHARSET, 1252, FS_LATIN1},        {SHIFTJIS_CHARSET, 932, FS_JISJAPAN},
      {HANGEUL_CHARSET, 949, FS_WANSUNG},     {GB2312_CHARSET, 936, FS_CHINESESIMP},
      {CHINESEBIG5_CHARSET, 950, FS_CHINESETRAD}, {GREEK_CHARSET, 1253, FS_GREEK},
      {TURKISH_CHARSET, 1254, FS_TURKISH},    {HEBREW_CHARSET, 1255, FS_HEBREW},
      {ARABIC_CHARSET, 1256, FS_ARABIC},      {BALTIC_CHARSET, 1257, FS_BALTIC},
      {RUSSIAN_CHARSET, 1251, FS_CYRILLIC},   {THAI_CHARSET, 874, FS_THAI},
      {EASTEUROPE_CHARSET, 1250, FS_LATIN2},  {VIETNAMESE_CHARSET, 1258, FS_VIETNAMESE},
  };
  for (const Case& c : cases) {
    CHARSETINFO byPage = {};
    // For code page and charset lookups the value travels in the pointer itself; the font
    // signature form reads the first DWORD of a real array.
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c.codePage)), &byPage,
                                     TCI_SRCCODEPAGE));
    EXPECT_EQ(byPage.ciCharset, c.charset);
    EXPECT_EQ(byPage.fs.fsCsb[0], c.csb);
    CHARSETINFO byCharset = {};
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c.charset)), &byCharset,
                                     TCI_SRCCHARSET));
    EXPECT_EQ(byCharset.ciACP, c.codePage);
    DWORD signature[2] = {c.csb, 0};
    CHARSETINFO bySignature = {};
    ASSERT_TRUE(TranslateCharsetInfo(signature, &bySignature, TCI_SRCFONTSIG));
    EXPECT_EQ(bySignature.ciACP, c.codePage);
  }
  CHARSETINFO none = {};
  // 437 has no charset entry and DEFAULT_CHARSET matches none, so both lookups fail.
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t{437}), &none, TCI_SRCCODEPAGE));
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t{DEFAULT_CHARSET}), &none, TCI_SRCCHARSET));
}

TEST(GeneratedTables, EqualTheHostConverter) {
  for (uint32_t number : codepagehost::SupportedCodePages()) {
    SCOPED_TRACE("code page " + std::to_string(number));
    codepagehost::HostTable host;
    // The host table's existence decides whether the generated tables must exist too, and whether
    // the code page is reported as supported.
    bool known = codepagehost::BuildHostTable(number, &host);
    const standin::CodePageTables* t = standin::FindCodePageTables(number);
    ASSERT_EQ(t != nullptr, known);
    EXPECT_EQ(standin::IsCodePageSupported(number), known);
    if (!known) continue;
    EXPECT_EQ(t->doubleByte, host.doubleByte);
    EXPECT_EQ(t->defaultUnit, host.defaultUnit);
    // Mismatches are counted rather than checked one by one, so a broken table fails once instead
    // of over 65536 times.
    int differences = 0;
    for (int b = 0; b < 256; ++b) {
      // Lead entries are compared as zero or non-zero against the host's flag.
      if ((t->lead[b] != 0) != host.lead[b] || t->single[b] != host.single[b]) ++differences;
    }
    for (uint32_t c = 0; c < 65536; ++c) {
      // Byte pairs are checked only for double-byte pages; the encode direction is checked for
      // every UTF-16 unit.
      if (host.doubleByte && standin::CodePagePair(*t, static_cast<uint16_t>(c)) != host.pairs[c]) ++differences;
      if (standin::CodePageEncode(*t, static_cast<char16_t>(c)) != host.encode[c]) ++differences;
    }
    EXPECT_EQ(differences, 0);
  }
}

}  // namespace

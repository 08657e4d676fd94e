// Texts in the form the profile functions read back (table, in an English
// and a Japanese machine): control characters become a blank, the text is
// cut by whole characters to its bytes, then blanks and matching outer
// quotes go from its ends until none is left; the result is its own form
// and, written to an ini file, reads back as itself.
#include "system/ini_value_form.h"

#include <gtest/gtest.h>

#include <string>

#include "standin/world.h"
#include "win/profile.h"

namespace {

struct FormCase {
  const char* what;
  const char* acp;
  std::u16string text;
  int room;
  std::u16string form;
};

TEST(IniValueForm, TextsArePutInTheFormTheyReadBack) {
  const std::u16string kanji = u"\u65e5\u672c\u8a9e";  // two bytes each in code page 932
  const FormCase cases[] = {
      {"a blank at the cut", "1252", u"Monthly sales report for the region 2025", 36,
       u"Monthly sales report for the region"},
      {"a trailing blank", "1252", u"Two-sided ", 36, u"Two-sided"},
      {"blanks at both ends", "1252", u"  Handout  ", 36, u"Handout"},
      {"outer single quotes", "1252", u"'Handout'", 36, u"Handout"},
      {"outer double quotes", "1252", u"\"Two-sided\"", 36, u"Two-sided"},
      {"quotes inside blanks inside quotes", "1252", u"\" 'A' \"", 36, u"A"},
      {"inner quotes kept", "1252", u"The \"best\" one", 36, u"The \"best\" one"},
      {"quotes that do not match kept", "1252", u"\"Handout'", 36, u"\"Handout'"},
      {"a lone quote kept", "1252", u"\"", 36, u"\""},
      {"a lone CR inside", "1252", u"Two\rsided", 36, u"Two sided"},
      {"CR LF inside", "1252", u"Two\r\nsided", 36, u"Two sided"},
      {"a tab and a line feed at the ends", "1252", u"\tTwo-sided\n", 36, u"Two-sided"},
      {"other control characters", "1252", u"A\x01\x1F\x7F" u"B", 36, u"A B"},
      {"a double-byte character at the cut", "932", u"a" + kanji, 4, u"a" + kanji.substr(0, 1)},
      {"double-byte characters that fit", "932", u"a" + kanji, 7, u"a" + kanji},
      {"a cut that leaves a blank before a double-byte character", "932", u"ab " + kanji, 4, u"ab"},
      {"all blanks", "1252", u"   ", 36, u""},
      {"empty quotes", "1252", u"''", 36, u""},
      {"control characters alone", "1252", u"\r\r", 36, u""},
      {"not cut", "1252", std::u16string(600, u'x') + u" ", -1, std::u16string(600, u'x')},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    standin::TempWorld world;
    standin::SetProfileValue("acp", c.acp);
    std::u16string text = c.text;
    PutInReadBackForm(&text, c.room);
    EXPECT_EQ(text, c.form);
    // Its own form, and read back from a file as itself.
    std::u16string again = text;
    PutInReadBackForm(&again, c.room);
    EXPECT_EQ(again, text);
    const char16_t* file = u"C:\\form.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"Key", text.c_str(), file));
    WCHAR read[1025] = {};
    GetPrivateProfileStringW(u"S", u"Key", u"<none>", read, 1025, file);
    EXPECT_EQ(std::u16string(read), text);
  }
}

}  // namespace

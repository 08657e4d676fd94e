// Names cut to a field's bytes (table, in an English and a Japanese
// machine): by whole characters, a double-byte character never halved,
// a surrogate pair never split; the numbered names cut their base the
// same way so that the whole name fits.
#include <gtest/gtest.h>

#include <string>

#include "standin/world.h"
#include "ui64/services/free_names.h"

namespace {

TEST(FreeNames, NamesAreCutByWholeCharactersToTheirBytes) {
  const std::u16string kanji = u"\u65e5\u672c\u8a9e";  // two bytes each on a Japanese machine
  struct Case {
    const char* what;
    const char* acp;
    std::u16string text;
    int room;
    std::u16string cut;
  } cases[] = {
      {"37 characters into 36", "1252", u"Quarterly report two-sided stapled A4", 36,
       u"Quarterly report two-sided stapled A"},
      {"a name that fits", "1252", u"Two-sided", 36, u"Two-sided"},
      {"a double-byte character not halved", "932", u"a" + kanji, 4, u"a" + kanji.substr(0, 1)},
      {"double-byte characters that fit", "932", u"a" + kanji, 7, u"a" + kanji},
      {"no room", "1252", u"ab", 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::TempWorld world;
    standin::SetProfileValue("acp", c.acp);
    EXPECT_EQ(CutToBytes(c.text, c.room), c.cut);
  }
  // A surrogate pair is kept whole or left out whole.
  standin::TempWorld world;
  EXPECT_NE(CutToBytes(u"ab\U0001F600", 3).size(), 3u);
}

TEST(FreeNames, ANumberedNameCutsItsBaseSoTheWholeNameFits) {
  standin::TempWorld world;
  standin::SetProfileValue("acp", "932");
  const std::u16string kanji = u"\u65e5\u672c\u8a9e";
  auto taken = [](const std::u16string& name) { return name.find(u"(2)") != std::u16string::npos; };
  // "日本" and " (3)": 8 bytes of 9; the third character would make 10.
  EXPECT_EQ(FreeNumberedName(kanji, 9, 17, taken), kanji.substr(0, 2) + u" (3)");
}

}  // namespace

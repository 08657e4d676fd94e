// What the lists of the model settings file keep (table, in an English
// and a Japanese machine): a path of up to 259 characters whose every
// character the code page holds; a longer one, and one with a character
// the code page lacks or maps to a look-alike, each refused with its
// message; the empty path left to the callers' own rules.
#include <gtest/gtest.h>

#include <string>

#include "standin/world.h"
#include "ui64/services/list_paths.h"

namespace {

TEST(ListPaths, KeepsWhatReadsBackAndRefusesTheRestWithItsMessage) {
  const std::u16string folder = u"C:\\in\\";
  struct Case {
    const char* what;
    const char* acp;
    std::u16string path;
    uint16_t message;
  } cases[] = {
      {"259 characters", "1252", folder + std::u16string(253, u'g'), 0},
      {"260 characters", "1252", folder + std::u16string(254, u'g'), kMessageListPathTooLong},
      {"Japanese on an English machine", "1252", folder + u"\u65e5\u672c\u8a9e.kst", kMessageListPathCharacters},
      {"an accent on an English machine", "1252", folder + u"caf\u00e9.kst", 0},
      {"Japanese on a Japanese machine", "932", folder + u"\u8a2d\u5b9a.kst", 0},
      {"Korean on a Japanese machine", "932", folder + u"\ud55c\uae00.kst", kMessageListPathCharacters},
      {"an accent on a Japanese machine", "932", folder + u"\u8a2d\u5b9a\u00e9.kst", kMessageListPathCharacters},
      {"an emoji", "932", folder + u"\U0001F600.kst", kMessageListPathCharacters},
      {"empty", "1252", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::TempWorld world;
    standin::SetProfileValue("acp", c.acp);
    EXPECT_EQ(CheckListPath(c.path.c_str()), c.message);
    EXPECT_EQ(StoresExactly(c.path), c.message != kMessageListPathCharacters);
  }
  EXPECT_EQ(CheckListPath(nullptr), 0);
}

}  // namespace

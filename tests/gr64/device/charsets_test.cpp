// MapCharsetCodePage: both directions find their pair, the first match
// wins, and a value that no pair holds leaves the caller's pair untouched.
#include "gr64/device/charsets.h"

#include <gtest/gtest.h>

namespace {

struct MapCase {
  const char* name;
  uint32_t value;
  int direction;
  int found;
  CharsetCodePage pair;
};

TEST(CharsetMap, FindsThePairOrLeavesItAlone) {
  const MapCase cases[] = {
      {"Shift-JIS code page", 932, kMapFromCodePage, 1, {128, 932}},
      {"ANSI code page", 1252, kMapFromCodePage, 1, {0, 1252}},
      {"Thai code page, the last row", 874, kMapFromCodePage, 1, {222, 874}},
      {"Hangul charset", 129, kMapFromCharset, 1, {129, 949}},
      {"a code page is no charset", 932, kMapFromCharset, 0, {7, 7}},
      {"unknown code page", 437, kMapFromCodePage, 0, {7, 7}},
      {"unknown direction", 932, 3, 0, {7, 7}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    CharsetCodePage pair = {7, 7};
    EXPECT_EQ(MapCharsetCodePage(c.value, &pair, c.direction), c.found);
    EXPECT_EQ(pair.charset, c.pair.charset);
    EXPECT_EQ(pair.codePage, c.pair.codePage);
  }
}

}  // namespace

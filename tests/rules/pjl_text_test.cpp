// The quoted-value rule of PJL lines: a stored text cannot close its
// quotes or break its line, whatever bytes it holds.
#include <gtest/gtest.h>

#include <string>

#include "rules/pjl_text.h"

namespace {

TEST(PjlText, QuotesAndControlBytesBecomeHarmless) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"A\"\r\n@PJL SET X = Y", "A'  @PJL SET X = Y"},
      {std::string("a\tb\x1f" "c\x7f", 6), "a b c\x7f"},
      {"\x82\xa0\x93\xfa", "\x82\xa0\x93\xfa"},  // double-byte characters stay
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    SanitizePjlValue(text.data(), text.size());
    EXPECT_EQ(text, c.out);
  }
  SanitizePjlValue(nullptr, 4);
}

}  // namespace

// PJL text:
// - Lines split at LF; CR LF, LF and a missing line end are told apart, and
//   the blank that the expansion puts before CR LF stays in the text.
// - Values of keys containing PASSWORD or PASSCODE, in any case, quoted or
//   not, are masked; other keys and texts that merely mention a password
//   are left alone.
#include <gtest/gtest.h>

#include <string>

#include "pjl_text.h"

namespace {

using tplxstream::MaskPjlSecrets;
using tplxstream::SplitPjlLines;

TEST(PjlText, LinesAndTheirEnds) {
  const std::string text = "@PJL SET DATE = \"2024/01/02\" \r\n@PJL SET JOBNAME = \"a\"\r\nA\nB";
  const auto lines = SplitPjlLines(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "@PJL SET DATE = \"2024/01/02\" ");
  EXPECT_STREQ(lines[0].end, "CRLF");
  EXPECT_EQ(lines[1].text, "@PJL SET JOBNAME = \"a\"");
  EXPECT_EQ(lines[1].offset, 31u);
  EXPECT_STREQ(lines[2].end, "LF");
  EXPECT_EQ(lines[3].text, "B");
  EXPECT_STREQ(lines[3].end, "none");
  EXPECT_TRUE(SplitPjlLines(nullptr, 0).empty());
}

TEST(PjlText, SecretValuesAreMasked) {
  struct Case {
    const char* line;
    const char* shown;
  };
  const Case cases[] = {
      {"@PJL SET JOBPASSWORD = \"1234\" ", "@PJL SET JOBPASSWORD = \"***\" "},
      {"@PJL SET jobPassCode=98765", "@PJL SET jobPassCode=***"},
      {"@PJL SET STOREDPASSWORD = 4321 ", "@PJL SET STOREDPASSWORD = *** "},
      {"@PJL JOB NAME = \"x\" PASSWORD = \"a b\" USER = \"u\"", "@PJL JOB NAME = \"x\" PASSWORD = \"***\" USER = \"u\""},
      {"@PJL SET PASSWORD = \"unclosed", "@PJL SET PASSWORD = \"***\""},
      {"@PJL SET JOBNAME = \"my password list\"", "@PJL SET JOBNAME = \"my password list\""},
      {"@PJL SET USERCODE = \"12\"", "@PJL SET USERCODE = \"12\""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskPjlSecrets(c.line), c.shown) << c.line;
}

}  // namespace

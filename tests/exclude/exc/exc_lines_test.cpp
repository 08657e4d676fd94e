// The "@PJL SET" lines and the growing buffer of the Exc interface.
// Groups:
// - Parse: one table of lines and what the reader makes of them: exact
//   case, where white space may and must stand, the CR LF, empty lines and
//   tokens longer than their 272-byte buffers.
// - FindValue: the first line of a name counts; a failing line ends the
//   search.
// - Buffer: growth past 4096 bytes keeps every line; a growth that cannot
//   allocate leaves the line out whole and the text as it was.
#include <gtest/gtest.h>

#include <string>

#include "exclude/exc/exc_buffer.h"
#include "exclude/exc/exc_lines.h"
#include "standin/core.h"

namespace {

TEST(ExcLines, ParseTable) {
  const std::string longToken(300, 'N');
  struct Case {
    const char* label;
    std::string text;
    int result;  // bytes consumed, 0 end, -1 syntax error
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"plain", "@PJL SET COPIES = 2 \r\n", 22, "COPIES", "2"},
      {"value against =", "@PJL SET COPIES =2\r\n", 20, "COPIES", "2"},
      {"name against =", "@PJL SET COPIES= 2\r\n", -1, "", ""},
      {"no blank before SET", "@PJLSET TRAY = TRAY1\r\n", 22, "TRAY", "TRAY1"},
      {"tabs and leading blanks", " \t@PJL\tSET\tTRAY\t=\tALL\t\r\nrest", 24, "TRAY", "ALL"},
      {"lower case", "@pjl SET TRAY = ALL \r\n", -1, "", ""},
      {"lower case set", "@PJL set TRAY = ALL \r\n", -1, "", ""},
      {"empty line", "\r\n", -1, "", ""},
      {"missing CR LF", "@PJL SET TRAY = ALL", -1, "", ""},
      {"lone LF", "@PJL SET TRAY = ALL \n", -1, "", ""},
      {"value with a blank", "@PJL SET TRAY = A B \r\n", -1, "", ""},
      {"empty value", "@PJL SET TRAY = \r\n", -1, "", ""},
      {"only blanks", " \t ", 0, "", ""},
      {"nothing", "", 0, "", ""},
      {"271-byte name", "@PJL SET " + std::string(271, 'N') + " = 1 \r\n", 9 + 271 + 7, nullptr, "1"},
      {"300-byte name", "@PJL SET " + longToken + " = 1 \r\n", -1, "", ""},
      {"300-byte value", "@PJL SET TRAY = " + longToken + " \r\n", -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    char name[kPjlTokenBytes] = "x";
    char value[kPjlTokenBytes] = "x";
    EXPECT_EQ(ParsePjlSetLine(c.text.c_str(), name, value), c.result);
    if (c.result > 0 && c.name != nullptr) {
      EXPECT_STREQ(name, c.name);
    }
    if (c.result > 0) {
      EXPECT_STREQ(value, c.value);
    }
  }
}

TEST(ExcLines, FindValueTakesTheFirstLineAndStopsAtAFailingOne) {
  const char* text = "@PJL SET A = 1 \r\n@PJL SET B = 2 \r\n@PJL SET A = 3 \r\nbad\r\n@PJL SET C = 4 \r\n";
  char value[kPjlTokenBytes];
  EXPECT_TRUE(FindCommandValue(text, "A", value));
  EXPECT_STREQ(value, "1");
  EXPECT_TRUE(FindCommandValue(text, "B", value));
  EXPECT_STREQ(value, "2");
  EXPECT_FALSE(FindCommandValue(text, "C", value));
  EXPECT_STREQ(value, "");
  EXPECT_FALSE(FindCommandValue(nullptr, "A", value));
}

TEST(ExcLines, BufferGrowsAndAFailedGrowthLeavesTheLineOut) {
  CommandBuffer buffer;
  ASSERT_TRUE(CreateCommandBuffer(&buffer));
  std::string expected;
  int lines = 0;
  while (buffer.length <= kCommandBufferStep + 100) {
    std::string value = std::to_string(lines++);
    ASSERT_TRUE(PjlWriteSet(&buffer, "COPIES", value.c_str()));
    expected += "@PJL SET COPIES = " + value + " \r\n";
  }
  EXPECT_EQ(std::string(buffer.bytes, static_cast<size_t>(buffer.length)), expected);
  EXPECT_EQ(CountedLength(&buffer), buffer.length + 1);

  // Fill up to the edge of the block, then let the growth fail.
  while (buffer.capacity - buffer.length > 30) {
    ASSERT_TRUE(PjlWriteSet(&buffer, "TRAY", "ALL"));
    expected += "@PJL SET TRAY = ALL \r\n";
  }
  standin::FailAllocationAfter(0);
  bool appended = PjlWriteSet(&buffer, "BINDING", "LEFTLEFTLEFTLEFTLEFT");
  standin::FailAllocationAfter(-1);
  EXPECT_FALSE(appended);
  EXPECT_EQ(std::string(buffer.bytes), expected);
  FreeCommandBuffer(&buffer);
  EXPECT_EQ(buffer.bytes, nullptr);
}

}  // namespace

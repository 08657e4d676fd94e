// The byte writers of the expansion's passes. Groups:
// - Bounds: a filling pass never writes past its limit, marks itself
//   overflowed and still counts, so that the caller sees the change.
// - Values from outside: a double quote becomes a single quote, bytes
//   below 0x20 blanks; names and paths longer than 260 bytes do not fit.
#include "gr64/pjl/pjl_output.h"
#include "rules/pjl_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PjlOutput, AFillingPassNeverWritesPastItsLimit) {
  char buffer[12];
  std::memset(buffer, '#', sizeof buffer);
  PjlText out = FillingPjlText(buffer, 8);
  PutPjlText(&out, "@PJL ");
  EXPECT_EQ(out.overflow, 0);
  PutPjlText(&out, "SET");
  EXPECT_EQ(out.overflow, 0) << "exactly full";
  PutPjlText(&out, "X");
  EXPECT_EQ(out.overflow, 1);
  PutPjlText(&out, "");
  EXPECT_EQ(out.position, 9u);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "@PJL SET####");

  PjlText measure = MeasuringPjlText();
  PutPjlDecimal(&measure, -2147483648LL);
  WriteSetCommand(&measure, "A", nullptr);
  EXPECT_EQ(measure.position, 11u);
  EXPECT_EQ(measure.overflow, 0);
}

TEST(PjlOutput, ValuesFromOutsideAreCleaned) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } rows[] = {
      {"quote", "a\"b", "a'b"},
      {"line end and tab", "x\r\n\ty", "x   y"},
      {"high bytes stay", "\xc4\x7f", "\xc4\x7f"},
  };
  for (const auto& row : rows) {
    std::string text = row.in;
    SanitizePjlValue(text.data(), text.size());
    EXPECT_EQ(text, row.out) << row.name;
  }
  char buffer[32];
  PjlText out = FillingPjlText(buffer, sizeof buffer);
  AppendCommandText(&out, nullptr, "\"\n", 2, PjlValueSource::kOutside);
  AppendCommandText(&out, nullptr, "\"", 1, PjlValueSource::kDescription);
  EXPECT_EQ(std::string(buffer, out.position), "' \"");
}

TEST(PjlOutput, PathsOf260BytesFit) {
  char path[kPjlPathBytes + 1];
  std::u16string fits(260, u'p');
  EXPECT_EQ(WideToPjlPath(fits.c_str(), 300, path), 260);
  std::u16string longer(261, u'p');
  EXPECT_EQ(WideToPjlPath(longer.c_str(), 300, path), -1);
  EXPECT_EQ(path[0], 0);
  EXPECT_EQ(WideToPjlPath(longer.c_str(), 5, path), 5) << "read at most maxChars";
}

}  // namespace

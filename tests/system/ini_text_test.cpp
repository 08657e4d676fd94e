// Settings files read as text. Groups:
// - Sections and Keys: tables of header and key lines that are and are not
//   found (case ignored; blanks never skipped; brackets of the name looked
//   for as commas).
// - Hint: reads in file order move the hint line by line; reads in reverse
//   order wrap once to the section start; a missing key keeps the hint; a
//   value longer than the buffer is cut and the next read goes on after
//   its line.
// - Lines and spans: line skipping with its byte count, the span of a
//   section in a text of known length.
// - Files: a missing file is not created by a read; only paths with a
//   drive letter are loaded.
#include "system/ini_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files_fixture.h"

namespace {

std::u16string Read(const char16_t* key, const char* section, uint32_t* hint, uint32_t size = 32) {
  WCHAR buffer[64] = {};
  ReadIniTextString(key, u"<default>", buffer, size, section, hint);
  return buffer;
}

TEST(IniTextSections, HeaderLines) {
  struct Case {
    const char* text;
    const char16_t* section;
    bool found;
  } cases[] = {
      {"[printer one]\r\nk=1\r\n", u"PRINTER ONE", true},
      {"x=0\r\n[Sec] trailing\r\nk=1\r\n", u"sec", true},
      {" [Sec]\r\nk=1\r\n", u"Sec", false},
      {"[Sec2]\r\nk=1\r\n", u"Sec", false},
      {"[A,1,]\nk=1\n", u"A[1]", true},
      {"k=1\r\n", u"k", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* start = FindIniTextSection(c.section, c.text);
    EXPECT_EQ(start != nullptr, c.found);
    if (start != nullptr) {
      uint32_t hint = 0;
      EXPECT_EQ(Read(u"k", start, &hint), u"1");
    }
  }
}

TEST(IniTextSections, KeyLines) {
  struct Case {
    const char* line;
    const char16_t* key;
    bool found;
  } cases[] = {
      {"a=1\r\n", u"A", true},   {"A=1\r\n", u"a", true},   {"a=1\r\n", u"A_", false},
      {" a=1\r\n", u"a", false}, {"a =1\r\n", u"a", false}, {"ab=1\r\n", u"a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    uint32_t hint = 0;
    EXPECT_EQ(Read(c.key, c.line, &hint), c.found ? u"1" : u"<default>");
  }
}

TEST(IniTextHint, FileOrderAndReverseOrder) {
  const char* start = "k1=1\r\nk2=2\r\nk3=3\r\n[Next]\r\nk4=4\r\n";
  uint32_t hint = 0;
  struct Step {
    const char16_t* key;
    const char16_t* value;
    uint32_t hint;
  } steps[] = {
      {u"k1", u"1", 6},         {u"k2", u"2", 12}, {u"k3", u"3", 18},  // in file order
      {u"k3", u"3", 18},        {u"k2", u"2", 12}, {u"k1", u"1", 6},   // reverse: one wrap each
      {u"k4", u"<default>", 6},                                        // other section: hint kept
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.key, s.key + 2));
    EXPECT_EQ(Read(s.key, start, &hint), s.value);
    EXPECT_EQ(hint, s.hint);
  }
  // A hint that is not a line start of the section: after the wrap the
  // search gives up and starts the next one from the section start.
  hint = 2;
  EXPECT_EQ(Read(u"k9", start, &hint), u"<default>");
  EXPECT_EQ(hint, 0u);
  hint = 7;
  EXPECT_EQ(Read(u"k1", nullptr, &hint), u"<default>");
  EXPECT_EQ(hint, 0u);
}

TEST(IniTextHint, LongValueIsCutAndTheNextReadGoesOn) {
  const char* start = "long=abcdefgh\r\nempty=\r\nnext=5";
  uint32_t hint = 0;
  WCHAR buffer[8] = {};
  EXPECT_EQ(ReadIniTextString(u"long", u"", buffer, 5, start, &hint), 4u);
  EXPECT_EQ(std::u16string(buffer), u"abcd");
  EXPECT_EQ(hint, 15u);
  EXPECT_EQ(ReadIniTextInt(u"empty", -1, start, &hint), -1);  // an empty value counts as absent
  EXPECT_EQ(hint, 23u);
  EXPECT_EQ(ReadIniTextInt(u"next", -1, start, &hint), 5);
  EXPECT_EQ(hint, 29u);  // the value ended the text
}

TEST(IniTextLines, SkipAndSpan) {
  uint32_t count = 0;
  const char* text = "ab\r\ncd";
  const char* next = SkipIniTextLineCounted(text, &count);
  EXPECT_EQ(next, text + 4);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(SkipIniTextLineCounted(next, &count), text + 6);
  EXPECT_EQ(count, 3u);  // two bytes and the terminator

  char buffer[4];
  EXPECT_EQ(CopyIniTextValue(buffer, "value\r\n", 4), 3u);
  EXPECT_EQ(std::string(buffer), "val");

  const std::string file("[A]\r\na=1\r\n[B]\r\nb=2\r\n\0x\r\n[C]\r\nc=3\r\n", 34);
  uint32_t span = 0;
  const char* b = FindIniTextSectionSpan(u"b", file.data(), static_cast<uint32_t>(file.size()), &span);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b - file.data(), 10);
  EXPECT_EQ(std::string(b, span), std::string("[B]\r\nb=2\r\n\0x\r\n", 14));
  const char* c = FindIniTextSectionSpan(u"C", file.data(), static_cast<uint32_t>(file.size()), &span);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::string(c, span), "[C]\r\nc=3\r\n");
  EXPECT_EQ(FindIniTextSectionSpan(u"D", file.data(), static_cast<uint32_t>(file.size()), &span), nullptr);
  EXPECT_EQ(span, 0u);
}

class IniTextFiles : public filesfixture::FilesTest {};

TEST_F(IniTextFiles, AMissingFileIsNotCreatedByARead) {
  EXPECT_EQ(LoadIniText(u"C:\\new.ini"), nullptr);
  EXPECT_EQ(GetFileAttributesW(u"C:\\new.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(LoadIniText(u"new.ini"), nullptr);
  EXPECT_EQ(LoadIniText(u""), nullptr);

  WriteBytes(u"C:\\s.ini", "[S]\r\nk=v\r\n");
  char* text = LoadIniText(u"C:\\s.ini");
  uint32_t hint = 0;
  EXPECT_EQ(Read(u"k", FindIniTextSection(u"S", text), &hint), u"v");
  FreeIniText(text);
  EXPECT_EQ(ReadIniFileText(u"C:\\missing\\s.ini"), nullptr);
}

}  // namespace

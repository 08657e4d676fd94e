// The ini wrappers. Groups:
// - Sections: a printer name with brackets reads and writes the section
//   with commas; an over-long section name reads defaults and writes
//   nothing; the file is ANSI text with CR LF.
// - Flush: a write is in the file for a raw read at once, and a deleted
//   key reads as its default.
#include "system/ini_access.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files_fixture.h"

namespace {

class IniAccess : public filesfixture::FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    MakeFolder(u"C:\\_tplx");
  }
  const std::u16string file_ = u"C:\\_tplx\\ZTAEE170.ini";
};

TEST_F(IniAccess, BracketsBecomeCommas) {
  ASSERT_EQ(WriteIniString(u"A[1]", u"Count", u"3", file_.c_str()), 1);
  EXPECT_EQ(ReadBytes(file_), "[A,1,]\r\nCount=3\r\n");
  EXPECT_EQ(ReadIniInt(u"A[1]", u"Count", 0, file_.c_str()), 3);
  EXPECT_EQ(ReadIniInt(u"A,1,", u"Count", 0, file_.c_str()), 3);
  WCHAR buffer[16] = {};
  EXPECT_EQ(ReadIniString(u"A[1]", u"count", u"", buffer, 16, file_.c_str()), 1u);
  EXPECT_EQ(std::u16string(buffer), u"3");

  WCHAR name[] = u"[x]y[";
  NormalizeIniSectionName(name);
  EXPECT_EQ(std::u16string(name), u",x,y,");
}

TEST_F(IniAccess, WritesAreInTheFileAtOnce) {
  ASSERT_EQ(WriteIniString(u"P", u"Key", u"\u00e9t\u00e9", file_.c_str()), 1);
  EXPECT_EQ(ReadBytes(file_), "[P]\r\nKey=\xe9t\xe9\r\n");  // ANSI, one byte a character
  ASSERT_EQ(WriteIniString(u"P", u"Key", nullptr, file_.c_str()), 1);
  EXPECT_EQ(ReadIniInt(u"P", u"Key", -5, file_.c_str()), -5);
}

TEST_F(IniAccess, OverLongSectionNames) {
  std::u16string longest(kIniSectionChars, u's');
  std::u16string tooLong(kIniSectionChars + 1, u's');
  EXPECT_EQ(WriteIniString(longest.c_str(), u"k", u"7", file_.c_str()), 1);
  EXPECT_EQ(ReadIniInt(longest.c_str(), u"k", 0, file_.c_str()), 7);
  EXPECT_EQ(WriteIniString(tooLong.c_str(), u"k", u"8", file_.c_str()), 0);
  EXPECT_EQ(ReadIniInt(tooLong.c_str(), u"k", 9, file_.c_str()), 9);
  WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(ReadIniString(tooLong.c_str(), u"k", u"default", buffer, 4, file_.c_str()), 3u);
  EXPECT_EQ(std::u16string(buffer), u"def");
}

}  // namespace

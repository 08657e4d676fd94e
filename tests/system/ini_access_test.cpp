// The ini wrappers. Groups:
// - Sections: a printer name with brackets reads and writes the section
//   with commas; an over-long section name reads defaults and writes
//   nothing; the file is ANSI text with CR LF.
// - Flush: a write is in the file for a raw read at once, and a deleted
//   key reads as its default.
// - Batch: keys written through an IniKeyBatch leave the file byte for
//   byte as writing them one by one does, with the same results, whether
//   the section is new or already there (with comments, blank lines and
//   keys in other spellings), for keys given twice, values with blanks
//   at an end and keys the system call refuses.
#include "system/ini_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files_fixture.h"
#include "win/files.h"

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

TEST_F(IniAccess, BatchWritesWhatKeyByKeyWritesDo) {
  struct Write {
    const char16_t* key;
    const char16_t* value;
  };
  struct Case {
    const char* name;
    const char* before;  // null: no file
    const char16_t* section;
    std::vector<Write> writes;
  };
  const Case cases[] = {
      {"no file", nullptr, u"TPLXPrnSection", {{u"A", u"1"}, {u"b", u""}, {u"C", u"x y"}}},
      {"new section after others", "[Other]\r\nk=v\r\n", u"P[1]", {{u"A", u"1"}, {u"B", u"2"}}},
      {"file without a last line end", "[Other]\r\nk=v", u"P", {{u"A", u"1"}}},
      {"section there",
       "[P]\r\n; note\r\n a = old \r\n\r\nz=9\r\n\r\n[Q]\r\nA=q\r\n",
       u"P",
       {{u"A", u"new"}, {u"N", u"1"}, {u"z", u"9"}}},
      {"section there, plain lines",
       "[Q]\r\nA=q\r\n[P]\r\nA=1\r\nB=2\r\nC=\r\n[R]\r\nB=r\r\n",
       u"P",
       {{u"B", u"3"}, {u"N", u"1"}, {u"A", u"5"}, {u"C", u"c"}}},
      {"section there, a key spelt otherwise", "[P]\r\nA=1\r\nb=2\r\n", u"P", {{u"B", u"3"}, {u"N", u"1"}}},
      {"section there with a blank line inside", "[P]\r\nA=1\r\n\r\nB=2\r\n\r\n[Q]\r\n", u"P",
       {{u"B", u"3"}, {u"N", u"1"}}},
      {"section there only as a comment", "[P]\r\n; note\r\n", u"p", {{u"A", u"1"}}},
      {"key given twice", nullptr, u"P", {{u"A", u"1"}, {u"B", u"2"}, {u"a", u"3"}, {u"C", u"4"}}},
      {"blanks at a value's end", nullptr, u"P", {{u"A", u"1"}, {u"B", u" 2 "}, {u"C", u"3"}}},
      {"refused keys", nullptr, u"P", {{u"A", u"1"}, {u"k=v", u"2"}, {u";c", u"3"}, {u"B", u"line\nbreak"}, {u"C", u"4"}}},
  };
  const std::u16string single = u"C:\\_tplx\\single.ini";
  const std::u16string batched = u"C:\\_tplx\\batched.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::u16string& file : {single, batched}) {
      if (c.before != nullptr) {
        WriteBytes(file, c.before);
      } else {
        DeleteFileW(file.c_str());
      }
    }
    std::vector<int> singleResults;
    for (const Write& w : c.writes) singleResults.push_back(WriteIniString(c.section, w.key, w.value, single.c_str()));
    std::vector<int> batchResults;
    IniKeyBatch batch(c.section, batched.c_str());
    for (const Write& w : c.writes) batchResults.push_back(batch.Add(w.key, w.value));
    int committed = batch.Commit();
    EXPECT_EQ(ReadBytes(batched), ReadBytes(single));
    bool allWritten = true;
    for (size_t n = 0; n < singleResults.size(); ++n) {
      allWritten = allWritten && singleResults[n] == 1;
      // A gathered key answers 1; its write is Commit's answer.
      if (singleResults[n] == 0) EXPECT_EQ(batchResults[n], 0) << n;
    }
    EXPECT_EQ(committed, allWritten ? 1 : 0);
  }
}

}  // namespace

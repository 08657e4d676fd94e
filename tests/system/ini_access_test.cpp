// The ini wrappers. Groups:
// - Sections: a printer name with brackets reads and writes the section
//   with commas; an over-long section name reads defaults and writes
//   nothing; the file is ANSI text with CR LF.
// - Flush: a write is in the file for a raw read at once, and a deleted
//   key reads as its default.
// - Batch: keys written through an IniKeyBatch leave the file byte for
//   byte as writing them one by one does, with the same results, whether
//   the section is new or already there (with comments, blank lines,
//   keys in other spellings, line feeds alone, values past ASCII, in a
//   UTF-16 file), for keys given twice, values with blanks at an end and
//   keys the system call refuses.
// - Scope: batches gathered by an IniKeyBatchScope leave by one rewrite
//   the bytes the batches one by one leave.
// - Batch and other writers: a key another process writes between the
//   batch's gathering and its commit stays; a rewrite that fails leaves
//   the file as it was (a read-only file, one held open) or, when only
//   the batch's own rewrite failed, as the key writes leave it, with no
//   temporary file behind.
// - Keys at once (table): WriteIniKeysAtOnce puts its keys in the file by
//   one replacement, merged: the bytes key writes leave, comment and blank
//   lines kept, in ANSI, UTF-8 and UTF-16 files, for section names past
//   ASCII and, in code page 932, for a header with double-byte text after
//   its "]" and a double-byte section name; a key given twice or refused,
//   a text the merge does not take, or a file that cannot be written (its
//   read-only attribute, mode 444) writes nothing and leaves the file's
//   bytes and mode, as key writes do.
// - Section read (table): a section is read whole in one block, a large one
//   too (past the first block), under its normalised name, with the keys
//   and values as key reads give them; an absent or empty section or an
//   over-long name gives none.
#include "system/ini_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "context/library_memory.h"
#include "standin/files.h"
#include "standin/world.h"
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

TEST_F(IniAccess, SectionsAreReadWhole) {
  std::string large;
  for (int n = 0; n < 5000; ++n) large += "Key" + std::to_string(n) + "=" + std::to_string(n) + "\r\n";
  const std::u16string tooLong(kIniSectionChars + 1, u'P');
  const struct {
    const char* what;
    const char16_t* section;
    std::string text;
    std::u16string first;  // the first string read
    size_t strings;
  } cases[] = {
      {"keys and values trimmed, comments left out", u"P", "[P]\r\n; note\r\n Key = 1 \r\nOther=\"two\"\r\n",
       u"Key=1", 2},
      {"brackets in the name", u"A[1]", "[A,1,]\r\nCount=3\r\n", u"Count=3", 1},
      {"past the first block", u"P", "[P]\r\n" + large, u"Key0=0", 5000},
      {"absent", u"Q", "[P]\r\nKey=1\r\n", u"", 0},
      {"empty", u"P", "[P]\r\n[Q]\r\nKey=1\r\n", u"", 0},
      {"a name too long", tooLong.c_str(), "[P]\r\nKey=1\r\n", u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file_, c.text);
    uint32_t chars = 99;
    WCHAR* lines = ReadIniSection(c.section, file_.c_str(), &chars);
    size_t strings = 0;
    for (const WCHAR* at = lines; at != nullptr && at < lines + chars; at += std::u16string(at).size() + 1) ++strings;
    EXPECT_EQ(strings, c.strings);
    EXPECT_EQ(lines != nullptr ? std::u16string(lines) : u"", c.first);
    if (lines != nullptr) EXPECT_EQ(lines[chars], 0);
    if (lines == nullptr) EXPECT_EQ(chars, 0u);
    FreeMem(lines);
  }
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
    std::string before;  // "-": no file
    const char16_t* section;
    std::vector<Write> writes;
  };
  const Case cases[] = {
      {"no file", "-", u"TPLXPrnSection", {{u"A", u"1"}, {u"b", u""}, {u"C", u"x y"}}},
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
      {"section there, line feeds only and no last line end", "[O]\nk=v\n[P]\nA=1\n; c\n\nB=2", u"P",
       {{u"A", u"3"}, {u"N", u"1"}}},
      {"section there, every value already in", "[P]\nA = 1\n\n[Q]\n", u"P", {{u"a", u"1"}}},
      {"section there twice", "[P]\r\nA=1\r\n[Q]\r\n[ p ]\r\nB=2\r\n", u"P", {{u"B", u"3"}, {u"A", u"1"}}},
      {"section there, a key without a value and one opening with [", "[P]\r\nA\r\n[x=1\r\n", u"P",
       {{u"A", u"1"}, {u"B", u"2"}}},
      {"section there, a header with a comment after it", "[P] ; printer\r\nA=1\r\n[Q]\r\n", u"P",
       {{u"A", u"2"}}},
      {"section there, brackets in its name", "[P,1,]\r\nA=1\r\n", u"P[1]", {{u"A", u"2"}, {u"B", u"3"}}},
      {"section there, values past ASCII", "[Dr\xfc" "cker]\r\nA=\xe9\r\n[P]\r\nA=\xe9\r\nB=x\r\n", u"P",
       {{u"A", u"\u00e9"}, {u"B", u"\u20ac\u00fc"}, {u"C", u"\u4e2d"}}},
      {"section there, a value that is not kept in ANSI", "[P]\r\nC=?\r\n", u"P", {{u"C", u"\u4e2d"}}},
      {"section there in a UTF-16 file", std::string("\xff\xfe[\0P\0]\0\r\0\n\0A\0=\0" "1\0\r\0\n\0", 22), u"P",
       {{u"A", u"2"}, {u"B", u"3"}}},
      {"key given twice", "-", u"P", {{u"A", u"1"}, {u"B", u"2"}, {u"a", u"3"}, {u"C", u"4"}}},
      {"blanks at a value's end", "-", u"P", {{u"A", u"1"}, {u"B", u" 2 "}, {u"C", u"3"}}},
      {"refused keys", "-", u"P", {{u"A", u"1"}, {u"k=v", u"2"}, {u";c", u"3"}, {u"B", u"line\nbreak"}, {u"C", u"4"}}},
  };
  const std::u16string single = u"C:\\_tplx\\single.ini";
  const std::u16string batched = u"C:\\_tplx\\batched.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::u16string& file : {single, batched}) {
      if (c.before != "-") {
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

// Batches committed within an IniKeyBatchScope leave, by the scope's one
// rewrite, the bytes the batches committed one by one leave: sections
// there and new, one section twice, and a file the merge does not take.
TEST_F(IniAccess, ScopeLeavesWhatBatchesOneByOneDo) {
  struct Batch {
    const char16_t* section;
    std::vector<std::pair<const char16_t*, const char16_t*>> keys;
  };
  // Once with each section once (merged in one pass), once with a section
  // twice (merged one batch after another).
  const std::vector<Batch> onceEach = {{u"P", {{u"A", u"1"}, {u"N", u"2"}}},
                                       {u"Stamp0us", {{u"xdmWmKind", u"1"}, {u"wdmWmChar", u"A"}}},
                                       {u"Stamp1us", {{u"xdmWmKind", u"2"}}},
                                       {u"Q", {{u"q", u"4"}}}};
  const std::vector<Batch> twice = {onceEach[0], onceEach[1], {u"p", {{u"B", u"3"}}}, onceEach[2], onceEach[3]};
  struct Case {
    const char* name;
    std::string before;  // "-": no file
  };
  const Case cases[] = {
      {"no file", "-"},
      {"sections there with comments and blank lines", "; head\r\n[Q]\r\nq=0\r\n\r\n[P]\r\n; note\r\nA=0\r\n\r\n"},
      {"a UTF-16 file", std::string("\xff\xfe[\0P\0]\0\r\0\n\0A\0=\0" "0\0\r\0\n\0", 22)},
  };
  const std::u16string single = u"C:\\_tplx\\single.ini";
  const std::u16string scoped = u"C:\\_tplx\\scoped.ini";
  auto commitAll = [&](const std::u16string& file, const std::vector<Batch>& batches) {
    int result = 1;
    for (const Batch& b : batches) {
      IniKeyBatch batch(b.section, file.c_str());
      for (const auto& [key, value] : b.keys) batch.Add(key, value);
      if (batch.Commit() == 0) result = 0;
    }
    return result;
  };
  for (const Case& c : cases) {
    for (const std::vector<Batch>* batches : {&onceEach, &twice}) {
      SCOPED_TRACE(std::string(c.name) + (batches == &twice ? ", a section twice" : ""));
      for (const std::u16string& file : {single, scoped}) {
        if (c.before != "-") {
          WriteBytes(file, c.before);
        } else {
          DeleteFileW(file.c_str());
        }
      }
      EXPECT_EQ(commitAll(single, *batches), 1);
      {
        IniKeyBatchScope scope(scoped.c_str());
        EXPECT_EQ(commitAll(scoped, *batches), 1);
        if (c.before != "-") {
          EXPECT_EQ(ReadBytes(scoped), c.before) << "gathered, not written";
        }
        EXPECT_EQ(scope.Commit(), 1);
      }
      EXPECT_EQ(ReadBytes(scoped), ReadBytes(single));
    }
  }
}

// Files other than `keep` in C:\_tplx.
int OtherFilesInTplxFolder(const std::u16string& keep) {
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(u"C:\\_tplx\\*", &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    std::u16string name = std::u16string(u"C:\\_tplx\\") + found.cFileName;
    if (std::u16string(found.cFileName) != u"." && std::u16string(found.cFileName) != u".." && name != keep) ++count;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return count;
}

TEST_F(IniAccess, BatchKeepsAnotherProcesssKey) {
  WriteBytes(file_, "[P]\r\n; note\r\nA=1\r\n\r\n[Q]\r\nB=2\r\n");
  IniKeyBatch batch(u"P", file_.c_str());
  ASSERT_EQ(batch.Add(u"A", u"5"), 1);
  ASSERT_EQ(batch.Add(u"N", u"6"), 1);
  pid_t writer = fork();
  if (writer == 0) {
    int written = WriteIniString(u"P", u"Other", u"7", file_.c_str()) + WriteIniString(u"Q", u"B", u"8", file_.c_str());
    _exit(written == 2 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(batch.Commit(), 1);
  EXPECT_EQ(ReadBytes(file_), "[P]\r\n; note\r\nA=5\r\nOther=7\r\nN=6\r\n\r\n[Q]\r\nB=8\r\n");
}

int gReplacements = 0;
void CountReplacement() { ++gReplacements; }

// The bytes of `text` in UTF-16LE after its byte-order mark.
std::string Utf16File(const std::u16string& text) {
  std::string bytes = "\xff\xfe";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xff);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

TEST_F(IniAccess, KeysAtOnceAreOneWrite) {
  struct Case {
    const char* what;
    const char* codePage;
    std::string before;  // "-": no file
    const char16_t* section;
  } cases[] = {
      {"no file", "1252", "-", u"P"},
      {"an ANSI file", "1252", "[P]\r\n; note\r\nA=1\r\nK=k\r\n\r\n[Q]\r\nK=q\r\n", u"P"},
      {"a UTF-16 file, a key there twice, comment and blank lines", "1252",
       Utf16File(u"; head\r\n[P]\r\n; \u30e1\u30e2\r\n\r\nA=1\r\nK=k\r\nA=9\r\n\r\n[Q]\r\nK=q\r\n"), u"P"},
      {"a UTF-8 file with comment and blank lines", "1252",
       "\xef\xbb\xbf[P]\r\n; \xe3\x83\xa1\xe3\x83\xa2\r\n\r\nA=1\r\nK=k\r\n\r\n[Q]\r\nK=q\r\n", u"P"},
      {"a section name past ASCII with a comment line", "1252",
       "[TPLX Dr\xfc" "cker]\r\n; Notiz\r\nA=1\r\n\r\nK=k\r\n[Q]\r\nK=q\r\n", u"TPLX Dr\u00fccker"},
      {"code page 932: a header with text after its ]", "932",
       "[P]\x81\x40\x81\x47\x83\x81\x83\x82\r\n; \x83\x81\r\nA=1\r\nK=k\r\n\r\n[Q]\r\nK=q\r\n", u"P"},
      {"code page 932: a section named in double-byte characters", "932",
       "[TPLX \x95\xa1\x8d\x87\x8b\x40]\r\n; \x83\x81\r\n\r\nA=1\r\nK=k\r\n[Q]\r\nK=q\r\n", u"TPLX \u8907\u5408\u6a5f"},
  };
  const WCHAR keys[] = u"A=2\0B=\u00e9\u4e2d\0C=\0";
  const std::u16string single = u"C:\\_tplx\\single.ini";
  standin::SetReplaceHook(CountReplacement);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::SetProfileValue("acp", c.codePage);
    for (const std::u16string& file : {single, file_}) {
      if (c.before != "-") {
        WriteBytes(file, c.before);
      } else {
        DeleteFileW(file.c_str());
      }
    }
    for (const char16_t* key : {u"A", u"B", u"C"}) {
      WriteIniString(c.section, key, key[0] == u'A' ? u"2" : key[0] == u'B' ? u"\u00e9\u4e2d" : u"", single.c_str());
    }
    // The file keeps its mode through its replacement.
    if (c.before != "-") chmod(standin::HostPathOf(file_).c_str(), 0640);
    gReplacements = 0;
    EXPECT_EQ(WriteIniKeysAtOnce(c.section, file_.c_str(), keys, 3), 1);
    // One replacement of the file there; a file not there yet is made by
    // one rename, which replaces nothing.
    EXPECT_EQ(gReplacements, c.before != "-" ? 1 : 0);
    // The bytes key writes leave: every comment and blank line kept.
    EXPECT_EQ(ReadBytes(file_), ReadBytes(single));
    struct stat info = {};
    ASSERT_EQ(stat(standin::HostPathOf(file_).c_str(), &info), 0);
    if (c.before != "-") EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Read back as key writes leave them (B is in the bytes: a process that
    // wrote it by a key write may still read its own text from its cache).
    for (const char16_t* key : {u"A", u"C", u"K"}) {
      WCHAR want[16] = {};
      WCHAR got[16] = {};
      ReadIniString(c.section, key, u"<absent>", want, 16, single.c_str());
      ReadIniString(c.section, key, u"<absent>", got, 16, file_.c_str());
      EXPECT_EQ(std::u16string(got), std::u16string(want)) << static_cast<char>(key[0]);
    }
    if (c.before != "-") {
      WCHAR other[16] = {};
      ReadIniString(u"Q", u"K", u"", other, 16, file_.c_str());
      EXPECT_EQ(std::u16string(other), u"q");
    }
  }
  standin::SetProfileValue("acp", "1252");

  DeleteFileW(single.c_str());

  // Refused: nothing is written, the file's bytes and mode as they were.
  const std::string original = "[P]\r\nA=1\r\n";
  const std::string host = standin::HostPathOf(file_);
  WriteBytes(file_, original);
  chmod(host.c_str(), 0640);
  gReplacements = 0;
  EXPECT_EQ(WriteIniKeysAtOnce(u"P", file_.c_str(), u"A=2\0a=3\0", 2), 0);
  EXPECT_EQ(WriteIniKeysAtOnce(u"P", file_.c_str(), u"A=2\0[x=1\0", 2), 0);
  EXPECT_EQ(WriteIniKeysAtOnce(u"P", file_.c_str(), u"A=2\0;c=1\0", 2), 0);
  EXPECT_EQ(WriteIniKeysAtOnce(u"P", file_.c_str(), u"A=2\0", 2), 0);
  struct Unwritable {
    const char* what;
    DWORD attributes;
    mode_t mode;
  } unwritable[] = {
      {"read-only attribute", FILE_ATTRIBUTE_READONLY, 0640},
      {"mode 444", FILE_ATTRIBUTE_NORMAL, 0444},
  };
  for (const Unwritable& u : unwritable) {
    SCOPED_TRACE(u.what);
    ASSERT_TRUE(SetFileAttributesW(file_.c_str(), u.attributes));
    chmod(host.c_str(), u.mode);
    EXPECT_EQ(WriteIniKeysAtOnce(u"P", file_.c_str(), u"A=2\0", 1), 0);
    // A key write is refused alike.
    EXPECT_EQ(WriteIniString(u"P", u"A", u"2", file_.c_str()), 0);
    struct stat info = {};
    ASSERT_EQ(stat(host.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, u.mode);
    ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL));
    chmod(host.c_str(), 0640);
  }
  // A text the merge does not take (a zero byte) is not written either.
  const std::string zero("[P]\r\nA=1\0\r\n", 11);
  WriteBytes(file_, zero);
  EXPECT_EQ(WriteIniKeysAtOnce(u"P", file_.c_str(), u"A=2\0", 1), 0);
  EXPECT_EQ(ReadBytes(file_), zero);
  WriteBytes(file_, original);
  EXPECT_EQ(gReplacements, 0);
  EXPECT_EQ(ReadBytes(file_), original);
  EXPECT_EQ(OtherFilesInTplxFolder(file_), 0);
  standin::SetReplaceHook(nullptr);
}

TEST_F(IniAccess, BatchRewriteThatFailsLeavesTheFile) {
  const std::string original = "[P]\r\n; note\r\nA=1\r\n\r\n[Q]\r\nB=2\r\n";
  auto commit = [&]() {
    IniKeyBatch batch(u"P", file_.c_str());
    EXPECT_EQ(batch.Add(u"A", u"5"), 1);
    EXPECT_EQ(batch.Add(u"N", u"6"), 1);
    return batch.Commit();
  };
  WriteBytes(file_, original);
  ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(commit(), 0);
  ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ReadBytes(file_), original);
  EXPECT_EQ(OtherFilesInTplxFolder(file_), 0);

  HANDLE held = CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(commit(), 0);
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(file_), original);
  EXPECT_EQ(OtherFilesInTplxFolder(file_), 0);

  // The batch's rewrite fails on a full disk; the key writes after it
  // leave what they leave alone.
  standin::FailFileWritesAfter(5);
  int committed = commit();
  standin::FailFileWritesAfter(-1);
  EXPECT_EQ(committed, 1);
  EXPECT_EQ(ReadBytes(file_), "[P]\r\n; note\r\nA=5\r\nN=6\r\n\r\n[Q]\r\nB=2\r\n");
  EXPECT_EQ(OtherFilesInTplxFolder(file_), 0);
}

}  // namespace

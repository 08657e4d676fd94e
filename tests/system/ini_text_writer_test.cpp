// Settings files written as text. Groups:
// - Builder: a section text grows past its first block and stays exact;
//   an allocation failure or an over-long section name leaves it and the
//   offset as they were; keys and values that would break the line
//   structure are refused.
// - Rewrite: [A][B][C] rewriting B gives B, A, C with A and C byte for
//   byte; a missing section goes first; a missing file is created.
// - FailedWrite: a write that fails part-way leaves the file byte for byte
//   as it was, no temporary file behind, and the system error code as the
//   context's settings-file status.
// - Batch: rewrites gathered in a batch leave by one rewrite the bytes
//   the rewrites one by one leave.
// - Leftovers: a temporary that a writer killed before its rename left
//   beside the file goes with the next rewrite; other files stay. Those
//   of the folder's other files go too, unless their writer (another
//   process holding that file's lock) is still at work.
// - Writers in other processes: one process rewriting a section as a
//   whole while seven write keys one by one: every key reported written is
//   in the file afterwards.
#include "system/ini_access.h"
#include "system/ini_text_writer.h"
#include "system/file_utils.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "items/paper_values.h"
#include "standin/core.h"
#include "standin/files.h"
#include "support/files_fixture.h"

namespace {

std::string BinPath(const char* name) { return std::string(TPLX_BIN_DIR) + "/" + name; }

// The text of a section built from key and value pairs.
std::string Build(const char16_t* section, std::initializer_list<std::pair<const char16_t*, const char16_t*>> lines) {
  IniSectionText text;
  EXPECT_TRUE(InitIniSectionText(&text, 64));
  uint32_t offset = 0;
  EXPECT_EQ(AppendIniTextSection(&offset, section, &text), 1);
  for (const auto& [key, value] : lines) EXPECT_EQ(AppendIniTextLine(&offset, key, value, &text), 1);
  std::string result(text.bytes, offset);
  FreeIniSectionText(&text);
  return result;
}

TEST(IniTextBuilder, GrowsAndStaysExact) {
  IniSectionText text;
  ASSERT_TRUE(InitIniSectionText(&text, 16));
  uint32_t offset = 0;
  ASSERT_EQ(AppendIniTextSection(&offset, u"P[1]", &text), 1);
  std::string expected = "[P,1,]\r\n";
  for (int i = 0; i < 200; ++i) {
    std::u16string key = u"Key" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    ASSERT_EQ(AppendIniTextLine(&offset, key.c_str(), u"value", &text), 1);
    expected += "Key" + std::string(1, static_cast<char>('a' + i % 26)) + "=value\r\n";
  }
  EXPECT_EQ(std::string(text.bytes, offset), expected);
  EXPECT_GT(text.capacity, offset);
  EXPECT_EQ(text.bytes[offset], 0);
  FreeIniSectionText(&text);
  EXPECT_EQ(text.bytes, nullptr);
}

TEST(IniTextBuilder, FailedGrowthChangesNothing) {
  IniSectionText text;
  ASSERT_TRUE(InitIniSectionText(&text, 8));
  uint32_t offset = 0;
  standin::FailAllocationAfter(0);
  EXPECT_EQ(AppendIniTextSection(&offset, u"Printer", &text), 0);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(text.capacity, 8u);
  EXPECT_EQ(std::string(text.bytes, 8), std::string(8, '\0'));
  std::u16string tooLong(kIniSectionChars + 1, u's');
  EXPECT_EQ(AppendIniTextSection(&offset, tooLong.c_str(), &text), 0);
  EXPECT_EQ(offset, 0u);
  FreeIniSectionText(&text);
}

TEST(IniTextBuilder, LinesThatWouldBreakTheFile) {
  struct Case {
    const char* name;
    const char16_t* key;
    const char16_t* value;
    int result;
    const char* text;
  } cases[] = {
      {"ordinary", u"k", u"v", 1, "k=v\r\n"},
      {"empty value", u"k", u"", 1, "k=\r\n"},
      {"empty key: nothing", u"", u"v", 1, ""},
      {"missing value", u"k", nullptr, 0, ""},
      {"line break in the value", u"k", u"v\r\nx=1", 0, ""},
      {"line feed in the key", u"k\n", u"v", 0, ""},
      {"key opening a section", u"[k", u"v", 0, ""},
      {"equals sign in the key", u"k=x", u"v", 0, ""},
      {"key opening a comment", u";k", u"v", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniSectionText text;
    ASSERT_TRUE(InitIniSectionText(&text, 64));
    uint32_t offset = 0;
    EXPECT_EQ(AppendIniTextLine(&offset, c.key, c.value, &text), c.result);
    EXPECT_EQ(std::string(text.bytes, offset), c.text);
    FreeIniSectionText(&text);
  }
}

class IniTextRewrite : public filesfixture::FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    MakeFolder(u"C:\\_tplx");
    context_ = OpenContext(local_);
  }
  bool Rewrite(const char16_t* section, const std::string& text) {
    return WriteIniText(context_, file_.c_str(), section, text.data(), static_cast<uint32_t>(text.size()));
  }
  // Files other than the settings file left in its folder.
  static int LeftOverTemporaries() {
    WIN32_FIND_DATAW found = {};
    HANDLE find = FindFirstFileW(u"C:\\_tplx\\*", &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
      std::u16string name(found.cFileName);
      if (name != u"." && name != u".." && name != u"ZTAEE170.ini") ++count;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return count;
  }

  const std::u16string file_ = u"C:\\_tplx\\ZTAEE170.ini";
  const std::string a_ = "[A]\r\n; kept as it is\r\na = 1\r\n\r\n";
  const std::string b_ = "[b]\r\nb=2\r\n";
  const std::string c_ = "[C]\r\nc=3";  // no line end at the end of the file
  SettingsContext* context_ = nullptr;
};

TEST_F(IniTextRewrite, SectionMovesFirstOthersKeepTheirBytes) {
  WriteBytes(file_, a_ + b_ + c_);
  std::string newB = Build(u"B", {{u"b", u"9"}, {u"x", u"y"}});
  EXPECT_EQ(newB, "[B]\r\nb=9\r\nx=y\r\n");
  ASSERT_TRUE(Rewrite(u"B", newB));
  EXPECT_EQ(ReadBytes(file_), newB + a_ + c_);

  std::string d = Build(u"D", {{u"d", u"4"}});
  ASSERT_TRUE(Rewrite(u"D", d));
  EXPECT_EQ(ReadBytes(file_), d + newB + a_ + c_);
  EXPECT_EQ(LeftOverTemporaries(), 0);
}

// Rewrites gathered by a batch leave, by one rewrite at Commit, the bytes
// the rewrites one by one leave: a section saved twice keeps its last text
// at the place of its last save.
TEST_F(IniTextRewrite, BatchLeavesWhatRewritesOneByOneDo) {
  const std::pair<const char16_t*, std::string> saves[] = {{u"B", Build(u"B", {{u"b", u"9"}})},
                                                           {u"D", Build(u"D", {{u"d", u"4"}})},
                                                           {u"c", Build(u"c", {{u"c", u"5"}})},
                                                           {u"b", Build(u"b", {{u"b", u"7"}})}};
  WriteBytes(file_, a_ + b_ + c_);
  for (const auto& [section, text] : saves) ASSERT_TRUE(Rewrite(section, text));
  const std::string oneByOne = ReadBytes(file_);
  EXPECT_EQ(oneByOne, saves[3].second + saves[2].second + saves[1].second + a_);

  WriteBytes(file_, a_ + b_ + c_);
  {
    IniTextBatch batch(context_, file_.c_str());
    for (const auto& [section, text] : saves) ASSERT_TRUE(Rewrite(section, text));
    EXPECT_EQ(ReadBytes(file_), a_ + b_ + c_);
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_EQ(ReadBytes(file_), oneByOne);
  EXPECT_EQ(LeftOverTemporaries(), 0);
}

TEST_F(IniTextRewrite, MissingFileIsCreated) {
  std::string p = Build(u"P", {{u"k", u"v"}});
  ASSERT_TRUE(Rewrite(u"P", p));
  EXPECT_EQ(ReadBytes(file_), p);
}

TEST_F(IniTextRewrite, FailedWriteLeavesTheFileAsItWas) {
  const std::string original = a_ + b_ + c_;
  WriteBytes(file_, original);
  std::string newB = Build(u"B", {{u"b", u"9"}});
  for (int64_t limit : {int64_t{0}, int64_t{5}, static_cast<int64_t>(newB.size() + 7)}) {
    SCOPED_TRACE(limit);
    SetSettingFileStatus(context_, 0);
    standin::FailFileWritesAfter(limit);
    EXPECT_FALSE(Rewrite(u"B", newB));
    standin::FailFileWritesAfter(-1);
    EXPECT_EQ(ReadBytes(file_), original);
    EXPECT_EQ(GetSettingFileStatus(context_), static_cast<uint32_t>(ERROR_DISK_FULL));
    EXPECT_EQ(LeftOverTemporaries(), 0);
  }
  // A file held open by someone else is not replaced either.
  HANDLE held = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Rewrite(u"B", newB));
  EXPECT_EQ(GetSettingFileStatus(context_), static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(file_), original);
  EXPECT_EQ(LeftOverTemporaries(), 0);
}

TEST_F(IniTextRewrite, ALaterRewriteRemovesDeadTemporaries) {
  WriteBytes(file_, a_);
  const std::u16string dead = file_ + u".~kst0000fffe00000003";
  const std::u16string other = u"C:\\_tplx\\ZTAEE170.ini.bak";
  WriteBytes(dead, "[B]\r\nb=half");
  WriteBytes(other, b_);
  ASSERT_TRUE(Rewrite(u"B", Build(u"B", {{u"b", u"9"}})));
  EXPECT_FALSE(FileExists(dead.c_str()));
  EXPECT_EQ(ReadBytes(other), b_);
}

// The temporaries of the folder's other files go too, each once its own
// file's lock is free: a live writer's stays.
TEST_F(IniTextRewrite, ARewriteSweepsTheFoldersDeadTemporaries) {
  WriteBytes(file_, a_);
  const std::u16string owner = u"C:\\_tplx\\user0003.kst";
  const std::u16string temporary = owner + u".~kst0000fffe00000001";
  WriteBytes(temporary, "[B]\r\nb=half");
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t writer = fork();
  if (writer == 0) {
    // A writer of the other file at work: it holds that file's lock.
    ScopedIniFileLock lock(owner.c_str());
    char c = lock.taken() ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  ASSERT_TRUE(Rewrite(u"B", Build(u"B", {{u"b", u"9"}})));
  EXPECT_TRUE(FileExists(temporary.c_str()));
  (void)!write(release[1], &c, 1);
  int status = 0;
  waitpid(writer, &status, 0);
  ASSERT_TRUE(Rewrite(u"B", Build(u"B", {{u"b", u"8"}})));
  EXPECT_FALSE(FileExists(temporary.c_str()));
  EXPECT_EQ(LeftOverTemporaries(), 0);
}

TEST_F(IniTextRewrite, WritersInOtherProcessesLoseNoKey) {
  WriteBytes(file_, a_);
  const std::string file(file_.begin(), file_.end());
  constexpr int kKeyWriters = 7;
  constexpr int kKeys = 40;
  std::vector<std::unique_ptr<standin::ChildProcess>> writers;
  writers.push_back(std::make_unique<standin::ChildProcess>());
  ASSERT_TRUE(writers.back()->Start({BinPath("libraryprobe"), "ini-sections", file, "60"}));
  for (int w = 0; w < kKeyWriters; ++w) {
    writers.push_back(std::make_unique<standin::ChildProcess>());
    ASSERT_TRUE(writers.back()->Start({BinPath("libraryprobe"), "ini-keys", file, std::to_string(w),
                                       std::to_string(kKeys)}));
  }
  std::string line;
  ASSERT_TRUE(writers[0]->ReadLine(&line, 120000));
  EXPECT_EQ(line, "done 60");
  std::set<std::u16string> acknowledged;
  for (int w = 0; w < kKeyWriters; ++w) {
    while (writers[w + 1]->ReadLine(&line, 120000) && line != "done") {
      std::string n = line.substr(3);
      std::string key = "w" + std::to_string(w) + "k" + n;
      acknowledged.insert(std::u16string(key.begin(), key.end()));
    }
    EXPECT_EQ(line, "done");
  }
  for (auto& writer : writers) EXPECT_EQ(writer->Wait(), 0);
  EXPECT_EQ(acknowledged.size(), static_cast<size_t>(kKeyWriters * kKeys));
  std::string text = ReadBytes(file_);
  for (const std::u16string& key : acknowledged) {
    std::string narrow(key.begin(), key.end());
    std::string value = "v" + narrow.substr(narrow.find('k') + 1);
    EXPECT_NE(text.find(narrow + "=" + value + "\r\n"), std::string::npos) << narrow;
  }
  EXPECT_NE(text.find("[Whole]\r\nround=59\r\n"), std::string::npos);
  EXPECT_NE(text.find(a_), std::string::npos);
  EXPECT_EQ(LeftOverTemporaries(), 0);
}

}  // namespace

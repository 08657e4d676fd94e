// The host programs' shared input handling. Groups:
// - InputFile (table): a regular file is read whole; a folder, a device, a
//   named pipe with no writer, a missing file, an empty path and a file
//   past the limit are refused with the reason, without reading (or
//   hanging on) them.
// - ShownText (table): printable text and valid UTF-8 pass; control
//   bytes, C1 controls and malformed UTF-8 come out as \xNN; a long
//   quoted text keeps both ends and its size.
// - ScriptWords (table): blanks split a line, quotes keep a text whole and
//   mark it quoted (an empty one too), a "#" comment ends the line only at
//   the start or before a blank, an open quote is refused.
// - SourceTree: a folder inside a source tree finds the tree's world/;
//   one outside finds none.
// - OutputPath (table): a file to write that is a folder, lies in a
//   missing folder or under a file is refused with why; a folder for
//   pictures that is a file or lies under one likewise. Folders a program
//   made for pictures and left empty are taken away, up to the first it
//   made; a folder that was there, or holds a file, stays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input_file.h"
#include "output_path.h"
#include "script_words.h"
#include "shown_text.h"
#include "world_choice.h"

namespace {

class HostkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = std::filesystem::temp_directory_path().string() + "/hostkit-XXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    dir_ = base;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(HostkitTest, InputFilesAreRegularAndBounded) {
  std::ofstream(dir_ + "/small.txt") << "page\nendpage\n";
  std::ofstream(dir_ + "/large.txt") << std::string(2049, 'x');
  std::ofstream(dir_ + "/empty.txt").close();
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    bool read;
    std::string bytesOrReason;
  } cases[] = {
      {"a regular file", dir_ + "/small.txt", true, "page\nendpage\n"},
      {"an empty file", dir_ + "/empty.txt", true, ""},
      {"a folder", dir_, false, "it is a folder, not a regular file"},
      {"an endless device", "/dev/zero", false, "it is a device, not a regular file"},
      {"a pipe without writer", dir_ + "/fifo", false, "it is a pipe, not a regular file"},
      {"a missing file", dir_ + "/none.txt", false, "No such file or directory"},
      {"an empty path", "", false, "an empty path names no file"},
      {"a file past the limit", dir_ + "/large.txt", false, "it is larger than the 2 KiB allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "left over";
    std::string error;
    EXPECT_EQ(hostkit::ReadInputFile(c.path, 2048, &bytes, &error), c.read);
    EXPECT_EQ(c.read ? bytes : error, c.bytesOrReason);
    if (!c.read) {
      EXPECT_TRUE(bytes.empty());
    }
  }
}

TEST(ShownText, ControlBytesAndMalformedUtf8AreEscaped) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text and a Windows path", "C:\\spool\\out\\job-1.tplx", "C:\\spool\\out\\job-1.tplx"},
      {"UTF-8 letters", "Dr\xC3\xBC" "cker \xE2\x82\xAC", "Dr\xC3\xBC" "cker \xE2\x82\xAC"},
      {"an ELF header", std::string("\x7f" "ELF\x02\x01\x01\x00", 8), "\\x7FELF\\x02\\x01\\x01\\x00"},
      {"a terminal escape", "\x1b[2J\r\n", "\\x1B[2J\\x0D\\x0A"},
      {"a C1 control", "a\xC2\x9B" "b", "a\\xC2\\x9Bb"},
      {"a lone continuation byte", "\x80x", "\\x80x"},
      {"a cut sequence", "\xE2\x82", "\\xE2\\x82"},
      {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hostkit::ShownText(c.text), c.shown);
  }
  EXPECT_EQ(hostkit::Quoted("short"), "'short'");
  EXPECT_EQ(hostkit::Quoted(std::string(30, 'a') + "\x01" + std::string(40, 'b')),
            "'" + std::string(28, 'a') + "..." + std::string(28, 'b') + "' (71 bytes)");
}

TEST(ScriptWords, BlanksQuotesAndCommentsSplitALine) {
  struct Case {
    const char* name;
    std::string line;
    bool ok;
    std::string words;  // each word as [text] or "text" when quoted
  } cases[] = {
      {"blanks, tabs and a CR separate", "text  10\t20\r", true, "[text][10][20]"},
      {"a quoted text keeps its blanks", "text 1 \"a b\"", true, "[text][1]\"a b\""},
      {"escapes inside quotes", "say \"\\\"x\\\\\"", true, "[say]\"\"x\\\""},
      {"an empty quoted text is a word", "name \"\"", true, "[name]\"\""},
      {"a comment line", "# nothing", true, ""},
      {"a comment after a word", "page # the first", true, "[page]"},
      {"a # inside a word", "colour #ff0000", true, "[colour][#ff0000]"},
      {"an open quote", "text \"no end", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<hostkit::ScriptWord> words;
    std::string error;
    ASSERT_EQ(hostkit::SplitScriptWords(c.line, &words, &error), c.ok);
    if (!c.ok) {
      EXPECT_EQ(error, "a text without its closing quote");
      continue;
    }
    std::string shown;
    for (const hostkit::ScriptWord& w : words) shown += w.quoted ? "\"" + w.text + "\"" : "[" + w.text + "]";
    EXPECT_EQ(shown, c.words);
  }
}

TEST_F(HostkitTest, SourceTreeFindsItsWorld) {
  std::filesystem::create_directories(dir_ + "/tree/scripts");
  std::filesystem::create_directories(dir_ + "/tree/build/bin");
  std::ofstream(dir_ + "/tree/scripts/demo.sh") << "#!/bin/sh\n";
  std::ofstream(dir_ + "/tree/CMakeLists.txt") << "project(x)\n";
  EXPECT_EQ(hostkit::SourceTreeWorld(dir_ + "/tree/build/bin"), dir_ + "/tree/world");
  EXPECT_EQ(hostkit::SourceTreeWorld(dir_ + "/tree"), dir_ + "/tree/world");
  EXPECT_EQ(hostkit::SourceTreeWorld(dir_), "");
}

TEST_F(HostkitTest, OutputPathsAreCheckedBeforeTheProgramActs) {
  std::filesystem::create_directories(dir_ + "/folder");
  std::ofstream(dir_ + "/file") << "x";
  struct Case {
    const char* name;
    std::string reason;
    std::string expected;
  } cases[] = {
      {"a new file in a folder", hostkit::OutputFileReason("--out", dir_ + "/folder/new.bin"), ""},
      {"a file that is there", hostkit::OutputFileReason("--out", dir_ + "/file"), ""},
      {"a file that is a folder", hostkit::OutputFileReason("--out", dir_ + "/folder"),
       "--out " + dir_ + "/folder is a folder: give a file"},
      {"a file in a missing folder", hostkit::OutputFileReason("--out", dir_ + "/none/new.bin"),
       "--out " + dir_ + "/none/new.bin: the folder " + dir_ + "/none does not exist"},
      {"a file under a file", hostkit::OutputFileReason("--out", dir_ + "/file/new.bin"),
       "--out " + dir_ + "/file/new.bin: " + dir_ + "/file is a file, not a folder"},
      {"a new folder", hostkit::OutputFolderReason("--images", dir_ + "/none/deeper", "the pictures"), ""},
      {"a folder that is a file", hostkit::OutputFolderReason("--images", dir_ + "/file", "the pictures"),
       "--images " + dir_ + "/file is not a folder: give a folder for the pictures"},
      {"a folder under a file", hostkit::OutputFolderReason("--images", dir_ + "/file/deeper", "the pictures"),
       "--images " + dir_ + "/file/deeper: a file stands in its path where a folder is needed (" + dir_ + "/file)"},
      {"no file on the way", hostkit::FileOnTheWay(dir_ + "/folder/none/deeper"), ""},
      {"a file on the way", hostkit::FileOnTheWay(dir_ + "/file/deeper/still"), dir_ + "/file"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.reason, c.expected) << c.name;
}

TEST_F(HostkitTest, FoldersMadeForPicturesAndLeftEmptyAreTakenAway) {
  // Made and left empty: every folder made goes, the one there stays.
  hostkit::MadeFolder made = hostkit::NoteFolderToMake(dir_ + "/a/b/c");
  EXPECT_EQ(made.firstMissing, dir_ + "/a");
  std::filesystem::create_directories(dir_ + "/a/b/c");
  hostkit::RemoveIfLeftEmpty(made);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/a"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_));
  // Made and written into: it stays.
  made = hostkit::NoteFolderToMake(dir_ + "/a/b");
  std::filesystem::create_directories(dir_ + "/a/b");
  std::ofstream(dir_ + "/a/b/page-1.png") << "png";
  hostkit::RemoveIfLeftEmpty(made);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/a/b/page-1.png"));
  // There before, empty: it stays.
  std::filesystem::create_directories(dir_ + "/kept");
  made = hostkit::NoteFolderToMake(dir_ + "/kept");
  EXPECT_EQ(made.firstMissing, "");
  hostkit::RemoveIfLeftEmpty(made);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/kept"));
}

}  // namespace

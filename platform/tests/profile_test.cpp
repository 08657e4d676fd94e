// Profile (ini) functions. Groups:
// - ProfileReads: one table of lookups run on the same text stored as ANSI
//   and as UTF-16LE: case and blanks ignored, quotes removed, first of
//   duplicate keys and sections, comments and lines without '=', a section
//   name with brackets, a value longer than the buffer, defaults, the
//   double-NUL lists and their cuts; a missing file reads as empty.
// - ProfileWrites: a sequence of writes and deletes on ANSI and UTF-16
//   files, each compared with the whole expected file (CR LF, no blanks,
//   new keys after the section's last line, new sections at the end after
//   a blank line, the encoding kept); a missing file is made ANSI; a bare
//   name lands in the Windows folder. The journal of key writes holds the
//   writes and deletes that succeeded, in order, and no refused one.
// - ProfileSections: GetPrivateProfileSection lists and cuts,
//   WritePrivateProfileSection replaces and deletes, section names.
// - ProfileIntegers, ProfileAnsiForms, ProfileRefusals, ProfileFiles:
//   integers, the 8-bit forms in code pages 1252 and 932, refused
//   arguments, plain file edits seen at once, kept modes, and writes
//   refused for read-only files and while a handle denies writing.
// - ProfileAcrossProcesses: a file that stood unchanged is read once and
//   then taken from its parsed copy until another process writes it, in
//   place or by a replace. worldprobe processes and this one write
//   different keys of one file in a loop; none is lost. A writer killed
//   between writing its new file and renaming it leaves nothing in the
//   listing of the ini's folder, and the next write removes its leftover.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>

#include "codepage.h"
#include "standin/core.h"
#include "standin/files.h"
#include "standin/world.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/strings.h"

namespace {

const char16_t kFile[] = u"C:\\Windows\\Test.ini";

std::string HostFile() { return standin::HostPathOf(kFile); }

std::string Utf16Bytes(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

void PutFile(const std::string& bytes) {
  std::ofstream out(HostFile(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string FileBytes() {
  std::ifstream in(HostFile(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char kReadFixture[] =
    "; leading comment\r\n"
    "[Paper]\r\n"
    "Size=A4\r\n"
    "  Tray  =  Upper  \r\n"
    "quoted=\"  spaced  \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "NoEquals\r\n"
    "; Note=commented\r\n"
    "[paper]\r\n"
    "Size=Letter\r\n"
    "\r\n"
    "[A[4]B]\n"  // a bare LF line end is read too
    "inner=yes\n"
    " [Long] \r\n"
    "Text=0123456789abcdefghij\r\n";

struct ReadCase {
  const char* name;
  const char16_t* section;
  const char16_t* key;
  const char16_t* dflt;
  DWORD size;
  std::u16string expected;  // may hold NULs (lists)
  DWORD result;
};

void RunReadTable() {
  const ReadCase cases[] = {
      {"plain", u"Paper", u"Size", u"d", 64, u"A4", 2},
      {"case ignored", u"PAPER", u"size", u"d", 64, u"A4", 2},
      {"blanks ignored", u" Paper ", u"  Tray ", u"d", 64, u"Upper", 5},
      {"double quotes removed", u"Paper", u"quoted", u"d", 64, u"  spaced  ", 10},
      {"single quotes removed", u"Paper", u"single", u"d", 64, u"x", 1},
      {"unmatched quote kept", u"Paper", u"half", u"d", 64, u"\"open", 5},
      {"first duplicate key", u"Paper", u"dup", u"d", 64, u"first", 5},
      {"line without '='", u"Paper", u"NoEquals", u"dflt", 64, u"dflt", 4},
      {"comment", u"Paper", u"; Note", u"dflt", 64, u"dflt", 4},
      {"brackets in a section name", u"A[4]B", u"inner", u"d", 64, u"yes", 3},
      {"header with blanks", u"Long", u"Text", u"d", 64, u"0123456789abcdefghij", 20},
      {"value longer than the buffer", u"Long", u"Text", u"d", 8, u"0123456", 7},
      {"default without trailing blanks", u"Paper", u"none", u"def  ", 64, u"def", 3},
      {"default cut", u"Nowhere", u"none", u"default", 4, u"def", 3},
      {"null default", u"Paper", u"none", nullptr, 64, u"", 0},
      {"size one", u"Paper", u"Size", u"d", 1, u"", 0},
      {"section names", nullptr, u"ignored", u"d", 64, std::u16string(u"Paper\0A[4]B\0Long\0\0", 18), 17},
      {"section names cut", nullptr, nullptr, u"d", 10, std::u16string(u"Paper\0A[\0\0", 10), 8},
      {"key names", u"Paper", nullptr, u"d", 64,
       std::u16string(u"Size\0Tray\0quoted\0single\0half\0dup\0DUP\0NoEquals\0\0", 47), 46},
      {"key names cut", u"Paper", nullptr, u"d", 8, std::u16string(u"Size\0T\0\0", 8), 6},
      {"keys of a missing section", u"Nowhere", nullptr, u"d", 8, std::u16string(u"\0\0", 2), 0},
  };
  for (const ReadCase& c : cases) {
    WCHAR buf[80];
    for (WCHAR& w : buf) w = u'#';
    DWORD got = GetPrivateProfileStringW(c.section, c.key, c.dflt, buf, c.size, kFile);
    EXPECT_EQ(got, c.result) << c.name;
    // Lists carry their NULs in the expected text; values get their
    // terminator added.
    bool list = c.section == nullptr || c.key == nullptr;
    std::u16string want = list ? c.expected : c.expected + u'\0';
    EXPECT_EQ(std::u16string(buf, want.size()), want) << c.name;
    EXPECT_EQ(buf[c.size], u'#') << c.name << ": wrote past the buffer";
  }
}

TEST(ProfileReads, AnsiFile) {
  standin::TempWorld world;
  PutFile(kReadFixture);
  RunReadTable();
}

TEST(ProfileReads, Utf16File) {
  standin::TempWorld world;
  PutFile(Utf16Bytes(kReadFixture));
  RunReadTable();
}

TEST(ProfileReads, MissingFileGivesTheDefault) {
  standin::TempWorld world;
  WCHAR buf[16];
  SetLastError(0);
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"none", buf, 16, u"C:\\Windows\\absent.ini"), 4u);
  EXPECT_EQ(std::u16string(buf), u"none");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 16, u"C:\\Windows\\absent.ini"), 0u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", 17, u"C:\\Windows\\absent.ini"), 17u);
  EXPECT_FALSE(std::filesystem::exists(standin::HostPathOf(u"C:\\Windows\\absent.ini")));
}

struct WriteStep {
  const char16_t* section;
  const char16_t* key;
  const char16_t* value;
  const char* after;
};

void RunWriteSteps(bool utf16) {
  const char start[] = "[A]\r\nx=1\r\n\r\n[B]\r\ny = 2\r\n";
  const WriteStep steps[] = {
      {u"A", u"x", u"10", "[A]\r\nx=10\r\n\r\n[B]\r\ny = 2\r\n"},
      {u"a", u"new", u"n", "[A]\r\nx=10\r\nnew=n\r\n\r\n[B]\r\ny = 2\r\n"},
      {u"B", u"Y", u" 3", "[A]\r\nx=10\r\nnew=n\r\n\r\n[B]\r\ny= 3\r\n"},
      {u"C", u"k", u"v", "[A]\r\nx=10\r\nnew=n\r\n\r\n[B]\r\ny= 3\r\n\r\n[C]\r\nk=v\r\n"},
      {u"A", u"X", nullptr, "[A]\r\nnew=n\r\n\r\n[B]\r\ny= 3\r\n\r\n[C]\r\nk=v\r\n"},
      {u"b", nullptr, nullptr, "[A]\r\nnew=n\r\n\r\n[C]\r\nk=v\r\n"},
      {nullptr, nullptr, nullptr, "[A]\r\nnew=n\r\n\r\n[C]\r\nk=v\r\n"},
      {u"Gone", u"k", nullptr, "[A]\r\nnew=n\r\n\r\n[C]\r\nk=v\r\n"},
      {u"Gone", nullptr, nullptr, "[A]\r\nnew=n\r\n\r\n[C]\r\nk=v\r\n"},
  };
  PutFile(utf16 ? Utf16Bytes(start) : std::string(start));
  for (const WriteStep& s : steps) {
    EXPECT_TRUE(WritePrivateProfileStringW(s.section, s.key, s.value, kFile)) << s.after;
    EXPECT_EQ(FileBytes(), utf16 ? Utf16Bytes(s.after) : std::string(s.after));
  }
  WCHAR buf[16];
  EXPECT_EQ(GetPrivateProfileStringW(u"A", u"new", u"", buf, 16, kFile), 1u);
}

TEST(ProfileWrites, AnsiFile) {
  standin::TempWorld world;
  RunWriteSteps(false);
}

TEST(ProfileWrites, Utf16FileStaysUtf16) {
  standin::TempWorld world;
  RunWriteSteps(true);
}

// Lines an edit does not touch go back as the bytes they were read from:
// plain ASCII ones, and ones whose bytes the code page does not read back
// to the same bytes (0x81 and 0x8D have no character in 1252).
TEST(ProfileWrites, AnsiLinesNotEditedKeepTheirBytes) {
  standin::TempWorld world;
  PutFile("; note\n[S]\r\nodd=\x81\x8D caf\xE9\r\nplain = a;b=c \r\n\r\n");
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"new", u"v", kFile));
  EXPECT_EQ(FileBytes(), "; note\r\n[S]\r\nodd=\x81\x8D caf\xE9\r\nplain = a;b=c \r\nnew=v\r\n\r\n");
  WCHAR buf[16];
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"plain", u"", buf, 16, kFile), 5u);
  EXPECT_EQ(std::u16string(buf), u"a;b=c");
}

TEST(ProfileWrites, JournalHoldsTheKeyWritesThatSucceeded) {
  standin::TempWorld world;
  standin::ClearProfileWriteJournal();
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\j.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, "C:\\j.ini"));
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"bad=key", u"v", u"C:\\j.ini"));
  std::vector<standin::ProfileWrite> journal = standin::ProfileWriteJournal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].file, u"C:\\j.ini");
  EXPECT_EQ(journal[0].section, u"S");
  EXPECT_EQ(journal[0].key, u"k");
  EXPECT_EQ(journal[0].value, u"v");
  EXPECT_FALSE(journal[0].deleted);
  EXPECT_EQ(journal[1].key, u"k");
  EXPECT_TRUE(journal[1].deleted);
  standin::ClearProfileWriteJournal();
  EXPECT_TRUE(standin::ProfileWriteJournal().empty());
}

TEST(ProfileWrites, MissingFileIsMadeAnsiAndBareNamesLiveInTheWindowsFolder) {
  standin::TempWorld world;
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"\u00E9", u"Fresh.ini"));
  std::ifstream in(standin::HostPathOf(u"C:\\Windows\\fresh.ini"), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "[S]\r\nk=\xE9\r\n");
  // Nothing else appears beside it: no temporary files, no lock files.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(HostFile()).parent_path())) {
    entries += e.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(std::filesystem::is_empty(world.root() + "/state/locks"));
  // A folder that does not exist is not made.
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\NoSuchDir\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(ProfileSections, ReadReplaceDeleteAndNames) {
  standin::TempWorld world;
  PutFile(kReadFixture);
  WCHAR buf[128];
  const char16_t kLines[] =
      u"Size=A4\0Tray=Upper\0quoted=\"  spaced  \"\0single='x'\0half=\"open\0dup=first\0DUP=second\0NoEquals\0";
  const std::u16string lines(kLines, std::size(kLines));  // the literal's own NUL ends the list
  EXPECT_EQ(GetPrivateProfileSectionW(u"paper", buf, 128, kFile), lines.size() - 1);
  EXPECT_EQ(std::u16string(buf, lines.size()), lines);
  EXPECT_EQ(GetPrivateProfileSectionW(u"paper", buf, 12, kFile), 10u);
  EXPECT_EQ(std::u16string(buf, 12), std::u16string(u"Size=A4\0Tr\0\0", 12));

  PutFile("[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n");
  EXPECT_TRUE(WritePrivateProfileSectionW(u"a", u" p = 1 \0q=2\0\0", kFile));
  EXPECT_EQ(FileBytes(), "[A]\r\np=1\r\nq=2\r\n\r\n[B]\r\ny=2\r\n");
  EXPECT_TRUE(WritePrivateProfileSectionW(u"D", u"z=9\0", kFile));
  EXPECT_EQ(FileBytes(), "[A]\r\np=1\r\nq=2\r\n\r\n[B]\r\ny=2\r\n\r\n[D]\r\nz=9\r\n");
  EXPECT_TRUE(WritePrivateProfileSectionW(u"B", nullptr, kFile));
  EXPECT_EQ(FileBytes(), "[A]\r\np=1\r\nq=2\r\n\r\n[D]\r\nz=9\r\n");
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 128, kFile), 4u);
  EXPECT_EQ(std::u16string(buf, 5), std::u16string(u"A\0D\0\0", 5));
}

TEST(ProfileIntegers, Table) {
  standin::TempWorld world;
  PutFile("[N]\r\ndec=42\r\nneg= -7\r\nhex=0x1F\r\ntail=12abc\r\nempty=\r\nquoted=\"9\"\r\nword=abc\r\n");
  struct Case {
    const char16_t* key;
    UINT expected;
  } cases[] = {{u"dec", 42},      {u"neg", static_cast<UINT>(-7)}, {u"hex", 31}, {u"tail", 12},
               {u"empty", 5},     {u"quoted", 9},                  {u"word", 0},  {u"missing", 5}};
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 5, kFile), c.expected);
  EXPECT_EQ(GetPrivateProfileIntA("n", "DEC", 5, "C:\\Windows\\Test.ini"), 42u);
}

TEST(ProfileAnsiForms, Cp1252AndCp932) {
  standin::TempWorld world;
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "caf\xE9", "Test.ini"));
  EXPECT_EQ(FileBytes(), "[S]\r\nk=caf\xE9\r\n");
  WCHAR wide[16];
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", wide, 16, kFile), 4u);
  EXPECT_EQ(std::u16string(wide), u"caf\u00E9");
  char narrow[16];
  EXPECT_EQ(GetPrivateProfileSectionNamesA(narrow, 16, "Test.ini"), 2u);
  EXPECT_EQ(std::string(narrow, 3), std::string("S\0\0", 3));

  if (!standin::IsCodePageSupported(932)) GTEST_SKIP() << "the host converter has no CP932";
  standin::SetProfileValue("acp", "932");
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "\x8A\xBF\x8E\x9A", "Test.ini"));
  EXPECT_EQ(FileBytes(), "[S]\r\nk=\x8A\xBF\x8E\x9A\r\n");
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", wide, 16, kFile), 2u);
  EXPECT_EQ(std::u16string(wide), u"\u6F22\u5B57");
  // A cut 8-bit value never ends in half a character.
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", narrow, 4, "Test.ini"), 2u);
  EXPECT_EQ(std::string(narrow), "\x8A\xBF");
  // A UTF-16 file read through the 8-bit form.
  PutFile(Utf16Bytes("[T]\r\nv=x\r\n"));
  EXPECT_TRUE(WritePrivateProfileStringW(u"T", u"w", u"\u3042", kFile));
  EXPECT_EQ(GetPrivateProfileStringA("T", "w", "", narrow, 16, "Test.ini"), 2u);
  EXPECT_EQ(std::string(narrow), "\x82\xA0");
}

TEST(ProfileRefusals, ArgumentsThatWouldBreakTheFile) {
  standin::TempWorld world;
  const char start[] = "[A]\r\nx=1\r\n";
  PutFile(start);
  struct Case {
    const char* name;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {"key with '='", u"A", u"a=b", u"v"},       {"key opening a header", u"A", u"[B]", u"v"},
      {"key opening a comment", u"A", u";c", u"v"}, {"blank key", u"A", u"  ", u"v"},
      {"value with a line break", u"A", u"x", u"1\r\n[B]"}, {"blank section", u" ", u"x", u"v"},
      {"section with a line break", u"A\n", u"x", u"v"},   {"key without section", nullptr, u"x", u"v"},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(c.section, c.key, c.value, kFile)) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
  }
  EXPECT_FALSE(WritePrivateProfileSectionW(u"A", u"ok=1\0[B]\0\0", kFile));
  EXPECT_EQ(FileBytes(), start);
}

TEST(ProfileFiles, ReadOnlyRefusedModeKeptPlainEditsSeen) {
  standin::TempWorld world;
  PutFile("[A]\r\nx=1\r\n");
  WCHAR buf[8];
  EXPECT_EQ(GetPrivateProfileStringW(u"A", u"x", u"", buf, 8, kFile), 1u);
  // A plain rewrite of the same size right after a read is seen.
  PutFile("[A]\r\nx=2\r\n");
  EXPECT_EQ(GetPrivateProfileStringW(u"A", u"x", u"", buf, 8, kFile), 1u);
  EXPECT_EQ(buf[0], u'2');

  chmod(HostFile().c_str(), 0640);
  EXPECT_TRUE(WritePrivateProfileStringW(u"A", u"x", u"3", kFile));
  struct stat info = {};
  ASSERT_EQ(stat(HostFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  chmod(HostFile().c_str(), 0444);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"x", u"4", kFile));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(FileBytes(), "[A]\r\nx=3\r\n");
  chmod(HostFile().c_str(), 0644);

  // The read-only attribute and a handle that denies writing refuse writes
  // as they refuse the file functions.
  ASSERT_TRUE(SetFileAttributesW(kFile, FILE_ATTRIBUTE_READONLY));
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"x", u"5", kFile));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(SetFileAttributesW(kFile, FILE_ATTRIBUTE_NORMAL));
  HANDLE h = CreateFileW(kFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"x", u"6", kFile));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  EXPECT_TRUE(WritePrivateProfileStringW(u"A", u"x", u"7", kFile));
  EXPECT_EQ(FileBytes(), "[A]\r\nx=7\r\n");
}

// A file that stood unchanged before it was read is not read again while
// it stays so; a write by another process after the read, in place with
// the same size or through the profile functions, is seen by the next
// read.
TEST(ProfileAcrossProcesses, SettledFileIsReadOnceAndEveryLaterWriteSeen) {
  standin::TempWorld world;
  PutFile("[A]\r\nx=1\r\n");
  // Past the time a file must stand unchanged: no later write can leave
  // its time stamps as they are now.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  WCHAR buf[8];
  ASSERT_EQ(GetPrivateProfileStringW(u"A", u"x", u"", buf, 8, kFile), 1u);
  standin::ResetFileOpenCounts();
  ASSERT_EQ(GetPrivateProfileStringW(u"A", u"x", u"", buf, 8, kFile), 1u);
  EXPECT_EQ(standin::FileOpenCount(kFile), 0);

  auto inChild = [](auto work) {
    pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = -1;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  ASSERT_TRUE(inChild([] {
    int fd = open(HostFile().c_str(), O_WRONLY);
    bool written = fd >= 0 && pwrite(fd, "2", 1, 7) == 1;
    if (fd >= 0) close(fd);
    return written;
  }));
  ASSERT_EQ(GetPrivateProfileStringW(u"A", u"x", u"", buf, 8, kFile), 1u);
  EXPECT_EQ(buf[0], u'2');
  ASSERT_TRUE(inChild([] { return WritePrivateProfileStringW(u"A", u"x", u"3", kFile) != FALSE; }));
  ASSERT_EQ(GetPrivateProfileStringW(u"A", u"x", u"", buf, 8, kFile), 1u);
  EXPECT_EQ(buf[0], u'3');
}

TEST(ProfileAcrossProcesses, WritersOfDifferentKeysLoseNothing) {
  standin::TempWorld world;
  const int kCount = 80;
  const std::string probe = std::string(TPLX_BIN_DIR) + "/worldprobe";
  standin::ChildProcess p;
  standin::ChildProcess q;
  ASSERT_TRUE(p.Start({probe, "ini-write", "C:\\Windows\\Shared.ini", "Keys", "p", std::to_string(kCount)}));
  ASSERT_TRUE(q.Start({probe, "ini-write", "shared.INI", "keys", "q", std::to_string(kCount)}));
  for (int i = 0; i < kCount; ++i) {
    std::u16string key = u"r" + standin::DecodeText(std::to_string(i), CP_UTF8);
    std::u16string value = standin::DecodeText(std::to_string(i), CP_UTF8);
    ASSERT_TRUE(WritePrivateProfileStringW(u"KEYS", key.c_str(), value.c_str(), u"C:\\windows\\shared.ini"));
  }
  std::string line;
  ASSERT_TRUE(p.ReadLine(&line));
  EXPECT_EQ(line, "done");
  ASSERT_TRUE(q.ReadLine(&line));
  EXPECT_EQ(line, "done");
  EXPECT_EQ(p.Wait(), 0);
  EXPECT_EQ(q.Wait(), 0);
  for (int i = 0; i < kCount; ++i) {
    std::string n = std::to_string(i);
    for (const char* prefix : {"p", "q", "r"}) {
      EXPECT_EQ(GetPrivateProfileIntA("Keys", (prefix + n).c_str(), -1, "shared.ini"), static_cast<UINT>(i));
    }
  }
  std::vector<WCHAR> names(16384);
  DWORD listed = GetPrivateProfileStringW(u"Keys", nullptr, u"", names.data(), 16384, u"shared.ini");
  int keys = 0;
  for (DWORD i = 0; i < listed; ++i) keys += names[i] == 0 ? 1 : 0;
  EXPECT_EQ(keys, 3 * kCount);
}

// Names a listing of C:\Windows shows.
std::set<std::u16string> WindowsFolderListing() {
  std::set<std::u16string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"C:\\Windows\\*", &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.insert(data.cFileName);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

size_t EntriesIn(const std::string& folder) {
  std::error_code ec;
  auto it = std::filesystem::directory_iterator(folder, ec);
  return ec ? 0 : static_cast<size_t>(std::distance(it, std::filesystem::directory_iterator()));
}

TEST(ProfileAcrossProcesses, KilledWriterLeavesNothingInTheFolder) {
  standin::TempWorld world;
  ASSERT_TRUE(WritePrivateProfileStringW(u"Keys", u"before", u"1", kFile));
  std::set<std::u16string> listed = WindowsFolderListing();
  ASSERT_EQ(listed.count(u"Test.ini"), 1u);
  standin::ChildProcess writer;
  ASSERT_TRUE(writer.Start({std::string(TPLX_BIN_DIR) + "/worldprobe", "ini-write", "C:\\Windows\\Test.ini", "Keys",
                            "killed", "1", "die-mid-write"}));
  EXPECT_EQ(writer.Wait(), 128 + SIGKILL);
  EXPECT_EQ(WindowsFolderListing(), listed);
  const std::string temporaries = world.root() + "/state/tmp";
  EXPECT_EQ(EntriesIn(temporaries), 1u);  // the dead writer's, out of sight
  ASSERT_TRUE(WritePrivateProfileStringW(u"Keys", u"after", u"2", kFile));
  EXPECT_EQ(EntriesIn(temporaries), 0u);
  EXPECT_EQ(WindowsFolderListing(), listed);
  EXPECT_EQ(FileBytes(), "[Keys]\r\nbefore=1\r\nafter=2\r\n");
}

}  // namespace

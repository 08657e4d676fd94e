// Small file operations. Groups:
// - Install: the table of install copies in modes 1 and 2 to absolute
//   targets and to names in the system folder, by the last-write times of
//   the two files; what is copied has only the archive attribute; a copy
//   that fails leaves the old target and nothing beside it.
// - Delete: a missing file, a read-only file and a file held open without
//   delete sharing (which stays and answers false).
// - Blocks: a short read and a failed write answer -1.
#include "system/file_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "standin/files.h"
#include "support/files_fixture.h"

namespace {

constexpr uint64_t kHour = 36000000000ull;  // in 100 ns
// Every case writes the source with this last-write time, and each target is set to it or an hour
// either side of it, so only the order of the times matters.
constexpr uint64_t kBaseTime = 132000000000000000ull;

class FileUtils : public filesfixture::FilesTest {
 protected:
  // Opens the existing file with no sharing and sets only its last-write time; the creation and
  // access times are passed as null and stay as they were.
  static void SetWriteTime(const std::u16string& path, uint64_t time) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // FILETIME holds its 64-bit count as a low then a high DWORD: the cast keeps the low 32 bits
    // and the shift gives the high 32.
    FILETIME written = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
  }
};

TEST_F(FileUtils, InstallTable) {
  const std::u16string source = standin::DriverFolder() + u"Std.ksd";
  const std::u16string system = u"C:\\Windows\\System32\\";
  // The enumerators index the times array below: kOlder is one hour before the source, kSame equal
  // to it, kNewer one hour after.
  enum Target { kMissing, kOlder, kSame, kNewer };
  struct Case {
    const char* name;
    int mode;
    const char16_t* target;      // absolute, or a name in the system folder
    const char16_t* sourceName;  // null: the target's file name
    Target state;
    bool result;
    bool copied;
  } cases[] = {
      {"mode 1, target missing", 1, u"C:\\T\\Std.ksd", nullptr, kMissing, true, true},
      {"mode 1 never overwrites", 1, u"C:\\T\\Std.ksd", nullptr, kOlder, true, false},
      {"mode 1, source missing", 1, u"C:\\T\\New.ksd", u"None.ksd", kMissing, false, false},
      {"mode 2, same time: nothing to copy", 2, u"C:\\T\\Std.ksd", nullptr, kSame, false, false},
      {"mode 2, absolute: a newer target is replaced", 2, u"C:\\T\\Std.ksd", nullptr, kNewer, true, true},
      {"mode 2, absolute: an older target is replaced", 2, u"C:\\T\\Std.ksd", nullptr, kOlder, true, true},
      {"mode 2, named source", 2, u"C:\\T\\Other.ksd", u"Std.ksd", kMissing, true, true},
      {"mode 2, system folder: older target replaced", 2, u"Std.ksd", nullptr, kOlder, true, true},
      {"mode 2, system folder: newer target kept", 2, u"Std.ksd", nullptr, kNewer, false, false},
      {"mode 2, source missing", 2, u"C:\\T\\None.ksd", nullptr, kMissing, false, false},
      {"source is the target", 2, source.c_str(), nullptr, kSame, true, false},
  };
  MakeFolder(u"C:\\T");
  SettingsContext* context = OpenContext(local_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source is rewritten and re-timed for each case, so an earlier case that replaced it
    // cannot change the next one.
    WriteBytes(source, "source");
    SetWriteTime(source, kBaseTime);
    std::u16string target = c.target;
    // A target with no drive letter at index 1 is a bare name taken in the system folder, e.g.
    // "Std.ksd" becomes "C:\Windows\System32\Std.ksd".
    if (target[1] != u':') target = system + target;
    // When the target is the source itself, it is neither deleted nor overwritten, since that
    // would destroy the file being installed.
    if (target != source) {
      // Deleting first lets a kMissing case start with no file, whatever an earlier case left
      // there.
      DeleteFileW(target.c_str());
      if (c.state != kMissing) {
        WriteBytes(target, "old");
        // The first entry is never read, because kMissing cases skip this block.
        uint64_t times[] = {0, kBaseTime - kHour, kBaseTime, kBaseTime + kHour};
        SetWriteTime(target, times[c.state]);
      }
    }
    // The call gets c.target as written rather than the expanded path, so the name is resolved to
    // the system folder by the call itself.
    EXPECT_EQ(InstallDriverFile(c.target, c.sourceName, c.mode, context), c.result);
    std::string expected = c.copied ? "source" : (c.state == kMissing ? "<missing>" : "old");
    // The source-is-target case reads back the source's own text, even though nothing was copied.
    if (target == source) expected = "source";
    EXPECT_EQ(ReadBytes(target), expected);
    if (c.copied) {
      EXPECT_EQ(GetFileAttributesW(target.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    }
  }
}

TEST_F(FileUtils, AFailedInstallCopyKeepsTheOldFile) {
  const std::u16string source = standin::DriverFolder() + u"Std.ksd";
  MakeFolder(u"C:\\T");
  SettingsContext* context = OpenContext(local_);
  WriteBytes(source, "source");
  SetWriteTime(source, kBaseTime);
  WriteBytes(u"C:\\T\\Std.ksd", "old");
  SetWriteTime(u"C:\\T\\Std.ksd", kBaseTime - kHour);
  // Writes are made to fail partway through the copy, and the failure is lifted before the checks
  // so it cannot affect later steps.
  standin::FailFileWritesAfter(2);
  EXPECT_FALSE(InstallDriverFile(u"C:\\T\\Std.ksd", nullptr, 2, context));
  standin::FailFileWritesAfter(-1);
  EXPECT_EQ(ReadBytes(u"C:\\T\\Std.ksd"), "old");
  WIN32_FIND_DATAW found = {};
  // A temporary file left beside the target would match this pattern, so an invalid handle means
  // nothing was left.
  HANDLE find = FindFirstFileW(u"C:\\T\\*.~kst*", &found);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "no temporary left";
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  // A read-only target is replaced all the same.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\T\\Std.ksd", FILE_ATTRIBUTE_READONLY));
  // The target still carries the older time set above, because the failed copy left it untouched,
  // so mode 2 still finds a copy due.
  EXPECT_TRUE(InstallDriverFile(u"C:\\T\\Std.ksd", nullptr, 2, context));
  EXPECT_EQ(ReadBytes(u"C:\\T\\Std.ksd"), "source");
}

TEST_F(FileUtils, CopyLeavesOnlyTheArchiveAttribute) {
  WriteBytes(u"C:\\src.txt", "x");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\src.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(CopyFileAsNormal(u"C:\\src.txt", u"C:\\dst.txt", false));
  EXPECT_EQ(GetFileAttributesW(u"C:\\dst.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  // dst.txt already exists from the copy above, and with the third argument true that copy answers
  // false.
  EXPECT_FALSE(CopyFileAsNormal(u"C:\\src.txt", u"C:\\dst.txt", true));
  EXPECT_FALSE(CopyFileAsNormal(u"C:\\none.txt", u"C:\\dst2.txt", false));
}

TEST_F(FileUtils, DeleteForce) {
  EXPECT_FALSE(DeleteFileForce(u"C:\\missing.txt"));
  WriteBytes(u"C:\\ro.txt", "x");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(DeleteFileForce(u"C:\\ro.txt"));
  EXPECT_FALSE(FileExists(u"C:\\ro.txt"));
  WriteBytes(u"C:\\held.txt", "x");
  // The file is shared for reading only, without delete sharing, so the forced delete below must
  // fail and the file must stay.
  HANDLE held = CreateFileW(u"C:\\held.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileForce(u"C:\\held.txt"));
  CloseHandle(held);
  EXPECT_TRUE(FileExists(u"C:\\held.txt"));
}

TEST_F(FileUtils, ShortTransfersFail) {
  WriteBytes(u"C:\\three.bin", "abc");
  char buffer[8] = {};
  ScopedFile file(CreateFileW(u"C:\\three.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file.valid());
  // Asking for 5 bytes of a 3-byte file is a short read and answers -1; the rewind lets the exact
  // 3-byte read start at the beginning.
  EXPECT_EQ(ReadFileBlock(file.get(), buffer, 5), -1);
  SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
  EXPECT_EQ(ReadFileBlock(file.get(), buffer, 3), 3);
  standin::FailFileWritesAfter(2);
  // The four-byte write runs into the failure set just before it and answers -1; after the failure
  // is lifted, a two-byte write returns its full count.
  EXPECT_EQ(WriteFileBlock(file.get(), "defg", 4), -1);
  standin::FailFileWritesAfter(-1);
  EXPECT_EQ(WriteFileBlock(file.get(), "hi", 2), 2);
}

TEST_F(FileUtils, UpToDateModes) {
  WriteBytes(u"C:\\a", "a");
  WriteBytes(u"C:\\b", "b");
  SetWriteTime(u"C:\\a", kBaseTime);
  SetWriteTime(u"C:\\b", kBaseTime + kHour);
  // a is an hour older than b, so equal-times mode answers false, and not-older mode answers true
  // for (a, b) but false for (b, a): the second path acts as the target.
  EXPECT_FALSE(IsTargetUpToDate(u"C:\\a", u"C:\\b", kCompareEqualTimes));
  EXPECT_TRUE(IsTargetUpToDate(u"C:\\a", u"C:\\b", kCompareTargetNotOlder));
  EXPECT_FALSE(IsTargetUpToDate(u"C:\\b", u"C:\\a", kCompareTargetNotOlder));
  // A mode value outside the named ones answers false, as does a second path that does not exist.
  EXPECT_FALSE(IsTargetUpToDate(u"C:\\a", u"C:\\b", 7));
  EXPECT_FALSE(IsTargetUpToDate(u"C:\\a", u"C:\\none", kCompareTargetNotOlder));
}

}  // namespace

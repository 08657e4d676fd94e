// The driver directory and PATH: an entry counts only when it is the
// whole folder (ignoring case), so a longer folder that merely contains it
// does not keep it off PATH; enabling a PDEV adds the printer's driver
// folder once; a PATH longer than the stack buffer is extended through a
// pool block, whose failure is reported as lack of memory.
#include "gr64/output_binding.h"

#include <gtest/gtest.h>

#include <string>

#include "gr64/memory_pool.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "support/rendering_fixture.h"
#include "win/kernel.h"

namespace {

// PATH as the process has it (empty when it has none).
std::u16string ReadPath() {
  DWORD needed = GetEnvironmentVariableW(u"PATH", nullptr, 0);
  std::u16string value(needed, u'\0');
  DWORD got = GetEnvironmentVariableW(u"PATH", value.data(), needed);
  value.resize(got);
  return value;
}

struct PathCase {
  const char* name;
  std::u16string path;
  bool present;
};

TEST(FolderOnPath, ComparesWholeEntriesIgnoringCase) {
  const PathCase cases[] = {
      {"a longer folder", u"C:\\w\\drv2", false},
      {"the parent folder", u"C:\\w", false},
      {"the folder in another case", u"c:\\W\\DRV", true},
      {"a middle entry", u"C:\\a;C:\\w\\drv;C:\\b", true},
      {"the last entry", u"C:\\a;C:\\w\\drv", true},
      {"the end of an entry", u"C:\\a;D:\\C:\\w\\drv", false},
      {"an empty PATH", u"", false},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(IsFolderOnPath(c.path.c_str(), u"C:\\w\\drv"), c.present ? 1 : 0) << c.name;
  }
}

class DriverDirectoryTest : public rendering::RenderingTest {
 protected:
  void SetUp() override {
    RenderingTest::SetUp();
    saved_ = ReadPath();
  }
  void TearDown() override { SetEnvironmentVariableW(u"PATH", saved_.c_str()); }
  // The sample printer's driver folder without its trailing backslash.
  std::u16string Folder() {
    std::u16string folder = standin::DriverFolder();
    return folder.substr(0, folder.size() - 1);
  }
  void EnableAndDisable() {
    rendering::EnabledPdev e = rendering::Enable(printer_, nullptr);
    ASSERT_NE(e.pdev, nullptr);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
  }

  std::u16string saved_;
};

TEST_F(DriverDirectoryTest, EnablingAppendsTheDriverFolderOnce) {
  std::u16string longer = Folder() + u"2";
  SetEnvironmentVariableW(u"PATH", longer.c_str());
  EnableAndDisable();
  EXPECT_EQ(ReadPath(), longer + u";" + Folder());
  EnableAndDisable();
  EXPECT_EQ(ReadPath(), longer + u";" + Folder());
}

TEST_F(DriverDirectoryTest, AFolderAlreadyOnPathInAnotherCaseIsKept) {
  std::u16string lower = Folder();
  for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  SetEnvironmentVariableW(u"PATH", lower.c_str());
  EnableAndDisable();
  EXPECT_EQ(ReadPath(), lower);
}

TEST_F(DriverDirectoryTest, GivesTheOutputModulePathInTheDriverFolder) {
  rendering::EnabledPdev e = rendering::Enable(printer_, nullptr);
  ASSERT_NE(e.pdev, nullptr);
  WCHAR buffer[MAX_PATH];
  ASSERT_EQ(GetDriverDirectoryPath(e.pdev, printer_, buffer, 1), 1);
  EXPECT_EQ(std::u16string(buffer), Folder() + u"\\ZTAEC124.DLL");
  EXPECT_EQ(GetDriverDirectoryPath(e.pdev, nullptr, buffer, 0), 0);
  EXPECT_EQ(buffer[0], 0);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
}

TEST(AddFolderToPath, ALongPathGrowsThroughThePool) {
  std::u16string saved = ReadPath();
  std::u16string longPath(5000, u'x');
  SetEnvironmentVariableW(u"PATH", longPath.c_str());
  MemoryPool* pool = CreateMemoryPool();
  ASSERT_NE(pool, nullptr);
  size_t baseline = standin::LiveAllocations();
  standin::FailAllocationAfter(0);
  EXPECT_EQ(AddFolderToPath(pool, u"C:\\w\\drv"), DriverDirectoryResult::kNoMemory);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(ReadPath(), longPath);
  EXPECT_EQ(AddFolderToPath(pool, u"C:\\w\\drv"), DriverDirectoryResult::kFound);
  EXPECT_EQ(ReadPath(), longPath + u";C:\\w\\drv");
  EXPECT_EQ(standin::LiveAllocations(), baseline) << "the block goes back after the call";
  DestroyMemoryPool(pool);
  SetEnvironmentVariableW(u"PATH", saved.c_str());
}

}  // namespace

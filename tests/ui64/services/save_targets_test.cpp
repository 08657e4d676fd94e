// The driver's own files as save targets, on an installed sample printer:
// - One file (table): the same path in another case, with "/" and "..",
//   and a second name of the file name one file; two files, a missing
//   file beside an existing one and an empty path do not.
// - The driver's own files (table): the model settings file in any
//   spelling, any file of the driver folder (there or not), the working
//   folder's other files (its printer file, a shipped custom setting, a
//   per-user custom-setting file name) are the driver's; a ".kst" file a
//   person keeps in the working folder, a new file there and a file
//   elsewhere are not.
#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "context/context_cache.h"
#include "description/description_list.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "ui64/entry/interface_context.h"
#include "ui64/services/save_targets.h"
#include "win/files.h"
#include "win/spool.h"

namespace {

constexpr uint16_t kPathsFlags = 0x300;

class SaveTargetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new standin::TempWorld();
    standin::SetCurrentUser("admin", true);
    ClosePrinter(sampleprinter::InstallSamplePrinter(u"Printer P"));
    WCHAR name[] = u"Printer P";
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(name, &printer_, &defaults);
  }
  static void TearDownTestSuite() {
    PurgeContextCache(1);
    FreeAllDescriptions();
    ClosePrinter(printer_);
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(printer_, nullptr);
    context_ = OpenPrinterContextEx(printer_, printer_, nullptr, kPathsFlags, kModeSheets);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { CloseSettingsContextEx(context_, kCloseFree); }

  static void MakeFile(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }

  inline static standin::TempWorld* world_ = nullptr;
  inline static HANDLE printer_ = nullptr;
  SettingsContext* context_ = nullptr;
};

TEST_F(SaveTargetsTest, OneFileWhateverItsSpelling) {
  CreateDirectoryW(u"C:\\t", nullptr);
  MakeFile(u"C:\\t\\a.kst");
  MakeFile(u"C:\\t\\b.kst");
  ASSERT_TRUE(CreateHardLinkW(u"C:\\t\\second.kst", u"C:\\t\\a.kst", nullptr));
  struct Case {
    const char* name;
    const char16_t* other;
    bool same;
  } cases[] = {
      {"itself", u"C:\\t\\a.kst", true},
      {"another case", u"c:\\T\\A.KST", true},
      {"slashes and ..", u"C:/t/../t/./a.kst", true},
      {"a second name", u"C:\\t\\second.kst", true},
      {"another file", u"C:\\t\\b.kst", false},
      {"a missing file beside it", u"C:\\t\\c.kst", false},
      {"an empty path", u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSameFile(u"C:\\t\\a.kst", c.other), c.same);
  }
}

TEST_F(SaveTargetsTest, TheDriversOwnFiles) {
  WCHAR work[MAX_PATH] = {};
  ASSERT_NE(GetWorkFolder(work, MAX_PATH, context_), 0u);
  const std::u16string folder = work;
  WCHAR driver[MAX_PATH] = {};
  ASSERT_TRUE(BuildDriverFolderPath(driver, MAX_PATH, u"", printer_));
  const std::u16string ini = GetSettingsFilePath(context_);
  std::u16string upper = ini;
  for (char16_t& c : upper) c = c == u'\\' ? u'/' : (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
  CreateDirectoryW(folder.c_str(), nullptr);
  MakeFile(folder + u"\\mine.kst");
  MakeFile(folder + u"\\user0007.kst");
  MakeFile(folder + u"\\ZT00C170.ini");
  MakeFile(folder + u"\\ZTAEE1S1.ksr");
  CreateDirectoryW(u"C:\\elsewhere", nullptr);
  MakeFile(u"C:\\elsewhere\\ZT00C170.ini");
  struct Case {
    const char* name;
    std::u16string path;
    bool own;
  } cases[] = {
      {"the settings file", ini, true},
      {"the settings file in capitals with slashes", upper, true},
      {"a file of the driver folder", std::u16string(driver) + u"ZTAEE1.XPD", true},
      {"a new file of the driver folder", std::u16string(driver) + u"new.kst", true},
      {"the working folder's printer file", folder + u"\\ZT00C170.ini", true},
      {"a shipped custom setting", folder + u"\\ZTAEE1S1.ksr", true},
      {"a per-user custom-setting file", folder + u"\\user0007.kst", true},
      {"a person's settings file there", folder + u"\\mine.kst", false},
      {"a new file there", folder + u"\\new.ini", false},
      {"a file of that name elsewhere", u"C:\\elsewhere\\ZT00C170.ini", false},
      {"an empty path", u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDriverOwnFile(context_, c.path.c_str()), c.own);
  }
}

}  // namespace

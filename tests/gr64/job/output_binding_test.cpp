// The driver directory and PATH: an entry counts only when it is the
// whole folder (ignoring case), so a longer folder that merely contains it
// does not keep it off PATH; enabling a PDEV adds the printer's driver
// folder once; a PATH longer than the stack buffer is extended through a
// pool block, whose failure is reported as lack of memory.
// DirectBinding pins the calls into the output module (their order, the
// job id, writes of at most 4,096 bytes, handle 0 without start entries)
// and that a module without DrvSplWritePrinter is not bound. FilterBinding
// pins the chain: its paths and calls, the output module alone when no
// filter has a path (and then lacks the interface), the fall-back to the
// output module when the filter module is missing, and the refusals of
// open and end page.
#include "gr64/job/output_binding.h"

#include <gtest/gtest.h>

#include <string>

#include "gr64/device/memory_pool.h"
#include "standin/core.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "support/document_fixture.h"
#include "support/rendering_fixture.h"
#include "win/kernel.h"
#include "win/registry.h"

namespace {

// PATH as the process has it (empty when it has none).
std::u16string ReadPath() {
  // The first call, with no buffer, returns the size that PATH needs including its terminating
  // null, or 0 when PATH is unset, in which case the string stays empty.
  DWORD needed = GetEnvironmentVariableW(u"PATH", nullptr, 0);
  std::u16string value(needed, u'\0');
  DWORD got = GetEnvironmentVariableW(u"PATH", value.data(), needed);
  // The second call returns the characters copied without the null, so this resize drops the
  // trailing null that the first size counted.
  value.resize(got);
  return value;
}

// present tells whether C:\w\drv should be found as a whole entry of path.
struct PathCase {
  const char* name;
  std::u16string path;
  bool present;
};

// Matching works on whole entries: "C:\w\drv2" starts with the folder but is longer, and in
// "C:\a;D:\C:\w\drv" the folder text ends the entry "D:\C:\w\drv", so neither counts.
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
    // Enabling a PDEV changes the process PATH, so it is saved here and written back in TearDown
    // so that no test sees another's entries.
    saved_ = ReadPath();
  }
  void TearDown() override { SetEnvironmentVariableW(u"PATH", saved_.c_str()); }
  // The sample printer's driver folder without its trailing backslash.
  std::u16string Folder() {
    std::u16string folder = standin::DriverFolder();
    // The driver folder ends with a backslash, while PATH entries and the expected values are
    // compared without it.
    return folder.substr(0, folder.size() - 1);
  }
  void EnableAndDisable() {
    // A failed ASSERT_NE here ends only this helper, not the calling test.
    rendering::EnabledPdev e = rendering::Enable(printer_, nullptr);
    ASSERT_NE(e.pdev, nullptr);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
  }

  std::u16string saved_;
};

TEST_F(DriverDirectoryTest, EnablingAppendsTheDriverFolderOnce) {
  // The longer folder begins with the driver folder, so a prefix match would wrongly leave the
  // folder off. After the first enable, PATH gains ";" and the folder. The second enable finds it
  // as a whole entry and leaves PATH as it is.
  std::u16string longer = Folder() + u"2";
  SetEnvironmentVariableW(u"PATH", longer.c_str());
  EnableAndDisable();
  EXPECT_EQ(ReadPath(), longer + u";" + Folder());
  EnableAndDisable();
  EXPECT_EQ(ReadPath(), longer + u";" + Folder());
}

TEST_F(DriverDirectoryTest, AFolderAlreadyOnPathInAnotherCaseIsKept) {
  std::u16string lower = Folder();
  // Only ASCII A to Z are lowered, so the entry differs from the driver folder in case alone.
  for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  SetEnvironmentVariableW(u"PATH", lower.c_str());
  EnableAndDisable();
  EXPECT_EQ(ReadPath(), lower);
}

TEST_F(DriverDirectoryTest, GivesTheOutputModulePathInTheDriverFolder) {
  rendering::EnabledPdev e = rendering::Enable(printer_, nullptr);
  ASSERT_NE(e.pdev, nullptr);
  WCHAR buffer[MAX_PATH];
  // With the printer and 1, the result is the driver folder, a backslash and the output module's
  // file name. With no printer and 0, the call returns 0 and leaves an empty string in the buffer.
  ASSERT_EQ(GetDriverDirectoryPath(e.pdev, printer_, buffer, 1), 1);
  EXPECT_EQ(std::u16string(buffer), Folder() + u"\\ZTAEC124.DLL");
  EXPECT_EQ(GetDriverDirectoryPath(e.pdev, nullptr, buffer, 0), 0);
  EXPECT_EQ(buffer[0], 0);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
}

TEST(AddFolderToPath, ALongPathGrowsThroughThePool) {
  std::u16string saved = ReadPath();
  // 5,000 characters is long enough that extending PATH needs a block from the pool.
  std::u16string longPath(5000, u'x');
  SetEnvironmentVariableW(u"PATH", longPath.c_str());
  MemoryPool* pool = CreateMemoryPool();
  ASSERT_NE(pool, nullptr);
  size_t baseline = standin::LiveAllocations();
  // While allocations fail, AddFolderToPath must report kNoMemory and leave PATH unchanged. -1
  // ends the failures before the retry.
  standin::FailAllocationAfter(0);
  EXPECT_EQ(AddFolderToPath(pool, u"C:\\w\\drv"), DriverDirectoryResult::kNoMemory);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(ReadPath(), longPath);
  EXPECT_EQ(AddFolderToPath(pool, u"C:\\w\\drv"), DriverDirectoryResult::kFound);
  EXPECT_EQ(ReadPath(), longPath + u";C:\\w\\drv");
  // Equal live counts show that the pool block is given back before AddFolderToPath returns.
  EXPECT_EQ(standin::LiveAllocations(), baseline) << "the block goes back after the call";
  DestroyMemoryPool(pool);
  SetEnvironmentVariableW(u"PATH", saved.c_str());
}

// The names of the journal's calls, runs of writes as one "Write".
std::vector<std::string> CallNames(const std::vector<std::string>& lines) {
  // A name is the text up to the first space. DrvSplWritePrinter and Write lines both become
  // "Write", and a run of them collapses, so ["StartPage a", "Write x", "Write y", "EndPage"]
  // gives StartPage, Write, EndPage however a page is cut into writes.
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    std::string name = line.substr(0, line.find(' '));
    if (name == "DrvSplWritePrinter" || name == "Write") name = "Write";
    if (name == "Write" && !names.empty() && names.back() == "Write") continue;
    names.push_back(name);
  }
  return names;
}

class DirectBinding : public document::DocumentTest {};

TEST_F(DirectBinding, CallsTheOutputModuleInItsOrder) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, u"Order", 51));
  // This asks for the settings block, which shows as F7 in the shape below.
  pdev->settingsBlockWanted = 1;
  PrintPages(pdev, 1);
  std::vector<std::string> journal = Journal();
  ASSERT_FALSE(journal.empty());
  // The first call carries the job id given to StartDoc, 51, and yields handle h1.
  EXPECT_EQ(journal.front(), "DrvSplStartDocEx job=51 -> h1");
  const std::vector<std::string> expected = {"DrvSplStartDocEx", "DrvSplStartPage", "Write", "DrvSplEndPage",
                                             "Write", "DrvSplEndDoc", "DrvSplClose"};
  EXPECT_EQ(CallNames(journal), expected);
  for (const std::string& line : journal) {
    // Each write line logs its byte count after "count=", six characters long, and no count may
    // exceed 4,096.
    size_t at = line.find("count=");
    if (at != std::string::npos) {
      EXPECT_LE(std::stoul(line.substr(at + 6)), 4096u) << line;
    }
  }
  EXPECT_EQ(document::Shape(JobBytes(51)), "F3 F3 JOBNAME F7 F4 F0 F5 60 61 F1");
  // Equal load and free counts show that the output module is unloaded once the job ends.
  EXPECT_EQ(standin::LoadCount(u"ZTAEC124.DLL"), standin::FreeCount(u"ZTAEC124.DLL"));
}

TEST_F(DirectBinding, AModuleWithoutStartEntriesWritesOnHandleZero) {
  UseOutputModule("libztaec124_nostart.so");
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, nullptr, 52));
  // Without start entries no output handle is opened, and the bytes land under handle 0, hence
  // JobBytes(0).
  EXPECT_EQ(pdev->stream.output, nullptr);
  PrintPages(pdev, 1);
  EXPECT_EQ(document::Shape(JobBytes(0)), "F3 F4 F0 F5 60 61 F1");
}

TEST_F(DirectBinding, AModuleWithoutTheWriteEntryIsNotBound) {
  UseOutputModule("libztaec124_nowrite.so");
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  // The counts are reset after enabling so that only StartDoc is counted. It loads the module
  // once, frees it on finding no DrvSplWritePrinter, keeps no module and leaves the document
  // unstarted.
  standin::ResetModuleCounts();
  EXPECT_FALSE(StartDoc(pdev, nullptr, 53));
  EXPECT_EQ(standin::LoadCount(u"ZTAEC124.DLL"), 1);
  EXPECT_EQ(standin::FreeCount(u"ZTAEC124.DLL"), 1);
  EXPECT_EQ(pdev->stream.outputModule, nullptr);
  EXPECT_EQ(pdev->flags & kPdevDocumentStarted, 0u);
}

// Lists or removes filters as the package's installer does, as an
// administrator, and puts the world's user back.
class AsAdministrator {
 public:
  // The user and the admin flag come from the profile. The user is made an administrator for the
  // object's lifetime, and the destructor restores the flag, reading "1" or "true" as
  // administrator.
  AsAdministrator() : user_(standin::GetProfileValue("user", "tester")), admin_(standin::GetProfileValue("is_admin")) {
    standin::SetCurrentUser(user_, true);
  }
  ~AsAdministrator() { standin::SetCurrentUser(user_, admin_ == "1" || admin_ == "true"); }

 private:
  std::string user_;
  std::string admin_;
};

// kFilterModule is the path at which SetUp installs the filter library and under which the listed
// filter is loaded.
constexpr char kFilterKey[] = "Software\\ZANTO\\TplxPlugins\\iTPLXFilter\\TestFilter";
constexpr char16_t kFilterModule[] = u"C:\\filters\\TPLXFLT.DLL";

class FilterBinding : public document::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libtplx_filter_double.so", kFilterModule));
  }
  void TearDown() override {
    // The key is deleted as an administrator so that each test starts with no filter listed.
    DocumentTest::TearDown();
    AsAdministrator admin;
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kFilterKey);
  }
  // Lists the filter in the registry, with its install path when given.
  static void ListFilter(const char* installPath) {
    AsAdministrator admin;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kFilterKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char name[] = "Test filter";
    // sizeof name counts the terminating null, as REG_SZ data includes it, and strlen plus 1 does
    // the same for the install path.
    RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
    if (installPath != nullptr) {
      RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(installPath),
                     static_cast<DWORD>(std::strlen(installPath) + 1));
    }
    RegCloseKey(key);
  }
  static void SetFilterSwitch(const char16_t* key) {
    // The switches are written under [Switches] in C:\spool\filter.ini. The tests below use
    // RefuseEndPage and RefuseOpen to make the filter refuse those calls.
    CreateDirectoryW(u"C:\\spool", nullptr);
    ASSERT_TRUE(WritePrivateProfileStringW(u"Switches", key, u"1", u"C:\\spool\\filter.ini"));
  }
  static std::vector<std::string> FilterJournal() {
    return document::Lines(document::ReadHostFile(standin::HostPathOf(u"C:\\spool\\filter.log")));
  }
  static std::string OutputModulePath() {
    std::string path;
    // Narrowing each UTF-16 unit to a char holds only for ASCII paths, which is enough to compare
    // with the Open line of the filter's journal.
    for (char16_t c : standin::DriverFolder() + u"ZTAEC124.DLL") path += static_cast<char>(c);
    return path;
  }
};

TEST_F(FilterBinding, TheChainCarriesTheDocument) {
  ListFilter("C:\\filters\\TPLXFLT.DLL");
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, nullptr, 61));
  PrintPages(pdev, 1);
  std::vector<std::string> journal = FilterJournal();
  ASSERT_GE(journal.size(), 3u);
  // GetInterface comes first, then Open with the filter's path and the output module's path, then
  // StartDoc with the job id.
  EXPECT_EQ(journal[0], "GetInterface 256");
  EXPECT_EQ(journal[1], "Open C:\\filters\\TPLXFLT.DLL " + OutputModulePath());
  EXPECT_EQ(journal[2], "StartDoc job=61");
  const std::vector<std::string> expected = {"GetInterface", "Open", "StartDoc", "StartPage", "Write",
                                             "EndPage", "Write", "EndDoc", "Close", "Dispose"};
  EXPECT_EQ(CallNames(journal), expected);
  std::string out = document::ReadHostFile(standin::HostPathOf(u"C:\\spool\\filter.out"));
  // Without a job name or the settings block, the filter's output has no JOBNAME and no F7.
  EXPECT_EQ(document::Shape(std::vector<BYTE>(out.begin(), out.end())), "F3 F4 F0 F5 60 61 F1");
  EXPECT_EQ(standin::LoadCount(u"TPLXFLT.DLL"), standin::FreeCount(u"TPLXFLT.DLL"));
}

TEST_F(FilterBinding, AFilterWithoutPathLeavesTheOutputModuleWithoutTheInterface) {
  ListFilter(nullptr);
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  // A listed filter sets filterMode to 1 on enabling. A StartDoc that finds no install path fails,
  // clears filterMode and frees the output module it loaded.
  ASSERT_EQ(pdev->filterMode, 1u);
  EXPECT_FALSE(StartDoc(pdev, nullptr, 62));
  EXPECT_EQ(pdev->filterMode, 0u);
  EXPECT_EQ(standin::LoadCount(u"ZTAEC124.DLL"), standin::FreeCount(u"ZTAEC124.DLL"));
  // The PDEV prints through the output module from now on.
  ASSERT_TRUE(StartDoc(pdev, nullptr, 63));
  PrintPages(pdev, 1);
  EXPECT_EQ(document::Shape(JobBytes(63)), "F3 F4 F0 F5 60 61 F1");
}

TEST_F(FilterBinding, AMissingFilterModuleFallsBackToTheOutputModule) {
  ListFilter("C:\\filters\\MISSING.DLL");
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  // A listed filter whose module is missing does not fail the call: filterMode drops to 0 and the
  // job goes through the output module under its own id.
  ASSERT_TRUE(StartDoc(pdev, nullptr, 64));
  EXPECT_EQ(pdev->filterMode, 0u);
  PrintPages(pdev, 1);
  EXPECT_EQ(document::Shape(JobBytes(64)), "F3 F4 F0 F5 60 61 F1");
}

TEST_F(FilterBinding, RefusalsOfTheChainFailTheCall) {
  ListFilter("C:\\filters\\TPLXFLT.DLL");
  SetFilterSwitch(u"RefuseEndPage");
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, nullptr, 65));
  ASSERT_TRUE(DrvStartPage(Surface(pdev)));
  // When the filter refuses end page, DrvSendPage fails, the page stays open and DrvEndDoc still
  // succeeds.
  EXPECT_FALSE(DrvSendPage(Surface(pdev)));
  EXPECT_NE(pdev->flags & kPdevPageOpen, 0u) << "the page stays open";
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));

  SetFilterSwitch(u"RefuseOpen");
  // When the filter refuses open, StartDoc fails, keeps no output module, frees the filter as
  // often as it was loaded, and the journal ends with Dispose.
  EXPECT_FALSE(StartDoc(pdev, nullptr, 66));
  EXPECT_EQ(pdev->stream.outputModule, nullptr);
  EXPECT_EQ(standin::LoadCount(u"TPLXFLT.DLL"), standin::FreeCount(u"TPLXFLT.DLL"));
  EXPECT_EQ(FilterJournal().back(), "Dispose");
}

}  // namespace

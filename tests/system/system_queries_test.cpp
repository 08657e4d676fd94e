// System queries. Groups:
// - Versions: the version tests over the machine profile; the NT5 and
//   platform answers are kept per process.
// - TerminalServer: without a handle (and before Server 2003) the
//   terminal suite decides; with one, ZT00C150.dll of the driver folder
//   answers, a missing DLL or export meaning no; the per-process answer is
//   the first handle's.
// - Administrator: the token decides (switching the stand-in user flips
//   it); a context opened with 0x200 counts as administrator without an
//   access check; every allocation failure on the way gives 0 and leaves
//   nothing behind (no block, no impersonation).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "context/context.h"
#include "library/context_open.h"
#include "support/sample_printer.h"
#include "standin/core.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "system/system_queries.h"
#include "win/spool.h"

namespace {

// Fixture for the system query tests; resetting the kept per-process answers both before and after
// each test makes every test compute them from the profile it sets itself, so an answer kept by an
// earlier test cannot leak into a later one.
class SystemQueries : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystemQueryAnswers(); }
  void TearDown() override { ResetSystemQueryAnswers(); }
  // Writes the four version fields into the machine profile as decimal text; queries whose answer
  // is kept per process see them only after ResetSystemQueryAnswers.
  void SetVersion(int major, int minor, int productType, int platform) {
    standin::SetProfileValue("os_major", std::to_string(major));
    standin::SetProfileValue("os_minor", std::to_string(minor));
    standin::SetProfileValue("product_type", std::to_string(productType));
    standin::SetProfileValue("platform_id", std::to_string(platform));
  }

  standin::TempWorld world_;
};

// Only the version fields change from case to case. For example, 5.2 with product type 3 is Server
// 2003 but not Vista, while 5.2 with type 1 is neither. 4.10 on platform 1 is the only case that
// counts as Windows 98; 4.0 on platform 1 does not.
TEST_F(SystemQueries, Versions) {
  struct Case {
    const char* name;
    int major, minor, productType, platform;
    int server2003, vista, win98;
  } cases[] = {
      {"NT 10 workstation", 10, 0, 1, 2, 1, 1, 0},
      {"NT 6.0", 6, 0, 1, 2, 1, 1, 0},
      {"5.2 server", 5, 2, 3, 2, 1, 0, 0},
      {"5.2 workstation", 5, 2, 1, 2, 0, 0, 0},
      {"5.1", 5, 1, 3, 2, 0, 0, 0},
      {"NT 4", 4, 0, 3, 2, 0, 0, 0},
      {"98", 4, 10, 1, 1, 0, 0, 1},
      {"95", 4, 0, 1, 1, 0, 0, 0},
  };
  // No reset runs between cases, so these three queries must read the profile anew on every call;
  // a kept answer would make later cases fail.
  for (const Case& c : cases) {
    SetVersion(c.major, c.minor, c.productType, c.platform);
    EXPECT_EQ(IsServer2003OrLater(), c.server2003) << c.name;
    EXPECT_EQ(IsVistaOrLater(), c.vista) << c.name;
    EXPECT_EQ(IsWin98OrLater9x(), c.win98) << c.name;
  }
}

// The first calls fix both answers: after the profile switches to 10.0 on platform 2 they still
// answer as the 4.0 platform 1 system, until ResetSystemQueryAnswers lets the new profile count.
TEST_F(SystemQueries, ProcessAnswersAreKept) {
  SetVersion(4, 0, 1, 1);
  EXPECT_EQ(IsNt5OrLater(), 0);
  EXPECT_EQ(IsWin9x(), 1);
  SetVersion(10, 0, 1, 2);
  EXPECT_EQ(IsNt5OrLater(), 0);
  EXPECT_EQ(IsWin9x(), 1);
  ResetSystemQueryAnswers();
  EXPECT_EQ(IsNt5OrLater(), 1);
  EXPECT_EQ(IsWin9x(), 0);
}

// Without a handle only the suite mask decides: 16 answers 1 and 256 answers 0.
TEST_F(SystemQueries, TerminalSuiteWithoutHandle) {
  standin::SetProfileValue("suite_mask", "16");
  EXPECT_EQ(IsTerminalServerDriver(nullptr), 1);
  standin::SetProfileValue("suite_mask", "256");
  EXPECT_EQ(IsTerminalServerDriver(nullptr), 0);
}

// A printer whose driver folder may hold a test build of ZT00C150.dll.
class TerminalServer : public SystemQueries {
 protected:
  // Both printers use the one driver, so both handles lead to the same driver folder.
  // ZT00C150_ANSWER starts at 1, the answer the tests expect from the probe build unless they
  // change it.
  void SetUp() override {
    SystemQueries::SetUp();
    standin::SetProfileValue("is_admin", "1");
    standin::DriverSetup driver;
    driver.name = u"TPLX Test Model";
    driver.driverFile = u"ZTAEE100.DLL";
    driver.configFile = u"ZTAEE130.DLL";
    driver.dataFile = u"ZTAEE1.XPD";
    ASSERT_TRUE(standin::AddDriver(driver));
    for (const char16_t* name : {u"First", u"Second"}) {
      standin::PrinterSetup printer;
      printer.name = name;
      printer.driver = driver.name;
      ASSERT_TRUE(standin::AddPrinter(printer));
    }
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"First"), &first_, nullptr));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Second"), &second_, nullptr));
    setenv("ZT00C150_ANSWER", "1", 1);
  }
  void TearDown() override {
    ClosePrinter(first_);
    ClosePrinter(second_);
    unsetenv("ZT00C150_ANSWER");
    SystemQueries::TearDown();
  }
  // Copies a host library built under TPLX_BIN_DIR into the driver folder under the name
  // kTerminalServerDll; a failed copy stops the test.
  void Install(const char* build) {
    std::string host = std::string(TPLX_BIN_DIR) + "/lib" + build + ".so";
    ASSERT_TRUE(standin::InstallModule(host, standin::DriverFolder() + kTerminalServerDll));
  }

  HANDLE first_ = nullptr;
  HANDLE second_ = nullptr;
};

// Resetting the module counts just before the query shows that one driver query loads the DLL once
// and frees it once. Only an answer of 1 counts, so 0, 2 and -1 all give 0. Because marking the
// module missing and then present flips the result, this query's answer is not kept between calls.
TEST_F(TerminalServer, DllOfTheDriverFolderAnswers) {
  EXPECT_EQ(IsTerminalServerDriver(first_), 0);  // not installed
  Install("zt00c150_probe");
  standin::ResetModuleCounts();
  EXPECT_EQ(IsTerminalServerDriver(first_), 1);
  EXPECT_EQ(standin::LoadCount(kTerminalServerDll), 1);
  EXPECT_EQ(standin::FreeCount(kTerminalServerDll), 1);
  for (const char* answer : {"0", "2", "-1"}) {
    setenv("ZT00C150_ANSWER", answer, 1);
    EXPECT_EQ(IsTerminalServerDriver(first_), 0) << answer;
  }
  setenv("ZT00C150_ANSWER", "1", 1);
  standin::SetModuleMissing("ZT00C150.dll", true);
  EXPECT_EQ(IsTerminalServerDriver(first_), 0);
  standin::SetModuleMissing("ZT00C150.dll", false);
  EXPECT_EQ(IsTerminalServerDriver(first_), 1);
}

TEST_F(TerminalServer, DllWithoutTheEntryMeansNo) {
  Install("zt00c150_noentry");
  EXPECT_EQ(IsTerminalServerDriver(first_), 0);
}

// Under 5.1 the DLL is never asked: a suite mask of 0 gives 0 even with the probe installed, and a
// mask of 16 gives 1 even though the DLL would answer 0.
TEST_F(TerminalServer, BeforeServer2003TheSuiteDecides) {
  Install("zt00c150_probe");
  SetVersion(5, 1, 1, 2);
  standin::SetProfileValue("suite_mask", "0");
  EXPECT_EQ(IsTerminalServerDriver(first_), 0);
  standin::SetProfileValue("suite_mask", "16");
  setenv("ZT00C150_ANSWER", "0", 1);
  EXPECT_EQ(IsTerminalServerDriver(first_), 1);
}

// IsTerminalServerPrinter keeps the answer from its first handle. After the DLL switches to 0, the
// driver query on the second handle says 0, yet the printer query still says 1 for that handle and
// for nullptr.
TEST_F(TerminalServer, ProcessKeepsTheFirstAnswer) {
  Install("zt00c150_probe");
  EXPECT_EQ(IsTerminalServerPrinter(first_), 1);
  setenv("ZT00C150_ANSWER", "0", 1);
  EXPECT_EQ(IsTerminalServerDriver(second_), 0);
  EXPECT_EQ(IsTerminalServerPrinter(second_), 1);
  EXPECT_EQ(IsTerminalServerPrinter(nullptr), 1);
}

// Both forms follow the current user, and the check leaves the thread without impersonation.
TEST_F(SystemQueries, AdministratorFollowsTheUser) {
  standin::SetCurrentUser("admin", true);
  EXPECT_EQ(IsUserAdministrator(), 1);
  EXPECT_EQ(IsAdministratorCtx(nullptr), 1);
  standin::SetCurrentUser("bob", false);
  EXPECT_EQ(IsUserAdministrator(), 0);
  EXPECT_EQ(IsAdministratorCtx(nullptr), 0);
  EXPECT_FALSE(standin::ThreadImpersonates());
}

// The context opened with 0x200 answers 1 without moving the access-check counter. The one opened
// with 0 makes exactly one check and answers 0 for the non-administrator.
TEST_F(SystemQueries, ContextOpenedWithoutCheckCountsAsAdministrator) {
  standin::SetCurrentUser("bob", false);
  HANDLE printer = sampleprinter::SamplePrinter();
  SettingsContext* unchecked = CreateSettingsContext(printer, printer, nullptr, 0x200, 0, 0, nullptr);
  SettingsContext* checked = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
  ASSERT_NE(unchecked, nullptr);
  ASSERT_NE(checked, nullptr);
  uint64_t before = standin::AccessCheckCalls();
  EXPECT_EQ(IsAdministratorCtx(unchecked), 1);
  EXPECT_EQ(standin::AccessCheckCalls(), before);
  EXPECT_EQ(IsAdministratorCtx(checked), 0);
  EXPECT_EQ(standin::AccessCheckCalls(), before + 1);
  ReleaseSettingsContext(unchecked, kCloseFree);
  ReleaseSettingsContext(checked, kCloseFree);
}

// Counts the allocations of one successful run, then makes each of them fail in turn. Every
// failure must give 0, leave the live allocation count as before and leave no impersonation.
// Failing is switched off before those checks are made, and the final call shows that nothing left
// behind stops a later success.
TEST_F(SystemQueries, AdministratorTestCleansUpOnEveryPath) {
  standin::SetCurrentUser("admin", true);
  size_t live = standin::LiveAllocations();
  uint64_t start = standin::AllocationCount();
  ASSERT_EQ(IsUserAdministrator(), 1);
  int requests = static_cast<int>(standin::AllocationCount() - start);
  ASSERT_GT(requests, 0);
  for (int n = 0; n < requests; ++n) {
    standin::FailAllocationAfter(n);
    EXPECT_EQ(IsUserAdministrator(), 0) << n;
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(standin::LiveAllocations(), live) << n;
    EXPECT_FALSE(standin::ThreadImpersonates()) << n;
  }
  EXPECT_EQ(IsUserAdministrator(), 1);
}

}  // namespace

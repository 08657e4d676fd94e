// The interface DLL's settings contexts, on the test clock:
// - Take-back rules of its open calls (table of cases): the spooler-call
//   switch on and off never share a context, either way; document opens
//   with sub-mode 2 take back only a context whose recorded fMode is 2,
//   other sub-modes any; flags 0x1B00 take back a context of the same
//   printer name opened through another handle; capability-list opens with
//   the caller's PRINTER_INFO_2 use cache table 1 (release type 4).
// - The switch is per thread: a thread with it off opens without 0x40000
//   while another thread has it on.
// - Dialog brushes (live GDI objects): a context never prepared deletes
//   none; a prepared one deletes both once when freed (also when the cache
//   evicts or purges it); a parked one keeps them.
// - The interface build is in force after the first open: its rows for
//   creation, release and the help language code.
// - A fresh process whose eight threads open their first contexts at once
//   initialises each cache lock once.
// - First install (table of cases, TPLX.ini of the system folder and the
//   scripted job-control DLL): a kind-0 open with DrvInstSet 1 sends the
//   user values reloaded from printer data (no secret among them) and the
//   user code only when printer data holds one, then DrvInstSet reads 0;
//   kinds 1 and 3 leave it; absent or 0 sends nothing; without the DLL
//   the marker is still cleared; a second open sends nothing.
#include <gtest/gtest.h>

#include "standin/spooler.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "context/context_cache.h"
#include "context/library_ops.h"
#include "description/description_list.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/core.h"
#include "standin/display.h"
#include "standin/security.h"
#include "standin/world.h"
#include "support/job_control_double.h"
#include "support/sample_printer.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/install_ini.h"
#include "ui64/entry/interface_context.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/entry/interface_library_ops.h"
#include "win/gdi.h"
#include "win/profile.h"
#include "win/spool.h"

namespace {

constexpr uint16_t kMarkerItem = 96;  // xdmShiftMarginX
constexpr ULONG_PTR kMarker = 77;
constexpr uint16_t kDriverDefaultFlags = 0x1B00;
constexpr uint16_t kInstallFlags = 0x300;

class InterfaceContextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new standin::TempWorld();
    standin::SetCurrentUser("admin", true);
    ClosePrinter(sampleprinter::InstallSamplePrinter(u"Printer A"));
    WCHAR name[] = u"Printer A";
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(name, &handleA_, &defaults);
    OpenPrinterW(name, &handleB_, nullptr);
  }
  static void TearDownTestSuite() {
    PurgeContextCache(1);
    FreeAllDescriptions();
    ClosePrinter(handleA_);
    ClosePrinter(handleB_);
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    standin::SetTick(100000);
    info_.pPrinterName = printerName_;
    info_.pDriverName = driverName_;
  }
  void TearDown() override {
    PurgeContextCache(1);
    EndSpoolerCall();
  }

  inline static standin::TempWorld* world_ = nullptr;
  inline static HANDLE handleA_ = nullptr;
  inline static HANDLE handleB_ = nullptr;
  WCHAR printerName_[16] = u"Printer A";
  WCHAR driverName_[32] = u"ZANTO Aurel C3140 TPLX";
  PRINTER_INFO_2W info_ = {};
};

enum class Call { kPlain, kFlags, kDocument, kWithInfo };

struct OpenRequest {
  Call call;
  HANDLE* handle;
  uint16_t flags;
  uint32_t mode;
  int32_t subMode;
  bool spoolerCall;
};

struct TakeBackCase {
  const char* name;
  OpenRequest first;
  uint16_t closeType;
  uint32_t recordedFMode;
  OpenRequest second;
  bool same;
};

TEST_F(InterfaceContextTest, TakeBackRules) {
  HANDLE* a = &handleA_;
  HANDLE* b = &handleB_;
  const TakeBackCase cases[] = {
      {"switch off, then on", {Call::kPlain, a, 0, kModeSheets, 0, false}, 0, 0,
       {Call::kPlain, a, 0, kModeSheets, 0, true}, false},
      {"switch on, then off", {Call::kPlain, a, 0, kModeSheets, 0, true}, 0, 0,
       {Call::kPlain, a, 0, kModeSheets, 0, false}, false},
      {"switch on both times", {Call::kPlain, a, 0, kModeSheets, 0, true}, 0, 0,
       {Call::kPlain, a, 0, kModeSheets, 0, true}, true},
      {"sub-mode 2, recorded fMode 1", {Call::kDocument, a, 0, kModeDocumentProperties, 1, false}, 0, 1,
       {Call::kDocument, a, 0, kModeDocumentProperties, 2, false}, false},
      {"sub-mode 2, recorded fMode 2", {Call::kDocument, a, 0, kModeDocumentProperties, 2, false}, 0, 2,
       {Call::kDocument, a, 0, kModeDocumentProperties, 2, false}, true},
      {"sub-mode 1 takes any fMode", {Call::kDocument, a, 0, kModeDocumentProperties, 2, false}, 0, 2,
       {Call::kDocument, a, 0, kModeDocumentProperties, 1, false}, true},
      {"flags 0x1B00, other handle", {Call::kPlain, a, 0, kModeSheets, 0, false}, 0, 0,
       {Call::kFlags, b, kDriverDefaultFlags, kModeSheets, 0, false}, true},
      {"flags 0x300 never take back", {Call::kPlain, a, 0, kModeSheets, 0, false}, 0, 0,
       {Call::kFlags, a, kInstallFlags, kModeSheets, 0, false}, false},
      {"plain open, other handle", {Call::kPlain, a, 0, kModeSheets, 0, false}, 0, 0,
       {Call::kPlain, b, 0, kModeSheets, 0, false}, false},
      {"capability lists in table 1", {Call::kWithInfo, a, 0, kModePrinterInfo, 0, false}, kCloseToCache1, 0,
       {Call::kWithInfo, a, 0, kModePrinterInfo, 0, false}, true},
      {"capability lists never see table 2", {Call::kWithInfo, a, 0, kModePrinterInfo, 0, false}, kCloseToCache2, 0,
       {Call::kWithInfo, a, 0, kModePrinterInfo, 0, false}, false},
  };
  auto open = [&](const OpenRequest& r) -> SettingsContext* {
    if (r.spoolerCall) {
      BeginSpoolerCall();
    } else {
      EndSpoolerCall();
    }
    HANDLE h = *r.handle;
    switch (r.call) {
      case Call::kPlain:
        return OpenPrinterContextEx(h, h, nullptr, 0, r.mode);
      case Call::kFlags:
        return OpenPrinterContextEx(h, h, nullptr, r.flags, r.mode);
      case Call::kDocument:
        return OpenDocumentContext(h, h, nullptr, r.mode, r.subMode);
      case Call::kWithInfo:
        return OpenPrinterContextWithInfo(h, h, nullptr, r.mode, &info_);
    }
    return nullptr;
  };
  for (const TakeBackCase& c : cases) {
    SettingsContext* first = open(c.first);
    ASSERT_NE(first, nullptr) << c.name;
    EXPECT_EQ((first->work->openMode & kModeInSpoolerCall) != 0, c.first.spoolerCall) << c.name;
    SetItemValue(first, kMarkerItem, kMarker);
    first->work->documentFMode = c.recordedFMode;
    CloseSettingsContextEx(first, c.closeType);
    SettingsContext* second = open(c.second);
    ASSERT_NE(second, nullptr) << c.name;
    EXPECT_EQ(GetItemValue(second, kMarkerItem) == kMarker, c.same) << c.name;
    CloseSettingsContextEx(second, kCloseFree);
    PurgeContextCache(1);
  }
}

TEST_F(InterfaceContextTest, SpoolerCallSwitchIsPerThread) {
  std::promise<void> switchedOn;
  std::promise<void> otherOpened;
  uint32_t spoolerMode = 0;
  std::thread spoolerSide([&] {
    BeginSpoolerCall();
    switchedOn.set_value();
    otherOpened.get_future().wait();
    SettingsContext* context = OpenPrinterContextEx(handleA_, handleA_, nullptr, kInstallFlags, kModeSheets);
    if (context != nullptr) spoolerMode = context->work->openMode;
    CloseSettingsContextEx(context, kCloseFree);
    EndSpoolerCall();
  });
  switchedOn.get_future().wait();
  SettingsContext* context = OpenPrinterContextEx(handleA_, handleA_, nullptr, kInstallFlags, kModeSheets);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->work->openMode, kModeSheets);
  CloseSettingsContextEx(context, kCloseFree);
  otherOpened.set_value();
  spoolerSide.join();
  EXPECT_EQ(spoolerMode, kModeSheets | kModeInSpoolerCall);
}

// What the dialog engine does when it first prepares a context's dialogs.
void PrepareBrushes(SettingsContext* context) {
  context->work->ui.buttonFaceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  context->work->ui.whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
}

TEST_F(InterfaceContextTest, DialogBrushesGoWithTheFreedContext) {
  size_t before = standin::LiveGdiObjects();
  SettingsContext* plain = OpenPrinterContextEx(handleA_, handleA_, nullptr, kInstallFlags, kModeSheets);
  ASSERT_NE(plain, nullptr);
  CloseSettingsContextEx(plain, kCloseFree);
  EXPECT_EQ(standin::LiveGdiObjects(), before);

  SettingsContext* prepared = OpenPrinterContextEx(handleA_, handleA_, nullptr, kInstallFlags, kModeSheets);
  ASSERT_NE(prepared, nullptr);
  PrepareBrushes(prepared);
  HBRUSH face = prepared->work->ui.buttonFaceBrush;
  EXPECT_EQ(standin::LiveGdiObjects(), before + 2);
  CloseSettingsContextEx(prepared, kCloseFree);
  EXPECT_EQ(standin::LiveGdiObjects(), before);
  // Deleted already, once: a second delete fails, and the engine reports
  // it (the report is this test's own and goes with it).
  standin::ClearGdiReports();
  EXPECT_FALSE(DeleteObject(face));
  EXPECT_EQ(standin::GdiReports().size(), 1u);
  standin::ClearGdiReports();

  // Parked in the cache it keeps them; the purge that frees it deletes them.
  SettingsContext* parked = OpenPrinterContextEx(handleA_, handleA_, nullptr, kInstallFlags, kModeSheets);
  ASSERT_NE(parked, nullptr);
  PrepareBrushes(parked);
  CloseSettingsContext(parked);
  EXPECT_EQ(standin::LiveGdiObjects(), before + 2);
  standin::AdvanceTick(kCacheLifetimeMs + 1);
  EXPECT_EQ(PurgeContextCache(0), 1);
  EXPECT_EQ(standin::LiveGdiObjects(), before);

  // The context a full table evicts loses its brushes as well.
  for (int i = 0; i < 3; ++i) {
    SettingsContext* context = OpenPrinterContextEx(handleA_, handleA_, nullptr, kInstallFlags, kModeSheets);
    ASSERT_NE(context, nullptr);
    PrepareBrushes(context);
    CloseSettingsContext(context);
    standin::AdvanceTick(10);
  }
  EXPECT_EQ(standin::LiveGdiObjects(), before + 4);
  PurgeContextCache(1);
  EXPECT_EQ(standin::LiveGdiObjects(), before);
}

TEST_F(InterfaceContextTest, InterfaceBuildIsInForceAfterTheFirstOpen) {
  WCHAR help[] = u"ZTHELPGM.CHM";
  // The sheets take the language of the driver's help file.
  for (standin::DriverSetup driver : standin::InstalledDrivers()) {
    if (driver.configFile != u"ZTAEE130.DLL") continue;
    driver.helpFile = help;
    ASSERT_TRUE(standin::AddDriver(driver));
  }
  ASSERT_EQ(SetPrinterDataW(handleA_, u"HelpFileName", REG_SZ, reinterpret_cast<LPBYTE>(help), sizeof help),
            static_cast<DWORD>(ERROR_SUCCESS));
  for (uint16_t kind : {0, 1, 3}) {
    SettingsContext* context =
        OpenPrinterContextEx(handleA_, handleA_, nullptr, static_cast<uint16_t>(kInstallFlags | kind), kModeSheets);
    ASSERT_NE(context, nullptr) << kind;
    EXPECT_EQ(std::u16string(context->work->languageCode), u"gm") << kind;
    CloseSettingsContextEx(context, kCloseFree);
  }
  const LibraryOps* ops = GetLibraryOps();
  EXPECT_EQ(ops->createSettingsContext, &InterfaceCreateSettingsContext);
  EXPECT_EQ(ops->releaseSettingsContext, &InterfaceReleaseSettingsContext);
  EXPECT_EQ(ops->copyHelpLanguageCode, &InterfaceCopyHelpLanguageCode);
  // The other rows stay the library's.
  EXPECT_EQ(ops->mergeDevmodeIntoItems, GetDefaultLibraryOps()->mergeDevmodeIntoItems);
  DeletePrinterDataW(handleA_, u"HelpFileName");
  for (standin::DriverSetup driver : standin::InstalledDrivers()) {
    if (driver.configFile != u"ZTAEE130.DLL") continue;
    driver.helpFile.clear();
    standin::AddDriver(driver);
  }
}

// Run in a fresh process: nothing has created the cache locks yet.
bool EightThreadsOpenFirstAtOnce() {
  standin::TempWorld world;
  HANDLE printer = sampleprinter::InstallSamplePrinter(u"Printer R");
  if (printer == nullptr) return false;
  uint64_t before = standin::CriticalSectionsInitialized();
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<int> opened(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      SettingsContext* context = OpenPrinterContextEx(printer, printer, nullptr, kInstallFlags, kModeSheets);
      opened[i] = context != nullptr ? 1 : 0;
      CloseSettingsContextEx(context, kCloseFree);
    });
  }
  for (std::thread& t : threads) t.join();
  bool ok = standin::CriticalSectionsInitialized() == before + 2;
  for (int o : opened) ok = ok && o == 1;
  ClosePrinter(printer);
  FreeAllDescriptions();
  return ok;
}

TEST(InterfaceContextFirstUse, EachCacheLockIsInitialisedOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(EightThreadsOpenFirstAtOnce() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace first_install_test {

constexpr char kNoModule[] = "";

class FirstInstall : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    BuildSystemIniPath(ini_, MAX_PATH);
    ASSERT_NE(ini_[0], 0);
    jobControl_ = std::make_unique<jobcontroldouble::ScriptedJobControl>(world_->root());
  }
  void TearDown() override {
    jobControl_.reset();
    std::filesystem::remove(standin::HostPathOf(ini_));
    UiServicesTest::TearDown();
  }

  // DrvInstSet of the printer's section; null deletes it.
  void Mark(const char16_t* value) { WritePrivateProfileStringW(uiservices::kPrinterName, kDrvInstSetKey, value, ini_); }
  int MarkValue() { return static_cast<int>(GetPrivateProfileIntW(uiservices::kPrinterName, kDrvInstSetKey, -1, ini_)); }
  void OpenAndClose(uint16_t kind) {
    SettingsContext* context = OpenPrinterContextEx(printer_, printer_, nullptr, uiservices::kOpenFlags | kind, kModeSheets);
    ASSERT_NE(context, nullptr);
    CloseSettingsContextEx(context, kCloseFree);
  }
  std::vector<uint32_t> SentIndexes() {
    std::vector<uint32_t> indexes;
    for (const std::string& line : jobControl_->Calls("SetValue ")) indexes.push_back(std::stoul(line.substr(9)));
    return indexes;
  }

  WCHAR ini_[MAX_PATH] = {};
  std::unique_ptr<jobcontroldouble::ScriptedJobControl> jobControl_;
};

TEST_F(FirstInstall, MarkerSendsTheStoredUserValuesOnce) {
  struct Case {
    const char* name;
    uint16_t kind;
    const char16_t* mark;  // null: no key
    bool userCodeStored;
    bool dll;
    std::vector<uint32_t> sent;
    int markAfter;  // -1: no key
  } cases[] = {
      {"kind 0", 0, u"1", true, true, {2, 4, 5, 16, 9, 1}, 0},
      {"kind 0, no user code stored", 0, u"1", false, true, {2, 4, 5, 16, 9}, 0},
      {"kind 1", 1, u"1", true, true, {}, 1},
      {"kind 3", 3, u"1", true, true, {}, 1},
      {"no marker", 0, nullptr, true, true, {}, -1},
      {"marker 0", 0, u"0", true, true, {}, 0},
      {"without the DLL", 0, u"1", true, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetItemString(context_, FindItem(context_, kItemOwnerName), u"OWN");
    SetItemString(context_, FindItem(context_, kItemUserCode), u"77");
    SaveJobControlItemDefaults(context_, kJobMaskUserCode | 0x2);
    if (!c.userCodeStored) DeletePrinterDataW(printer_, GetItemKeyName(context_, kItemUserCode));
    standin::SetModuleMissing("ZANJC64.DLL", !c.dll);
    Mark(c.mark);
    jobControl_->ClearLog();

    OpenAndClose(c.kind);
    EXPECT_EQ(SentIndexes(), c.sent);
    if (!c.sent.empty()) EXPECT_EQ(jobControl_->Calls("SetValue 2 ")[0], "SetValue 2 1 34 \"OWN\"");
    EXPECT_EQ(MarkValue(), c.markAfter);

    jobControl_->ClearLog();
    if (c.kind == 0) OpenAndClose(0);
    EXPECT_TRUE(SentIndexes().empty());
  }
}

}  // namespace first_install_test

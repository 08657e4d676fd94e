// Settings contexts and their cache, on the test clock:
// - An open builds every block: live item rows, work area facts recorded
//   from the printer information, the image with its header and the saved
//   copy; kinds above 3 get neither image nor description; the driver name
//   is cut to 31 characters.
// - Take-back rules (table of cases): the 500 ms lifetime, flags 0x300 and
//   0x1B00, handles, printer name, mode, the two tables, the
//   document-properties sub-mode; a taken-back context holds the new
//   handles. A marker item tells the same context from a new one.
// - Eviction of the smaller stamp (the first slot on equal stamps), a
//   stamp just before the tick wraps, job-binding items that forbid the
//   cache, purge counts, close types that free at once.
// - Failures: a description that cannot be loaded, and every allocation of
//   the open failing in turn (the condition stack and the feature-module
//   list included), give null and leave no block and no cache change
//   behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "context/context.h"
#include "library/context_open.h"
#include "context/context_cache.h"
#include "bidi/bidi_cache.h"
#include "description/description_list.h"
#include "context/library_memory.h"
#include "context/library_ops.h"
#include "items/items.h"
#include "context/printer_info.h"
#include "support/sample_printer.h"
#include "items/settings_image.h"
#include "win/spool.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "items/item_ids.h"

namespace {

constexpr uint16_t kMarkerItem = 96;  // xdmShiftMarginX
// Two handles of a printer of the sample driver, and one of a printer whose
// driver's data file is missing.
HANDLE kHandleA = nullptr;
HANDLE kHandleB = nullptr;
HANDLE kHandleNoDataFile = nullptr;

HANDLE AddPrinterOf(const char16_t* printerName, const char16_t* driverName, const char16_t* dataFile) {
  standin::DriverSetup driver;
  driver.name = driverName;
  driver.driverFile = u"ZTAEE100.DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = dataFile;
  standin::PrinterSetup printer;
  printer.name = printerName;
  printer.driver = driverName;
  HANDLE handle = nullptr;
  std::u16string name(printerName);
  if (!standin::AddDriver(driver) || !standin::AddPrinter(printer) || !OpenPrinterW(name.data(), &handle, nullptr))
    return nullptr;
  return handle;
}

class ContextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new standin::TempWorld();
    kHandleA = sampleprinter::InstallSamplePrinter(u"Printer A");
    WCHAR name[] = u"Printer A";
    OpenPrinterW(name, &kHandleB, nullptr);
    kHandleNoDataFile = AddPrinterOf(u"Printer M", u"ZANTO Aurel M TPLX", u"MISSING.XPD");
    // The first open loads the description, which then stays in the
    // process-wide list for every test of the suite.
    FreeAllDescriptions();
    size_t before = standin::LiveAllocations();
    ReleaseSettingsContext(CreateSettingsContext(kHandleA, kHandleA, nullptr, 0x300, kModeExc, 0, nullptr), kCloseFree);
    descriptionBlocks_ = standin::LiveAllocations() - before;
  }
  static void TearDownTestSuite() {
    FreeAllDescriptions();
    for (HANDLE* handle : {&kHandleA, &kHandleB, &kHandleNoDataFile}) {
      ClosePrinter(*handle);
      *handle = nullptr;
    }
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    standin::SetTick(100000);
    info_.pPrinterName = printerName_;
    info_.pDriverName = driverName_;
    info_.Attributes = 0x840;
    baseline_ = standin::LiveAllocations();
  }
  void TearDown() override {
    PurgeContextCache(1);
    SetInSpoolerCallFlag(0);
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(standin::LiveAllocations(), baseline_);
  }

  SettingsContext* Open(HANDLE printer, uint16_t flags = 0, uint32_t mode = kModeExc, int32_t subMode = 0) {
    return CreateSettingsContext(printer, printer, nullptr, flags, mode, subMode, &info_);
  }
  // Opens a new context (flags 0x300 never take one back), marks and
  // closes it.
  void OpenMarkClose(HANDLE printer, uint32_t mode, uint16_t closeType, ULONG_PTR marker) {
    SettingsContext* context = Open(printer, 0x300, mode);
    ASSERT_NE(context, nullptr);
    SetItemValue(context, kMarkerItem, marker);
    ReleaseSettingsContext(context, closeType);
  }

  static standin::TempWorld* world_;
  static size_t descriptionBlocks_;
  WCHAR printerName_[32] = u"Printer A";
  WCHAR driverName_[64] = u"ZANTO Aurel C3140 TPLX";
  PRINTER_INFO_2W info_ = {};
  size_t baseline_ = 0;
};

standin::TempWorld* ContextTest::world_ = nullptr;
size_t ContextTest::descriptionBlocks_ = 0;

TEST_F(ContextTest, OpenBuildsEveryBlock) {
  SettingsContext* context = CreateSettingsContext(kHandleA, kHandleB, nullptr, 0x300 | 1, kModeSheets, 0, &info_);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->printer, kHandleA);
  EXPECT_EQ(context->printer2, kHandleB);
  ASSERT_NE(context->items, nullptr);
  ASSERT_EQ(context->items->count, 2042);
  const SettingItem& paper = *FindItem(context, 8);
  EXPECT_EQ(std::u16string(paper.extra->keyName), u"dmPaperSize");
  // The groups come from the template; the default image wrote the item.
  EXPECT_EQ(FindItem(context, 13)->stateGroup & ~kStateWriteMask, kGroupPreset);
  EXPECT_NE(FindItem(context, 7)->extra->optionMap, nullptr);
  EXPECT_EQ(FindItem(context, 7)->notifyMask, 0u);
  ASSERT_NE(context->model, nullptr);
  EXPECT_NE(context->model, GetModelRecord());
  EXPECT_EQ(ModelNumber(context->model, kModelCode), 117u);

  const ContextWorkArea& work = *context->work;
  EXPECT_EQ(std::u16string(work.printerName), u"Printer A");
  EXPECT_EQ(std::u16string(work.driverName), u"ZANTO Aurel C3140 TPLX");
  EXPECT_EQ(std::u16string(work.languageCode), u"us");
  EXPECT_EQ(work.location, kLocationLocal);
  EXPECT_EQ(work.attributesKnown, 1u);
  EXPECT_EQ(work.attributes, 0x840u);
  EXPECT_EQ(work.mutexFlag, 0u);
  EXPECT_EQ(work.adminCheckFlag, 0u);
  EXPECT_EQ(work.contextKind, 1);
  EXPECT_EQ(work.openMode, kModeSheets);
  EXPECT_EQ(work.modelFlags, 0u);
  EXPECT_NE(work.stack, nullptr);
  for (BYTE* snapshot : work.snapshots) EXPECT_NE(snapshot, nullptr);
  ASSERT_NE(work.shadowCopy, nullptr);

  ASSERT_NE(context->description, nullptr);
  BYTE* image = GetSettingsImage(context);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(IsImagePlaceholder(image));
  EXPECT_EQ(std::memcmp(image + 220, "TPLX", 4), 0);
  EXPECT_EQ(std::memcmp(image, work.savedCopy, GetSettingsImageSize()), 0);
  ReleaseSettingsContext(context, kCloseFree);
}

TEST_F(ContextTest, KindsAboveThreeHaveNoImageNorDescription) {
  SettingsContext* context = Open(kHandleA, 4);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->image, nullptr);
  EXPECT_EQ(context->description, nullptr);
  EXPECT_EQ(context->work->stack, nullptr);
  EXPECT_EQ(GetItemValue(context, 8), 0u);
  EXPECT_EQ(SetItemValue(context, 8, 9), 0u);
  ReleaseSettingsContext(context, kCloseFree);
}

TEST_F(ContextTest, PrinterFactsAreRecordedAndCut) {
  std::u16string longName(40, u'd');
  std::memcpy(driverName_, longName.c_str(), (longName.size() + 1) * sizeof(WCHAR));
  WCHAR server[] = u"\\\\server";
  info_.pServerName = server;
  SettingsContext* context = Open(kHandleA);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(std::u16string(context->work->driverName), std::u16string(31, u'd'));
  EXPECT_EQ(context->work->location, kLocationRemote);
  ReleaseSettingsContext(context, kCloseFree);
}

TEST_F(ContextTest, ModesAreAdjusted) {
  SettingsContext* rendering = Open(kHandleA, 0, kModeRendering);
  ASSERT_NE(rendering, nullptr);
  EXPECT_EQ(rendering->work->openMode, kModeRenderingKept);
  SetInSpoolerCallFlag(1);
  SettingsContext* sheets = Open(kHandleA, 0, kModeSheets);
  ASSERT_NE(sheets, nullptr);
  EXPECT_EQ(sheets->work->openMode, kModeSheets | kModeInSpoolerCall);
  ReleaseSettingsContext(rendering, kCloseFree);
  ReleaseSettingsContext(sheets, kCloseFree);
}

struct ReuseCase {
  const char* name;
  uint32_t closeMode;
  uint16_t closeType;
  uint32_t advanceMs;
  HANDLE handle;
  uint16_t flags;
  uint32_t mode;
  int32_t subMode;
  uint32_t fMode;
  const char16_t* printer;
  bool same;
};

TEST_F(ContextTest, TakeBackRules) {
  const ReuseCase cases[] = {
      {"500 ms later", kModeExc, 0, 500, kHandleA, 0, kModeExc, 0, 0, u"Printer A", true},
      {"501 ms later", kModeExc, 0, 501, kHandleA, 0, kModeExc, 0, 0, u"Printer A", false},
      {"flags 0x300", kModeExc, 0, 0, kHandleA, 0x300, kModeExc, 0, 0, u"Printer A", false},
      {"flags 0x801, kind not compared", kModeExc, 0, 0, kHandleA, 0x801, kModeExc, 0, 0, u"Printer A", true},
      {"other handle", kModeExc, 0, 0, kHandleB, 0, kModeExc, 0, 0, u"Printer A", false},
      {"other handle, flags 0x1B00", kModeExc, 0, 0, kHandleB, 0x1B00, kModeExc, 0, 0, u"Printer A", true},
      {"other printer name", kModeExc, 0, 0, kHandleA, 0, kModeExc, 0, 0, u"printer a", false},
      {"other mode", kModeExc, 0, 0, kHandleA, 0, kModeTplxDrv, 0, 0, u"Printer A", false},
      {"table 1 for printer-info mode", kModePrinterInfo, 4, 0, kHandleA, 0, kModePrinterInfo, 0, 0,
       u"Printer A", true},
      {"printer-info mode never sees table 2", kModePrinterInfo, 0, 0, kHandleA, 0, kModePrinterInfo, 0, 0,
       u"Printer A", false},
      {"other modes never see table 1", kModeExc, 4, 0, kHandleA, 0, kModeExc, 0, 0, u"Printer A", false},
      {"document sub-mode 2 needs fMode 2", kModeDocumentProperties, 0, 0, kHandleA, 0, kModeDocumentProperties, 2,
       1, u"Printer A", false},
      {"document sub-mode 2 with fMode 2", kModeDocumentProperties, 0, 0, kHandleA, 0, kModeDocumentProperties, 2,
       2, u"Printer A", true},
  };
  for (const ReuseCase& c : cases) {
    SettingsContext* first = Open(kHandleA, 0, c.closeMode);
    ASSERT_NE(first, nullptr) << c.name;
    SetItemValue(first, kMarkerItem, 77);
    first->work->documentFMode = c.fMode;
    ReleaseSettingsContext(first, c.closeType);
    standin::AdvanceTick(c.advanceMs);

    std::u16string name(c.printer);
    std::memcpy(printerName_, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    SettingsContext* second = Open(c.handle, c.flags, c.mode, c.subMode);
    ASSERT_NE(second, nullptr) << c.name;
    EXPECT_EQ(GetItemValue(second, kMarkerItem) == 77, c.same) << c.name;
    // A taken-back context holds the handles of its new caller.
    EXPECT_EQ(second->printer, c.handle) << c.name;
    EXPECT_EQ(second->printer2, c.handle) << c.name;
    ReleaseSettingsContext(second, kCloseFree);
    PurgeContextCache(1);
    std::memcpy(printerName_, u"Printer A", sizeof(u"Printer A"));
  }
}

TEST_F(ContextTest, FullTableEvictsTheOldest) {
  OpenMarkClose(kHandleA, kModeExc, 0, 1);
  standin::AdvanceTick(10);
  OpenMarkClose(kHandleA, kModeExc, 0, 2);
  standin::AdvanceTick(10);
  OpenMarkClose(kHandleA, kModeExc, 0, 3);  // replaces 1 in the first slot
  for (ULONG_PTR expected : {3, 2, 0}) {
    SettingsContext* context = Open(kHandleA);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(GetItemValue(context, kMarkerItem), expected);
    ReleaseSettingsContext(context, kCloseFree);
  }
  // Equal stamps: the first slot goes.
  OpenMarkClose(kHandleA, kModeExc, 0, 4);
  OpenMarkClose(kHandleA, kModeExc, 0, 5);
  OpenMarkClose(kHandleA, kModeExc, 0, 6);
  SettingsContext* context = Open(kHandleA);
  EXPECT_EQ(GetItemValue(context, kMarkerItem), 6u);
  ReleaseSettingsContext(context, kCloseFree);
  context = Open(kHandleA);
  EXPECT_EQ(GetItemValue(context, kMarkerItem), 5u);
  ReleaseSettingsContext(context, kCloseFree);
}

TEST_F(ContextTest, StampBeforeTheTickWraps) {
  standin::SetTick(0xFFFFFE00);
  OpenMarkClose(kHandleA, kModeExc, 0, 1);
  standin::SetTick(0x10);  // 528 ms later
  EXPECT_EQ(PurgeContextCache(0), 1);

  standin::SetTick(0xFFFFFF00);
  OpenMarkClose(kHandleA, kModeExc, 0, 2);
  standin::SetTick(0x10);  // 272 ms later
  SettingsContext* context = Open(kHandleA);
  EXPECT_EQ(GetItemValue(context, kMarkerItem), 2u);
  ReleaseSettingsContext(context, kCloseFree);
}

TEST_F(ContextTest, JobBindingItemWithBitZeroIsNeverCached) {
  for (ULONG_PTR mode : {1, 3}) {
    SettingsContext* context = Open(kHandleA);
    SetItemValue(context, kItemBatchMerger, mode);
    size_t live = standin::LiveAllocations();
    ReleaseSettingsContext(context, kCloseToCache2);
    EXPECT_LT(standin::LiveAllocations(), live) << mode;
    EXPECT_EQ(PurgeContextCache(1), 0) << mode;
  }
  SettingsContext* context = Open(kHandleA);
  SetItemValue(context, kItemBatchMerger, 2);
  ReleaseSettingsContext(context, kCloseToCache2);
  EXPECT_EQ(PurgeContextCache(1), 1);
}

TEST_F(ContextTest, CloseTypesAndPurgeCounts) {
  for (uint16_t closeType : {kCloseInstall, kCloseFree}) {
    SettingsContext* context = Open(kHandleA);
    ReleaseSettingsContext(context, closeType);
    EXPECT_EQ(standin::LiveAllocations(), baseline_) << closeType;
  }
  OpenMarkClose(kHandleA, kModeExc, kCloseToCache2, 1);
  OpenMarkClose(kHandleA, kModeExc, kCloseToCache2, 2);
  OpenMarkClose(kHandleA, kModePrinterInfo, kCloseToCache1, 3);
  OpenMarkClose(kHandleA, kModePrinterInfo, kCloseToCache1, 4);
  standin::AdvanceTick(500);
  EXPECT_EQ(PurgeContextCache(0), 0);
  EXPECT_EQ(PurgeContextCache(1), 4);
  ReleaseSettingsContext(nullptr, kCloseToCache2);
}

TEST_F(ContextTest, FailedDescriptionLeavesNothing) {
  OpenMarkClose(kHandleA, kModeExc, 0, 1);
  size_t cached = standin::LiveAllocations();
  EXPECT_EQ(Open(kHandleNoDataFile, 0x300), nullptr);
  EXPECT_EQ(standin::LiveAllocations(), cached);
  SettingsContext* context = Open(kHandleA);
  EXPECT_EQ(GetItemValue(context, kMarkerItem), 1u);
  ReleaseSettingsContext(context, kCloseFree);
}

TEST_F(ContextTest, EveryAllocationFailingInTurn) {
  uint64_t before = standin::AllocationCount();
  ReleaseSettingsContext(Open(kHandleA, 0x300), kCloseFree);
  int requests = static_cast<int>(standin::AllocationCount() - before);
  // The stored settings loaded at open never fail the open: a value that
  // cannot be read leaves its item as the image had it.
  SettingsContext* probe = Open(kHandleA, 0x300);
  uint64_t beforeLoad = standin::AllocationCount();
  LoadStoredSettingsOnOpen(probe);
  int loadRequests = static_cast<int>(standin::AllocationCount() - beforeLoad);
  ReleaseSettingsContext(probe, kCloseFree);
  ASSERT_GE(requests, 13);
  int failures = 0;
  for (int n = 0; n < requests; ++n) {
    standin::FailAllocationAfter(n);
    SettingsContext* context = Open(kHandleA, 0x300);
    standin::FailAllocationAfter(-1);
    if (context == nullptr) {
      ++failures;
    } else {
      ReleaseSettingsContext(context, kCloseFree);
    }
    EXPECT_EQ(standin::LiveAllocations(), baseline_) << n;
  }
  // Nothing is optional, the feature-module list included (a context
  // without its modules would quietly lose their rules), but the five
  // printer queries of the default image, which fall back (the printer's
  // stored DEVMODE twice: the image's head and the document defaults; the
  // driver folder of the resource DLL, the driver ini and the
  // terminal-server test), the scratch text of xdmOther, which is then
  // left empty, whatever loading the UI resource DLL for the texts of the
  // default image allocates (a failed load leaves those texts empty and is
  // tried again at the next text), the path of the bidi cache that the
  // stored-settings load looks into, which is then not read; and the
  // stored settings.
  EXPECT_LE(failures, requests - 7 - loadRequests);
  EXPECT_GE(failures, 13 - 7 - loadRequests);
}

TEST_F(ContextTest, DetachFreesTheCacheAndAttachStartsEmpty) {
  OpenMarkClose(kHandleA, kModeExc, kCloseToCache2, 1);
  OpenMarkClose(kHandleA, kModePrinterInfo, kCloseToCache1, 2);
  DetachSettingsLibrary();
  EXPECT_EQ(standin::LiveAllocations(), baseline_ - descriptionBlocks_);
  AttachSettingsLibrary();
  EXPECT_EQ(PurgeContextCache(1), 0);
  OpenMarkClose(kHandleA, kModeExc, kCloseToCache2, 3);
  SettingsContext* context = Open(kHandleA);
  EXPECT_EQ(GetItemValue(context, kMarkerItem), 3u);
  ReleaseSettingsContext(context, kCloseFree);
}

BYTE* FailingDefaults(SettingsContext*, uint16_t) { return nullptr; }

void CommonMarkNames(SettingsContext* context) {
  WritePrivateHeaderNames(context);
  std::memcpy(GetSettingsImage(context) + kZcomMarkOffset, "ZCOMMON", 8);
}

TEST_F(ContextTest, OpenGoesThroughTheReplaceableOperations) {
  LibraryOps ops = {};
  ops.writePrivateHeaderNames = CommonMarkNames;
  SetLibraryOps(&ops);
  SettingsContext* context = Open(kHandleA, 0x300);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(std::memcmp(GetSettingsImage(context) + kZcomMarkOffset, "ZCOMMON", 8), 0);
  ReleaseSettingsContext(context, kCloseFree);

  ops.createDefaultSettings = FailingDefaults;
  SetLibraryOps(&ops);
  EXPECT_EQ(Open(kHandleA, 0x300), nullptr);
  EXPECT_EQ(standin::LiveAllocations(), baseline_);
  SetLibraryOps(nullptr);
  EXPECT_EQ(GetLibraryOps()->createDefaultSettings, GetDefaultLibraryOps()->createDefaultSettings);
}

// A printer of the stand-in spooler, reached by its handle only.
class SpoolerPrinterTest : public ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    standin::DriverSetup driver;
    driver.name = u"ZANTO Aurel C2110 TPLX";
    driver.driverFile = u"ZTAEE100.DLL";
    driver.configFile = u"ZTAEE130.DLL";
    driver.dataFile = u"ZTAEE1.XPD";
    ASSERT_TRUE(standin::AddDriver(driver));
    standin::PrinterSetup printer;
    printer.name = u"Office Colour";
    printer.driver = driver.name;
    ASSERT_TRUE(standin::AddPrinter(printer));
    WCHAR name[] = u"Office Colour";
    ASSERT_TRUE(OpenPrinterW(name, &first_, nullptr));
    ASSERT_TRUE(OpenPrinterW(name, &second_, nullptr));
    baseline_ = standin::LiveAllocations();
  }
  void TearDown() override {
    ContextTest::TearDown();
    ClosePrinter(first_);
    ClosePrinter(second_);
    standin::DeletePrinter(u"Office Colour");
    standin::DeleteDriver(u"ZANTO Aurel C2110 TPLX");
  }

  HANDLE first_ = nullptr;
  HANDLE second_ = nullptr;
};

TEST_F(SpoolerPrinterTest, OpenRecordsThePrinterAndCachesByHandle) {
  SettingsContext* context = CreateSettingsContext(first_, first_, nullptr, 0, kModeExc, 0, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(std::u16string(context->work->printerName), u"Office Colour");
  EXPECT_EQ(std::u16string(context->work->driverName), u"ZANTO Aurel C2110 TPLX");
  EXPECT_NE(FindModelByName(context, context->work->driverName), nullptr);
  EXPECT_EQ(context->work->location, kLocationLocal);
  EXPECT_EQ(context->work->attributesKnown, 1u);
  SetItemValue(context, kMarkerItem, 5);
  CloseSettingsContext(context);

  // The handle that closed it may be gone: a 0x1B00 open with another
  // handle takes the context back and holds the new handles.
  ClosePrinter(first_);
  first_ = nullptr;
  context = CreateSettingsContext(second_, second_, nullptr, 0x1B00, kModeExc, 0, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(GetItemValue(context, kMarkerItem), 5u);
  EXPECT_EQ(context->printer, second_);
  EXPECT_EQ(context->printer2, second_);
  CloseSettingsContext(context);
  context = OpenSettingsContext(second_, second_, nullptr, kModeExc);
  EXPECT_EQ(GetItemValue(context, kMarkerItem), 5u);
  ReleaseSettingsContext(context, kCloseFree);
}

TEST_F(SpoolerPrinterTest, PrinterQueries) {
  WCHAR* name = GetPrinterNameOfHandle(second_);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name), u"Office Colour");
  FreeMem(name);
  auto* info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(second_, 2));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::u16string(info->pDriverName), u"ZANTO Aurel C2110 TPLX");
  FreeMem(info);
  EXPECT_EQ(GetPrinterInfo(nullptr, 2), nullptr);
  EXPECT_EQ(GetPrinterNameOfHandle(nullptr), nullptr);
  standin::FailAllocationAfter(0);
  EXPECT_EQ(GetPrinterInfo(second_, 2), nullptr);
  standin::FailAllocationAfter(-1);
}

}  // namespace

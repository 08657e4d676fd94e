// Printer queries over the stand-in spooler. Groups:
// - Driver: the two-call driver information of a printer; a bad handle
//   gives null.
// - Attributes: a context keeps the attributes it first saw, also after
//   the printer's change; one that has not seen them asks once; a failed
//   fetch gives 0 and records nothing.
// - Remote: a connection is remote and a local printer is not, by context
//   and by handle alone.
#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "library/context_open.h"
#include "context/library_memory.h"
#include "system/printer_queries.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace {

const char16_t kDriver[] = u"TPLX Test Model";

class PrinterQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::SetProfileValue("is_admin", "1");
    standin::DriverSetup driver;
    driver.name = kDriver;
    driver.driverFile = u"ZTAEE100.DLL";
    driver.configFile = u"ZTAEE130.DLL";
    driver.dataFile = u"ZTAEE1.XPD";
    ASSERT_TRUE(standin::AddDriver(driver));
    AddPrinter(u"Office", u"");
    AddPrinter(u"Shared", u"PRINTSRV");
    local_ = Open(u"Office");
    remote_ = Open(u"\\\\PRINTSRV\\Shared");
  }
  void TearDown() override {
    ClosePrinter(local_);
    ClosePrinter(remote_);
  }
  void AddPrinter(const char16_t* name, const char16_t* server) {
    standin::PrinterSetup printer;
    printer.name = name;
    printer.driver = kDriver;
    printer.server = server;
    ASSERT_TRUE(standin::AddPrinter(printer)) << GetLastError();
  }
  HANDLE Open(const char16_t* name) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr)) << GetLastError();
    return handle;
  }
  // A context of kind 4 for the printer (no description, no image).
  SettingsContext* OpenContext(HANDLE printer) {
    return CreateSettingsContext(printer, printer, nullptr, 4, 0x100000, 0, nullptr);
  }

  standin::TempWorld world_;
  HANDLE local_ = nullptr;
  HANDLE remote_ = nullptr;
};

TEST_F(PrinterQueries, DriverInformation) {
  ScopedMem info(GetPrinterDriverInfo(local_, 3));
  const auto* driver = static_cast<const DRIVER_INFO_3W*>(info.get());
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(std::u16string(driver->pName), kDriver);
  std::u16string path(driver->pDriverPath);
  EXPECT_EQ(path.substr(path.size() - 12), u"ZTAEE100.DLL");
  EXPECT_EQ(GetPrinterDriverInfo(nullptr, 3), nullptr);
}

TEST_F(PrinterQueries, ContextKeepsTheAttributesItFirstSaw) {
  SettingsContext* before = OpenContext(local_);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(IsBidiAttributeSet(before), 0);
  ASSERT_TRUE(standin::SetPrinterAttributes(u"Office", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI));
  EXPECT_EQ(IsBidiAttributeSet(before), 0);
  SettingsContext* after = OpenContext(local_);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(IsBidiAttributeSet(after), 1);
  EXPECT_EQ(TestPrinterAttribute(PRINTER_ATTRIBUTE_LOCAL, after), 1);
  ReleaseSettingsContext(before, kCloseFree);
  ReleaseSettingsContext(after, kCloseFree);
}

TEST_F(PrinterQueries, UnknownAttributesAreAskedOnce) {
  SettingsContext* context = OpenContext(local_);
  ASSERT_NE(context, nullptr);
  context->work->attributesKnown = 0;
  context->work->attributes = 0;
  ASSERT_TRUE(standin::SetPrinterAttributes(u"Office", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI));
  EXPECT_EQ(IsBidiAttributeSet(context), 1);
  ASSERT_TRUE(standin::SetPrinterAttributes(u"Office", PRINTER_ATTRIBUTE_LOCAL));
  EXPECT_EQ(IsBidiAttributeSet(context), 1);
  ReleaseSettingsContext(context, kCloseFree);

  // Without a printer the fetch fails: 0, nothing recorded.
  SettingsContext* orphan = OpenContext(nullptr);
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(TestPrinterAttribute(0xffffffffu, orphan), 0);
  EXPECT_EQ(orphan->work->attributesKnown, 0u);
  EXPECT_EQ(IsRemotePrinter(orphan), 0);
  EXPECT_EQ(orphan->work->location, kLocationUnknown);
  ReleaseSettingsContext(orphan, kCloseFree);
  EXPECT_EQ(TestPrinterAttribute(1, nullptr), 0);
}

TEST_F(PrinterQueries, ConnectionsAreRemote) {
  SettingsContext* local = OpenContext(local_);
  SettingsContext* remote = OpenContext(remote_);
  ASSERT_NE(local, nullptr);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(IsRemotePrinter(local), 0);
  EXPECT_EQ(IsRemotePrinter(remote), 1);
  // An unknown location is asked and recorded.
  remote->work->location = kLocationUnknown;
  EXPECT_EQ(IsRemotePrinter(remote), 1);
  EXPECT_EQ(remote->work->location, kLocationRemote);
  EXPECT_EQ(QueryRemotePrinter(local), 0);
  EXPECT_EQ(IsRemotePrinterHandle(remote_), 1);
  EXPECT_EQ(IsRemotePrinterHandle(local_), 0);
  EXPECT_EQ(IsRemotePrinterHandle(nullptr), 0);
  ReleaseSettingsContext(local, kCloseFree);
  ReleaseSettingsContext(remote, kCloseFree);
}

}  // namespace

// The document entry points. InvalidPdev pins the PDEV check of the five
// document and reset entry points. DocFlow pins what DrvStartDoc keeps
// across the re-application of the job's DEVMODE (an identity text that
// fits its buffer, not one that fills it), the state it leaves and
// DrvEndDoc clears, the failure of a driver path too long for the driver
// directory, and the administrator's duplex lock of a local printer that
// the job header prints whatever the job's DEVMODE asks.
#include "gr64/job/doc_flow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "gr64/entry/device_reset.h"
#include "gr64/job/page_flow.h"
#include "context/context_cache.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "library/context_open.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "support/document_fixture.h"

namespace {

TplxPdev gBroken = {};  // both signatures 0

TEST(InvalidPdev, EveryDocumentEntryPointRefusesIt) {
  SURFOBJ surface = {};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&gBroken);
  auto broken = reinterpret_cast<DHPDEV>(&gBroken);
  const std::pair<const char*, std::function<BOOL()>> calls[] = {
      {"StartDoc", [&] { return DrvStartDoc(&surface, nullptr, 1); }},
      {"StartPage", [&] { return DrvStartPage(&surface); }},
      {"StartPageWithoutSurface", [] { return DrvStartPage(nullptr); }},
      {"SendPage", [&] { return DrvSendPage(&surface); }},
      {"EndDoc", [&] { return DrvEndDoc(&surface, 0); }},
      {"ResetPDEV", [&] { return DrvResetPDEV(broken, broken); }},
  };
  for (const auto& [name, call] : calls) {
    SetLastError(0);
    EXPECT_FALSE(call()) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << name;
  }
}

class DocFlow : public document::DocumentTest {};

TEST_F(DocFlow, AUserIdThatFitsItsBufferSurvivesTheStart) {
  struct Case {
    const char* name;
    std::string stored;  // the 9-byte field as set
    std::string kept;
  };
  const Case cases[] = {
      {"8 bytes and a terminator", std::string("ABCDEFGH\0", 9), "ABCDEFGH"},
      {"9 bytes without a terminator", "ABCDEFGHI", ""},
  };
  for (const Case& c : cases) {
    // The job's DEVMODE has no user id: only what was kept is there after
    // the start applied it again.
    std::vector<BYTE> devmode = rendering::MakeDevmode(printer_, {});
    TplxPdev* pdev = EnablePdev(&devmode);
    ASSERT_NE(pdev, nullptr);
    char field[16] = {};
    std::memcpy(field, c.stored.data(), c.stored.size());
    SetItemValue(pdev->context, kItemUserId, reinterpret_cast<ULONG_PTR>(field));
    ASSERT_TRUE(StartDoc(pdev, nullptr, 21));
    const auto* kept = reinterpret_cast<const char*>(GetItemValue(pdev->context, kItemUserId));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept, strnlen(kept, 9)), c.kept) << c.name;
    EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
    DisablePdev(pdev);
  }
}

TEST_F(DocFlow, StartAndEndSetAndClearTheDocumentState) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, u"Name", 22));
  EXPECT_EQ(pdev->flags & kPdevDocumentStarted, kPdevDocumentStarted);
  EXPECT_EQ(pdev->jobId, 22u);
  EXPECT_EQ(std::string(pdev->jobName, pdev->jobNameLength), "Name");
  EXPECT_EQ(GetItemValue(pdev->context, kItemPreviewFlag), 1u);
  EXPECT_NE(pdev->stream.outputModule, nullptr);
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
  EXPECT_EQ(pdev->flags & (kPdevDocumentStarted | kPdevJobTakenOver), 0u);
  EXPECT_EQ(pdev->jobName, nullptr);
  EXPECT_EQ(pdev->stream.outputModule, nullptr);
  EXPECT_EQ(standin::LoadCount(u"ZTAEC124.DLL"), standin::FreeCount(u"ZTAEC124.DLL"));
  // A second document of the PDEV keeps the job id when given none.
  ASSERT_TRUE(StartDoc(pdev, nullptr, 0));
  EXPECT_EQ(pdev->jobId, 22u);
  EXPECT_EQ(pdev->jobName, nullptr);
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
}

TEST_F(DocFlow, ALocalPrintersDuplexLockIsWhatPrints) {
  // The administrator locks duplex printing with top binding: the lock bit
  // stored with the printer's items, the locked binding as printer data.
  standin::SetCurrentUser(standin::GetProfileValue("user", "tester"), true);
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE administrator = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &administrator, &defaults));
  SettingsContext* admin = CreateSettingsContext(administrator, administrator, nullptr, 0, 0, 0, nullptr);
  ASSERT_NE(admin, nullptr);
  SetItemValue(admin, kItemLockDuplex, 1);
  EXPECT_EQ(SaveChangedItems(administrator, admin, 2, kSaveForce), 1);
  ReleaseSettingsContext(admin, kCloseFree);
  DWORD top = 2;
  std::u16string name = u"LockDuplexTypeData";
  ASSERT_EQ(SetPrinterDataW(administrator, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&top), sizeof top),
            static_cast<DWORD>(ERROR_SUCCESS));
  PurgeContextCache(1);

  std::vector<BYTE> devmode = rendering::MakeDevmode(printer_, {{kItemDuplexOn, 0}});
  TplxPdev* pdev = EnablePdev(&devmode);
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, u"Locked", 31));
  PrintPages(pdev, 1);
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
  DisablePdev(pdev);
  std::vector<BYTE> bytes = JobBytes(31);
  std::string stream(bytes.begin(), bytes.end());
  EXPECT_NE(stream.find("@PJL SET DUPLEX = ON \r\n"), std::string::npos);
  EXPECT_EQ(stream.find("@PJL SET DUPLEX = OFF"), std::string::npos);

  // Without the lock the job's simplex prints.
  admin = CreateSettingsContext(administrator, administrator, nullptr, 0, 0, 0, nullptr);
  ASSERT_NE(admin, nullptr);
  SetItemValue(admin, kItemLockDuplex, 0);
  EXPECT_EQ(SaveChangedItems(administrator, admin, 2, kSaveForce), 1);
  ReleaseSettingsContext(admin, kCloseFree);
  DeletePrinterDataW(administrator, name.data());
  ClosePrinter(administrator);
  PurgeContextCache(1);
  pdev = EnablePdev(&devmode);
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, u"Free", 32));
  PrintPages(pdev, 1);
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
  DisablePdev(pdev);
  bytes = JobBytes(32);
  stream.assign(bytes.begin(), bytes.end());
  EXPECT_NE(stream.find("@PJL SET DUPLEX = OFF \r\n"), std::string::npos);
}

TEST_F(DocFlow, ADriverPathOf241CharactersFailsTheStart) {
  std::u16string folder = standin::DriverFolder();
  standin::DriverSetup driver;
  driver.name = u"ZANTO Aurel C3140 TPLX Long";
  driver.driverFile = std::u16string(241 - folder.size() - 4, u'd') + u".DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = u"ZTAEE1.XPD";
  standin::PrinterSetup setup;
  setup.name = u"Long Path Printer";
  setup.driver = driver.name;
  ASSERT_TRUE(standin::AddDriver(driver));
  ASSERT_TRUE(standin::AddPrinter(setup));
  std::u16string name = setup.name;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  std::swap(printer, printer_);
  TplxPdev* pdev = EnablePdev();
  std::swap(printer, printer_);
  ASSERT_NE(pdev, nullptr);
  EXPECT_FALSE(StartDoc(pdev, nullptr, 23));
  EXPECT_EQ(pdev->flags & kPdevDocumentStarted, 0u);
  DisablePdev(pdev);
  ClosePrinter(printer);
}

}  // namespace

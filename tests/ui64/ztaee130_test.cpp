// ZTAEE130 as built, loaded by the stand-in loader from the driver folder:
// its twelve exports resolve (the build checks that it exports nothing
// else); process attach creates the two cache locks; a request that leaves
// a context and a description cached leaves nothing once the DLL is
// unloaded, whose detach frees them. The stand-in spooler reaches it: a
// printer added gets its default DEVMODE, DeviceCapabilitiesW lists the
// sample's papers, and a document started through the printing host hands
// the rendering DLL the job texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "items/settings_image.h"
#include "standin/core.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/driver_ui.h"
#include "print_world.h"
#include "standin/security.h"
#include "win/loader.h"
#include "win/printdc.h"

namespace ztaee130_test {

TEST(Ztaee130, ExportsAndEntry) {
  standin::TempWorld world;
  std::u16string path = standin::DriverFolder() + u"ZTAEE130.DLL";
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE130.DLL", path));
  HANDLE printer = sampleprinter::InstallSamplePrinter();
  ASSERT_NE(printer, nullptr);
  standin::ResetModuleCounts();
  size_t baseline = standin::LiveAllocations();
  uint64_t sections = standin::CriticalSectionsInitialized();

  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(standin::CriticalSectionsInitialized() - sections, 2u) << "the two cache locks";
  for (const char* name : {"DllMain", "DrvDocumentPropertySheets", "DrvDevicePropertySheets", "DrvDocumentProperties",
                           "DrvAdvancedDocumentProperties", "PrinterProperties", "DrvConvertDevMode",
                           "DevQueryPrintEx", "DrvDocumentEvent", "DrvPrinterEvent", "DrvUpgradePrinter",
                           "DrvDeviceCapabilities"}) {
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  }
  EXPECT_EQ(GetProcAddress(module, "HandleDocumentProperties"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "CreateSettingsContext"), nullptr);

  auto properties =
      reinterpret_cast<PFN_DrvDocumentProperties>(GetProcAddress(module, "DrvDocumentProperties"));
  ASSERT_NE(properties, nullptr);
  std::u16string name = u"Sample Printer";
  std::vector<BYTE> out(GetDevmodeSize(), 0);
  EXPECT_EQ(properties(nullptr, printer, name.data(), nullptr, nullptr, 0), 1236);
  EXPECT_EQ(properties(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_OUT_BUFFER),
            1);
  EXPECT_GT(standin::LiveAllocations(), baseline) << "a context and the description are cached";

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(standin::LiveAllocations(), baseline);
  EXPECT_EQ(standin::LoadCount(u"ZTAEE130.DLL"), 1);
  EXPECT_EQ(standin::FreeCount(u"ZTAEE130.DLL"), 1);
  ClosePrinter(printer);
}

TEST(Ztaee130, TheSpoolerReachesTheDll) {
  standin::TempWorld world;
  standin::SetCurrentUser("admin", true);
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE130.DLL",
                                     standin::DriverFolder() + u"ZTAEE130.DLL"));
  standin::TakeDriverCallNotes();
  HANDLE printer = sampleprinter::InstallSamplePrinter();
  ASSERT_NE(printer, nullptr);
  for (const std::string& note : standin::TakeDriverCallNotes()) ADD_FAILURE() << note;
  // The default DEVMODE the DLL gave when the printer was added.
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
  PRINTER_INFO_2W record;
  std::memcpy(&record, info.data(), sizeof record);
  ASSERT_NE(record.pDevMode, nullptr);
  EXPECT_EQ(record.pDevMode->dmSize + record.pDevMode->dmDriverExtra, 1236);

  int papers = DeviceCapabilitiesW(u"Sample Printer", nullptr, DC_PAPERS, nullptr, nullptr);
  ASSERT_GT(papers, 0);
  std::vector<WORD> numbers(static_cast<size_t>(papers) + 1, 0xEEEE);
  EXPECT_EQ(DeviceCapabilitiesW(u"Sample Printer", nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(numbers.data()),
                                nullptr),
            papers);
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 9), numbers.end()) << "A4";
  EXPECT_EQ(numbers.back(), 0xEEEE);
  ClosePrinter(printer);
}

TEST(Ztaee130, TheDocumentStartHandsTheJobTexts) {
  standin::SetCurrentUser("admin", true);
  printtest::PrintWorld world;
  // The printing world's interface DLL is this one.
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE130.DLL",
                                     standin::DriverFolder() + u"STUBUI.DLL"));
  HDC dc = CreateDCW(nullptr, printtest::kPrinter.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  world.ClearStubCalls();
  DOCINFOW doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"Texts";
  EXPECT_GT(StartDocW(dc, &doc), 0);
  std::vector<std::string> escapes = printtest::CallsNamed(world.StubCalls(), "DrvEscape");
  ASSERT_EQ(escapes.size(), 1u);
  EXPECT_EQ(escapes[0].rfind("DrvEscape 122 in=2104", 0), 0u) << escapes[0];
  EndDoc(dc);
  DeleteDC(dc);
}

}  // namespace ztaee130_test

// ZTAEE130 as built, loaded by the stand-in loader from the driver folder:
// its twelve exports resolve (the build checks that it exports nothing
// else); process attach creates the two cache locks; a request that leaves
// a context and a description cached leaves nothing once the DLL is
// unloaded, whose detach frees them. The stand-in spooler reaches it: a
// printer added gets its default DEVMODE, DeviceCapabilitiesW lists the
// sample's papers, and a document started through the printing host hands
// the rendering DLL the job texts. Every entry that takes a caller's
// DEVMODE reads it only within its dmSize + dmDriverExtra: DEVMODEs of
// every short size, each in a buffer of exactly its bytes (the sanitizer
// build sees a read past one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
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

// A caller's DEVMODE in a buffer of exactly dmSize + dmDriverExtra bytes
// (never less than the header fields up to dmDriverExtra, which tell its
// size), handed to each entry that takes one: the document properties
// without a prompt, the conversions, the device capabilities that merge
// it and the print query. Each answers as for any DEVMODE it can use or
// refuses, and none reads past the buffer.
TEST(Ztaee130, CallersDevmodesOfEveryShortSize) {
  standin::TempWorld world;
  standin::SetCurrentUser("admin", true);
  std::u16string path = standin::DriverFolder() + u"ZTAEE130.DLL";
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE130.DLL", path));
  HANDLE printer = sampleprinter::InstallSamplePrinter();
  ASSERT_NE(printer, nullptr);
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  auto properties = reinterpret_cast<PFN_DrvDocumentProperties>(GetProcAddress(module, "DrvDocumentProperties"));
  auto convert = reinterpret_cast<PFN_DrvConvertDevMode>(GetProcAddress(module, "DrvConvertDevMode"));
  auto capabilities = reinterpret_cast<PFN_DrvDeviceCapabilities>(GetProcAddress(module, "DrvDeviceCapabilities"));
  auto query = reinterpret_cast<PFN_DevQueryPrintEx>(GetProcAddress(module, "DevQueryPrintEx"));
  ASSERT_TRUE(properties != nullptr && convert != nullptr && capabilities != nullptr && query != nullptr);

  std::u16string name = u"Sample Printer";
  const size_t whole = GetDevmodeSize();
  std::vector<BYTE> own(whole, 0);
  ASSERT_EQ(properties(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(own.data()), nullptr,
                       DM_OUT_BUFFER),
            1);
  DEVMODEW head;
  std::memcpy(&head, own.data(), sizeof head);
  const uint16_t sizes[][2] = {{0, 0}, {72, 0}, {76, 0}, {84, 0}, {219, 0}, {220, 0}, {head.dmSize, head.dmDriverExtra}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size[0]);
    const size_t bytes = std::max<size_t>(offsetof(DEVMODEW, dmFields), size_t{size[0]} + size[1]);
    // Every field the caller states asks for something: collation, a
    // custom size, a paper and a form.
    DEVMODEW fields = head;
    fields.dmFields |= DM_COLLATE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PAPERSIZE | DM_FORMNAME;
    fields.dmCollate = DMCOLLATE_TRUE;
    fields.dmSize = size[0];
    fields.dmDriverExtra = size[1];
    std::vector<BYTE> full = own;
    std::memcpy(full.data(), &fields, sizeof fields);
    auto exact = std::make_unique<BYTE[]>(bytes);
    std::memcpy(exact.get(), full.data(), bytes);
    auto* in = reinterpret_cast<DEVMODEW*>(exact.get());

    std::vector<BYTE> out(whole, 0);
    auto* outDevmode = reinterpret_cast<DEVMODEW*>(out.data());
    properties(nullptr, printer, name.data(), outDevmode, in, DM_IN_BUFFER | DM_OUT_BUFFER);
    properties(nullptr, printer, name.data(), outDevmode, in, DM_IN_BUFFER | DM_OUT_BUFFER | DM_UPDATE);
    properties(nullptr, printer, name.data(), outDevmode, in, DM_IN_BUFFER | DM_COPY);

    for (DWORD mode : {CDM_CONVERT, CDM_CONVERT351}) {
      std::fill(out.begin(), out.end(), 0);
      std::memcpy(out.data(), own.data(), whole);
      LONG room = static_cast<LONG>(whole);
      convert(name.data(), in, outDevmode, &room, mode);
    }

    for (WORD capability : {DC_PAPERS, DC_BINS, DC_ENUMRESOLUTIONS, DC_COLLATE, DC_MEDIATYPES, DC_NUP}) {
      capabilities(printer, name.data(), capability, nullptr, in);
    }

    DEVQUERYPRINT_INFO info = {};
    info.cbSize = sizeof info;
    info.Level = 1;
    info.hPrinter = printer;
    info.pDevMode = in;
    EXPECT_TRUE(query(&info));
  }
  EXPECT_TRUE(FreeLibrary(module));
  ClosePrinter(printer);
}

}  // namespace ztaee130_test

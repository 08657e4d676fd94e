// The sample printer for tests that open settings contexts: a printer of
// the stand-in spooler whose driver names the sample model's data file, so
// that contexts of kinds 0 to 3 get the real compiled description.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "context/context.h"
#include "library/context_open.h"
#include "description/description_list.h"
#include "description/description_loader.h"
#include "context/model.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/world_template.h"
#include "win/spool.h"

namespace sampleprinter {

// Installs in the current world the sample data file in the driver folder,
// a driver that names it and a printer of that driver; returns an open
// handle of the printer (the caller closes it), or null.
inline HANDLE InstallSamplePrinter(const std::u16string& printerName = u"Sample Printer",
                                   const std::u16string& driverName = u"ZANTO Aurel C3140 TPLX") {
  std::filesystem::path folder = standin::HostPathOf(standin::DriverFolder());
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", folder / "ZTAEE1.XPD",
                             std::filesystem::copy_options::overwrite_existing);
  standin::DriverSetup driver;
  driver.name = driverName;
  driver.driverFile = u"ZTAEE100.DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = u"ZTAEE1.XPD";
  standin::PrinterSetup printer;
  printer.name = printerName;
  printer.driver = driverName;
  std::u16string name = printerName;
  HANDLE handle = nullptr;
  if (!standin::AddDriver(driver) || !standin::AddPrinter(printer) || !OpenPrinterW(name.data(), &handle, nullptr))
    return nullptr;
  return handle;
}

// Opens the sample printer of the current world; null when it is missing.
inline HANDLE OpenSamplePrinter() {
  std::u16string name = u"Sample Printer";
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, nullptr)) return nullptr;
  return handle;
}

// Loads the printer's description into the process-wide list (without the
// named mutex), so that a test that counts allocations afterwards does not
// count the image.
inline void LoadSampleDescription(HANDLE printer) {
  ModelRecord model = *GetModelRecord();
  auto work = std::make_unique<ContextWorkArea>();
  SettingsContext context = {};
  context.printer = printer;
  context.printer2 = printer;
  context.model = &model;
  context.work = work.get();
  LoadDescription(&context);
}

// Puts the sample printer into the current world by copying this test
// program's template of it (made on first use: the printer installed and
// its description's cache written), when the world has no driver or
// printer yet; returns an open handle of it, or null when that cannot be
// done (the caller installs instead). TPLX_NO_WORLD_TEMPLATE set in the
// environment installs in every world, to compare a test against that.
inline HANDLE CopySamplePrinter() {
  if (std::getenv("TPLX_NO_WORLD_TEMPLATE") != nullptr) return nullptr;
  std::string root = standin::CurrentWorldRoot();
  std::error_code ec;
  for (const char* folder : {"/spool/drivers", "/spool/printers"}) {
    if (!std::filesystem::is_empty(root + folder, ec) || ec) return nullptr;
  }
  const std::string data = TPLX_SOURCE_DIR "/data/ZTAEE1.XPD";
  std::string source = worldtemplate::TemplateFolder("sample-printer", {data}, [] {
    // The child starts with the parent's list; the cache is written only
    // by a compile.
    FreeAllDescriptions();
    HANDLE printer = InstallSamplePrinter();
    if (printer == nullptr) return false;
    LoadSampleDescription(printer);
    ClosePrinter(printer);
    return true;
  });
  if (source.empty() || !worldtemplate::CopyWorld(source, root)) return nullptr;
  return OpenSamplePrinter();
}

// The sample printer of the current world, put there on first use in the
// world (copied from the template, or installed); its handle stays open
// for the life of the process. Its
// description is in the process-wide list on return; the list is freed at
// exit, as the library's process detach would, so that no block of it is
// left for the leak check.
inline HANDLE SamplePrinter() {
  static const bool freedAtExit = std::atexit([] { FreeAllDescriptions(); }) == 0;
  (void)freedAtExit;
  static std::map<std::string, HANDLE> printers;
  HANDLE& printer = printers[standin::CurrentWorldRoot()];
  if (printer == nullptr) printer = CopySamplePrinter();
  if (printer == nullptr) printer = InstallSamplePrinter();
  LoadSampleDescription(printer);
  return printer;
}

// A test suite on a world of its own, with a settings context opened on the
// sample printer before each test and released after it.
class SampleContextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world_ = new standin::TempWorld(); }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    HANDLE printer = SamplePrinter();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    if (context_ != nullptr) ReleaseSettingsContext(context_, kCloseFree);
  }

  inline static standin::TempWorld* world_ = nullptr;
  SettingsContext* context_ = nullptr;
};

}  // namespace sampleprinter

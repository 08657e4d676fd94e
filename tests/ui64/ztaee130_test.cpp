// ZTAEE130 as built, loaded by the stand-in loader from the driver folder:
// its six exports resolve (the build checks that it exports nothing else);
// process attach creates the two cache locks; a request that leaves a
// context and a description cached leaves nothing once the DLL is
// unloaded, whose detach frees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/settings_image.h"
#include "standin/core.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/driver_ui.h"
#include "win/loader.h"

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
                           "DrvAdvancedDocumentProperties", "PrinterProperties"}) {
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

}  // namespace ztaee130_test

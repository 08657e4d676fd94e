// ZTAEE130 as built: the stand-in loader loads it from the driver folder
// under its Windows name and frees it; it exports nothing yet.
#include <gtest/gtest.h>

#include <string>

#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/loader.h"

namespace {

TEST(Ztaee130, LoadsFromTheDriverFolderAndFrees) {
  standin::TempWorld world;
  std::u16string path = standin::DriverFolder() + u"\\ZTAEE130.DLL";
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE130.DLL", path));
  standin::ResetModuleCounts();
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "CreateSettingsContext"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(standin::LoadCount(u"ZTAEE130.DLL"), 1);
  EXPECT_EQ(standin::FreeCount(u"ZTAEE130.DLL"), 1);
}

}  // namespace

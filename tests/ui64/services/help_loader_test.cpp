// The help services on the sample printer:
// - The help-named module: "HelpFileName" x.chm loads x.dll from the
//   driver folder once; its string 15000 is read, a missing string gives
//   0 and an empty buffer, and no help file name gives no module.
// - The help file's language comes from the driver's help file, not from
//   "HelpFileName"; a help path without a folder gives 1 and "us".
// - HTML Help: the call reaches the control's entry by ordinal; with the
//   registry's control (hhctrl.ocx of the system folder) missing the first call answers
//   0, and no later call loads anything (checked in a fresh child process,
//   since the state is kept for the process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/ui_services_fixture.h"
#include "system/languages.h"
#include "ui64/services/help_loader.h"
#include "win/spool.h"

namespace help_loader_test {

constexpr char kNoModule[] = "";
using HelpLoaderTest = uiservices::UiServicesTest<kNoModule>;

void SetHelpFileName(HANDLE printer, const char16_t* name) {
  DeletePrinterDataW(printer, u"HelpFileName");
  if (name == nullptr) return;
  std::u16string text = name;
  SetPrinterDataW(printer, u"HelpFileName", REG_SZ, reinterpret_cast<LPBYTE>(text.data()),
                  static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

// Gives the sample driver the help file `helpFile` (a name in its folder;
// empty for none).
bool SetDriverHelpFile(const std::u16string& helpFile) {
  for (standin::DriverSetup driver : standin::InstalledDrivers()) {
    if (driver.configFile != u"ZTAEE130.DLL") continue;
    driver.helpFile = helpFile;
    return standin::AddDriver(driver);
  }
  return false;
}

TEST_F(HelpLoaderTest, HelpNamedModuleAndItsStrings) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE1US.DLL",
                                     standin::DriverFolder() + u"ZTAEE1US.DLL"));
  SetHelpFileName(printer_, u"ZTAEE1US.chm");
  standin::ResetModuleCounts();
  HMODULE module = nullptr;
  HMODULE loaded = LoadPrinterHelpModule(printer_, &module);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(module, loaded);
  EXPECT_EQ(LoadPrinterHelpModule(printer_, &module), loaded);
  EXPECT_EQ(standin::LoadCount(u"ZTAEE1US.DLL"), 1) << "loaded once into the caller's variable";

  WCHAR buffer[64] = u"old";
  const std::u16string expected = u"Bidirectional communication";
  EXPECT_EQ(LoadPrinterHelpResString(printer_, &module, 15000, buffer, 64), static_cast<int>(expected.size()));
  EXPECT_EQ(std::u16string(buffer), expected);
  std::char_traits<char16_t>::copy(buffer, u"old", 4);
  EXPECT_EQ(LoadPrinterHelpResString(printer_, &module, 14999, buffer, 64), 0);
  EXPECT_EQ(buffer[0], 0);
  FreeModuleIfLoaded(module);
  FreeModuleIfLoaded(nullptr);

  SetHelpFileName(printer_, nullptr);
  HMODULE none = nullptr;
  std::char_traits<char16_t>::copy(buffer, u"old", 4);
  EXPECT_EQ(LoadPrinterHelpResString(printer_, &none, 15000, buffer, 64), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(HelpLoaderTest, LanguageOfTheDriversHelpFile) {
  SetHelpFileName(printer_, u"ZTAEE1US.chm");
  ASSERT_TRUE(SetDriverHelpFile(u"ZTAEE1JP.CHM"));
  EXPECT_EQ(GetHelpFileLanguageId(context_), GetLanguageIdFromFileName(u"ZTAEE1JP.CHM"));
  EXPECT_NE(GetHelpFileLanguageId(context_), 1);
  EXPECT_EQ(std::u16string(GetHelpFileLanguageCode(context_)), u"jp");
  EXPECT_EQ(std::u16string(GetHelpLanguageCode(context_)), u"us") << "the printer data names a US file";

  ASSERT_TRUE(SetDriverHelpFile(u""));
  EXPECT_EQ(GetHelpFileLanguageId(context_), 1);
  EXPECT_EQ(std::u16string(GetHelpFileLanguageCode(context_)), u"us");
  SetHelpFileName(printer_, nullptr);
}

TEST_F(HelpLoaderTest, HtmlHelpThroughTheControl) {
  standin::ClearMessageBoxJournal();
  EXPECT_EQ(CallHtmlHelp(nullptr, u"C:\\help.chm", HH_DISPLAY_TOPIC, 0), 0);
  auto journal = standin::HelpJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_TRUE(journal[0].viewer);
  EXPECT_EQ(journal[0].file, u"C:\\help.chm");
  EXPECT_EQ(journal[0].command, HH_DISPLAY_TOPIC);
}

TEST_F(HelpLoaderTest, MissingControlIsRememberedForTheProcess) {
  // A fresh process: the HTML Help state of this one is already settled.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The registry names hhctrl.ocx of the system folder: both ways
        // fail while the module is missing.
        standin::SetModuleMissing("hhctrl.ocx", true);
        standin::ResetModuleCounts();
        bool firstFails = CallHtmlHelp(nullptr, u"C:\\help.chm", HH_DISPLAY_TOPIC, 0) == 0;
        standin::SetModuleMissing("hhctrl.ocx", false);
        bool laterFails = CallHtmlHelp(nullptr, u"C:\\help.chm", HH_DISPLAY_TOPIC, 0) == 0;
        bool noLoad = standin::LoadCount(u"hhctrl.ocx") == 0 && standin::HelpJournal().empty();
        std::exit(firstFails && laterFails && noLoad ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace help_loader_test

// Printer names, driver paths and the common resource module:
// - Names from the spooler (table): a name shorter than the buffer is
//   copied, one of exactly the buffer size is not, a failing spooler call
//   leaves the buffer; the driver name falls back to "US".
// - Paths: a driver ini name with a drive letter is used unchanged, else
//   it lands in the driver folder; the installer ini, the settings ini of
//   the working folder; the help file from HelpFileName, else the resource
//   DLL's path ending in chm (HTML Help model) or hlp; the common module's
//   path ends in "C1XX.DLL".
// - The common module is loaded once per context, tried again after a
//   failure and freed with the context.
// - A section name "A[B]" is used as "A,B,"; this DLL's normaliser changes
//   every bracket in place and nothing else; the static switches;
//   RunServerSync answers 0 for a function other than 0 and 7.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "context/context.h"
#include "context/context_cache.h"
#include "context/model.h"
#include "description/description_list.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "context/model_functions.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "ui64/services/driver_paths.h"
#include "ui64/entry/server_sync.h"
#include "ui64/entry/interface_context.h"
#include "win/spool.h"

namespace {

constexpr uint16_t kPathsFlags = 0x300;

class DriverPathsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new standin::TempWorld();
    standin::SetCurrentUser("admin", true);
    ClosePrinter(sampleprinter::InstallSamplePrinter(u"Printer P"));
    WCHAR name[] = u"Printer P";
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(name, &printer_, &defaults);
  }
  static void TearDownTestSuite() {
    PurgeContextCache(1);
    FreeAllDescriptions();
    ClosePrinter(printer_);
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(printer_, nullptr);
    context_ = OpenPrinterContextEx(printer_, printer_, nullptr, kPathsFlags, kModeSheets);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { CloseSettingsContextEx(context_, kCloseFree); }

  static std::u16string DriverFolder() {
    WCHAR folder[MAX_PATH] = {};
    GetDriverFolderOfPrinter(printer_, folder);
    return folder;
  }

  inline static standin::TempWorld* world_ = nullptr;
  inline static HANDLE printer_ = nullptr;
  SettingsContext* context_ = nullptr;
};

TEST_F(DriverPathsTest, NamesFromTheSpooler) {
  struct Case {
    const char* name;
    bool goodHandle;
    uint32_t size;
    std::u16string expected;
  };
  const Case cases[] = {
      {"shorter than the buffer", true, 10, u"Printer P"},
      {"exactly the buffer size", true, 9, u"kept"},
      {"spooler call fails", false, 64, u"kept"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[64] = u"kept";
    EXPECT_EQ(GetSpoolerPrinterName(c.goodHandle ? printer_ : nullptr, buffer, c.size), buffer) << c.name;
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.name;
    PRINTER_INFO_2W info = {};
    WCHAR name[] = u"Printer P";
    info.pPrinterName = c.goodHandle ? name : nullptr;
    WCHAR fromInfo[64] = u"kept";
    GetPrinterNameFromInfo(nullptr, fromInfo, c.size, &info);
    EXPECT_EQ(std::u16string(fromInfo), c.expected) << c.name;
  }
  EXPECT_EQ(GetSpoolerPrinterName(printer_, nullptr, 10), nullptr);

  WCHAR driver[64] = {};
  GetDriverNameForPrinter(printer_, driver, 64);
  EXPECT_EQ(std::u16string(driver), u"ZANTO Aurel C3140 TPLX");
  WCHAR fallback[64] = {};
  GetDriverNameForPrinter(nullptr, fallback, 64);
  EXPECT_EQ(std::u16string(fallback), u"US");
}

TEST_F(DriverPathsTest, DriverFolderFiles) {
  WCHAR path[MAX_PATH] = {};
  EXPECT_EQ(std::u16string(GetDriverDataPath(printer_, path, MAX_PATH)), DriverFolder() + u"ZTAEE172.ini");
  EXPECT_EQ(std::u16string(BuildDriverFileOrPath(printer_, u"D:\\drv\\ZTAEE172.ini", path, MAX_PATH)),
            u"D:\\drv\\ZTAEE172.ini");
  EXPECT_EQ(std::u16string(BuildDriverFileOrPath(printer_, u"ZTAEE172.ini", path, 8)), u"");
  EXPECT_EQ(std::u16string(GetDriverFolderFile(context_)), DriverFolder() + u"ZTINST.INI");
  EXPECT_EQ(std::u16string(GetDriverFolderPath(printer_, path, u"TPLXPLUG.ini")), DriverFolder() + u"TPLXPLUG.ini");

  WCHAR workFolder[MAX_PATH] = {};
  ASSERT_GT(GetWorkFolderForPrinter(workFolder, MAX_PATH, printer_), 0u);
  EXPECT_EQ(BuildInstallIniPath(path, nullptr, 0, printer_, nullptr), 1);
  EXPECT_EQ(std::u16string(path), std::u16string(workFolder) + u"\\ZTAEE170.ini");
}

TEST_F(DriverPathsTest, HelpFilePath) {
  std::u16string resource = GetResourceDllPath(context_);
  ASSERT_GT(resource.size(), 3u);
  std::u16string stem = resource.substr(0, resource.size() - 3);
  struct Case {
    const char* name;
    const char16_t* helpFileName;  // printer data; null: none
    uint64_t flagWord;
    std::u16string expected;
  };
  const Case cases[] = {
      {"HelpFileName given", u"ZTAEE1GM.CHM", 1, DriverFolder() + u"ZTAEE1GM.CHM"},
      {"HTML Help model", nullptr, 1, stem + u"chm"},
      {"WinHelp model", nullptr, 0, stem + u"hlp"},
  };
  for (const Case& c : cases) {
    DeletePrinterDataW(printer_, u"HelpFileName");
    if (c.helpFileName != nullptr) {
      std::u16string name = c.helpFileName;
      SetPrinterDataW(printer_, u"HelpFileName", REG_SZ, reinterpret_cast<LPBYTE>(name.data()),
                      static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)));
    }
    context_->model->fields[kModelFlagWord].number = c.flagWord;
    EXPECT_EQ(std::u16string(BuildHelpFilePath(context_)), c.expected) << c.name;
  }
  DeletePrinterDataW(printer_, u"HelpFileName");
}

TEST_F(DriverPathsTest, CommonResourceModuleLoadsOnceAndRetriesAfterAFailure) {
  std::u16string path = BuildCommonResourceDllPath(context_);
  EXPECT_EQ(path, DriverFolder() + u"ZTAEC1XX.DLL");
  standin::ResetModuleCounts();
  EXPECT_EQ(LoadResourceModule(context_), nullptr);
  EXPECT_EQ(context_->secondModule, nullptr);

  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE130.DLL", path));
  HMODULE module = LoadResourceModule(context_);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadResourceModule(context_), module);
  EXPECT_EQ(standin::LoadCount(u"ZTAEC1XX.DLL"), 1);
  CloseSettingsContextEx(context_, kCloseFree);
  context_ = nullptr;
  EXPECT_EQ(standin::FreeCount(u"ZTAEC1XX.DLL"), 1);
  std::filesystem::remove(standin::HostPathOf(path));
}

TEST_F(DriverPathsTest, BracketsInSectionNamesBecomeCommas) {
  std::u16string file = DriverFolder() + u"SECTIONS.INI";
  ASSERT_EQ(WriteIniString(u"A[B]", u"Key", u"1", file.c_str()), 1);
  std::ifstream in(standin::HostPathOf(file), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[A,B,]"), std::string::npos) << text.str();
  EXPECT_EQ(ReadIniInt(u"A[B]", u"Key", 0, file.c_str()), 1);
}

TEST_F(DriverPathsTest, ReplaceBracketsWithCommasInPlace) {
  struct Case {
    const char* name;
    const char16_t* text;
    const char16_t* replaced;
  } cases[] = {
      {"both brackets", u"Office [2nd floor]", u"Office ,2nd floor,"},
      {"brackets only", u"[]][", u",,,,"},
      {"no bracket", u"TPLX Sample", u"TPLX Sample"},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string text(c.text);
    EXPECT_EQ(ReplaceBracketsWithCommas(text.data()), text.data());
    EXPECT_EQ(text, std::u16string(c.replaced)) << c.name;
  }
  EXPECT_EQ(ReplaceBracketsWithCommas(nullptr), nullptr);
}

TEST_F(DriverPathsTest, SwitchesAndServerSync) {
  const std::pair<uint32_t, int> switches[] = {{0, 0}, {1, 1}, {2, 0}, {8, 0}, {9, 0}};
  for (const auto& [number, on] : switches) EXPECT_EQ(IsDriverSwitchOn(number), on) << number;
  OverrideModelFunction(3, 1);
  EXPECT_EQ(RunServerSync(3, nullptr, context_), 0);
  OverrideModelFunction(3, -1);
  OverrideModelFunction(kServerSyncBasic, 0);
  EXPECT_EQ(RunServerSync(kServerSyncBasic, nullptr, context_), 0);
  OverrideModelFunction(kServerSyncBasic, -1);
}

}  // namespace

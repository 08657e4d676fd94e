// The toolbar plug-in's page on the printer-properties sheet, with the
// stand-in plug-in of tests/outside/doubles/tbui_plugin.cpp installed in
// the driver folder and a page callback of the test's own:
// - Listed in printer data but not in the driver folder's list: nothing is
//   loaded and no page is added.
// - Listed in both: the callback gets the sheet, function 0 and the
//   plug-in's page, made from a 40-byte request whose words 34 and 36 are
//   17 and 1; destroying the sheet destroys the instance, disposes the
//   interface and frees the module once.
// - ZCapability is stored as a REG_DWORD.
#include "ui64/services/toolbar_plugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "outside/ui_plugins.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/ui_services_fixture.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace toolbar_plugin_test {

constexpr char kNoModule[] = "";
constexpr char16_t kPluginFile[] = u"tbui.dll";
HANDLE const kSheet = reinterpret_cast<HANDLE>(0x5e37);
constexpr LPARAM kDoublePage = 0x9a6e;

struct PageCall {
  HANDLE sheet;
  uint32_t function;
  LPARAM page;
};
std::vector<PageCall> gPageCalls;

LONG_PTR RecordPage(HANDLE sheet, uint32_t function, LPARAM page, LPARAM result) {
  gPageCalls.push_back({sheet, function, page});
  *reinterpret_cast<uint32_t*>(result) = 1;
  return 1;
}

class ToolbarPlugin : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    logPath_ = world_->root() + "/tbui.log";
    setenv("TBUI_LOG", logPath_.c_str(), 1);
    std::filesystem::remove(logPath_);
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libtbui_double.so",
                                       standin::DriverFolder() + u"plugins\\" + kPluginFile));
    // The printer's data lists the plug-in.
    uint32_t count = 1;
    SetPrinterDataW(printer_, kPluginIdCountValue, REG_DWORD, reinterpret_cast<LPBYTE>(&count), sizeof count);
    std::u16string id = kGroundPatternPluginIdW;
    SetPrinterDataW(printer_, u"PluginID0", REG_SZ, reinterpret_cast<LPBYTE>(id.data()),
                    static_cast<DWORD>((id.size() + 1) * 2));
    WritePluginFile("");
    gPageCalls.clear();
    standin::ResetModuleCounts();
    SetSheetPageCallback(context_, RecordPage, kSheet);
  }
  void TearDown() override {
    DeletePrinterDataW(printer_, kPluginIdCountValue);
    DeletePrinterDataW(printer_, u"PluginID0");
    WritePluginFile("");
    unsetenv("TBUI_LOG");
    UiServicesTest::TearDown();
  }

  static void WritePluginFile(const std::string& text) {
    std::ofstream(standin::HostPathOf(standin::DriverFolder() + u"TPLXPLUG.ini"), std::ios::binary | std::ios::trunc)
        << text;
  }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream file(logPath_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  std::string logPath_;
};

TEST_F(ToolbarPlugin, NotInTheDriverFolderListIsNotLoaded) {
  EXPECT_EQ(LoadToolbarPlugin(context_), 0);
  EXPECT_EQ(standin::LoadCount(kPluginFile), 0);
  EXPECT_TRUE(gPageCalls.empty());
  EXPECT_TRUE(Log().empty());
  UnloadToolbarPlugin(context_);
  EXPECT_EQ(standin::FreeCount(kPluginFile), 0);
}

TEST_F(ToolbarPlugin, PageAddedAndFreedWithTheSheet) {
  WritePluginFile(std::string("[DalvoUI]\r\nCount=1\r\nPluginID0=") + kGroundPatternPluginIdA + "\r\n[" +
                  kGroundPatternPluginIdA + "]\r\nInstallPath=plugins\\tbui.dll\r\n");
  EXPECT_EQ(LoadToolbarPlugin(context_), 1);
  ASSERT_EQ(gPageCalls.size(), 1u);
  EXPECT_EQ(gPageCalls[0].sheet, kSheet);
  EXPECT_EQ(gPageCalls[0].function, kSheetAddPageHandle);
  EXPECT_EQ(gPageCalls[0].page, kDoublePage);
  EXPECT_EQ(Log(), (std::vector<std::string>{"GetInterface 256", "Create", "CreatePage 40 17 1 Printer U"}));
  EXPECT_EQ(standin::FreeCount(kPluginFile), 0);

  UnloadToolbarPlugin(context_);
  UnloadToolbarPlugin(context_);
  EXPECT_EQ(Log(), (std::vector<std::string>{"GetInterface 256", "Create", "CreatePage 40 17 1 Printer U", "Destroy",
                                             "Dispose"}));
  EXPECT_EQ(standin::LoadCount(kPluginFile), 1);
  EXPECT_EQ(standin::FreeCount(kPluginFile), 1);
}

TEST_F(ToolbarPlugin, ZCapabilityIsADword) {
  uint32_t value = 1;
  EXPECT_TRUE(WriteZCapability(printer_, &value, context_));
  EXPECT_FALSE(WriteZCapability(printer_, nullptr, context_));
  DWORD type = 0;
  DWORD needed = 0;
  uint32_t stored = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, kZCapabilityValue, &type, reinterpret_cast<LPBYTE>(&stored), sizeof stored,
                            &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(stored, 1u);
  DeletePrinterDataW(printer_, kZCapabilityValue);
}

}  // namespace toolbar_plugin_test

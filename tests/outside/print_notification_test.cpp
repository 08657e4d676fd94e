// Print notification through ZMPNInf.dll (the test double installed in the
// system folder).
//  - Capability bits into items 562 and 563, value bits into 530 and 531;
//    flag bit 0 keeps 530 and 531; a failing value call changes nothing.
//  - A missing DLL or a failing capability call clears 562 and 563.
//  - The DLL receives the printer name in ANSI.
//  - Once loaded, the DLL is known to have been loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "items/items.h"
#include "outside/print_notification.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/files.h"

namespace {

class PrintNotification : public sampleprinter::SampleContextTest {
 protected:
  static std::u16string DllPath() {
    WCHAR folder[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return std::u16string(folder, n) + u"\\ZMPNInf.dll";
  }
  void Install() {
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzmpninf_double.so", DllPath()));
  }
  void TearDown() override {
    for (const char* name : {"ZMPNINF_CAPS", "ZMPNINF_VALUE", "ZMPNINF_CAPS_RESULT", "ZMPNINF_VALUE_RESULT"}) {
      unsetenv(name);
    }
    SampleContextTest::TearDown();
  }
  void SetItems(uint32_t value) {
    for (uint16_t id : {530, 531, 562, 563}) SetItemValue(context_, id, value);
  }
  std::string Items() {
    std::string s;
    for (uint16_t id : {562, 563, 530, 531}) s += std::to_string(GetItemValue(context_, id));
    return s;
  }
};

TEST_F(PrintNotification, ItemsFromTheDllAnswers) {
  Install();
  LoadPrintNotificationItems(context_, 0);
  EXPECT_EQ(IsPrintNotificationDllLoaded(), 1);
  struct Case {
    const char* name;
    const char* caps;
    const char* capsResult;
    const char* value;
    const char* valueResult;
    uint32_t flags;
    const char* items;  // 562 563 530 531, all 1 before
  } cases[] = {
      {"capability word 2", "2", "0", "3", "0", 0, "0111"},
      {"both supported, notices off", "3", "0", "0", "0", 0, "1100"},
      {"flag bit 0 keeps the notices", "1", "0", "0", "0", kNotificationSupportOnly, "1011"},
      {"failing value call", "3", "0", "0", "5", 0, "1111"},
      {"failing capability call", "3", "1", "0", "0", 0, "0011"},
  };
  for (const Case& c : cases) {
    setenv("ZMPNINF_CAPS", c.caps, 1);
    setenv("ZMPNINF_CAPS_RESULT", c.capsResult, 1);
    setenv("ZMPNINF_VALUE", c.value, 1);
    setenv("ZMPNINF_VALUE_RESULT", c.valueResult, 1);
    SetItems(1);
    LoadPrintNotificationItems(context_, c.flags);
    EXPECT_EQ(Items(), c.items) << c.name;
  }
  const char* seen = std::getenv("ZMPNINF_SEEN_NAME");
  ASSERT_NE(seen, nullptr);
  EXPECT_STREQ(seen, "Sample Printer");
}

TEST_F(PrintNotification, MissingDllClearsTheSupportItems) {
  std::filesystem::remove(standin::HostPathOf(DllPath()));
  SetItems(1);
  LoadPrintNotificationItems(context_, 0);
  EXPECT_EQ(Items(), "0011");
}

}  // namespace

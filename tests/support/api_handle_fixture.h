// A TPLXDrv handle of the sample printer built inside the test process
// (the DLL's objects linked in): a world per suite, the process-wide
// versions at their load state and a driver ini declaring `declared`
// before each test, the handle released after it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "exclude/frame/api_enable.h"
#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "exclude/support/handle_tables.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "exclude/support/tplx_api.h"

namespace apihandle {

constexpr char kPrinter[] = "Sample Printer";

// Writes the driver ini of the driver folder ("" removes it).
inline void WriteDriverIni(const std::string& text) {
  std::filesystem::path path = standin::HostPathOf(standin::DriverFolder() + u"\\ZTAEE172.ini");
  if (text.empty()) {
    std::filesystem::remove(path);
    return;
  }
  std::ofstream(path) << text;
}

class ApiHandleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world_ = new standin::TempWorld(); }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    sampleprinter::SamplePrinter();
    WriteDriverIni("[TPLXAPI]\nTPLXAPIVer=19\nTPLXAPIFunc1=1024\n");
    SetApiVersions(kApiVersionDefault, kApiVersionMax);
    handle_ = EnableApiHandle(kPrinter);
    ASSERT_NE(handle_, 0u);
    context_ = FindApiContext(handle_);
    ASSERT_NE(context_, nullptr);
    InitClientVersion(1, kApiVersionMax);
  }
  void TearDown() override {
    ReleaseApiContext(UnregisterApiHandle(handle_));
    WriteDriverIni("");
    SetApiVersions(kApiVersionDefault, kApiVersionMax);
  }

  inline static standin::TempWorld* world_ = nullptr;
  uint32_t handle_ = 0;
  SettingsContext* context_ = nullptr;
};

}  // namespace apihandle

// A world for the printing tests: the recording stub rendering DLL (and,
// when asked, the stub interface DLL with the document events) or the
// sample model's own rendering DLL, the package's output module and the
// sample data file in the driver folder, a driver of the sample model's
// name that uses them, and the printer "Stub". The stubs' ini file and
// journal are reached from here.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standin/engine.h"
#include "standin/loader.h"
#include "standin/printer.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "stub_driver.h"
#include "win/windows.h"

namespace printtest {

inline const std::u16string kPrinter = u"Stub";

// The rendering DLL of the world's driver.
enum class Renderer { kStub, kSampleModel };

class PrintWorld {
 public:
  explicit PrintWorld(bool documentEvents = false, Renderer renderer = Renderer::kStub) {
    std::u16string folder = standin::DriverFolder();
    std::string bin = TPLX_BIN_DIR;
    const char16_t* rendering = renderer == Renderer::kStub ? u"STUBDRV.DLL" : u"ZTAEE100.DLL";
    std::string renderingFile = renderer == Renderer::kStub ? "/libtplxprint_stub_driver.so" : "/ZTAEE100.DLL";
    EXPECT_TRUE(standin::InstallModule(bin + renderingFile, folder + rendering));
    if (documentEvents) {
      EXPECT_TRUE(standin::InstallModule(bin + "/libtplxprint_stub_ui.so", folder + u"STUBUI.DLL"));
    }
    EXPECT_TRUE(standin::InstallModule(bin + "/ZTAEC124.DLL", folder + u"ZTAEC124.DLL"));
    std::filesystem::copy_file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD",
                               standin::HostPathOf(folder + u"ZTAEE1.XPD"),
                               std::filesystem::copy_options::overwrite_existing);
    standin::DriverSetup driver;
    driver.name = u"ZANTO Aurel C2110 TPLX";
    driver.driverFile = rendering;
    driver.configFile = u"STUBUI.DLL";
    driver.dataFile = u"ZTAEE1.XPD";
    EXPECT_TRUE(standin::AddDriver(driver));
    standin::PrinterSetup printer;
    printer.name = kPrinter;
    printer.driver = driver.name;
    EXPECT_TRUE(standin::AddPrinter(printer));
    standin::ClearPrinterTrace();
  }

  const std::string& root() const { return world_.root(); }

  // A key of the stubs' ini file.
  void Set(const char16_t* key, const std::u16string& value) {
    CreateDirectoryW(u"C:\\stub", nullptr);
    EXPECT_TRUE(WritePrivateProfileStringW(stubdriver::kSection, key, value.c_str(), stubdriver::kConfigPath));
  }

  // The stubs' journal, one call a line.
  std::vector<std::string> StubCalls() const { return Lines(ReadFile(u"C:\\stub\\calls.log")); }
  void ClearStubCalls() const { std::filesystem::remove(standin::HostPathOf(u"C:\\stub\\calls.log")); }

  static std::string ReadFile(const std::u16string& windowsPath) {
    std::ifstream in(standin::HostPathOf(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  static std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  standin::TempWorld world_;
};

// The first word of each line (the entry point of a journal line).
inline std::vector<std::string> Names(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

// The names of the engine's calls into the driver since the last clear.
inline std::vector<std::string> TraceNames() {
  std::vector<std::string> names;
  for (const standin::PrinterCall& call : standin::PrinterTrace()) names.push_back(call.name);
  return names;
}

// The lines of the journal that begin with the name.
inline std::vector<std::string> CallsNamed(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.compare(0, name.size() + 1, name + " ") == 0 || line == name) found.push_back(line);
  }
  return found;
}

}  // namespace printtest

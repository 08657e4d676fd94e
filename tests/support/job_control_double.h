// The scripted job-control DLL (tests/outside/doubles/zanjc64.cpp)
// installed as ZANJC64.DLL in the current world's driver folder, with its
// script and call log in the world's root; the environment that names
// them is set for the life of the object.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "standin/loader.h"
#include "standin/spooler.h"

namespace jobcontroldouble {

inline const char16_t kDllName[] = u"ZANJC64.DLL";

class ScriptedJobControl {
 public:
  explicit ScriptedJobControl(const std::string& root)
      : scriptPath_(root + "/zanjc.script"), logPath_(root + "/zanjc.log") {
    setenv("ZANJC_SCRIPT", scriptPath_.c_str(), 1);
    setenv("ZANJC_LOG", logPath_.c_str(), 1);
    Script("");
    standin::SetModuleMissing("ZANJC64.DLL", false);
    EXPECT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzanjc64_double.so",
                                       standin::DriverFolder() + kDllName));
    ClearLog();
  }
  ~ScriptedJobControl() {
    standin::SetModuleMissing("ZANJC64.DLL", false);
    unsetenv("ZANJC_SCRIPT");
    unsetenv("ZANJC_LOG");
  }
  ScriptedJobControl(const ScriptedJobControl&) = delete;
  ScriptedJobControl& operator=(const ScriptedJobControl&) = delete;

  void Script(const std::string& text) { std::ofstream(scriptPath_, std::ios::trunc) << text << "\n"; }
  void ClearLog() { std::filesystem::remove(logPath_); }
  // Every call logged since the last ClearLog, in order.
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream file(logPath_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  // The logged calls that begin with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : Log()) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }

 private:
  std::string scriptPath_;
  std::string logPath_;
};

}  // namespace jobcontroldouble

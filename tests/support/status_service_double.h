// The sample printer served by the scripted status service: a
// terminal-server printer (ZT00C150.dll answering 1), the service's
// registry flags set and the scripted synchronisation DLL
// (tests/helpers/zm_service.cpp) installed as ZMBIDISS.dll and
// VODOZUZI.dll in the system folder, with its script and call log in the
// test world. The destructor takes the terminal-server DLL and the
// environment switches back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "standin/loader.h"
#include "standin/world.h"
#include "system/folders.h"
#include "system/system_queries.h"
#include "win/registry.h"

namespace statusservice {

class StatusServiceDouble {
 public:
  StatusServiceDouble(const std::string& worldRoot, const std::u16string& driverFolder) {
    scriptPath_ = worldRoot + "/zmsync.script";
    logPath_ = worldRoot + "/zmsync.log";
    serverPath_ = worldRoot + "/server";
    std::filesystem::create_directories(serverPath_);
    std::filesystem::remove(logPath_);
    setenv("ZMSYNC_SCRIPT", scriptPath_.c_str(), 1);
    setenv("ZMSYNC_LOG", logPath_.c_str(), 1);
    setenv("ZT00C150_ANSWER", "1", 1);
    terminalServerDll_ = driverFolder + u"ZT00C150.dll";
    ok_ = standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so", terminalServerDll_);
    HKEY key = nullptr;
    ok_ = ok_ && RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ZANTO\\Vantor Printer Driver", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr) == 0;
    if (key != nullptr) {
      DWORD one = 1;
      RegSetValueExW(key, u"ZMBIDI_FLG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
      RegSetValueExW(key, u"DORVEL_FLG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
      RegCloseKey(key);
    }
    WCHAR system[MAX_PATH] = {};
    ok_ = ok_ && GetSystemFolder(system, MAX_PATH, nullptr) > 0;
    for (const char16_t* name : {u"ZMBIDISS.dll", u"VODOZUZI.dll"}) {
      ok_ = ok_ && standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzm_service_double.so",
                                          std::u16string(system) + u"\\" + name);
    }
    Script("");
    ResetSystemQueryAnswers();
  }
  ~StatusServiceDouble() {
    // Without its answer the probe would take every later printer for a
    // terminal server's.
    std::filesystem::remove(standin::HostPathOf(terminalServerDll_));
    unsetenv("ZMSYNC_SCRIPT");
    unsetenv("ZMSYNC_LOG");
    unsetenv("ZT00C150_ANSWER");
    ResetSystemQueryAnswers();
  }
  StatusServiceDouble(const StatusServiceDouble&) = delete;
  StatusServiceDouble& operator=(const StatusServiceDouble&) = delete;

  // Every module and key in place.
  bool ok() const { return ok_; }
  // The script lines after the server folder (see zm_service.cpp).
  void Script(const std::string& text) {
    std::ofstream(scriptPath_, std::ios::trunc) << "server " << serverPath_ << "\n" << text << "\n";
  }
  void ClearLog() { std::filesystem::remove(logPath_); }
  // The logged calls that start with `prefix`.
  std::vector<std::string> Log(const std::string& prefix = "") const {
    std::vector<std::string> lines;
    std::ifstream file(logPath_);
    for (std::string line; std::getline(file, line);)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }

 private:
  bool ok_ = false;
  std::u16string terminalServerDll_;
  std::string scriptPath_;
  std::string logPath_;
  std::string serverPath_;
};

}  // namespace statusservice

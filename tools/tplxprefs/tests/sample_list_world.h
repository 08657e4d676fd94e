// The world of the sample printer's tests of changes of the custom-settings
// list stopped at a write or raced by another program: "TPLX Sample" in an
// English world, tplxhost prefs runs that may be stopped (SIGKILL, through
// TPLXHOST_STOP_AT_REPLACE) at their n-th replacement of a file, the
// world's files read and written by their Windows paths, and the list as
// the settings file holds it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sample_host.h"
#include "sample_preset_world.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace samplehost {

class SampleListWorldTest : public ::testing::Test {
 protected:
  void SetUp() override { AddSamplePrinter(world_.root()); }

  // Stores the custom settings A to E through the sheet, after Standard,
  // Two-sided and Handout: places 3 to 7.
  void StoreAToE() const { StoreNamed({"A", "B", "C", "D", "E"}); }

  // Stores custom settings of these names through the sheet, one run
  // each, in order after those the list holds.
  void StoreNamed(const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
      hostprocess::Outcome stored =
          Prefs({"click 2003", "key 11111 SPACE", "type 2452 \"" + name + "\"", "ok", "cancel", "ok"});
      ASSERT_EQ(stored.status, 0) << stored.output;
    }
  }

  // A prefs run; with `stopAt` above 0, stopped at that replacement of
  // `stopFile`.
  hostprocess::Outcome Prefs(const std::vector<std::string>& steps, int stopAt = 0,
                             const std::string& stopFile = kSettingsIni) const {
    std::vector<std::string> args = {"prefs", "--printer", "TPLX Sample"};
    for (const std::string& step : steps) args.insert(args.end(), {"--step", step});
    if (stopAt > 0) setenv("TPLXHOST_STOP_AT_REPLACE", (std::to_string(stopAt) + ":" + stopFile).c_str(), 1);
    hostprocess::Outcome o = hostprocess::RunProgram("tplxhost", "--root", world_.root(), args);
    unsetenv("TPLXHOST_STOP_AT_REPLACE");
    return o;
  }

  // The host file of a world path ("C:\x\y" is <root>/drives/c/x/y).
  std::string HostFile(const std::string& path) const {
    std::string file = world_.root() + "/drives/" + static_cast<char>(std::tolower(path[0]));
    for (char c : path.substr(2)) file += c == '\\' ? '/' : c;
    return file;
  }
  std::string Bytes(const std::string& path) const { return HostFileBytes(HostFile(path)); }
  void Write(const std::string& path, const std::string& bytes) const {
    std::ofstream out(HostFile(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
  }

  // A key's value in the printer's section of a world file; "<none>" when
  // absent.
  std::string Value(const std::string& path, const std::string& key) const {
    std::string text = Bytes(path);
    size_t at = text.find("[TPLX Sample]");
    if (at == std::string::npos) return "<none>";
    size_t end = text.find("\n[", at);
    at = text.find("\n" + key + "=", at);
    if (at == std::string::npos || at > end) return "<none>";
    at += key.size() + 2;
    return text.substr(at, text.find_first_of("\r\n", at) - at);
  }
  std::string ListValue(const std::string& key) const { return Value(kSettingsIni, key); }

  // The list as "name=file" entries, entry 0 first, as many as "Count"
  // says.
  std::vector<std::string> PresetList() const {
    std::vector<std::string> list;
    std::string count = ListValue("Count");
    int n = count == "<none>" ? 0 : std::stoi(count);
    for (int i = 0; i < n; ++i) {
      std::string key = "PresetList" + std::to_string(i);
      list.push_back(ListValue(key + "Name") + "=" + ListValue(key));
    }
    return list;
  }

  // The list as a later open of Manage leaves it, Manage and the sheet
  // closed with Cancel.
  std::vector<std::string> ListAfterManage() const {
    hostprocess::Outcome o = Prefs({"click 2002", "cancel", "cancel"});
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    return PresetList();
  }

  standin::TempWorld world_;
};

}  // namespace samplehost

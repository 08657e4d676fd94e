// tplxhost prefs on the sample printer "TPLX Sample": Manage's Delete and
// Move up, each run stopped (SIGKILL, through TPLXHOST_STOP_AT_REPLACE) at
// its first, second, ... replacement of the settings file until a run ends
// by itself. Whatever write the program dies at, the custom-settings list
// a later open of Manage reads (names and files, in order) is the list
// before the step or the list after it: no entry lost, none on another's
// file, none listed twice. List: Standard, Two-sided, Handout, then A to E
// stored through the sheet; steps: Delete of B, Move up of D.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "sample_host.h"
#include "sample_preset_world.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace sample_list_stops_test {

using hostprocess::Outcome;
using samplehost::Has;

constexpr const char* kSettingsIni = "C:\\_tplx\\ZTAEE170.ini";
constexpr const char* kSettingsHostFile = "/drives/c/_tplx/ZTAEE170.ini";
// Runs stopped at one replacement after another end by themselves well
// before this many.
constexpr int kMostStops = 40;

class SampleListStopsTest : public ::testing::Test {
 protected:
  void SetUp() override { samplehost::AddSamplePrinter(world_.root()); }

  // A prefs run; with `stopAt` above 0, stopped at that replacement of the
  // settings file.
  Outcome Prefs(const std::vector<std::string>& steps, int stopAt = 0) const {
    std::vector<std::string> args = {"prefs", "--printer", "TPLX Sample"};
    for (const std::string& step : steps) args.insert(args.end(), {"--step", step});
    if (stopAt > 0) setenv("TPLXHOST_STOP_AT_REPLACE", (std::to_string(stopAt) + ":" + kSettingsIni).c_str(), 1);
    Outcome o = hostprocess::RunProgram("tplxhost", "--root", world_.root(), args);
    unsetenv("TPLXHOST_STOP_AT_REPLACE");
    return o;
  }

  std::string ReadSettings() const { return samplehost::HostFileBytes(world_.root() + kSettingsHostFile); }
  void WriteSettings(const std::string& text) const {
    std::ofstream out(world_.root() + kSettingsHostFile, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good());
  }

  // A key's value in the printer's section; "<none>" when absent.
  std::string Value(const std::string& key) const {
    std::string text = ReadSettings();
    size_t at = text.find("[TPLX Sample]\r\n");
    if (at == std::string::npos) return "<none>";
    size_t end = text.find("\n[", at);
    at = text.find("\n" + key + "=", at);
    if (at == std::string::npos || at > end) return "<none>";
    at += key.size() + 2;
    return text.substr(at, text.find_first_of("\r\n", at) - at);
  }

  // The list as "name=file" entries, entry 0 first, as many as "Count"
  // says.
  std::vector<std::string> PresetList() const {
    std::vector<std::string> list;
    std::string count = Value("Count");
    int n = count == "<none>" ? 0 : std::stoi(count);
    for (int i = 0; i < n; ++i) {
      std::string key = "PresetList" + std::to_string(i);
      list.push_back(Value(key + "Name") + "=" + Value(key));
    }
    return list;
  }

  // The list as a later open of Manage leaves it, Manage and the sheet
  // closed with Cancel.
  std::vector<std::string> ListAfterManage() const {
    Outcome o = Prefs({"click 2002", "cancel", "cancel"});
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    return PresetList();
  }

  standin::TempWorld world_;
};

TEST_F(SampleListStopsTest, ADeleteOrMoveStoppedAtAnyWriteLeavesTheListBeforeOrAfter) {
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    Outcome stored = Prefs({"click 2003", "key 11111 SPACE", std::string("type 2452 \"") + name + "\"", "ok",
                            "cancel", "ok"});
    ASSERT_EQ(stored.status, 0) << stored.output;
  }
  const std::vector<std::string> before = PresetList();
  ASSERT_EQ(before.size(), 8u);
  ASSERT_EQ(before[4].substr(0, 2), "B=");
  ASSERT_EQ(before[6].substr(0, 2), "D=");
  const std::string list = ReadSettings();

  std::vector<std::string> deleted = before;
  deleted.erase(deleted.begin() + 4);
  std::vector<std::string> moved = before;
  std::swap(moved[5], moved[6]);
  struct Step {
    const char* what;
    std::vector<std::string> steps;
    std::vector<std::string> after;
  } steps[] = {
      {"Delete of B", {"click 2002", "select 2139 4", "answer OK", "click 2140", "ok", "ok"}, deleted},
      {"Move up of D", {"click 2002", "select 2139 6", "click 2143", "ok", "ok"}, moved},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    bool ended = false;
    int stops = 0;
    for (int n = 1; n <= kMostStops && !ended; ++n) {
      WriteSettings(list);
      Outcome o = Prefs(step.steps, n);
      // The shell that runs the program answers 128 + the signal that
      // killed it.
      ended = o.status != 128 + SIGKILL;
      if (ended) EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
      stops += ended ? 0 : 1;
      std::vector<std::string> now = ListAfterManage();
      EXPECT_TRUE(now == before || now == step.after) << "stopped at write " << n << ":\n"
                                                       << testing::PrintToString(now);
      if (ended) EXPECT_EQ(now, step.after);
    }
    EXPECT_TRUE(ended);
    EXPECT_GE(stops, 1);
  }
}

}  // namespace sample_list_stops_test

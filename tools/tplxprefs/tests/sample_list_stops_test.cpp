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

#include <string>
#include <utility>
#include <vector>

#include "sample_list_world.h"

namespace sample_list_stops_test {

using hostprocess::Outcome;
using samplehost::Has;
using samplehost::kSettingsIni;

// Runs stopped at one replacement after another end by themselves well
// before this many.
constexpr int kMostStops = 40;

class SampleListStopsTest : public samplehost::SampleListWorldTest {};

TEST_F(SampleListStopsTest, ADeleteOrMoveStoppedAtAnyWriteLeavesTheListBeforeOrAfter) {
  StoreAToE();
  if (HasFatalFailure()) return;
  const std::vector<std::string> before = PresetList();
  ASSERT_EQ(before.size(), 8u);
  ASSERT_EQ(before[4].substr(0, 2), "B=");
  ASSERT_EQ(before[6].substr(0, 2), "D=");
  const std::string list = Bytes(kSettingsIni);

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
      Write(kSettingsIni, list);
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

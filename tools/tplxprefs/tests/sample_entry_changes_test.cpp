// tplxhost prefs on the sample printer "TPLX Sample": Manage's rename and
// comment edit of a custom setting, which change its list entry and its
// settings file.
// - Each run stopped (SIGKILL, through TPLXHOST_STOP_AT_REPLACE) at its
//   first, second, ... replacement of the settings file, and of the
//   entry's own file, until a run ends by itself: after a later open of
//   Manage the list is as before or as after, and the entry's name and
//   comment are those its file stores.
// - A comment edit of C and a move of D up by two programs at once, the
//   second started 0-150 ms after the first, round after round: no entry
//   lost, none on another's file, each file storing its entry's name.
//   TPLX_PRESET_RACE_ROUNDS sets the rounds (20 by default, about a second
//   each; the held race of the maintenance dialog's tests shows each
//   moment at once).
// List: Standard, Two-sided, Handout, then A to E stored through the
// sheet.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sample_list_world.h"

namespace sample_entry_changes_test {

using hostprocess::Outcome;
using samplehost::Has;

using samplehost::kSettingsIni;
// Runs stopped at one replacement after another end by themselves well
// before this many.
constexpr int kMostStops = 40;
// The places of C and D in the list.
constexpr int kPlaceC = 5;
constexpr int kPlaceD = 6;

class SampleEntryChangesTest : public samplehost::SampleListWorldTest {
 protected:
  void SetUp() override {
    SampleListWorldTest::SetUp();
    StoreAToE();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Value(kSettingsIni, "PresetList5Name"), "C");
    ASSERT_EQ(Value(kSettingsIni, "PresetList6Name"), "D");
  }
};

TEST_F(SampleEntryChangesTest, ARenameOrCommentEditStoppedAtAnyWriteLeavesTheListAndTheFileAlike) {
  const std::vector<std::string> before = PresetList();
  ASSERT_EQ(before.size(), 8u);
  const std::string fileC = Value(kSettingsIni, "PresetList5");
  const std::string list = Bytes(kSettingsIni);
  const std::string settingsC = Bytes(fileC);
  const std::string commentC = Value(kSettingsIni, "PresetList5Comment");
  ASSERT_EQ(Value(fileC, "wdmPresetName"), "C");

  std::vector<std::string> renamed = before;
  renamed[kPlaceC] = "C2=" + fileC;
  struct Step {
    const char* what;
    std::vector<std::string> steps;
    std::vector<std::string> after;
    std::string comment;
  } steps[] = {
      {"rename of C to C2",
       {"click 2002", "select 2139 5", "type 2145 \"C2\"", "focus 2139", "ok", "ok"},
       renamed,
       ""},
      {"comment edit of C",
       {"click 2002", "select 2139 5", "type 2146 \"for the board\"", "ok", "ok"},
       before,
       "for the board"},
  };
  for (const Step& step : steps) {
    for (const std::string& stopFile : {std::string(kSettingsIni), fileC}) {
      SCOPED_TRACE(std::string(step.what) + ", stopped at a replacement of " + stopFile);
      bool ended = false;
      int stops = 0;
      for (int n = 1; n <= kMostStops && !ended; ++n) {
        Write(kSettingsIni, list);
        Write(fileC, settingsC);
        Outcome o = Prefs(step.steps, n, stopFile);
        // The shell that runs the program answers 128 + the signal that
        // killed it.
        ended = o.status != 128 + SIGKILL;
        if (ended) {
          EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
        }
        stops += ended ? 0 : 1;
        std::vector<std::string> now = ListAfterManage();
        EXPECT_TRUE(now == before || now == step.after) << "stopped at write " << n << ":\n"
                                                         << testing::PrintToString(now);
        // The entry and its file agree, whatever write the run died at.
        EXPECT_EQ(Value(fileC, "wdmPresetName"), Value(kSettingsIni, "PresetList5Name")) << "stopped at write " << n;
        EXPECT_EQ(Value(fileC, "wdmPresetComment"), Value(kSettingsIni, "PresetList5Comment"))
            << "stopped at write " << n;
        EXPECT_FALSE(std::ifstream(HostFile(fileC + ".~pset")).good()) << "stopped at write " << n;
        if (ended) {
          EXPECT_EQ(now, step.after);
          EXPECT_EQ(Value(kSettingsIni, "PresetList5Comment"), step.comment.empty() ? commentC : step.comment);
        }
      }
      EXPECT_TRUE(ended);
      EXPECT_GE(stops, 1);
    }
  }
}

TEST_F(SampleEntryChangesTest, ACommentEditAndAMoveAtOnceLoseNoEntry) {
  const char* asked = std::getenv("TPLX_PRESET_RACE_ROUNDS");
  const int rounds = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 20;
  const std::vector<std::string> before = PresetList();
  ASSERT_EQ(before.size(), 8u);
  std::vector<std::string> files;
  for (int n = 3; n < 8; ++n) files.push_back(Value(kSettingsIni, "PresetList" + std::to_string(n)));
  const std::string commentC = Value(kSettingsIni, "PresetList5Comment");
  const std::string commentD = Value(kSettingsIni, "PresetList6Comment");
  const std::string list = Bytes(kSettingsIni);
  std::vector<std::string> settings;
  for (const std::string& file : files) settings.push_back(Bytes(file));
  std::mt19937 random(149);
  std::uniform_int_distribution<int> delay(0, 150);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Write(kSettingsIni, list);
    for (size_t i = 0; i < files.size(); ++i) Write(files[i], settings[i]);
    int wait = delay(random);
    Outcome edit;
    Outcome move;
    std::thread editor([&]() {
      edit = Prefs({"click 2002", "select 2139 5", "type 2146 \"round " + std::to_string(round) + "\"", "ok", "ok"});
    });
    std::thread mover([&]() {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
      move = Prefs({"click 2002", "select 2139 6", "click 2143", "ok", "ok"});
    });
    editor.join();
    mover.join();
    EXPECT_EQ(edit.status, 0) << edit.output;
    EXPECT_EQ(move.status, 0) << move.output;
    std::vector<std::string> now = PresetList();
    ASSERT_EQ(now.size(), 8u) << testing::PrintToString(now);
    // A to E each once, each on its own file, which stores its name.
    for (int n = 3; n < 8; ++n) {
      std::string name = Value(kSettingsIni, "PresetList" + std::to_string(n) + "Name");
      ASSERT_EQ(name.size(), 1u) << testing::PrintToString(now);
      std::string file = Value(kSettingsIni, "PresetList" + std::to_string(n));
      EXPECT_EQ(file, files[static_cast<size_t>(name[0] - 'A')]) << testing::PrintToString(now);
      EXPECT_EQ(Value(file, "wdmPresetName"), name) << file;
    }
    std::vector<std::string> ordered = now;
    if (now[kPlaceC] != before[kPlaceC]) std::swap(ordered[kPlaceC], ordered[kPlaceD]);
    EXPECT_EQ(ordered, before);
    // The entry the comment program chose at place 5 (C, or D when the
    // move came before its dialog read the list) took the comment; the
    // other kept its own.
    std::string typed = "round " + std::to_string(round);
    int took = 0;
    for (int n : {kPlaceC, kPlaceD}) {
      std::string key = "PresetList" + std::to_string(n);
      std::string comment = Value(kSettingsIni, key + "Comment");
      bool isC = Value(kSettingsIni, key + "Name") == "C";
      took += comment == typed ? 1 : 0;
      EXPECT_TRUE(comment == typed || comment == (isC ? commentC : commentD)) << n << ": " << comment;
    }
    EXPECT_EQ(took, 1);
  }
}

}  // namespace sample_entry_changes_test

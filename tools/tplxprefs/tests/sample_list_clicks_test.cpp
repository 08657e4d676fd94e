// tplxhost prefs on the sample printer "TPLX Sample": a click on Manage's
// list right after a name or comment was typed. The click's focus change
// writes the field and fills the lists of custom settings again before
// the list takes the click; the list still shows what the person saw, so
// the click chooses the entry it was aimed at (table): the name field
// shows it, and Delete removes it, not the entry written. The list as the
// settings file holds it afterwards: the written entry keeps its new
// name or comment. List: Standard, Two-sided, Handout, then Alpha, Beta
// and Gamma stored through the sheet (Manage's list shows three entries
// at a time).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_list_world.h"

namespace sample_list_clicks_test {

using hostprocess::Outcome;
using samplehost::Has;
using samplehost::kSettingsIni;

constexpr int kPlaceAlpha = 3;
constexpr int kPlaceBeta = 4;

class SampleListClicksTest : public samplehost::SampleListWorldTest {
 protected:
  void SetUp() override {
    SampleListWorldTest::SetUp();
    StoreNamed({"Alpha", "Beta", "Gamma"});
    if (HasFatalFailure()) return;
    ASSERT_EQ(ListValue("PresetList3Name"), "Alpha");
    ASSERT_EQ(ListValue("PresetList4Name"), "Beta");
    ASSERT_EQ(ListValue("PresetList5Name"), "Gamma");
  }

  static std::string Comment(int place) { return "PresetList" + std::to_string(place) + "Comment"; }
};

TEST_F(SampleListClicksTest, AClickAfterAFieldIsWrittenChoosesTheEntryClicked) {
  const std::vector<std::string> before = PresetList();
  ASSERT_EQ(before.size(), 6u);
  const std::string list = Bytes(kSettingsIni);
  std::vector<std::string> files;
  std::vector<std::string> settings;
  for (int n = kPlaceAlpha; n < 6; ++n) {
    files.push_back(ListValue("PresetList" + std::to_string(n)));
    settings.push_back(Bytes(files.back()));
  }

  std::vector<std::string> withoutBeta = before;
  withoutBeta.erase(withoutBeta.begin() + kPlaceBeta);
  std::vector<std::string> renamedWithoutBeta = withoutBeta;
  renamedWithoutBeta[kPlaceAlpha] = "Alpha Two=" + files[0];
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // in Manage, before OK
    std::vector<std::string> after;
    int commented;  // the place whose comment was typed, or -1
  } cases[] = {
      {"comment of Alpha, then a click on Beta and Delete",
       {"select 2139 3", "type 2146 \"for the board\"", "select 2139 4", "expect 2145 text \"Beta\"", "answer OK",
        "click 2140"},
       withoutBeta,
       kPlaceAlpha},
      {"rename of Alpha, then a click on Beta and Delete",
       {"select 2139 3", "type 2145 \"Alpha Two\"", "select 2139 4", "expect 2145 text \"Beta\"", "answer OK",
        "click 2140"},
       renamedWithoutBeta,
       -1},
      {"comment of Beta, then a click on Standard",
       {"select 2139 4", "type 2146 \"for the board\"", "select 2139 0", "expect 2145 text \"Standard\""},
       before,
       kPlaceBeta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kSettingsIni, list);
    for (size_t i = 0; i < files.size(); ++i) Write(files[i], settings[i]);
    const std::string comments[] = {ListValue(Comment(kPlaceAlpha)), ListValue(Comment(kPlaceBeta))};
    std::vector<std::string> steps = {"click 2002"};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    steps.insert(steps.end(), {"ok", "ok"});
    Outcome o = Prefs(steps);
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    EXPECT_EQ(PresetList(), c.after);
    EXPECT_EQ(Value(files[0], "wdmPresetName"), ListValue("PresetList3Name"));
    // The entry written keeps its comment: Alpha stays at its place, and
    // Beta, when still listed, too.
    for (int place : {kPlaceAlpha, kPlaceBeta}) {
      if (place == kPlaceBeta && c.after.size() < before.size()) continue;
      std::string expected = place == c.commented ? "for the board" : comments[place - kPlaceAlpha];
      EXPECT_EQ(ListValue(Comment(place)), expected) << place;
    }
  }
}

}  // namespace sample_list_clicks_test

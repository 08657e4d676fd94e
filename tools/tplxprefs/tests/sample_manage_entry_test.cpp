// tplxhost prefs on the sample printer "TPLX Sample": Manage shows one
// entry at a time, in its list, its name and comment fields and its
// settings, and acts on that one, in an English and a Japanese world. The
// list: Standard, Two-sided, Handout (its file marked read-only), then
// Alpha and Beta stored through the sheet; "Two-sided" saved by Save...
// as C:\in\ts.kst. Groups:
// - Load... of one file, or of two: the fields show the entry the list
//   selects (the last one loaded), a comment typed goes to it, and OK
//   makes it current with its own settings.
// - A click whose press leaves a field whose write fails (the settings
//   file, or the entry's file, the user may not write): one message, and
//   the click does nothing more (no Delete question, no move, no other
//   entry chosen); the fields show the entry the list selects, and the
//   next click works as usual.
// - A rename or comment of Handout: refused with the read-only message,
//   its file byte for byte as it was.
// - A rename of Beta to "Alpha": refused with the taken-name message,
//   nothing written, Beta shown again; Manage's OK then closes unasked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_preset_world.h"
#include "support/host_process.h"

namespace sample_manage_entry_test {

using hostprocess::Outcome;
using namespace samplehost;

constexpr const char* kSaved = "C:\\in\\ts.kst";
constexpr const char* kHandoutFile = "C:\\_tplx\\ZTAEE1S2.ksr";

class SampleManageEntryTest : public PresetWorldTest {
 protected:
  void SetUp() override {
    PresetWorldTest::SetUp();
    for (const char* name : {"Alpha", "Beta"}) {
      Outcome stored = Prefs({"click 2003", "key 11111 SPACE", "type 2452 \"" + std::string(name) + "\"", "ok",
                              "cancel", "ok"});
      ASSERT_EQ(stored.status, 0) << stored.output;
    }
    std::filesystem::create_directories(WorldFile("C:\\in"));
    Outcome saved = Prefs({"click 2002", "select 2139 1", "click 2705", FileStep(kSaved), "ok", "ok"});
    ASSERT_EQ(saved.status, 0) << saved.output;
    ASSERT_EQ(ListValue("PresetList3Name"), "Alpha");
    ASSERT_EQ(ListValue("PresetList4Name"), "Beta");
  }

  // Manage opened, the steps run, Manage and the sheet closed with OK.
  Outcome Manage(const std::vector<std::string>& steps) const {
    std::vector<std::string> all = {"click 2002"};
    all.insert(all.end(), steps.begin(), steps.end());
    all.insert(all.end(), {"ok", "ok"});
    return Prefs(all);
  }
};

// Load... chooses the entry it lists: its name, comment and settings are
// shown, and an edit then changes that entry only.
TEST_P(SampleManageEntryTest, LoadShowsTheEntryItLists) {
  std::filesystem::copy_file(WorldFile(kSaved), WorldFile("C:\\in\\ts2.kst"));
  const std::string alphaComment = ListValue("PresetList3Comment");
  struct Case {
    const char* what;
    std::string choose;
    std::string shown;  // the name of the entry loaded last
    int place;
  } cases[] = {
      {"one file", FileStep(kSaved), "ts", 5},
      {"two files", FilesStep({"ts.kst", "ts2.kst"}), "ts2", 6},
  };
  const std::string ini = Bytes(kSettingsIni);
  // The saved file's comment in letters both worlds' list stores alike.
  std::string file = Bytes(kSaved);
  size_t comment = file.find("\nwdmPresetComment=");
  ASSERT_NE(comment, std::string::npos);
  file.replace(comment, file.find_first_of("\r\n", comment + 1) - comment, "\nwdmPresetComment=Saved both sides");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(kSettingsIni, ini);
    Write(kSaved, file);
    Write("C:\\in\\ts2.kst", file);
    Outcome o = Manage({"select 2139 3", "click 2142", c.choose, "expect 2145 text \"" + c.shown + "\"",
                        "expect 2146 text \"Saved both sides\"", "type 2146 \"mine\"", "click 2145"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    EXPECT_EQ(Boxes(o.output), std::vector<std::string>{});
    const std::string key = "PresetList" + std::to_string(c.place);
    EXPECT_EQ(ListValue(key + "Name"), c.shown);
    EXPECT_EQ(ListValue(key + "Comment"), "mine");
    EXPECT_EQ(ListValue("PresetList3Name"), "Alpha");
    EXPECT_EQ(ListValue("PresetList3Comment"), alphaComment);
    EXPECT_TRUE(Has(o.output, "\n  xdmPresetNo " + std::to_string(c.place) + "\n")) << o.output;
    EXPECT_TRUE(Has(o.output, "\n  dmDuplex 2\n")) << o.output;
  }
}

// A click whose press leaves a field whose write fails runs nothing more;
// the next click works as usual.
TEST_P(SampleManageEntryTest, AClickThatBringsAFailedFieldExitDoesNothingMore) {
  const std::string alphaFile = ListValue("PresetList3");
  struct Case {
    const char* what;
    std::string locked;  // the file the user may not write
    const char* field;
    std::string typed;
    std::string click;
  } cases[] = {
      {"rename, then Delete; the settings file locked", kSettingsIni, "2145", "\"Alpha new\"", "click 2140"},
      {"rename, then Move Up; the settings file locked", kSettingsIni, "2145", "\"Alpha new\"", "click 2143"},
      {"comment, then a click on Beta; Alpha's file locked", alphaFile, "2146", "\"note\"", "select 2139 4"},
      {"comment, then Delete; Alpha's file locked", alphaFile, "2146", "\"note\"", "click 2140"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = {ListValue("PresetList3Name"), ListValue("PresetList4Name")};
    const std::string ini = Bytes(kSettingsIni);
    const std::string alpha = Bytes(alphaFile);
    ASSERT_EQ(chmod(WorldFile(c.locked).c_str(), 0444), 0);
    const std::string field = c.field;
    Outcome o = Manage({"select 2139 3", "type " + field + " " + c.typed, c.click, "expect 2145 text \"Alpha\"",
                        "expect " + field + " focused", "lists", "select 2139 4", "expect 2145 text \"Beta\"",
                        "lists"});
    ASSERT_EQ(chmod(WorldFile(c.locked).c_str(), 0644), 0);
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    EXPECT_EQ(Boxes(o.output), std::vector<std::string>{Said(GetParam().notWritten, c.locked)});
    // Alpha selected while its fields showed; then Beta.
    size_t first = o.output.find("ListBox id=2139 entries=5 selected=3");
    EXPECT_NE(first, std::string::npos) << o.output;
    EXPECT_NE(o.output.find("ListBox id=2139 entries=5 selected=4", first), std::string::npos) << o.output;
    EXPECT_EQ(Bytes(kSettingsIni), ini);
    EXPECT_EQ(Bytes(alphaFile), alpha);
  }
}

// Handout's file is marked read-only: Manage writes neither a comment nor
// a new name to it.
TEST_P(SampleManageEntryTest, AReadOnlyEntryIsNotRewritten) {
  const std::string ini = Bytes(kSettingsIni);
  const std::string handout = Bytes(kHandoutFile);
  ASSERT_TRUE(Has(handout, "Readonly=1"));
  std::vector<std::string> steps = {"select 2139 2", "type 2146 \"note\"", "click 2145"};
  // (The English world's texts, as the script spells them.)
  if (!GetParam().japanese) steps.push_back("expect 2146 text \"" + ListValue("PresetList2Comment") + "\"");
  steps.insert(steps.end(), {"type 2145 \"Hand\"", "click 2146"});
  if (!GetParam().japanese) steps.push_back("expect 2145 text \"Handout\"");
  Outcome o = Manage(steps);
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  EXPECT_EQ(Boxes(o.output), (std::vector<std::string>{GetParam().readOnly, GetParam().readOnly}));
  EXPECT_EQ(Bytes(kSettingsIni), ini);
  EXPECT_EQ(Bytes(kHandoutFile), handout);
}

// A name another entry has is refused at the field's exit; the list holds
// no two entries of one name, and Manage's OK closes unasked.
TEST_P(SampleManageEntryTest, ARenameToATakenNameIsRefused) {
  const std::string ini = Bytes(kSettingsIni);
  const std::string beta = Bytes(ListValue("PresetList4"));
  Outcome o = Manage({"select 2139 4", "type 2145 \"Alpha\"", "click 2146", "expect 2145 text \"Beta\""});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  EXPECT_EQ(Boxes(o.output), std::vector<std::string>{GetParam().nameTaken});
  EXPECT_EQ(Bytes(kSettingsIni), ini);
  EXPECT_EQ(Bytes(ListValue("PresetList4")), beta);
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleManageEntryTest, ::testing::Values(kEnglish, kJapanese), LanguageName);

}  // namespace sample_manage_entry_test

// tplxhost prefs on the sample printer "TPLX Sample": every file a person
// chooses in one Load... (2142) of Manage is listed or named in a message,
// run as a person runs it, through the file dialog the sheet opens; in an
// English and a Japanese world. Groups:
// - The list's last free place: with 15 entries, f13, f12 (listed
//   already) and f14 chosen at once: f13 is listed, f12 stays the one
//   entry of its file, and one message names f14 (and f14 alone).
// - A selection too long for the dialog's file buffer (60 long names):
//   the dialog ends without a file, the message says too many files were
//   chosen, and the settings file stays byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample_preset_world.h"
#include "support/host_process.h"

namespace sample_preset_selection_test {

using hostprocess::Outcome;
using namespace samplehost;

// A custom setting's file of the sample (Two-sided), copied as the files
// chosen: its stored name is taken, so each copy is listed under its own
// file name.
constexpr const char* kPresetFile = "C:\\_tplx\\ZTAEE1S1.ksr";

class SamplePresetSelectionTest : public PresetWorldTest {
 protected:
  // Copies of the sample's custom setting as C:\in\<name> for each name.
  void WriteChosenFiles(const std::vector<std::string>& names) const {
    const std::string preset = Bytes(kPresetFile);
    ASSERT_FALSE(preset.empty());
    std::filesystem::create_directories(WorldFile("C:\\in"));
    for (const std::string& name : names) {
      std::ofstream out(WorldFile("C:\\in\\" + name), std::ios::binary | std::ios::trunc);
      out << preset;
      ASSERT_TRUE(out) << name;
    }
  }
};

// The sample's three entries and f1-f12 make 15; then f13, f12 and f14
// chosen together: f13 takes the last place, f12 is the entry it was, and
// the one message names f14.
TEST_P(SamplePresetSelectionTest, FilesPastTheLastFreePlaceAreNamed) {
  std::vector<std::string> first;
  for (int n = 1; n <= 12; ++n) first.push_back("f" + std::to_string(n) + ".kst");
  std::vector<std::string> all = first;
  all.insert(all.end(), {"f13.kst", "f14.kst"});
  WriteChosenFiles(all);
  ASSERT_EQ(ListValue("Count"), "3");

  Outcome o = Prefs({"click 2002", "click 2142", FilesStep(first), "click 2142",
                     FilesStep({"f13.kst", "f12.kst", "f14.kst"}), "ok", "ok"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  EXPECT_EQ(Boxes(o.output), std::vector<std::string>{Said(GetParam().noRoom, "f14.kst")});
  EXPECT_EQ(ListValue("Count"), "16");
  EXPECT_EQ(ListValue("PresetList14"), "C:\\in\\f12.kst");
  EXPECT_EQ(ListValue("PresetList15"), "C:\\in\\f13.kst");
  EXPECT_EQ(ListValue("PresetList15Name"), "f13");
  EXPECT_FALSE(Has(Bytes(kSettingsIni), "f14")) << Bytes(kSettingsIni);
}

// 60 files whose names together overflow the dialog's file buffer: the
// dialog ends without a file and the driver says too many were chosen;
// nothing is listed, nothing remembered.
TEST_P(SamplePresetSelectionTest, ASelectionTooLongForTheFileBufferSaysSo) {
  std::vector<std::string> names;
  for (int n = 10; n < 70; ++n) names.push_back("settings chosen together " + std::to_string(n) + ".kst");
  WriteChosenFiles(names);
  const std::string ini = Bytes(kSettingsIni);

  Outcome o = Prefs({"click 2002", "click 2142", FilesStep(names), "ok", "ok"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  EXPECT_EQ(Boxes(o.output), std::vector<std::string>{GetParam().tooMany});
  EXPECT_TRUE(Bytes(kSettingsIni) == ini);
}

INSTANTIATE_TEST_SUITE_P(Languages, SamplePresetSelectionTest, ::testing::Values(kEnglish, kJapanese), LanguageName);

}  // namespace sample_preset_selection_test

// tplxhost prefs on the sample printer "TPLX Sample": Manage's Load...
// (2142) lists only files whose path the custom-settings list keeps and
// reads back as it is, and lists each under a name its field holds, as a
// person runs it. Each file is a copy of "Two-sided" written by Save...
// (2705). Groups:
// - A path the list cannot keep (table: characters the machine's code
//   page lacks, a path longer than the list's readers take), loaded twice:
//   refused each time with the message that names the file and why, in an
//   English and a Japanese world; the settings file stays as it was but for
//   the folder the file dialog keeps.
// - A path the list keeps (table: 200 characters; a Japanese name in a
//   Japanese world) is listed and chosen with its own settings, at once
//   and in a later session, with no message.
// - Two file names that agree in their first 36 bytes, loaded in one
//   Load... beside a taken stored name, get two names that fit the name
//   field; editing each entry's comment keeps both names and shows no
//   message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_preset_world.h"
#include "support/host_process.h"

namespace sample_preset_loads_test {

using hostprocess::Outcome;
using namespace samplehost;

// "C:\in\" and folders of g's to a path of `chars` characters in all,
// ending in "x.kst".
std::string LongPath(size_t chars) {
  std::string path = "C:\\in";
  while (path.size() + 1 + 100 + 6 < chars) path += "\\" + std::string(99, 'g');
  path += "\\" + std::string(chars - path.size() - 7, 'g') + "\\x.kst";
  return path;
}

constexpr const char* kTwoSided = "C:\\in\\two.kst";

class SamplePresetLoadsTest : public PresetWorldTest {
 protected:
  void SetUp() override {
    PresetWorldTest::SetUp();
    std::filesystem::create_directories(WorldFile("C:\\in"));
    Outcome saved = Prefs({"click 2002", "select 2139 1", "click 2705", FileStep(kTwoSided), "ok", "ok"});
    ASSERT_EQ(saved.status, 0) << saved.output;
    ASSERT_EQ(Boxes(saved.output), std::vector<std::string>{}) << saved.output;
    ASSERT_TRUE(Has(Bytes(kTwoSided), "dmDuplex=2"));
  }

  // A copy of the saved "Two-sided" as `path`.
  void CopyTwoSided(const std::string& path) const {
    std::filesystem::create_directories(std::filesystem::path(WorldFile(path)).parent_path());
    std::filesystem::copy_file(WorldFile(kTwoSided), WorldFile(path),
                               std::filesystem::copy_options::overwrite_existing);
  }
};

// Loaded twice, a path the list cannot keep is refused each time with its
// message; nothing is listed.
TEST_P(SamplePresetLoadsTest, APathTheListCannotKeepIsRefusedAndNothingIsListed) {
  struct Case {
    const char* what;
    std::string path;
    const char* Language::*message;
  } cases[] = {
      {"characters the code page lacks", std::string("C:\\in\\") + GetParam().foreign, &Language::characters},
      {"292 characters", LongPath(292), &Language::tooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyTwoSided(c.path);
    const std::string ini = Bytes(kSettingsIni);
    const std::string load = FileStep(c.path);
    Outcome o = Prefs({"click 2002", "click 2142", load, "click 2142", load, "ok", "ok"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    const std::string said = Said(GetParam().*c.message, c.path);
    EXPECT_EQ(Boxes(o.output), (std::vector<std::string>{said, said}));
    EXPECT_TRUE(Has(o.output, "\n  xdmPresetNo 0\n")) << o.output;
    EXPECT_TRUE(WithoutLine(Bytes(kSettingsIni), "OpenFilePath=") == WithoutLine(ini, "OpenFilePath="));
    EXPECT_EQ(ListValue("Count"), "3");
  }
}

// A path the list keeps is listed, chosen with its own settings, and
// chosen again in a later session.
TEST_P(SamplePresetLoadsTest, APathTheListKeepsIsListedAndChosenWithItsSettings) {
  std::vector<std::string> paths = {LongPath(200)};
  if (GetParam().japanese) paths.push_back("C:\\in\\設定.kst");
  int count = 3;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    CopyTwoSided(path);
    Outcome loaded = Prefs({"click 2002", "click 2142", FileStep(path), "ok", "ok"});
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_EQ(Boxes(loaded.output), std::vector<std::string>{});
    const std::string chosen = "\n  xdmPresetNo " + std::to_string(count) + "\n";
    EXPECT_TRUE(Has(loaded.output, chosen)) << loaded.output;
    EXPECT_TRUE(Has(loaded.output, "\n  dmDuplex 2\n")) << loaded.output;
    EXPECT_EQ(ListValue("Count"), std::to_string(++count));

    Outcome later = Prefs({"select 2001 " + std::to_string(count - 1), "ok"});
    ASSERT_EQ(later.status, 0) << later.output;
    EXPECT_EQ(Boxes(later.output), std::vector<std::string>{});
    EXPECT_TRUE(Has(later.output, chosen)) << later.output;
    EXPECT_TRUE(Has(later.output, "\n  dmDuplex 2\n")) << later.output;
  }
  EXPECT_EQ(ListValue("PresetList3"), paths[0]);
}

INSTANTIATE_TEST_SUITE_P(Languages, SamplePresetLoadsTest, ::testing::Values(kEnglish, kJapanese), LanguageName);

// Two files whose names agree in their first 36 bytes, copies of
// "Two-sided" (whose stored name is taken), loaded together: two names
// of at most 36 bytes, which comment edits keep, with no message.
class SamplePresetLoadNamesTest : public SamplePresetLoadsTest {};

TEST_P(SamplePresetLoadNamesTest, NamesAreCutToTheirFieldBeforeTheyAreCheckedAsFree) {
  const std::string first = "Quarterly report two-sided stapled A4.kst";
  const std::string second = "Quarterly report two-sided stapled A4 v2.kst";
  CopyTwoSided("C:\\in\\" + first);
  CopyTwoSided("C:\\in\\" + second);
  Outcome loaded = Prefs({"click 2002", "click 2142", FilesStep({first, second}),
                          "select 2139 3", "type 2146 \"first\"", "focus 2139", "select 2139 4",
                          "type 2146 \"second\"", "focus 2139", "ok", "ok"});
  ASSERT_EQ(loaded.status, 0) << loaded.output;
  EXPECT_TRUE(Has(loaded.output, "script: every step ran")) << loaded.output;
  EXPECT_EQ(Boxes(loaded.output), std::vector<std::string>{});
  EXPECT_EQ(ListValue("Count"), "5");
  EXPECT_EQ(ListValue("PresetList3Name"), "Quarterly report two-sided stapled A");
  EXPECT_EQ(ListValue("PresetList4Name"), "Two-sided (2)");
  EXPECT_EQ(ListValue("PresetList3Comment"), "first");
  EXPECT_EQ(ListValue("PresetList4Comment"), "second");
}

INSTANTIATE_TEST_SUITE_P(English, SamplePresetLoadNamesTest, ::testing::Values(kEnglish), LanguageName);

}  // namespace sample_preset_loads_test

// tplxhost prefs on the sample printer "TPLX Sample": a store or a Load...
// whose file or list the machine does not let the driver write is said,
// with the message that names that file, and changes nothing, in an
// English and a Japanese world. Groups:
// - The settings file that holds the list not writable (table: its host
//   mode 444, its read-only attribute): a store of a new custom setting
//   and a Load... each say so naming the settings file; the file keeps
//   its bytes and its mode, and no new settings file is left behind.
// - A custom setting whose file lies at a path too long for the settings
//   writer to rewrite (250 characters: the writer's temporary file beside
//   it would pass the path limit): Load... lists it; stored over with
//   chapters switched on, it says the file could not be written, the file
//   and the list stay as they were, and the sheet's result keeps chapters
//   on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_preset_world.h"
#include "support/host_process.h"
#include "win/files.h"

namespace sample_preset_writes_test {

using hostprocess::Outcome;
using namespace samplehost;

constexpr const char* kTwoSided = "C:\\in\\two.kst";

// "C:\in\" and folders of g's to a path of `chars` characters in all,
// ending in "x.kst".
std::string LongPath(size_t chars) {
  std::string path = "C:\\in";
  while (path.size() + 1 + 100 + 6 < chars) path += "\\" + std::string(99, 'g');
  path += "\\" + std::string(chars - path.size() - 7, 'g') + "\\x.kst";
  return path;
}

class SamplePresetWritesTest : public PresetWorldTest {
 protected:
  void SetUp() override {
    PresetWorldTest::SetUp();
    std::filesystem::create_directories(WorldFile("C:\\in"));
    Outcome saved = Prefs({"click 2002", "select 2139 1", "click 2705", FileStep(kTwoSided), "ok", "ok"});
    ASSERT_EQ(saved.status, 0) << saved.output;
    ASSERT_EQ(Boxes(saved.output), std::vector<std::string>{}) << saved.output;
  }

  // The host mode bits of a world file.
  mode_t Mode(const std::string& path) const {
    struct stat st = {};
    return stat(WorldFile(path).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
};

// With the settings file not writable, a store of a new custom setting and
// a Load... each say so naming it, and change nothing.
TEST_P(SamplePresetWritesTest, AStoreOrLoadTheSettingsFileRefusesIsSaidAndChangesNothing) {
  struct Lock {
    const char* what;
    bool attribute;  // the read-only attribute, else host mode 444
  } locks[] = {{"mode 444", false}, {"read-only attribute", true}};
  struct Change {
    const char* what;
    std::vector<std::string> steps;
  } changes[] = {
      {"store of a new custom setting", {"click 2003", "key 11111 SPACE", "type 2452 \"New\"", "ok", "cancel", "ok"}},
      {"Load...", {"click 2002", "click 2142", FileStep(kTwoSided), "ok", "ok"}},
  };
  const std::u16string ini = u"C:\\_tplx\\ZTAEE170.ini";
  for (const Lock& lock : locks) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(lock.what) + ", " + change.what);
      const std::vector<std::string> files = WorkFiles();
      if (lock.attribute) {
        ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
      } else {
        ASSERT_EQ(chmod(WorldFile(kSettingsIni).c_str(), 0444), 0);
      }
      const std::string bytes = Bytes(kSettingsIni);
      const mode_t mode = Mode(kSettingsIni);
      Outcome o = Prefs(change.steps);
      ASSERT_EQ(o.status, 0) << o.output;
      EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
      EXPECT_EQ(Boxes(o.output), std::vector<std::string>{Said(GetParam().notWritten, kSettingsIni)}) << o.output;
      EXPECT_TRUE(Bytes(kSettingsIni) == bytes);
      EXPECT_EQ(Mode(kSettingsIni), mode);
      if (lock.attribute) EXPECT_NE(GetFileAttributesW(ini.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
      EXPECT_EQ(WorkFiles(), files);
      ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL));
      ASSERT_EQ(chmod(WorldFile(kSettingsIni).c_str(), 0644), 0);
    }
  }
  EXPECT_EQ(ListValue("Count"), "3");
}

// A custom setting loaded from a path the settings writer cannot rewrite
// (its temporary file beside it would pass the path limit) is listed and
// chosen as any other; stored over, it says so and keeps the person's
// settings.
TEST_P(SamplePresetWritesTest, AStoreOverAFileTooLongToWriteIsSaidAndKeepsTheSettings) {
  const std::string path = LongPath(250);
  std::filesystem::create_directories(std::filesystem::path(WorldFile(path)).parent_path());
  std::filesystem::copy_file(WorldFile(kTwoSided), WorldFile(path));
  Outcome loaded = Prefs({"click 2002", "click 2142", FileStep(path), "ok", "ok"});
  ASSERT_EQ(loaded.status, 0) << loaded.output;
  EXPECT_TRUE(Boxes(loaded.output).empty()) << loaded.output;
  ASSERT_EQ(ListValue("Count"), "4");
  ASSERT_EQ(ListValue("PresetList3"), path);
  const std::string file = Bytes(path);

  // Chosen, chapters switched on (the sheet no longer shows it as chosen),
  // stored over under its name, "Replace?" answered Yes: said. The sheet
  // keeps the settings: stored again under a new name, they hold chapters
  // on.
  const std::string name = ListValue("PresetList3Name");
  const std::string comment = ListValue("PresetList3Comment");
  ASSERT_FALSE(name.empty());
  Outcome stored = Prefs({"select 2001 3", "click 2003", "page 2", "check 2726 on", "key 11111 SPACE",
                          "type 2452 \"" + name + "\"", "answer YES", "ok", "key 11111 SPACE",
                          "type 2452 \"Chapters\"", "ok", "cancel", "ok"});
  ASSERT_EQ(stored.status, 0) << stored.output;
  EXPECT_TRUE(Has(stored.output, "script: every step ran")) << stored.output;
  const std::vector<std::string> boxes = Boxes(stored.output);
  ASSERT_EQ(boxes.size(), 2u) << stored.output;
  EXPECT_EQ(boxes[1], Said(GetParam().notWritten, path));
  EXPECT_TRUE(Bytes(path) == file);
  EXPECT_EQ(ListValue("PresetList3"), path);
  EXPECT_EQ(ListValue("PresetList3Name"), name);
  EXPECT_EQ(ListValue("PresetList3Comment"), comment);
  EXPECT_TRUE(Has(stored.output, "\n  xdmFuncSelectChapter 1\n")) << stored.output;
  EXPECT_TRUE(Has(stored.output, "\n  xdmPresetNo 4\n")) << stored.output;
  EXPECT_EQ(ListValue("PresetList4Name"), "Chapters");
  EXPECT_TRUE(Has(Bytes(ListValue("PresetList4")), "\nxdmFuncSelectChapter=1")) << ListValue("PresetList4");
}

INSTANTIATE_TEST_SUITE_P(Languages, SamplePresetWritesTest, ::testing::Values(kEnglish, kJapanese), LanguageName);

}  // namespace sample_preset_writes_test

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
#include <iterator>
#include <string>
#include <vector>

#include "sample_host.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace sample_preset_selection_test {

using hostprocess::Outcome;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The machine's language and the driver's messages in it ("%s": the
// files' names).
struct Language {
  const char* name;
  bool japanese;
  const char* noRoom;
  const char* tooMany;
};

const Language kEnglish = {
    "English", false,
    "The preset list is full, so these files were not added: %s. Delete a preset, then load them again.",
    "Too many files were chosen at once. Choose fewer files, then load them again."};
const Language kJapanese = {
    "Japanese", true,
    "お気に入りの一覧がいっぱいのため、次のファイルは追加されませんでした：%s。"
    "お気に入りを削除してから、もう一度読み込んでください。",
    "一度に選んだファイルが多すぎます。選ぶファイルを減らしてから、もう一度読み込んでください。"};

std::string Said(const char* text, const std::string& names) {
  std::string said = text;
  size_t at = said.find("%s");
  if (at != std::string::npos) said.replace(at, 2, names);
  return said;
}

// The script step that chooses `names` together in the folder C:\in.
std::string FilesStep(const std::vector<std::string>& names) {
  std::string step = "files \"C:\\\\in\"";
  for (const std::string& name : names) step += " \"" + name + "\"";
  return step;
}

constexpr const char* kSettingsIni = "C:\\_tplx\\ZTAEE170.ini";
// A custom setting's file of the sample (Two-sided), copied as the files
// chosen: its stored name is taken, so each copy is listed under its own
// file name.
constexpr const char* kPresetFile = "C:\\_tplx\\ZTAEE1S1.ksr";

class SamplePresetSelectionTest : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (GetParam().japanese) {
      samplehost::MakeJapaneseMachine(world_.root());
    }
    samplehost::AddSamplePrinter(world_.root());
  }

  Outcome Prefs(const std::vector<std::string>& steps) const {
    std::vector<std::string> args = {"prefs", "--printer", "TPLX Sample"};
    for (const std::string& step : steps) args.insert(args.end(), {"--step", step});
    return hostprocess::RunProgram("tplxhost", "--root", world_.root(), args);
  }

  // The host file of a world path of drive C:.
  std::string WorldFile(const std::string& path) const {
    std::string file = world_.root() + "/drives/c";
    for (char c : path.substr(2)) file += c == '\\' ? '/' : c;
    return file;
  }

  std::string Bytes(const std::string& path) const {
    std::ifstream in(WorldFile(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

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

  // A key's value in the printer's section of the settings file.
  std::string ListValue(const std::string& key) const {
    std::string ini = Bytes(kSettingsIni);
    size_t section = ini.find("[TPLX Sample]");
    if (section == std::string::npos) return "";
    size_t at = ini.find("\n" + key + "=", section);
    if (at == std::string::npos) return "<none>";
    at += key.size() + 2;
    size_t end = ini.find_first_of("\r\n", at);
    return ini.substr(at, end - at);
  }

  // The texts of the driver's message boxes (captioned with the printer's
  // name) in the order shown.
  static std::vector<std::string> Boxes(const std::string& output) {
    std::vector<std::string> texts;
    size_t start = output.find("\nmessage boxes:");
    size_t end = output.find("\nfile dialogs:");
    if (start == std::string::npos || end == std::string::npos) return texts;
    const std::string head = "caption \"TPLX Sample\", text \"";
    for (size_t at = output.find(head, start); at != std::string::npos && at < end; at = output.find(head, at)) {
      at += head.size();
      size_t close = output.find("\", style ", at);
      if (close == std::string::npos) break;
      texts.push_back(output.substr(at, close - at));
    }
    return texts;
  }

  standin::TempWorld world_;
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

INSTANTIATE_TEST_SUITE_P(Languages, SamplePresetSelectionTest, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace sample_preset_selection_test

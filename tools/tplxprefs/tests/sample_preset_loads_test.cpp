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
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sample_host.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace sample_preset_loads_test {

using hostprocess::Outcome;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Language {
  const char* name;
  bool japanese;
  const char* tooLong;     // "%s": the file
  const char* characters;  // "%s": the file
  const char* foreign;     // a file name the machine's code page lacks
};

const Language kEnglish = {
    "English", false,
    "The settings file %s cannot be added to the presets: its path is too long. Move the file to a folder with a "
    "shorter path, then load it again.",
    "The settings file %s cannot be added to the presets: its name holds characters that this computer's language "
    "settings cannot store. Rename the file, then load it again.",
    "日本語.kst"};
const Language kJapanese = {
    "Japanese", true,
    "設定ファイル %s はお気に入りに追加できません。パスが長すぎます。パスの短いフォルダーにファイルを移動してから、"
    "もう一度読み込んでください。",
    "設定ファイル %s はお気に入りに追加できません。このコンピューターの言語設定では保存できない文字がファイルの名前に"
    "含まれています。ファイルの名前を変更してから、もう一度読み込んでください。",
    "한글.kst"};

std::string Said(const char* text, const std::string& path) {
  std::string said = text;
  said.replace(said.find("%s"), 2, path);
  return said;
}

// A Windows path as a quoted script word.
std::string Quoted(const std::string& path) {
  std::string word;
  for (char c : path) word += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "\"" + word + "\"";
}

// "C:\in\" and folders of g's to a path of `chars` characters in all,
// ending in "x.kst".
std::string LongPath(size_t chars) {
  std::string path = "C:\\in";
  while (path.size() + 1 + 100 + 6 < chars) path += "\\" + std::string(99, 'g');
  path += "\\" + std::string(chars - path.size() - 7, 'g') + "\\x.kst";
  return path;
}

// The text without its line that starts with `start`.
std::string WithoutLine(std::string text, const std::string& start) {
  size_t at = text.find("\n" + start);
  if (at == std::string::npos) return text;
  size_t end = text.find('\n', at + 1);
  text.erase(at, end == std::string::npos ? std::string::npos : end - at);
  return text;
}

constexpr const char* kSettingsIni = "C:\\_tplx\\ZTAEE170.ini";
constexpr const char* kTwoSided = "C:\\in\\two.kst";

class SamplePresetLoadsTest : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (GetParam().japanese) samplehost::MakeJapaneseMachine(world_.root());
    samplehost::AddSamplePrinter(world_.root());
    std::filesystem::create_directories(Host("C:\\in"));
    Outcome saved = Prefs({"click 2002", "select 2139 1", "click 2705", "file " + Quoted(kTwoSided), "ok", "ok"});
    ASSERT_EQ(saved.status, 0) << saved.output;
    ASSERT_EQ(Boxes(saved.output), std::vector<std::string>{}) << saved.output;
    ASSERT_TRUE(Has(Bytes(kTwoSided), "dmDuplex=2"));
  }

  Outcome Prefs(const std::vector<std::string>& steps) const {
    std::vector<std::string> args = {"prefs", "--printer", "TPLX Sample"};
    for (const std::string& step : steps) args.insert(args.end(), {"--step", step});
    return hostprocess::RunProgram("tplxhost", "--root", world_.root(), args);
  }

  // The host file of a world path (UTF-8).
  static std::string Host(const std::string& path) {
    std::u16string wide;
    for (size_t at = 0; at < path.size();) {
      auto lead = static_cast<unsigned char>(path[at]);
      size_t more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
      char32_t c = more == 0 ? lead : lead & (0x3F >> more);
      for (size_t i = 1; i <= more && at + i < path.size(); ++i) c = (c << 6) | (path[at + i] & 0x3F);
      at += more + 1;
      if (c >= 0x10000) {
        wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<char16_t>(c);
      }
    }
    return standin::HostPathOf(wide);
  }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(Host(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // A copy of the saved "Two-sided" as `path`.
  static void CopyTwoSided(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(Host(path)).parent_path());
    std::filesystem::copy_file(Host(kTwoSided), Host(path), std::filesystem::copy_options::overwrite_existing);
  }

  // A key's value in the printer's section of the settings file.
  static std::string ListValue(const std::string& key) {
    std::string ini = Bytes(kSettingsIni);
    size_t section = ini.find("[TPLX Sample]");
    if (section == std::string::npos) return "";
    size_t at = ini.find("\n" + key + "=", section);
    if (at == std::string::npos) return "<none>";
    at += key.size() + 2;
    return ini.substr(at, ini.find_first_of("\r\n", at) - at);
  }

  // The texts of the driver's message boxes in the order shown.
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
    const std::string load = "file " + Quoted(c.path);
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
    Outcome loaded = Prefs({"click 2002", "click 2142", "file " + Quoted(path), "ok", "ok"});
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

INSTANTIATE_TEST_SUITE_P(Languages, SamplePresetLoadsTest, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

// Two files whose names agree in their first 36 bytes, copies of
// "Two-sided" (whose stored name is taken), loaded together: two names
// of at most 36 bytes, which comment edits keep, with no message.
class SamplePresetLoadNamesTest : public SamplePresetLoadsTest {};

TEST_P(SamplePresetLoadNamesTest, NamesAreCutToTheirFieldBeforeTheyAreCheckedAsFree) {
  const std::string first = "Quarterly report two-sided stapled A4.kst";
  const std::string second = "Quarterly report two-sided stapled A4 v2.kst";
  CopyTwoSided("C:\\in\\" + first);
  CopyTwoSided("C:\\in\\" + second);
  Outcome loaded = Prefs({"click 2002", "click 2142", "files \"C:\\\\in\" " + Quoted(first) + " " + Quoted(second),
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

INSTANTIATE_TEST_SUITE_P(English, SamplePresetLoadNamesTest, ::testing::Values(kEnglish),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace sample_preset_loads_test

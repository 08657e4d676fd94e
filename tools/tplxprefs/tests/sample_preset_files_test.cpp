// tplxhost prefs on the sample printer "TPLX Sample": Manage's Save...
// and Load... never damage the custom-settings list and never keep the
// dialog from closing, run as a person runs them, through the file
// dialogs the sheet opens. Each group in an English and a Japanese world
// where a message is shown. Groups:
// - Save... (2705) into one of the driver's own files (table: the model
//   settings file, also spelt with "..", "/" and another case; the
//   description, the driver ini and the description cache of the driver
//   folder; the working folder's printer file) or into a custom setting's
//   own file is refused with a message that names the file and why; the
//   settings file and the target stay byte for byte and the sheet closes
//   as usual.
// - Save... of a custom setting whose file is missing says the file cannot
//   be found, and writes nothing.
// - Load... (2142) of a file this printer cannot take (table: empty,
//   garbage, another printer's section, another version, another model's
//   header) names the file and why: no settings this printer can read, or
//   made for another driver only for another model's file; the settings
//   file stays byte for byte but for the folder the file dialog keeps.
// - Save... and Load... (table: the README's pair twice, a custom setting
//   saved under another one's name, one file loaded twice): no two entries
//   share a name or a file, an import whose own name and file name are
//   both taken gets " (2)", and Manage closes with OK and with Cancel.
// - A list that holds one name twice (as an earlier build stored it):
//   Manage's OK selects the second for renaming once, with its message,
//   and the next OK closes; Cancel closes at once.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "sample_preset_world.h"
#include "support/host_process.h"

namespace sample_preset_files_test {

using hostprocess::Outcome;
using namespace samplehost;

constexpr const char* kDriverFolder = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

class SamplePresetFilesTest : public PresetWorldTest {
 protected:
  // The list's entries: file and name of each entry below Count, every
  // file and every name once.
  void ExpectEntriesOwnNamesAndFiles() const {
    int count = std::stoi(ListValue("Count"));
    std::set<std::string> files;
    std::set<std::string> names;
    for (int n = 0; n < count; ++n) {
      std::string key = "PresetList" + std::to_string(n);
      std::string file = ListValue(key);
      for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(files.insert(file).second) << key << " " << file;
      EXPECT_TRUE(names.insert(ListValue(key + "Name")).second) << key << "Name " << ListValue(key + "Name");
    }
  }

  // Manage opened and closed with OK, then with Cancel: each closes, the
  // sheet after it, and no message is shown.
  void ExpectManageCloses() const {
    for (const char* close : {"ok", "cancel"}) {
      Outcome o = Prefs({"click 2002", close, "ok"});
      ASSERT_EQ(o.status, 0) << o.output;
      EXPECT_TRUE(Has(o.output, "script: every step ran")) << close << "\n" << o.output;
      EXPECT_EQ(Boxes(o.output), std::vector<std::string>{}) << close;
    }
  }
};

// Save... into one of the driver's own files, or a custom setting's own
// file: refused with the message that names why; nothing changes.
TEST_P(SamplePresetFilesTest, SaveIntoTheDriversOwnFilesIsRefusedAndChangesNothing) {
  const std::string driver = kDriverFolder;
  struct Case {
    const char* what;
    std::string typed;   // the name typed into the save dialog
    std::string stored;  // the file it names, as it lies in the world
    std::string shown;   // the path the dialog hands over, in its full form
    bool presetFile;     // a custom setting's own file (else the driver's)
  } cases[] = {
      {"the settings file", kSettingsIni, kSettingsIni, kSettingsIni, false},
      {"the settings file by \"..\" in another case", "C:\\Windows\\..\\_TPLX\\ztaee170.INI", kSettingsIni,
       "C:\\_TPLX\\ztaee170.INI", false},
      {"the settings file with \"/\"", "C:/_tplx/ZTAEE170.ini", kSettingsIni, kSettingsIni, false},
      {"the description", driver + "ZTAEE1.XPD", driver + "ZTAEE1.XPD", driver + "ZTAEE1.XPD", false},
      {"the driver ini", driver + "ZTAEE172.ini", driver + "ZTAEE172.ini", driver + "ZTAEE172.ini", false},
      {"the description cache", driver + "ZTAEE1.BCS", driver + "ZTAEE1.BCS", driver + "ZTAEE1.BCS", false},
      {"the working folder's printer file", "C:\\_tplx\\ZT00C170.ini", "C:\\_tplx\\ZT00C170.ini",
       "C:\\_tplx\\ZT00C170.ini", false},
      {"a custom setting's own file", "C:\\_tplx\\ZTAEE1S2.ksr", "C:\\_tplx\\ZTAEE1S2.ksr",
       "C:\\_tplx\\ZTAEE1S2.ksr", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ini = Bytes(kSettingsIni);
    const std::string target = Bytes(c.stored);
    ASSERT_FALSE(target.empty());
    Outcome o = Prefs({"click 2002", "select 2139 1", "click 2705", FileStep(c.typed), "ok", "ok"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    const char* text = c.presetFile ? GetParam().presetFile : GetParam().driverFile;
    EXPECT_EQ(Boxes(o.output), std::vector<std::string>{Said(text, c.shown)});
    EXPECT_TRUE(Bytes(kSettingsIni) == ini);
    EXPECT_TRUE(Bytes(c.stored) == target);
  }
  ExpectManageCloses();
}

// Save... of a custom setting whose file is gone says so, naming that
// file, and writes nothing.
TEST_P(SamplePresetFilesTest, SaveOfACustomSettingWhoseFileIsMissingSaysItCannotBeFound) {
  const std::string own = "C:\\_tplx\\ZTAEE1S1.ksr";
  ASSERT_TRUE(std::filesystem::remove(WorldFile(own)));
  const std::string ini = Bytes(kSettingsIni);
  Outcome o = Prefs({"click 2002", "select 2139 1", "click 2705", FileStep("C:\\_tplx\\saved.kst"), "ok", "ok"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  std::vector<std::string> boxes = Boxes(o.output);
  ASSERT_FALSE(boxes.empty()) << o.output;
  EXPECT_EQ(boxes.back(), Said(GetParam().missing, own));
  EXPECT_FALSE(std::filesystem::exists(WorldFile("C:\\_tplx\\saved.kst")));
  EXPECT_EQ(ListValue("Count"), "3");
  EXPECT_EQ(ListValue("PresetList1"), own);
}

// Load... of a file this printer cannot take names the file and why, as
// the sheet opens the file dialog; the list stays byte for byte.
TEST_P(SamplePresetFilesTest, LoadOfAFileItCannotTakeNamesTheTrueCause) {
  const std::string preset = Bytes("C:\\_tplx\\ZTAEE1S1.ksr");
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = preset;
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  ASSERT_TRUE(Has(preset, "[TPLX Sample]"));
  ASSERT_TRUE(Has(preset, "KstVersion=332"));
  ASSERT_TRUE(Has(preset, "KstMachine=117"));
  struct Case {
    const char* what;
    std::string file;
    std::string bytes;
    const char* Language::*message;
  } cases[] = {
      {"an empty file", "C:\\in\\empty.kst", "", &Language::unreadable},
      {"garbage", "C:\\in\\garbage.kst", std::string("\x01\x02\xff\xfe not a settings file\n"),
       &Language::unreadable},
      {"another printer's section", "C:\\in\\other.kst", replaced("[TPLX Sample]", "[Another printer]"),
       &Language::unreadable},
      {"an older version", "C:\\in\\older.kst", replaced("KstVersion=332", "KstVersion=232"),
       &Language::unreadable},
      {"another model's", "C:\\in\\model.kst", replaced("KstMachine=117", "KstMachine=118"),
       &Language::otherDriver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file, c.bytes);
    const std::string ini = Bytes(kSettingsIni);
    Outcome o = Prefs({"click 2002", "select 2139 1", "click 2142", FileStep(c.file), "ok", "ok"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    EXPECT_EQ(Boxes(o.output), std::vector<std::string>{Said(GetParam().*c.message, c.file)});
    // The file dialog keeps the folder chosen from; nothing else changes.
    EXPECT_TRUE(WithoutLine(Bytes(kSettingsIni), "OpenFilePath=") == WithoutLine(ini, "OpenFilePath="));
  }
}

// A list that holds one name twice: OK selects the second entry for
// renaming once, with its message; the next OK closes. Cancel closes.
TEST_P(SamplePresetFilesTest, ManageClosesWhenTheListHoldsANameTwice) {
  std::string ini = Bytes(kSettingsIni);
  const std::string from = "PresetList2Name=" + ListValue("PresetList2Name");
  const std::string to = "PresetList2Name=" + ListValue("PresetList1Name");
  ASSERT_TRUE(Has(ini, from));
  ini.replace(ini.find(from), from.size(), to);
  Write(kSettingsIni, ini);

  Outcome cancelled = Prefs({"click 2002", "cancel", "ok"});
  ASSERT_EQ(cancelled.status, 0) << cancelled.output;
  EXPECT_TRUE(Has(cancelled.output, "script: every step ran")) << cancelled.output;
  EXPECT_EQ(Boxes(cancelled.output), std::vector<std::string>{});

  Outcome accepted = Prefs({"click 2002", "ok", "ok", "ok"});
  ASSERT_EQ(accepted.status, 0) << accepted.output;
  EXPECT_TRUE(Has(accepted.output, "script: every step ran")) << accepted.output;
  EXPECT_EQ(Boxes(accepted.output), std::vector<std::string>{GetParam().nameTaken});
  EXPECT_TRUE(Bytes(kSettingsIni) == ini);
}

INSTANTIATE_TEST_SUITE_P(Languages, SamplePresetFilesTest, ::testing::Values(kEnglish, kJapanese), LanguageName);

// Save... and Load... as a person repeats them: no two entries share a
// name or a file, and Manage closes with OK and with Cancel. Table: the
// README's pair run twice (the second Save... refused, as the file is a
// custom setting's own by then; the second Load... chooses that entry),
// "Two-sided" saved under the names of "Standard" and "Handout" and loaded
// (listed as "Two-sided (2)" and "Two-sided (3)"), one file loaded twice
// in one run.
class SampleSaveLoadTest : public SamplePresetFilesTest {};

TEST_P(SampleSaveLoadTest, SaveAndLoadNeverListTwoEntriesWithOneNameOrFile) {
  const std::string mine = "C:\\_tplx\\mine.kst";
  const std::vector<std::string> readme = {"click 2002", "select 2139 1", "click 2705", FileStep(mine),
                                           "click 2142", FileStep(mine), "ok", "ok"};
  Outcome first = Prefs(readme);
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_TRUE(Has(first.output, "script: every step ran")) << first.output;
  EXPECT_EQ(Boxes(first.output), std::vector<std::string>{});
  EXPECT_TRUE(Has(first.output, "\n  xdmPresetNo 3\n")) << first.output;
  Outcome second = Prefs(readme);
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_TRUE(Has(second.output, "script: every step ran")) << second.output;
  EXPECT_EQ(Boxes(second.output), std::vector<std::string>{Said(kEnglish.presetFile, mine)});
  EXPECT_TRUE(Has(second.output, "\n  xdmPresetNo 3\n")) << second.output;
  EXPECT_EQ(ListValue("Count"), "4");
  EXPECT_EQ(ListValue("PresetList3Name"), "mine");

  struct Case {
    const char* file;
    const char* listed;
  } cases[] = {{"C:\\out\\Standard.kst", "Two-sided (2)"}, {"C:\\out\\Handout.kst", "Two-sided (3)"}};
  std::filesystem::create_directories(WorldFile("C:\\out"));
  int count = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Loaded twice in one run: listed once.
    Outcome o = Prefs({"click 2002", "select 2139 1", "click 2705", FileStep(c.file), "click 2142", FileStep(c.file),
                       "click 2142", FileStep(c.file), "ok", "ok"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    EXPECT_EQ(Boxes(o.output), std::vector<std::string>{});
    EXPECT_EQ(ListValue("Count"), std::to_string(++count));
    EXPECT_EQ(ListValue("PresetList" + std::to_string(count - 1) + "Name"), c.listed);
  }
  ExpectEntriesOwnNamesAndFiles();
  ExpectManageCloses();
}

INSTANTIATE_TEST_SUITE_P(English, SampleSaveLoadTest, ::testing::Values(kEnglish), LanguageName);

}  // namespace sample_preset_files_test

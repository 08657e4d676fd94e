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
// - Names as the list reads them back (English and Japanese worlds):
//   cuts that end in a blank, blanks and quotes at a file name's ends, a
//   file storing no name, a stored name and comment with a lone CR; every
//   entry's name differs as read back, or the file is named in a message.
// - Names longer than the name field holds, written into the list by hand
//   (English and Japanese worlds): the field shows both cut alike; Manage's
//   name and comment fields entered and left without typing write nothing,
//   and Manage's OK closes with no message, then and later.
// - A name typed in the store dialog that reads back empty (table: blanks
//   only, a pair of quotes; English and Japanese worlds): refused with its
//   message, the dialog staying open; nothing is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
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

// Names as the list reads them back (the profile functions take blanks
// and one pair of outer quotes off a value's ends, and a line break ends
// it): each file of a Load... is listed under a name that, so read,
// differs from every other entry's, so that Manage's OK closes; a file
// with no name left in that form is named in a message.
class SamplePresetLoadFormsTest : public SamplePresetLoadsTest {
 protected:
  // A copy of the saved "Two-sided" as `path`, storing `name` and
  // `comment` (bytes as written in the file) in place of its own.
  void CopyStoring(const std::string& path, const std::string& name, const std::string& comment) const {
    std::string bytes = Bytes(kTwoSided);
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"\nwdmPresetName=", name},
                                     std::pair<std::string, std::string>{"\nwdmPresetComment=", comment}}) {
      size_t at = bytes.find(key);
      ASSERT_NE(at, std::string::npos) << key;
      at += key.size();
      bytes.replace(at, bytes.find("\r\n", at) - at, value);
    }
    Write(path, bytes);
  }
  std::string EntryName(int n) const { return ListValue("PresetList" + std::to_string(n) + "Name"); }

  // Sets a key of the printer's section in the settings file as a hand
  // edit would: in place, the line keeping its CR LF.
  void SetListValue(const std::string& key, const std::string& value) const {
    std::string ini = Bytes(kSettingsIni);
    size_t at = ini.find("\n" + key + "=", ini.find("[TPLX Sample]"));
    ASSERT_NE(at, std::string::npos) << key;
    at += key.size() + 2;
    ini.replace(at, ini.find("\r\n", at) - at, value);
    Write(kSettingsIni, ini);
  }
};

// Cuts that end in a blank, a blank or quotes at a file name's ends: each
// Load... (one after another in one world, after the sample's three
// entries, named in the world's language) lists names that read back as
// themselves and differ from every other entry's; Manage's OK closes with
// no message. In the English world the stored name and the file's names
// are taken, so the numbered names follow.
TEST_P(SamplePresetLoadFormsTest, NamesAreCheckedAsFreeInTheFormTheListReadsBack) {
  const std::string twoSided = EntryName(1);
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> english;
    std::vector<std::string> japanese;
  } cases[] = {
      {"two cuts that end in a blank",
       {"Monthly sales report for the region 2025.kst", "Monthly sales report for the region 2026.kst"},
       {"Monthly sales report for the region", "Two-sided (2)"},
       {"Monthly sales report for the region", twoSided + " (2)"}},
      {"a blank and quotes at the ends",
       {"Two-sided .kst", "'Handout'.kst"},
       {"Two-sided (3)", "Two-sided (4)"},
       {"Two-sided", "Handout"}},
  };
  int count = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& file : c.files) CopyTwoSided("C:\\in\\" + file);
    Outcome o = Prefs({"click 2002", "click 2142", FilesStep(c.files), "ok", "ok"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    EXPECT_EQ(Boxes(o.output), std::vector<std::string>{});
    for (const std::string& name : GetParam().japanese ? c.japanese : c.english) EXPECT_EQ(EntryName(count++), name);
    EXPECT_EQ(ListValue("Count"), std::to_string(count));
  }
  std::vector<std::string> names;
  for (int n = 0; n < count; ++n) names.push_back(EntryName(n));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // A later Manage closes too.
  Outcome later = Prefs({"click 2002", "ok", "ok"});
  ASSERT_EQ(later.status, 0) << later.output;
  EXPECT_EQ(Boxes(later.output), std::vector<std::string>{});
}

// A file storing no name is listed under its file's name; one whose file's
// name is no name either (".kst", "''.kst") is named in a message, where
// it was dropped unsaid; one whose stored
// name and comment hold a lone CR is listed with both, the break a blank,
// and a later Move and Delete still go through.
TEST_P(SamplePresetLoadFormsTest, AFileIsListedUnderANameOrNamedInAMessage) {
  CopyStoring("C:\\in\\unnamed.kst", "", "");
  CopyStoring("C:\\in\\.kst", "", "");
  CopyStoring("C:\\in\\''.kst", "", "");
  CopyStoring("C:\\in\\broken.kst", "Two\rsided", "first\rline");
  Outcome o = Prefs({"click 2002", "click 2142", FilesStep({"unnamed.kst", ".kst", "''.kst", "broken.kst"}), "ok", "ok"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  EXPECT_EQ(Boxes(o.output), (std::vector<std::string>{Said(GetParam().noName, "C:\\in\\.kst"),
                                                       Said(GetParam().noName, "C:\\in\\''.kst")}));
  EXPECT_EQ(ListValue("Count"), "5");
  EXPECT_EQ(EntryName(3), "unnamed");
  EXPECT_EQ(ListValue("PresetList3"), "C:\\in\\unnamed.kst");
  EXPECT_EQ(EntryName(4), "Two sided");
  EXPECT_EQ(ListValue("PresetList4Comment"), "first line");

  // Two sided moves up over unnamed, then Handout is deleted.
  Outcome changed = Prefs({"click 2002", "select 2139 4", "click 2143", "select 2139 2", "answer OK", "click 2140",
                           "ok", "ok"});
  ASSERT_EQ(changed.status, 0) << changed.output;
  EXPECT_TRUE(Has(changed.output, "script: every step ran")) << changed.output;
  EXPECT_EQ(Boxes(changed.output).size(), 1u) << changed.output;  // the question whether to delete
  EXPECT_EQ(ListValue("Count"), "4");
  EXPECT_EQ(EntryName(2), "Two sided");
  EXPECT_EQ(EntryName(3), "unnamed");
}

// A name typed in the store dialog is checked as the list reads it back:
// "Brochure " and "\"Brochure\"" meet what "Brochure" (stored first)
// meets, the question whether to replace it as a new custom setting, and
// the name refused while another custom setting is current; nothing is
// stored. Typed as another entry's name in Manage, each is refused there.
TEST_P(SamplePresetLoadFormsTest, ANameTypedInTheStoreDialogIsCheckedAsItReadsBack) {
  Outcome stored = Prefs({"click 2003", "key 11111 SPACE", "type 2452 \"Brochure\"", "ok", "cancel", "ok"});
  ASSERT_EQ(stored.status, 0) << stored.output;
  ASSERT_EQ(EntryName(3), "Brochure");
  const std::string ini = Bytes(kSettingsIni);
  std::vector<std::string> plain;
  for (const char* typed : {"Brochure", "Brochure ", "\\\"Brochure\\\""}) {
    SCOPED_TRACE(typed);
    Outcome o = Prefs({"click 2003", "key 11111 SPACE", std::string("type 2452 \"") + typed + "\"", "answer NO", "ok",
                       "cancel", "cancel", "cancel"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    if (plain.empty()) plain = Boxes(o.output);
    ASSERT_EQ(plain.size(), 1u) << o.output;
    EXPECT_EQ(Boxes(o.output), plain);
    EXPECT_EQ(Bytes(kSettingsIni), ini);
  }
  // Typed in Manage as Two-sided's name, each is Brochure's name as the
  // list reads it back: the field's exit refuses it and writes nothing.
  for (const char* typed : {"Brochure", "Brochure ", "\\\"Brochure\\\""}) {
    SCOPED_TRACE(std::string("Manage, ") + typed);
    Write(kSettingsIni, ini);
    Outcome o = Prefs({"click 2002", "select 2139 1", std::string("type 2145 \"") + typed + "\"", "focus 2139",
                       "ok", "cancel", "cancel"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(Boxes(o.output), std::vector<std::string>{GetParam().nameTaken}) << o.output;
    EXPECT_EQ(Bytes(kSettingsIni), ini);
  }
}

// Two names longer than the 36-byte name field, alike in their first 36
// bytes, as an older build or a hand edit leaves them in the list: the
// field shows both cut alike. Each entry's name and comment fields
// entered and left without typing write nothing: the list and the
// entries' files keep their bytes, and Manage's OK finds no two names
// alike, then and in a later Manage.
TEST_P(SamplePresetLoadFormsTest, FieldsLeftUnchangedKeepNamesLongerThanTheField) {
  SetListValue("PresetList1Name", "Monthly sales report for the region 2025");
  SetListValue("PresetList2Name", "Monthly sales report for the region 2026");
  if (HasFatalFailure()) return;
  const std::string ini = Bytes(kSettingsIni);
  const std::vector<std::string> files = {Bytes(ListValue("PresetList1")), Bytes(ListValue("PresetList2"))};
  std::vector<std::string> steps = {"click 2002"};
  for (const char* entry : {"1", "2"}) {
    steps.insert(steps.end(), {std::string("select 2139 ") + entry,
                               "expect 2145 text \"Monthly sales report for the region \"", "focus 2145",
                               "focus 2146", "focus 2139"});
  }
  steps.insert(steps.end(), {"ok", "ok"});
  Outcome o = Prefs(steps);
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  EXPECT_EQ(Boxes(o.output), std::vector<std::string>{});
  EXPECT_TRUE(Bytes(kSettingsIni) == ini);
  EXPECT_TRUE(Bytes(ListValue("PresetList1")) == files[0]);
  EXPECT_TRUE(Bytes(ListValue("PresetList2")) == files[1]);

  Outcome later = Prefs({"click 2002", "ok", "ok"});
  ASSERT_EQ(later.status, 0) << later.output;
  EXPECT_TRUE(Has(later.output, "script: every step ran")) << later.output;
  EXPECT_EQ(Boxes(later.output), std::vector<std::string>{});
  EXPECT_TRUE(Bytes(kSettingsIni) == ini);
}

// A name typed in the store dialog that reads back empty is refused with
// its message and the dialog stays open; nothing is stored: the list as
// it was, no settings file left in the working folder, and the sheet's OK
// hands back the default custom setting.
TEST_P(SamplePresetLoadFormsTest, ANameThatReadsBackEmptyIsRefusedInTheStoreDialog) {
  const std::string ini = Bytes(kSettingsIni);
  const std::vector<std::string> files = WorkFiles();
  struct Case {
    const char* what;
    const char* typed;  // inside the script word's quotes
  } cases[] = {{"blanks only", "   "}, {"a pair of quotes", "\\\"\\\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = Prefs({"click 2003", "key 11111 SPACE", std::string("type 2452 \"") + c.typed + "\"", "ok",
                       "expect 2452 visible", "cancel", "cancel", "ok"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
    EXPECT_EQ(Boxes(o.output), std::vector<std::string>{GetParam().nameEmpty});
    EXPECT_TRUE(Has(o.output, "\n  xdmPresetNo 0\n")) << o.output;
    EXPECT_EQ(ListValue("Count"), "3");
    EXPECT_TRUE(Bytes(kSettingsIni) == ini);
    EXPECT_EQ(WorkFiles(), files);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SamplePresetLoadFormsTest, ::testing::Values(kEnglish, kJapanese), LanguageName);

}  // namespace sample_preset_loads_test

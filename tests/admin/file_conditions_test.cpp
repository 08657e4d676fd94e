// The control data of shipped settings files, on the sample description's
// XPD_ConditionOption (an option counts as installed when its description
// condition holds):
// - Tokens: blanks, "!", the connectors, and "!" before a blank giving an
//   empty token.
// - Condition groups: every group digit is tried, a group without its first
//   key counts as satisfied, alternatives are tried in order, evaluation is
//   strictly left to right and "|" after a true result skips the lookup; a
//   name in neither table is not installed.
// - "disable" per driver name, the tint-block test by extension (exact
//   lower-case "ksr" and "ksd"), the filtered entry, "KstVersion".
#include "admin/file_conditions.h"

#include <gtest/gtest.h>

#include <string>

#include "items/item_ids.h"
#include "items/items.h"
#include "support/presets_fixture.h"

namespace {

// Section name that the tint-block and version-key tests write under; the shipped .ksd file
// instead uses the section GetKsdSectionName returns.
constexpr char16_t kSection[] = u"Sample Printer";

TEST(ScanConditionToken, Tokens) {
  struct Row {
    const char* text;
    const char* token;
    int negation;
    int andConnector;
    int used;
  };
  // The used count covers leading blanks, the token, the blanks after it and one connector. For
  // example, "  Opt_A & Opt_B" is 2 + 5 + 1 + 1 = 9. "! Opt_D" stops after the "!" and the blank,
  // so its token is empty and 2 characters are used.
  const Row rows[] = {
      {"  Opt_A & Opt_B", "Opt_A", 0, 1, 9},
      {"!Opt_B|Opt_C", "Opt_B", 1, 0, 7},
      {"\tOpt_C", "Opt_C", 0, 0, 6},
      {"! Opt_D", "", 1, 0, 2},
      {"", "", 0, 0, 0},
      {"Opt_E  |", "Opt_E", 0, 0, 8},
  };
  for (const Row& row : rows) {
    // Each output starts at a value no row expects, so every row proves the call writes the token
    // and both flags, even for empty text.
    char token[kConditionTokenChars] = "x";
    int negation = -1;
    int andConnector = -1;
    EXPECT_EQ(ScanConditionToken(row.text, token, &negation, &andConnector), row.used) << row.text;
    EXPECT_STREQ(token, row.token) << row.text;
    EXPECT_EQ(negation, row.negation) << row.text;
    EXPECT_EQ(andConnector, row.andConnector) << row.text;
  }
}

// Resolves three option items by key before each test; the asserts stop the test when a key is not
// found, since Install would then set item 0.
class FileConditionsTest : public presetsfixture::PresetsTest {
 protected:
  void SetUp() override {
    PresetsTest::SetUp();
    file_ = WorkFolder() + u"shipped.ksd";
    lct1_ = IdOfKey(u"xdmSourceOptionTypeLCT1");
    shiftTray_ = IdOfKey(u"xdmOutputOptionTypeShiftTray");
    coverFeeder_ = IdOfKey(u"xdmSourceOptionType1Step");
    ASSERT_NE(lct1_, 0);
    ASSERT_NE(shiftTray_, 0);
    ASSERT_NE(coverFeeder_, 0);
  }
  // Sets the option item to 1 or 0; the rows treat these as installed and not installed.
  void Install(uint16_t item, bool yes) { SetItemValue(context_, item, yes ? 1 : 0); }

  std::u16string file_;
  uint16_t lct1_ = 0, shiftTray_ = 0, coverFeeder_ = 0;
};

TEST_F(FileConditionsTest, ConditionGroups) {
  struct Row {
    const char* name;
    bool lct1, shiftTray, coverFeeder;
    std::vector<std::pair<const char16_t*, const char16_t*>> keys;
    int expected;
  };
  // Worked case for "or then and": with only LCT1 installed, (true | false) & false gives 0. The
  // next row gives 1 only because the cover feeder is also installed.
  const Row rows[] = {
      {"no condition section", false, false, false, {}, 1},
      {"single false name", false, false, false, {{u"ConditionOption0_0", u"Opt_LCT1"}}, 0},
      {"single true name", true, false, false, {{u"ConditionOption0_0", u"Opt_LCT1"}}, 1},
      {"second alternative holds, group 1 absent", false, true, false,
       {{u"ConditionOption0_0", u"Opt_LCT1"}, {u"ConditionOption0_1", u"Opt_ShiftTray"}}, 1},
      {"every group digit is tried", false, false, false, {{u"ConditionOption3_0", u"Opt_LCT1"}}, 0},
      {"a later group fails", true, false, false,
       {{u"ConditionOption0_0", u"Opt_LCT1"}, {u"ConditionOption1_0", u"Opt_ShiftTray"}}, 0},
      {"negation of a name not installed", false, false, false, {{u"ConditionOption0_0", u"!Opt_ShiftTray"}}, 1},
      {"negation of an installed name", false, true, false, {{u"ConditionOption0_0", u"!Opt_ShiftTray"}}, 0},
      {"blank after the negation keeps the result", false, false, false, {{u"ConditionOption0_0", u"! Opt_LCT1"}},
       1},
      {"blank after the negation keeps a false alternative false", false, false, false,
       {{u"ConditionOption0_0", u"Opt_LCT1"}, {u"ConditionOption0_1", u"! Opt_LCT1"}}, 0},
      {"or then and: (a or b) and c", true, false, false,
       {{u"ConditionOption0_0", u"Opt_LCT1 | Opt_ShiftTray & Opt_CVRFeeder"}}, 0},
      {"a true result skips the lookup after or", true, false, true,
       {{u"ConditionOption0_0", u"Opt_LCT1 | Opt_Unknown & Opt_CVRFeeder"}}, 1},
      {"an unknown name is not installed", true, false, false, {{u"ConditionOption0_0", u"Opt_Unknown"}}, 0},
      {"and of two installed names", true, true, false,
       {{u"ConditionOption0_0", u"Opt_LCT1&Opt_ShiftTray"}}, 1},
  };
  for (const Row& row : rows) {
    Remove(file_);
    // The unrelated key keeps the file in existence when a row has no condition keys, so the first
    // row checks a missing condition section, not a missing file.
    WriteKey(file_, u"other", u"x", u"1");
    for (const auto& [key, value] : row.keys) WriteKey(file_, u"condition", key, value);
    Install(lct1_, row.lct1);
    Install(shiftTray_, row.shiftTray);
    Install(coverFeeder_, row.coverFeeder);
    EXPECT_EQ(EvaluateConditionOptions(file_.c_str(), context_), row.expected) << row.name;
  }
  // A file that does not exist passes.
  Remove(file_);
  EXPECT_EQ(EvaluateConditionOptions(file_.c_str(), context_), 1);
}

// The disable section is keyed by driver name. Only a value of 1 under this printer's driver name
// disables the file; the same value under another name is ignored.
TEST_F(FileConditionsTest, DisablePerDriver) {
  struct Row {
    const char16_t* driver;
    const char16_t* value;
    int expected;
  };
  const Row rows[] = {
      {u"ZANTO Aurel C3140 TPLX", u"1", 0},
      {u"ZANTO Aurel C3140 TPLX", u"0", 1},
      {u"Another Driver", u"1", 1},
  };
  for (const Row& row : rows) {
    Remove(file_);
    WriteKey(file_, u"disable", row.driver, row.value);
    EXPECT_EQ(IsFileEnabledForDriver(file_.c_str(), context_), row.expected);
  }
}

TEST_F(FileConditionsTest, TintBlockUsability) {
  const std::u16string lower = WorkFolder() + u"mine.ksr";
  const std::u16string upper = WorkFolder() + u"MINE.KSR";
  const std::u16string shipped = WorkFolder() + u"shipped.ksd";
  const std::u16string other = WorkFolder() + u"other.txt";
  const std::u16string bare = WorkFolder() + u"bare";
  for (const std::u16string& path : {lower, upper, shipped, other, bare}) Remove(path);
  WriteKey(lower, kSection, u"xdmFuncSelectWaterMark", u"1");
  // The shipped file keeps its watermark key set to 0 under the section GetKsdSectionName returns,
  // unlike the .ksr file, which has it set to 1 under kSection.
  WriteKey(shipped, GetKsdSectionName(context_), u"xdmFuncSelectWaterMark", u"0");
  struct Row {
    const std::u16string* path;
    bool tint;
    int expected;
  };
  // Without the tint block every path is usable. With it, the .ksr paths (watermark 1), the .txt
  // path and the path without an extension give 0, while the shipped .ksd with watermark 0 gives
  // 1.
  const Row rows[] = {
      {&lower, false, 1}, {&upper, false, 1}, {&other, false, 1},  {&bare, false, 1},
      {&lower, true, 0},  {&upper, true, 0},  {&shipped, true, 1}, {&other, true, 0}, {&bare, true, 0},
  };
  for (const Row& row : rows) {
    SetItemValue(context_, kItemTintBlockUi, row.tint ? 1 : 0);
    EXPECT_EQ(IsSettingsFileUsable(row.path->c_str(), context_), row.expected) << row.tint;
  }
  // The last row left the tint block on, so this shows that a .ksr whose watermark key is 0 is
  // usable under it.
  WriteKey(lower, kSection, u"xdmFuncSelectWaterMark", u"0");
  EXPECT_EQ(IsSettingsFileUsable(lower.c_str(), context_), 1);
  EXPECT_EQ(IsSettingsFileUsable(nullptr, context_), 0);
}

TEST_F(FileConditionsTest, FilteredEntries) {
  std::u16string list = SettingsFile();
  Remove(list);
  Remove(file_);
  WriteKey(file_, u"condition", u"ConditionOption0_0", u"Opt_LCT1");
  Install(lct1_, false);
  // The condition fails and the filtered flag is set, so no entry is listed, yet the call still
  // gives 1. The unfiltered call below lists the entry despite the same failing condition.
  EXPECT_EQ(AddPresetEntryIfAllowed(nullptr, file_.c_str(), u"Name", u"Comment", kPresetFlagFiltered, context_), 1);
  EXPECT_EQ(ReadKey(list, kSection, u"Count"), u"<absent>");
  EXPECT_EQ(AddPresetEntryIfAllowed(nullptr, file_.c_str(), u"", nullptr, 0, context_), 1);
  EXPECT_EQ(ReadKey(list, kSection, u"Count"), u"1");
  // An empty name is listed as "NoName", and a null comment is listed as an empty string.
  EXPECT_EQ(ReadKey(list, kSection, u"PresetList0Name"), u"NoName");
  EXPECT_EQ(ReadKey(list, kSection, u"PresetList0Comment"), u"");
  EXPECT_EQ(IsFileNameAllowed(u"..\\anything", context_), 1);
}

TEST_F(FileConditionsTest, SettingsVersionKey) {
  Remove(file_);
  // A missing file has no version key; the key counts once it is written under the printer's
  // section.
  EXPECT_EQ(HasSettingsVersionKey(file_.c_str(), context_), 0);
  WriteKey(file_, kSection, u"KstVersion", u"332");
  EXPECT_EQ(HasSettingsVersionKey(file_.c_str(), context_), 1);
}

}  // namespace

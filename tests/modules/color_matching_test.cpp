// The colour-matching module, on the model settings file:
// - Adding: below CmmMax the fields become the new last entry; at CmmMax
//   nothing is written (result 1).
// - Loading: n at or beyond the count loads entry 0, n < 0 empties both
//   fields.
// - Deleting: entry 1 of 4 moves entries 2 and 3 down, the count becomes 3
//   and the fields hold the last moved entry; event 112 without a selected
//   entry leaves the file byte-identical.
// - Header copy (notification 15): CmmMax and CmmDefault are copied and
//   CmmCount set to CmmDefault, unless the keep flag finds one.
// - Judge hooks: 1335 without a selection, 1336 at the maximum.
// - Notifications 56 and 58 are claimed for every control.
// - Colour modes: a mode selecting a missing entry takes the selected user
//   quality's value on notification 36; one selecting an entry stays.
#include "modules/color_matching.h"

#include <gtest/gtest.h>

#include <string>

#include "devmode/field_rules.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "system/languages.h"
#include "items/name_tables.h"
#include "support/presets_fixture.h"

namespace {

constexpr uint16_t kItemEntryName = 1599;
constexpr uint16_t kItemEntryPath = 1600;

class ColorMatchingTest : public presetsfixture::PresetsTest {
 protected:
  void SetUp() override {
    PresetsTest::SetUp();
    Remove(SettingsFile());
    language_ = GetSettingsLanguageCode(context_);
    ASSERT_FALSE(language_.empty());
  }
  static std::u16string Number(int n) {
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
  std::u16string EntrySection(int n) const { return u"ColorMatching" + Number(n) + language_; }
  void WriteEntry(int n, const std::u16string& name) {
    WriteKey(SettingsFile(), EntrySection(n), u"xdmColorMatchingMode", name);
    WriteKey(SettingsFile(), EntrySection(n), u"wdmColorProfilePath", u"C:\\icm\\" + name + u".icm");
  }
  std::u16string EntryName(int n) const { return ReadKey(SettingsFile(), EntrySection(n), u"xdmColorMatchingMode"); }
  void WriteHeader(const char16_t* key, int value) { WriteKey(SettingsFile(), language_, key, Number(value)); }
  void SetFields(const char16_t* name, const char16_t* path) {
    SetItemString(context_, FindItem(context_, kItemEntryName), name);
    SetItemString(context_, FindItem(context_, kItemEntryPath), path);
  }

  std::u16string language_;
};

TEST_F(ColorMatchingTest, AddBelowAndAtTheMaximum) {
  WriteHeader(u"CmmCount", 2);
  SetFields(u"Mine", u"C:\\mine.icm");
  EXPECT_EQ(ColorMatchModuleEvent(context_, 111, nullptr), 1);
  EXPECT_EQ(GetCmmCount(context_), 3);
  EXPECT_EQ(EntryName(2), u"Mine");
  EXPECT_EQ(ReadKey(SettingsFile(), EntrySection(2), u"wdmColorProfilePath"), u"C:\\mine.icm");

  WriteHeader(u"CmmCount", 16);
  std::string before = ReadBytes(SettingsFile());
  EXPECT_EQ(ColorMatchModuleEvent(context_, 111, nullptr), 1);
  EXPECT_EQ(ReadBytes(SettingsFile()), before);
  EXPECT_EQ(EvalCmmJudgeHook(context_, 1336), 1);
  WriteHeader(u"CmmCount", 15);
  EXPECT_EQ(EvalCmmJudgeHook(context_, 1336), 0);
}

TEST_F(ColorMatchingTest, LoadOutOfRangeAndNegative) {
  WriteHeader(u"CmmCount", 2);
  WriteEntry(0, u"Zero");
  WriteEntry(1, u"One");
  LoadCmmProfile(context_, 1);
  EXPECT_EQ(ItemText(kItemEntryName), "One");
  LoadCmmProfile(context_, 5);
  EXPECT_EQ(ItemText(kItemEntryName), "Zero");
  EXPECT_EQ(ItemText(kItemEntryPath), "C:\\icm\\Zero.icm");
  LoadCmmProfile(context_, -1);
  EXPECT_EQ(ItemText(kItemEntryName), "");
  EXPECT_EQ(ItemText(kItemEntryPath), "");
}

TEST_F(ColorMatchingTest, DeleteMovesTheLaterEntriesDown) {
  WriteHeader(u"CmmCount", 4);
  const char16_t* names[] = {u"A", u"B", u"C", u"D"};
  for (int n = 0; n < 4; ++n) WriteEntry(n, names[n]);
  EXPECT_EQ(DeleteCmmProfile(context_, 1), 3);
  EXPECT_EQ(GetCmmCount(context_), 3);
  EXPECT_EQ(EntryName(0), u"A");
  EXPECT_EQ(EntryName(1), u"C");
  EXPECT_EQ(EntryName(2), u"D");
  EXPECT_EQ(ItemText(kItemEntryName), "D");
  EXPECT_EQ(DeleteCmmProfile(context_, 3), 3);
  EXPECT_EQ(DeleteCmmProfile(context_, -1), 3);
}

TEST_F(ColorMatchingTest, DeleteWithoutSelectionLeavesTheFile) {
  WriteHeader(u"CmmCount", 4);
  for (int n = 0; n < 4; ++n) WriteEntry(n, u"E" + Number(n));
  SetItemValue(context_, kItemColorMatchingMode, 0);
  ASSERT_EQ(GetSelectedCmmIndex(context_), -1);
  std::string before = ReadBytes(SettingsFile());
  EXPECT_EQ(ColorMatchModuleEvent(context_, 112, nullptr), 1);
  EXPECT_EQ(ReadBytes(SettingsFile()), before);
  // Without a selection the selection counts as built in.
  EXPECT_EQ(EvalCmmJudgeHook(context_, 1335), 1);
  SetItemValue(context_, kItemColorMatchingMode, 203);
  EXPECT_EQ(GetSelectedCmmIndex(context_), 3);
  EXPECT_EQ(EvalCmmJudgeHook(context_, 1335), 1);
  WriteHeader(u"CmmDefault", 2);
  EXPECT_EQ(EvalCmmJudgeHook(context_, 1335), 0);
  EXPECT_EQ(ColorMatchModuleEvent(context_, 112, nullptr), 1);
  EXPECT_EQ(GetCmmCount(context_), 3);
}

TEST_F(ColorMatchingTest, HeaderCopyToANewFile) {
  std::u16string source = WorkFolder() + u"source.kst";
  std::u16string target = WorkFolder() + u"target.kst";
  Remove(target);
  WriteKey(source, language_, u"CmmMax", u"16");
  WriteKey(source, language_, u"CmmDefault", u"4");
  CmmHeaderCopyRecord record = {source.c_str(), target.c_str(), 0};
  EXPECT_EQ(ColorMatchModuleNotify(context_, 15, &record, nullptr), 1);
  EXPECT_EQ(ReadKey(target, language_, u"CmmMax"), u"16");
  EXPECT_EQ(ReadKey(target, language_, u"CmmDefault"), u"4");
  EXPECT_EQ(ReadKey(target, language_, u"CmmCount"), u"4");
  WriteKey(target, language_, u"CmmCount", u"7");
  record.keep = 1;
  ColorMatchModuleNotify(context_, 15, &record, nullptr);
  EXPECT_EQ(ReadKey(target, language_, u"CmmCount"), u"7");
  record.keep = 0;
  ColorMatchModuleNotify(context_, 15, &record, nullptr);
  EXPECT_EQ(ReadKey(target, language_, u"CmmCount"), u"4");
}

TEST_F(ColorMatchingTest, ControlNotificationsAreClaimedForEveryControl) {
  ControlRecord other = {};
  other.controlId = 2001;
  CmmControlFlagRecord flag = {reinterpret_cast<uint64_t>(&other), 0};
  EXPECT_EQ(ColorMatchModuleNotify(context_, 58, &flag, nullptr), 1);
  EXPECT_EQ(flag.flag, 0u);
  other.controlId = 3035;
  EXPECT_EQ(ColorMatchModuleNotify(context_, 58, &flag, nullptr), 1);
  EXPECT_EQ(flag.flag, 1u);
  other.controlId = 3039;
  SetOptionById(context_, 606, 1);
  CmmDisplayRecord display = {reinterpret_cast<uint64_t>(&other), 6990, 99};
  EXPECT_EQ(ColorMatchModuleNotify(context_, 56, &display, nullptr), 1);
  EXPECT_EQ(display.value, GetOptionById(context_, 606) == 1 ? 13u : 99u);
  EXPECT_EQ(ColorMatchModuleNotify(context_, 57, &display, nullptr), 0);
}

TEST_F(ColorMatchingTest, ModesOfMissingEntriesTakeTheUserQuality) {
  WriteHeader(u"CmmCount", 5);
  WriteKey(SettingsFile(), u"Sample Printer", u"QualityList0", WorkFolder() + u"cmm.ksq");
  // The user's copy of quality 0 keeps its items in the language section.
  std::string language(language_.begin(), language_.end());
  WriteBytes(WorkFolder() + u"cmm.ksq", "[" + language + "]\r\n" + HeaderLines() + "xdmColorMatchingMode=200\r\nwdmColorMatchingText=200\r\n");
  SetItemValue(context_, kItemUseUserMacro, 1);
  SetOptionById(context_, kItemUserPrintMacro, 135);
  ASSERT_EQ(GetUserMacroIndex(context_), 0);
  SetItemValue(context_, kItemColorMatchingMode, 205);
  SetItemValue(context_, kItemColorMatchingText, 205);
  SetItemValue(context_, kItemColorMatchingLine, 204);
  SetItemValue(context_, kItemCopies, 3);
  EXPECT_EQ(ColorMatchModuleNotify(context_, 36, nullptr, nullptr), 1);
  EXPECT_EQ(GetItemValue(context_, kItemColorMatchingMode), 200u);
  EXPECT_EQ(GetItemValue(context_, kItemColorMatchingText), 200u);
  EXPECT_EQ(GetItemValue(context_, kItemColorMatchingLine), 204u);
  // The quality was loaded inside a snapshot: nothing else changed.
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 3u);
  SetItemValue(context_, kItemColorMatchingMode, 204);
  ColorMatchModuleNotify(context_, 36, nullptr, nullptr);
  EXPECT_EQ(GetItemValue(context_, kItemColorMatchingMode), 204u);
}

}  // namespace

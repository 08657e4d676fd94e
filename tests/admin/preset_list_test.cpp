// The preset list: adding writes the entry at "Count" and counts it, and
// clearing only resets the count (the entries' keys stay).
#include "admin/preset_list.h"

#include <gtest/gtest.h>

#include "support/presets_fixture.h"

namespace {

constexpr char16_t kSection[] = u"Sample Printer";

using PresetListTest = presetsfixture::PresetsTest;

TEST_F(PresetListTest, AddingAtCountThreeGivesFour) {
  std::u16string file = SettingsFile();
  Remove(file);
  WriteKey(file, kSection, u"Count", u"3");
  AddPresetListEntry(context_, u"C:\\p\\three.ksr", u"Three", u"third");
  EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"4");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList3"), u"C:\\p\\three.ksr");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList3Name"), u"Three");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList3Comment"), u"third");
  ClearPresetList(context_);
  EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"0");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList3"), u"C:\\p\\three.ksr");
  AddPresetListEntry(context_, u"C:\\p\\zero.ksr", u"Zero", u"");
  EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"1");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList0"), u"C:\\p\\zero.ksr");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList0Comment"), u"");
}

}  // namespace

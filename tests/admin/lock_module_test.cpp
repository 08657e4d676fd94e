// The lock module:
// - Presets: a set lock writes the locked value into each preset and keeps
//   the preset's own value under the marker key; lifting the lock puts it
//   back and removes the marker; a marker already there stays. Lifting the
//   header and footer lock gives the font name back but keeps the locked
//   string.
// - Quality presets: the resolution pass stops at the first file without
//   the key and then the width and height passes run; without memory the
//   pass fails and writes nothing.
// - Only an existing settings file of this printer (drive-letter path, no
//   "..", "KstVersion" in its section) is touched: a missing file, a UNC
//   path and a file without the header stay as they were.
// - Events: 312 captures the reference values, 328 answers only under the
//   header and footer lock, the reset codes only under the default lock
//   (10652 puts item 718 back, 11922 is no code of the table).
#include "admin/lock_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "support/presets_fixture.h"

namespace {

constexpr char16_t kSection[] = u"Sample Printer";

class LockModuleTest : public presetsfixture::PresetsTest {
 protected:
  void SetUp() override {
    PresetsTest::SetUp();
    folder_ = WorkFolder();
    Remove(SettingsFile());
  }
  // A preset file with the settings header and the given keys, listed as
  // preset n (the count follows).
  std::u16string AddPreset(int n, const std::u16string& name,
                           std::initializer_list<std::pair<std::u16string, std::u16string>> keys) {
    std::u16string path = folder_ + name;
    Remove(path);
    WriteKey(path, kSection, u"KstVersion", u"332");
    for (const auto& [key, value] : keys) WriteKey(path, kSection, key, value);
    ListPreset(n, path);
    return path;
  }
  void ListPreset(int n, const std::u16string& path) {
    WriteKey(SettingsFile(), kSection, u"PresetList" + Digit(n), path);
    WriteKey(SettingsFile(), kSection, u"Count", Digit(n + 1));
  }
  static std::u16string Digit(int n) { return std::u16string(1, static_cast<char16_t>(u'0' + n)); }
  void RunPresetPass() { EXPECT_EQ(LockModuleNotify(context_, kNotifyLockPresets, nullptr, nullptr), 1); }

  std::u16string folder_;
};

TEST_F(LockModuleTest, TrayLockSetThenLifted) {
  std::u16string preset = AddPreset(0, u"tray.ksr", {{u"dmDefaultSource", u"1"}});
  SetItemValue(context_, kItemSelectedTray, 7);
  ASSERT_EQ(GetItemValue(context_, kItemSelectedTray), 7u);
  SetItemValue(context_, kItemLockSourceTray, 1);
  RunPresetPass();
  EXPECT_EQ(ReadKey(preset, kSection, u"dmDefaultSourceLock"), u"1");
  EXPECT_EQ(ReadKey(preset, kSection, u"dmDefaultSource"), u"7");
  SetItemValue(context_, kItemLockSourceTray, 0);
  RunPresetPass();
  EXPECT_EQ(ReadKey(preset, kSection, u"dmDefaultSource"), u"1");
  EXPECT_EQ(ReadKey(preset, kSection, u"dmDefaultSourceLock"), u"<absent>");
}

TEST_F(LockModuleTest, AnExistingMarkerStays) {
  std::u16string preset = AddPreset(0, u"marked.ksr", {{u"dmDefaultSource", u"7"}, {u"dmDefaultSourceLock", u"1"}});
  std::u16string bare = AddPreset(1, u"bare.ksr", {});
  SetItemValue(context_, kItemSelectedTray, 7);
  SetItemValue(context_, kItemLockSourceTray, 1);
  std::string before = ReadBytes(bare);
  RunPresetPass();
  EXPECT_EQ(ReadKey(preset, kSection, u"dmDefaultSourceLock"), u"1");
  EXPECT_EQ(ReadKey(preset, kSection, u"dmDefaultSource"), u"7");
  // A preset without the key gets no key and no marker.
  EXPECT_EQ(ReadKey(bare, kSection, u"dmDefaultSource"), u"<absent>");
  EXPECT_EQ(ReadKey(bare, kSection, u"dmDefaultSourceLock"), u"<absent>");
}

TEST_F(LockModuleTest, LiftingTheHeaderFooterLockRestoresTheFontOnly) {
  std::u16string preset = AddPreset(0, u"hf.ksr", {{u"xdmHFString", u"Mine"}, {u"xdmHFFontName", u"Arial"}});
  SetItemString(context_, FindItem(context_, kItemHFString), u"Locked");
  SetItemString(context_, FindItem(context_, kItemHFFontName), u"Courier");
  SetItemValue(context_, kItemLockHeaderFooter, 1);
  RunPresetPass();
  EXPECT_EQ(ReadKey(preset, kSection, u"xdmHFString"), u"Locked");
  EXPECT_EQ(ReadKey(preset, kSection, u"xdmHFStringLock"), u"Mine");
  EXPECT_EQ(ReadKey(preset, kSection, u"xdmHFFontName"), u"Courier");
  EXPECT_EQ(ReadKey(preset, kSection, u"xdmHFFontNameLock"), u"Arial");
  SetItemValue(context_, kItemLockHeaderFooter, 0);
  RunPresetPass();
  EXPECT_EQ(ReadKey(preset, kSection, u"xdmHFString"), u"Locked");
  EXPECT_EQ(ReadKey(preset, kSection, u"xdmHFFontName"), u"Arial");
  EXPECT_EQ(ReadKey(preset, kSection, u"xdmHFStringLock"), u"<absent>");
  EXPECT_EQ(ReadKey(preset, kSection, u"xdmHFFontNameLock"), u"<absent>");
}

TEST_F(LockModuleTest, OnlyThisPrintersExistingSettingsFilesAreTouched) {
  std::u16string missing = folder_ + u"missing.ksr";
  std::u16string headerless = folder_ + u"headerless.ksr";
  std::u16string climbing = folder_ + u"sub\\..\\climb.ksr";
  std::u16string climbTarget = folder_ + u"climb.ksr";
  Remove(missing);
  WriteBytes(headerless, "[Sample Printer]\r\ndmDefaultSource=1\r\n");
  WriteBytes(climbTarget, "[Sample Printer]\r\nKstVersion=332\r\ndmDefaultSource=1\r\n");
  const std::u16string listed[] = {missing, u"\\\\server\\share\\unc.ksr", headerless, climbing};
  for (int n = 0; n < 4; ++n) ListPreset(n, listed[n]);
  SetItemValue(context_, kItemSelectedTray, 7);
  SetItemValue(context_, kItemLockSourceTray, 1);
  RunPresetPass();
  EXPECT_EQ(ReadBytes(missing), "<missing>");
  EXPECT_EQ(ReadBytes(headerless), "[Sample Printer]\r\ndmDefaultSource=1\r\n");
  EXPECT_EQ(ReadBytes(climbTarget), "[Sample Printer]\r\nKstVersion=332\r\ndmDefaultSource=1\r\n");
}

TEST_F(LockModuleTest, QualityPassStopsAtAFileWithoutTheKey) {
  const ResolutionEntry* row = GetResolutionTable();
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->id, 0);
  std::u16string first = folder_ + u"q0.ksq";
  std::u16string second = folder_ + u"q1.ksq";
  for (const std::u16string& path : {first, second}) {
    Remove(path);
    WriteKey(path, kSection, u"KstVersion", u"332");
    WriteKey(path, kSection, u"xdmDstResolutionW", u"150");
    WriteKey(path, kSection, u"xdmDstResolutionH", u"150");
  }
  WriteKey(first, kSection, u"xdmDstResolutionBoth", u"99");
  WriteKey(SettingsFile(), kSection, u"QualityCount", u"2");
  WriteKey(SettingsFile(), kSection, u"QualityList0", first);
  WriteKey(SettingsFile(), kSection, u"QualityList1", second);
  SetItemValue(context_, kItemDstResolutionBoth, row->id);
  SetItemValue(context_, kItemLockResolution, 1);
  EXPECT_EQ(ApplyLocksToQualityPresets(context_), 0);
  auto decimal = [](unsigned n) {
    std::u16string text;
    for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
    return text;
  };
  EXPECT_EQ(ReadKey(first, kSection, u"xdmDstResolutionBoth"), decimal(row->id));
  EXPECT_EQ(ReadKey(first, kSection, u"xdmDstResolutionBothLock"), u"99");
  EXPECT_EQ(ReadKey(first, kSection, u"xdmDstResolutionWLock"), u"150");
  // The width and height passes ran after the stop: each file's width and
  // height follow the current items, their own values under the markers.
  uint32_t w = static_cast<uint32_t>(GetItemValue(context_, kItemDstResolutionW));
  uint32_t h = static_cast<uint32_t>(GetItemValue(context_, kItemDstResolutionH));
  EXPECT_EQ(ReadKey(second, kSection, u"xdmDstResolutionW"), decimal(w));
  EXPECT_EQ(ReadKey(second, kSection, u"xdmDstResolutionH"), decimal(h));
  EXPECT_EQ(ReadKey(second, kSection, u"xdmDstResolutionWLock"), u"150");
  EXPECT_EQ(ReadKey(second, kSection, u"xdmDstResolutionBoth"), u"<absent>");
  EXPECT_EQ(ReadKey(first, kSection, u"xdmDstResolutionW"), decimal(w));
}

TEST_F(LockModuleTest, QualityPassWithoutMemoryFails) {
  std::u16string file = folder_ + u"q0.ksq";
  Remove(file);
  WriteKey(file, kSection, u"KstVersion", u"332");
  WriteKey(file, kSection, u"xdmDstResolutionBoth", u"99");
  WriteKey(SettingsFile(), kSection, u"QualityCount", u"1");
  WriteKey(SettingsFile(), kSection, u"QualityList0", file);
  SetItemValue(context_, kItemLockResolution, 1);
  standin::FailAllocationAfter(0);
  int result = ApplyLocksToQualityPresets(context_);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadKey(file, kSection, u"xdmDstResolutionBoth"), u"99");
  EXPECT_EQ(ReadKey(file, kSection, u"xdmDstResolutionBothLock"), u"<absent>");
}

TEST_F(LockModuleTest, Events) {
  // 312: the reference values.
  SetItemValue(context_, kItemSelectedTray, 7);
  SetItemValue(context_, kItemLockDstResolutionBoth, 3);
  EXPECT_EQ(LockModuleEvent(context_, 312, nullptr), 1);
  EXPECT_EQ(GetItemValue(context_, kItemLock001Info), 7u);
  EXPECT_EQ(GetItemValue(context_, kItemLock007Info), 3u);
  // The reset codes need the default lock.
  // Item 718 (xdmIniFileName) is a text: its value travels as the text.
  constexpr uint16_t kResetItem = 718;
  SetItemString(context_, FindItem(context_, kResetItem), u"LOCKED.INI");
  std::memcpy(context_->work->shadowCopy, context_->image, GetSettingsImageSize());
  SetItemString(context_, FindItem(context_, kResetItem), u"MINE.INI");
  EXPECT_EQ(LockModuleEvent(context_, 10652, nullptr), 0);
  EXPECT_EQ(ItemText(kResetItem), "MINE.INI");
  SetItemValue(context_, kItemLockDefault, 1);
  EXPECT_EQ(LockModuleEvent(context_, 10652, nullptr), 1);
  EXPECT_EQ(ItemText(kResetItem), "LOCKED.INI");
  EXPECT_EQ(LockModuleEvent(context_, 11922, nullptr), 0);
  // 328 only under the header and footer lock.
  EXPECT_EQ(LockModuleEvent(context_, kEventLoadLockedFont, nullptr), 0);
  SetItemValue(context_, kItemLockHeaderFooter, 1);
  SetDataText(u"LockHFChoiceFontDataName", u"Letter Gothic");
  EXPECT_EQ(LockModuleEvent(context_, kEventLoadLockedFont, nullptr), 1);
  EXPECT_EQ(ItemText(kItemHFFontName), "Letter Gothic");
  EXPECT_EQ(LockModuleEvent(context_, 77, nullptr), 0);
  EXPECT_EQ(LockModuleNotify(context_, 61, nullptr, nullptr), 0);
}

}  // namespace

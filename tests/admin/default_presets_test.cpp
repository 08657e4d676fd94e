// Default presets and the preset list, with three shipped presets
// Default1-3.ksd in the driver folder and their list in the working folder:
// - A full list of 16 gets nothing more; flags 0xC1 never add the first
//   default file and skip one already listed under the same first eight
//   characters of its file name; the added preset's copy is migrated from
//   the shipped file while its header is not this printer's, and left
//   alone once it is.
// - The rebuild drops a listed ksr copy of a shipped preset whose condition
//   fails, keeps a ksr preset that no default file names and one without
//   extension, drops a preset whose file picks a preset that the
//   preset-choice control's rule forbids (a file whose header is another
//   model's is not read and stays), and numbers the rest without gaps;
//   with "NumDeficonfiles" 0 it still rebuilds.
// - Hostile counts (table): the rebuild over a "Count" far past the list
//   reads the list's 16 places only, writes as "Count" the presets it
//   kept, adds the default presets after them and empties no key; a
//   "Count" of 0 or below keeps entry 0 and adds after it.
// - Wherever a run that clears the list and adds the default presets
//   stopped (no "Count", 0, part of the refill), the rebuild keeps the
//   default at entry 0 and adds the rest after it; the clearing run itself
//   writes its first preset as entry 0.
// - List entries with a drive letter, "..\", ".\..\" or a further
//   separator create, change and delete nothing outside the driver and
//   working folders, and the entries after them are still handled.
#include "admin/default_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "system/folders.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "items/name_tables.h"
#include "admin/file_conditions.h"
#include "admin/preset_list.h"
#include "standin/files.h"
#include "support/presets_fixture.h"

namespace {

constexpr char16_t kSection[] = u"Sample Printer";

// The sample description with a node for the preset-choice control, whose
// rule group carries the rule of xdmPresetNo: a preset other than 0 while
// the resolution is locked is forbidden.
uint8_t* BuildPresetChoiceDescription() {
  std::ifstream file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string row = "  { XPD_xdmPresetNo NULL NULL NULL AL_PresetReso NULL NULL NULL }\n";
  size_t at = text.find(row);
  if (at == std::string::npos) return nullptr;
  text.insert(at + row.size(), "  { XPD_IDC_PRESET_ICONLIST NULL NULL NULL AL_PresetReso NULL NULL NULL }\n");
  text += "\n*OpenUI *XPD_IDC_PRESET_ICONLIST: PickOne\n*XPD_IDC_PRESET_ICONLIST: IDList {\n"
          "  {XDMPRESET_0 \"Preset 0\"}\n}\n*CloseUI\n";
  DescriptionCompileState* state = ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()),
                                                        static_cast<uint32_t>(text.size()), GetTemplateNameTables());
  if (state == nullptr) return nullptr;
  EXPECT_EQ(state->rejectedCount, 0u);
  size_t size = MeasureDescription(state);
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  if (block == nullptr) {
    FreeCompileState(state);
    return nullptr;
  }
  if (SerializeDescription(block, size, state) != 1 || RelocateDescription(block, size) != 1) {
    FreeMem(block);
    return nullptr;
  }
  return block;
}

class DefaultPresetsTest : public presetsfixture::PresetsTest {
 protected:
  void SetUp() override {
    PresetsTest::SetUp();
    language_ = GetKsdSectionName(context_);
    driver_ = GetDriverFolder(context_);
    work_ = WorkFolder();
    list_ = work_ + u"default.kst";
    Remove(SettingsFile());
    Remove(list_);
    WriteKey(SettingsFile(), kSection, u"DefaultKst", list_);
    for (int n = 1; n <= 3; ++n) {
      std::u16string name = u"Default" + Digit(n) + u".ksd";
      Remove(driver_ + name);
      Remove(work_ + u"Default" + Digit(n) + u".ksr");
      WriteKey(driver_ + name, language_, u"setname", u"Name " + Digit(n));
      WriteKey(driver_ + name, language_, u"setcomment", u"Comment " + Digit(n));
      WriteKey(list_, language_, u"Deficonfiles" + Digit(n), name);
    }
    WriteKey(list_, language_, u"NumDeficonfiles", u"3");
  }
  void TearDown() override {
    if (description_ != nullptr) context_->description = ownDescription_;
    PresetsTest::TearDown();
    FreeMem(description_);
  }
  static std::u16string Digit(int n) {
    std::u16string text;
    for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
    return text;
  }
  // Lists the paths as the printer's presets and returns their entries.
  std::vector<PresetListEntry> List(const std::vector<std::u16string>& paths) {
    std::vector<PresetListEntry> entries(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      int n = static_cast<int>(i);
      WriteKey(SettingsFile(), kSection, u"PresetList" + Digit(n), paths[i]);
      WriteKey(SettingsFile(), kSection, u"PresetList" + Digit(n) + u"Name", u"Listed " + Digit(n));
      paths[i].copy(entries[i].listedPath, paths[i].size());
    }
    WriteKey(SettingsFile(), kSection, u"Count", Digit(static_cast<int>(paths.size())));
    return entries;
  }
  std::vector<std::u16string> Listed() const {
    std::vector<std::u16string> paths;
    std::u16string count = ReadKey(SettingsFile(), kSection, u"Count");
    int n = count == u"<absent>" ? 0 : std::stoi(std::string(count.begin(), count.end()));
    for (int i = 0; i < n; ++i) paths.push_back(ReadKey(SettingsFile(), kSection, u"PresetList" + Digit(i)));
    return paths;
  }
  void UsePresetChoiceDescription() {
    description_ = BuildPresetChoiceDescription();
    ASSERT_NE(description_, nullptr);
    ownDescription_ = context_->description;
    context_->description = reinterpret_cast<const DescriptionImage*>(description_);
  }

  std::u16string language_, driver_, work_, list_;
  uint8_t* description_ = nullptr;
  const DescriptionImage* ownDescription_ = nullptr;
};

TEST_F(DefaultPresetsTest, AFullListGetsNothingMore) {
  std::vector<std::u16string> paths;
  for (int n = 0; n < kPresetListMax; ++n) paths.push_back(work_ + u"p" + Digit(n) + u".ksr");
  std::vector<PresetListEntry> entries = List(paths);
  EXPECT_EQ(AddDefaultPresets(list_.c_str(), language_.c_str(), kDefaultPresetsRefresh, context_, 16, entries.data()),
            1);
  EXPECT_EQ(Listed(), paths);
  EXPECT_EQ(ReadKey(SettingsFile(), kSection, u"PresetList16"), u"<absent>");
}

TEST_F(DefaultPresetsTest, RefreshFlagsSkipTheFirstFileAndListedOnes) {
  std::vector<PresetListEntry> entries = List({work_ + u"DEFAULT2 copy.ksr"});
  EXPECT_EQ(AddDefaultPresets(list_.c_str(), language_.c_str(), kDefaultPresetsRefresh, context_, 1, entries.data()),
            1);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{work_ + u"DEFAULT2 copy.ksr", work_ + u"Default3.ksr"}));
  EXPECT_EQ(ReadKey(SettingsFile(), kSection, u"PresetList1Name"), u"Name 3");
  EXPECT_EQ(ReadKey(SettingsFile(), kSection, u"PresetList1Comment"), u"Comment 3");
  // The added preset's copy had no header of this printer: it was migrated
  // from the shipped file; once its header matches it is left alone.
  const std::u16string copy = work_ + u"Default3.ksr";
  EXPECT_NE(ReadKey(copy, kSection, u"KstVersion"), u"<absent>");
  WriteKey(copy, kSection, u"Marker", u"kept");
  std::string migrated = ReadBytes(copy);
  EXPECT_EQ(AddDefaultPresets(list_.c_str(), language_.c_str(), kDefaultPresetsRefresh, context_, 1, entries.data()),
            1);
  EXPECT_EQ(ReadBytes(copy), migrated);
  int index = -1;
  EXPECT_EQ(FindPresetByFileName(u"C:\\x\\default2.ksr", nullptr, 1, entries.data(), &index), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(FindPresetByFileName(u"C:\\x\\Default3.ksr", nullptr, 1, entries.data(), &index), 0);
  EXPECT_EQ(FindPresetByFileName(nullptr, nullptr, 1, entries.data(), &index), 0);
}

TEST_F(DefaultPresetsTest, RebuildKeepsOnlyPresetsThatApply) {
  const std::u16string failing = u"Opt_LCT1";
  SetItemValue(context_, kItemLct1Option, 0);
  for (const std::u16string& name : {u"Default2.ksr", u"Mine.ksr"}) {
    Remove(work_ + name);
    WriteKey(work_ + name, u"condition", u"ConditionOption0_0", failing);
  }
  List({work_ + u"Default2.ksr", work_ + u"Mine.ksr", work_ + u"noext", work_ + u"Other.kst"});
  EXPECT_EQ(RefreshPresetList(context_, 0), 1);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{work_ + u"Mine.ksr", work_ + u"noext", work_ + u"Other.kst",
                                                   work_ + u"Default3.ksr"}));
  EXPECT_EQ(ReadKey(SettingsFile(), kSection, u"PresetList0Name"), u"Listed 1");
}

TEST_F(DefaultPresetsTest, APresetThatPicksAForbiddenPresetIsDropped) {
  UsePresetChoiceDescription();
  // A preset file this printer reads: its header names the printer's own
  // version, model and language, and it carries a preset item.
  const std::u16string other = work_ + u"Other.kst";
  WriteBytes(other, "[Sample Printer]\r\n" + HeaderLines() + "dmColor=2\r\n");
  SetItemValue(context_, kItemLockDstResolutionBoth, 1);
  SetItemValue(context_, kItemPresetNo, 3);
  ASSERT_EQ(GetItemValue(context_, kItemPresetNo), 3u);
  std::vector<BYTE> image(context_->image, context_->image + GetSettingsImageSize());
  EXPECT_EQ(CanApplyPresetFile(other.c_str(), context_), 0);
  EXPECT_EQ(GetSettingFileStatus(context_), 0u);
  EXPECT_EQ(std::vector<BYTE>(context_->image, context_->image + GetSettingsImageSize()), image);
  WriteKey(list_, language_, u"NumDeficonfiles", u"0");
  List({other, work_ + u"Mine.ksr"});
  EXPECT_EQ(RefreshPresetList(context_, 0), 1);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{work_ + u"Mine.ksr"}));
  // A file whose header is another model's is not read: the rule is not
  // asked and the preset stays.
  WriteBytes(work_ + u"Foreign.kst", "[Sample Printer]\r\nKstVersion=1\r\nKstMachine=1\r\nKstLanguage=1\r\n");
  EXPECT_EQ(CanApplyPresetFile((work_ + u"Foreign.kst").c_str(), context_), 1);
  EXPECT_EQ(GetSettingFileStatus(context_), 1u);
  Remove(work_ + u"Foreign.kst");
  SetItemValue(context_, kItemPresetNo, 0);
  EXPECT_EQ(CanApplyPresetFile(other.c_str(), context_), 1);
  Remove(other);
}

TEST_F(DefaultPresetsTest, NoDefaultFilesChangesNothing) {
  WriteKey(list_, language_, u"NumDeficonfiles", u"0");
  std::vector<PresetListEntry> entries = List({work_ + u"Mine.ksr"});
  std::string settings = ReadBytes(SettingsFile());
  std::string list = ReadBytes(list_);
  EXPECT_EQ(AddDefaultPresets(list_.c_str(), language_.c_str(), kDefaultPresetsRefresh, context_, 1, entries.data()),
            1);
  EXPECT_EQ(ReadBytes(SettingsFile()), settings);
  EXPECT_EQ(ReadBytes(list_), list);
  EXPECT_EQ(RefreshPresetList(context_, 0), 1);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{work_ + u"Mine.ksr"}));
}

TEST_F(DefaultPresetsTest, HostileCountsRebuildTheListItHolds) {
  struct Case {
    const char* what;
    std::u16string count;
    std::vector<std::u16string> listed;
  } cases[] = {
      {"65535", u"65535", {work_ + u"Mine.ksr", work_ + u"noext", work_ + u"Default2.ksr", work_ + u"Default3.ksr"}},
      {"4000", u"4000", {work_ + u"Mine.ksr", work_ + u"noext", work_ + u"Default2.ksr", work_ + u"Default3.ksr"}},
      {"2^31 - 1", u"2147483647",
       {work_ + u"Mine.ksr", work_ + u"noext", work_ + u"Default2.ksr", work_ + u"Default3.ksr"}},
      {"negative: entry 0 alone", u"-3", {work_ + u"Mine.ksr", work_ + u"Default2.ksr", work_ + u"Default3.ksr"}},
      {"zero: entry 0 alone", u"0", {work_ + u"Mine.ksr", work_ + u"Default2.ksr", work_ + u"Default3.ksr"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List({work_ + u"Mine.ksr", work_ + u"noext"});
    WriteKey(SettingsFile(), kSection, u"Count", c.count);
    standin::ClearProfileWriteJournal();
    EXPECT_EQ(RefreshPresetList(context_, 0), 1);
    EXPECT_EQ(Listed(), c.listed);
    for (const standin::ProfileWrite& write : standin::ProfileWriteJournal()) {
      EXPECT_FALSE(write.value.empty()) << std::string(write.key.begin(), write.key.end());
    }
    Remove(SettingsFile());
    WriteKey(SettingsFile(), kSection, u"DefaultKst", list_);
  }
}

// The list as a run that clears it and adds the three default presets
// leaves it at each point it may stop (the clear of an earlier build
// removed "Count"; this one writes 0; the refill counts each entry after
// writing it): a rebuild keeps the default at entry 0 and adds the others
// after it, each once. A clearing run itself makes the list from entry 0.
TEST_F(DefaultPresetsTest, NoRebuildWritesOverTheDefaultWhereverTheInstallStopped) {
  const std::vector<std::u16string> made = {work_ + u"Default1.ksr", work_ + u"Default2.ksr", work_ + u"Default3.ksr"};
  auto setCount = [&](const char16_t* count) {
    WritePrivateProfileStringW(kSection, u"Count", count, SettingsFile().c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, SettingsFile().c_str());
  };
  struct Case {
    const char* what;
    const char16_t* count;  // null: no "Count"
  } cases[] = {
      {"stopped after an earlier build's clear", nullptr},
      {"stopped after the clear", u"0"},
      {"stopped after the default", u"1"},
      {"stopped after the second", u"2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Remove(SettingsFile());
    WriteKey(SettingsFile(), kSection, u"DefaultKst", list_);
    List(made);
    setCount(c.count);
    EXPECT_EQ(ReadPresetCount(context_), c.count == nullptr ? 1 : std::max(1, c.count[0] - u'0'));
    EXPECT_EQ(RefreshPresetList(context_, 0), 1);
    EXPECT_EQ(Listed(), made);
    EXPECT_EQ(ReadKey(SettingsFile(), kSection, u"PresetList0Name"), u"Listed 0");
  }
  // The clearing run over a list of others, with and without its count.
  for (const char16_t* count : {u"3", static_cast<const char16_t*>(nullptr)}) {
    List({work_ + u"Mine.ksr", work_ + u"Other.ksr", work_ + u"Third.ksr"});
    setCount(count);
    EXPECT_EQ(AddDefaultPresets(list_.c_str(), language_.c_str(), kDefaultPresetsAdd, context_, 0, nullptr), 1);
    EXPECT_EQ(Listed(), made);
    EXPECT_EQ(ReadKey(SettingsFile(), kSection, u"PresetList0Name"), u"Name 1");
    EXPECT_EQ(ReadKey(SettingsFile(), kSection, u"PresetList2Name"), u"Name 3");
  }
}

TEST_F(DefaultPresetsTest, EntriesOutsideThePackageFoldersAreRefused) {
  const std::u16string outside = u"C:\\outside\\evil.ksd";
  ASSERT_TRUE(CreateDirectoryW(u"C:\\outside", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  WriteBytes(outside, "[x]\r\nsetname=Evil\r\n");
  std::u16string driverParent = driver_.substr(0, driver_.rfind(u'\\', driver_.size() - 2) + 1);
  const std::u16string entries[] = {outside, u"..\\evil2.ksd", u".\\..\\evil3.ksd", u"sub\\evil4.ksd",
                                    u"%windir%..\\evil5.ksd", u"Default1.ksd"};
  for (int n = 0; n < 6; ++n) WriteKey(list_, language_, u"Deficonfiles" + Digit(n + 1), entries[n]);
  WriteKey(list_, language_, u"NumDeficonfiles", u"6");
  constexpr uint32_t kFlags = kDefaultPresetsAdd | kDefaultPresetsInstall | kDefaultPresetsInstallRun;
  EXPECT_EQ(AddDefaultPresets(list_.c_str(), language_.c_str(), kFlags, context_, 0, nullptr), 1);
  EXPECT_EQ(ReadBytes(outside), "[x]\r\nsetname=Evil\r\n");
  EXPECT_EQ(ReadBytes(u"C:\\Windows\\evil2.ksd"), "<missing>");
  EXPECT_EQ(ReadBytes(driverParent + u"evil3.ksd"), "<missing>");
  EXPECT_EQ(ReadBytes(driverParent + u"evil5.ksd"), "<missing>");
  EXPECT_EQ(ReadBytes(work_ + u"evil.ksr"), "<missing>");
  // The entry after them is added and its user's copy installed.
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{work_ + u"Default1.ksr"}));
  EXPECT_NE(ReadBytes(work_ + u"Default1.ksr"), "<missing>");
  EXPECT_EQ(ReadKey(list_, language_, u"DrvInstPresetDone"), u"1");
}

TEST_F(DefaultPresetsTest, SmallReaders) {
  WCHAR path[kPresetPathChars] = {};
  EXPECT_EQ(ReadDefaultPresetFile(path, context_), 1);
  EXPECT_EQ(std::u16string(path), list_);
  WCHAR buffer[kPresetPathChars] = {};
  EXPECT_EQ(ReadIniPath(list_.c_str(), language_.c_str(), u"Deficonfiles1", buffer), 1);
  EXPECT_EQ(ReadIniPath(list_.c_str(), language_.c_str(), u"Missing", buffer), 0);
  EXPECT_EQ(ReadIniPath(nullptr, language_.c_str(), u"Deficonfiles1", buffer), 0);
  EXPECT_EQ(WriteIniInt(list_.c_str(), language_.c_str(), -4, u"Number"), 1);
  EXPECT_EQ(ReadKey(list_, language_, u"Number"), u"-4");
}

}  // namespace

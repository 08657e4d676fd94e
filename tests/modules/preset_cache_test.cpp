// Preset caches and preset loading:
// - Packing a slot twice reuses its block and takes the new values;
//   unpacking a slot never packed answers 0 and changes nothing; a key
//   that is not one of "PresetList0" to "PresetList15" does nothing.
// - Unpacking puts a bit item's own bit back and leaves the other bits of
//   its field, the write state, the modified flag and the change word
//   alone; other items get their bytes back.
// - Loading: indexes 16 and -1 do nothing; a preset whose settings file
//   cannot be read reports failure and changes no item, packs no slot and
//   sends no notification. So does an entry naming a missing file (which
//   is not created), a path with "..", another model's file, a folder or a
//   file that is no settings file, while a good file of the same entry
//   loads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "library/context_open.h"
#include "modules/feature_modules.h"
#include "items/items.h"
#include "modules/module_list.h"
#include "modules/preset_cache.h"
#include "support/sample_printer.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "standin/world.h"
#include "system/printer_names.h"
#include "items/item_ids.h"

namespace {

constexpr uint16_t kItemShiftMargin = 96;      // preset group, s16
constexpr uint16_t kItemPoster = 57;           // bit 2 of the field, no group
constexpr uint16_t kItemWaterMark = 60;        // bit 5 of the same field, preset group
constexpr uint16_t kItemWmId = 118;            // preset and stamp groups
constexpr uint16_t kItemCopies = 12;           // no group

std::vector<uint32_t> gNotifications;
int32_t RecordNotify(SettingsContext*, uint32_t code, void*, void*) {
  gNotifications.push_back(code);
  return 0;
}

class PresetCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world_ = new standin::TempWorld(); }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    HANDLE printer = sampleprinter::SamplePrinter();
    baseline_ = standin::LiveAllocations();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
    const FeatureModule row = {0, nullptr, nullptr, nullptr, RecordNotify};
    LoadFeatureModuleRows(context_, &row, 1);
    gNotifications.clear();
  }
  void TearDown() override {
    ReleaseSettingsContext(context_, kCloseFree);
    EXPECT_EQ(standin::LiveAllocations(), baseline_);
  }
  std::vector<BYTE> Image() {
    BYTE* image = GetSettingsImage(context_);
    return std::vector<BYTE>(image, image + GetSettingsImageSize());
  }
  void* Slot(int n) { return context_->work->presetCaches[n]; }

  static standin::TempWorld* world_;
  SettingsContext* context_ = nullptr;
  size_t baseline_ = 0;
};
standin::TempWorld* PresetCacheTest::world_ = nullptr;

TEST_F(PresetCacheTest, PackingTwiceReusesTheSlot) {
  SetItemValue(context_, kItemShiftMargin, 2970);
  EXPECT_EQ(ManagePresetCache(context_, u"PresetList3", kPresetCachePack), 0);
  void* block = Slot(3);
  ASSERT_NE(block, nullptr);
  SetItemValue(context_, kItemShiftMargin, 2100);
  ManagePresetCache(context_, u"PresetList3", kPresetCachePack);
  EXPECT_EQ(Slot(3), block);
  SetItemValue(context_, kItemShiftMargin, 1);
  EXPECT_EQ(ManagePresetCache(context_, u"PresetList3", kPresetCacheUnpack), 1);
  EXPECT_EQ(GetItemValue(context_, kItemShiftMargin), 2100u);
}

TEST_F(PresetCacheTest, UnknownKeysAndEmptySlotsChangeNothing) {
  SetItemValue(context_, kItemShiftMargin, 2970);
  std::vector<BYTE> before = Image();
  EXPECT_EQ(ManagePresetCache(context_, u"PresetList5", kPresetCacheUnpack), 0);
  for (const WCHAR* key : {u"PresetList16", u"presetlist3", u"PresetList03", u"PresetList3 ", u""}) {
    EXPECT_EQ(ManagePresetCache(context_, key, kPresetCachePack), 0);
    EXPECT_EQ(ManagePresetCache(context_, key, kPresetCacheUnpack), 0);
  }
  EXPECT_EQ(ManagePresetCache(context_, nullptr, kPresetCachePack), 0);
  for (int n = 0; n < kPresetCacheSlots; ++n) EXPECT_EQ(Slot(n), nullptr) << n;
  EXPECT_EQ(Image(), before);
}

TEST_F(PresetCacheTest, UnpackRestoresABitAloneWithoutWriteState) {
  SetItemValue(context_, kItemWaterMark, 1);
  SetItemValue(context_, kItemPoster, 0);
  SetItemValue(context_, kItemCopies, 4);
  ManagePresetCache(context_, u"PresetList0", kPresetCachePack);
  SetItemValue(context_, kItemWaterMark, 0);
  SetItemValue(context_, kItemPoster, 1);
  SetItemValue(context_, kItemCopies, 9);
  SettingItem* row = FindItem(context_, kItemWaterMark);
  row->stateGroup &= ~kStateWriteMask;
  context_->work->modified = 0;
  uint32_t changeWord = context_->work->changeWord;

  EXPECT_EQ(ManagePresetCache(context_, u"PresetList0", kPresetCacheUnpack), 1);
  EXPECT_EQ(GetItemValue(context_, kItemWaterMark), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemPoster), 1u);  // not a preset item
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 9u);  // not a preset item
  EXPECT_EQ(row->stateGroup & kStateWriteMask, 0u);
  EXPECT_EQ(context_->work->modified, 0u);
  EXPECT_EQ(context_->work->changeWord, changeWord);
}

TEST_F(PresetCacheTest, IndexesOutsideTheSixteenPresetsDoNothing) {
  SetItemValue(context_, kItemWaterMark, 1);
  std::vector<BYTE> before = Image();
  LoadPresetByIndex(context_, 16);
  LoadPresetByIndex(context_, -1);
  EXPECT_EQ(Image(), before);
  EXPECT_TRUE(gNotifications.empty());
  for (int n = 0; n < kPresetCacheSlots; ++n) EXPECT_EQ(Slot(n), nullptr) << n;
}

TEST_F(PresetCacheTest, LoadWhoseSettingsFileCannotBeReadChangesNothing) {
  // No settings file can be read yet: every preset load is one whose file
  // cannot be read.
  SetItemValue(context_, kItemWaterMark, 1);
  SetItemValue(context_, kItemWmId, 2);
  context_->work->settingsFileStatus = 3;
  std::vector<BYTE> before = Image();
  EXPECT_EQ(LoadPresetByIndex(context_, 2), 0);
  EXPECT_EQ(Image(), before);
  EXPECT_EQ(context_->work->settingsFileStatus, 3u);
  EXPECT_TRUE(gNotifications.empty());
  EXPECT_EQ(Slot(2), nullptr);
  EXPECT_EQ(ReadPresetCount(context_), 0);
}

TEST_F(PresetCacheTest, OnlyAPresetFileOfThisModelLoads) {
  const WCHAR* list = GetSettingsFilePath(context_);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(list)).parent_path());
  std::u16string printer = GetPrinterName(context_);
  std::string section(printer.begin(), printer.end());
  auto header = [&](int machine) {
    return "[" + section + "]\r\nKstVersion=332\r\nKstMachine=" + std::to_string(machine) +
           "\r\nKstLanguage=" + std::to_string(GetItemValue(context_, 169)) + "\r\nKstOSKind=2\r\n";
  };
  auto write = [](const std::u16string& path, const std::string& text) {
    std::ofstream(standin::HostPathOf(path), std::ios::binary) << text;
  };
  const std::u16string folder = u"C:\\_tplx\\";
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\_tplx"));
  write(folder + u"good.ksd", header(117) + "xdmShiftMarginX=9\r\n");
  write(folder + u"other.ksd", header(118) + "xdmShiftMarginX=9\r\n");
  write(folder + u"binary.ksd", std::string("\x7f" "ELF\0\x01\xff[", 9) + "xdmShiftMarginX=9\r\n");
  std::filesystem::create_directories(standin::HostPathOf(folder + u"folder.ksd"));
  struct Row {
    const char* name;
    std::u16string path;
    int result;
  } rows[] = {
      {"missing file", folder + u"missing.ksd", 0},
      {"a path that climbs", folder + u"sub\\..\\good.ksd", 0},
      {"another model's file", folder + u"other.ksd", 0},
      {"unreadable: a folder", folder + u"folder.ksd", 0},
      {"unreadable: no settings file", folder + u"binary.ksd", 0},
      {"this model", folder + u"good.ksd", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(WriteIniString(GetPresetSectionName(context_), u"PresetList2", row.path.c_str(), list), 1);
    SetItemValue(context_, kItemShiftMargin, 3);
    context_->work->settingsFileStatus = 0;
    gNotifications.clear();
    std::vector<BYTE> before = Image();
    EXPECT_EQ(LoadPresetByIndex(context_, 2), row.result);
    if (row.result == 0) {
      EXPECT_EQ(Image(), before);
      EXPECT_TRUE(gNotifications.empty());
      EXPECT_EQ(Slot(2), nullptr);
    } else {
      EXPECT_EQ(GetItemValue(context_, kItemShiftMargin), 9u);
      EXPECT_NE(Slot(2), nullptr);
    }
  }
  EXPECT_FALSE(FileExists((folder + u"missing.ksd").c_str())) << "a read creates no file";
  ManagePresetCache(context_, nullptr, kPresetCacheFree);
}

}  // namespace

namespace {

// A custom setting's stamp is taken only when the settings file holds it:
// a "StampCount" past the sections present does not make a missing stamp
// (which would print as an empty one) selectable.
TEST_F(PresetCacheTest, APresetsStampPastTheStoredOnesIsSwitchedOff) {
  constexpr uint16_t kItemWmKind = 117;
  SetItemValue(context_, kItemWmKind, 1);
  for (int n = 0; n < 3; ++n) SaveStampEntry(context_, n);
  WriteStampCount(context_, 300);
  const ULONG_PTR present = 3;
  ASSERT_EQ(CountStoredStamps(context_), 3);
  struct Case {
    ULONG_PTR stamp;
    ULONG_PTR on, id;
  } cases[] = {{2, 1, 2}, {present, 0, 0}, {20, 0, 0}};
  for (const Case& c : cases) {
    SetItemValue(context_, kItemWaterMark, 1);
    SetItemValue(context_, kItemWmKind, 1);
    SetItemValue(context_, kItemWmId, c.stamp);
    SelectPresetStamp(context_);
    EXPECT_EQ(GetItemValue(context_, kItemWaterMark), c.on) << c.stamp;
    EXPECT_EQ(GetItemValue(context_, kItemWmId), c.id) << c.stamp;
  }
}

}  // namespace

// The settings context and the settings-state merge through both builds of
// the settings library (the library's operations, or the rendering DLL's
// table in force), on the sample printer's context:
// - The rendering build's contexts share the template's dialog table; the
//   library's copy it.
// - A document start (0x20008): a local printer gets the locks without
//   notifications 60 and 59 in the rendering build only; a remote one gets
//   the locks, 60, then 59 in both.
// - xdmBMInstalled 1 in the DEVMODE survives the merge without the
//   registry key in the rendering build; the library reads the key.
// - A DEVMODE with dmSize 200 has its private part taken in both.
// - The default image from a valid stored DEVMODE: block 3 and the driver
//   version stay empty in the rendering build.
// - The user macro's quality file: the key of each xdmUserPrintMacro
//   value (160 reads QualityList128 in the rendering build only).
// - xdmAdjustMode 1 stays 1 through the merge of a settings-file read in
//   the rendering build; the library clears it for the merge.
// - A released context gives its resource DLL back, in both builds.
// - A custom media name (decoration kind 6) is put in whole in the
//   rendering build; the library keeps what the buffer's bytes hold.
#include "gr64/device/render_library_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "context/context_cache.h"
#include "context/library_memory.h"
#include "context/library_ops.h"
#include "description/description_query.h"
#include "devmode/settings_state.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/feature_modules.h"
#include "context/model_functions.h"
#include "modules/module_list.h"
#include "outside/resource_strings.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/render_build_fixture.h"
#include "win/spool.h"

namespace {

using renderbuild::BuildTest;

constexpr uint16_t kMarkItem = 89;  // xdmScaleH: a private item no step writes
constexpr uint32_t kOwnMark = 111;
constexpr uint32_t kIncomingMark = 222;
constexpr uint16_t kBlock3DefaultItem = 982;  // wdmColorMatchingText: has a description default
constexpr uint32_t kDocumentStart = 0x20008;
constexpr uint32_t kPdevEnable = 0x10008;

class RenderOpsTest : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    if (HasFatalFailure()) return;
    // The context's image is a DEVMODE of this model.
    SetItemValue(context_, kItemMachineId, 117);
    SetItemValue(context_, kItemDriverType, 1);
    SetItemValue(context_, kMarkItem, kOwnMark);
  }
  void TearDown() override {
    standin::SetPrinterDevmode(u"Sample Printer", {});
    BuildTest::TearDown();
  }
  // Writes an item of a DEVMODE buffer through the context.
  void SetIn(std::vector<BYTE>& devmode, uint16_t id, ULONG_PTR value) {
    BYTE* own = context_->image;
    context_->image = devmode.data();
    SetItemValue(context_, id, value);
    context_->image = own;
  }
  int Apply(const std::vector<BYTE>* devmode, uint32_t flags) {
    const auto* dm = devmode != nullptr ? reinterpret_cast<const DEVMODEW*>(devmode->data()) : nullptr;
    return GetLibraryOps()->applySettingsState(context_, dm, flags);
  }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
  void MakeSettingsFolder() {
    const WCHAR* file = GetSettingsFilePath(context_);
    std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  }
};

TEST_P(RenderOpsTest, DialogTableIsSharedInTheRenderingBuild) {
  ASSERT_NE(context_->dialogs, nullptr);
  EXPECT_EQ(context_->dialogs == GetSharedDialogTable(), Rendering());
  EXPECT_EQ(context_->dialogs->rows == GetContextTemplate()->dialogs->rows, Rendering());
  EXPECT_EQ(context_->dialogs->count, GetContextTemplate()->dialogs->count);
}

TEST_P(RenderOpsTest, LocksOfADocumentStart) {
  struct Row {
    uint32_t location;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> remote = {"event 312", "notify 60", "notify 59"};
  const Row rows[] = {
      {kLocationLocal, Rendering() ? std::vector<std::string>{"event 312"} : std::vector<std::string>{}},
      {kLocationRemote, remote},
  };
  LogModuleNotifications();
  for (const Row& row : rows) {
    context_->work->location = row.location;
    calllog::Clear();
    EXPECT_EQ(Apply(nullptr, kDocumentStart), 1);
    std::vector<std::string> locks;
    for (const std::string& entry : devmodefixture::CallLog()) {
      if (entry == "event 312" || entry == "notify 60" || entry == "notify 59") locks.push_back(entry);
    }
    EXPECT_EQ(locks, row.expected) << row.location;
  }
}

// The library's own entry point reaches the build in force: a document
// start through ApplySettingsState applies a local printer's locks in the
// rendering build, as the table's form does.
TEST_P(RenderOpsTest, TheLibraryEntryPointTakesTheBuildsRoad) {
  LogModuleNotifications();
  context_->work->location = kLocationLocal;
  calllog::Clear();
  EXPECT_EQ(ApplySettingsState(context_, nullptr, kDocumentStart), 1);
  bool locked = false;
  for (const std::string& entry : devmodefixture::CallLog()) locked = locked || entry == "event 312";
  EXPECT_EQ(locked, Rendering());
}

TEST_P(RenderOpsTest, CompanionFlagOfTheDevmodeIsKept) {
  std::vector<BYTE> incoming = OwnDevmode();
  SetIn(incoming, kItemBMInstalled, 1);
  EXPECT_EQ(Apply(&incoming, kPdevEnable), 1);
  EXPECT_EQ(Get(kItemBMInstalled), Rendering() ? 1u : 0u);
}

TEST_P(RenderOpsTest, ShortPublicPartStillGivesItsPrivatePart) {
  std::vector<BYTE> own = OwnDevmode();
  SetIn(own, kMarkItem, kIncomingMark);
  // The same DEVMODE with a public part of 200 bytes: the private part
  // follows at 200.
  std::vector<BYTE> shortDevmode(own.begin(), own.begin() + 200);
  shortDevmode.insert(shortDevmode.end(), own.begin() + GetPublicDevmodeSize(), own.end());
  StoreU16(shortDevmode.data(), kDmSizeOffset, 200);
  EXPECT_EQ(Apply(&shortDevmode, kPdevEnable), 1);
  EXPECT_EQ(Get(kMarkItem), kIncomingMark);
}

TEST_P(RenderOpsTest, DefaultImageFromAStoredDevmode) {
  ASSERT_TRUE(standin::SetPrinterDevmode(u"Sample Printer", OwnDevmode()));
  BYTE* built = GetLibraryOps()->createDefaultSettings(context_, 0);
  ASSERT_NE(built, nullptr);
  BYTE* own = context_->image;
  context_->image = built;
  ULONG_PTR block3 = GetOptionById(context_, kBlock3DefaultItem);
  WCHAR version[64] = {};
  GetItemString(context_, FindItem(context_, kItemDriverVersion), version);
  EXPECT_EQ(Get(kMarkItem), kOwnMark);
  context_->image = own;
  FreeMem(built);
  if (Rendering()) {
    EXPECT_EQ(block3, 0u);
    EXPECT_EQ(version[0], 0);
  } else {
    EXPECT_EQ(block3, static_cast<uint32_t>(GetItemDefault(kBlock3DefaultItem, context_)));
    EXPECT_NE(version[0], 0);
  }
}

TEST_P(RenderOpsTest, UserMacroQualityFiles) {
  MakeSettingsFolder();
  // Quality entries 0, 7 and 128 name a file that exists; the read of a
  // missing key's empty path fails and says so in the file status.
  for (int n : {0, 7, 128}) {
    std::string number = std::to_string(n);
    std::u16string key = u"QualityList" + std::u16string(number.begin(), number.end());
    std::u16string path = u"C:\\q" + std::u16string(number.begin(), number.end()) + u".ksq";
    WriteIniString(GetPresetSectionName(context_), key.c_str(), path.c_str(), GetSettingsFilePath(context_));
    ASSERT_EQ(SaveQualityByIndex(context_, n), 1) << n;
  }
  // The settings-file status of the context's work area: 0 read, 2 not
  // opened; a value no read leaves.
  constexpr uint32_t kSettingFileDone = 0;
  constexpr uint32_t kSettingFileNotOpened = 2;
  constexpr uint32_t kNotRead = 77;
  struct Row {
    uint32_t macro;
    uint32_t status;
  };
  const Row rows[] = {{32, kSettingFileDone}, {33, kSettingFileNotOpened}, {39, kSettingFileDone},
                      {160, Rendering() ? kSettingFileDone : kNotRead}, {40, kNotRead}, {161, kNotRead}};
  SetItemValue(context_, kItemUseUserMacro, 1);
  for (const Row& row : rows) {
    SetItemValue(context_, kItemUserPrintMacro, row.macro);
    context_->work->settingsFileStatus = kNotRead;
    EXPECT_EQ(GetLibraryOps()->loadUserMacroSettings(context_), 1);
    EXPECT_EQ(context_->work->settingsFileStatus, row.status) << row.macro;
  }
  // Without xdmUseUserMacro nothing is read.
  SetItemValue(context_, kItemUseUserMacro, 0);
  SetItemValue(context_, kItemUserPrintMacro, 32);
  context_->work->settingsFileStatus = kNotRead;
  GetLibraryOps()->loadUserMacroSettings(context_);
  EXPECT_EQ(context_->work->settingsFileStatus, kNotRead);
}

// The adjust mode each merge saw.
std::vector<ULONG_PTR> gAdjustSeen;

int32_t RecordAdjustMode(SettingsContext* context, uint32_t code, void*, void*) {
  if (code == 52) gAdjustSeen.push_back(GetItemValue(context, kItemAdjustMode));
  return 0;
}

TEST_P(RenderOpsTest, AdjustModeThroughTheMergeOfASettingsFileRead) {
  MakeSettingsFolder();
  const WCHAR path[] = u"C:\\adjust.ksb";
  SetItemValue(context_, kItemAdjustMode, 1);
  ASSERT_EQ(SaveSettingsFile(context_->printer, path, 0, context_), 1);
  const FeatureModule row = {0, nullptr, nullptr, nullptr, RecordAdjustMode};
  LoadFeatureModuleRows(context_, &row, 1);
  gAdjustSeen.clear();
  EXPECT_EQ(GetLibraryOps()->readSettingsFile(context_->printer, path, 0, context_), 1);
  ASSERT_FALSE(gAdjustSeen.empty());
  EXPECT_EQ(gAdjustSeen.back(), Rendering() ? 1u : 0u);
  EXPECT_EQ(Get(kItemAdjustMode), 1u);
}

TEST_P(RenderOpsTest, ReleasedContextGivesItsResourceDllBack) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEC1US.DLL",
                                     standin::DriverFolder() + u"ZTAEC1US.DLL"));
  standin::ResetModuleCounts();
  HANDLE printer = sampleprinter::SamplePrinter();
  SettingsContext* context = OpenSettingsContext(printer, printer, nullptr, kModeRendering);
  ASSERT_NE(context, nullptr);
  WCHAR text[64] = {};
  EXPECT_GT(LoadResString(context, 30, text, 64, 0), 0);
  EXPECT_EQ(standin::LoadCount(u"ZTAEC1US.DLL"), 1);
  CloseSettingsContext(context);
  PurgeContextCache(1);
  EXPECT_EQ(standin::FreeCount(u"ZTAEC1US.DLL"), 1);
}

TEST_P(RenderOpsTest, CustomMediaNameIsWholeInTheRenderingBuild) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEC1US.DLL",
                                     standin::DriverFolder() + u"ZTAEC1US.DLL"));
  standin::SetProfileValue("acp", "932");
  OverrideModelFunction(12, 1);
  context_->work->modelFlags |= 1;
  std::u16string name(40, u'\u3042');  // 80 bytes
  SetItemString(context_, FindItem(context_, 1555), name.c_str());
  WCHAR buffer[64] = {};
  LoadResString(context_, 13708, buffer, 64, 1);
  // The library keeps what 63 bytes hold.
  EXPECT_EQ(std::u16string(buffer), Rendering() ? name : std::u16string(31, u'\u3042'));
  OverrideModelFunction(12, 2);
  standin::SetProfileValue("acp", "1252");
}

TPLX_BOTH_BUILDS(RenderOpsTest);

}  // namespace

// The interface build's value check, user macro, paper sizes and header
// names, the custom paper slot selection and the flag setters, on the
// sample printer's context:
// - On the validation fixture, xdmUserPrintMacro 160 and xdmColorMode 255
//   are refused when the description does not offer them (the library's
//   form allows both); yet the macro loads the quality file of entry 128,
//   and each macro value reads its file or is answered unchanged.
// - A new image's private header holds "ZCOMMON", version 5 and 64 zero
//   bytes.
// - A landscape custom size applied in mode 1 ends in landscape order in
//   dmPaperLength and dmPaperWidth (the library's form keeps portrait
//   order).
// - SelectFreeSizePaper: 448 in mode 1 stores items 344-347 and selects
//   the slot's tray; mode 0 answers the tray; another paper answers 0.
// - The flag setters write their byte and leave the change word and the
//   modified flag as they were.
#include "ui64/services/value_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "context/library_ops.h"
#include "description/description_query.h"
#include "devmode/default_settings.h"
#include "devmode/value_validation.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/settings_image.h"
#include "standin/world.h"
#include "support/fixture_description.h"
#include "support/interface_build_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"

namespace {

class ValueChecks : public interfacebuild::InterfaceTest {};

// The validation fixture's description: item 179 offers 32 alone, item
// 134 does not list 255.
class FixtureValueChecks : public fixturedesc::DescriptionContextTest {
 protected:
  void SetUp() override {
    UseInterfaceLibraryOps();
    DescriptionContextTest::SetUp();
    ASSERT_TRUE(UseFixture("devmode/fixtures/VALIDATE.XPD"));
  }
};

TEST_F(FixtureValueChecks, NoValueIsAllowedWhateverItsNode) {
  struct Case {
    uint16_t id;
    ULONG_PTR value;
  } cases[] = {{kItemUserPrintMacro, 160}, {kItemColorMode, 255}};
  for (const Case& c : cases) {
    SettingItem* row = FindItem(context_, c.id);
    const uint8_t* node = FindActiveItemNode(c.id, context_);
    ASSERT_NE(node, nullptr) << c.id;
    EXPECT_EQ(GetDefaultLibraryOps()->checkItemValue(row, c.id, c.value, context_, node), 1) << c.id;
    EXPECT_EQ(GetLibraryOps()->checkItemValue(row, c.id, c.value, context_, node), 0) << c.id;
    EXPECT_EQ(IsItemValueValid(c.id, c.value, context_), 0) << c.id;
  }
}

// The macro of quality entry 128 is loaded although the check refuses it.
TEST_F(ValueChecks, MacroOneSixtyLoadsEntry128) {
  const WCHAR* file = GetSettingsFilePath(context_);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  for (int n : {0, 128}) {
    std::string number = std::to_string(n);
    std::u16string key = u"QualityList" + std::u16string(number.begin(), number.end());
    std::u16string path = u"C:\\q" + std::u16string(number.begin(), number.end()) + u".ksq";
    WriteIniString(GetPresetSectionName(context_), key.c_str(), path.c_str(), file);
    ASSERT_EQ(SaveQualityByIndex(context_, n), 1) << n;
  }
  // The settings-file status: 0 read, 2 not opened (an empty path); a
  // value no read leaves.
  constexpr uint32_t kRead = 0;
  constexpr uint32_t kNotOpened = 2;
  constexpr uint32_t kNotRead = 77;
  struct Case {
    ULONG_PTR use;
    ULONG_PTR macro;
    int answer;
    uint32_t status;
  } cases[] = {{1, 32, 0, kRead},       {1, 33, 0, kNotOpened}, {1, 160, 0, kRead},
               {1, 40, 40, kNotRead},   {1, 161, 161, kNotRead}, {0, 32, 0, kNotRead}};
  for (const Case& c : cases) {
    Set(kItemUseUserMacro, c.use);
    Set(kItemUserPrintMacro, c.macro);
    context_->work->settingsFileStatus = kNotRead;
    EXPECT_EQ(GetLibraryOps()->loadUserMacroSettings(context_), c.answer) << c.macro;
    EXPECT_EQ(context_->work->settingsFileStatus, c.status) << c.macro;
  }
}

TEST_F(ValueChecks, NewPrivateHeaderCarriesTheCommonMark) {
  std::memset(context_->image + kZcomMarkOffset, 0x33, 8 + 1 + 2 * 32);
  InitDefaultSettings(context_);
  EXPECT_EQ(std::memcmp(context_->image + kZcomMarkOffset, "ZCOMMON", 8), 0);
  EXPECT_EQ(context_->image[kZcomVersionOffset], 5);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(context_->image[kZcomMemberOffset + i], 0) << i;
}

TEST_F(ValueChecks, LandscapeCustomSizeKeepsLandscapeOrder) {
  constexpr uint16_t kCustomPaper = 256;
  struct Case {
    const LibraryOps* ops;
    bool landscapeOrder;
  } cases[] = {{GetLibraryOps(), true}, {GetDefaultLibraryOps(), false}};
  for (const Case& c : cases) {
    Set(kItemPaperFreeSizeWidth, 9921);       // 210 mm in 1/1200 inch
    Set(kItemPaperFreeSizeLength, 14031);  // 297 mm
    Set(kItemOrientation, DMORIENT_LANDSCAPE);
    Set(kItemPaperSize, kCustomPaper);
    c.ops->applyPaperSizeToDevmode(kCustomPaper, kItemPaperSize, context_, context_->image, 1);
    auto width = static_cast<LONG>(Get(kItemPaperWidth));
    auto length = static_cast<LONG>(Get(kItemPaperLength));
    ASSERT_GT(width, 0);
    ASSERT_GT(length, 0);
    EXPECT_EQ(width > length, c.landscapeOrder) << width << " x " << length;
  }
}

TEST_F(ValueChecks, SelectFreeSizePaperStoresTheSlotAndSelectsItsTray) {
  constexpr uint32_t kCustomPrintPaper = 448;
  constexpr ULONG_PTR kTray = DMBIN_MANUAL;
  Set(344, 9921);
  Set(345, 14031);
  Set(346, kTray);
  Set(347, DMORIENT_PORTRAIT);
  Set(kItemSelectedTray, DMBIN_AUTO);
  EXPECT_EQ(SelectFreeSizePaper(context_, kCustomPrintPaper, kFreeSizeSelectTray), 1);
  const FreeSizeSlot& slot = context_->work->freeSizes[GetSlotOfPaperId(kCustomPrintPaper, context_)];
  EXPECT_EQ(slot.width, 9921);
  EXPECT_EQ(slot.length, 14031);
  EXPECT_EQ(static_cast<ULONG_PTR>(slot.tray), kTray);
  EXPECT_EQ(Get(kItemSelectedTray), kTray);
  EXPECT_EQ(SelectFreeSizePaper(context_, kCustomPrintPaper, kFreeSizeAnswerTray), kTray);
  EXPECT_EQ(SelectFreeSizePaper(context_, kCustomPrintPaper, 2), 0);
  EXPECT_EQ(SelectFreeSizePaper(context_, 9, kFreeSizeSelectTray), 0);
}

TEST_F(ValueChecks, FlagSettersWriteOnlyTheirByte) {
  struct Case {
    void (*setter)(SettingsContext*);
    uint16_t item;
    uint8_t value;
  } cases[] = {
      {ClearCallSrcFlag, kItemCallSrc, 0},         {ClearBatchInstFlag, kItemBatchInst, 0},
      {SetPrintLogFlag, kItemPrintLog, 1},         {SetNoPermissionFlag, kItemNoPermission, 1},
      {SetUserCodeGetFlag, kItemUserCodeGet, 1},   {SetPropertyTypeFlag, kItemPropertyType, 1},
      {SetUserCodeDllFlag, kItemUserCodeDLL, 1},
  };
  for (const Case& c : cases) {
    DmSetStatusByte(context_->image, c.item, c.value ^ 1);
    uint32_t change = GetChangeBits(context_);
    uint32_t modified = context_->work->modified;
    c.setter(context_);
    EXPECT_EQ(DmGetStatusByte(context_->image, c.item), c.value) << c.item;
    EXPECT_EQ(GetChangeBits(context_), change) << c.item;
    EXPECT_EQ(context_->work->modified, modified) << c.item;
  }
}

}  // namespace

// Settling the settings after a DEVMODE merge:
// - Duplex: the four rows of dmDuplex 2 or 3 and the orientation, with item
//   58 off (switched on with the fall-back type) and on (type kept when its
//   list fits, else replaced through lists 9-12); another dmDuplex switches
//   58 off unless item 1505 is set. A fixture description without duplex
//   nodes keeps the fix-ups from judging the types.
// - Colour lock (model function 19): without the lock a monochrome request
//   reaches xdmColor; under it a monochrome dmColor becomes colour.
// - A4 fit of an image-form job: 2105 x 2975 picks A4 and full-scale
//   zoom, 2120 x 2975 picks nothing; the fix-ups run in mode 2 (gamma 0
//   becomes 5).
// - Step 4's order: stamp, user macro (under 0x80000 its name from the
//   settings file), notifications 36 and 13, event 124; the user-macro load answers 0
//   without memory.
#include "devmode/merge_completion.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "context/context.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "standin/core.h"
#include "standin/world.h"
#include "support/devmode_fixture.h"
#include "win/spool.h"

namespace {

using devmodefixture::DevmodeTest;
using devmodefixture::CallLog;

constexpr size_t kFieldsAt = offsetof(DEVMODEW, dmFields);
constexpr size_t kPaperSizeAt = offsetof(DEVMODEW, dmPaperSize);
constexpr size_t kPaperLengthAt = offsetof(DEVMODEW, dmPaperLength);
constexpr size_t kPaperWidthAt = offsetof(DEVMODEW, dmPaperWidth);
constexpr size_t kColorAt = offsetof(DEVMODEW, dmColor);
constexpr uint32_t kModelFunctionColorLock = 19;
constexpr uint32_t kModelFunctionA4Fit = 4;
constexpr uint16_t kItemGammaC = 399;

// wdmUserSetName, where the user macro's quality name goes.
constexpr uint16_t kItemUserSetName = 948;

class MergeCompletionTest : public DevmodeTest {
 protected:
  void TearDown() override {
    OverrideModelFunction(kModelFunctionColorLock, -1);
    OverrideModelFunction(kModelFunctionA4Fit, -1);
    DevmodeTest::TearDown();
  }
  // The target carries `fields` too, so that they are in both images.
  std::vector<BYTE> Source(uint32_t fields) {
    Set(kItemFields, static_cast<uint32_t>(Get(kItemFields)) | fields);
    std::vector<BYTE> source = OwnDevmode();
    StoreU32(source.data(), kFieldsAt, fields);
    return source;
  }
  void Complete(std::vector<BYTE>& source) { CompleteDevmodeMerge(context_->image, source.data(), context_); }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
};

TEST_F(MergeCompletionTest, DuplexTable) {
  UseDescription("PLAIN.XPD");
  struct Row {
    const char* name;
    ULONG_PTR duplex, orientation, on, type, customFunc0;
    ULONG_PTR onAfter, typeAfter;
  };
  const Row rows[] = {
      {"2 landscape, off", 2, 2, 0, 5, 0, 1, 1},
      {"3 portrait, off", 3, 1, 0, 5, 0, 1, 1},
      {"2 portrait, off", 2, 1, 0, 5, 0, 1, 3},
      {"3 landscape, off", 3, 2, 0, 5, 0, 1, 3},
      {"2 landscape, 17 kept", 2, 2, 1, 17, 0, 1, 17},
      {"2 landscape, 19 of list 9", 2, 2, 1, 19, 0, 1, 17},
      {"3 portrait, 22 of list 10", 3, 1, 1, 22, 0, 1, 20},
      {"3 portrait, 2 of no list", 3, 1, 1, 2, 0, 1, 1},
      {"2 portrait, 18 kept", 2, 1, 1, 18, 0, 1, 18},
      {"2 portrait, 17 of list 11", 2, 1, 1, 17, 0, 1, 19},
      {"3 landscape, 20 of list 12", 3, 2, 1, 20, 0, 1, 22},
      {"3 landscape, 1 of no list", 3, 2, 1, 1, 0, 1, 3},
      {"1 switches duplex off", 1, 1, 1, 17, 0, 0, 17},
      {"1 with item 1505 set", 1, 1, 1, 17, 1, 1, 17},
  };
  for (const Row& row : rows) {
    Set(kItemDuplex, row.duplex);
    Set(kItemOrientation, row.orientation);
    Set(kItemDuplexOn, row.on);
    Set(kItemDuplexType, row.type);
    Set(kItemCustomFunc0, row.customFunc0);
    std::vector<BYTE> source = Source(DM_DUPLEX);
    Complete(source);
    EXPECT_EQ(Get(kItemDuplexOn), row.onAfter) << row.name;
    EXPECT_EQ(Get(kItemDuplexType), row.typeAfter) << row.name;
  }
}

TEST_F(MergeCompletionTest, ColorLock) {
  UseDescription("PLAIN.XPD");
  OverrideModelFunction(kModelFunctionColorLock, 1);
  struct Row {
    const char* name;
    ULONG_PTR locked;
    int16_t sourceColor;
    ULONG_PTR color, xdmColor;
    ULONG_PTR colorAfter, xdmColorAfter;
  };
  const Row rows[] = {
      {"free, monochrome asked", 0, 1, 1, 2, 1, 1},
      {"free, colour asked", 0, 2, 2, 2, 2, 2},
      {"locked, monochrome", 1, 1, 1, 2, 2, 2},
      {"locked, xdmColor monochrome", 1, 1, 1, 1, 1, 1},
  };
  for (const Row& row : rows) {
    Set(kItemLockColor, row.locked);
    Set(kItemColor, row.color);
    Set(kItemXdmColor, row.xdmColor);
    std::vector<BYTE> source = Source(DM_COLOR);
    StoreI16(source.data(), kColorAt, row.sourceColor);
    Complete(source);
    EXPECT_EQ(Get(kItemColor), row.colorAfter) << row.name;
    EXPECT_EQ(Get(kItemXdmColor), row.xdmColorAfter) << row.name;
  }
}

TEST_F(MergeCompletionTest, A4FitOfAnImageFormJob) {
  struct Row {
    const char* name;
    int function;
    int16_t width, length;
    ULONG_PTR outPaper;
  };
  const Row rows[] = {
      {"2105 x 2975", 1, 2105, 2975, 9},
      {"2120 x 2975", 1, 2120, 2975, 1024},
      {"without the model function", 0, 2105, 2975, 1024},
  };
  for (const Row& row : rows) {
    OverrideModelFunction(kModelFunctionA4Fit, row.function);
    context_->work->applyFlags = 0x20008;
    Set(kItemHidden2Func15, 1);
    Set(kItemOutPaperSize, 1024);
    Set(kItemNupOn, 0);
    Set(kItemDuplexOn, 0);
    Set(kItemFuncSelectScale, 0);
    Set(kItemScaleH, 50);
    Set(kItemGammaC, 0);
    Set(kItemPaperSize, 256);
    Set(kItemPaperWidth, static_cast<uint16_t>(row.width));
    Set(kItemPaperLength, static_cast<uint16_t>(row.length));
    std::vector<BYTE> source = Source(DM_PAPERLENGTH | DM_PAPERWIDTH);
    StoreI16(source.data(), kPaperSizeAt, DMPAPER_USER);
    StoreI16(source.data(), kPaperWidthAt, row.width);
    StoreI16(source.data(), kPaperLengthAt, row.length);
    Complete(source);
    EXPECT_EQ(Get(kItemOutPaperSize), row.outPaper) << row.name;
    if (row.outPaper != 1024) {
      EXPECT_EQ(Get(kItemExtPrintArea), 2u) << row.name;
      EXPECT_EQ(Get(kItemFuncSelectScale), 1u) << row.name;
      EXPECT_EQ(Get(kItemScaleType), 1u) << row.name;
      EXPECT_EQ(Get(kItemScaleH), 100u) << row.name;
      EXPECT_EQ(Get(kItemScaleV), 100u) << row.name;
    } else {
      EXPECT_EQ(Get(kItemFuncSelectScale), 0u) << row.name;
    }
    EXPECT_EQ(Get(kItemGammaC), 5u) << row.name;
    EXPECT_EQ(Get(kItemUIStart), 0u) << row.name;
  }
}

TEST_F(MergeCompletionTest, StampUserMacroAndHooksInOrder) {
  const WCHAR* file = GetSettingsFilePath(context_);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  WriteIniString(GetPresetSectionName(context_), u"QualityList2Name", u"Office", file);
  auto userSetName = [&] {
    WCHAR text[64] = {};
    GetItemString(context_, FindItem(context_, kItemUserSetName), text);
    return std::u16string(text);
  };
  auto clearUserSetName = [&] { SetItemString(context_, FindItem(context_, kItemUserSetName), u""); };
  LogModuleNotifications();
  Set(kItemUseUserMacro, 1);
  Set(kItemUserPrintMacro, 34);
  context_->work->applyFlags = 0x80008;
  clearUserSetName();
  std::vector<BYTE> source = Source(0);
  calllog::Clear();
  Complete(source);
  std::vector<std::string> log = CallLog();
  const std::vector<std::string> head = {"notify 36", "notify 13", "event 124"};
  ASSERT_GE(log.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  // Macro 34 is quality entry 2: its name comes from "QualityList2Name".
  EXPECT_EQ(userSetName(), u"Office");
  // Without bit 19 no name; a macro outside 32-39 loads nothing.
  context_->work->applyFlags = 0x8;
  clearUserSetName();
  EXPECT_EQ(LoadUserMacroSettings(context_), 1);
  EXPECT_EQ(userSetName(), u"");
  Set(kItemUserPrintMacro, 40);
  calllog::Clear();
  EXPECT_EQ(LoadUserMacroSettings(context_), 1);
  EXPECT_TRUE(CallLog().empty());
}

TEST_F(MergeCompletionTest, UserMacroLoadWithoutMemory) {
  Set(kItemUseUserMacro, 1);
  Set(kItemUserPrintMacro, 32);
  calllog::Clear();
  standin::FailAllocationAfter(0);
  EXPECT_EQ(LoadUserMacroSettings(context_), 0);
  standin::FailAllocationAfter(-1);
  EXPECT_TRUE(CallLog().empty());
}

}  // namespace

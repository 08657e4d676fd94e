// The general, watermark and font rows:
// - Separation cycle: event 901 copies a positive copy count into the
//   cycle and leaves it for 0 or -1; judge hook 1447 is copies < cycle.
// - Clamp events 329-331 change nothing with the empty clamp table.
// - Answers: 21 and 54 answer 1, 30 answers 0; 32 gives the description
//   default as a stored value; 67 marks the control.
// - Edit tab (66): copy-guard and watermark entries hidden by their UI
//   switches, only on dialog 1003.
// - Watermark: event 327 with the watermark off saves nothing.
// - Font row: notification 3 for control 2384 sets the constraint state
//   and the keep flag on dialog 4004 or without the call-source flag, and
//   otherwise changes nothing; it is claimed for 2384 only.
// - Free-text items: 524 and 1142 only.
#include "modules/general_module.h"

#include <gtest/gtest.h>

#include "devmode/devmode_merge.h"
#include "files/settings_file_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/feature_modules.h"
#include "modules/font_module.h"
#include "modules/watermark_module.h"
#include "description/description_query.h"
#include "items/name_tables.h"
#include "support/presets_fixture.h"

namespace {

constexpr uint16_t kItemSeparationCycle = 411;
constexpr uint16_t kItemDefaultSourceId = 13;  // dmDefaultSource

class GeneralModuleTest : public presetsfixture::PresetsTest {
 protected:
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) const { return GetItemValue(context_, id); }
};

TEST_F(GeneralModuleTest, CopiesIntoTheSeparationCycle) {
  struct Case {
    int16_t copies;
    uint16_t cycle;
  };
  const Case cases[] = {{3, 3}, {0, 9}, {-1, 9}};
  for (const Case& c : cases) {
    Set(kItemSeparationCycle, 9);
    Set(kItemCopies, static_cast<uint16_t>(c.copies));
    EXPECT_EQ(GeneralModuleEvent(context_, 901, nullptr), 1);
    EXPECT_EQ(Get(kItemSeparationCycle), c.cycle) << c.copies;
  }
  Set(kItemCopies, 3);
  Set(kItemSeparationCycle, 5);
  EXPECT_EQ(EvalGeneralJudgeHook(context_, 1447), 1);
  Set(kItemSeparationCycle, 3);
  EXPECT_EQ(EvalGeneralJudgeHook(context_, 1447), 0);
  Set(kItemSeparationCycle, 5);
  EXPECT_EQ(EvalGeneralJudgeHook(context_, 1448), 0);
  // The condition evaluator reaches it through the table's dispatch.
  EXPECT_EQ(EvalModuleJudgeHook(context_, 1447), 1);
}

TEST_F(GeneralModuleTest, ClampEventsChangeNothing) {
  Set(kItemAjstPosVer, static_cast<uint16_t>(-300));
  Set(kItemAjstPosHor, 5000);
  Set(kItemCutPosAdjst, 77);
  for (uint16_t code = 329; code <= 331; ++code) EXPECT_EQ(GeneralModuleEvent(context_, code, nullptr), 1);
  EXPECT_EQ(static_cast<int16_t>(Get(kItemAjstPosVer)), -300);
  EXPECT_EQ(Get(kItemAjstPosHor), 5000u);
  EXPECT_EQ(Get(kItemCutPosAdjst), 77u);
  EXPECT_EQ(GeneralModuleEvent(context_, 332, nullptr), 0);
}

TEST_F(GeneralModuleTest, AnswersOfTheLibraryQuestions) {
  struct Case {
    uint32_t code;
    uint64_t answer;
  };
  for (const Case& c : {Case{21, 1}, Case{54, 1}, Case{30, 0}}) {
    uint64_t answer = 7;
    EXPECT_EQ(GeneralModuleNotify(context_, c.code, &answer, nullptr), 1) << c.code;
    EXPECT_EQ(answer, c.answer) << c.code;
  }
  EXPECT_EQ(GeneralModuleNotify(context_, 33, nullptr, nullptr), 0);

  SettingItem* row = FindItem(context_, kItemDefaultSourceId);
  ASSERT_NE(row, nullptr);
  QualityNotice notice = {context_->image, row, 0xFFFF};
  EXPECT_EQ(GeneralModuleNotify(context_, 32, &notice, nullptr), 1);
  ULONG_PTR option = static_cast<uint32_t>(GetItemDefault(kItemDefaultSourceId, context_));
  EXPECT_EQ(notice.value, MapOptionToValue(context_, row, option));

  ControlRecord control = {};
  EXPECT_EQ(GeneralModuleNotify(context_, 67, &control, nullptr), 1);
  EXPECT_EQ(control.flags & 2, 2);
}

TEST_F(GeneralModuleTest, EditTabEntriesHiddenByTheirSwitches) {
  DialogRecord* edit = FindDialog(context_, 1003);
  ASSERT_NE(edit, nullptr);
  ControlRecord guard = {};
  guard.controlId = 2928;
  ControlRecord mark = {};
  mark.controlId = 2406;
  Set(kItemUICtrlCopyGuard, 1);
  Set(kItemUICtrlWaterMark, 0);
  GeneralControlRecord record = {reinterpret_cast<uint64_t>(edit), reinterpret_cast<uint64_t>(&guard)};
  EXPECT_EQ(GeneralModuleNotify(context_, 66, &record, nullptr), 1);
  EXPECT_EQ(guard.state & 3, 1u);
  record.control = reinterpret_cast<uint64_t>(&mark);
  GeneralModuleNotify(context_, 66, &record, nullptr);
  EXPECT_EQ(mark.state & 3, 0u);
  DialogRecord other = *edit;
  other.dialogId = 1002;
  guard.state = 0;
  record = {reinterpret_cast<uint64_t>(&other), reinterpret_cast<uint64_t>(&guard)};
  GeneralModuleNotify(context_, 66, &record, nullptr);
  EXPECT_EQ(guard.state, 0u);
}

TEST_F(GeneralModuleTest, WatermarkOffSavesNothing) {
  Remove(SettingsFile());
  WriteKey(SettingsFile(), u"probe", u"StampCount", u"3");
  std::string before = ReadBytes(SettingsFile());
  Set(kItemFuncSelectWaterMark, 0);
  Set(kItemWmId, 1);
  EXPECT_EQ(WatermarkModuleEvent(context_, 327, nullptr), 1);
  EXPECT_EQ(ReadBytes(SettingsFile()), before);
  EXPECT_EQ(WatermarkModuleEvent(context_, 328, nullptr), 0);
}

TEST_F(GeneralModuleTest, FontControlConstraintState) {
  ControlRecord control = {};
  control.controlId = 2384;
  control.state = 0x1;
  DialogRecord fonts = {};
  fonts.dialogId = 4004;
  DialogRecord other = {};
  other.dialogId = 1009;
  DmSetStatusByte(context_->image, kItemCallSrc, 1);
  ASSERT_NE(GetCallSrcFlag(context_), 0);
  FontControlStateRecord record = {reinterpret_cast<uint64_t>(&control), reinterpret_cast<uint64_t>(&other), 0};
  EXPECT_EQ(FontModuleNotify(context_, 3, &record, nullptr), 1);
  EXPECT_EQ(control.state, 0x1u);
  EXPECT_EQ(record.keep, 0u);
  record.dialog = reinterpret_cast<uint64_t>(&fonts);
  EXPECT_EQ(FontModuleNotify(context_, 3, &record, nullptr), 1);
  EXPECT_EQ(control.state, 0x5u);
  EXPECT_EQ(record.keep, 1u);
  DmSetStatusByte(context_->image, kItemCallSrc, 0);
  control.state = 0xC;
  record = {reinterpret_cast<uint64_t>(&control), reinterpret_cast<uint64_t>(&other), 0};
  FontModuleNotify(context_, 3, &record, nullptr);
  EXPECT_EQ(control.state, 0x4u);
  control.controlId = 2385;
  EXPECT_EQ(FontModuleNotify(context_, 3, &record, nullptr), 0);
  EXPECT_EQ(FontModuleNotify(context_, 4, &record, nullptr), 0);
}

TEST(FreeTextItems, OnlyTheTwoTexts) {
  for (uint16_t id : {524, 1142}) EXPECT_EQ(IsFreeTextItem(id), 1) << id;
  for (uint16_t id : {523, 525, 1141, 1143, 0}) EXPECT_EQ(IsFreeTextItem(id), 0) << id;
}

}  // namespace

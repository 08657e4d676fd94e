// The custom paper size module:
// - Limits: the default table's row of tray 4, orientation 1, in metric and
//   inch units, for length and width: inside the row's limits and whole
//   user units; tray 5 has no row.
// - Dialog ranges: the tray and orientation items follow the current
//   dialog; notification 46 answers with the range and its flag. A tray
//   item holding a paper source's option code finds the row of the tray
//   it stands for; the orientation radios' ids and an orientation never
//   chosen (0) find the rows of their feed (table).
// - Spin controls: a hidden first spin control gives way to the next.
// - Inch gate: with millimetre units notifications 38-45 claim and change
//   nothing; with inches 44 then 45 take dmPaperLength 2970 (0.1 mm) to
//   1169 (0.01 inch) and back to 2970, and 45 marks the record.
// - Normalising (42): the free size goes into the inch items in user
//   units, only while the dialog shows a length and a width spin control.
#include "modules/custom_paper.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "items/constant_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/units.h"
#include "items/name_tables.h"
#include "support/sample_printer.h"

namespace {

constexpr uint16_t kItemInchLength = 594;
constexpr uint16_t kItemInchWidth = 595;
constexpr uint16_t kItemPaperTray = 342;
constexpr uint16_t kItemPaperOrient = 343;

class CustomPaperTest : public sampleprinter::SampleContextTest {
 protected:
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) const { return GetItemValue(context_, id); }
  void UseInches(bool inches) { Set(kItemDspUnit, inches ? 1 : 0); }
  // A custom paper in the user's units entered as the paper size.
  void OpenGate(bool inches) {
    UseInches(inches);
    Set(kItemPaperSize, 256);
    Set(kItemInputFreeSizeType, 1);
  }
  const SizeRangeRow& Row(int16_t tray, int16_t orientation) {
    for (const SizeRangeRow* row = GetDefaultSizeRangeTable(); row->tray != 0; ++row) {
      if (row->tray == tray && row->orientation == orientation) return *row;
    }
    ADD_FAILURE();
    return *GetDefaultSizeRangeTable();
  }
};

TEST_F(CustomPaperTest, LimitsAreInsideTheRowAndWholeUserUnits) {
  const SizeRangeRow& row = Row(4, 1);
  for (bool inches : {false, true}) {
    UseInches(inches);
    for (int isLength : {0, 1}) {
      int32_t maximum = -1;
      int32_t minimum = -1;
      ASSERT_EQ(GetPaperSizeLimits(context_, 4, 1, &maximum, &minimum, isLength), 1);
      int32_t rowMax = inches ? (isLength ? row.inchLengthMax : row.inchWidthMax)
                              : (isLength ? row.metricLengthMax : row.metricWidthMax);
      int32_t rowMin = inches ? (isLength ? row.inchLengthMin : row.inchWidthMin)
                              : (isLength ? row.metricLengthMin : row.metricWidthMin);
      EXPECT_LE(maximum, rowMax) << inches << isLength;
      EXPECT_GE(minimum, rowMin) << inches << isLength;
      EXPECT_GT(maximum, rowMax - 60) << inches << isLength;
      // The whole user units the limits show stay inside the row.
      EXPECT_LE(SetItemFromUserUnits(context_, 0, GetItemInUserUnits(context_, 0, maximum)), rowMax)
          << inches << isLength;
      EXPECT_GE(SetItemFromUserUnits(context_, 0, GetItemInUserUnits(context_, 0, minimum)), rowMin)
          << inches << isLength;
    }
  }
  int32_t maximum = 7;
  int32_t minimum = 7;
  EXPECT_EQ(GetPaperSizeLimits(context_, 5, 1, &maximum, &minimum, 1), 0);
  EXPECT_EQ(maximum, 7);
  EXPECT_EQ(minimum, 7);
}

TEST_F(CustomPaperTest, DialogRangeFollowsTheTrayItems) {
  ControlRecord* length = FindControlByCtrlId(context_, FindDialog(context_, 1041), 2682);
  ASSERT_NE(length, nullptr);
  int32_t maximum = 0;
  int32_t minimum = 0;
  context_->dialogId = 1001;
  EXPECT_EQ(GetCustomSizeRange(context_, length, &maximum, &minimum), 0);
  context_->dialogId = 1041;
  Set(kItemInputFreeSizeType, 1);
  Set(kItemPaperTray, 1);
  Set(kItemPaperOrient, 2);
  ASSERT_EQ(GetCustomSizeRange(context_, length, &maximum, &minimum), 1);
  int32_t expectedMax = 0;
  int32_t expectedMin = 0;
  GetPaperSizeLimits(context_, 1, 2, &expectedMax, &expectedMin, 1);
  EXPECT_EQ(maximum, expectedMax);
  EXPECT_EQ(minimum, expectedMin);

  PaperSizeNotifyRecord record = {reinterpret_cast<uint64_t>(length), 0, 0, 0};
  EXPECT_EQ(PaperSizeModuleNotify(context_, 46, &record, nullptr), 1);
  EXPECT_EQ(record.value, expectedMax);
  EXPECT_EQ(record.minimum, expectedMin);
  EXPECT_EQ(record.rangeFlag, 1);
  Set(kItemPaperTray, 5);
  record = {reinterpret_cast<uint64_t>(length), 0, 0, 0};
  EXPECT_EQ(PaperSizeModuleNotify(context_, 46, &record, nullptr), 1);
  EXPECT_EQ(record.rangeFlag, 0);
}

TEST_F(CustomPaperTest, TrayOptionsAndOrientationRadiosFindTheirRows) {
  ControlRecord* length = FindControlByCtrlId(context_, FindDialog(context_, 1041), 2682);
  ASSERT_NE(length, nullptr);
  context_->dialogId = 1041;
  Set(kItemInputFreeSizeType, 1);
  struct Case {
    const char* name;
    ULONG_PTR tray, orientation;
    int16_t rowTray, rowOrientation;
  };
  const Case cases[] = {
      {"the bypass tray's option, never turned", 5604, 0, 4, 1},
      {"tray 1's option, the upright radio", 5601, 2701, 1, 1},
      {"tray 4's option, the sideways radio", 5608, 2702, 256, 2},
      {"plain values", 2, 2, 2, 2},
  };
  for (const Case& c : cases) {
    Set(kItemPaperTray, c.tray);
    Set(kItemPaperOrient, c.orientation);
    int32_t maximum = 0;
    int32_t minimum = 0;
    ASSERT_EQ(GetCustomSizeRange(context_, length, &maximum, &minimum), 1) << c.name;
    int32_t expectedMax = 0;
    int32_t expectedMin = 0;
    ASSERT_EQ(GetPaperSizeLimits(context_, c.rowTray, c.rowOrientation, &expectedMax, &expectedMin, 1), 1);
    EXPECT_EQ(maximum, expectedMax) << c.name;
    EXPECT_EQ(minimum, expectedMin) << c.name;
  }
}

TEST_F(CustomPaperTest, HiddenSpinControlGivesWayToTheNext) {
  DialogRecord* dialog = FindDialog(context_, 1041);
  ControlRecord* first = FindControlByCtrlId(context_, dialog, 2682);
  ControlRecord* second = FindControlByCtrlId(context_, dialog, 2683);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FindPaperSizeSpinControl(context_, dialog, 1), first);
  first->state = 1;
  EXPECT_EQ(FindPaperSizeSpinControl(context_, dialog, 1), second);
  EXPECT_EQ(FindPaperSizeSpinControl(context_, dialog, 0), FindControlByCtrlId(context_, dialog, 2689));
  EXPECT_EQ(FindPaperSizeSpinControl(context_, nullptr, 1), nullptr);
}

TEST_F(CustomPaperTest, MillimetresKeepTheInchItems) {
  OpenGate(false);
  Set(kItemInchLength, 1100);
  Set(kItemInchWidth, 850);
  ControlRecord* spin = FindControlByCtrlId(context_, FindDialog(context_, 1041), 2682);
  DEVMODEW devmode = {};
  devmode.dmPaperLength = 2970;
  for (uint32_t code = 38; code <= 45; ++code) {
    uint64_t target = code == 44 || code == 45 ? reinterpret_cast<uint64_t>(&devmode) : reinterpret_cast<uint64_t>(spin);
    PaperSizeNotifyRecord record = {target, 555, 0, 0};
    EXPECT_EQ(PaperSizeModuleNotify(context_, code, &record, nullptr), 1) << code;
    EXPECT_EQ(record.value, 555) << code;
  }
  EXPECT_EQ(Get(kItemInchLength), 1100u);
  EXPECT_EQ(Get(kItemInchWidth), 850u);
  EXPECT_EQ(devmode.dmPaperLength, 2970);
}

TEST_F(CustomPaperTest, InchItemsFollowTheDevmodeAndBack) {
  OpenGate(true);
  DEVMODEW devmode = {};
  devmode.dmPaperLength = 2970;
  devmode.dmPaperWidth = 2100;
  // The merge's record is the image alone.
  uint64_t image = reinterpret_cast<uint64_t>(&devmode);
  EXPECT_EQ(PaperSizeModuleNotify(context_, 44, &image, nullptr), 1);
  EXPECT_EQ(Get(kItemInchLength), 1169u);
  EXPECT_EQ(Get(kItemInchWidth), 826u);
  DEVMODEW out = {};
  uint64_t notice[2] = {reinterpret_cast<uint64_t>(&out), 0};
  EXPECT_EQ(PaperSizeModuleNotify(context_, 45, notice, nullptr), 1);
  EXPECT_EQ(out.dmPaperLength, 2970);
  // 826 hundredths of an inch are 209.8 mm, rounded up.
  EXPECT_EQ(out.dmPaperWidth, 2099);
  EXPECT_EQ(notice[1], 1u);
}

TEST_F(CustomPaperTest, SpinValuesBehindTheGate) {
  OpenGate(true);
  ControlRecord* width = FindControlByCtrlId(context_, FindDialog(context_, 1041), 2690);
  ControlRecord* edit = FindControlByCtrlId(context_, FindDialog(context_, 1041), 2686);
  Set(kItemInchWidth, 850);
  PaperSizeNotifyRecord record = {reinterpret_cast<uint64_t>(width), 0, 0, 0};
  EXPECT_EQ(PaperSizeModuleNotify(context_, 38, &record, nullptr), 1);
  EXPECT_EQ(record.value, 850);
  record.value = 900;
  PaperSizeModuleNotify(context_, 39, &record, nullptr);
  EXPECT_EQ(Get(kItemInchWidth), 900u);
  record.value = 12000;  // ten inches in 1/1200 inch
  PaperSizeModuleNotify(context_, 41, &record, nullptr);
  EXPECT_EQ(Get(kItemInchWidth), 1000u);
  record = {reinterpret_cast<uint64_t>(edit), 1234, 0, 0};
  PaperSizeModuleNotify(context_, 43, &record, nullptr);
  EXPECT_EQ(Get(kItemInchLength), 1234u);
  record = {reinterpret_cast<uint64_t>(width), 0, 0, 0};
  EXPECT_EQ(PaperSizeModuleNotify(context_, 51, &record, nullptr), 1);
  EXPECT_EQ(record.value, 1);
  EXPECT_EQ(PaperSizeModuleNotify(context_, 50, &record, nullptr), 0);
}

TEST_F(CustomPaperTest, NormalizeTakesTheFreeSizeInInches) {
  OpenGate(true);
  context_->dialogId = 1041;
  Set(kItemPaperTray, 4);
  Set(kItemPaperOrient, 1);
  Set(kItemPaperFreeSizeLength, 12000);
  Set(kItemPaperFreeSizeWidth, 10200);
  Set(kItemInchLength, 1);
  Set(kItemInchWidth, 1);
  DialogRecord* dialog = FindDialog(context_, 1041);
  for (uint16_t id : {2689, 2690, 2691}) FindControlByCtrlId(context_, dialog, id)->state = 2;
  EXPECT_EQ(PaperSizeModuleNotify(context_, 42, nullptr, nullptr), 1);
  EXPECT_EQ(Get(kItemInchLength), 1u);
  FindControlByCtrlId(context_, dialog, 2691)->state = 0;
  EXPECT_EQ(PaperSizeModuleNotify(context_, 42, nullptr, nullptr), 1);
  EXPECT_EQ(Get(kItemInchLength), 1000u);
  EXPECT_EQ(Get(kItemInchWidth), 850u);
}

}  // namespace

// Ranges and limits on the description of tests/description/fixtures/
// FACTS.XPD:
// - Item ranges: only "Numeric" nodes with value records answer, only the
//   outs given are written, and the units' range of a numeric control now
//   comes from them.
// - The scale pair and the margin pairs: an item is looked at only when
//   one of its outs is given; a failed pair writes nothing.
// - Maximum copies from item 12's node, else the model's 999.
// - Custom limits and extents: {3050, 6000} and {900, 1480} in 0.1 mm
//   whether the user works in millimetres or inches.
#include <gtest/gtest.h>

#include "description/description_ranges.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/units.h"
#include "modules/custom_paper.h"
#include "items/name_tables.h"
#include "support/fixture_description.h"

namespace {

class DescriptionRangesTest : public fixturedesc::DescriptionContextTest {
 protected:
  void SetUp() override {
    DescriptionContextTest::SetUp();
    ASSERT_TRUE(UseFixture("description/fixtures/FACTS.XPD"));
  }
};

TEST_F(DescriptionRangesTest, ItemRangeOfNumericNodesOnly) {
  int32_t minimum = -1;
  int32_t maximum = -1;
  EXPECT_EQ(GetItemRange(context_, kItemScaleH, &minimum, &maximum), 1);
  EXPECT_EQ(minimum, 20);
  EXPECT_EQ(maximum, 400);
  int32_t only = -1;
  EXPECT_EQ(GetItemRange(context_, kItemMarginOdd, nullptr, &only), 1);
  EXPECT_EQ(only, 500);
  minimum = maximum = -1;
  EXPECT_EQ(GetItemRange(context_, 54, &minimum, &maximum), 0);  // PickOne
  EXPECT_EQ(GetItemRange(context_, kItemShiftMarginX, &minimum, &maximum), 0);  // no node
  EXPECT_EQ(GetItemRange(context_, kItemScaleH, nullptr, nullptr), 0);
  EXPECT_EQ(minimum, -1);
  EXPECT_EQ(maximum, -1);
}

TEST_F(DescriptionRangesTest, NumericControlRangeInUserUnits) {
  ControlRecord control = {};
  control.item = FindItem(context_, kItemScaleH);
  ASSERT_NE(control.item, nullptr);
  ASSERT_EQ(control.item->id, kItemScaleH);
  int32_t minimum = -1;
  int32_t maximum = -1;
  // 20 to 400 in 1/1200 inch is 5 to 85 whole tenths of a millimetre: 85
  // goes back to 400, the largest even 1/1200 inch not above it.
  EXPECT_EQ(GetNumericRangeInUserUnits(context_, &control, &minimum, &maximum), 1);
  EXPECT_EQ(minimum, 5);
  EXPECT_EQ(maximum, 85);
}

TEST_F(DescriptionRangesTest, ScaleAndMarginPairs) {
  int16_t low[2] = {-1, -1};
  int16_t high[2] = {-1, -1};
  EXPECT_EQ(GetScaleRange(context_, low, high), 1);
  EXPECT_EQ(low[0], 20);
  EXPECT_EQ(low[1], 25);
  EXPECT_EQ(high[0], 400);
  EXPECT_EQ(high[1], 300);
  EXPECT_EQ(GetScaleRange(context_, nullptr, nullptr), 0);

  int32_t min1 = -1, max1 = -1, min2 = -1, max2 = -1;
  EXPECT_EQ(GetBindingMarginRange(context_, &min1, &max1, &min2, &max2), 1);
  EXPECT_EQ(min1, -10);
  EXPECT_EQ(max1, 500);
  EXPECT_EQ(min2, 0);
  EXPECT_EQ(max2, 600);
  // The shift items have no nodes: only a looked-at item fails the pair.
  min1 = max1 = -1;
  EXPECT_EQ(GetShiftMarginRange(context_, &min1, &max1, nullptr, nullptr), 0);
  EXPECT_EQ(min1, -1);
  EXPECT_EQ(GetShiftMarginRange(context_, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetCreepMarginRange(context_, nullptr, &max1, nullptr, nullptr), 0);

  ASSERT_TRUE(UseDescription(fixturedesc::kNoNodes));
  low[0] = -1;
  EXPECT_EQ(GetScaleRange(context_, low, high), 0);
  EXPECT_EQ(low[0], -1);
}

TEST_F(DescriptionRangesTest, MaxCopies) {
  EXPECT_EQ(GetMaxCopies(context_), 250);
  ASSERT_TRUE(UseDescription(fixturedesc::kNoNodes));
  EXPECT_EQ(GetMaxCopies(context_), 999);
}

TEST_F(DescriptionRangesTest, CustomLimitsAndExtents) {
  int32_t minimum[2] = {};
  int32_t maximum[2] = {};
  EXPECT_EQ(GetCustomPaperLimitsRaw(context_, minimum, maximum), 1);
  EXPECT_EQ(minimum[0], 4250);
  EXPECT_EQ(minimum[1], 6992);
  EXPECT_EQ(maximum[0], 14408);
  EXPECT_EQ(maximum[1], 28346);
  EXPECT_EQ(GetCustomPaperLimitsRaw(context_, minimum, nullptr), 0);
  EXPECT_EQ(GetMinCustomWidth(context_), 4250);
  EXPECT_EQ(GetMaxCustomLength(context_), 28346);

  for (ULONG_PTR unit : {0, 1}) {
    SetItemValue(context_, kItemDspUnit, unit);
    int32_t extent[2] = {};
    EXPECT_EQ(ComputePaperExtentLong(context_, extent, 1), 1);
    EXPECT_EQ(extent[0], 3050) << unit;
    EXPECT_EQ(extent[1], 6000) << unit;
    EXPECT_EQ(ComputePaperExtentLong(context_, extent, 0), 1);
    EXPECT_EQ(extent[0], 900) << unit;
    EXPECT_EQ(extent[1], 1480) << unit;
  }
  EXPECT_EQ(ComputePaperExtentLong(context_, nullptr, 1), 0);
}

}  // namespace

// Constant tables: the default size ranges hold ten rows for every platform
// with each minimum below its maximum and both the trays the custom-size
// dialogs name; the empty tables hold only their end entries; the fixed
// switches give their fixed answers.
#include <gtest/gtest.h>

#include "items/constant_tables.h"

namespace {

TEST(ConstantTablesTest, DefaultSizeRangesAreOrderedPairsForEveryPlatform) {
  int rows = 0;
  for (const SizeRangeRow* row = GetDefaultSizeRangeTable(); row->tray != 0; ++row, ++rows) {
    EXPECT_EQ(row->platform, kSizeRangeBoth);
    EXPECT_TRUE(row->orientation == 1 || row->orientation == 2);
    EXPECT_LT(row->metricLengthMin, row->metricLengthMax) << row->tray;
    EXPECT_LT(row->metricWidthMin, row->metricWidthMax) << row->tray;
    EXPECT_LT(row->inchLengthMin, row->inchLengthMax) << row->tray;
    EXPECT_LT(row->inchWidthMin, row->inchWidthMax) << row->tray;
  }
  EXPECT_EQ(rows, 10);
  const SizeRangeRow& manualPortrait = GetDefaultSizeRangeTable()[0];
  EXPECT_EQ(manualPortrait.tray, 4);
  EXPECT_EQ(manualPortrait.metricWidthMin, 4250);
  EXPECT_EQ(manualPortrait.inchWidthMin, 4258);
}

TEST(ConstantTablesTest, EmptyTablesAndFixedAnswers) {
  EXPECT_EQ(GetModelSizeRangeTables()[0].table, nullptr);
  EXPECT_EQ(GetTrayLockTable()[0].optionCode, 0);
  EXPECT_EQ(GetAdjustClampTable()[0].itemId, 0);
  EXPECT_EQ(GetItemMainControlCount(), 11);
  EXPECT_EQ(GetItemMainControlTable()[10].itemId, 37);
  EXPECT_EQ(GetForcedPrintQuality(nullptr), 0u);
  EXPECT_EQ(IsUserCodeModuleEnabled(), 0);
  EXPECT_EQ(ReturnOne(), 1);
}

}  // namespace

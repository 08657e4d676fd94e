// Units. Groups:
// - Conversions: the primitive conversions and MulDiv forms, their
//   argument order (MulDivUnsigned is a x c / b, MulDivOrMinusOne a x b /
//   c), dpi 0 and values whose plain products would overflow 32 bits.
// - UserDevice: a user value goes to the largest even 1/1200 inch that
//   does not convert back above it (210 mm is 9920, the bounds 297, 305
//   and 432 mm are 14030, 14408 and 20408), hundredths of an inch exactly;
//   a device value comes back as the smallest user value that reaches it,
//   so a typed size survives the round trip, and the odd values of the
//   nearest unit (9921, 14409) read as the same millimetres.
// - OnContext: the unit item decides metric or inch; signs are kept; the
//   custom paper limits are rounded inwards in both unit systems; a length
//   is held to a range shown in user units (table): in inches to the
//   bounds' own values even when it shows as a bound (a length below 4260
//   shows as 3.55), in millimetres one shown as the bound is kept.
#include <gtest/gtest.h>

#include "context/context.h"
#include "library/context_open.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "support/sample_printer.h"
#include "standin/world.h"
#include "items/units.h"
#include "modules/custom_paper.h"
#include "items/item_ids.h"

namespace {

TEST(Conversions, PrimitivesAndArgumentOrder) {
  EXPECT_EQ(DotsToTenthMmUnsigned(1200, 1200), 254u);
  EXPECT_EQ(DotsToTenthMm(-1200, 1200), -254);
  EXPECT_EQ(TenthMmToDotsUnsigned(254, 1200), 1200u);
  EXPECT_EQ(TenthMmToDots(-254, 600), -600);
  EXPECT_EQ(DotsToHundredthInch(1200, 1200), 100u);
  EXPECT_EQ(HundredthInchToDots(100, 1200), 1200u);
  EXPECT_EQ(MulDivUnsigned(10, 4, 3), 7u);    // 10 x 3 / 4
  EXPECT_EQ(MulDivOrMinusOne(10, 4, 3), 13);  // 10 x 4 / 3
  EXPECT_EQ(MulDivOrMinusOne(-10, 4, 3), -13);
}

TEST(Conversions, ZeroDividersAndLargeValues) {
  EXPECT_EQ(DotsToTenthMmUnsigned(1200, 0), 0u);
  EXPECT_EQ(DotsToTenthMm(1200, 0), 0);
  EXPECT_EQ(DotsToHundredthInch(1200, 0), 0u);
  EXPECT_EQ(DotsToHundredthInch(1200, 99), 0u);
  EXPECT_EQ(MulDivUnsigned(5, 0, 3), 0u);
  EXPECT_EQ(MulDivUnsigned(5, 3, 0), 0u);
  EXPECT_EQ(MulDivOrMinusOne(5, 3, 0), -1);
  // Products far above 32 bits still give the exact quotient.
  EXPECT_EQ(MulDivUnsigned(4000000000u, 3000000000u, 1500000000u), 2000000000u);
  EXPECT_EQ(DotsToTenthMmUnsigned(4000000000u, 1200), 846666666u);
  EXPECT_EQ(MulDivOrMinusOne(2000000000, 3, 4), 1500000000);
}

struct UnitCase {
  const char* name;
  uint32_t flag;
  uint32_t value;
  uint32_t dpi;
  uint32_t expected;
};

TEST(UserDevice, UserToDevice) {
  const UnitCase cases[] = {
      {"210.0 mm: 9921 is odd, 9920 kept", kUnitTenthMm, 2100, 1200, 9920},
      {"297.0 mm: 14031 is odd, 14030 kept", kUnitTenthMm, 2970, 1200, 14030},
      {"305.0 mm: 14409 is odd, 14408 kept", kUnitTenthMm, 3050, 1200, 14408},
      {"432.0 mm: 20409 is odd, 20408 kept", kUnitTenthMm, 4320, 1200, 20408},
      {"0.1 mm: 4.72 is cut to 4", kUnitTenthMm, 1, 1200, 4},
      {"0.2 mm: 9.45 is cut to 9, odd, so 8", kUnitTenthMm, 2, 1200, 8},
      {"8.50 inch", kUnitHundredthInch, 850, 1200, 10200},
      {"metric wins over inch", kUnitTenthMm | kUnitHundredthInch, 2100, 1200, 9920},
      {"297.0 mm scaled to 600 dpi", kUnitTenthMm, 2970, 600, 7015},
      {"scaled to 600 dpi", kUnitHundredthInch, 850, 600, 5100},
      {"dpi 0", kUnitTenthMm, 2100, 0, 0},
      {"no unit bit", 4, 2100, 1200, 0},
      {"zero", kUnitTenthMm, 0, 1200, 0},
  };
  for (const UnitCase& c : cases) EXPECT_EQ(UserToDeviceUnits(c.flag, c.value, c.dpi), c.expected) << c.name;
}

TEST(UserDevice, DeviceToUser) {
  const UnitCase cases[] = {
      {"9920 dots reach 210.0 mm", kUnitTenthMm, 9920, 1200, 2100},
      {"9921 dots reach 210.0 mm", kUnitTenthMm, 9921, 1200, 2100},
      {"14408 dots reach 305.0 mm", kUnitTenthMm, 14408, 1200, 3050},
      {"14409 dots reach 305.0 mm", kUnitTenthMm, 14409, 1200, 3050},
      {"14031 dots reach 297.0 mm", kUnitTenthMm, 14031, 1200, 2970},
      {"4 dots are 0.1 mm", kUnitTenthMm, 4, 1200, 1},
      {"10200 dots are 8.50 inch", kUnitHundredthInch, 10200, 1200, 850},
      {"10201 dots need 8.51 inch", kUnitHundredthInch, 10201, 1200, 851},
      {"600 dpi device value", kUnitHundredthInch, 5100, 600, 850},
      {"dpi 0", kUnitTenthMm, 9921, 0, 0},
      {"no unit bit", 0, 9921, 1200, 0},
      {"largest value ends", kUnitTenthMm, 0xFFFFFFFFu, 1200, 909101411u},
  };
  for (const UnitCase& c : cases) EXPECT_EQ(DeviceToUserUnits(c.flag, c.value, c.dpi), c.expected) << c.name;
}

class UnitsOnContext : public ::testing::Test {
 protected:
  void SetUp() override {
    HANDLE printer = sampleprinter::SamplePrinter();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { ReleaseSettingsContext(context_, kCloseFree); }
  void UseInches(bool inches) { SetItemValue(context_, kItemDspUnit, inches ? 1 : 0); }

  standin::TempWorld world_;
  SettingsContext* context_ = nullptr;
};

TEST_F(UnitsOnContext, UnitItemDecidesAndSignsAreKept) {
  UseInches(false);
  EXPECT_EQ(IsMetricUnits(context_), 1);
  EXPECT_EQ(GetItemInUserUnits(context_, 0, -9921), -2100);
  EXPECT_EQ(SetItemFromUserUnits(context_, 0, -2100), -9920);
  UseInches(true);
  EXPECT_EQ(IsMetricUnits(context_), 0);
  EXPECT_EQ(GetItemInUserUnits(context_, 0, -1200), -100);
  EXPECT_EQ(GetItemInUserUnits(context_, 0, 1200), 100);
}

TEST_F(UnitsOnContext, ItemIdReadsAndStoresTheItem) {
  const uint16_t kFreeSizeWidth = 937;
  UseInches(true);
  EXPECT_EQ(SetItemFromUserUnits(context_, kFreeSizeWidth, 850), 10200);
  EXPECT_EQ(GetItemValue(context_, kFreeSizeWidth), 10200u);
  EXPECT_EQ(GetItemInUserUnits(context_, kFreeSizeWidth, 0), 850);
}

TEST_F(UnitsOnContext, CustomPaperLimitsAreRoundedInwards) {
  struct Case {
    const char* name;
    bool inches;
    uint16_t id;
    int32_t minimum;
    int32_t maximum;
  } cases[] = {
      {"width, metric", false, 937, 900, 3050},
      {"width, inch", true, 937, 355, 1200},
      {"length, metric", false, 938, 1480, 6000},
      {"length, inch", true, 938, 583, 2362},
  };
  for (const Case& c : cases) {
    UseInches(c.inches);
    int32_t minimum = -1;
    int32_t maximum = -1;
    EXPECT_EQ(GetCustomPaperLimits(context_, c.id, &minimum, &maximum), 1) << c.name;
    EXPECT_EQ(minimum, c.minimum) << c.name;
    EXPECT_EQ(maximum, c.maximum) << c.name;
  }
  int32_t minimum = -1;
  int32_t maximum = -1;
  EXPECT_EQ(GetCustomPaperLimits(context_, 8, &minimum, &maximum), 0);
  EXPECT_EQ(minimum, -1);
}

// The bypass tray's ranges as the labels show them: 3.55 to 12.00 by 5.83
// to 23.62 inches, 90.0 to 305.0 by 148.0 to 600.0 mm.
TEST_F(UnitsOnContext, ALengthIsHeldToTheRangeShown) {
  struct Case {
    const char* name;
    bool inches;
    int32_t value;  // 1/1200 inch
    int32_t minimum, maximum;
    int32_t held;
  } cases[] = {
      {"inches, 3.55 wide: the bound itself", true, 4260, 355, 1200, 4260},
      {"inches, 3.54 wide: just below", true, 4248, 355, 1200, 4260},
      {"inches, 90 mm wide, shown as 3.55: below its 4260", true, 4250, 355, 1200, 4260},
      {"inches, 1.00 wide: far below", true, 1200, 355, 1200, 4260},
      {"inches, 12.00 wide: the bound itself", true, 14400, 355, 1200, 14400},
      {"inches, 305 mm wide, shown as 12.01: above", true, 14408, 355, 1200, 14400},
      {"inches, 12.01 wide: above", true, 14412, 355, 1200, 14400},
      {"inches, A4's width: kept", true, 9921, 355, 1200, 9921},
      {"inches, 5.83 long: the bound itself", true, 6996, 583, 2362, 6996},
      {"inches, 148 mm long, shown as 5.83: below its 6996", true, 6992, 583, 2362, 6996},
      {"inches, 3.00 long: far below", true, 3600, 583, 2362, 6996},
      {"inches, 23.63 long: above", true, 28356, 583, 2362, 28344},
      {"mm, 90.0 wide: the bound itself", false, 4250, 900, 3050, 4250},
      {"mm, 89.9 wide: just below", false, 4246, 900, 3050, 4250},
      {"mm, 305.0 wide at the nearest unit: shown as the bound, kept", false, 14409, 900, 3050, 14409},
      {"mm, 305.1 wide: above", false, 14412, 900, 3050, 14408},
      {"mm, 10.0 wide: far below", false, 472, 900, 3050, 4250},
  };
  for (const Case& c : cases) {
    UseInches(c.inches);
    EXPECT_EQ(HoldLengthInShownRange(context_, c.value, c.minimum, c.maximum), c.held) << c.name;
  }
  // A range whose ends cross holds nothing.
  UseInches(true);
  EXPECT_EQ(HoldLengthInShownRange(context_, 1200, 1200, 355), 1200);
}

TEST_F(UnitsOnContext, ControlWithoutRangeGivesNone) {
  ControlRecord control = {};
  int32_t minimum = -1;
  int32_t maximum = -1;
  EXPECT_EQ(GetNumericRangeInUserUnits(context_, &control, &minimum, &maximum), 0);
  EXPECT_EQ(GetNumericRangeInUserUnits(context_, nullptr, &minimum, &maximum), 0);
  EXPECT_EQ(minimum, -1);
}

}  // namespace

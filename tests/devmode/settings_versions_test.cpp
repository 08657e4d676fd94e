// Settings versions:
// - The comparison table, "both majors 2 or less" first, so (150, 250) is
//   another generation although the majors differ by one.
// - Conversion through the fixture's rules (CONVERT.XPD): one pass per
//   minor step with item 1050 set to the step, a run the rules end early,
//   and a description without the rules: no pass, the driver's version is
//   stamped all the same and the answer is 0.
// - Images that are not of an older minor version are left alone.
#include "devmode/settings_versions.h"

#include <gtest/gtest.h>

#include <vector>

#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "support/devmode_fixture.h"

namespace {

using devmodefixture::DevmodeTest;

constexpr uint16_t kStep331Item = 397;  // xdmDryTimer: written by the 331 step
constexpr uint16_t kStep332Item = 599;  // xdmDuplexDryTimer: written by the 332 step; 1 ends the run at 331

struct VersionRow {
  uint32_t a;
  uint32_t b;
  int expected;
};

TEST(SettingsVersions, ComparisonTable) {
  const VersionRow rows[] = {
      {330, 332, 1}, {332, 332, 0}, {340, 332, 0}, {232, 332, 2}, {150, 250, 2}, {432, 332, 0}, {299, 332, 2},
  };
  for (const VersionRow& row : rows)
    EXPECT_EQ(CompareVersionNumbers(row.a, row.b), row.expected) << row.a << " " << row.b;
  EXPECT_EQ(CompareDevmodeVersion(nullptr), -1);
}

class SettingsVersionsTest : public DevmodeTest {
 protected:
  // A DEVMODE of the context with the private version given.
  std::vector<BYTE> DevmodeOfVersion(uint32_t version) {
    std::vector<BYTE> devmode = OwnDevmode();
    StoreU32(devmode.data(), kPrivVersionOffset, version);
    return devmode;
  }
  uint32_t OwnVersion() { return GetDevmodePrivVersion(context_->image); }
};

TEST_F(SettingsVersionsTest, OnePassPerMinorStep) {
  UseDescription("CONVERT.XPD");
  std::vector<BYTE> devmode = DevmodeOfVersion(330);
  EXPECT_EQ(CompareDevmodeVersion(devmode.data()), 1);
  StoreU32(context_->image, kPrivVersionOffset, 330);
  EXPECT_EQ(UpgradeDevmode(devmode.data(), context_), 1);
  EXPECT_EQ(GetItemValue(context_, kStep331Item), 331u);
  EXPECT_EQ(GetItemValue(context_, kStep332Item), 332u);
  EXPECT_EQ(GetItemValue(context_, kItemConvertVersion), 332u);
  EXPECT_EQ(OwnVersion(), 332u);
}

TEST_F(SettingsVersionsTest, RulesThatReachTheTargetEndTheRun) {
  UseDescription("CONVERT.XPD");
  SetItemValue(context_, kStep332Item, 1);
  std::vector<BYTE> devmode = DevmodeOfVersion(330);
  EXPECT_EQ(UpgradeDevmode(devmode.data(), context_), 1);
  EXPECT_EQ(GetItemValue(context_, kStep331Item), 331u);
  EXPECT_EQ(GetItemValue(context_, kStep332Item), 1u);  // no pass at 332
  EXPECT_EQ(GetItemValue(context_, kItemConvertVersion), 332u);
}

TEST_F(SettingsVersionsTest, WithoutRulesNoPassButTheVersionIsStamped) {
  UseDescription("PLAIN.XPD");
  SetItemValue(context_, kItemConvertVersion, 0);
  StoreU32(context_->image, kPrivVersionOffset, 330);
  std::vector<BYTE> devmode = DevmodeOfVersion(330);
  EXPECT_EQ(UpgradeDevmode(devmode.data(), context_), 0);
  EXPECT_EQ(GetItemValue(context_, kItemConvertVersion), 0u);
  EXPECT_EQ(OwnVersion(), 332u);
  EXPECT_EQ(RunDevmodeConversion(330, 332, context_), 0);
}

TEST_F(SettingsVersionsTest, OnlyAnOlderMinorVersionIsConverted) {
  UseDescription("CONVERT.XPD");
  for (uint32_t version : {332u, 333u, 232u, 432u}) {
    StoreU32(context_->image, kPrivVersionOffset, 999);
    SetItemValue(context_, kStep331Item, 0);
    std::vector<BYTE> devmode = DevmodeOfVersion(version);
    EXPECT_EQ(UpgradeDevmode(devmode.data(), context_), 0) << version;
    EXPECT_EQ(GetItemValue(context_, kStep331Item), 0u) << version;
    EXPECT_EQ(OwnVersion(), 999u) << version;
  }
  EXPECT_EQ(UpgradeDevmode(nullptr, context_), 0);
}

}  // namespace

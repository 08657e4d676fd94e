// Whole-item questions on tests/description/fixtures/FACTS.XPD: an item is
// in the description unless it has no node or a "TypeUnknown" one; the
// stored values of a "PickOne" item's enabled options (a counting call
// agrees, other types, missing nodes, an option without a usable value-name
// row and a list whose options are all disabled give -1); the duplex unit.
#include <gtest/gtest.h>

#include <vector>

#include "description/description_options.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "rules/condition_eval.h"
#include "support/fixture_description.h"

namespace {

constexpr uint16_t kMedia = 54;

class DescriptionOptionsTest : public fixturedesc::DescriptionContextTest {
 protected:
  void SetUp() override {
    DescriptionContextTest::SetUp();
    ASSERT_TRUE(UseFixture("description/fixtures/FACTS.XPD"));
  }
};

TEST_F(DescriptionOptionsTest, ItemInDescription) {
  EXPECT_EQ(IsItemInDescription(context_, 0, kMedia), 1);
  EXPECT_EQ(IsItemInDescription(context_, 0, 60), 0);   // "TypeUnknown"
  EXPECT_EQ(IsItemInDescription(context_, 0, 53), 0);   // no node
}

TEST_F(DescriptionOptionsTest, EnabledOptionValues) {
  int32_t count = ListItemOptionValues(context_, nullptr, kMedia);
  ASSERT_EQ(count, 2);
  std::vector<int32_t> values(2, -1);
  EXPECT_EQ(ListItemOptionValues(context_, values.data(), kMedia), 2);
  EXPECT_EQ(values, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(ListItemOptionValues(context_, nullptr, kItemScaleH), -1);  // Numeric
  EXPECT_EQ(ListItemOptionValues(context_, nullptr, 53), -1);           // no node
  EXPECT_EQ(ListItemOptionValues(nullptr, nullptr, kMedia), -1);
}

TEST_F(DescriptionOptionsTest, UnusableListsGiveMinusOne) {
  ASSERT_TRUE(UseDescription(
      "*FileVersion: 7.89\n*Judge 1=J_Always: XPD_Gate != 7777\n"
      "*Item 1=I_Media: { { M_PLAIN J_Always NULL NULL } }\n"
      "*Exclusive: { { XPD_MediaType NULL NULL I_Media NULL NULL NULL NULL } }\n"
      "*OpenUI *XPD_MediaType: PickOne\n*XPD_MediaType M_PLAIN: \"PLAIN\"\n*CloseUI\n"
      "*OpenUI *XPD_ResolutionW: PickOne\n*XPD_ResolutionW R_600: \"600\"\n"
      "*XPD_ResolutionW R_2400_UNFLAGGED: \"2400\"\n*CloseUI\n"));
  EXPECT_EQ(ListItemOptionValues(context_, nullptr, kMedia), -1);  // all disabled
  // The first option is written before the unflagged row is met.
  int32_t values[2] = {-1, -1};
  EXPECT_EQ(ListItemOptionValues(context_, values, kItemDstResolutionW), -1);
  EXPECT_EQ(values[0], 600);
}

TEST_F(DescriptionOptionsTest, DuplexUnit) {
  EXPECT_EQ(IsDuplexUnitInstalled(context_), 0);
  SetItemValue(context_, kItemDuplexOption, 1);
  EXPECT_EQ(IsDuplexUnitInstalled(context_), 1);
}

}  // namespace

// Resolution lists and the resolution table:
// - Lookups: several ids share 600 dpi and the "next" lookup walks them in
//   table order; ids or values that are missing give 0 or null.
// - Item 38 "PickOne" (tests/description/fixtures/FACTS.XPD: 300, 600 and
//   a disabled 1200): ids or pairs of the enabled options; all three when a
//   module asks through hook 30; a null array counts the same.
// - Item 38 "Numeric" with item 152 "PickOne": ids, or square pairs
//   without consecutive repeats; both "Numeric": the current value once
//   (its id, or its pair).
// - Fall-back to the model's 600 dpi (one pair, or one id: an id list holds
//   one entry per id): no node, a value-name row without its flag after a
//   usable one, an id the table does not hold, a numeric value of 0.
// - No entry is ever written past those the counting call asks for.
#include <gtest/gtest.h>

#include <vector>

#include "description/description_resolutions.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "outside/capability_lists.h"
#include "support/fixture_description.h"

namespace {

int32_t AskForAll(SettingsContext* /*context*/, uint32_t code, void* parameter, void* /*privateBlock*/) {
  if (code != kNotifyListAllResolutions) return 0;
  *static_cast<uint64_t*>(parameter) = 1;
  return 1;
}

std::string Header(const char* resolutionW, const char* resolutionBoth) {
  return std::string("*FileVersion: 7.89\n") + resolutionW + resolutionBoth;
}

const char kNumericW[] = "*OpenUI *XPD_ResolutionW: Numeric\n*NumericValue: 0 \"1 600 150 2400\"\n*CloseUI\n";
const char kNumericBoth[] = "*OpenUI *XPD_ResolutionBoth: Numeric\n*NumericValue: 0 \"1 3 1 37\"\n*CloseUI\n";
const char kListBoth[] =
    "*OpenUI *XPD_ResolutionBoth: PickOne\n*XPD_ResolutionBoth RB_600: \"600\"\n"
    "*XPD_ResolutionBoth RB_600_FINE: \"600 FINE\"\n*XPD_ResolutionBoth RB_300: \"300\"\n"
    "*XPD_ResolutionBoth RB_600_OTHER: \"600 OTHER\"\n*XPD_ResolutionBoth RB_1200: \"1200\"\n*CloseUI\n";

class DescriptionResolutionsTest : public fixturedesc::DescriptionContextTest {
 protected:
  // The list of a kind, after a counting call that must agree with it;
  // nothing may be written past the entries the count asks for.
  std::vector<int32_t> List(int kind) {
    int32_t count = ListResolutions(context_, nullptr, kind);
    size_t used = static_cast<size_t>(count) * (kind == kListResolutionIds ? 1 : 2);
    std::vector<int32_t> out(used + 8, -1);
    EXPECT_EQ(ListResolutions(context_, out.data(), kind), count);
    for (size_t i = used; i < out.size(); ++i) EXPECT_EQ(out[i], -1) << "entry " << i << " written";
    out.resize(used);
    return out;
  }
  std::vector<int32_t> FallBackList() { return {600, 600}; }
};

TEST_F(DescriptionResolutionsTest, TableLookups) {
  const ResolutionEntry* row = FindResolutionById(17);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->xDpi, 600);
  EXPECT_EQ(FindResolutionById(0), nullptr);
  EXPECT_EQ(FindResolutionById(7), nullptr);
  EXPECT_EQ(FindResolutionId(600, 600), 3);
  EXPECT_EQ(FindResolutionId(300, 300), 1);
  EXPECT_EQ(FindResolutionId(0, 600), 0);
  EXPECT_EQ(FindResolutionId(600, 300), 0);
  EXPECT_EQ(FindResolutionIdByX(150), 33);
  EXPECT_EQ(FindResolutionIdByX(777), 0);
  // 600 dpi, in table order: 3, 17, 18, 19, 36, 20, 21, 22, 23.
  std::vector<uint16_t> walk;
  for (uint16_t id = FindResolutionIdByX(600); id != 0; id = FindNextResolutionIdByX(600, id)) walk.push_back(id);
  EXPECT_EQ(walk, (std::vector<uint16_t>{3, 17, 18, 19, 36, 20, 21, 22, 23}));
  EXPECT_EQ(FindNextResolutionIdByX(600, 5), 17);
  EXPECT_EQ(FindNextResolutionIdByX(600, 99), 0);
}

TEST_F(DescriptionResolutionsTest, EnabledOptionsOfItem38) {
  ASSERT_TRUE(UseFixture("description/fixtures/FACTS.XPD"));
  EXPECT_EQ(List(kListResolutionIds), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(List(kListResolutionPairs), (std::vector<int32_t>{300, 300, 600, 600}));
  EXPECT_EQ(ListResolutionIds(context_, nullptr), 2);

  FeatureModule row = {0, nullptr, nullptr, nullptr, AskForAll};
  LoadFeatureModuleRows(context_, &row, 1);
  EXPECT_EQ(List(kListResolutionIds), (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(ListResolutions(context_, nullptr, kListResolutionPairs), 3);
}

TEST_F(DescriptionResolutionsTest, NumericItem38UsesItem152) {
  ASSERT_TRUE(UseDescription(Header(kNumericW, kListBoth)));
  SetItemValue(context_, kItemDstResolutionW, 600);
  EXPECT_EQ(List(kListResolutionIds), (std::vector<int32_t>{3, 17, 1, 18, 4}));
  EXPECT_EQ(List(kListResolutionPairs), (std::vector<int32_t>{600, 600, 300, 300, 600, 600, 1200, 1200}));
  // A numeric item 38 without a current value falls back.
  SetItemValue(context_, kItemDstResolutionW, 0);
  EXPECT_EQ(List(kListResolutionPairs), FallBackList());
}

TEST_F(DescriptionResolutionsTest, BothNumericGiveTheCurrentValue) {
  ASSERT_TRUE(UseDescription(Header(kNumericW, kNumericBoth)));
  SetItemValue(context_, kItemDstResolutionW, 1200);
  EXPECT_EQ(List(kListResolutionPairs), (std::vector<int32_t>{1200, 1200}));
  EXPECT_EQ(List(kListResolutionIds), (std::vector<int32_t>{4}));
}

TEST_F(DescriptionResolutionsTest, FallBackToTheModelDefault) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"no node", fixturedesc::kNoNodes},
      {"a value-name row without its flag",
       Header("*OpenUI *XPD_ResolutionW: PickOne\n*XPD_ResolutionW R_300: \"300\"\n"
              "*XPD_ResolutionW R_600: \"600\"\n*XPD_ResolutionW R_2400_UNFLAGGED: \"2400\"\n*CloseUI\n",
              "")},
      {"an id the table does not hold",
       Header(kNumericW, "*OpenUI *XPD_ResolutionBoth: PickOne\n*XPD_ResolutionBoth RB_600: \"600\"\n"
                         "*XPD_ResolutionBoth RB_UNKNOWN: \"?\"\n*CloseUI\n")},
      {"a PickOne node without options", Header("*OpenUI *XPD_ResolutionW: PickOne\n*CloseUI\n", "")},
      {"a Boolean node", Header("*OpenUI *XPD_ResolutionW: Boolean\n*CloseUI\n", "")},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(UseDescription(c.text)) << c.name;
    SetItemValue(context_, kItemDstResolutionW, 600);
    EXPECT_EQ(List(kListResolutionIds), (std::vector<int32_t>{3})) << c.name;
    EXPECT_EQ(List(kListResolutionPairs), FallBackList()) << c.name;
  }
}

}  // namespace

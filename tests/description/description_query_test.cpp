// Description nodes by id on the fixture description of
// evaluator_fixture.h:
// - Lookup: direct slots, an id of 1587-1600 through the item list, ids
//   without node, a context without description.
// - The node of items 340 and 341: chosen with item 1049 at 1 (the second
//   node of item 340 when the first one's condition holds), item 1049 put
//   back and marked written; SelectItemNode by flags.
// - Defaults of every kind (a default index past the option list and a
//   node without options give 0), option lists with their default index,
//   option counts, UI types with and without modifier bits.
// - Nodes by name key, rule groups, per-option conditions and the
//   custom-media rows.
#include <gtest/gtest.h>

#include "rules/condition_eval.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "support/evaluator_fixture.h"
#include "items/items.h"
#include "items/settings_image.h"

namespace {

using namespace evalfixture;

using DescriptionQueryTest = EvaluatorTest;

TEST_F(DescriptionQueryTest, NodesBySlotAndByListWalk) {
  EXPECT_EQ(DescItemSlotOffset(kFar), 0u);
  const uint8_t* far = FindItemNode(kFar, context_);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(GetNodeItemId(far), kFar);
  for (uint16_t id : {kOrientation, kResolution, kMedia, kText, kFreeLength}) {
    const uint8_t* node = FindItemNode(id, context_);
    ASSERT_NE(node, nullptr) << id;
    EXPECT_EQ(GetNodeItemId(node), id);
  }
  EXPECT_EQ(FindItemNode(0, context_), nullptr);
  EXPECT_EQ(FindItemNode(9, context_), nullptr);      // slot without node
  EXPECT_EQ(FindItemNode(1595, context_), nullptr);   // list without node
  EXPECT_EQ(FindItemNode(kOrientation, nullptr), nullptr);
  context_->description = nullptr;
  EXPECT_EQ(FindItemNode(kOrientation, context_), nullptr);
  EXPECT_EQ(FindRuleGroup(kMedia, context_), nullptr);
  EXPECT_EQ(CountItemOptions(kMedia, context_), -1);
}

TEST_F(DescriptionQueryTest, FreeSizeNodeIsChosenWithTheInputTypeAtOne) {
  SettingItem* type = FindItem(context_, kFreeType);
  SetItemValue(context_, kFreeType, 0);
  type->stateGroup &= ~kStateWriteMask;
  // With 1049 at 1 the first node's condition holds: the second applies.
  const uint8_t* active = FindActiveItemNode(kFreeWidth, context_);
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(GetNodeNameKey(active), kFreeWidthInchKey);
  EXPECT_EQ(GetItemDefault(kFreeWidth, context_), 2000);
  EXPECT_EQ(GetItemValue(context_, kFreeType), 0u);
  EXPECT_EQ(type->stateGroup & kStateWriteMask, kStateWritten);
  // Item 341's only node has no rule group.
  EXPECT_EQ(GetItemDefault(kFreeLength, context_), 3000);
  // Chosen as they are now (1049 at 0): the first node.
  EXPECT_EQ(GetNodeNameKey(SelectItemNode(kFreeWidth, context_, 1)), kFreeWidth);
  EXPECT_EQ(GetNodeNameKey(SelectItemNode(kFreeWidth, context_, 2)), kFreeWidth);
  // With 1049 at 1 the first node's condition holds and 0 flags test none.
  SetItemValue(context_, kFreeType, 1);
  EXPECT_EQ(GetNodeNameKey(SelectItemNode(kFreeWidth, context_, 0)), kFreeWidth);
  EXPECT_EQ(GetNodeNameKey(SelectItemNode(kFreeWidth, context_, 1)), kFreeWidthInchKey);
  EXPECT_EQ(GetItemValue(context_, kFreeType), 1u);
  // By row: row 339 is item 340.
  EXPECT_EQ(FindActiveItemNodeByRow(context_, kFreeWidth - 1), active);
  EXPECT_EQ(FindActiveItemNodeByRow(context_, 5000), nullptr);
}

TEST_F(DescriptionQueryTest, DefaultsOfEveryKind) {
  struct Case {
    uint16_t id;
    int32_t expected;
  };
  const Case cases[] = {
      {kOrientation, kLandscapeCode}, {kResolution, 600}, {kMedia, kMediaPlainCode}, {kDuplex, 1},
      {kScale, 100},                  {kText, kStringDefault}, {kEmpty, 0},    {kFar, 1},
      {9, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetItemDefault(c.id, context_), c.expected) << c.id;
    EXPECT_EQ(GetImageItemDefault(c.id, image_), c.expected) << c.id;
  }
  // A default index past the option list: no option, default 0. The
  // compiler never writes one, so the field is set here and put back.
  uint8_t* media = const_cast<uint8_t*>(FindItemNode(kMedia, context_));
  int16_t index = LoadI16(media, kNodeDefault);
  StoreI16(media, kNodeDefault, 3);
  EXPECT_EQ(GetItemDefault(kMedia, context_), 0);
  StoreI16(media, kNodeDefault, index);
}

TEST_F(DescriptionQueryTest, OptionListsCountsAndTypes) {
  int16_t index = -5;
  const uint8_t* options = GetItemOptionList(kOrientation, context_, &index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(GetOptionCode(options), kPortraitCode);
  EXPECT_EQ(GetOptionCode(GetNextOption(options)), kLandscapeCode);
  index = -5;
  EXPECT_NE(GetItemOptionList(kDuplex, context_, &index), nullptr);  // the Boolean record
  EXPECT_EQ(index, -5);
  EXPECT_EQ(GetItemOptionList(9, context_, &index), nullptr);
  EXPECT_EQ(index, -5);

  EXPECT_EQ(CountItemOptions(kMedia, context_), 3);
  EXPECT_EQ(CountItemOptions(kEmpty, context_), 0);
  for (uint16_t id : {kDuplex, kScale, kText, kFar}) EXPECT_EQ(CountItemOptions(id, context_), 0) << id;
  EXPECT_EQ(CountItemOptions(9, context_), -1);
  EXPECT_EQ(CountListNodes(nullptr), 0);
  EXPECT_EQ(CountListNodes(options), 2);

  EXPECT_EQ(GetItemRawUiType(kFar, context_), 0x2004);
  EXPECT_EQ(GetItemUiType(kFar, context_), 0x4);
  EXPECT_EQ(GetItemUiType(kText, context_), 0x10);
  EXPECT_EQ(GetItemUiType(9, context_), 0);
}

TEST_F(DescriptionQueryTest, NameKeysRuleGroupsAndCustomMediaRows) {
  EXPECT_EQ(GetNodeItemId(FindNodeByNameKey(kFreeWidthInchKey, context_)), kFreeWidth);
  EXPECT_EQ(FindNodeByNameKeyAlias(kMedia, context_), FindItemNode(kMedia, context_));
  EXPECT_EQ(FindNodeByNameKey(4242, context_), nullptr);

  const uint8_t* group = FindRuleGroup(kMedia, context_);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(GetItemConditionBlock(kMedia, context_), group);
  EXPECT_EQ(GetBlockNameKey(group), kMedia);
  EXPECT_NE(FindOptionConditions(group, kMediaCustom3), nullptr);
  EXPECT_EQ(FindOptionConditions(group, kMediaPlainCode), nullptr);
  EXPECT_EQ(FindOptionConditions(nullptr, kMediaThickCode), nullptr);
  EXPECT_EQ(FindRuleGroup(4242, context_), nullptr);
  EXPECT_EQ(GetItemConditionBlock(kScale, context_), nullptr);

  struct Case {
    uint16_t code;
    uint16_t slot;
  };
  for (const Case& c : {Case{13708, 1}, Case{13710, 3}, Case{13723, 16}}) {
    const CustomMediaItemRow* row = FindCustomMediaRow(c.code);
    ASSERT_NE(row, nullptr) << c.code;
    EXPECT_EQ(row->number, c.slot);
    EXPECT_EQ(row->baseTypeItem, 1538 + c.slot);
  }
  EXPECT_EQ(FindCustomMediaRow(13707), nullptr);
  EXPECT_EQ(FindCustomMediaRow(13724), nullptr);
  EXPECT_EQ(FindCustomMediaRow(0), nullptr);
}

}  // namespace

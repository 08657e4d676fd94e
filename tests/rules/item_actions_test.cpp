// Action rules of the items' description nodes, on the sample description:
// its media-type rule switches duplex off for an envelope. Running one item
// or every row applies it; an item without a node runs nothing, and the
// run over the table answers the table's row count.
#include "rules/item_actions.h"

#include <gtest/gtest.h>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "support/devmode_fixture.h"

namespace {

using devmodefixture::DevmodeTest;

constexpr ULONG_PTR kEnvelope = 276;
constexpr ULONG_PTR kPlain = 1;

class ItemActionsTest : public DevmodeTest {};

TEST_F(ItemActionsTest, MediaRuleSwitchesDuplexOffForAnEnvelope) {
  struct Row {
    const char* name;
    ULONG_PTR media;
    bool all;
    ULONG_PTR duplexAfter;
  };
  const Row rows[] = {
      {"envelope, item 54 alone", kEnvelope, false, 0},
      {"envelope, every row", kEnvelope, true, 0},
      {"plain paper, every row", kPlain, true, 1},
  };
  for (const Row& row : rows) {
    SetItemValue(context_, kItemMediaType, row.media);
    SetItemValue(context_, kItemDuplexOn, 1);
    if (row.all) {
      EXPECT_EQ(ApplyAllItemActions(context_), context_->items->count) << row.name;
    } else {
      EXPECT_EQ(ApplyItemActions(context_, kItemMediaType), 0) << row.name;
    }
    EXPECT_EQ(GetItemValue(context_, kItemDuplexOn), row.duplexAfter) << row.name;
  }
}

TEST_F(ItemActionsTest, WithoutNodeOrContextNothingRuns) {
  SetItemValue(context_, kItemMediaType, kEnvelope);
  SetItemValue(context_, kItemDuplexOn, 1);
  EXPECT_EQ(ApplyItemActions(context_, kItemCustomFunc0), 0);
  EXPECT_EQ(ApplyItemActions(context_, 0), 0);
  EXPECT_EQ(GetItemValue(context_, kItemDuplexOn), 1u);
  EXPECT_EQ(ApplyAllItemActions(nullptr), 0);
}

}  // namespace

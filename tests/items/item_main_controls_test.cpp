// Item main controls: every item of the table finds its own row, other
// items none.
#include <gtest/gtest.h>

#include "items/item_main_controls.h"

namespace {

TEST(ItemMainControls, FindsEachRow) {
  const ItemMainControl* rows = GetItemMainControlTable();
  for (uint16_t i = 0; i < GetItemMainControlCount(); ++i) {
    EXPECT_EQ(FindItemMainControl(rows[i].itemId), &rows[i]);
  }
  const ItemMainControl* preset = FindItemMainControl(37);
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(preset->dialogId, 1001);
  EXPECT_EQ(preset->controlId, 2001);
  EXPECT_EQ(FindItemMainControl(0), nullptr);
  EXPECT_EQ(FindItemMainControl(47), nullptr);
}

}  // namespace

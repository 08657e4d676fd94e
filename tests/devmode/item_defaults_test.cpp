// Putting an item back to its description default, on the description of
// tests/devmode/fixtures/VALIDATE.XPD: a list item through its option path,
// a text item through its string (empty while no resource DLL is bound),
// an item without node, and a row whose field would be filled from an
// address, which the reset must never write.
#include <gtest/gtest.h>

#include <cstring>

#include "devmode/item_defaults.h"
#include "items/items.h"
#include "support/fixture_description.h"

namespace {

constexpr uint16_t kMedia = 54;
constexpr uint16_t kText = 114;

class ItemDefaultsTest : public fixturedesc::DescriptionContextTest {
 protected:
  void SetUp() override {
    DescriptionContextTest::SetUp();
    ASSERT_TRUE(UseFixture("devmode/fixtures/VALIDATE.XPD"));
  }
};

TEST_F(ItemDefaultsTest, ListItemTakesItsNodeDefault) {
  SetItemValue(context_, kMedia, 5);
  ResetItemToDefault(context_, FindItem(context_, kMedia));
  EXPECT_EQ(GetItemValue(context_, kMedia), 1u);
  // No node: the default is 0.
  SetItemValue(context_, 53, 7);
  ResetItemToDefault(context_, FindItem(context_, 53));
  EXPECT_EQ(GetItemValue(context_, 53), 0u);
  EXPECT_EQ(ResetItemToDefault(context_, nullptr), 0u);
}

TEST_F(ItemDefaultsTest, TextItemTakesTheTextOfItsDefault) {
  SettingItem* row = FindItem(context_, kText);
  SetItemString(context_, row, u"abc");
  ResetItemToDefault(context_, row);
  WCHAR text[64] = {};
  GetItemString(context_, row, text);
  EXPECT_EQ(text[0], 0);
}

TEST_F(ItemDefaultsTest, FieldFilledFromAnAddressIsNeverWritten) {
  // A row of item 54's id (default 1) whose value type copies its field
  // from the address it is given: writing the default would read address 1.
  SettingItem row = *FindItem(context_, kMedia);
  row.typeWord = MakeTypeWord(ItemBlock(row.typeWord), 9, 4);
  BYTE before[4];
  std::memcpy(before, GetItemAddress(context_, &row), sizeof before);
  EXPECT_EQ(ResetItemToDefault(context_, &row), 0u);
  EXPECT_EQ(std::memcmp(before, GetItemAddress(context_, &row), sizeof before), 0);
}

}  // namespace

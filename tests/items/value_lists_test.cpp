// Constant value lists:
// - Static lists: one row per item (273), each naming an item of the item
//   table, values strictly increasing; membership at the ends of ranges and
//   just outside them; items without a row allow nothing.
// - Numbered lists: thirteen usable lists and an all-zero end row; lists
//   from 13 on do not exist; the option-item lists name items of the table.
#include <gtest/gtest.h>

#include <set>

#include "items/item_table.h"
#include "items/value_lists.h"

namespace {

// A linear scan of the template table, used to prove that a list names an item that really exists.
bool IsTemplateItem(uint32_t id) {
  const ItemTemplateTable* table = GetItemTemplateTable();
  for (uint16_t i = 0; i < table->count; ++i) {
    if (table->rows[i].id == id) return true;
  }
  return false;
}

TEST(ValueListsTest, StaticListsHaveOneRowPerItemWithIncreasingValues) {
  std::set<uint16_t> ids;
  int rows = 0;
  // The loop stops at the end row whose itemId is 0. insert() reports a repeated itemId, and the
  // strict less-than check also rules out repeated values within a list.
  for (const StaticValueList* row = GetStaticValueLists(); row->itemId != 0; ++row, ++rows) {
    EXPECT_TRUE(ids.insert(row->itemId).second) << row->itemId;
    EXPECT_TRUE(IsTemplateItem(row->itemId)) << row->itemId;
    ASSERT_GT(row->count, 0u) << row->itemId;
    for (uint32_t i = 1; i < row->count; ++i) EXPECT_LT(row->values[i - 1], row->values[i]) << row->itemId;
  }
  EXPECT_EQ(rows, 273);
}

// The cases sit on range ends and one past them; for example, 32772 is allowed for item 92 and
// 32773 is not. An item with no row, such as 7, rejects every value.
TEST(ValueListsTest, MembershipFollowsTheItemsLists) {
  struct Case {
    const char* name;
    uint16_t item;
    uint32_t value;
    int allowed;
  } cases[] = {
      {"output paper: automatic fit value", 46, 1024, 1},
      {"output paper: past the fit values", 46, 1029, 0},
      {"paper: A4 is not a driver-specific paper", 8, 9, 0},
      {"paper: user size", 8, 256, 1},
      {"paper: the gap at 516", 8, 516, 0},
      {"paper: last of the range", 8, 562, 1},
      {"orientation has no list", 7, 1, 0},
      {"orientation has no list, any value", 7, 0, 0},
      {"N-up type: high value", 92, 32772, 1},
      {"N-up type: one past it", 92, 32773, 0},
      {"user code: end of the long range", 1048, 11993, 1},
      {"user code: past the long range", 1048, 11994, 0},
      {"tray paper group: first item", 10175, 449, 1},
      {"tray paper group: 448 is not there", 10206, 448, 0},
      {"tray media group: last item", 10238, 1040, 1},
      {"switch item", 1149, 2, 0},
      {"value compared as 32 bits", 14, 0x10000 + 150, 0},
  };
  // The case for item 14 adds 0x10000, so a check that kept only the low 16 bits would see 150 and
  // could give a different answer.
  for (const Case& c : cases) {
    EXPECT_EQ(IsValueAllowedForItem(c.item, c.value), c.allowed) << c.name;
  }
  EXPECT_EQ(FindValueListOfItem(7), nullptr);
  EXPECT_EQ(IsValueInValueList(nullptr, 0), 0);
}

// The array has 14 entries, but the fourteenth is an empty end row. Lookup by index therefore
// gives lists 0 to 12 only, and asking for 13 returns null and membership 0.
TEST(ValueListsTest, NumberedListsByPosition) {
  uint32_t count = 0;
  const NamedValueList* lists = GetNamedValueLists(&count);
  ASSERT_EQ(count, 14u);
  EXPECT_EQ(lists[13].count, 0u);
  EXPECT_EQ(lists[13].values, nullptr);

  const NamedValueList* twelve = GetValueListByIndex(12);
  ASSERT_NE(twelve, nullptr);
  ASSERT_EQ(twelve->count, 1u);
  EXPECT_EQ(twelve->values[0], 20);
  EXPECT_EQ(GetValueListByIndex(13), nullptr);
  EXPECT_EQ(IsValueInNamedList(13, 0), 0);

  struct Case {
    uint32_t list;
    uint32_t value;
    int in;
  } cases[] = {
      {kListDuplexGroup1, 17, 1}, {kListDuplexGroup1, 18, 0}, {kListDuplexGroup2, 22, 1},
      {kListFontItems, 10009, 1}, {kListFontItems, 10010, 0}, {kListExtensionExcluded, 10355, 1},
      {kListExtensionExcluded, 10012, 0}, {kListOutputOptionItems, 10109, 1},
      {kListOutputOptionItems, 10110, 0}, {kListOutputOptionItems, 10290, 1},
      {kListTrayFieldItems, 10174, 1}, {kListTrayFieldItems, 10175, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValueInNamedList(c.list, c.value), c.in) << c.list << " " << c.value;

  // The expected sizes are listed by list position, one for each of the thirteen usable lists.
  const uint32_t sizes[] = {3, 6, 6, 5, 5, 13, 32, 128, 64, 2, 2, 1, 1};
  for (uint32_t n = 0; n < kUsableNamedValueLists; ++n) EXPECT_EQ(lists[n].count, sizes[n]) << n;
  // These three lists hold item ids rather than setting values, so every entry must be found in
  // the template table.
  for (uint32_t n : {kListInputOptionItems, kListOutputOptionItems, kListTrayFieldItems}) {
    for (uint32_t i = 0; i < lists[n].count; ++i) EXPECT_TRUE(IsTemplateItem(lists[n].values[i])) << n;
  }
  // The binding list is empty: its first element is already the zero end.
  EXPECT_EQ(GetBindingItemList()[0], 0);
}

}  // namespace

// The PJL variable table and the allowed values of a command.
//  - Table: 49 rows, unique names, the kinds and sources of a few rows the
//    constraint DLL leans on, the override and special-kind tables.
//  - Term lists: alternatives, AND-joined terms and clauses read as the
//    OUTBIN UPPER condition needs.
//  - ListCommandValues on the real table: fallback and 0x10 rows listed,
//    conditions read from the current items, the locked-value override,
//    the N-up lock, the buffer protocol and an item without command row.
//  - CollectCommandValues leaves the fallback rows out when asked, keeps
//    the buffer protocol and answers 255 when memory runs out.
//  - ListCommandValueTexts: the offered texts with their NULs, the punch
//    kinds among them, the buffer protocol, no texts for a number row.
//  - HasSortTypeChoices on injected tables: only {0} and no row are no
//    choice; the real table always offers one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "items/items.h"
#include "rules/command_values.h"
#include "rules/pjl_option_table.h"
#include "standin/core.h"
#include "support/sample_printer.h"

namespace {

TEST(PjlOptionTable, FortyNineRowsWithUniqueNames) {
  const PjlOptionTable* table = GetPjlOptionTable();
  ASSERT_EQ(table->count, 49);
  std::set<std::string> names;
  for (uint16_t i = 0; i < table->count; ++i) {
    ASSERT_NE(table->rows[i].name, nullptr);
    EXPECT_TRUE(names.insert(table->rows[i].name).second) << table->rows[i].name;
  }
  struct Case {
    int index;
    const char* name;
    uint16_t item;
    uint32_t kinds;
    uint32_t type;
    uint16_t values;
  } cases[] = {
      {0, "COLLATE", 119, kPjlKindCommand | kPjlKindOption, kPjlTypeList, 4},
      {5, "PUNCH", 120, kPjlKindCommand | kPjlKindOption, kPjlTypeList, 13},
      {7, "USERCODE", 10003, kPjlKindPrinterValue, kPjlTypeString, 0},
      {12, "MANUALPAPER", 10202, kPjlKindPrinterValue, kPjlTypeList, 25},
      {29, "PAPER", 46, kPjlKindCommand | kPjlKindOption, kPjlTypeList, 35},
      {30, "COPIES", 12, kPjlKindCommand, kPjlTypeNumber, 0},
      {37, "NUP", 92, kPjlKindCommand, kPjlTypeList, 16},
      {46, "FORCEFEED", 0, kPjlKindCommand, kPjlTypeList, 0},
      {48, "BOOKLET", 745, kPjlKindCommand, kPjlTypeList, 3},
  };
  for (const Case& c : cases) {
    const PjlOptionRow& row = table->rows[c.index];
    EXPECT_STREQ(row.name, c.name);
    EXPECT_EQ(row.item, c.item) << c.name;
    EXPECT_EQ(row.kinds, c.kinds) << c.name;
    EXPECT_EQ(row.valueType, c.type) << c.name;
    EXPECT_EQ(row.values.count, c.values) << c.name;
    EXPECT_EQ(row.subKey, 0) << c.name;
    EXPECT_EQ(row.rowCondition.count, 0) << c.name;
  }
  int overrides = 0;
  EXPECT_EQ(GetLockedValueOverrides(&overrides)[7].lockedValueItem, 1241);
  EXPECT_EQ(overrides, 8);
  EXPECT_STREQ(GetForceFeedText(2), "ALL");
  EXPECT_EQ(GetForceFeedText(3), nullptr);
}

class CommandValues : public sampleprinter::SampleContextTest {
 protected:
  std::vector<uint32_t> List(uint16_t item) {
    int found = -5;
    int first = ListCommandValues(context_, item, 0, nullptr, &found);
    EXPECT_EQ(first, found > 0 ? 1 : 0);
    std::vector<uint32_t> values(found > 0 ? found : 0);
    int again = 0;
    EXPECT_EQ(ListCommandValues(context_, item, found, values.data(), &again), 0);
    EXPECT_EQ(again, found);
    return values;
  }
  void Set(uint16_t id, uint32_t value) { SetItemValue(context_, id, value); }
};

TEST_F(CommandValues, TermListsReadAlternativesAndClauses) {
  const PjlTerm upper[] = {{0, 10047, 1}, {1, 10056, 1}, {1, 10097, 0}, {1, 10101, 0}};
  const PjlTerm both[] = {{2, 10047, 1}, {1, 10056, 1}};
  PjlTermList upperList = {upper, 4};
  PjlTermList bothList = {both, 2};
  EXPECT_EQ(CheckCommandConditions(context_, {nullptr, 0}), 1);
  EXPECT_EQ(CheckCommandConditions(context_, upperList), 0);
  Set(10056, 1);
  EXPECT_EQ(CheckCommandConditions(context_, upperList), 1);
  EXPECT_EQ(CheckCommandConditions(context_, bothList), 0);
  Set(10101, 1);
  EXPECT_EQ(CheckCommandConditions(context_, upperList), 0);
  Set(10047, 1);
  EXPECT_EQ(CheckCommandConditions(context_, bothList), 1);
}

TEST_F(CommandValues, ValueListsOfTheRealTable) {
  // OUTBIN lists MANUAL 0 (flag 0x10, no condition).
  EXPECT_EQ(List(53), (std::vector<uint32_t>{0}));
  Set(10047, 1);
  EXPECT_EQ(List(53), (std::vector<uint32_t>{2, 52, 0}));
  // PUNCH: the rows of the installed finisher, the kind-specific ones
  // included, and the fallback OFF.
  Set(10098, 1);
  EXPECT_EQ(List(120), (std::vector<uint32_t>{1, 2, 3, 17, 18, 19, 0}));
  // The tray lock gives the locked tray alone.
  Set(10419, 1);
  Set(1234, 4);
  EXPECT_EQ(List(13), (std::vector<uint32_t>{4}));
  // A locked value no row has falls back to the conditions.
  Set(1234, 99);
  EXPECT_EQ(List(13), (std::vector<uint32_t>{7, 1, 3, 4}));
}

TEST_F(CommandValues, NupLockOfKindTwoOffersTheFourUpValues) {
  EXPECT_EQ(List(92).size(), 16u);
  Set(10421, 1);
  Set(1236, 2);
  EXPECT_EQ(List(92), (std::vector<uint32_t>{33, 37, 34, 38}));
  Set(10422, 1);  // every kind locked: all but OFF
  EXPECT_EQ(List(92).size(), 15u);
}

TEST_F(CommandValues, BufferProtocol) {
  int found = 0;
  uint32_t values[8] = {};
  EXPECT_EQ(ListCommandValues(context_, 119, 0, values, &found), 1);
  EXPECT_EQ(found, 3);  // SORT, ROTATEALL, OFF; SHIFT needs a shift tray or finisher
  EXPECT_EQ(ListCommandValues(context_, 119, 2, values, &found), 1);
  EXPECT_EQ(ListCommandValues(context_, 119, 3, values, &found), 0);
  EXPECT_EQ(values[0], 1u);
  EXPECT_EQ(values[2], 0u);
  found = 7;
  EXPECT_EQ(ListCommandValues(context_, 61, 8, values, &found), 0);  // no command row
  EXPECT_EQ(found, 0);
  EXPECT_EQ(ListCommandValues(context_, 12, 8, values, &found), 0);  // number row: no values
  EXPECT_EQ(found, 0);
}

TEST_F(CommandValues, CollectedValuesLeaveFallbackRowsOutWhenAsked) {
  Set(10098, 1);
  struct Case {
    int leaveOut;
    std::vector<uint32_t> values;
  } cases[] = {{1, {1, 2, 3, 17, 18, 19}}, {0, {1, 2, 3, 17, 18, 19, 0}}};
  for (const Case& c : cases) {
    int found = 0;
    EXPECT_EQ(CollectCommandValues(context_, 120, 0, nullptr, &found, c.leaveOut), 1);
    ASSERT_EQ(found, static_cast<int>(c.values.size()));
    std::vector<uint32_t> values(c.values.size());
    EXPECT_EQ(CollectCommandValues(context_, 120, found, values.data(), &found, c.leaveOut), 0);
    EXPECT_EQ(values, c.values) << c.leaveOut;
  }
  int found = 0;
  standin::FailAllocationAfter(0);
  EXPECT_EQ(CollectCommandValues(context_, 120, 0, nullptr, &found, 1), kCollectValuesNoMemory);
  standin::FailAllocationAfter(-1);
}

TEST_F(CommandValues, ValueTextsOfTheRealTable) {
  Set(10098, 1);
  std::string expected("TOP\0RIGHT\0LEFT\0TOP\0RIGHT\0LEFT\0OFF\0\0", 35);
  int needed = 0;
  EXPECT_EQ(ListCommandValueTexts(context_, 120, 0, nullptr, &needed), 1);
  EXPECT_EQ(needed, static_cast<int>(expected.size()));
  std::vector<char> buffer(expected.size());
  EXPECT_EQ(ListCommandValueTexts(context_, 120, needed - 1, buffer.data(), &needed), 1);
  EXPECT_EQ(ListCommandValueTexts(context_, 120, needed, buffer.data(), &needed), 0);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected);
  // PUNCHHOLE (position 744) is an option row too.
  EXPECT_EQ(ListCommandValueTexts(context_, 744, static_cast<int>(buffer.size()), buffer.data(), &needed), 0);
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(needed)), std::string("US2\0US3\0\0", 9));
  needed = 5;
  EXPECT_EQ(ListCommandValueTexts(context_, 12, 0, nullptr, &needed), 0);  // number row
  EXPECT_EQ(needed, 0);
}

TEST_F(CommandValues, SortTypeChoicesOnInjectedTables) {
  const PjlValueRow zero[] = {{0, 0, "OFF", "", {}, {}, {}}};
  const PjlValueRow zeroOne[] = {{0, 0, "OFF", "", {}, {}, {}}, {0, 1, "SORT", "", {}, {}, {}}};
  auto table = [](const PjlValueRow* rows, uint16_t count, uint16_t item) {
    PjlOptionRow row = {};
    row.item = item;
    row.kinds = kPjlKindCommand;
    row.name = "COLLATE";
    row.values = {count, rows};
    return row;
  };
  struct Case {
    const char* name;
    PjlOptionRow row;
    bool choices;
  } cases[] = {
      {"only 0", table(zero, 1, 119), false},
      {"0 and 1", table(zeroOne, 2, 119), true},
      {"no row of item 119", table(zeroOne, 2, 53), false},
  };
  for (const Case& c : cases) {
    PjlOptionTable injected = {&c.row, 1};
    EXPECT_EQ(HasSortTypeChoicesIn(&injected, context_), c.choices) << c.name;
  }
  EXPECT_TRUE(HasSortTypeChoices(context_));
}

}  // namespace

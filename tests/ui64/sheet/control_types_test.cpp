// The control-type table and the rules every control type shares:
// - Table: the 34 type codes in their stored order, each found by
//   FindControlType, codes outside the table (7, 100) found by none; types
//   that share their handlers have the same rows.
#include <gtest/gtest.h>

#include <vector>

#include "ui64/sheet/control_types.h"

namespace control_types_test {

TEST(ControlTypeTable, HoldsTheTypesInStoredOrderAndFindsEach) {
  const std::vector<uint16_t> codes = {1,  2,  3,  4,  5,  6,  21, 24, 22, 41, 42, 43, 44,  45,  46,  47,  48,
                                       49, 50, 61, 62, 63, 23, 64, 65, 81, 82, 83, 84, 85, 101, 102, 104, 105};
  ASSERT_EQ(codes.size(), static_cast<size_t>(kControlTypeCount));
  const ControlType* table = GetControlTypeTable();
  for (int i = 0; i < kControlTypeCount; ++i) {
    EXPECT_EQ(table[i].code, codes[i]) << "row " << i;
    EXPECT_EQ(FindControlType(codes[i]), &table[i]) << codes[i];
    EXPECT_NE(table[i].windowProc, nullptr) << codes[i];
  }
  for (uint16_t code : {0, 7, 100, 106, 0xFFFF}) EXPECT_EQ(FindControlType(code), nullptr) << code;
}

// Types that differ only where the engine tests the code share a row's
// handlers.
TEST(ControlTypeTable, SharedTypesHaveTheSameHandlers) {
  auto same = [](uint16_t a, uint16_t b) {
    const ControlType* x = FindControlType(a);
    const ControlType* y = FindControlType(b);
    return x->click == y->click && x->fill == y->fill && x->update == y->update && x->command == y->command &&
           x->message == y->message && x->windowProc == y->windowProc;
  };
  for (uint16_t label : {4, 5, 6, 44, 45, 46, 64, 65, 83, 101, 102}) EXPECT_TRUE(same(1, label)) << label;
  EXPECT_TRUE(same(61, 62));
  EXPECT_TRUE(same(23, 81));
  EXPECT_FALSE(same(82, 84));
  EXPECT_EQ(FindControlType(1)->click, nullptr);
  EXPECT_EQ(FindControlType(1)->fill, nullptr);
}

}  // namespace control_types_test

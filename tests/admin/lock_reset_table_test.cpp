// The lock-reset table: its pairs are transcribed from sixteen runs, so the
// rows at the runs' edges, the missing code 11922, the two codes of items
// 31 and 32 and the end pair are pinned here.
#include "admin/lock_reset_table.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(LockResetTable, RowsAtTheEdgesOfTheRuns) {
  struct Row {
    uint16_t code;
    uint16_t item;
  };
  const Row rows[] = {
      {10000, 35},    {10651, 686},   {10652, 718},   {10894, 960},   {10895, 962},  {10962, 1029},
      {10963, 1040},  {11068, 1145},  {11069, 1148},  {11169, 1248},  {11170, 1293}, {11413, 1536},
      {11414, 10001}, {11846, 10433}, {11847, 10442}, {11848, 1261},  {11879, 1292}, {11880, 1},
      {11911, 32},    {11912, 31},    {11915, 34},    {11916, 687},   {11921, 692},  {11922, 0},
      {11923, 693},   {11926, 696},   {11927, 1537},  {11976, 1586},  {11977, 1249}, {11978, 697},
      {11993, 712},   {9999, 0},      {11994, 0},     {0, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(FindLockResetItem(row.code), row.item) << row.code;
}

TEST(LockResetTable, PairsRiseAndEndWithCodeZero) {
  const LockResetPair* table = GetLockResetTable();
  std::map<uint16_t, int> uses;
  for (int i = 0; i < kLockResetPairCount; ++i) {
    if (i > 0) {
      ASSERT_LT(table[i - 1].code, table[i].code) << i;
    }
    ASSERT_NE(table[i].code, 11922);
    ++uses[table[i].item];
  }
  EXPECT_EQ(table[kLockResetPairCount].code, 0);
  EXPECT_EQ(table[0].code, 10000);
  EXPECT_EQ(table[kLockResetPairCount - 1].code, 11993);
  EXPECT_EQ(uses[31], 2);
  EXPECT_EQ(uses[32], 2);
  EXPECT_EQ(uses[33], 1);
  EXPECT_EQ(uses[35], 1);
  // Every other item appears once.
  int twice = 0;
  for (const auto& [item, count] : uses) twice += count > 1 ? 1 : 0;
  EXPECT_EQ(twice, 2);
}

}  // namespace

// The lock-reset table, built from its runs of codes and item ids.
#include "admin/lock_reset_table.h"

#include <array>

namespace {

// A run: `count` codes from `firstCode` map to as many items from
// `firstItem`, in order.
struct LockResetRun {
  uint16_t firstCode;
  uint16_t firstItem;
  uint16_t count;
};

// Code 11922 has no pair; items 31 and 32 are reached by two codes each.
constexpr LockResetRun kRuns[] = {
    {10000, 35, 652},   {10652, 718, 243},  {10895, 962, 68},  {10963, 1040, 106},
    {11069, 1148, 101}, {11170, 1293, 244}, {11414, 10001, 433}, {11847, 10442, 1},
    {11848, 1261, 32},  {11880, 1, 32},     {11912, 31, 4},    {11916, 687, 6},
    {11923, 693, 4},    {11927, 1537, 50},  {11977, 1249, 1},  {11978, 697, 16},
};

constexpr std::array<LockResetPair, kLockResetPairCount + 1> BuildTable() {
  std::array<LockResetPair, kLockResetPairCount + 1> table{};
  int n = 0;
  for (const LockResetRun& run : kRuns) {
    for (uint16_t i = 0; i < run.count; ++i) {
      table[n].code = static_cast<uint16_t>(run.firstCode + i);
      table[n].item = static_cast<uint16_t>(run.firstItem + i);
      ++n;
    }
  }
  return table;
}

constexpr int CountRunPairs() {
  int n = 0;
  for (const LockResetRun& run : kRuns) n += run.count;
  return n;
}
static_assert(CountRunPairs() == kLockResetPairCount, "the runs give every pair of the table");

constexpr std::array<LockResetPair, kLockResetPairCount + 1> kTable = BuildTable();

}  // namespace

const LockResetPair* GetLockResetTable() { return kTable.data(); }

uint16_t FindLockResetItem(uint16_t code) {
  // The codes rise through the table: a binary search finds the pair.
  int low = 0;
  int high = kLockResetPairCount - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    uint16_t found = kTable[middle].code;
    if (found == code) return kTable[middle].item;
    if (found < code) low = middle + 1;
    else high = middle - 1;
  }
  return 0;
}

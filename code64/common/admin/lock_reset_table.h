// The lock-reset table: which item an event code of the default lock puts
// back to its locked default.
#pragma once

#include <cstdint>

// One pair of the table.
struct LockResetPair {
  uint16_t code;
  uint16_t item;
};

// Number of pairs; the table is ended by a pair with code 0 after them.
constexpr int kLockResetPairCount = 1993;

// The table: kLockResetPairCount pairs in code order, then the end pair.
const LockResetPair* GetLockResetTable();
// The item of the event code; 0 when the table has no pair for it.
uint16_t FindLockResetItem(uint16_t code);

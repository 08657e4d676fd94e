// Lock tests: each test follows its own bit and no other; HasAdminLock
// sees every bit of both bytes, the spare ones included.
#include <gtest/gtest.h>

#include "context/context.h"
#include "library/context_open.h"
#include "items/items.h"
#include "system/lock_bits.h"
#include "support/sample_printer.h"
#include "standin/world.h"
#include "items/item_ids.h"

namespace {

class LockTests : public ::testing::Test {
 protected:
  void SetUp() override {
    HANDLE printer = sampleprinter::SamplePrinter();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { ReleaseSettingsContext(context_, kCloseFree); }
  // Zeroes every lock item from kItemLockDefault through kItemLockLast, both ends included, so
  // each round starts with no lock set; without it a bit left from the previous round would make
  // other tests report 1.
  void ClearAll() {
    for (uint16_t id = kItemLockDefault; id <= kItemLockLast; ++id) SetItemValue(context_, id, 0);
  }

  standin::TempWorld world_;
  SettingsContext* context_ = nullptr;
};

TEST_F(LockTests, EachTestFollowsItsBit) {
  using Test = int (*)(const SettingsContext*);
  // The order must match the item ids, because tests[t] is expected to follow item
  // kItemLockDefault + t; reordering either side breaks the pairing.
  const Test tests[] = {IsDefaultLocked,    IsTrayLocked,        IsMediaLocked,       IsNupLocked,
                        IsNupKindAllLocked, IsDuplexLocked,      IsPrintMethodLocked, IsResolutionLocked,
                        IsColorLocked,      IsHeaderFooterLocked};
  for (uint16_t set = 0; set < 10; ++set) {
    ClearAll();
    SetItemValue(context_, static_cast<uint16_t>(kItemLockDefault + set), 1);
    // For example, with set 3 only tests[3], IsNupLocked, may give 1, and the other nine must give
    // 0.
    for (uint16_t t = 0; t < 10; ++t) EXPECT_EQ(tests[t](context_), t == set ? 1 : 0) << set << "/" << t;
    EXPECT_EQ(HasAdminLock(context_), 1) << set;
  }
}

TEST_F(LockTests, AnyBitOfBothBytesIsAnAdminLock) {
  ClearAll();
  EXPECT_EQ(HasAdminLock(context_), 0);
  // The last item of the lock range, which HasAdminLock must see while IsDefaultLocked stays 0.
  SetItemValue(context_, kItemLockLast, 1);
  EXPECT_EQ(HasAdminLock(context_), 1);
  EXPECT_EQ(IsDefaultLocked(context_), 0);
}

}  // namespace

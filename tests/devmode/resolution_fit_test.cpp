// Resolution fit:
// - At most 600 dpi the answer is 0 whatever the paper.
// - Above 600 dpi with load sharing 3, a source whose scaled extents pass
//   30708 dots gives 600.
// - A lock at a 600 dpi row is stored first, so the answer is 0; a lock at
//   1200 dpi with a page too large there gives 600 in both forms whether
//   the item held 1200 or 600 (the answer is never 0 while the extents at
//   the locked resolution do not fit), and the item keeps 1200.
// - A locked id without a row of the resolution table (7) is no lock, and
//   so is the lock switched on at "None" (0).
// - A page that fits at the locked resolution prints at it whatever the
//   caller asked (1200 over 600, 600 over 1200).
// - Poster 0x8001 doubles only the smaller side; scaling multiplies.
#include "devmode/resolution_fit.h"

#include <gtest/gtest.h>

#include "items/item_ids.h"
#include "items/items.h"
#include "support/devmode_fixture.h"

namespace {

using devmodefixture::DevmodeTest;

constexpr ULONG_PTR kA3 = 8;
constexpr ULONG_PTR kLockRow600 = 3;
constexpr ULONG_PTR kLockRow1200 = 4;
constexpr ULONG_PTR kLockIdWithoutRow = 7;

class ResolutionFitTest : public DevmodeTest {
 protected:
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
  // A3 at `dpi`, load sharing 3, scaled by `percent` both ways.
  void Page(ULONG_PTR dpi, ULONG_PTR percent) {
    Set(kItemPaperSize, kA3);
    Set(kItemOutPaperSize, 1024);
    Set(kItemFields, 0);
    Set(kItemLoadShare, 3);
    Set(kItemFuncSelectScale, 1);
    Set(kItemScaleType, 0);
    Set(kItemScaleH, percent);
    Set(kItemScaleV, percent);
    Set(kItemPrintQuality, dpi);
  }
  void Lock(ULONG_PTR id) {
    Set(kItemLockResolution, id != 0 ? 1 : 0);
    Set(kItemLockDstResolutionBoth, id);
  }
};

TEST_F(ResolutionFitTest, Table) {
  struct Row {
    const char* name;
    ULONG_PTR dpi, percent, lock;
    uint16_t exact, ceiling;
    ULONG_PTR stored;
  };
  const Row rows[] = {
      {"600 dpi, huge scale", 600, 500, 0, 0, 0, 600},
      {"1200 dpi, A3 at 100 %", 1200, 100, 0, 0, 0, 1200},
      {"1200 dpi, A3 at 500 %", 1200, 500, 0, 600, 600, 1200},
      {"locked at 600, caller 1200", 1200, 500, kLockRow600, 0, 0, 600},
      {"locked at 1200, caller 1200", 1200, 500, kLockRow1200, 600, 600, 1200},
      {"locked at 1200, caller 600", 600, 500, kLockRow1200, 600, 600, 1200},
      {"locked id without a row", 1200, 500, kLockIdWithoutRow, 600, 600, 1200},
      {"locked at 1200, caller 600, A3 at 100 %", 600, 100, kLockRow1200, 0, 0, 1200},
      {"locked at 600, caller 1200, A3 at 100 %", 1200, 100, kLockRow600, 0, 0, 600},
  };
  for (const Row& row : rows) {
    for (bool ceiling : {false, true}) {
      Page(row.dpi, row.percent);
      Lock(row.lock);
      uint16_t answer = ceiling ? AdjustOutputResolution(context_, kFitPrintQuality)
                                : AdjustResolution(context_, kFitPrintQuality);
      EXPECT_EQ(answer, ceiling ? row.ceiling : row.exact) << row.name << (ceiling ? " ceiling" : " exact");
      EXPECT_EQ(Get(kItemPrintQuality), row.stored) << row.name;
      EXPECT_EQ(Get(kItemDstResolutionW), row.stored) << row.name;
    }
  }
  // The lock switched on with "None" (0) chosen leaves the caller's 1200.
  Page(1200, 100);
  Set(kItemLockResolution, 1);
  Set(kItemLockDstResolutionBoth, 0);
  EXPECT_EQ(AdjustResolution(context_, kFitPrintQuality), 0);
  EXPECT_EQ(Get(kItemPrintQuality), 1200u);
}

TEST_F(ResolutionFitTest, PosterDoublesTheSmallerSideOnly) {
  Set(kItemFuncSelectScale, 0);
  Set(kItemNupOn, 1);
  Set(kItemNupPostKind, 9);
  Set(kItemNupType, 0x8001);
  Set(kItemSrcPaperWidthDot, 16000);   // doubled: 32000, over the limit
  Set(kItemSrcPaperLengthDot, 20000);  // kept
  EXPECT_EQ(IsScaledPaperWithinLimit(context_), 0);
  Set(kItemSrcPaperWidthDot, 15000);   // doubled: 30000
  Set(kItemSrcPaperLengthDot, 30000);  // not doubled
  EXPECT_EQ(IsScaledPaperWithinLimit(context_), 1);
  Set(kItemNupType, 0x8002);  // both doubled
  EXPECT_EQ(IsScaledPaperWithinLimit(context_), 0);
}

}  // namespace

// Paper values. Groups:
// - Region and fit paper: the region follows items 242 and 172, turned
//   round by 365; the general module answers fit class 1, so the fit paper
//   is Letter or A4.
// - Output paper and the fit test: 1024 takes the source paper, 1025-1028
//   the fit paper; the fit test needs its switches and, in this build,
//   ends at the empty binding list.
// - Work-area values.
#include <gtest/gtest.h>

#include "context/context.h"
#include "library/context_open.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "support/paper_context_fixture.h"
#include "support/sample_printer.h"
#include "standin/world.h"
#include "items/item_ids.h"

namespace {

class PaperValues : public PaperContextTest {};

TEST_F(PaperValues, RegionAndFitPaper) {
  struct Case {
    ULONG_PTR driverType;
    ULONG_PTR locale;
    ULONG_PTR hidden16;
    int letter;
  } cases[] = {{1, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 1, 1}};
  for (const Case& c : cases) {
    Set(kItemDriverType, c.driverType);
    Set(kItemLocaleId, c.locale);
    Set(kItemHiddenFunc16, c.hidden16);
    EXPECT_EQ(IsLetterRegion(context_), c.letter) << &c - cases;
    EXPECT_EQ(GetFitPaperSize(context_), c.letter ? kPaperLetter : kPaperA4) << &c - cases;
  }
}

TEST_F(PaperValues, EffectiveOutputPaper) {
  Set(kItemPaperSize, kPaperA4);
  Set(kItemOutPaperSize, kOutPaperSameAsSource);
  EXPECT_EQ(GetEffectiveOutputPaper(context_), kPaperA4);
  Set(kItemOutPaperSize, 1027);
  Set(kItemPaperSize, kPaperLetter);
  EXPECT_EQ(GetEffectiveOutputPaper(context_), kPaperA4);
  Set(kItemOutPaperSize, 5);
  EXPECT_EQ(GetEffectiveOutputPaper(context_), 5u);
}

TEST_F(PaperValues, FitTestEndsAtTheEmptyBindingList) {
  Set(kItemFrontFunc, 0x8);
  Set(kItemExtOutput2A4Fit, 1);
  Set(kItemOutPaperSize, kOutPaperSameAsSource);
  Set(kItemPaperSize, kPaperA4);
  EXPECT_EQ(IsFitPaperNeeded(context_), 0);
  Set(kItemPaperSize, kPaperA3);  // already the fit paper
  EXPECT_EQ(IsFitPaperNeeded(context_), 0);
  for (uint32_t value : {1u, 8u, 9u, 1026u, 1028u}) EXPECT_EQ(IsBindingItem(context_, value), 0) << value;
}

TEST_F(PaperValues, WorkAreaValues) {
  EXPECT_EQ(GetSettingFileStatus(context_), kSettingFileDone);
  SetSettingFileStatus(context_, kSettingFileLocked);
  EXPECT_EQ(GetSettingFileStatus(context_), kSettingFileLocked);
  context_->work->pendingItem = 703;
  EXPECT_EQ(GetPendingSizeItem(context_), 703);
  EXPECT_EQ(GetPendingSizeItem(nullptr), 0);
  EXPECT_EQ(GetSettingFileStatus(nullptr), 0u);
}

}  // namespace

// Paper values. Groups:
// - Region and fit paper: the region follows items 242 and 172, turned
//   round by 365; the general module answers fit class 1, so the fit paper
//   is Letter or A4.
// - Output paper and the fit test: 1024 takes the source paper, 1025-1028
//   the fit paper; the fit test needs its switches and, in this build,
//   ends at the empty binding list.
// - Selection refresh (kind 1): the papers are measured, and the fitting
//   scale is the smaller ratio of the output to the source extents; a source extent of 0 gives 100 (not
//   65535 %); same-as-source without free scaling resets to 100; free
//   scaling is left alone.
// - Work-area values.
#include <gtest/gtest.h>

#include "context/context.h"
#include "library/context_open.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "support/sample_printer.h"
#include "standin/world.h"
#include "items/item_ids.h"

namespace {

class PaperValues : public ::testing::Test {
 protected:
  void SetUp() override {
    HANDLE printer = sampleprinter::SamplePrinter();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { ReleaseSettingsContext(context_, kCloseFree); }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
  void SetExtents(uint32_t srcLength, uint32_t srcWidth, uint32_t dstLength, uint32_t dstWidth) {
    Set(kItemSrcPaperLengthDot, srcLength);
    Set(kItemSrcPaperWidthDot, srcWidth);
    Set(kItemDstPaperLengthDot, dstLength);
    Set(kItemDstPaperWidthDot, dstWidth);
  }

  standin::TempWorld world_;
  SettingsContext* context_ = nullptr;
};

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

TEST_F(PaperValues, RefreshSetsTheFittingScale) {
  // The refresh measures the papers first: A4 to its fit paper A3 is
  // about 141 %, A3 scaled onto A4 about 70 %. A paper the description
  // does not know leaves the source extents as they were.
  constexpr ULONG_PTR kUnknownPaper = 9999;
  struct Case {
    const char* name;
    ULONG_PTR paper;
    ULONG_PTR outPaper;
    ULONG_PTR scaleOn;
    ULONG_PTR scaleType;
    uint32_t extents[4];  // source length, width; output length, width
    ULONG_PTR scale;
  } cases[] = {
      {"fit paper: smaller ratio", kPaperA3, 1025, 0, 2, {2000, 1000, 1500, 500}, 70},
      {"fit scaling", kPaperA3, 9, 1, 2, {2000, 1000, 1000, 900}, 70},
      {"source extents 0", kUnknownPaper, 1025, 0, 2, {0, 0, 1500, 500}, 100},
      {"source width 0", kUnknownPaper, 1026, 0, 2, {2000, 0, 1500, 500}, 100},
      {"same as source", kPaperA4, 1024, 0, 2, {2000, 1000, 1500, 500}, 100},
      {"same as source, free scaling", kPaperA4, 1024, 1, 1, {2000, 1000, 1500, 500}, 77},
      {"other paper", kPaperA4, 9, 0, 2, {2000, 1000, 1500, 500}, 77},
  };
  for (const Case& c : cases) {
    Set(kItemPaperSize, c.paper);
    Set(kItemOutPaperSize, c.outPaper);
    Set(kItemFuncSelectScale, c.scaleOn);
    Set(kItemScaleType, c.scaleType);
    SetExtents(c.extents[0], c.extents[1], c.extents[2], c.extents[3]);
    Set(kItemScaleH, 77);
    Set(kItemScaleV, 77);
    ApplyPaperSelection(context_, kPaperSelectionRefresh);
    EXPECT_EQ(Get(kItemScaleH), c.scale) << c.name;
    EXPECT_EQ(Get(kItemScaleV), c.scale) << c.name;
  }
}

TEST_F(PaperValues, OtherKindsLeaveTheScale) {
  Set(kItemOutPaperSize, 1025);
  Set(kItemScaleH, 77);
  for (uint16_t kind : {0, 2, 3, 4, 5}) {
    ApplyPaperSelection(context_, kind);
    EXPECT_EQ(Get(kItemScaleH), 77u) << kind;
  }
  ApplyPaperSelection(nullptr, kPaperSelectionRefresh);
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

// Paper geometry in dots:
// - 1/1200 inch to dots never overflows on the way.
// - A DEVMODE custom size of 1 x 1 mm leaves the printable extents at 0
//   rather than wrapping the unsigned items.
// - A standard paper takes the paper table's extents and size, clears the
//   size bits and sets DM_PAPERSIZE.
// - A user paper asks the modules with notification 45; a module that
//   claims it keeps its own DEVMODE sizes, and the size bits are set.
// - Output 1024 with a user source paper copies items 40-45 to 47-52;
//   with a standard source paper the output takes that paper's extents,
//   as when it is chosen by its own value.
#include "devmode/paper_geometry.h"

#include <gtest/gtest.h>

#include "items/item_ids.h"
#include "items/items.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "support/devmode_fixture.h"
#include "win/spool.h"

namespace {

using devmodefixture::DevmodeTest;

constexpr ULONG_PTR kUserPaper = 384;
constexpr ULONG_PTR kA4 = 9;

class PaperGeometryTest : public DevmodeTest {
 protected:
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
};

TEST(InternalToDotsTest, SplitsQuotientAndRemainder) {
  EXPECT_EQ(InternalToDots(1200, 600), 300 * 2);
  EXPECT_EQ(InternalToDots(1199, 600), 599);
  EXPECT_EQ(InternalToDots(10000000, 1200), 10000000);  // value x dpi exceeds 32 bits
  EXPECT_EQ(InternalToDots(-5, 600), 0);
}

TEST_F(PaperGeometryTest, TinyCustomSizeLeavesPrintableExtentsAtZero) {
  // The sample description gives the custom size no margins, so the
  // floor itself is pinned on PrintableExtent.
  Set(kItemPrintQuality, 600);
  Set(kItemPaperLength, 10);
  Set(kItemPaperWidth, 10);
  ApplyCustomPaperFromDevmode(context_->image, context_);
  EXPECT_EQ(Get(kItemSrcPaperLengthDot), 23u);  // 1 mm at 600 dpi, in even 1/1200 inch
  EXPECT_LE(Get(kItemSrcPaperPrnLengthDot), 23u);
  EXPECT_EQ(PrintableExtent(23, 50), 0);
  EXPECT_EQ(PrintableExtent(2000, 50), 1900);
}

TEST_F(PaperGeometryTest, StandardPaperTakesTheTableSize) {
  Set(kItemOrientation, 1);
  Set(kItemDstResolutionW, 600);
  Set(kItemFields, DM_PAPERLENGTH | DM_PAPERWIDTH);
  ApplySourcePaper(kA4, kItemPaperSize, context_, context_->image);
  EXPECT_EQ(Get(kItemPaperLength), 2970u);
  EXPECT_EQ(Get(kItemPaperWidth), 2100u);
  EXPECT_EQ(Get(kItemFields), static_cast<ULONG_PTR>(DM_PAPERSIZE));
  EXPECT_GT(Get(kItemSrcPaperLengthDot), Get(kItemSrcPaperPrnLengthDot));
  EXPECT_GT(Get(kItemSrcPaperLengthDot), Get(kItemSrcPaperWidthDot));
  EXPECT_EQ(Get(kItemFreeShortOver), 0u);
}

int32_t ClaimPaperSize(SettingsContext* context, uint32_t code, void* parameter, void*) {
  if (code != 45) return 0;
  auto* notice = static_cast<PaperSizeNotice*>(parameter);
  SetItemValue(context, kItemPaperLength, 1234);
  SetItemValue(context, kItemPaperWidth, 567);
  notice->claimed = 1;
  return 0;
}

TEST_F(PaperGeometryTest, AModuleClaimingNotification45KeepsItsSizes) {
  const FeatureModule row = {0, nullptr, nullptr, nullptr, ClaimPaperSize};
  LoadFeatureModuleRows(context_, &row, 1);
  Set(kItemFields, 0);
  ApplySourcePaper(kUserPaper, kItemPaperSize, context_, context_->image);
  EXPECT_EQ(Get(kItemPaperLength), 1234u);
  EXPECT_EQ(Get(kItemPaperWidth), 567u);
  EXPECT_EQ(Get(kItemFields), static_cast<ULONG_PTR>(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH));
  EXPECT_EQ(Get(kItemFreeShortOver), 0u);
}

TEST_F(PaperGeometryTest, SameAsSourceCopiesTheUserSourceExtents) {
  Set(kItemPaperSize, kUserPaper);
  for (uint16_t i = 0; i < 6; ++i) Set(static_cast<uint16_t>(kItemSrcPaperLengthDot + i), 1000 + i);
  ApplyOutputPaper(1024, kItemOutPaperSize, context_, context_->image);
  for (uint16_t i = 0; i < 6; ++i) EXPECT_EQ(Get(static_cast<uint16_t>(kItemDstPaperLengthDot + i)), 1000u + i) << i;
}

TEST_F(PaperGeometryTest, SameAsSourceTakesAStandardSourcePapersExtents) {
  Set(kItemDstResolutionW, 600);
  Set(kItemDstResolutionH, 600);
  Set(kItemPaperSize, kA4);
  ApplyOutputPaper(kA4, kItemOutPaperSize, context_, context_->image);
  ULONG_PTR chosen[6];
  for (uint16_t i = 0; i < 6; ++i) chosen[i] = Get(static_cast<uint16_t>(kItemDstPaperLengthDot + i));
  ASSERT_GT(chosen[0], chosen[1]) << "A4 upright";
  for (uint16_t i = 0; i < 6; ++i) Set(static_cast<uint16_t>(kItemDstPaperLengthDot + i), 0);
  ApplyOutputPaper(1024, kItemOutPaperSize, context_, context_->image);
  for (uint16_t i = 0; i < 6; ++i) EXPECT_EQ(Get(static_cast<uint16_t>(kItemDstPaperLengthDot + i)), chosen[i]) << i;
}

}  // namespace

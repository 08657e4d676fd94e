// The paper-selection refresh.
#include "devmode/paper_selection.h"

#include <algorithm>

#include "context/context.h"
#include "devmode/paper_geometry.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "items/units.h"

namespace {

constexpr int32_t kFullScale = 100;

uint32_t Item(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }

// The fitting scale in percent: the smaller of the output against the
// source width and length. A source extent of 0 gives no ratio: then 100.
int32_t FitScalePercent(SettingsContext* context) {
  int32_t srcWidth = static_cast<int32_t>(Item(context, kItemSrcPaperWidthDot));
  int32_t srcLength = static_cast<int32_t>(Item(context, kItemSrcPaperLengthDot));
  if (srcWidth == 0 || srcLength == 0) return kFullScale;
  int32_t byLength = MulDivOrMinusOne(static_cast<int32_t>(Item(context, kItemDstPaperLengthDot)), kFullScale,
                                      srcLength);
  int32_t byWidth =
      MulDivOrMinusOne(static_cast<int32_t>(Item(context, kItemDstPaperWidthDot)), kFullScale, srcWidth);
  return std::min(byLength, byWidth);
}

void SetScaleItems(SettingsContext* context, int32_t percent) {
  ULONG_PTR value = static_cast<ULONG_PTR>(static_cast<uint32_t>(percent));
  SetOptionById(context, kItemScaleH, value);
  SetOptionById(context, kItemScaleV, value);
}

void RefreshScaledPaperItems(SettingsContext* context) {
  BYTE* image = GetSettingsImage(context);
  uint32_t outPaper = Item(context, kItemOutPaperSize);
  bool fitPaper = IsFitOutputPaper(outPaper) != 0;
  ApplySourcePaperRotated(Item(context, kItemPaperSize), kItemPaperSize, context, image);
  ApplyOutputPaperRotated(fitPaper ? GetFitPaperSize(context) : outPaper, kItemOutPaperSize, context, image);
  bool fitScaling = Item(context, kItemFuncSelectScale) == 1 && Item(context, kItemScaleType) == kScaleTypeFit;
  if (fitPaper || fitScaling) {
    SetScaleItems(context, FitScalePercent(context));
  } else if (outPaper == kOutPaperSameAsSource && IsFreeScaling(context) == 0) {
    SetScaleItems(context, kFullScale);
  }
}

}  // namespace

void ApplyPaperSelection(SettingsContext* context, uint16_t kind) {
  if (context == nullptr) return;
  switch (kind) {
    case kPaperSelectionRefresh:
      RefreshScaledPaperItems(context);
      break;
    case kPaperSelectionSourceUser:
      LoadUserPaperOfItem(context, kItemPaperSize);
      break;
    case kPaperSelectionOutputUser:
      LoadUserPaperOfItem(context, kItemOutPaperSize);
      break;
    default:
      break;
  }
}

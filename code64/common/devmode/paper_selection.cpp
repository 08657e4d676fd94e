// The paper-selection refresh and the paper of a physical size.
#include "devmode/paper_selection.h"

#include <algorithm>

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_papers.h"
#include "description/description_query.h"
#include "devmode/paper_geometry.h"
#include "devmode/value_validation.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "items/units.h"

namespace {

// Keeps the scale items in step with the paper choice and finds a table paper by its physical
// size. ApplyPaperSelection dispatches on a selection kind. The refresh recomputes both papers'
// geometry in rotated mode before FitScalePercent reads the dot extents it leaves, and the two
// user kinds load a user paper into the source or output item. FindPaperValueBySize walks the
// paper table's options in order and returns the first valid standard paper whose sides match
// either way round.
constexpr int32_t kFullScale = 100;
// Tenths of a millimetre a paper may exceed its table size and still match.
constexpr int32_t kSizeTolerance = 17;

uint32_t Item(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }

// The fitting scale in percent: the smaller of the output against the
// source width and length. A source extent of 0 gives no ratio: then 100.
int32_t FitScalePercent(SettingsContext* context) {
  int32_t srcWidth = static_cast<int32_t>(Item(context, kItemSrcPaperWidthDot));
  int32_t srcLength = static_cast<int32_t>(Item(context, kItemSrcPaperLengthDot));
  if (srcWidth == 0 || srcLength == 0) return kFullScale;
  // Output width 5000 and length 7000 dots against a source of 10000 by 10000 give 50 by width and
  // 70 by length, so 50.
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
  // The source goes first, because a same-as-source output copies the source items.
  ApplySourcePaperRotated(Item(context, kItemPaperSize), kItemPaperSize, context, image);
  // A fit output paper lays out the geometry of GetFitPaperSize's paper, while the output item
  // keeps its own value.
  ApplyOutputPaperRotated(fitPaper ? GetFitPaperSize(context) : outPaper, kItemOutPaperSize, context, image);
  bool fitScaling = Item(context, kItemFuncSelectScale) == 1 && Item(context, kItemScaleType) == kScaleTypeFit;
  if (fitPaper || fitScaling) {
    SetScaleItems(context, FitScalePercent(context));
  } else if (outPaper == kOutPaperSameAsSource && IsFreeScaling(context) == 0) {
    // A same-as-source output without free scaling goes back to full scale.
    SetScaleItems(context, kFullScale);
  }
}

bool Within(int32_t value, int32_t base, int32_t tolerance) {
  // The sum is taken in 64 bits so base plus tolerance cannot overflow near INT32_MAX.
  return value >= base && static_cast<int64_t>(value) <= static_cast<int64_t>(base) + tolerance;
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
    // Unknown kinds do nothing.
    default:
      break;
  }
}

uint32_t FindPaperValueBySize(SettingsContext* context, int32_t width, int32_t length, int tolerance) {
  const uint8_t* node = GetPaperTableNode(context);
  if (node == nullptr) return 0;
  // Tolerance 0 asks for an exact match.
  int32_t over = tolerance != 0 ? kSizeTolerance : 0;
  SettingItem* row = GetPaperTableItem(context, node);
  for (const uint8_t* paper = GetNodeOptions(node); paper != nullptr; paper = GetNextOption(paper)) {
    int32_t w = LoadI32(paper, kOptPaperWidth);
    int32_t h = LoadI32(paper, kOptPaperLength);
    bool matches = (Within(width, w, over) && Within(length, h, over)) ||
                   (Within(length, w, over) && Within(width, h, over));
    if (!matches) continue;
    uint32_t value = static_cast<uint32_t>(MapOptionToValue(context, row, GetOptionCode(paper)));
    // Papers the output item would reject are skipped, as are custom and user-range values; 0
    // means no match.
    if (IsItemValueValid(kItemOutPaperSize, value, context) != kValueValid) continue;
    if (value == kPaperCustom || (value >= kPaperFirstUser && value <= kPaperLastUser)) continue;
    return value;
  }
  return 0;
}

// Derived paper values and the paper-selection refresh.
#include "items/paper_values.h"

#include <algorithm>

#include "context/context.h"
#include "devmode/paper_geometry.h"
#include "items/items.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "items/settings_image.h"
#include "files/settings_lists.h"
#include "items/units.h"
#include "items/value_lists.h"
#include "items/item_ids.h"

namespace {

constexpr uint32_t kFrontFuncFitBit = 0x8;
constexpr uint32_t kPrnMethodNoFitA = 5;
constexpr uint32_t kPrnMethodNoFitB = 7;
constexpr uint32_t kScaleTypeFit = 2;
constexpr uint64_t kFitClassLetterOrA4 = 1;
constexpr int32_t kFullScale = 100;

uint32_t Item(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }

bool IsFitOutputPaper(uint32_t paper) { return paper >= kOutPaperFitFirst && paper <= kOutPaperFitLast; }

bool IsUserPaper(uint32_t paper) { return paper >= kPaperFirstUser && paper <= kPaperLastUser; }

// Scaling is on with a scale type other than fitting.
bool IsFreeScaling(SettingsContext* context) {
  return Item(context, kItemFuncSelectScale) != 0 && Item(context, kItemScaleType) != kScaleTypeFit;
}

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
  bool fitPaper = IsFitOutputPaper(outPaper);
  ApplySourcePaperRotated(Item(context, kItemPaperSize), kItemPaperSize, context, image);
  ApplyOutputPaperRotated(fitPaper ? GetFitPaperSize(context) : outPaper, kItemOutPaperSize, context, image);
  bool fitScaling = Item(context, kItemFuncSelectScale) == 1 && Item(context, kItemScaleType) == kScaleTypeFit;
  if (fitPaper || fitScaling) {
    SetScaleItems(context, FitScalePercent(context));
  } else if (outPaper == kOutPaperSameAsSource && !IsFreeScaling(context)) {
    SetScaleItems(context, kFullScale);
  }
}

void LoadUserPaperSlot(SettingsContext* context, uint16_t item) {
  uint32_t paper = Item(context, item);
  if (IsUserPaper(paper)) LoadFreeSizeEntry(context, static_cast<int>(paper - kPaperFirstUser));
}

}  // namespace

int IsFitPaperNeeded(SettingsContext* context) {
  if ((Item(context, kItemFrontFunc) & kFrontFuncFitBit) == 0 || Item(context, kItemExtOutput2A4Fit) == 0) {
    return 0;
  }
  uint32_t outPaper = Item(context, kItemOutPaperSize);
  if (outPaper < kOutPaperSameAsSource || outPaper > kOutPaperFitLast) return 0;
  uint32_t method = Item(context, kItemPrnMethod);
  if (method == kPrnMethodNoFitA || method == kPrnMethodNoFitB || IsFreeScaling(context)) return 0;
  uint32_t fit = GetFitPaperSize(context);
  if (Item(context, kItemPaperSize) == fit) return 0;
  return IsBindingItem(context, fit);
}

int IsLetterRegion(SettingsContext* context) {
  bool region = Item(context, kItemDriverType) != 0 && Item(context, kItemLocaleId) != 0;
  if (Item(context, kItemHiddenFunc16) == 1) region = !region;
  return region ? 1 : 0;
}

uint32_t GetFitPaperSize(SettingsContext* context) {
  // Until a module answers, the class stays 0: the large papers.
  uint64_t fitClass = 0;
  BroadcastModuleNotify(context, kNotifyFitPaperClass, &fitClass);
  bool letter = IsLetterRegion(context) == 1;
  if (fitClass == kFitClassLetterOrA4) return letter ? kPaperLetter : kPaperA4;
  return letter ? kPaperTabloid : kPaperA3;
}

int IsBindingItem(SettingsContext* context, uint32_t value) {
  const int32_t* list = GetBindingItemList();
  if (list == nullptr) return 0;
  uint32_t fit = GetFitPaperSize(context);
  bool firstPart = fit == kPaperLetter || fit == kPaperA4;
  size_t i = 0;
  if (!firstPart) {
    while (list[i] != 0 && list[i] != kBindingListSplit) ++i;
    if (list[i] == 0) return 0;
    ++i;
  }
  for (; list[i] != 0 && list[i] != kBindingListSplit; ++i) {
    if (static_cast<uint32_t>(list[i]) == value) return 1;
  }
  return 0;
}

uint32_t GetEffectiveOutputPaper(SettingsContext* context) {
  uint32_t outPaper = Item(context, kItemOutPaperSize);
  if (outPaper == kOutPaperSameAsSource) {
    return IsFitPaperNeeded(context) ? GetFitPaperSize(context) : Item(context, kItemPaperSize);
  }
  if (IsFitOutputPaper(outPaper)) return GetFitPaperSize(context);
  return outPaper;
}

void ApplyPaperSelection(SettingsContext* context, uint16_t kind) {
  if (context == nullptr) return;
  switch (kind) {
    case kPaperSelectionRefresh:
      RefreshScaledPaperItems(context);
      break;
    case kPaperSelectionSourceUser:
      LoadUserPaperSlot(context, kItemPaperSize);
      break;
    case kPaperSelectionOutputUser:
      LoadUserPaperSlot(context, kItemOutPaperSize);
      break;
    default:
      break;
  }
}

uint16_t GetPendingSizeItem(const SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  return context->work->pendingItem;
}

void SetSettingFileStatus(SettingsContext* context, uint32_t status) {
  if (context == nullptr || context->work == nullptr) return;
  context->work->settingsFileStatus = status;
}

uint32_t GetSettingFileStatus(const SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  return context->work->settingsFileStatus;
}

int IsSameAsSourcePaper(ULONG_PTR value) { return value == kOutPaperSameAsSource ? 1 : 0; }

int IsUserOrSpecialPaper(ULONG_PTR value) {
  return (value >= kPaperFirstUser && value <= kPaperLastUser) || value == kPaperCustomPrint ||
                 value == kPaperCustom
             ? 1
             : 0;
}

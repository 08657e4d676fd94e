// Derived paper values.
#include "items/paper_values.h"

#include "context/context.h"
#include "context/module_broadcast.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/value_lists.h"

namespace {

// Bit of the front-function item that switches the fit function on. IsFitPaperNeeded returns 0
// while it is clear.
constexpr uint32_t kFrontFuncFitBit = 0x8;
// These are the print method values under which IsFitPaperNeeded never fits the output, whatever
// the other items hold.
constexpr uint32_t kPrnMethodNoFitA = 5;
constexpr uint32_t kPrnMethodNoFitB = 7;
// This is the class a feature module may answer to kNotifyFitPaperClass to choose the Letter/A4
// pair. Any other answer, or no answer, keeps the Tabloid/A3 pair.
constexpr uint64_t kFitClassLetterOrA4 = 1;

// Every item read in this file goes through this cast, so the comparisons with the paper and code
// constants are made on unsigned 32-bit values.
uint32_t Item(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }

}  // namespace

int IsFitOutputPaper(uint32_t paper) { return paper >= kOutPaperFitFirst && paper <= kOutPaperFitLast ? 1 : 0; }

int IsFreeScaling(SettingsContext* context) {
  return Item(context, kItemFuncSelectScale) != 0 && Item(context, kItemScaleType) != kScaleTypeFit ? 1 : 0;
}

// The checks run in order and stop at the first refusal, so the module broadcast inside
// GetFitPaperSize only happens once the item checks pass. Example: output paper 1024 with source
// A4 (9) and an A4 fit paper gives 0, because the source already matches.
int IsFitPaperNeeded(SettingsContext* context) {
  if ((Item(context, kItemFrontFunc) & kFrontFuncFitBit) == 0 || Item(context, kItemExtOutput2A4Fit) == 0) {
    return 0;
  }
  uint32_t outPaper = Item(context, kItemOutPaperSize);
  if (outPaper < kOutPaperSameAsSource || outPaper > kOutPaperFitLast) return 0;
  uint32_t method = Item(context, kItemPrnMethod);
  if (method == kPrnMethodNoFitA || method == kPrnMethodNoFitB || IsFreeScaling(context) != 0) return 0;
  uint32_t fit = GetFitPaperSize(context);
  // Only a source paper that differs from the fit paper reaches the binding list. IsBindingItem
  // works out the fit paper again to pick the part of the list it searches.
  if (Item(context, kItemPaperSize) == fit) return 0;
  return IsBindingItem(context, fit);
}

int IsLetterRegion(SettingsContext* context) {
  // Example: driver type set with locale 0 gives false. If kItemHiddenFunc16 is 1, the result
  // turns to true.
  bool region = Item(context, kItemDriverType) != 0 && Item(context, kItemLocaleId) != 0;
  if (Item(context, kItemHiddenFunc16) == 1) region = !region;
  return region ? 1 : 0;
}

uint32_t GetFitPaperSize(SettingsContext* context) {
  // Until a module answers, the class stays 0: the large papers.
  uint64_t fitClass = 0;
  // The broadcast writes into fitClass. Example: class 1 in a Letter region gives 1 (Letter), and
  // class 0 outside one gives 8 (A3).
  BroadcastModuleNotify(context, kNotifyFitPaperClass, &fitClass);
  bool letter = IsLetterRegion(context) == 1;
  if (fitClass == kFitClassLetterOrA4) return letter ? kPaperLetter : kPaperA4;
  return letter ? kPaperTabloid : kPaperA3;
}

// The list ends at 0 and is split in two by kBindingListSplit. Example: for {9, 1027, 8, 0} with
// fit paper A3, the scan skips past the split and only 8 matches. A list with no split gives 0 for
// the large pair.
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
  // Example: an output paper of 1026 gives the fit paper, and 1024 gives the source paper unless
  // fitting is needed. A value outside 1024-1028 is returned as it stands.
  uint32_t outPaper = Item(context, kItemOutPaperSize);
  if (outPaper == kOutPaperSameAsSource) {
    return IsFitPaperNeeded(context) ? GetFitPaperSize(context) : Item(context, kItemPaperSize);
  }
  if (IsFitOutputPaper(outPaper) != 0) return GetFitPaperSize(context);
  return outPaper;
}

uint16_t GetPendingSizeItem(const SettingsContext* context) {
  // Without a context or work area this reads 0 and the setter below does nothing, so callers need
  // no null check.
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

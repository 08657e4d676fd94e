// Resolution fit against the resolution lock and the page extent.
#include "devmode/resolution_fit.h"

#include "context/context.h"
#include "description/description_resolutions.h"
#include "devmode/devmode_writeback.h"
#include "devmode/paper_geometry.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "system/lock_bits.h"
#include "system/system_queries.h"
#include "win/spool.h"

namespace {

// Only the low byte of the load-share item counts. Shares 0 to 2 take the wide-limit path in
// ExtentsFit.
constexpr uint32_t kLoadShareMask = 0xFF;
constexpr uint32_t kLoadShareWideLast = 2;
constexpr uint32_t kScaleTypeUniform = 1;
constexpr int32_t kFullScale = 100;
constexpr uint32_t kNupPostKindPoster = 9;
constexpr uint32_t kPosterTypeBase = 0x8000;
constexpr uint32_t kCustomSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;

// Unlike the 16-bit reading in public_fields.cpp, this keeps all 32 bits of the item.
int32_t Signed(SettingsContext* context, uint16_t id) {
  return static_cast<int32_t>(static_cast<uint32_t>(GetItemValue(context, id)));
}

bool BothWithin(SettingsContext* context, uint16_t a, uint16_t b, int32_t limit) {
  return Signed(context, a) <= limit && Signed(context, b) <= limit;
}

bool ExtentsFit(SettingsContext* context) {
  // At 600 dpi or below, the extents always fit.
  if (static_cast<int16_t>(static_cast<uint16_t>(GetItemValue(context, kItemPrintQuality))) <= kFallbackDpi) {
    return true;
  }
  uint32_t share = static_cast<uint32_t>(GetItemValue(context, kItemLoadShare)) & kLoadShareMask;
  bool source = BothWithin(context, kItemSrcPaperWidthDot, kItemSrcPaperLengthDot, kWideExtentLimit);
  bool output = BothWithin(context, kItemDstPaperWidthDot, kItemDstPaperLengthDot, kWideExtentLimit);
  // On Win9x the source must fit the narrower limit and the output the wider one. Elsewhere only
  // the page that prints is tested against the wide limit: the source when the output paper is
  // "same as source", else the output.
  if (share <= kLoadShareWideLast) {
    if (IsWin9x()) {
      return BothWithin(context, kItemSrcPaperWidthDot, kItemSrcPaperLengthDot, kExtentLimit) && output;
    }
    return GetItemValue(context, kItemOutPaperSize) == kOutPaperSameAsSource ? source : output;
  }
  // Shares above 2 need both the output and the scaled source within the narrower limit.
  return IsDstPaperWithinLimit(context) == 1 && IsScaledPaperWithinLimit(context) == 1;
}

}  // namespace

int IsDstPaperWithinLimit(SettingsContext* context) {
  return BothWithin(context, kItemDstPaperWidthDot, kItemDstPaperLengthDot, kExtentLimit) ? 1 : 0;
}

int IsScaledPaperWithinLimit(SettingsContext* context) {
  int32_t width = Signed(context, kItemSrcPaperWidthDot);
  int32_t length = Signed(context, kItemSrcPaperLengthDot);
  // An explicit scale takes precedence over poster. For example, width 7000 at uniform scale 200
  // becomes 14000. The fit type leaves both extents unchanged.
  if (GetItemValue(context, kItemFuncSelectScale) != 0) {
    auto type = static_cast<uint32_t>(GetItemValue(context, kItemScaleType));
    int32_t scaleH = Signed(context, kItemScaleH);
    if (type == kScaleTypeUniform) {
      width = width * scaleH / kFullScale;
      length = length * scaleH / kFullScale;
    } else if (type != kScaleTypeFit) {
      width = width * scaleH / kFullScale;
      length = length * Signed(context, kItemScaleV) / kFullScale;
    }
  } else if (GetItemValue(context, kItemNupOn) != 0 && GetItemValue(context, kItemNupPostKind) == kNupPostKindPoster) {
    auto type = static_cast<uint16_t>(GetItemValue(context, kItemNupType));
    // Poster type 0x8001 doubles only the shorter side, while 0x8003 triples both. Types at or
    // below 0x8000 change nothing.
    if (type > kPosterTypeBase) {
      int32_t k = type - static_cast<int32_t>(kPosterTypeBase);
      if (k == 1) {
        if (width < length) {
          width *= 2;
        } else {
          length *= 2;
        }
      } else {
        width *= k;
        length *= k;
      }
    }
  }
  return width <= kExtentLimit && length <= kExtentLimit ? 1 : 0;
}

uint16_t FitResolutionAndPaper(SettingsContext* context, uint32_t which, bool ceiling) {
  if (context == nullptr || context->image == nullptr) return 0;
  BYTE* image = context->image;
  uint16_t item = which == kFitPrintQuality ? kItemPrintQuality : kItemDstResolutionW;
  // A locked id without a row of the resolution table counts as no lock.
  const ResolutionEntry* locked = nullptr;
  if (IsResolutionLocked(context)) {
    locked = FindResolutionById(static_cast<uint16_t>(GetItemValue(context, kItemLockDstResolutionBoth)));
  }
  // The locked resolution is written before the derivation, so the paired quality or resolution
  // item and the paper extents below are all computed at it.
  if (locked != nullptr) SetItemValue(context, item, locked->xDpi);
  if (which == kFitPrintQuality) {
    SetResolutionFromQuality(image, context);
  } else {
    SetQualityFromResolution(image, context);
  }
  auto fields = static_cast<uint32_t>(GetItemValue(context, kItemFields));
  // Only a print-quality fit with both custom-size bits set rebuilds the custom paper from the
  // DEVMODE. Every other case re-applies the selected source paper, and the output paper is always
  // re-applied.
  if (which == kFitPrintQuality && (fields & kCustomSizeBits) == kCustomSizeBits) {
    ApplyCustomPaperFromDevmode(image, context);
  } else {
    ApplySourcePaper(static_cast<uint32_t>(GetItemValue(context, kItemPaperSize)), kItemPaperSize, context, image);
  }
  ApplyOutputPaper(static_cast<uint32_t>(GetItemValue(context, kItemOutPaperSize)), kItemOutPaperSize, context, image);
  uint16_t answer = ExtentsFit(context) ? 0 : kFallbackDpi;
  // With a lock the item already holds the locked resolution L. The
  // caller's earlier value could once waive a non-zero answer (the exact
  // form when it equalled the answer, the ceiling form when it was at most
  // the answer), but a non-zero answer means the extents at L do not fit,
  // so it is never waived: 600 stands, or L when L is below it. Both forms
  // therefore answer alike.
  (void)ceiling;
  // For example, a locked 300 answers 300 rather than 600, while a locked 1200 still answers 600.
  if (locked != nullptr && answer != 0 && locked->xDpi < answer) answer = locked->xDpi;
  return answer;
}

// Both wrappers differ only in the ceiling flag, which FitResolutionAndPaper ignores, so they
// return the same answer.
uint16_t AdjustResolution(SettingsContext* context, uint32_t which) {
  return FitResolutionAndPaper(context, which, false);
}

uint16_t AdjustOutputResolution(SettingsContext* context, uint32_t which) {
  return FitResolutionAndPaper(context, which, true);
}

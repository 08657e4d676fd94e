// The source and output paper geometry in device dots.
#include "devmode/paper_geometry.h"

#include <cstdint>
#include <utility>

#include "context/context.h"
#include "context/library_ops.h"
#include "description/description_papers.h"
#include "devmode/field_rules.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/units.h"
#include "modules/feature_modules.h"
#include "win/spool.h"

namespace {

// Turns a chosen source or output paper into the context's page items. A user or special paper
// takes its size from its slot in the free-size list, clamped and turned from 1/1200 inch into
// dots at the destination resolution. A standard paper takes its dots and printable rectangle
// straight from the margins of its option code. Source papers fill the source dot items, the
// DEVMODE size items and the dmFields bits, while output papers fill the destination dot and
// millimetre items. The public wrappers go through GetLibraryOps and then refresh the binding size
// items, so those follow every geometry change made through them.
constexpr uint32_t kSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;

// Binding kinds of GetBindingAdjustTenthMm in the order of items
// 1254-1260.
constexpr int kBindingKinds = 7;

// Printable rectangle and paper size as GetPaperMargins reports them for one option code; `found`
// is false when the item has no row or the lookup did not return 1, and area and size then stay
// zero.
struct Margins {
  RECT area;
  SIZE size;
  bool found;
};

uint32_t Item(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }

// Casting to uint32_t first keeps the 32-bit pattern, so -1 is stored as 0xFFFFFFFF rather than
// sign-extended across a wider ULONG_PTR.
void Put(SettingsContext* context, uint16_t id, int32_t value) {
  SetItemValue(context, id, static_cast<ULONG_PTR>(static_cast<uint32_t>(value)));
}


// The margins of paper value `paper` mapped through the option map of
// `item`.
Margins MarginsOf(SettingsContext* context, uint16_t item, uint32_t paper) {
  Margins margins = {};
  SettingItem* row = FindItem(context, item);
  if (row == nullptr) return margins;
  // The paper value is mapped to the option code of that item's description, which is the code
  // GetPaperMargins takes.
  auto code = static_cast<uint16_t>(MapValueToOption(context, row, paper));
  margins.found = GetPaperMargins(context, &margins.area, &margins.size, code) == 1;
  return margins;
}

bool IsLandscape(SettingsContext* context) { return Item(context, kItemOrientation) == kLandscape; }

// Read-modify-write of the item copy of dmFields, so bits that other steps set are kept.
void SetFieldBits(SettingsContext* context, uint32_t bits) { SetItemValue(context, kItemFields, Item(context, kItemFields) | bits); }
void ClearFieldBits(SettingsContext* context, uint32_t bits) {
  SetItemValue(context, kItemFields, Item(context, kItemFields) & ~bits);
}

// Holds a slot side (1/1200 inch) within the model's custom limits of
// item `limitItem`, compared in the user's units.
int32_t ClampToLimits(SettingsContext* context, uint16_t limitItem, int32_t value) {
  int32_t minimum = 0;
  int32_t maximum = 0;
  // When the limits cannot be read the value passes through unchanged.
  if (GetCustomPaperLimits(context, limitItem, &minimum, &maximum) != 1) return value;
  int32_t user = GetItemInUserUnits(context, 0, value);
  // The comparison is made in user units, but a value out of range is replaced by the limit
  // converted back through SetItemFromUserUnits.
  if (user < minimum) return SetItemFromUserUnits(context, 0, minimum);
  if (user > maximum) return SetItemFromUserUnits(context, 0, maximum);
  return value;
}

// Loads the user paper list and the slot of `paper` (refreshed from the
// custom-size items for 256 and 448): the slot, and its width and length
// in 1/1200 inch (0 when it has no record).
int LoadUserSlot(SettingsContext* context, uint32_t paper, int32_t* width, int32_t* length) {
  // The free-size list is loaded before the slot lookup, and the two custom papers' slot is
  // rewritten from the custom-size items before its size is read, so they carry the current edit
  // values.
  LoadFreeSizeList(context);
  int slot = GetSlotOfPaperId(paper, context);
  if (paper == kPaperCustom || paper == kPaperCustomPrint) StoreCustomPaperSlot(context, paper, slot);
  *width = 0;
  *length = 0;
  // The outputs were zeroed first, so they hold 0 unless this call writes them.
  ReadUserPaperSlotSize(context, slot, width, length);
  return slot;
}

}  // namespace

int32_t PrintableExtent(int32_t paper, int32_t margin) {
  // Worked in 64 bits so that twice the margin cannot overflow: paper 100 with margin 60 gives -20
  // and returns 0, and a huge result is capped at INT32_MAX.
  int64_t extent = static_cast<int64_t>(paper) - 2 * static_cast<int64_t>(margin);
  if (extent <= 0) return 0;
  return extent > INT32_MAX ? INT32_MAX : static_cast<int32_t>(extent);
}

int32_t InternalToDots(int32_t value, uint32_t dpi) {
  if (value <= 0) return 0;
  auto v = static_cast<uint32_t>(value);
  // With value = q*kInternalDpi + r this gives q*dpi + r*dpi/kInternalDpi; only the remainder term
  // truncates, so less than one dot is dropped.
  uint64_t dots = static_cast<uint64_t>(v / kInternalDpi) * dpi + static_cast<uint64_t>(v % kInternalDpi) * dpi / kInternalDpi;
  return dots > INT32_MAX ? INT32_MAX : static_cast<int32_t>(dots);
}

void ApplyCustomPaperFromDevmode(BYTE* image, SettingsContext* context) {
  if (image == nullptr || context == nullptr) return;
  // dmPrintQuality is read as a signed 16-bit value and serves as the resolution for both side
  // conversions.
  auto quality = static_cast<uint32_t>(static_cast<int16_t>(Item(context, kItemPrintQuality)));
  // If no margins are found the area stays zero, and the printable extents then equal the full
  // length and width.
  Margins margins = MarginsOf(context, kItemPaperSize, kPaperCustom);
  auto length = static_cast<int32_t>(
      UserToDeviceUnits(kUnitTenthMm, static_cast<uint32_t>(static_cast<int16_t>(Item(context, kItemPaperLength))), quality));
  auto width = static_cast<int32_t>(
      UserToDeviceUnits(kUnitTenthMm, static_cast<uint32_t>(static_cast<int16_t>(Item(context, kItemPaperWidth))), quality));
  Put(context, kItemSrcPaperLengthDot, length);
  Put(context, kItemSrcPaperWidthDot, width);
  // Length pairs with the top margin and width with the left, each taken twice, so the opposite
  // margins are assumed equal.
  Put(context, kItemSrcPaperPrnLengthDot, PrintableExtent(length, margins.area.top));
  Put(context, kItemSrcPaperPrnWidthDot, PrintableExtent(width, margins.area.left));
  Put(context, kItemSrcXOffset, margins.area.left);
  Put(context, kItemSrcYOffset, margins.area.top);
}

void ApplyPaperSizeToDevmode(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image, uint32_t mode) {
  // Only kPaperModeRotated turns the item sizes in landscape; every other mode is treated as
  // plain.
  ApplyPaperSizeTurned(paper, item, context, image,
                       mode == kPaperModeRotated ? UserSizeTurn::kItemsInLandscape : UserSizeTurn::kNever);
}

void ApplyPaperSizeTurned(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image, UserSizeTurn turn) {
  if (image == nullptr || context == nullptr) return;
  Margins margins = MarginsOf(context, item, paper);
  // Cleared first, so a standard paper or an early return leaves the over-size flag at 0.
  SetItemValue(context, kItemFreeShortOver, 0);
  if (IsUserOrSpecialPaper(paper)) {
    int32_t width = 0;
    int32_t length = 0;
    int slot = LoadUserSlot(context, paper, &width, &length);
    CopyFreeSizeToSourceEditItems(context, static_cast<uint32_t>(slot));
    // Both sides are converted at the horizontal destination resolution.
    uint32_t dpi = Item(context, kItemDstResolutionW);
    // Clamping happens in the slot's order, before any landscape swap.
    width = ClampToLimits(context, kItemFreeSizeWidth, width);
    length = ClampToLimits(context, kItemFreeSizeLength, length);
    bool swap = turn != UserSizeTurn::kNever && IsLandscape(context);
    if (swap) std::swap(width, length);
    // Tested in 1/1200 inch before the conversion to dots.
    bool overSize = length > kOverSizeLimit || width > kOverSizeLimit;
    SetItemValue(context, kItemFreeShortOver, overSize ? 1 : 0);
    int32_t lengthDots = InternalToDots(length, dpi);
    int32_t widthDots = InternalToDots(width, dpi);
    Put(context, kItemSrcPaperLengthDot, lengthDots);
    Put(context, kItemSrcPaperWidthDot, widthDots);
    Put(context, kItemSrcPaperPrnLengthDot, PrintableExtent(lengthDots, margins.area.top));
    Put(context, kItemSrcPaperPrnWidthDot, PrintableExtent(widthDots, margins.area.left));
    Put(context, kItemSrcXOffset, margins.area.left);
    Put(context, kItemSrcYOffset, margins.area.top);
    // Under kItemsInLandscape the sides are swapped back, so the dot items are in landscape order
    // while the DEVMODE sizes below keep the slot's order; kAllInLandscape leaves them turned.
    if (swap && turn == UserSizeTurn::kItemsInLandscape) std::swap(width, length);
    if (overSize) {
      // An over-size paper keeps only its number in the DEVMODE: both sizes are 0 and their
      // dmFields bits are cleared.
      SetItemValue(context, kItemPaperLength, 0);
      SetItemValue(context, kItemPaperWidth, 0);
      ClearFieldBits(context, kSizeBits);
    } else {
      PaperSizeNotice notice = {image, 0};
      BroadcastModuleNotify(context, kNotifyPaperSizeToDevmode, &notice);
      // Only when no module claimed the sizes are they written here, converted from 1/1200 inch to
      // 0.1 mm; the size bits are set either way.
      if (notice.claimed == 0) {
        SetItemValue(context, kItemPaperLength, DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(length), kInternalDpi));
        SetItemValue(context, kItemPaperWidth, DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(width), kInternalDpi));
      }
      SetFieldBits(context, kSizeBits);
    }
  } else {
    // An invalid paper or one without margins returns here and changes nothing but the over-size
    // flag, not even DM_PAPERSIZE.
    if (IsPaperSizeValid(paper, context) != 1 || !margins.found) return;
    Put(context, kItemSrcPaperLengthDot, margins.size.cy);
    Put(context, kItemSrcPaperWidthDot, margins.size.cx);
    Put(context, kItemSrcPaperPrnLengthDot, margins.area.bottom - margins.area.top);
    Put(context, kItemSrcPaperPrnWidthDot, margins.area.right - margins.area.left);
    Put(context, kItemSrcXOffset, margins.area.left);
    Put(context, kItemSrcYOffset, margins.area.top);
    SIZE size = {};
    // The DEVMODE sizes get the table size, yet the size bits are cleared below, so the paper
    // number is what dmFields announces.
    if (GetPaperSize(context, &size, item) == 1) {
      Put(context, kItemPaperLength, size.cy);
      Put(context, kItemPaperWidth, size.cx);
    }
    ClearFieldBits(context, kSizeBits);
  }
  // Reached by every user paper and every valid standard one.
  SetFieldBits(context, DM_PAPERSIZE);
}

void ApplySourcePaper(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image) {
  // Goes through the library ops table instead of calling the geometry function directly; the
  // binding sizes are then recomputed from the new items.
  GetLibraryOps()->applyPaperSizeToDevmode(paper, item, context, image, kPaperModePlain);
  UpdateBindingSizeItems(context);
}

void ApplySourcePaperRotated(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image) {
  GetLibraryOps()->applyPaperSizeToDevmode(paper, item, context, image, kPaperModeRotated);
  UpdateBindingSizeItems(context);
}

void ApplyOutputPaperToItems(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image, uint32_t mode) {
  if (image == nullptr || context == nullptr) return;
  // The millimetre items are set before any branch, including the copy below.
  SetOutputPaperSizeItems(context);
  if (paper == kPaperSameAsSource && IsUserOrSpecialPaper(Item(context, kItemPaperSize))) {
    // A user or special source copied as is gives the output the source's dot items, turned
    // exactly as the source was, with no margin lookup of its own.
    CopySourcePaperToOutputItems(context);
    return;
  }
  // The same as the source paper: a standard source paper gives the
  // output its extents like any other choice (else they stayed 0 and
  // whatever is scaled by them, the page picture's stamp sample, had none).
  if (paper == kPaperSameAsSource) paper = static_cast<uint32_t>(Item(context, kItemPaperSize));
  // Only kPaperModeRotated turns a user output size, and it does so by the orientation item.
  ApplyOutputPaperGeometry(paper, item, context,
                           mode == kPaperModeRotated ? OutputSizeTurn::kByOrientation : OutputSizeTurn::kNever);
}

void SetOutputPaperSizeItems(SettingsContext* context) {
  SIZE outSize = {};
  if (GetOutputPaperSize(context, &outSize) == 1) {
    Put(context, kItemDstPaperLengthMM, outSize.cy);
    Put(context, kItemDstPaperWidthMM, outSize.cx);
  }
}

void CopySourcePaperToOutputItems(SettingsContext* context) {
  // Relies on the source and destination dot items being consecutive ids in the same order, from
  // paper length in dots through the Y offset.
  for (uint16_t i = 0; i <= kItemSrcYOffset - kItemSrcPaperLengthDot; ++i) {
    SetItemValue(context, static_cast<uint16_t>(kItemDstPaperLengthDot + i),
                 GetItemValue(context, static_cast<uint16_t>(kItemSrcPaperLengthDot + i)));
  }
}

void ApplyOutputPaperGeometry(uint32_t paper, uint16_t item, SettingsContext* context, OutputSizeTurn turn) {
  SettingItem* row = FindItem(context, item);
  // A paper value missing from the given item's option map takes its margins through the source
  // paper item's map.
  uint16_t mapItem = row != nullptr && IsValueInOptionMap(context, row, paper) ? item : kItemPaperSize;
  Margins margins = MarginsOf(context, mapItem, paper);
  if (IsUserOrSpecialPaper(paper)) {
    int32_t width = 0;
    int32_t length = 0;
    int slot = LoadUserSlot(context, paper, &width, &length);
    CopyFreeSizeToEditItems(context, static_cast<uint32_t>(slot));
    bool swap = false;
    if (turn == OutputSizeTurn::kByOrientation) swap = IsLandscape(context);
    // The slot is range-checked before freeSizes is indexed; a slot outside the list never swaps.
    if (turn == OutputSizeTurn::kBySlotOrientation) {
      swap = slot >= 0 && slot < kFreeSizeSlotCount && context->work->freeSizes[slot].orientation == kLandscape;
    }
    if (swap) std::swap(width, length);
    // Unlike the source path, length converts at the vertical resolution and width at the
    // horizontal one.
    int32_t lengthDots = InternalToDots(length, Item(context, kItemDstResolutionH));
    int32_t widthDots = InternalToDots(width, Item(context, kItemDstResolutionW));
    Put(context, kItemDstPaperLengthDot, lengthDots);
    Put(context, kItemDstPaperWidthDot, widthDots);
    Put(context, kItemDstPaperPrnLengthDot, PrintableExtent(lengthDots, margins.area.top));
    Put(context, kItemDstPaperPrnWidthDot, PrintableExtent(widthDots, margins.area.left));
  } else {
    // As for the source, an invalid or unfound paper returns before the offsets, leaving every
    // destination item unchanged.
    if (IsPaperSizeValid(paper, context) != 1 || !margins.found) return;
    Put(context, kItemDstPaperLengthDot, margins.size.cy);
    Put(context, kItemDstPaperWidthDot, margins.size.cx);
    Put(context, kItemDstPaperPrnLengthDot, margins.area.bottom - margins.area.top);
    Put(context, kItemDstPaperPrnWidthDot, margins.area.right - margins.area.left);
  }
  Put(context, kItemDstXOffset, margins.area.left);
  Put(context, kItemDstYOffset, margins.area.top);
}

void ApplyOutputPaper(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image) {
  GetLibraryOps()->applyOutputPaperToItems(paper, item, context, image, kPaperModePlain);
  UpdateBindingSizeItems(context);
}

void ApplyOutputPaperRotated(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image) {
  GetLibraryOps()->applyOutputPaperToItems(paper, item, context, image, kPaperModeRotated);
  UpdateBindingSizeItems(context);
}

void UpdateBindingSizeItems(SettingsContext* context) {
  if (context == nullptr) return;
  SIZE size = {};
  // Each pair is written only when its query returns 1; otherwise the previous values stay.
  if (GetBodyPrintPaperSize(context, &size) == 1) {
    Put(context, kItemDstBodyPrintLengthMM, size.cy);
    Put(context, kItemDstBodyPrintWidthMM, size.cx);
  }
  size = {};
  if (GetPerfectBindPaperSize(context, &size) == 1) {
    Put(context, kItemDstPfectBindFinLengthMM, size.cy);
    Put(context, kItemDstPfectBindFinWidthMM, size.cx);
  }
  // Kind 1 to 7 goes to consecutive items from kItemAjstPosVerMM, at offsets 0 to 6.
  for (int kind = 1; kind <= kBindingKinds; ++kind) {
    Put(context, static_cast<uint16_t>(kItemAjstPosVerMM + kind - 1), GetBindingAdjustTenthMm(context, kind));
  }
}

// Paper sizes, printable areas, special sizes, paper values by size and
// binding adjust positions.
#include "description/description_papers.h"

#include "context/context.h"
#include "context/library_ops.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/paper_values.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/units.h"
#include "win/spool.h"

namespace {

// One step of 0.1 mm is more than four dots of 1/1200 inch, so the
// rounding below ends after one step; the bound only guards the loop.
constexpr int kMaxRoundingSteps = 4;

// GetBindingAdjustTenthMm indexes this table by kind minus one, so kind 1 reads the vertical
// adjust position and kind 7 the cut position adjust. The order is part of that function's
// contract.
constexpr uint16_t kAdjustItems[] = {kItemAjstPosVer, kItemAjstPosHor, kItemCutPosHead, kItemCutPosTail,
                                     kItemCutPosFore, kItemCutPosWidth, kItemCutPosAdjst};

const uint8_t* FindPaperRecord(const uint8_t* node, ULONG_PTR code) {
  // A code above 0xFFFF is rejected before the walk. Otherwise the first option with the code
  // wins.
  if (code > 0xFFFF) return nullptr;
  for (const uint8_t* paper = GetNodeOptions(node); paper != nullptr; paper = GetNextOption(paper)) {
    if (GetOptionCode(paper) == code) return paper;
  }
  return nullptr;
}

// The area's condition holds: it has none, or the item of its name key
// has the required option code now.
bool AreaConditionHolds(SettingsContext* context, const uint8_t* area) {
  uint16_t key = LoadU16(area, kAreaCondKey);
  // A zero name key means the area has no condition.
  if (key == 0) return true;
  SettingItem* row = FindItemByKey(context, key);
  // An item that cannot be found fails the condition rather than passing it.
  return row != nullptr && GetItemOption(context, row) == LoadU16(area, kAreaCondValue);
}

// The first area of the resolution (and the orientation, when `orientation`
// is given) whose condition holds, or null.
const uint8_t* FindArea(SettingsContext* context, const uint8_t* paper, ULONG_PTR resolution,
                        const ULONG_PTR* orientation) {
  for (const uint8_t* area = LoadLink(paper, kOptPaperAreas); area != nullptr; area = LoadLink(area, kAreaNext)) {
    // The stored resolution is 16 bits, so a resolution above 0xFFFF never matches any area.
    if (LoadU16(area, kAreaResolution) != resolution) continue;
    if (orientation != nullptr && LoadU16(area, kAreaOrientation) != *orientation) continue;
    if (AreaConditionHolds(context, area)) return area;
  }
  return nullptr;
}


bool IsUserSize(ULONG_PTR paper) { return IsUserOrSpecialPaper(paper) != 0; }

// The paper in a 16-bit item as the item functions read it.
uint32_t PaperValue(SettingsContext* context, uint16_t id) {
  return static_cast<uint32_t>(GetItemValue(context, id));
}

// The end of a span read from the description; wraps rather than
// overflows on a damaged record.
LONG End(LONG start, LONG extent) {
  // The sum is taken unsigned and cast back, so 0x7FFFFFF0 plus 0x20 wraps to a negative value
  // instead of overflowing a signed int.
  return static_cast<LONG>(static_cast<uint32_t>(start) + static_cast<uint32_t>(extent));
}


}  // namespace

int GetPaperMargins(SettingsContext* context, RECT* area, SIZE* size, uint16_t paperCode) {
  const uint8_t* node = GetPaperTableNode(context);
  const uint8_t* paper = node != nullptr ? FindPaperRecord(node, paperCode) : nullptr;
  if (paper == nullptr) return 0;
  return LookupPaperMargins(context, paper, area, size);
}

int LookupPaperMargins(SettingsContext* context, const uint8_t* paper, RECT* area, SIZE* size) {
  if (context == nullptr || paper == nullptr || area == nullptr || size == nullptr) return 0;
  ULONG_PTR resolution = GetOptionById(context, kItemDstResolutionW);
  ULONG_PTR orientation = GetOptionById(context, kItemOrientation);
  bool turned = false;
  // First an area for the current orientation is sought. Failing that, the first area of the
  // resolution in any orientation whose condition holds is taken, and it is treated as turned.
  const uint8_t* entry = FindArea(context, paper, resolution, &orientation);
  if (entry == nullptr) {
    entry = FindArea(context, paper, resolution, nullptr);
    turned = true;
  }
  if (entry == nullptr) return 0;
  LONG a = LoadI32(entry, kAreaXOffset);
  LONG b = LoadI32(entry, kAreaYOffset);
  LONG c = LoadI32(entry, kAreaPrintWidth);
  LONG d = LoadI32(entry, kAreaPrintHeight);
  // For a turned area the axes swap. With offsets 100 and 200 and a printable size of 4000 by
  // 6000, the result is {200, 100, 6200, 4100}.
  if (turned) {
    *area = RECT{b, a, End(b, d), End(a, c)};
  } else {
    *area = RECT{a, b, End(a, c), End(b, d)};
  }
  // The paper size is swapped under the same flag as the rectangle.
  PutPaperSize(size, LoadI32(entry, kAreaPaperWidth), LoadI32(entry, kAreaPaperHeight), turned);
  return 1;
}

int GetPaperSize(SettingsContext* context, SIZE* size, uint16_t id) {
  if (size == nullptr) return 0;
  const uint8_t* node = GetPaperTableNode(context);
  if (node == nullptr) return 0;
  // Id 0 means the current option of the paper table's own item. Any other id reads that item's
  // option instead.
  ULONG_PTR code = id != 0 ? GetOptionById(context, id) : GetItemOption(context, GetPaperTableItem(context, node));
  const uint8_t* paper = FindPaperRecord(node, code);
  if (paper == nullptr) return 0;
  // Landscape swaps width and length; every other orientation keeps the table order.
  bool landscape = GetItemValue(context, kItemOrientation) == kLandscape;
  PutPaperSize(size, LoadI32(paper, kOptPaperWidth), LoadI32(paper, kOptPaperLength), landscape);
  return 1;
}

int GetCurrentPaperSize(SettingsContext* context, SIZE* size) {
  if (context == nullptr || size == nullptr) return 0;
  uint32_t paper = static_cast<uint32_t>(ReadItemValue(context, GetPaperTableItem(context, GetPaperTableNode(context))));
  // User and special sizes come from the library ops; every other size comes from the paper table.
  if (IsUserSize(paper)) return GetCurrentSpecialPaperSize(context, size, paper);
  return GetPaperSize(context, size, 0);
}

int GetOutputPaperSize(SettingsContext* context, SIZE* size) {
  if (context == nullptr || size == nullptr) return 0;
  uint32_t output = PaperValue(context, kItemOutPaperSize);
  if (IsSameAsSourcePaper(output)) return GetCurrentPaperSize(context, size);
  // A user or special output size is read as stored rather than from the current settings.
  if (IsUserSize(output)) return GetStoredSpecialPaperSize(context, size, output);
  ULONG_PTR source = GetItemValue(context, kItemPaperSize);
  // The paper item briefly holds the output size so that GetCurrentPaperSize measures it. The
  // source value is restored before returning, whatever the measure gave.
  SetItemValue(context, kItemPaperSize, output);
  int measured = GetCurrentPaperSize(context, size);
  SetItemValue(context, kItemPaperSize, source);
  return measured;
}

int GetBodyPrintPaperSize(SettingsContext* context, SIZE* size) {
  uint32_t paper = PaperValue(context, kItemBodyPrint);
  if (!IsUserSize(paper)) return 0;
  // The result of the ops call is not checked, so 1 only says that a user size was asked for.
  GetLibraryOps()->getUserSlotPaperSize(context, size, paper);
  return 1;
}

int GetPerfectBindPaperSize(SettingsContext* context, SIZE* size) {
  uint32_t paper = PaperValue(context, kItemPfectBindFinSize);
  if (!IsUserSize(paper)) return 0;
  GetLibraryOps()->getUserSlotPaperSize(context, size, paper);
  return 1;
}

const uint8_t* GetPaperTableNode(SettingsContext* context) {
  const uint8_t* node = FindItemNode(kItemPaperSize, context);
  // Only a PickPage node counts as the paper table; the modifier bits are masked off first.
  return node != nullptr && BaseType(GetNodeRawUiType(node)) == kUiPickPage ? node : nullptr;
}

SettingItem* GetPaperTableItem(SettingsContext* context, const uint8_t* node) {
  SettingItem* row = node != nullptr ? FindItemByKey(context, GetNodeNameKey(node)) : nullptr;
  // When there is no node, or its name key finds no item, the paper size item is used.
  return row != nullptr ? row : FindItem(context, kItemPaperSize);
}

void PutPaperSize(SIZE* size, LONG width, LONG length, bool turned) {
  size->cx = turned ? length : width;
  size->cy = turned ? width : length;
}

int GetCurrentSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId) {
  return GetLibraryOps()->getSpecialPaperSize(context, size, paperId, kSpecialSizeFromDevmode);
}

int GetStoredSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId) {
  return GetLibraryOps()->getSpecialPaperSize(context, size, paperId, kSpecialSizeStored);
}

int32_t GetBindingAdjustTenthMm(SettingsContext* context, int kind) {
  // A kind outside 1 to 7 gives 0.
  if (kind < 1 || kind > static_cast<int>(sizeof kAdjustItems / sizeof kAdjustItems[0])) return 0;
  // The value is cut to 32 bits and read as signed, so a negative adjustment keeps its sign.
  int32_t dots = static_cast<int32_t>(static_cast<uint32_t>(GetItemValue(context, kAdjustItems[kind - 1])));
  int32_t tenths = DotsToTenthMm(dots, kInternalDpi);
  // The tenths are stepped away from zero until converting them back reaches at least the original
  // dots in magnitude. The result never stands for less than the stored position.
  for (int step = 0; step < kMaxRoundingSteps; ++step) {
    int32_t back = TenthMmToDots(tenths, kInternalDpi);
    if (dots >= 0 ? back >= dots : back <= dots) break;
    tenths += dots >= 0 ? 1 : -1;
  }
  return tenths;
}

// The public DEVMODE refreshed from the items.
#include "devmode/devmode_writeback.h"

#include "context/context.h"
#include "devmode/paper_geometry.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/value_lists.h"
#include "modules/module_list.h"
#include "rules/device_code_maps.h"
#include "system/printer_queries.h"

namespace {

// Broadcast to the modules at the end of RefreshPaperItems, after the paper geometry is written
// and item UIStart is cleared; the payload is null.
constexpr uint32_t kNotifyPaperRefreshed = 53;
constexpr ULONG_PTR kDuplexSimplex = 1;
constexpr ULONG_PTR kDuplexVertical = 2;
constexpr ULONG_PTR kDuplexHorizontal = 3;
// Named value list of the duplex types that go with a vertical flip in
// landscape and a horizontal one in portrait.
constexpr uint32_t kDuplexListFlipMatches = 0;

// Only the two null checks; every public function here repeats them, so each can be called on its
// own.
bool HasImage(const BYTE* image, const SettingsContext* context) { return image != nullptr && context != nullptr; }

}  // namespace

// Each status is written on both branches, so a value left by an earlier refresh never outlives a
// change of its source.
void RefreshEnvironmentStatus(SettingsContext* context) {
  if (GetItemValue(context, kItemUIModeChange) != 0) {
    SetPresentUiMode(context);
  } else {
    ClearPresentUiMode(context);
  }
  if (IsBidiAttributeSet(context)) {
    SetBidiSupportFlag(context);
  } else {
    ClearBidiSupportFlag(context);
  }
  if (IsRemotePrinter(context)) {
    SetRemotePrinterStatus(context);
  } else {
    ClearRemotePrinterStatus(context);
  }
}

void UpdateDevmodeFromItems(BYTE* image, SettingsContext* context, uint32_t kind) {
  if (!HasImage(image, context)) return;
  RefreshPaperItems(image, context, kind);
  SetDevmodeDuplex(image, context);
  SetDevmodeMediaType(image, context);
}

void RefreshPaperItems(BYTE* image, SettingsContext* context, uint32_t kind) {
  if (!HasImage(image, context)) return;
  SetQualityFromResolution(image, context);
  // Source paper comes before output paper; each gets its item's current value and the id of the
  // item it came from.
  ApplySourcePaper(static_cast<uint32_t>(GetItemValue(context, kItemPaperSize)), kItemPaperSize, context, image);
  ApplyOutputPaper(static_cast<uint32_t>(GetItemValue(context, kItemOutPaperSize)), kItemOutPaperSize, context,
                   image);
  RefreshEnvironmentStatus(context);
  // Kinds 0 and 2 skip the other-text step.
  if (kind == 1 || kind == 3 || kind == 4) SetOtherTextByDriverType(context);
  // UIStart is cleared before the broadcast, so the notified modules see 0; the EMF spool item is
  // set after it, so a module that changes it during the notification is overwritten with 1.
  SetItemValue(context, kItemUIStart, 0);
  BroadcastModuleNotify(context, kNotifyPaperRefreshed, nullptr);
  SetItemValue(context, kItemExtOutputEmfSpool, 1);
}

void SetDevmodeDuplex(BYTE* image, SettingsContext* context) {
  if (!HasImage(image, context)) return;
  // When duplex is off, simplex is forced whatever the duplex type or the custom function item
  // holds.
  if (GetItemValue(context, kItemDuplexOn) == 0) {
    SetItemValue(context, kItemDuplex, kDuplexSimplex);
    return;
  }
  ULONG_PTR current = GetItemValue(context, kItemDuplex);
  // With CustomFunc0 set, a dmDuplex of 1, or any value other than 2 and 3, is kept even though
  // duplex is on.
  if (GetItemValue(context, kItemCustomFunc0) != 0 && current != kDuplexVertical && current != kDuplexHorizontal) {
    return;
  }
  auto type = static_cast<uint32_t>(GetItemValue(context, kItemDuplexType));
  bool landscape = GetItemValue(context, kItemOrientation) == kLandscape;
  ULONG_PTR duplex = kDuplexSimplex;
  // Type 0 stays simplex; otherwise a listed type in landscape or an unlisted one in portrait
  // gives 2, and a listed type in portrait gives 3.
  if (type != 0) {
    bool matches = IsValueInNamedList(kDuplexListFlipMatches, type) != 0;
    duplex = matches == landscape ? kDuplexVertical : kDuplexHorizontal;
  }
  SetItemValue(context, kItemDuplex, duplex);
}

void SetDevmodeMediaType(BYTE* image, SettingsContext* context) {
  if (!HasImage(image, context)) return;
  SetItemValue(context, kItemDmMediaType, GetItemValue(context, kItemMediaType));
}

void SetResolutionFromQuality(BYTE* image, SettingsContext* context) {
  if (!HasImage(image, context)) return;
  ULONG_PTR quality = GetItemValue(context, kItemPrintQuality);
  SetItemValue(context, kItemYResolution, quality);
  SetItemValue(context, kItemDstResolutionW, quality);
  SetItemValue(context, kItemDstResolutionH, quality);
}

// The width item is the source: with item 38 at 600 and item 39 at 300, items 39, 14 and 17 all
// become 600.
void SetQualityFromResolution(BYTE* image, SettingsContext* context) {
  if (!HasImage(image, context)) return;
  ULONG_PTR resolution = GetItemValue(context, kItemDstResolutionW);
  SetItemValue(context, kItemDstResolutionH, resolution);
  SetItemValue(context, kItemPrintQuality, resolution);
  SetItemValue(context, kItemYResolution, resolution);
}

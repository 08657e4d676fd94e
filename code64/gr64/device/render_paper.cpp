// The rendering build's paper forms: each shares the library's steps and
// adds the turn of a user or custom size to the page's orientation.
#include "gr64/device/render_paper.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "context/context.h"
#include "description/description_papers.h"
#include "files/user_paper_sizes.h"
#include "devmode/devmode_merge.h"
#include "devmode/field_rules.h"
#include "devmode/paper_geometry.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "win/spool.h"

namespace {

constexpr uint32_t kSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
constexpr uint32_t kCustomPaper = 256;

uint32_t Item(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }
int32_t ShortItem(SettingsContext* context, uint16_t id) { return static_cast<int16_t>(Item(context, id)); }
int32_t SourceShort(const BYTE* source, size_t offset) { return LoadI16(source, offset); }

bool IsLandscape(SettingsContext* context) { return Item(context, kItemOrientation) == kLandscape; }

// dmPaperLength and dmPaperWidth trade places when the page lies in
// landscape.
void TurnToOrientation(SettingsContext* context) {
  if (!IsLandscape(context)) return;
  ULONG_PTR length = GetItemValue(context, kItemPaperLength);
  ULONG_PTR width = GetItemValue(context, kItemPaperWidth);
  SetItemValue(context, kItemPaperLength, width);
  SetItemValue(context, kItemPaperWidth, length);
}

// Both size bits and a positive length and width in the context's image,
// with no DM_PAPERSIZE or a user or special paper.
bool HoldsTurnableSize(SettingsContext* context) {
  uint32_t fields = Item(context, kItemFields);
  if ((fields & kSizeBits) != kSizeBits) return false;
  if (ShortItem(context, kItemPaperLength) < 1 || ShortItem(context, kItemPaperWidth) < 1) return false;
  return (fields & DM_PAPERSIZE) == 0 || IsUserOrSpecialPaper(Item(context, kItemPaperSize)) != 0;
}

// Case 1: a custom size (also beside DM_PAPERSIZE of a user or special
// paper), numbered 256 unless it is a user or special paper, turned.
void TakeTurnedCustomSize(BYTE* target, const BYTE* source, SettingsContext* context) {
  TakeCustomSizeFields(source, context);
  if (IsUserOrSpecialPaper(Item(context, kItemPaperSize)) == 0) SetItemValue(context, kItemPaperSize, kCustomPaper);
  TurnToOrientation(context);
  PublishCustomSize(target, context);
}

// Case 3: DM_ORIENTATION alone. A complete custom size is turned again
// on every such merge that leaves the page in landscape.
void TurnSizeToNewOrientation(SettingsContext* context) {
  if (HoldsTurnableSize(context)) {
    TurnToOrientation(context);
    SetCustomSizeItems(context);
    return;
  }
  if ((Item(context, kItemFields) & DM_PAPERSIZE) == 0) return;
  if (IsUserOrSpecialPaper(Item(context, kItemPaperSize)) != 0) {
    TurnToOrientation(context);
  } else {
    TakeDescriptionPaperSize(context);
  }
}

// The paper part of the merge in the rendering build.
void MergeTurnedPaper(BYTE* target, BYTE* source, uint32_t fields, SettingsContext* context) {
  auto paper = static_cast<uint32_t>(static_cast<uint16_t>(SourceShort(source, offsetof(DEVMODEW, dmPaperSize))));
  bool sizes = (fields & kSizeBits) == kSizeBits && SourceShort(source, offsetof(DEVMODEW, dmPaperWidth)) >= 1 &&
               SourceShort(source, offsetof(DEVMODEW, dmPaperLength)) >= 1;
  if (sizes && ((fields & DM_PAPERSIZE) == 0 || IsUserOrSpecialPaper(paper) != 0)) {
    TakeTurnedCustomSize(target, source, context);
  } else if ((fields & DM_PAPERSIZE) != 0) {
    TakeDevmodePaperSize(source, context);
    // A user paper taken with its slot's size (not over-size) is turned.
    if (IsUserOrSpecialPaper(Item(context, kItemPaperSize)) != 0 &&
        (Item(context, kItemFields) & kSizeBits) == kSizeBits) {
      TurnToOrientation(context);
    }
  } else if ((fields & DM_ORIENTATION) != 0) {
    TurnSizeToNewOrientation(context);
  } else if ((fields & DM_FORMNAME) != 0) {
    TakeDevmodeFormName(source, context);
  }
}

// Slot of the user paper table that holds the paper, with the table
// loaded; -1 for a context without one.
int LoadedSlotOf(SettingsContext* context, uint32_t paperId) {
  if (context == nullptr || context->work == nullptr) return -1;
  LoadFreeSizeList(context);
  int slot = GetSlotOfPaperId(paperId, context);
  return slot >= 0 && slot < kFreeSizeSlotCount ? slot : -1;
}

void StoreSlotWithItemName(SettingsContext* context, int n, uint16_t nameItem) {
  if (StoreFreeSizeSlotFields(context, n, nameItem) == 0) return;
  FreeSizeSlot& slot = context->work->freeSizes[n];
  std::memcpy(slot.displayName1, slot.userName, sizeof slot.displayName1);
  std::memcpy(slot.displayName2, slot.userName, sizeof slot.displayName2);
}

}  // namespace

void RenderMergeDevmodeIntoItems(BYTE* target, BYTE* source, SettingsContext* context) {
  MergeDevmodeIntoItemsWith(target, source, context, MergeTurnedPaper);
}

void RenderApplyPaperSizeToDevmode(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image,
                                   uint32_t /*mode*/) {
  ApplyPaperSizeTurned(paper, item, context, image, UserSizeTurn::kAllInLandscape);
}

void RenderApplyOutputPaperToItems(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image,
                                   uint32_t /*mode*/) {
  if (image == nullptr || context == nullptr) return;
  SetOutputPaperSizeItems(context);
  if (IsSameAsSourcePaper(paper) == 0) {
    ApplyOutputPaperGeometry(paper, item, context, OutputSizeTurn::kBySlotOrientation);
    return;
  }
  CopySourcePaperToOutputItems(context);
  auto imagePaper = static_cast<uint32_t>(LoadU16(image, offsetof(DEVMODEW, dmPaperSize)));
  if (IsUserOrSpecialPaper(imagePaper) == 0) return;
  int slot = LoadedSlotOf(context, imagePaper);
  if (slot < 0) return;
  StoreCustomPaperSlot(context, imagePaper, slot);
  CopyFreeSizeToEditItems(context, static_cast<uint32_t>(slot));
}

int RenderGetSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId, int kind) {
  int result = GetSpecialPaperSize(context, size, paperId, kind);
  if (result != 1 || kind != kSpecialSizeStored) return result;
  int slot = LoadedSlotOf(context, paperId);
  if (slot >= 0 && context->work->freeSizes[slot].orientation == static_cast<int16_t>(kLandscape)) {
    std::swap(size->cx, size->cy);
  }
  return result;
}

int RenderGetUserSlotPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId) {
  int result = GetUserSlotPaperSize(context, size, paperId);
  if (result != 1 || paperId == kCustomPrintPaperId) return result;
  if (Item(context, kItemFreeSizeOrient) == kLandscape) std::swap(size->cx, size->cy);
  return result;
}

void RenderStoreFreeSizeFromEditItems(SettingsContext* context, int n) {
  StoreSlotWithItemName(context, n, kFreeSizeEditNameItem);
}

void RenderStoreFreeSizeFromSourceEditItems(SettingsContext* context, int n) {
  StoreSlotWithItemName(context, n, kSourceFreeSizeEditNameItem);
}

// Sizes of user and custom papers from the user paper table.
#include "files/user_paper_sizes.h"

#include "context/context.h"
#include "description/description_papers.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/units.h"
#include "win/spool.h"

namespace {

// The value of item kItemFreeShortOver that sends the DEVMODE kind of GetSpecialPaperSize to the
// slot record instead of the DEVMODE's own width and length.
constexpr ULONG_PTR kOverSizeOn = 1;

// 1/1200 inch to 0.1 mm: the smallest tenth that reaches the value.
LONG DotsToTenthMmUp(ULONG_PTR dots) {
  // The ULONG_PTR is narrowed to 32 bits before conversion, and the conversion uses the library's
  // internal resolution as its source.
  return static_cast<LONG>(DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(dots), kInternalDpi));
}

// The user paper size loaded into items 937 and 938 (1/1200 inch).
void FreeSizeItems(SettingsContext* context, ULONG_PTR* width, ULONG_PTR* length) {
  *width = GetItemValue(context, kItemFreeSizeWidth);
  *length = GetItemValue(context, kItemFreeSizeLength);
}

// The size of a slot's record; without a record the free-size items as
// they are.
void SlotRecordSize(SettingsContext* context, int slot, ULONG_PTR* width, ULONG_PTR* length) {
  int32_t w = 0;
  int32_t l = 0;
  // Only a return of exactly 1 counts as a record found; any other result falls through to the
  // free-size items.
  if (ReadUserPaperSlotSize(context, slot, &w, &l) == 1) {
    *width = static_cast<uint32_t>(w);
    *length = static_cast<uint32_t>(l);
    return;
  }
  // The items are not reloaded here, so the result is whatever the last slot load or write left in
  // 937 and 938.
  FreeSizeItems(context, width, length);
}

}  // namespace

int GetSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId, int kind) {
  if (context == nullptr || size == nullptr) return 0;
  // The slot is found once and shared by every branch below, including those that store into it.
  int slot = GetSlotOfPaperId(paperId, context);
  ULONG_PTR width = 0;
  ULONG_PTR length = 0;
  if (kind == kSpecialSizeStored) {
    // For the custom print paper, the current custom size is stored into its slot first, so the
    // record read next reflects the size in use now.
    if (paperId == kPaperCustomPrint) {
      StoreCustomPaperSlot(context, paperId, slot);
      SlotRecordSize(context, slot, &width, &length);
    } else {
      // Loading must come before FreeSizeItems, since that only reads the two items the load
      // fills.
      LoadFreeSizeEntry(context, slot);
      FreeSizeItems(context, &width, &length);
    }
    // The stored kind is never rotated, whatever kItemOrientation holds.
    PutPaperSize(size, DotsToTenthMmUp(width), DotsToTenthMmUp(length), false);
    return 1;
  }
  uint32_t fields = static_cast<uint32_t>(GetItemValue(context, kItemFields));
  // Only the low 16 bits are kept, the width of the DEVMODE paper field.
  uint32_t dmPaper = static_cast<uint16_t>(GetItemValue(context, kItemPaperSize));
  // The slot path runs only when DM_PAPERSIZE is among the DEVMODE fields and the paper is not the
  // custom code, for example a standard paper id with the flag set.
  if ((fields & DM_PAPERSIZE) != 0 && dmPaper != kPaperCustom) {
    StoreCustomPaperSlot(context, paperId, slot);
    LoadFreeSizeEntry(context, slot);
    FreeSizeItems(context, &width, &length);
  } else if (GetItemValue(context, kItemFreeShortOver) == kOverSizeOn) {
    StoreCustomPaperSlot(context, paperId, slot);
    SlotRecordSize(context, slot, &width, &length);
  } else {
    // Here neither switch applies, so the DEVMODE width and length are passed on unconverted and
    // unturned, as DEVMODE already keeps them in tenths of a millimetre.
    PutPaperSize(size, static_cast<LONG>(GetItemValue(context, kItemPaperWidth)),
            static_cast<LONG>(GetItemValue(context, kItemPaperLength)), false);
    return 1;
  }
  // Only the two slot paths reach this point, so only they are turned for landscape.
  bool landscape = GetItemValue(context, kItemOrientation) == kLandscape;
  PutPaperSize(size, DotsToTenthMmUp(width), DotsToTenthMmUp(length), landscape);
  return 1;
}

int GetUserSlotPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId) {
  if (context == nullptr || size == nullptr) return 0;
  if (paperId == kPaperCustomPrint) {
    // The custom print paper reads no slot and leaves items 937 and 938 untouched.
    PutPaperSize(size, 0, 0, false);
    return 1;
  }
  // The slot's entry is loaded into items 937 and 938 before they are read.
  LoadFreeSizeEntry(context, GetSlotOfPaperId(paperId, context));
  ULONG_PTR width = 0;
  ULONG_PTR length = 0;
  FreeSizeItems(context, &width, &length);
  PutPaperSize(size, DotsToTenthMmUp(width), DotsToTenthMmUp(length), false);
  return 1;
}

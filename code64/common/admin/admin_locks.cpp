// The administrator's locked values and the locked default image.
#include "admin/admin_locks.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "system/printer_data.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "admin/user_functions.h"
#include "files/settings_file_items.h"
#include "context/model_functions.h"
#include "modules/module_list.h"
#include "system/lock_bits.h"

namespace {

// The text buffer of the locked texts (wide characters).
constexpr uint32_t kTextBufferBytes = 520;

// Stores a locked wide text into its ANSI item, cut so that the item keeps
// its terminator.
void SetLockedText(SettingsContext* context, uint16_t id, WCHAR* text) {
  SettingItem* row = FindItem(context, id);
  if (row == nullptr) return;
  uint32_t size = ItemSize(row->typeWord);
  if (size == 0) return;
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  if (length > size - 1) text[size - 1] = 0;
  SetItemString(context, row, text);
}

// Reads one locked value into its item: false when printer data lacks it
// (the item keeps its value).
bool ApplyLockedValue(HANDLE printer, SettingsContext* context, const LockedValue& value, WCHAR* text) {
  if (value.text) {
    std::memset(text, 0, kTextBufferBytes);
    if (!ReadPrinterData(printer, text, kLockedTextBytes, value.name)) return false;
    SetLockedText(context, value.item, text);
    return true;
  }
  uint32_t number = 0;
  if (!ReadPrinterData(printer, &number, sizeof number, value.name)) return false;
  SetItemValue(context, value.item, number);
  return true;
}

// Applies a run of locked values; a missing one is skipped so that the
// values after it still hold. False when any was missing.
bool ApplyLockedValues(HANDLE printer, SettingsContext* context, const LockedValue* values, int count, WCHAR* text) {
  bool all = true;
  for (int i = 0; i < count; ++i) {
    if (!ApplyLockedValue(printer, context, values[i], text)) all = false;
  }
  return all;
}

// Ids of the secret items that never go into "LockDefaultData".
bool IsSecretItem(const SettingItem* row) {
  return IsNotPasswordItem(row) == 0 || IsNotAuthenticationCheckItem(row) == 0;
}

// Zeroes in `copy` the bytes that the item takes at `offset`, when they
// lie inside the image.
void ZeroItemBytes(BYTE* copy, uint32_t size, size_t offset, const SettingItem* row) {
  uint32_t bytes = ItemSize(row->typeWord);
  if (bytes == 0 || offset >= size || bytes > size - offset) return;
  std::memset(copy + offset, 0, bytes);
}

// The item's offset in an image of the standard layout (the DEVMODE, then
// data blocks 2 and 3): false for an item outside its block.
bool StandardItemOffset(const SettingItem* row, size_t* offset) {
  uint32_t block = ItemBlock(row->typeWord);
  size_t start = 0;
  switch (block) {
    case 1: start = 0; break;
    case 2: start = GetDevmodeSize(); break;
    case 3: start = static_cast<size_t>(GetDevmodeSize()) + GetDataBlock2Size(); break;
    default: return false;
  }
  if (static_cast<uint64_t>(row->offset) + ItemSize(row->typeWord) > GetDataBlockSize(block)) return false;
  *offset = start + row->offset;
  return true;
}

}  // namespace

const LockedValue kHeaderFooterLockedValues[kHeaderFooterLockedValueCount] = {
    {u"LockHFChoiceDateData", kItemHFFuncSelectDate, false},
    {u"LockHFChoiceDatePosData", kItemHFDatePosi, false},
    {u"LockHFChoiceDateFormData", kItemHFDateForm, false},
    {u"LockHFChoicePageData", kItemHFFuncSelectPage, false},
    {u"LockHFChoicePageFormData", kItemHFPageForm, false},
    {u"LockHFChoiceStrData", kItemHFFuncSelectString, false},
    {u"LockHFChoiceStrPosData", kItemHFStrPosi, false},
    {u"LockHFChoiceStrFormData", kItemHFStrForm, false},
    {u"LockHFChoiceStrStringData", kItemHFString, true},
    {u"LockHFChoiceFontData", kItemHFFont, false},
    {u"LockHFChoiceFontDataName", kItemHFFontName, true},
    {u"LockHFChoiceSizeData", kItemHFFontPoint, false},
};

uint16_t GetLockedColorItem() { return HasModelFunction(kModelFunctionXdmColor) ? kItemXdmColor : kItemColor; }

int ApplyAdministratorLocks(HANDLE printer, SettingsContext* context) {
  if (context == nullptr) return 0;
  ScopedMem buffer(AllocZero(kTextBufferBytes));
  if (buffer.get() == nullptr) return 0;
  auto* text = static_cast<WCHAR*>(buffer.get());

  // A missing value is skipped rather than ending the whole pass: every
  // other lock is independent and must still be enforced.
  bool all = true;
  auto apply = [&](const LockedValue* values, int count) {
    if (!ApplyLockedValues(printer, context, values, count, text)) all = false;
  };
  if (IsTrayLocked(context)) {
    const LockedValue values[] = {{u"LockTrayData", kItemSelectedTray, false}};
    apply(values, 1);
  }
  if (IsMediaLocked(context)) {
    const LockedValue values[] = {{u"LockMediaData", kItemMediaType, false}};
    apply(values, 1);
  }
  if (IsPrintMethodLocked(context)) {
    uint32_t method = 0;
    if (ReadPrinterData(printer, &method, sizeof method, u"LockPrnMethodData")) {
      SetItemValue(context, kItemPrnMethod, method);
      SetItemValue(context, kItemLockPrnMethod, method);
    } else {
      all = false;
    }
  }
  if (IsColorLocked(context)) {
    const LockedValue values[] = {{u"LockColorData", GetLockedColorItem(), false}};
    apply(values, 1);
  }
  if (IsNupLocked(context)) {
    SetItemValue(context, kItemNupOn, 1);
    const LockedValue values[] = {{u"LockNUPPOSTKindData", kItemNupPostKind, false},
                                  {u"LockNUPTypeData", kItemNupType, false}};
    apply(values, 2);
  }
  if (IsDuplexLocked(context)) {
    SetItemValue(context, kItemDuplexOn, 1);
    const LockedValue values[] = {{u"LockDuplexTypeData", kItemDuplexType, false}};
    apply(values, 1);
  }
  if (IsResolutionLocked(context)) {
    SetItemValue(context, kItemDstResolutionBoth, GetItemValue(context, kItemLockDstResolutionBoth));
  }
  if (IsHeaderFooterLocked(context)) {
    SetItemValue(context, kItemFuncSelectMargin, 1);
    apply(kHeaderFooterLockedValues, kHeaderFooterLockedValueCount);
  }
  BroadcastModuleEvent(context, kEventLocksApplied);
  return all ? 1 : 0;
}

int ReadLockDefaultData(HANDLE printer, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->shadowCopy == nullptr) return 0;
  return ReadPrinterData(printer, context->work->shadowCopy, GetSettingsImageSize(), u"LockDefaultData") ? 1 : 0;
}

int LoadAdminStoredData(HANDLE printer, SettingsContext* context, int userFunctions) {
  if (IsDefaultLocked(context) != 0) ReadLockDefaultData(printer, context);
  if (userFunctions > 0) {
    ReadUserInfoFile(context);
    ApplyDriverSettingsSwitch(context);
  }
  return 1;
}

int WriteLockDefaultData(HANDLE printer, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->shadowCopy == nullptr) return 0;
  if (context->items == nullptr) return 0;
  uint32_t size = GetSettingsImageSize();
  ScopedMem copy(AllocZero(size));
  if (copy.get() == nullptr) return 0;
  auto* image = static_cast<BYTE*>(copy.get());
  const BYTE* shadow = context->work->shadowCopy;
  std::memcpy(image, shadow, size);
  // Printer data is readable by every user of the printer: the passwords
  // and authentication secrets of the locked image are stored as zeros.
  // They are found by the image's own block starts and by the standard
  // layout, so that a shadow copy with damaged starts keeps no secret.
  for (uint16_t i = 0; i < context->items->count; ++i) {
    const SettingItem* row = &context->items->rows[i];
    if (!IsSecretItem(row)) continue;
    const BYTE* own = GetShadowItemAddress(context, row);
    if (own != nullptr) ZeroItemBytes(image, size, static_cast<size_t>(own - shadow), row);
    size_t standard = 0;
    if (StandardItemOffset(row, &standard)) ZeroItemBytes(image, size, standard, row);
  }
  return WritePrinterDataBinary(printer, image, size, u"LockDefaultData") ? 1 : 0;
}

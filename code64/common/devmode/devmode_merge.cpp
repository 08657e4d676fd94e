// Merging the public fields of an incoming DEVMODE into the settings. The
// target is always the context's own image, so every field written is an
// item write with its change marks; the source is only read.
#include "devmode/devmode_merge.h"

#include <cstddef>

#include "context/context.h"
#include "context/model.h"
#include "description/description_layout.h"
#include "description/description_papers.h"
#include "description/description_query.h"
#include "description/description_ranges.h"
#include "description/description_resolutions.h"
#include "devmode/field_rules.h"
#include "devmode/item_defaults.h"
#include "devmode/resolution_fit.h"
#include "items/snapshots.h"
#include "files/settings_lists.h"
#include "rules/command_values.h"
#include "devmode/value_validation.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/units.h"
#include "modules/module_list.h"
#include "win/spool.h"

namespace {

// A custom size is marked by both size bits together.
constexpr uint32_t kSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;

// Fall-back values of refused fields.
constexpr int32_t kFullScale = 100;
// Fixed bounds used only when the item has no active numeric node with a range.
constexpr int32_t kScaleMin = 1;
constexpr int32_t kScaleMax = 1000;
constexpr int32_t kCopiesDefault = 1;
constexpr int32_t kCopiesMin = 1;
constexpr int32_t kCopiesMax = 999;
constexpr uint32_t kMediaTypeDefault = 1;
constexpr uint32_t kDuplexDefault = 1;
constexpr uint32_t kColorDefault = 2;
constexpr uint32_t kTTOptionDefault = 3;
constexpr uint32_t kIcmMethodDefault = 1;
constexpr uint32_t kIcmIntentDefault = 1;
constexpr uint32_t kDitherTypeDefault = 1;
// The quality fall-back is a dpi value, written to item 14.
constexpr uint32_t kQualityDefault = 600;

// Request flags of the print-quality merge.
constexpr uint32_t kRequestFromUi = 0x4;
// These bits are tested in the context work's applyFlags.
constexpr uint32_t kRequestApplyToo = 0x2000000;
constexpr uint32_t kRequestSettingsFile = 0x10000000;

// Item 179 values that name a user macro: quality entries 0-7, and 160
// (entry 128).
constexpr uint32_t kUserMacroFirst = 32;
// Values 32 to 39 become quality indexes 0 to 7 by subtracting 32, and 160 becomes index 128.
constexpr uint32_t kUserMacroLast = 39;
constexpr uint32_t kUserMacroExtra = 160;

// Characters of dmFormName; the item keeps one for its terminator.
constexpr size_t kFormNameChars = 32;

// The global model record is read here, not the context's.
uint32_t Model(int field) { return ModelNumber(GetModelRecord(), field); }

uint32_t Item(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }
// The low 16 bits are sign-extended, so a stored 0xFFFF reads as -1.
int32_t ShortItem(SettingsContext* context, uint16_t id) { return static_cast<int16_t>(Item(context, id)); }

// The value is cut to 16 bits, so -1 is stored as 0xFFFF; it is read back with ShortItem.
void PutShort(SettingsContext* context, uint16_t id, int32_t value) {
  SetItemValue(context, id, static_cast<uint16_t>(value));
}

uint32_t Fields(SettingsContext* context) { return Item(context, kItemFields); }
// Each change is a read-modify-write of the fields item, and so an item write of its own.
void SetFieldBits(SettingsContext* context, uint32_t bits) { SetItemValue(context, kItemFields, Fields(context) | bits); }
void ClearFieldBits(SettingsContext* context, uint32_t bits) {
  SetItemValue(context, kItemFields, Fields(context) & ~bits);
}

// Without work state every request bit reads as clear.
uint32_t RequestFlags(const SettingsContext* context) { return context->work != nullptr ? context->work->applyFlags : 0; }

// Public fields of the source DEVMODE.
uint32_t SourceFields(const BYTE* source) { return LoadU32(source, offsetof(DEVMODEW, dmFields)); }
int32_t SourceShort(const BYTE* source, size_t offset) { return LoadI16(source, offset); }

// The public fields copied as they stand when their bit is set.
struct CopiedField {
  uint16_t id;
  uint32_t bit;
  size_t offset;
  // Marks a 16-bit DEVMODE field; false marks a 32-bit one.
  bool isShort;
};

// Every marked field is copied unchecked, in this order; the later steps validate and correct
// them.
constexpr CopiedField kCopiedFields[] = {
    {kItemOrientation, DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation), true},
    {kItemPaperSize, DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperSize), true},
    {kItemPaperLength, DM_PAPERLENGTH, offsetof(DEVMODEW, dmPaperLength), true},
    {kItemPaperWidth, DM_PAPERWIDTH, offsetof(DEVMODEW, dmPaperWidth), true},
    {kItemScale, DM_SCALE, offsetof(DEVMODEW, dmScale), true},
    {kItemCopies, DM_COPIES, offsetof(DEVMODEW, dmCopies), true},
    {kItemSelectedTray, DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource), true},
    {kItemPrintQuality, DM_PRINTQUALITY, offsetof(DEVMODEW, dmPrintQuality), true},
    {kItemColor, DM_COLOR, offsetof(DEVMODEW, dmColor), true},
    {kItemDuplex, DM_DUPLEX, offsetof(DEVMODEW, dmDuplex), true},
    {kItemYResolution, DM_YRESOLUTION, offsetof(DEVMODEW, dmYResolution), true},
    {kItemTTOption, DM_TTOPTION, offsetof(DEVMODEW, dmTTOption), true},
    {kItemCollate, DM_COLLATE, offsetof(DEVMODEW, dmCollate), true},
    {kItemIcmMethod, DM_ICMMETHOD, offsetof(DEVMODEW, dmICMMethod), false},
    {kItemIcmIntent, DM_ICMINTENT, offsetof(DEVMODEW, dmICMIntent), false},
    {kItemDmMediaType, DM_MEDIATYPE, offsetof(DEVMODEW, dmMediaType), false},
    {kItemDmDitherType, DM_DITHERTYPE, offsetof(DEVMODEW, dmDitherType), false},
};

// Step 1: the marked fields as they stand.
void CopyMarkedFields(const BYTE* source, uint32_t fields, SettingsContext* context) {
  for (const CopiedField& field : kCopiedFields) {
    // An unmarked field leaves its item as it was.
    if ((fields & field.bit) == 0) continue;
    // Short fields are read unsigned, so a dmPaperLength of -1 is stored as 0xFFFF and read back
    // as -1 by ShortItem.
    ULONG_PTR value = field.isShort ? LoadU16(source, field.offset) : LoadU32(source, field.offset);
    SetItemValue(context, field.id, value);
  }
}

// The description default of the item when the model has a node for it,
// else the model's default.
void PutDefault(SettingsContext* context, uint16_t id, uint32_t modelDefault) {
  SettingItem* row = FindItem(context, id);
  // The row must exist and the model must have an active node for the item; otherwise the model
  // default is written directly.
  if (row != nullptr && FindActiveItemNode(id, context) != nullptr) {
    ResetItemToDefault(context, row);
  } else {
    SetItemValue(context, id, modelDefault);
  }
}

// The numeric range of the item's active "Numeric" node, else the fixed
// one.
void NumericRange(SettingsContext* context, uint16_t id, int32_t* minimum, int32_t* maximum) {
  const uint8_t* node = FindActiveItemNode(id, context);
  int32_t low = 0;
  int32_t high = 0;
  // The bounds are replaced only for a numeric node whose range query returns 1; otherwise the
  // caller's fixed bounds stay.
  if (node != nullptr && BaseType(GetNodeRawUiType(node)) == kUiNumeric && GetNodeNumericRange(node, &low, &high) == 1) {
    *minimum = low;
    *maximum = high;
  }
}

int32_t ValueInRangeOr(SettingsContext* context, uint16_t id, int32_t value, int32_t minimum, int32_t maximum,
                       int32_t fallback) {
  NumericRange(context, id, &minimum, &maximum);
  // Both bounds are inclusive; for example, a scale of 0 against the fixed 1 to 1000 gives 100.
  return value >= minimum && value <= maximum ? value : fallback;
}

// A field kept when valid, else its default; the bit set.
void KeepOrDefault(SettingsContext* context, uint16_t id, int (*valid)(ULONG_PTR, SettingsContext*), uint32_t fallback,
                   uint32_t bit) {
  // The bit is set whether or not the value was replaced.
  if (valid(GetItemValue(context, id), context) != 1) SetItemValue(context, id, fallback);
  SetFieldBits(context, bit);
}

// A field and its bit kept when valid, else its default without the bit.
void KeepWithBitOrDefault(SettingsContext* context, uint16_t id, int (*valid)(ULONG_PTR, SettingsContext*),
                          uint32_t fallback, uint32_t bit) {
  // Unlike KeepOrDefault, a refused value also loses its bit.
  if (valid(GetItemValue(context, id), context) == 1) {
    SetFieldBits(context, bit);
  } else {
    SetItemValue(context, id, fallback);
    ClearFieldBits(context, bit);
  }
}

}  // namespace

// The description's size of the current paper (landscape turned) into the
// DEVMODE sizes.
void TakeDescriptionPaperSize(SettingsContext* context) {
  SIZE size = {};
  // The sizes are left alone unless the query returns 1.
  if (GetPaperSize(context, &size, 0) != 1) return;
  // The height goes to the length item and the width to the width item.
  PutShort(context, kItemPaperLength, size.cy);
  PutShort(context, kItemPaperWidth, size.cx);
}

void TakeCustomSizeFields(const BYTE* source, SettingsContext* context) {
  // The source's values are stored as signed shorts without validation.
  PutShort(context, kItemPaperSize, SourceShort(source, offsetof(DEVMODEW, dmPaperSize)));
  PutShort(context, kItemPaperLength, SourceShort(source, offsetof(DEVMODEW, dmPaperLength)));
  PutShort(context, kItemPaperWidth, SourceShort(source, offsetof(DEVMODEW, dmPaperWidth)));
  SetFieldBits(context, kSizeBits);
  // DM_PAPERSIZE is marked alongside a custom size only when that item is nonzero.
  if (GetItemValue(context, kItemHidden2Func24) != 0) {
    SetFieldBits(context, DM_PAPERSIZE);
  } else {
    ClearFieldBits(context, DM_PAPERSIZE);
  }
}

void SetCustomSizeItems(SettingsContext* context) {
  auto length = static_cast<uint32_t>(ShortItem(context, kItemPaperLength));
  auto width = static_cast<uint32_t>(ShortItem(context, kItemPaperWidth));
  // The sizes are converted from 0.1 mm to device units at kInternalDpi.
  SetItemValue(context, kItemPaperFreeSizeLength, UserToDeviceUnits(kUnitTenthMm, length, kInternalDpi));
  SetItemValue(context, kItemPaperFreeSizeWidth, UserToDeviceUnits(kUnitTenthMm, width, kInternalDpi));
}

void PublishCustomSize(BYTE* target, SettingsContext* context) {
  BYTE* image = target;
  // The modules get the address of a local copy of `target`, so the context's image pointer stays
  // as it is. The custom-size items are filled afterwards, so they reflect any size a module
  // changed.
  BroadcastModuleNotify(context, kNotifyCustomPaperTaken, &image);
  SetCustomSizeItems(context);
}

namespace {

// Step 5, custom size: the source's size and number; the modules may
// change the sizes, which then go to the custom-size items in 1/1200 inch.
void TakeCustomSize(BYTE* target, const BYTE* source, SettingsContext* context) {
  TakeCustomSizeFields(source, context);
  PublishCustomSize(target, context);
}

// Step 5, a user paper size: its slot's size in 0.1 mm, or under the
// over-size switch only the number.
void TakeUserPaper(SettingsContext* context, uint32_t paper) {
  // The paper number is stored even when its size is left out.
  PutShort(context, kItemPaperSize, static_cast<int32_t>(paper));
  // Under the over-size switch neither size is filled, and the sizes are unmarked.
  if (GetItemValue(context, kItemFreeShortOver) == 1) {
    ClearFieldBits(context, kSizeBits);
    return;
  }
  // The free-size list must be loaded before the slot lookup.
  LoadFreeSizeList(context);
  int slot = GetSlotOfPaperId(paper, context);
  // Only the two custom paper ids record their slot.
  if (paper == kPaperCustom || paper == kPaperCustomPrint) StoreCustomPaperSlot(context, paper, slot);
  int32_t width = 0;
  int32_t length = 0;
  ReadUserPaperSlotSize(context, slot, &width, &length);
  // A negative slot size is clamped to 0 before conversion.
  auto widthTenths = DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(width > 0 ? width : 0), kInternalDpi);
  auto lengthTenths = DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(length > 0 ? length : 0), kInternalDpi);
  PutShort(context, kItemPaperWidth, static_cast<int32_t>(widthTenths));
  PutShort(context, kItemPaperLength, static_cast<int32_t>(lengthTenths));
  SetFieldBits(context, kSizeBits);
}

// A positive custom size marked by both size bits and no DM_PAPERSIZE.
bool HoldsCustomSize(SettingsContext* context, uint32_t fields) {
  // Reads the current items, while MergeDevmodePaper's own custom test reads the source.
  return (fields & kSizeBits) == kSizeBits && (fields & DM_PAPERSIZE) == 0 &&
         ShortItem(context, kItemPaperLength) > 0 && ShortItem(context, kItemPaperWidth) > 0;
}

// Step 5, DM_ORIENTATION alone: a standard paper's size follows the new
// orientation.
void TurnPaperSize(SettingsContext* context) {
  uint32_t fields = Fields(context);
  if (HoldsCustomSize(context, fields)) return;
  // A user or special paper, or one not marked by DM_PAPERSIZE, keeps its sizes.
  if ((fields & DM_PAPERSIZE) == 0 || IsUserOrSpecialPaper(Item(context, kItemPaperSize))) return;
  TakeDescriptionPaperSize(context);
}

}  // namespace

void TakeDevmodePaperSize(const BYTE* source, SettingsContext* context) {
  // The number is sign-extended, and `value` is its 16-bit unsigned form: -1 becomes 65535.
  int32_t paper = SourceShort(source, offsetof(DEVMODEW, dmPaperSize));
  auto value = static_cast<uint32_t>(static_cast<uint16_t>(paper));
  // Three cases: a user or special paper, a valid standard paper, or an invalid one that falls
  // back to the default.
  if (IsUserOrSpecialPaper(value)) {
    TakeUserPaper(context, value);
  } else if (IsPaperSizeValid(value, context) == 1) {
    PutShort(context, kItemPaperSize, paper);
    ClearFieldBits(context, kSizeBits);
    // A standard paper's sizes are unmarked, and the description's size is filled in unless the
    // over-size switch is on.
    if (GetItemValue(context, kItemFreeShortOver) != 1) TakeDescriptionPaperSize(context);
  } else {
    // An invalid paper takes the default with its sizes unmarked.
    PutDefault(context, kItemPaperSize, Model(kModelPaperSize));
    ClearFieldBits(context, kSizeBits);
  }
  // Every path leaves DM_PAPERSIZE set.
  SetFieldBits(context, DM_PAPERSIZE);
}

void TakeDevmodeFormName(const BYTE* source, SettingsContext* context) {
  SettingItem* row = FindItem(context, kItemFormName);
  size_t offset = offsetof(DEVMODEW, dmFormName);
  // An empty source name empties the item and clears the bit.
  if (LoadU16(source, offset) == 0) {
    SetItemValue(context, kItemFormName, 0);
    ClearFieldBits(context, DM_FORMNAME);
    return;
  }
  // A name is taken only when the item already holds a non-empty name; otherwise only the bit is
  // cleared.
  if (row == nullptr || GetItemAddress(context, row) == nullptr || LoadU16(GetItemAddress(context, row), 0) == 0) {
    ClearFieldBits(context, DM_FORMNAME);
    return;
  }
  // 33 zeroed characters with 32 copied, so an unterminated source name still ends in a
  // terminator.
  WCHAR name[kFormNameChars + 1] = {};
  for (size_t i = 0; i < kFormNameChars; ++i) name[i] = LoadU16(source, offset + i * sizeof(WCHAR));
  SetItemString(context, row, name);
  SetFieldBits(context, DM_FORMNAME);
}

void MergeDevmodePaper(BYTE* target, BYTE* source, uint32_t fields, SettingsContext* context) {
  // A custom size also needs both source sizes to be positive.
  bool custom = (fields & kSizeBits) == kSizeBits && (fields & DM_PAPERSIZE) == 0 &&
                SourceShort(source, offsetof(DEVMODEW, dmPaperWidth)) > 0 &&
                SourceShort(source, offsetof(DEVMODEW, dmPaperLength)) > 0;
  // Only the first matching case runs: custom size, then paper number, then orientation, then form
  // name. A form name is used only when none of the others applies.
  if (custom) {
    TakeCustomSize(target, source, context);
  } else if ((fields & DM_PAPERSIZE) != 0) {
    TakeDevmodePaperSize(source, context);
  } else if ((fields & DM_ORIENTATION) != 0) {
    TurnPaperSize(context);
  } else if ((fields & DM_FORMNAME) != 0) {
    TakeDevmodeFormName(source, context);
  }
}

namespace {

// Step 11: collation only where the sort type offers a choice.
void MergeCollate(const BYTE* source, uint32_t fields, SettingsContext* context) {
  // Collation starts cleared and off, and stays so when the sort type offers no choice.
  ClearFieldBits(context, DM_COLLATE);
  SetItemValue(context, kItemCollate, 0);
  if (!HasSortTypeChoices(context)) return;
  SetFieldBits(context, DM_COLLATE);
  uint32_t collate = 0;
  if ((fields & DM_COLLATE) != 0) {
    // Only exactly 1 turns collation on; any other source value turns it off.
    collate = SourceShort(source, offsetof(DEVMODEW, dmCollate)) == 1 ? 1 : 0;
  } else {
    // Without a marked source field, the sort item decides.
    collate = GetItemValue(context, kItemSortOn) != 0 ? 1 : 0;
  }
  SetItemValue(context, kItemCollate, collate);
}

// 1 or 5 from the item's check: the item accepts the value.
bool Accepts(SettingsContext* context, SettingItem* row, uint16_t id, ULONG_PTR value) {
  int check = CheckItemValueById(row, id, value, context);
  // Only check results 1 and 5 count as accepted.
  return check == kCheckAllowed || check == kCheckSecondCondition;
}

// Notification 32 for the item's row: the value the record holds after
// the offer.
uint32_t AskQualityModules(BYTE* target, SettingsContext* context, SettingItem* row, uint32_t value) {
  // Modules may rewrite the record's value; whatever it holds after the broadcast is returned.
  QualityNotice notice = {target, row, value};
  BroadcastModuleNotify(context, kNotifyQualityRefused, &notice);
  return static_cast<uint32_t>(notice.value);
}

// Step 4 with item 38 "Numeric": the resolution id item 152 carries for
// the dpi of item 14; the dpi itself when no id of that dpi is accepted.
uint32_t ResolveResolutionId(SettingsContext* context, SettingItem* row) {
  auto dpi = static_cast<uint16_t>(Item(context, kItemPrintQuality));
  auto current = static_cast<uint16_t>(Item(context, kItemDstResolutionBoth));
  // With a user macro active, the current id is kept when its x dpi equals item 14.
  if (GetItemValue(context, kItemUseUserMacro) == 1) {
    const ResolutionEntry* entry = FindResolutionById(current);
    if (entry != nullptr && entry->xDpi == dpi) return current;
  }
  uint16_t id = FindResolutionIdByX(dpi);
  while (id != 0 && !Accepts(context, row, kItemDstResolutionBoth, id)) id = FindNextResolutionIdByX(dpi, id);
  return id != 0 ? id : dpi;
}

bool IsUserMacroValue(uint32_t value) {
  return (value >= kUserMacroFirst && value <= kUserMacroLast) || value == kUserMacroExtra;
}

// Step 6: the resolution of the selected user macro, read in a snapshot
// that is put back, so that only item 14 can change.
void ProbeUserMacroResolution(SettingsContext* context) {
  uint32_t flags = RequestFlags(context);
  if (GetItemValue(context, kItemUseUserMacro) != 1) return;
  // Both the apply-too and from-UI bits are required.
  if ((flags & kRequestApplyToo) == 0 || (flags & kRequestFromUi) == 0) return;
  uint32_t macro = Item(context, kItemUserPrintMacro);
  if (!IsUserMacroValue(macro)) return;
  PushSettingsSnapshot(context);
  LoadQualityByIndex(context, static_cast<int>(macro - kUserMacroFirst));
  ULONG_PTR resolution = GetItemValue(context, kItemDstResolutionW);
  PopSettingsSnapshot(context, 1);
  // Item 14 is compared at 16 bits and written only when it differs.
  if (static_cast<uint16_t>(resolution) != static_cast<uint16_t>(Item(context, kItemPrintQuality))) {
    SetItemValue(context, kItemPrintQuality, static_cast<uint16_t>(resolution));
  }
}

}  // namespace

void MergeDevmodeIntoItems(BYTE* target, BYTE* source, SettingsContext* context) {
  // The ordinary merge uses the standard paper step.
  MergeDevmodeIntoItemsWith(target, source, context, MergeDevmodePaper);
}

void MergeDevmodeIntoItemsWith(BYTE* target, BYTE* source, SettingsContext* context, DevmodePaperMerge paperStep) {
  if (paperStep == nullptr) return;
  // The merge writes only into the context's own image; any other target is ignored.
  if (target == nullptr || source == nullptr || context == nullptr || target != context->image) return;
  // `fields` is a local copy; later steps change it without touching the source or the fields
  // item.
  uint32_t fields = SourceFields(source);
  // Step 1.
  CopyMarkedFields(source, fields, context);
  // Steps 2 and 3.
  if ((fields & DM_DEFAULTSOURCE) != 0) {
    // The tray copied in step 1 is checked here; an invalid one takes the default, and the bit is
    // set either way.
    if (IsDefaultSourceValid(GetItemValue(context, kItemSelectedTray), context) != 1) {
      PutDefault(context, kItemSelectedTray, Model(kModelDefaultSource));
    }
    SetFieldBits(context, DM_DEFAULTSOURCE);
  }
  if ((fields & DM_ORIENTATION) != 0) {
    if (IsOrientationValid(GetItemValue(context, kItemOrientation), context) != 1) {
      PutDefault(context, kItemOrientation, Model(kModelOrientation));
    }
    SetFieldBits(context, DM_ORIENTATION);
  }
  // Step 4.
  if (SourceShort(source, offsetof(DEVMODEW, dmPaperSize)) == DMPAPER_USER) {
    fields = (fields | kSizeBits) & ~DM_PAPERSIZE;
  }
  // The over-size switch is applied after the DMPAPER_USER rule, so it wins and sends the paper
  // through the paper-number path.
  if (GetItemValue(context, kItemFreeShortOver) == 1) fields = (fields & ~kSizeBits) | DM_PAPERSIZE;
  // Step 5.
  paperStep(target, source, fields, context);
  // Step 6: the scale is taken but never marked.
  if ((fields & DM_SCALE) != 0) {
    int32_t scale = SourceShort(source, offsetof(DEVMODEW, dmScale));
    PutShort(context, kItemScale, ValueInRangeOr(context, kItemScale, scale, kScaleMin, kScaleMax, kFullScale));
  }
  // The scale bit is cleared even when the source did not mark it.
  ClearFieldBits(context, DM_SCALE);
  // Step 7.
  if ((fields & DM_COPIES) != 0) {
    int32_t copies = SourceShort(source, offsetof(DEVMODEW, dmCopies));
    // For example, a copy count of 0 under the fixed range becomes 1.
    PutShort(context, kItemCopies, ValueInRangeOr(context, kItemCopies, copies, kCopiesMin, kCopiesMax, kCopiesDefault));
    SetFieldBits(context, DM_COPIES);
  }
  // Step 8.
  if ((fields & DM_MEDIATYPE) != 0 && IsMediaTypeValid(GetItemValue(context, kItemDmMediaType), context) != 1) {
    SetItemValue(context, kItemDmMediaType, kMediaTypeDefault);
  }
  // Step 9.
  if ((fields & DM_PRINTQUALITY) != 0) MergeDevmodePrintQuality(target, source, context);
  // Step 10.
  SetItemValue(context, kItemYResolution, Item(context, kItemPrintQuality));
  SetFieldBits(context, DM_YRESOLUTION);
  if ((fields & DM_DUPLEX) != 0) KeepOrDefault(context, kItemDuplex, IsDmDuplexValid, kDuplexDefault, DM_DUPLEX);
  if ((fields & DM_COLOR) != 0) KeepOrDefault(context, kItemColor, IsColorValid, kColorDefault, DM_COLOR);
  if ((fields & DM_TTOPTION) != 0) {
    KeepWithBitOrDefault(context, kItemTTOption, IsTTOptionValid, kTTOptionDefault, DM_TTOPTION);
  }
  // Step 11.
  MergeCollate(source, fields, context);
  // Step 12.
  if ((fields & DM_ICMMETHOD) != 0) {
    KeepWithBitOrDefault(context, kItemIcmMethod, IsIcmMethodValid, kIcmMethodDefault, DM_ICMMETHOD);
  }
  if ((fields & DM_ICMINTENT) != 0) {
    KeepWithBitOrDefault(context, kItemIcmIntent, IsIcmIntentValid, kIcmIntentDefault, DM_ICMINTENT);
  }
  if ((fields & DM_DITHERTYPE) != 0) {
    KeepWithBitOrDefault(context, kItemDmDitherType, IsDitherTypeValid, kDitherTypeDefault, DM_DITHERTYPE);
  }
}

void MergeDevmodePrintQuality(BYTE* target, BYTE* source, SettingsContext* context) {
  // Same guard as the full merge, since this step can also be called on its own.
  if (target == nullptr || source == nullptr || context == nullptr || target != context->image) return;
  int32_t quality = SourceShort(source, offsetof(DEVMODEW, dmPrintQuality));
  auto asItem = static_cast<uint16_t>(quality);
  // Steps 1 to 3.
  SettingItem* resolutionRow = FindItem(context, kItemDstResolutionW);
  // A value IsDmresValue recognises takes the quality default rather than being used as a dpi.
  if (IsDmresValue(static_cast<uint32_t>(quality)) == 1) {
    PutDefault(context, kItemPrintQuality, kQualityDefault);
  } else if (IsPrintQualityValid(asItem, context) == 1) {
    SetItemValue(context, kItemPrintQuality, asItem);
  } else if (resolutionRow != nullptr) {
    uint32_t answer = AskQualityModules(target, context, resolutionRow, static_cast<uint32_t>(quality));
    SetItemValue(context, kItemPrintQuality, static_cast<uint16_t>(answer));
  } else {
    SetItemValue(context, kItemPrintQuality, kQualityDefault);
  }
  // Steps 4 and 5.
  const uint8_t* node = FindActiveItemNode(kItemDstResolutionW, context);
  // Resolution ids are used when the resolution item's active node is numeric; otherwise the dpi
  // is checked on the resolution item itself.
  bool byId = node != nullptr && BaseType(GetNodeRawUiType(node)) == kUiNumeric;
  uint16_t id = byId ? kItemDstResolutionBoth : kItemDstResolutionW;
  SettingItem* row = FindItem(context, id);
  if (row != nullptr) {
    uint32_t value = byId ? ResolveResolutionId(context, row) : static_cast<uint16_t>(Item(context, kItemPrintQuality));
    // A refused value goes to the modules. In id mode their answer is mapped back to its x dpi,
    // and an unknown id leaves item 14 as it is.
    if (!Accepts(context, row, id, value)) {
      uint32_t answer = AskQualityModules(target, context, row, value);
      if (byId) {
        const ResolutionEntry* entry = FindResolutionById(static_cast<uint16_t>(answer));
        if (entry != nullptr) SetItemValue(context, kItemPrintQuality, entry->xDpi);
      } else {
        SetItemValue(context, kItemPrintQuality, static_cast<uint16_t>(answer));
      }
    }
  }
  // Step 6.
  ProbeUserMacroResolution(context);
  // Step 7.
  if ((RequestFlags(context) & kRequestSettingsFile) == 0) {
    uint16_t forced = AdjustResolution(context, kFitPrintQuality);
    if (forced != 0) SetItemValue(context, kItemPrintQuality, forced);
  }
  // Step 8.
  SetFieldBits(context, DM_PRINTQUALITY);
}

// The custom paper size module: size-range lookups and the row's
// notifications.
#include "modules/custom_paper.h"

#include <cstddef>
#include <cstring>

#include "context/context.h"
#include "description/description_query.h"
#include "description/description_ranges.h"
#include "files/context_queries.h"
#include "files/settings_lists.h"
#include "items/constant_tables.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/units.h"
#include "modules/feature_modules.h"
#include "items/name_tables.h"
#include "system/lock_bits.h"
#include "system/printer_names.h"
#include "system/system_queries.h"

namespace {


// Dialog of the stored user sizes. GetCustomSizeItems takes its free-size tray and orientation
// items for it, and notification 47 acts only when this dialog closes.
constexpr uint64_t kDialogStoredSizes = 1017;
// Dialog of the custom-size input. Its tray list decides whether the source or the output paper's
// tray and orientation items give the range.
constexpr uint64_t kDialogCustomSize = 1041;

// Three spins and three edits per dimension in the custom-size input. InchItemOfSpin and
// InchItemOfEdit map them to the inch length or width item, and GetCustomSizeRange counts them as
// length or width controls.
constexpr uint16_t kLengthSpins[3] = {2682, 2683, 2684};
constexpr uint16_t kWidthSpins[3] = {2689, 2690, 2691};
constexpr uint16_t kLengthEdits[3] = {2685, 2686, 2687};
constexpr uint16_t kWidthEdits[3] = {2692, 2693, 2694};
// Length and width controls of the stored-sizes dialog. GetCustomSizeRange counts them as size
// controls alongside the spins and edits.
constexpr uint16_t kStoredLengthControls[6] = {2220, 2221, 2392, 2393, 2400, 2401};
constexpr uint16_t kStoredWidthControls[6] = {2224, 2225, 2394, 2395, 2398, 2399};
// The custom size input dialog's tray list.
constexpr uint16_t kInputTrayList = 2697;
// The custom size input dialog's orientation radios: upright, sideways.
constexpr ULONG_PTR kOrientRadios[2] = {2701, 2702};
// The controls whose range notification 51 turns on.
constexpr uint16_t kRangeControls[] = {2220, 2224, 2392, 2394, 2398, 2400, 2682, 2683,
                                       2684, 2689, 2690, 2691};

// Controls of notification 47 and the paper selection each asks for.
constexpr uint16_t kControlSourcePaper = 2017;
// Either output-paper control makes OnStoredSizesClosed reload the output paper size item.
constexpr uint16_t kControlOutputPaper = 2023;
constexpr uint16_t kControlOutputPaper2 = 2053;

// Bits 0-1 of a control's state. FindPaperSizeSpinControl treats a control as shown only when both
// bits are clear.
constexpr uint32_t kControlShownMask = 0x3;

// Codes of PaperSizeModuleNotify. All of these except 46, 47 and 51 are acted on only while the
// inch gate is open.
constexpr uint32_t kNotifyGetValue = 38;
constexpr uint32_t kNotifySetValue = 39;
constexpr uint32_t kNotifyGetValue2 = 40;
constexpr uint32_t kNotifySetFromDevice = 41;
constexpr uint32_t kNotifyNormalize = 42;
constexpr uint32_t kNotifySetFromEdit = 43;
constexpr uint32_t kNotifyRange = 46;
constexpr uint32_t kNotifyStoredSizesClosed = 47;
constexpr uint32_t kNotifyRangeFlag = 51;
constexpr uint32_t kNotifySetFromDevice2 = 55;

// Tray and orientation must match exactly, while the platform column may also name both platforms.
bool RowMatches(const SizeRangeRow& row, int16_t tray, int16_t orientation, int16_t platform) {
  return row.tray == tray && row.orientation == orientation &&
         (row.platform == kSizeRangeBoth || row.platform == platform);
}

// Scans up to the row whose tray is 0, so a caller can restart at row + 1 to reach a later match.
// Null when nothing matches.
const SizeRangeRow* FindRow(const SizeRangeRow* row, int16_t tray, int16_t orientation, int16_t platform) {
  for (; row->tray != 0; ++row) {
    if (RowMatches(*row, tray, orientation, platform)) return row;
  }
  return nullptr;
}

// Step 3 of the lookup: whether a tray-lock entry applies to the tray.
bool IsTrayLockApplied(SettingsContext* context, int16_t tray) {
  // A missing or empty lock table means no lock applies.
  const TrayLockEntry* entry = GetTrayLockTable();
  if (entry == nullptr || entry->optionCode == 0) return false;
  if (IsModelFunction15On(context) == 0) return false;
  SettingItem* trayRow = FindItem(context, kItemSelectedTray);
  if (trayRow == nullptr) return false;
  // The lock state chooses which item is tested. When unlocked, an entry tests its own lock item,
  // and entries with lockItem 0 never apply. When locked, every matching entry tests the
  // small-paper-tray lock item.
  bool locked = IsTrayLocked(context) != 0;
  for (; entry->optionCode != 0; ++entry) {
    // Option codes are turned into tray values through the selected-tray item, so they compare
    // with the tray numbering of the range table.
    if (static_cast<int16_t>(MapOptionToValue(context, trayRow, entry->optionCode)) != tray) continue;
    if (!locked && entry->lockItem != 0 && GetItemValue(context, entry->lockItem) != 0) return true;
    if (locked && GetItemValue(context, kItemLockSmallPaperTray) != 0) return true;
  }
  return false;
}

// The largest whole user unit at or below `maximum`, in 1/1200 inch.
int32_t NarrowMaximum(SettingsContext* context, int32_t maximum) {
  // Converts to user units and back. If the converted-back value lands above the maximum, one user
  // unit lower is used, so the result never exceeds the row's limit.
  int32_t user = GetItemInUserUnits(context, 0, maximum);
  if (SetItemFromUserUnits(context, 0, user) > maximum) return SetItemFromUserUnits(context, 0, user - 1);
  return maximum;
}

// The smallest whole user unit at or above `minimum`, in 1/1200 inch.
int32_t NarrowMinimum(SettingsContext* context, int32_t minimum) {
  // Mirror of NarrowMaximum: when the round trip lands below the minimum, one user unit higher is
  // used.
  int32_t user = GetItemInUserUnits(context, 0, minimum);
  if (SetItemFromUserUnits(context, 0, user) < minimum) return SetItemFromUserUnits(context, 0, user + 1);
  return minimum;
}

// The inch item of a spin control of the custom-size dialog; 0 for others.
uint16_t InchItemOfSpin(uint16_t controlId) {
  if (IsOneOf(controlId, kLengthSpins)) return kItemPaperInchLength;
  if (IsOneOf(controlId, kWidthSpins)) return kItemPaperInchWidth;
  return 0;
}

uint16_t InchItemOfEdit(uint16_t controlId) {
  if (IsOneOf(controlId, kLengthEdits)) return kItemPaperInchLength;
  if (IsOneOf(controlId, kWidthEdits)) return kItemPaperInchWidth;
  return 0;
}

// The inch gate: a user-defined paper in inch units entered as the paper
// size.
bool IsInchGateOpen(SettingsContext* context) {
  // Both conditions must hold. While the gate is closed, PaperSizeModuleNotify ignores the
  // inch-gated codes but still returns 1 for them.
  return IsCustomPaperInInches(context) != 0 && GetItemValue(context, kItemInputFreeSizeType) == 1;
}

// The record's first word is a control, a DEVMODE or a dialog depending on the code. This reading
// is right only for the control codes.
const ControlRecord* RecordControl(const PaperSizeNotifyRecord* record) {
  return reinterpret_cast<const ControlRecord*>(record->target);
}

// DEVMODE fields of the record's image, written through byte copies.
uint16_t ReadDevmodeShort(const BYTE* devmode, size_t offset) {
  // A byte copy reads the field wherever it sits in the image. The field is read as signed 16 bits
  // and then reinterpreted as unsigned.
  int16_t value = 0;
  std::memcpy(&value, devmode + offset, sizeof value);
  return static_cast<uint16_t>(value);
}
void WriteDevmodeShort(BYTE* devmode, size_t offset, uint32_t value) {
  // The value is narrowed to 16 bits before it is copied into the field.
  auto field = static_cast<int16_t>(value);
  std::memcpy(devmode + offset, &field, sizeof field);
}

// One dimension of NormalizeInchPaperSize: the user-unit value, kept inside
// the control's range.
int32_t ClampToControl(SettingsContext* context, const ControlRecord* control, int32_t raw, int32_t user) {
  int32_t rawMax = 0;
  int32_t rawMin = 0;
  int32_t userMin = 0;
  int32_t userMax = 0;
  // If either range is missing, the user value is returned unchanged.
  if (!GetCustomSizeRange(context, control, &rawMax, &rawMin)) return user;
  if (!GetNumericRangeInUserUnits(context, control, &userMin, &userMax)) return user;
  // Clamps to the user maximum only while the raw value lies within the raw maximum, so only an
  // excess that comes from unit conversion is cut. A raw value already outside the range keeps its
  // user value. The minimum is handled the same way.
  if (raw <= rawMax && user > userMax) return userMax;
  if (raw >= rawMin && user < userMin) return userMin;
  return user;
}

// Acts only when the stored-sizes dialog closed with a non-zero result in the work area.
void OnStoredSizesClosed(SettingsContext* context, const PaperSizeNotifyRecord* record) {
  const auto* dialog = reinterpret_cast<const DialogRecord*>(record->target);
  if (dialog == nullptr || dialog->dialogId != kDialogStoredSizes) return;
  if (context->work == nullptr || context->work->dialogResult == 0) return;
  // Every stored free size is copied into its items before the changed control is looked at.
  int count = GetFreeSizeCount(context);
  for (int n = 0; n < count; ++n) ApplyFreeSizeToItems(context, n);
  // The value word holds the description node of the changed item. Its name key finds the control,
  // and only the source or output paper controls reload a user paper.
  const auto* node = reinterpret_cast<const uint8_t*>(record->value);
  if (node == nullptr) return;
  const ControlRecord* control = FindControlByNameKey(context, nullptr, GetNodeNameKey(node));
  if (control == nullptr) return;
  if (control->controlId == kControlSourcePaper) LoadUserPaperOfItem(context, kItemPaperSize);
  if (control->controlId == kControlOutputPaper || control->controlId == kControlOutputPaper2) {
    LoadUserPaperOfItem(context, kItemOutPaperSize);
  }
}

// The codes behind the inch gate.
void OnInchCode(SettingsContext* context, uint32_t code, PaperSizeNotifyRecord* record) {
  // Normalize carries no record, so it is handled before anything reads the record.
  if (code == kNotifyNormalize) {
    NormalizeInchPaperSize(context);
    return;
  }
  // These two codes carry a DEVMODE in the target word. Taking a custom paper reads dmPaperLength
  // and dmPaperWidth (tenths of a millimetre) into the inch items (hundredths of an inch). The
  // other code writes the converse and sets the value word to 1.
  if (code == kNotifyCustomPaperTaken || code == kNotifyPaperSizeToDevmode) {
    auto* devmode = reinterpret_cast<BYTE*>(record->target);
    if (devmode == nullptr) return;
    if (code == kNotifyCustomPaperTaken) {
      SetItemValue(context, kItemPaperInchLength,
                   ConvertTenthMmToHundredthInch(ReadDevmodeShort(devmode, offsetof(DEVMODEW, dmPaperLength))));
      SetItemValue(context, kItemPaperInchWidth,
                   ConvertTenthMmToHundredthInch(ReadDevmodeShort(devmode, offsetof(DEVMODEW, dmPaperWidth))));
      return;
    }
    WriteDevmodeShort(devmode, offsetof(DEVMODEW, dmPaperLength),
                      ConvertHundredthInchToTenthMm(static_cast<uint32_t>(GetItemValue(context, kItemPaperInchLength))));
    WriteDevmodeShort(devmode, offsetof(DEVMODEW, dmPaperWidth),
                      ConvertHundredthInchToTenthMm(static_cast<uint32_t>(GetItemValue(context, kItemPaperInchWidth))));
    record->value = 1;
    return;
  }
  // The remaining codes carry a control. Code 43 maps edits, the others map spins, and any other
  // control is ignored.
  const ControlRecord* control = RecordControl(record);
  if (control == nullptr) return;
  if (code == kNotifySetFromEdit) {
    uint16_t item = InchItemOfEdit(control->controlId);
    if (item != 0) SetItemValue(context, item, static_cast<ULONG_PTR>(record->value));
    return;
  }
  uint16_t item = InchItemOfSpin(control->controlId);
  if (item == 0) return;
  switch (code) {
    case kNotifyGetValue:
    case kNotifyGetValue2:
      record->value = static_cast<int64_t>(GetItemValue(context, item));
      break;
    case kNotifySetValue:
      SetItemValue(context, item, static_cast<ULONG_PTR>(record->value));
      break;
    // The device value is converted from the raw unit to user units before it is stored in the
    // inch item.
    default:  // 41 and 55
      SetItemValue(context, item,
                   static_cast<ULONG_PTR>(GetItemInUserUnits(context, 0, static_cast<int32_t>(record->value))));
      break;
  }
}

}  // namespace

// Finds the driver's model in the model name list and uses its position p. The first table whose
// mask has bit p-1 set is chosen; for example, position 3 selects the first entry with bit 0x4
// set.
const SizeRangeRow* GetModelSizeRangeTable(SettingsContext* context) {
  const ModelSizeRangeEntry* list = GetModelSizeRangeTables();
  if (context == nullptr || list == nullptr || list->table == nullptr || context->model == nullptr) return nullptr;
  const ModelNameList* names = context->model->fields[kModelNameList].list;
  if (names == nullptr || names->rows == nullptr) return nullptr;
  const ModelNameEntry* model = FindModelByName(context, GetDriverName(context));
  if (model == nullptr) return nullptr;
  ptrdiff_t position = model - names->rows;
  // Row 0 of the model list never selects a table; a mask has 16 bits.
  if (position < 1 || position > 16) return nullptr;
  // The list ends at the entry whose table is null.
  for (; list->table != nullptr; ++list) {
    if ((list->modelMask & (1u << (position - 1))) != 0) return list->table;
  }
  return nullptr;
}

// The platform picks the Win9x or NT rows, with the default table used when the model has none.
// When a tray lock applies, the next matching row after the first is used instead, and the lookup
// fails if there is no such row.
int GetPaperSizeLimits(SettingsContext* context, int16_t tray, int16_t orientation, int32_t* maximum,
                       int32_t* minimum, int isLength) {
  if (context == nullptr || maximum == nullptr || minimum == nullptr) return 0;
  const SizeRangeRow* table = GetModelSizeRangeTable(context);
  if (table == nullptr) table = GetDefaultSizeRangeTable();
  int16_t platform = IsWin9x() ? kSizeRangeWin9x : kSizeRangeNt;
  const SizeRangeRow* row = FindRow(table, tray, orientation, platform);
  if (row == nullptr) return 0;
  if (IsTrayLockApplied(context, tray)) {
    row = FindRow(row + 1, tray, orientation, platform);
    if (row == nullptr) return 0;
  }
  // The unit system chooses the metric or inch columns. Both ends are then narrowed so that they
  // fall on whole user units inside the row's range.
  bool metric = IsMetricUnits(context) != 0;
  int32_t high = 0;
  int32_t low = 0;
  if (isLength != 0) {
    high = metric ? row->metricLengthMax : row->inchLengthMax;
    low = metric ? row->metricLengthMin : row->inchLengthMin;
  } else {
    high = metric ? row->metricWidthMax : row->inchWidthMax;
    low = metric ? row->metricWidthMin : row->inchWidthMin;
  }
  *maximum = NarrowMaximum(context, high);
  *minimum = NarrowMinimum(context, low);
  return 1;
}

namespace {

// Whether the custom-size input edits the source paper's size: its tray
// list is bound to the source or the output paper's tray (module commands
// 200 and 201 bind it; the template binds the source's). The range is the
// one of the tray the person chooses there. Without the list in the
// dialog table, item 1049 says which.
bool IsSourceSizeInput(SettingsContext* context) {
  // The binding of the tray list decides. If the list is absent, unbound or bound to another item,
  // a value of 1 in item 1049 means the source.
  const DialogRecord* dialog = FindDialog(context, static_cast<uint16_t>(kDialogCustomSize));
  const ControlRecord* tray = dialog != nullptr ? FindControlByCtrlId(context, dialog, kInputTrayList) : nullptr;
  if (tray != nullptr && tray->item != nullptr) {
    if (tray->item->id == kItemPaperFreeSizeTray) return true;
    if (tray->item->id == kItemPrintFreeSizeTray) return false;
  }
  return GetItemValue(context, kItemInputFreeSizeType) == 1;
}

}  // namespace

// The outs are written only when true is returned.
bool GetCustomSizeItems(SettingsContext* context, uint64_t dialogId, uint16_t* trayItem, uint16_t* orientItem) {
  if (dialogId == kDialogStoredSizes) {
    *trayItem = kItemFreeSizeTray;
    *orientItem = kItemFreeSizeOrient;
    return true;
  }
  if (dialogId == kDialogCustomSize) {
    bool paper = IsSourceSizeInput(context);
    *trayItem = paper ? kItemPaperFreeSizeTray : kItemPrintFreeSizeTray;
    *orientItem = paper ? kItemPaperFreeSizeOrient : kItemPrintFreeSizeOrient;
    return true;
  }
  return false;
}

namespace {

// The tray of a custom size as the range table names trays (the paper
// source's values): a tray list whose options are the paper source's
// options holds their codes, each standing for the source's value.
int16_t CustomSizeTray(SettingsContext* context, uint16_t trayItem) {
  // Without the selected-tray item, the raw stored value is used as the tray.
  ULONG_PTR value = GetItemValue(context, trayItem);
  SettingItem* source = FindItem(context, kItemSelectedTray);
  if (source != nullptr) value = MapOptionToValue(context, source, value);
  return static_cast<int16_t>(value);
}

// The feed orientation of a custom size, 1 (upright) or 2: the input
// dialog's orientation radios store their own ids, the first upright; a
// size whose orientation was never chosen is fed upright, as the user
// sizes are by default.
int16_t CustomSizeOrientation(SettingsContext* context, uint16_t orientItem) {
  // Examples: 2701 or 0 gives 1, and 2702 gives 2. Any other value is passed through unchanged.
  ULONG_PTR value = GetItemValue(context, orientItem);
  if (value == kOrientRadios[0] || value == 0) return 1;
  if (value == kOrientRadios[1]) return 2;
  return static_cast<int16_t>(value);
}

}  // namespace

// Returns 0 for any dialog other than 1017 and 1041, since GetCustomSizeItems fails for them.
int GetCustomSizeLimits(SettingsContext* context, uint64_t dialogId, int isLength, int32_t* maximum,
                        int32_t* minimum) {
  if (context == nullptr) return 0;
  uint16_t trayItem = 0;
  uint16_t orientItem = 0;
  if (!GetCustomSizeItems(context, dialogId, &trayItem, &orientItem)) return 0;
  return GetPaperSizeLimits(context, CustomSizeTray(context, trayItem), CustomSizeOrientation(context, orientItem),
                            maximum, minimum, isLength);
}

// The control id sets decide the dimension, and an id outside all six sets gives 0. The range
// depends on context->dialogId, so the same control can get different ranges in different dialogs.
int GetCustomSizeRange(SettingsContext* context, const ControlRecord* control, int32_t* maximum, int32_t* minimum) {
  if (context == nullptr || control == nullptr) return 0;
  uint16_t id = control->controlId;
  int isLength = 0;
  if (IsOneOf(id, kStoredLengthControls) || IsOneOf(id, kLengthSpins) || IsOneOf(id, kLengthEdits)) {
    isLength = 1;
  } else if (!IsOneOf(id, kStoredWidthControls) && !IsOneOf(id, kWidthSpins) && !IsOneOf(id, kWidthEdits)) {
    return 0;
  }
  return GetCustomSizeLimits(context, context->dialogId, isLength, maximum, minimum);
}

// The outs here are ordered minimum, maximum, while GetCustomSizeRange takes maximum first. The
// call below passes rawMax first for that reason.
int GetNumericRangeInUserUnits(SettingsContext* context, const ControlRecord* control, int32_t* minimum,
                               int32_t* maximum) {
  if (context == nullptr || control == nullptr || minimum == nullptr || maximum == nullptr) return 0;
  // The custom-size range decides by the current dialog and the control.
  int32_t rawMin = 0;
  int32_t rawMax = 0;
  if (GetCustomSizeRange(context, control, &rawMax, &rawMin)) {
    *minimum = GetItemInUserUnits(context, 0, rawMin);
    *maximum = GetItemInUserUnits(context, 0, rawMax);
    return 1;
  }
  // Otherwise the item's own range is converted to user units; a control without an item has no
  // range.
  if (control->item == nullptr) return 0;
  if (!GetItemRange(context, control->item->id, &rawMin, &rawMax)) return 0;
  RangeToUserUnits(context, rawMin, rawMax, minimum, maximum);
  return 1;
}

ControlRecord* FindPaperSizeSpinControl(SettingsContext* context, const DialogRecord* dialog, int isLength) {
  if (context == nullptr || dialog == nullptr) return nullptr;
  // Walks the chosen id array in order, and the first control that is both present and shown wins.
  for (uint16_t id : isLength != 0 ? kLengthSpins : kWidthSpins) {
    ControlRecord* control = FindControlByCtrlId(context, dialog, id);
    if (control != nullptr && (control->state & kControlShownMask) == 0) return control;
  }
  return nullptr;
}

// Takes the user-unit length and width from the free-size items and clamps each to the range of
// its shown spin. An inch item is written only when its value differs.
void NormalizeInchPaperSize(SettingsContext* context) {
  if (context == nullptr) return;
  int32_t length = GetItemInUserUnits(context, kItemPaperFreeSizeLength, 0);
  int32_t width = GetItemInUserUnits(context, kItemPaperFreeSizeWidth, 0);
  const DialogRecord* dialog = FindDialog(context, static_cast<uint16_t>(kDialogCustomSize));
  const ControlRecord* lengthControl = FindPaperSizeSpinControl(context, dialog, 1);
  const ControlRecord* widthControl = FindPaperSizeSpinControl(context, dialog, 0);
  // Both shown spins are required, otherwise nothing changes. A null dialog leaves both lookups
  // null.
  if (lengthControl == nullptr || widthControl == nullptr) return;
  length = ClampToControl(context, lengthControl, static_cast<int32_t>(GetItemValue(context, kItemPaperFreeSizeLength)), length);
  width = ClampToControl(context, widthControl, static_cast<int32_t>(GetItemValue(context, kItemPaperFreeSizeWidth)), width);
  if (static_cast<int32_t>(GetItemValue(context, kItemPaperInchLength)) != length) {
    SetItemValue(context, kItemPaperInchLength, static_cast<ULONG_PTR>(length));
  }
  if (static_cast<int32_t>(GetItemValue(context, kItemPaperInchWidth)) != width) {
    SetItemValue(context, kItemPaperInchWidth, static_cast<ULONG_PTR>(width));
  }
}

int32_t PaperSizeModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void*) {
  auto* record = static_cast<PaperSizeNotifyRecord*>(parameter);
  switch (code) {
    case kNotifyGetValue:
    case kNotifySetValue:
    case kNotifyGetValue2:
    case kNotifySetFromDevice:
    case kNotifyNormalize:
    case kNotifySetFromEdit:
    case kNotifyCustomPaperTaken:
    case kNotifyPaperSizeToDevmode:
    case kNotifySetFromDevice2:
      // Inch-gated codes need a context and a record, except normalize, which needs only the
      // context. Every one of them returns 1 even when it is skipped.
      if (context != nullptr && (record != nullptr || code == kNotifyNormalize) && IsInchGateOpen(context)) {
        OnInchCode(context, code, record);
      }
      return 1;
    // On success the record gets the maximum in its value word, the minimum, and a range flag of
    // 1. Otherwise the record is left as it was.
    case kNotifyRange: {
      if (context == nullptr || record == nullptr) return 1;
      int32_t maximum = 0;
      int32_t minimum = 0;
      if (GetCustomSizeRange(context, RecordControl(record), &maximum, &minimum)) {
        record->value = maximum;
        record->minimum = minimum;
        record->rangeFlag = 1;
      }
      return 1;
    }
    case kNotifyStoredSizesClosed:
      if (context != nullptr && record != nullptr) OnStoredSizesClosed(context, record);
      return 1;
    case kNotifyRangeFlag:
      // Only the controls in kRangeControls get their value set to 1; other records stay
      // untouched.
      if (record != nullptr && RecordControl(record) != nullptr && IsOneOf(RecordControl(record)->controlId, kRangeControls)) {
        record->value = 1;
      }
      return 1;
    // Unhandled codes return 0, while every handled code returns 1.
    default:
      return 0;
  }
}

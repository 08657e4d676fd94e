// The general module: the row's questions and rules.
#include "modules/general_module.h"

#include "context/context.h"
#include "context/library_ops.h"
#include "description/description_query.h"
#include "items/constant_tables.h"
#include "items/items.h"
#include "items/units.h"
#include "modules/color_matching.h"
#include "modules/feature_modules.h"
#include "items/name_tables.h"
#include "items/item_ids.h"

namespace {

// xdmAjstPosVer, xdmAjstPosHor, xdmCutPosAdjst for events 329 to 331.
constexpr uint16_t kAdjustItems[3] = {702, 703, 709};

// Events 329 to 331 pick kAdjustItems by code minus 329, so event 330 clamps item 703.
constexpr uint16_t kEventFirstClamp = 329;
constexpr uint16_t kEventLastClamp = 331;
constexpr uint16_t kEventCopiesChanged = 901;

constexpr uint32_t kNotifyDeviceConfig = 17;
constexpr uint32_t kNotifyDialogDropped = 34;
constexpr uint32_t kNotifyDialogKept = 35;
constexpr uint32_t kNotifyHideEntries = 66;
constexpr uint32_t kNotifyMarkControl = 67;

constexpr uint16_t kJudgeCopiesBelowCycle = 1447;

constexpr uint16_t kDialogEdit = 1003;
// Both lists end at 0, which marks the end for IsInZeroEndedList and is never a control id.
constexpr uint16_t kCopyGuardControls[] = {2928, 2929, 2974, 0};
constexpr uint16_t kWaterMarkControls[] = {2088, 2089, 2090, 2091, 2092, 2406, 2407, 0};
// Bits 0-1 of a control's state; hiding sets them to 01 and keeps the other bits.
constexpr uint32_t kControlShownMask = 0x3;
constexpr uint32_t kControlHidden = 0x1;
constexpr uint16_t kControlMarked = 0x2;
// Bit 0 of an item's UI type marks the pick-one kinds, whose stored values go through the row's
// option map.
constexpr uint16_t kUiPickOneBit = 0x1;

// The item is read as signed 16 bits, so a stored 0xFFFF reads as -1.
int16_t ShortItem(SettingsContext* context, uint16_t id) { return static_cast<int16_t>(GetItemValue(context, id)); }

// Notification 32: the description default of the row's item as a stored
// value (through the option map for the pick-one kinds).
void AnswerQualityDefault(SettingsContext* context, QualityNotice* notice) {
  // With no row the notice's value stays as the sender filled it, and that is what is taken.
  if (notice->row == nullptr) return;
  uint16_t id = notice->row->id;
  auto value = static_cast<ULONG_PTR>(static_cast<uint32_t>(GetItemDefault(id, context)));
  bool mapped = notice->row->extra != nullptr && notice->row->extra->optionMap != nullptr;
  // Only a pick-one item whose row has an option map is mapped; any other item's default is stored
  // as it is.
  if (mapped && (GetItemUiType(id, context) & kUiPickOneBit) != 0) value = MapOptionToValue(context, notice->row, value);
  notice->value = static_cast<uint32_t>(value);
}

void HideEditEntries(SettingsContext* context, const GeneralControlRecord* record) {
  const auto* dialog = reinterpret_cast<const DialogRecord*>(record->dialog);
  auto* control = reinterpret_cast<ControlRecord*>(record->control);
  // Only controls of the edit dialog 1003 are hidden; any other dialog, or a null dialog or
  // control, changes nothing.
  if (dialog == nullptr || control == nullptr || dialog->dialogId != kDialogEdit) return;
  uint16_t id = control->controlId;
  bool hide = (GetItemValue(context, kItemUICtrlCopyGuard) != 0 && IsInZeroEndedList(kCopyGuardControls, id)) ||
              (GetItemValue(context, kItemUICtrlWaterMark) != 0 && IsInZeroEndedList(kWaterMarkControls, id));
  if (hide) control->state = (control->state & ~kControlShownMask) | kControlHidden;
}

}  // namespace

void ClampAdjustValue(SettingsContext* context, uint16_t item) {
  if (context == nullptr) return;
  bool metric = IsMetricUnits(context) != 0;
  // The table ends at a row with item 0. Every row of the item is applied in turn, so with two
  // rows the value ends inside both.
  for (const AdjustClampEntry* row = GetAdjustClampTable(); row != nullptr && row->itemId != 0; ++row) {
    if (static_cast<uint16_t>(row->itemId) != item) continue;
    int16_t low = metric ? row->metricMin : row->inchMin;
    int16_t high = metric ? row->metricMax : row->inchMax;
    int16_t value = ShortItem(context, item);
    // The minimum is tested first, so in a row whose minimum is above its maximum the maximum
    // wins; with bounds -50 to 50, a value of 80 becomes 50.
    if (value < low) value = low;
    if (value > high) value = high;
    // The signed result is stored as its 16-bit pattern, so -5 is written as 0xFFFB.
    SetItemValue(context, item, static_cast<ULONG_PTR>(static_cast<uint16_t>(value)));
  }
}

void SyncSeparationCycle(SettingsContext* context) {
  if (context == nullptr) return;
  int16_t copies = ShortItem(context, kItemCopies);
  // A copy count of 0 or below leaves the cycle as it was; 3 copies make the cycle 3.
  if (copies > 0) SetItemValue(context, kItemSeparationSheetCycle, static_cast<ULONG_PTR>(copies));
}

int IsCopiesBelowCycle(SettingsContext* context) {
  if (context == nullptr) return 0;
  // Both values are compared signed, so 2 copies against a cycle of 5 give 1.
  return ShortItem(context, kItemCopies) < ShortItem(context, kItemSeparationSheetCycle) ? 1 : 0;
}

int32_t EvalGeneralJudgeHook(SettingsContext* context, uint16_t id) {
  return id == kJudgeCopiesBelowCycle ? IsCopiesBelowCycle(context) : 0;
}

int32_t GeneralModuleEvent(SettingsContext* context, uint16_t code, void*) {
  // Events outside 329-331 and other than 901 return 0 and change nothing.
  if (code >= kEventFirstClamp && code <= kEventLastClamp) {
    ClampAdjustValue(context, kAdjustItems[code - kEventFirstClamp]);
    return 1;
  }
  if (code == kEventCopiesChanged) {
    SyncSeparationCycle(context);
    return 1;
  }
  return 0;
}

int32_t GeneralModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void*) {
  // Notifications that answer with a word write it into the first 64-bit word of the parameter.
  auto* words = static_cast<uint64_t*>(parameter);
  switch (code) {
    case kNotifyDeviceConfig:
      if (context != nullptr && parameter != nullptr) {
        auto* query = static_cast<GeneralStateQuery*>(parameter);
        int answer = GetLibraryOps()->queryDeviceConfigIntoSettings(context, query->state);
        // The library's int answer is stored zero-extended, so -1 becomes 0xFFFFFFFF.
        query->answer = static_cast<uint64_t>(static_cast<uint32_t>(answer));
      }
      return 1;
    case kNotifyTrayDetailsWanted:
    case kNotifyFitPaperClass:
      // Both questions are answered with 1.
      if (words != nullptr) words[0] = 1;
      return 1;
    case kNotifyListAllResolutions:
      // 0 says disabled resolutions are not listed.
      if (words != nullptr) words[0] = 0;
      return 1;
    case kNotifyQualityRefused:
      if (context != nullptr && parameter != nullptr) AnswerQualityDefault(context, static_cast<QualityNotice*>(parameter));
      return 1;
    case kNotifyDialogDropped:
      // When a dialog is dropped the remembered colour modes are put back; when it is kept they
      // are forgotten.
      RestoreRememberedColorModes(context, static_cast<const DialogRecord*>(parameter));
      return 1;
    case kNotifyDialogKept:
      ForgetColorModes(context, static_cast<const DialogRecord*>(parameter));
      return 1;
    case kNotifyHideEntries:
      if (context != nullptr && parameter != nullptr) HideEditEntries(context, static_cast<GeneralControlRecord*>(parameter));
      return 1;
    case kNotifyMarkControl:
      if (parameter != nullptr) {
        auto* control = static_cast<ControlRecord*>(parameter);
        // Bit 1 of the flags is set; every other bit stays.
        control->flags |= kControlMarked;
      }
      return 1;
    default:
      // Unknown codes return 0; every handled code returns 1, even when a null parameter left
      // nothing written.
      return 0;
  }
}

// The capability handlers written by hand.
#include "caps_handlers.h"

#include <cstring>
#include <iterator>

#include "api_items.h"
#include "api_printer.h"
#include "api_settings.h"
#include "api_support.h"
#include "api_versions.h"
#include "description/description_options.h"
#include "description/description_ranges.h"
#include "description/description_resolutions.h"
#include "files/registry_values.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/model_functions.h"
#include "names/name_tables.h"
#include "outside/capability_lists.h"
#include "rules/condition_eval.h"
#include "system/lock_bits.h"
#include "tplx_api.h"

namespace {

// Item ids of the cover, back-cover, multi-purpose insert, chapter and reverse-cover media types.
// GetInsertMediaTypeCaps answers 1 as soon as any one of them is selectable.
constexpr uint16_t kItemBackCoverMediaType = 405;
constexpr uint16_t kItemCoverMediaType = 404;
constexpr uint16_t kItemMPInputMediaType = 406;
constexpr uint16_t kItemChapterMediaType = 407;
constexpr uint16_t kItemReverseCoverMediaType = 409;
// A zero value for this item means no folding unit. GetFoldTypesCaps then offers only fold type 0.
constexpr uint16_t kItemFoldingUnit = 10290;               // xdmOutputOption3TypeFoldingUnit
constexpr uint16_t kItemAuthenticationMode = 10354;        // xdmPrnFuncAuthenticationMode
constexpr uint16_t kItemAuthenticationSecureMode = 10355;  // xdmPrnFuncAuthenticationSecureMode

constexpr uint16_t kItemSeparationSheet = 388;             // xdmExtOutput2SeparationSheet
constexpr uint16_t kItemSeparationSheetCycle = 411;        // xdmSeparationSheetCycle
constexpr uint16_t kItemFoldingOn = 543;                   // xdmFunc2SelectFolding
constexpr uint16_t kItemChapterMax = 1015;                 // wdmChapterMax
constexpr uint16_t kItemHardDisk = 10070;                  // xdmOutputOptionTypeHDD
constexpr uint16_t kFoldingUnits[] = {10295, 10296, 10297};  // xdmOutputOption3TypeFolding{Punch,Fan,Folder}

// Model function that decides how GetColorCaps reads wdmLock008Info once colour is locked.
constexpr uint32_t kModelFunctionColorLock = 19;
constexpr ULONG_PTR kColorMachine = 1;
constexpr ULONG_PTR kLockColorFixed = 1;     // wdmLock008Info: colour fixed by the lock
constexpr ULONG_PTR kLockColorAllowed = 2;   // wdmLock008Info: colour allowed under the lock

// Dialog and control ids passed to FindDialog, IsControlEnabled and IsItemAvailableInDialog.
constexpr uint16_t kDialogEdit = 1003;              // XPD_IDD_EDIT
constexpr uint16_t kControlOverlayButton = 2407;    // XPD_IDC_EDIT_BUTTON_OVERLAY
constexpr uint16_t kDialogPrintQuality = 1006;      // XPD_IDD_PRINTQUALITY
constexpr uint16_t kDialogUserOthers = 1029;        // XPD_IDD_DIALOG_USER_OTHERS
constexpr uint16_t kDialogAdvanced = 4019;          // XPD_IDD_ADVANCED

// Watermark kinds that GetWatermarkKindsCaps may drop. Kind 128 is kept only from API version 3
// onward, and only when IsApiFunc1Bit1 returns exactly 1.
constexpr uint32_t kWatermarkKindOverlay = 3;
constexpr uint32_t kWatermarkKindApiOnly = 128;
constexpr int32_t kWatermarkApiKindMinVersion = 3;

// Only the first count entries are written, so a count of 1 yields just type 0.
constexpr uint32_t kFoldTypes[] = {0, 1, 2, 3};
// Third entry of the mode list in GetAuthModesCaps, written only when AuthenticationKind returns
// 2.
constexpr uint32_t kAuthenticationSecure = 2;

// Systems before NT 5.0 as xdmOSKind tells them.
constexpr ULONG_PTR kOsKindWindows95 = 0;
// GetColorMatchingCaps answers 0 for either of these kinds without consulting the description.
constexpr ULONG_PTR kOsKindOldNt = 1;

// Writes `count` values to the caller's buffer when there is one.
void WriteValues(void* buffer, const uint32_t* values, int32_t count) {
  // The count is in entries, not bytes: 3 entries copy 12 bytes. With a null buffer or a count of
  // 0 nothing is written, and callers still return the count.
  if (buffer != nullptr && count > 0) std::memcpy(buffer, values, static_cast<size_t>(count) * sizeof(uint32_t));
}

// Asks about option index 0 under the first-condition test. Any nonzero result counts as
// selectable.
bool IsSelectable(SettingsContext* context, uint16_t item) {
  return IsOptionSelectable(context, item, 0, kTestFirstCondition) != 0;
}

// The answer of capability 82 once authentication can be selected.
int32_t AuthenticationKind(SettingsContext* context) {
  // Kind 2 needs all three: the advanced dialog exists, its rule's first condition does not
  // evaluate to 1, and the secure mode is selectable. A missing dialog gives 1.
  const DialogRecord* dialog = FindDialog(context, kDialogAdvanced);
  if (dialog != nullptr && EvalRuleFirstCondition(dialog->nameKey, 0, context) != 1 &&
      IsSelectable(context, kItemAuthenticationSecureMode))
    return 2;
  return 1;
}

}  // namespace

int32_t GetColorCaps(SettingsContext* context, uint32_t, void*) {
  // A non-colour machine answers 0 before the lock is read. Under the lock, a model with the
  // function treats every value except 1 as allowed (0 gives 1, 1 gives 0). Other models accept
  // only 2.
  if (GetItemValue(context, kItemMachineTypeColor) != kColorMachine) return 0;
  if (IsColorLocked(context) == 0) return 1;
  ULONG_PTR lock = GetItemValue(context, kItemLock008Info);
  if (HasModelFunction(kModelFunctionColorLock) != 0) return lock != kLockColorFixed ? 1 : 0;
  return lock == kLockColorAllowed ? 1 : 0;
}

int32_t GetOrientationCaps(SettingsContext* context, uint32_t, void*) {
  return GetLandscapeRotation(context) != 0 ? 1 : 0;
}

int32_t GetWatermarkKindsCaps(SettingsContext* context, uint32_t, void* buffer) {
  if (!IsSelectable(context, kItemFuncSelectWaterMark)) return 0;
  int count = 0;
  const uint32_t* kinds = GetWatermarkKinds(&count);
  // Holds at most four kinds. The loop stops at four even if GetWatermarkKinds reports more, so
  // the returned count always equals the entries written.
  uint32_t offered[4] = {};
  int32_t n = 0;
  for (int i = 0; i < count && n < static_cast<int32_t>(std::size(offered)); ++i) {
    // A disabled overlay button on the edit dialog removes kind 3 from the list.
    if (kinds[i] == kWatermarkKindOverlay &&
        IsControlEnabled(context, kDialogEdit, kControlOverlayButton, kTestFirstCondition) == 0)
      continue;
    if (kinds[i] == kWatermarkKindApiOnly &&
        (GetApiVersion() < kWatermarkApiKindMinVersion || IsApiFunc1Bit1(context) != 1))
      continue;
    // Kept kinds stay in the order GetWatermarkKinds returns them, packed with no gaps.
    offered[n++] = kinds[i];
  }
  WriteValues(buffer, offered, n);
  return n;
}

int32_t GetFoldTypesCaps(SettingsContext* context, uint32_t, void* buffer) {
  // Folding unit value 0 gives count 1 and writes {0}. Any other value gives count 4 and writes
  // {0, 1, 2, 3}.
  int32_t count = GetItemValue(context, kItemFoldingUnit) == 0 ? 1 : static_cast<int32_t>(std::size(kFoldTypes));
  WriteValues(buffer, kFoldTypes, count);
  return count;
}

int32_t GetAuthenticationCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemAuthenticationMode)) return 0;
  return AuthenticationKind(context);
}

int32_t GetAuthModesCaps(SettingsContext* context, uint32_t, void* buffer) {
  if (!IsSelectable(context, kItemAuthenticationMode)) return 0;
  const uint32_t modes[] = {0, 1, kAuthenticationSecure};
  // Count 3 adds the secure mode. Count 2 writes only {0, 1}.
  int32_t count = AuthenticationKind(context) == 2 ? 3 : 2;
  WriteValues(buffer, modes, count);
  return count;
}

int32_t GetLoadShareModesCaps(SettingsContext*, uint32_t, void* buffer) {
  // Sized to the row count, so count can never overflow it. Null or unavailable rows are skipped
  // and the rest are packed: with only rows 0 and 2 available, the list is {mode of row 0, mode of
  // row 2} and the count is 2.
  uint32_t modes[kLoadShareRowCount] = {};
  int32_t count = 0;
  for (int i = 0; i < kLoadShareRowCount; ++i) {
    const LoadShareRow* row = GetLoadShareRow(i);
    if (row != nullptr && IsLoadShareRowAvailable(i) != 0) modes[count++] = row->apiMode;
  }
  WriteValues(buffer, modes, count);
  return count;
}

int32_t GetInsertMediaTypeCaps(SettingsContext* context, uint32_t, void*) {
  for (uint16_t item : {kItemCoverMediaType, kItemBackCoverMediaType, kItemMPInputMediaType, kItemChapterMediaType,
                        kItemReverseCoverMediaType}) {
    if (IsSelectable(context, item)) return 1;
  }
  return 0;
}

int32_t GetTonerSaveCaps(SettingsContext* context, uint32_t, void*) {
  // The print-quality dialog is checked first, so an item offered in both dialogs answers 1.
  if (IsItemAvailableInDialog(context, kItemTonerSave, kDialogPrintQuality) != 0) return 1;
  if (IsItemAvailableInDialog(context, kItemTonerSave, kDialogUserOthers) != 0) return 2;
  return 0;
}

int32_t GetColorMatchingCaps(SettingsContext* context, uint32_t, void*) {
  ULONG_PTR osKind = GetItemValue(context, kItemOSKind);
  // The system kind is tested before the description, so old systems answer 0 even when colour
  // matching is described.
  if (osKind == kOsKindWindows95 || osKind == kOsKindOldNt) return 0;
  return IsItemInDescription(context, 0, kItemColorMatching) != 0 ? 1 : 0;
}

int32_t GetPaperSizesCaps(SettingsContext* context, uint32_t, void* buffer) {
  // The caller's buffer goes straight through as an int32 array. The count comes from
  // ListPaperSizes.
  return ListPaperSizes(context, static_cast<int32_t*>(buffer), kItemPaperSize);
}

int32_t GetPaperExtentCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  int16_t extent[2] = {};
  // CAPS_MINEXTENT selects kExtentMinimum; every other id passes kind 0.
  int kind = capsId == CAPS_MINEXTENT ? kExtentMinimum : 0;
  // The pair is copied to the buffer whatever the answer, and the answer is returned unchanged.
  uint32_t answer = GetPaperExtent(context, &extent[0], &extent[1], kind);
  if (buffer != nullptr) std::memcpy(buffer, extent, sizeof extent);
  return static_cast<int32_t>(answer);
}

int32_t GetMaxCopiesCaps(SettingsContext* context, uint32_t, void*) { return GetMaxCopies(context); }

int32_t GetScaleBoundCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  int16_t scale[2] = {};
  bool maximum = capsId == CAPS_MAXSCALE;
  // Only the requested bound gets the array; the other pointer is null. A zero result returns -1
  // and leaves the buffer untouched.
  if (GetScaleRange(context, maximum ? nullptr : scale, maximum ? scale : nullptr) == 0) return -1;
  if (buffer != nullptr) std::memcpy(buffer, scale, sizeof scale);
  // Each half is converted to uint16 first so a negative horizontal value cannot fill the high
  // half. For example, {100, 200} packs to (200 << 16) | 100 = 13107300.
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(scale[1])) << 16) |
                              static_cast<uint16_t>(scale[0]));
}

int32_t GetDuplexCaps(SettingsContext* context, uint32_t, void*) {
  return IsDuplexLocked(context) != 0 || IsDuplexUnitInstalled(context) != 0 ? 1 : 0;
}

int32_t GetShiftCaps(SettingsContext* context, uint32_t, void*) {
  // Only the success of the range query decides the answer. The bounds it fills are discarded.
  int32_t minimum = 0, maximum = 0;
  return GetShiftMarginRange(context, nullptr, nullptr, &minimum, &maximum) != 0 ? 1 : 0;
}

int32_t GetActionMergeCaps(SettingsContext* context, uint32_t, void*) {
  return IsCompanionToolInstalled(kCompanionBatchMerger, context) ? 1 : 0;
}

int32_t GetHardDiskActionCaps(SettingsContext* context, uint32_t, void*) {
  return GetItemValue(context, kItemHardDisk) != 0 ? 1 : 0;
}

int32_t GetResolutionsCaps(SettingsContext* context, uint32_t, void* buffer) {
  return ListResolutionIds(context, static_cast<int32_t*>(buffer));
}

int32_t GetSeparationCycleCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemSeparationSheet)) return 0;
  int32_t minimum = 0, maximum = 0;
  // Answers 0 when separation sheets cannot be selected, before the range is consulted. A failed
  // range query gives -1, otherwise the largest cycle.
  return GetItemRange(context, kItemSeparationSheetCycle, &minimum, &maximum) != 0 ? maximum : -1;
}

int32_t GetAuthenticationModeCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemAuthenticationMode)) return 0;
  // The raw item value is narrowed to int32.
  return static_cast<int32_t>(GetItemValue(context, kItemAuthenticationMode));
}

int32_t GetChapterMaxCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemChapterOn)) return 0;
  return static_cast<int32_t>(GetItemValue(context, kItemChapterMax));
}

int32_t GetPaperExtentLongCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  int32_t extent[2] = {};
  // CAPS_MAXEXTENTLONG asks for kind 1, any other id for kind 0. The handler answers 1 whatever
  // GetPaperExtentLong returns.
  GetPaperExtentLong(context, &extent[0], &extent[1], capsId == CAPS_MAXEXTENTLONG ? 1 : 0);
  if (buffer != nullptr) std::memcpy(buffer, extent, sizeof extent);
  return 1;
}

int32_t GetFoldingCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemFoldingOn)) return 0;
  // Any one of the punch, fan or folder units reading nonzero is enough.
  for (uint16_t unit : kFoldingUnits) {
    if (GetItemValue(context, unit) != 0) return 1;
  }
  return 0;
}

int32_t GetMachineColorCaps(SettingsContext* context, uint32_t, void*) {
  // The machine type value is narrowed to int32 and returned as is.
  return static_cast<int32_t>(GetItemValue(context, kItemMachineTypeColor));
}

// The capability handlers written by hand.
#include "caps_handlers.h"

#include <cstring>
#include <iterator>

#include "exclude/api/api_items.h"
#include "exclude/api/api_printer.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "caps_families.h"
#include "caps_stored_lists.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "description/description_options.h"
#include "description/description_ranges.h"
#include "description/description_resolutions.h"
#include "devmode/value_validation.h"
#include "system/registry_values.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/chapters.h"
#include "context/model_functions.h"
#include "items/name_tables.h"
#include "outside/capability_lists.h"
#include "rules/command_values.h"
#include "rules/condition_eval.h"
#include "system/lock_bits.h"
#include "exclude/support/tplx_api.h"

namespace {

constexpr uint16_t kItemBackCoverMediaType = 405;
constexpr uint16_t kItemMPInputMediaType = 406;
constexpr uint16_t kItemChapterMediaType = 407;
constexpr uint16_t kItemReverseCoverMediaType = 409;
constexpr uint16_t kItemFoldingUnit = 10290;               // xdmOutputOption3TypeFoldingUnit

constexpr uint16_t kItemHardDisk = 10070;                  // xdmOutputOptionTypeHDD
// Folding is offered when any one of these three unit items has a non-zero value.
constexpr uint16_t kFoldingUnits[] = {10295, 10296, 10297};  // xdmOutputOption3TypeFolding{Punch,Fan,Folder}

constexpr uint32_t kModelFunctionColorLock = 19;
constexpr ULONG_PTR kColorMachine = 1;
constexpr ULONG_PTR kLockColorFixed = 1;     // wdmLock008Info: colour fixed by the lock
constexpr ULONG_PTR kLockColorAllowed = 2;   // wdmLock008Info: colour allowed under the lock

constexpr uint16_t kDialogEdit = 1003;              // XPD_IDD_EDIT
constexpr uint16_t kControlOverlayButton = 2407;    // XPD_IDC_EDIT_BUTTON_OVERLAY
constexpr uint16_t kDialogPrintQuality = 1006;      // XPD_IDD_PRINTQUALITY
constexpr uint16_t kDialogUserOthers = 1029;        // XPD_IDD_DIALOG_USER_OTHERS
constexpr uint16_t kDialogAdvanced = 4019;          // XPD_IDD_ADVANCED

// The two-plane print controls of the stamp dialogs, by stamp kind.
struct TwoPlaneControl {
  uint32_t kind;
  uint16_t dialogId, controlId;
};
// Each kind is listed only when its dialog control passes both the first and the second condition.
// The answer therefore holds 0, 1 or 2 kinds, in table order.
constexpr TwoPlaneControl kTwoPlaneControls[] = {
    {1, 1022, 2878},  // XPD_IDD_DIALOG_STAMP_CHAR, XPD_IDC_STAMP_CHAR_CHOICE_2PLANEPRINT
    {2, 1023, 2879},  // XPD_IDD_DIALOG_STAMP_IMAGE, XPD_IDC_STAMP_IMAGE_CHOICE_2PLANEPRINT
};

// Kind 3 needs the overlay button enabled. Kind 128 needs API version 3 or higher and API function
// bit 1.
constexpr uint32_t kWatermarkKindOverlay = 3;
constexpr uint32_t kWatermarkKindApiOnly = 128;
constexpr int32_t kWatermarkApiKindMinVersion = 3;

// With a folding unit all four types are answered; without one, only the leading 0.
constexpr uint32_t kFoldTypes[] = {0, 1, 2, 3};
constexpr uint32_t kAuthenticationSecure = 2;

// Systems before NT 5.0 as xdmOSKind tells them.
constexpr ULONG_PTR kOsKindWindows95 = 0;
constexpr ULONG_PTR kOsKindOldNt = 1;

// Writes `count` values to the caller's buffer when there is one.
void WriteValues(void* buffer, const uint32_t* values, int32_t count) {
  // A count of 0 or less writes nothing, so counting calls and empty lists take the same path.
  if (buffer != nullptr && count > 0) std::memcpy(buffer, values, static_cast<size_t>(count) * sizeof(uint32_t));
}

bool IsSelectable(SettingsContext* context, uint16_t item) {
  // Option 0 is tested under the first condition only.
  return IsOptionSelectable(context, item, 0, kTestFirstCondition) != 0;
}

// The answer of capability 82 once authentication can be selected.
int32_t AuthenticationKind(SettingsContext* context) {
  // The answer is 2 (secure offered) only when the Advanced dialog exists, its rule's first
  // condition does not give 1, and the secure-mode item is selectable; in every other case it is
  // 1.
  const DialogRecord* dialog = FindDialog(context, kDialogAdvanced);
  if (dialog != nullptr && EvalRuleFirstCondition(dialog->nameKey, 0, context) != 1 &&
      IsSelectable(context, kItemPrnFuncAuthSecureMode))
    return 2;
  return 1;
}

}  // namespace

int32_t GetColorCaps(SettingsContext* context, uint32_t, void*) {
  // Any colour-type value other than 1 answers 0. Without a colour lock the answer is 1. Under the
  // lock, a model with function 19 answers 1 unless the lock info is 1, and other models answer 1
  // only for lock info 2.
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
  uint32_t offered[4] = {};
  int32_t n = 0;
  // At most four kinds are kept. The counting pass and the filling pass run the same tests, so
  // their counts match.
  for (int i = 0; i < count && n < static_cast<int32_t>(std::size(offered)); ++i) {
    if (kinds[i] == kWatermarkKindOverlay &&
        IsControlEnabled(context, kDialogEdit, kControlOverlayButton, kTestFirstCondition) == 0)
      continue;
    if (kinds[i] == kWatermarkKindApiOnly &&
        (GetApiVersion() < kWatermarkApiKindMinVersion || IsApiFunc1Bit1(context) != 1))
      continue;
    offered[n++] = kinds[i];
  }
  WriteValues(buffer, offered, n);
  return n;
}

int32_t GetFoldTypesCaps(SettingsContext* context, uint32_t, void* buffer) {
  // For example, a folding-unit value of 0 gives count 1, that is {0}; any other value gives {0,
  // 1, 2, 3}.
  int32_t count = GetItemValue(context, kItemFoldingUnit) == 0 ? 1 : static_cast<int32_t>(std::size(kFoldTypes));
  WriteValues(buffer, kFoldTypes, count);
  return count;
}

int32_t GetApiFunction4Caps(SettingsContext* context, uint32_t, void*) { return IsApiFunc1Bit4(context); }

int32_t GetWatermark2PlaneCaps(SettingsContext* context, uint32_t, void* buffer) {
  uint32_t kinds[std::size(kTwoPlaneControls)] = {};
  int32_t count = 0;
  for (const TwoPlaneControl& c : kTwoPlaneControls) {
    if (IsControlEnabled(context, c.dialogId, c.controlId, kTestFirstCondition | kTestSecondCondition) != 0)
      kinds[count++] = c.kind;
  }
  WriteValues(buffer, kinds, count);
  return count;
}

int32_t GetAuthenticationCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemPrnFuncAuthMode)) return 0;
  return AuthenticationKind(context);
}

int32_t GetAuthModesCaps(SettingsContext* context, uint32_t, void* buffer) {
  if (!IsSelectable(context, kItemPrnFuncAuthMode)) return 0;
  const uint32_t modes[] = {0, 1, kAuthenticationSecure};
  // Modes 0 and 1 are answered whenever authentication is selectable. Mode 2 is added only when
  // AuthenticationKind answers 2.
  int32_t count = AuthenticationKind(context) == 2 ? 3 : 2;
  WriteValues(buffer, modes, count);
  return count;
}

int32_t GetLoadShareModesCaps(SettingsContext*, uint32_t, void* buffer) {
  uint32_t modes[kLoadShareRowCount] = {};
  int32_t count = 0;
  // Rows that are null or unavailable are skipped, and the others give their apiMode in row order.
  for (int i = 0; i < kLoadShareRowCount; ++i) {
    const LoadShareRow* row = GetLoadShareRow(i);
    if (row != nullptr && IsLoadShareRowAvailable(i) != 0) modes[count++] = row->apiMode;
  }
  WriteValues(buffer, modes, count);
  return count;
}

int32_t GetInsertMediaTypeCaps(SettingsContext* context, uint32_t, void*) {
  // Returns 1 as soon as any of the five insert media-type items is selectable.
  for (uint16_t item : {kItemCoverMediaType, kItemBackCoverMediaType, kItemMPInputMediaType, kItemChapterMediaType,
                        kItemReverseCoverMediaType}) {
    if (IsSelectable(context, item)) return 1;
  }
  return 0;
}

int32_t GetTonerSaveCaps(SettingsContext* context, uint32_t, void*) {
  // The print-quality dialog is tested first. GetTonerSaveValuesCaps uses this 1 or 2 to choose
  // the dialog it looks in.
  if (IsItemAvailableInDialog(context, kItemTonerSave, kDialogPrintQuality) != 0) return 1;
  if (IsItemAvailableInDialog(context, kItemTonerSave, kDialogUserOthers) != 0) return 2;
  return 0;
}

int32_t GetColorMatchingCaps(SettingsContext* context, uint32_t, void*) {
  ULONG_PTR osKind = GetItemValue(context, kItemOSKind);
  // OS kinds 0 and 1 answer 0 before the description is consulted.
  if (osKind == kOsKindWindows95 || osKind == kOsKindOldNt) return 0;
  return IsItemInDescription(context, 0, kItemColorMatching) != 0 ? 1 : 0;
}

int32_t GetPaperSizesCaps(SettingsContext* context, uint32_t, void* buffer) {
  return ListPaperSizes(context, static_cast<int32_t*>(buffer), kItemPaperSize);
}

int32_t GetPaperExtentCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  int16_t extent[2] = {};
  // CAPS_MINEXTENT asks for the minimum kind, and every other id passes kind 0. Both 16-bit
  // dimensions are copied whatever GetPaperExtent answers.
  int kind = capsId == CAPS_MINEXTENT ? kExtentMinimum : 0;
  uint32_t answer = GetPaperExtent(context, &extent[0], &extent[1], kind);
  if (buffer != nullptr) std::memcpy(buffer, extent, sizeof extent);
  return static_cast<int32_t>(answer);
}

int32_t GetMaxCopiesCaps(SettingsContext* context, uint32_t, void*) { return GetMaxCopies(context); }

int32_t GetScaleBoundCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  int16_t scale[2] = {};
  bool maximum = capsId == CAPS_MAXSCALE;
  // Only the requested bound is asked for. A failure answers -1 and leaves the buffer untouched.
  if (GetScaleRange(context, maximum ? nullptr : scale, maximum ? scale : nullptr) == 0) return -1;
  if (buffer != nullptr) std::memcpy(buffer, scale, sizeof scale);
  // scale[1] goes into the high 16 bits and scale[0] into the low 16 bits, so {25, 1} answers
  // 65536 + 25 = 65561.
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(scale[1])) << 16) |
                              static_cast<uint16_t>(scale[0]));
}

int32_t GetDuplexCaps(SettingsContext* context, uint32_t, void*) {
  return IsDuplexLocked(context) != 0 || IsDuplexUnitInstalled(context) != 0 ? 1 : 0;
}

int32_t GetShiftCaps(SettingsContext* context, uint32_t, void*) {
  int32_t minimum = 0, maximum = 0;
  // Only whether a shift range exists matters; the bounds are discarded.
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
  // When separation is selectable but the cycle item has no range, the answer is -1; otherwise it
  // is the range's maximum.
  return GetItemRange(context, kItemSeparationSheetCycle, &minimum, &maximum) != 0 ? maximum : -1;
}

int32_t GetAuthenticationModeCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemPrnFuncAuthMode)) return 0;
  return static_cast<int32_t>(GetItemValue(context, kItemPrnFuncAuthMode));
}

int32_t GetChapterMaxCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemChapterOn)) return 0;
  return GetChapterLimit(context);
}

int32_t GetPaperExtentLongCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  int32_t extent[2] = {};
  // CAPS_MAXEXTENTLONG asks for kind 1, and every other id for kind 0. The answer is 1 either way.
  GetPaperExtentLong(context, &extent[0], &extent[1], capsId == CAPS_MAXEXTENTLONG ? 1 : 0);
  if (buffer != nullptr) std::memcpy(buffer, extent, sizeof extent);
  return 1;
}

int32_t GetFoldingCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemFoldingOn)) return 0;
  for (uint16_t unit : kFoldingUnits) {
    if (GetItemValue(context, unit) != 0) return 1;
  }
  return 0;
}

int32_t GetMachineColorCaps(SettingsContext* context, uint32_t, void*) {
  return static_cast<int32_t>(GetItemValue(context, kItemMachineTypeColor));
}

// ---- Composites over the handler families.

namespace {

constexpr uint16_t kItemEmulation = 201;        // xdmEmulation

// GetMarkCaps does not count source 7 when it decides whether a real choice of sources exists.
constexpr uint32_t kSourceAutomatic = 7;
constexpr ULONG_PTR kNupPostKindAll = 9;
// This value is appended to the colour modes when API function bit 2 is set.
constexpr uint32_t kColorModeApiOnly = 255;
constexpr uint32_t kSubModelWithoutEmulations = 1;
constexpr int32_t kApiErrorEmulations = 3;
constexpr int32_t kPageSeparationMinVersion = 15;

// Entries appended to the caller's buffer, or only counted without one.
class ListWriter {
 public:
  explicit ListWriter(void* buffer) : buffer_(static_cast<uint32_t*>(buffer)) {}
  void Add(uint32_t value) {
    // Each entry is written at the current count before counting. With a null buffer only the
    // count grows, so the caller's buffer must hold as many entries as a counting pass reports.
    if (buffer_ != nullptr) buffer_[count_] = value;
    ++count_;
  }
  // Where the next entries go (null when only counting).
  uint32_t* Next() const { return buffer_ == nullptr ? nullptr : buffer_ + count_; }
  // Counts `n` entries a list routine wrote at Next(); a failed or empty
  // list adds nothing.
  void Took(int32_t n) {
    // A -1 from a failed list must not lower the count, so negatives are ignored.
    if (n > 0) count_ += n;
  }
  int32_t count() const { return count_; }

 private:
  uint32_t* buffer_;
  int32_t count_ = 0;
};

// The values of a list routine in a new block of the library, handed to
// the caller in `block` (null when none): the count, 0 or -1 as the
// routine answers, -2 when the block cannot be had.
template <typename List>
int32_t FetchValues(List list, void** block) {
  *block = nullptr;
  // The routine runs twice: once to count, then again into a zeroed block of that many words. The
  // block goes to the caller even when the second pass fails, and the caller holds it in
  // ScopedMem.
  int32_t count = list(nullptr);
  if (count <= 0) return count;
  *block = AllocZero(static_cast<size_t>(count) * sizeof(uint32_t));
  // -2 is kept apart from the routine's own -1, so callers can fall back only when memory runs
  // out.
  if (*block == nullptr) return -2;
  return list(static_cast<uint32_t*>(*block));
}

// Holds xdmAdjustMode at 0 while a list is made and puts 1 back after.
class AdjustModeOff {
 public:
  explicit AdjustModeOff(SettingsContext* context)
      : context_(context), wasOn_(GetItemValue(context, kItemAdjustMode) == 1) {
    if (wasOn_) SetItemValue(context_, kItemAdjustMode, 0);
  }
  ~AdjustModeOff() {
    if (wasOn_) SetItemValue(context_, kItemAdjustMode, 1);
  }
  AdjustModeOff(const AdjustModeOff&) = delete;
  AdjustModeOff& operator=(const AdjustModeOff&) = delete;

 private:
  SettingsContext* context_;
  bool wasOn_;
};

// Copies the DEVMODE part of the settings image and gives it back when it
// goes out of scope.
class DevmodeSnapshot {
 public:
  // Handlers that set items while listing depend on the destructor to put the DEVMODE back on
  // every return path.
  explicit DevmodeSnapshot(SettingsContext* context) : context_(context), block_(SnapshotDevmode(context)) {}
  ~DevmodeSnapshot() { RestoreDevmodeSnapshot(context_, block_, 1); }
  DevmodeSnapshot(const DevmodeSnapshot&) = delete;
  DevmodeSnapshot& operator=(const DevmodeSnapshot&) = delete;
  bool taken() const { return block_ != nullptr; }

 private:
  SettingsContext* context_;
  BYTE* block_;
};

int32_t PaperSources(SettingsContext* context, uint32_t* buffer) {
  // These are the command values of the selected tray, asked under the paper-sources id.
  return CapsCommandValueList(context, CAPS_PAPERSOURCES, buffer, kItemSelectedTray);
}

// The mark counts as offered only when GetMarkCaps answers exactly 1.
bool IsMarkOffered(SettingsContext* context) { return GetMarkCaps(context, CAPS_MARK, nullptr) == 1; }

bool IsEdgeCornerOffered(SettingsContext* context) { return IsSelectable(context, kItemFunc2SelectEdgeCorner); }

// The leading 0 of the duplex and N-up lists: duplex (or N-up) off, unless
// a lock keeps it on.
void AddLeadingOff(ListWriter* list, bool locked) {
  if (!locked) list->Add(0);
}

}  // namespace

int32_t GetJobTypesCaps(SettingsContext* context, uint32_t, void* buffer) {
  // Both install flags are stored before the print methods are listed, so the list is made with
  // them in place.
  SetItemValue(context, kItemBMInstalled, IsCompanionToolInstalled(kCompanionBatchMerger, context) ? 1 : 0);
  SetItemValue(context, kItemBRInstalled, IsCompanionToolInstalled(kCompanionPreview, context) ? 1 : 0);
  return GetCapsValueList(context, static_cast<uint32_t*>(buffer), kItemPrnMethod);
}

int32_t GetScaleCaps(SettingsContext* context, uint32_t, void*) {
  void* block = nullptr;
  // A failed list or a lack of memory gives -1. An empty list, or one with no value from 1 to 3,
  // gives 0.
  int32_t count = FetchValues([&](uint32_t* b) { return GetCapsValueList(context, b, kItemScaleType); }, &block);
  ScopedMem holder(block);
  if (count < 0) return -1;
  const auto* values = static_cast<const uint32_t*>(holder.get());
  for (int32_t i = 0; i < count; ++i) {
    if (values[i] >= 1 && values[i] <= 3) return 1;
  }
  return 0;
}

int32_t GetCoverCaps(SettingsContext* context, uint32_t, void*) {
  return IsSelectable(context, kItemCoverOn) && HasSortTypeChoices(context) ? 1 : 0;
}

int32_t GetMarkCaps(SettingsContext* context, uint32_t, void*) {
  if (!IsSelectable(context, kItemInsertOn)) return 0;
  void* block = nullptr;
  int32_t count = FetchValues([&](uint32_t* b) { return PaperSources(context, b); }, &block);
  ScopedMem holder(block);
  // Without room to look at the sources, their number decides.
  if (count == -2) return PaperSources(context, nullptr) > 1 ? 1 : 0;
  const auto* sources = static_cast<const uint32_t*>(holder.get());
  // More than one source other than 7 is needed. For example, {7, 1, 2} has two and answers 1,
  // while {7, 1} has one and answers 0. A failed list (-1) answers 0.
  int32_t others = 0;
  for (int32_t i = 0; i < count; ++i) others += sources[i] != kSourceAutomatic ? 1 : 0;
  return others > 1 ? 1 : 0;
}

int32_t GetEmulationsCaps(SettingsContext* context, uint32_t, void* buffer) {
  // Sub-model 1 answers -1 with error 3. CallCapsHandler keeps that error because it restores the
  // previous one only on success.
  if (ModelNumber(context->model, kModelSubModel) == kSubModelWithoutEmulations) {
    SetApiLastError(context, kApiErrorEmulations);
    return -1;
  }
  return GetCapsValueList(context, static_cast<uint32_t*>(buffer), kItemEmulation);
}

int32_t GetMarkPaperTypesCaps(SettingsContext* context, uint32_t, void* buffer) {
  if (!IsMarkOffered(context)) return 0;
  ListWriter list(buffer);
  const uint8_t* node = FindItemControlNode(kItemMarkPaperType, context);
  // The item's stored values are used when its control node exists and option 0 is selectable;
  // otherwise the single value 1 is used. A 0 is then appended, so {2, 3} becomes {2, 3, 0} with
  // count 3.
  if (node != nullptr && IsOptionSelectable(context, kItemMarkPaperType, 0, kTestFirstCondition) != 0) {
    int32_t n = GetCapsValueList(context, list.Next(), kItemMarkPaperType);
    if (n < 0) return -1;
    list.Took(n);
  } else {
    list.Add(1);
  }
  list.Add(0);
  return list.count();
}

int32_t GetColorModesCaps(SettingsContext* context, uint32_t, void* buffer) {
  AdjustModeOff adjustOff(context);
  ListWriter list(buffer);
  int32_t n = GetCapsValueList(context, list.Next(), kItemColorMode);
  // A failed list answers 0 rather than -1, and the guard restores the adjust mode on either
  // return.
  if (n < 0) return 0;
  list.Took(n);
  // For example, modes {1, 2} with bit 2 set answer {1, 2, 255}, count 3.
  if (IsApiFunc1Bit2(context) == 1) list.Add(kColorModeApiOnly);
  return list.count();
}

int32_t GetFinishingOptionsCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  bool staple = capsId == CAPS_STAPLEOPTIONS;
  uint16_t item = staple ? kItemStapleType : kItemPunchType;
  // Only an empty type list stops the options list. A failed options list answers 0.
  if (CapsCommandValueList(context, staple ? CAPS_STAPLETYPES : CAPS_PUNCHTYPES, nullptr, item) == 0) return 0;
  int32_t n = GetCapsValueList(context, static_cast<uint32_t*>(buffer), item);
  return n < 0 ? 0 : n;
}

int32_t GetDuplexTypesCaps(SettingsContext* context, uint32_t, void* buffer) {
  if (GetDuplexCaps(context, CAPS_DUPLEX, nullptr) != 1) return 0;
  DevmodeSnapshot snapshot(context);
  if (!snapshot.taken()) return -1;
  ListWriter list(buffer);
  AddLeadingOff(&list, IsDuplexLocked(context) != 0);
  // Duplex is forced on so that the type commands reflect the on state; the snapshot restores it
  // afterwards. Unlocked, with types {1, 2}, the answer is {0, 1, 2}, count 3.
  SetItemValue(context, kItemDuplexOn, 1);
  int32_t n = CapsCommandValueList(context, CAPS_DUPLEXTYPES, list.Next(), kItemDuplexType);
  if (n < 0) return -1;
  list.Took(n);
  return list.count();
}

int32_t GetDuplexOptionsCaps(SettingsContext* context, uint32_t, void* buffer) {
  if (GetDuplexCaps(context, CAPS_DUPLEX, nullptr) != 1) return 0;
  ListWriter list(buffer);
  AddLeadingOff(&list, IsDuplexLocked(context) != 0);
  // No settings change here, so no snapshot is taken. A failed list adds nothing, which can leave
  // only the leading 0.
  list.Took(GetCapsValueList(context, list.Next(), kItemDuplexType));
  return list.count();
}

int32_t GetNupTypesCaps(SettingsContext* context, uint32_t, void* buffer) {
  DevmodeSnapshot snapshot(context);
  if (!snapshot.taken()) return -1;
  ListWriter list(buffer);
  int32_t n = CapsCommandValueList(context, CAPS_NUPTYPES, list.Next(), kItemNupType);
  if (n < 0) return -1;
  list.Took(n);
  // When post kind 9 is valid it is set, and its stored values are appended after the command
  // values without removing duplicates.
  if (IsItemValueValid(kItemNupPostKind, kNupPostKindAll, context) == 1) {
    SetItemValue(context, kItemNupPostKind, kNupPostKindAll);
    list.Took(GetCapsValueList(context, list.Next(), kItemNupType));
  }
  return list.count();
}

int32_t GetNupKindTypesCaps(SettingsContext* context, uint32_t, void* buffer) {
  DevmodeSnapshot snapshot(context);
  if (!snapshot.taken()) return -1;
  ListWriter list(buffer);
  AddLeadingOff(&list, IsNupLocked(context) != 0);
  void* block = nullptr;
  int32_t kinds = FetchValues([&](uint32_t* b) { return GetCapsValueList(context, b, kItemNupPostKind); }, &block);
  ScopedMem holder(block);
  // A failed kind list (-1) leaves only the leading 0; only a lack of memory answers -1.
  if (kinds == -2) return -1;
  const auto* kind = static_cast<const uint32_t*>(holder.get());
  // The post kind is set to each listed kind in turn and that kind's N-up values are appended, so
  // the counting pass and the filling pass walk the same kinds.
  for (int32_t i = 0; i < kinds; ++i) {
    SetItemValue(context, kItemNupPostKind, kind[i]);
    list.Took(GetCapsValueList(context, list.Next(), kItemNupType));
  }
  return list.count();
}

int32_t GetColorValuesCaps(SettingsContext* context, uint32_t, void* buffer) {
  // Colour values are listed only while GetColorCaps offers colour.
  if (GetColorCaps(context, CAPS_COLOR, nullptr) == 0) return 0;
  return CapsCommandValueList(context, CAPS_COLORVALUES, static_cast<uint32_t*>(buffer), kItemColor);
}

int32_t GetCornerPositionsCaps(SettingsContext* context, uint32_t, void* buffer) {
  if (!IsEdgeCornerOffered(context)) return 0;
  // A failed list answers 0.
  int32_t n = GetCapsValueList(context, static_cast<uint32_t*>(buffer), kItemCornerPosition);
  return n < 0 ? 0 : n;
}

int32_t GetMarginOverlapCaps(SettingsContext* context, uint32_t, void*) {
  return IsEdgeCornerOffered(context) && IsSelectable(context, kItemMarginOverlap) ? 1 : 0;
}

int32_t GetPageSeparationCaps(SettingsContext* context, uint32_t, void*) {
  // Versions below 15 answer 0 before the API switch bits are read.
  if (GetApiVersion() < kPageSeparationMinVersion) return 0;
  return HasApiFunc1Bits(context, kApiFunc1Bit512);
}

int32_t GetTonerSaveValuesCaps(SettingsContext* context, uint32_t, void* buffer) {
  int32_t where = GetTonerSaveCaps(context, CAPS_TONERSAVE, nullptr);
  if (where == 0) return 0;
  uint16_t dialog = where == 1 ? kDialogPrintQuality : kDialogUserOthers;
  // The value list is used when the value item sits in the dialog GetTonerSaveCaps found.
  // Otherwise the answer is the current value alone, count 1.
  if (IsItemAvailableInDialog(context, kItemTonerSaveValue, dialog) != 0)
    return GetCapsValueList(context, static_cast<uint32_t*>(buffer), kItemTonerSaveValue);
  ListWriter list(buffer);
  list.Add(static_cast<uint32_t>(GetItemValue(context, kItemTonerSaveValue)));
  return list.count();
}

int32_t GetIcmListCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  int32_t matching = GetColorMatchingCaps(context, CAPS_COLORMATCHING, nullptr);
  // Colour matching must answer neither 0 nor -1. Any id other than the types and intents ids
  // lists intent names in 64-byte entries using resource-string mode 1, and every failure answers
  // 0.
  if (matching == 0 || matching == -1) return 0;
  int32_t n = 0;
  if (capsId == CAPS_ICMTYPES) {
    n = GetCapsValueList(context, static_cast<uint32_t*>(buffer), kItemIcmType);
  } else if (capsId == CAPS_ICMINTENTS) {
    n = GetCapsValueList(context, static_cast<uint32_t*>(buffer), kItemXdmIcmIntent);
  } else {
    n = ConvertOptionNameList(context, capsId, static_cast<char*>(buffer), kItemXdmIcmIntent, kCapsNameMedium, 1);
  }
  return n < 0 ? 0 : n;
}

int32_t GetWatermarksCaps(SettingsContext* context, uint32_t, void* buffer) {
  // Values and names pass the same selectable test, so both answer 0 together when watermarks
  // cannot be selected.
  if (!IsSelectable(context, kItemFuncSelectWaterMark)) return 0;
  return ListStoredStampValues(context, static_cast<uint32_t*>(buffer));
}

int32_t GetWatermarkNamesCaps(SettingsContext* context, uint32_t, void* buffer) {
  if (!IsSelectable(context, kItemFuncSelectWaterMark)) return 0;
  return ListStoredStampNames(context, static_cast<char*>(buffer));
}

int32_t GetPresetsCaps(SettingsContext* context, uint32_t, void* buffer) {
  // Unlike the watermark lists, presets have no gate here, so the stored-list routine alone
  // decides the answer.
  return ListPresetValues(context, static_cast<uint32_t*>(buffer));
}

int32_t GetPresetNamesCaps(SettingsContext* context, uint32_t, void* buffer) {
  return ListPresetNames(context, static_cast<char*>(buffer));
}

int32_t GetUserPrintMacrosCaps(SettingsContext* context, uint32_t, void* buffer) {
  return ListUserPrintMacroValues(context, static_cast<uint32_t*>(buffer));
}

int32_t GetUserPrintMacroNamesCaps(SettingsContext* context, uint32_t, void* buffer) {
  return ListUserPrintMacroNames(context, static_cast<char*>(buffer));
}

int32_t GetColorMatchingModesCaps(SettingsContext* context, uint32_t, void* buffer) {
  return ListColorMatchingModeValues(context, static_cast<uint32_t*>(buffer));
}

int32_t GetColorMatchingModeNamesCaps(SettingsContext* context, uint32_t, void* buffer) {
  return ListColorMatchingModeNames(context, static_cast<char*>(buffer));
}

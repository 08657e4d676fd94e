// Cover, layout and finishing status handlers.
#include "status_layout.h"

#include <cstring>
#include <utility>

#include "exclude/api/api_items.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "devmode/devmode_writeback.h"
#include "devmode/value_validation.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "rules/condition_eval.h"
#include "status_effects.h"
#include "status_fields.h"
#include "status_get.h"
#include "status_paper.h"
#include "status_set.h"
#include "system/lock_bits.h"
#include "exclude/support/tplx_api.h"

namespace {

// Item ids used only by this file; the other kItem names come from the included item headers.
constexpr uint16_t kItemNupLine = 93;              // xdmNUPLine
constexpr uint16_t kItemBackCoverType = 126;       // xdmBackCoverType
constexpr uint16_t kItemShiftPrint = 195;          // xdmExtOutputShiftPrint
constexpr uint16_t kItemIndexRotation = 197;       // xdmExtOutputIndexRotation
constexpr uint16_t kItemReverseCoverType = 410;    // xdmReverseCoverType
constexpr uint16_t kItemFoldingPunch = 544;        // xdmFunc2SelectFoldingPunch
constexpr uint16_t kItemFoldingCorner = 545;       // xdmFunc2SelectFoldingCorner
constexpr uint16_t kItemFoldingType = 693;         // xdmFoldingType

// The paper types of the insert sheets that id 66 sets together: cover,
// back cover, mark sheet, chapter and reverse cover.
constexpr uint16_t kInsertMediaItems[] = {404, 405, 406, 407, 409};
// Folding sub-types of folding types 5, 6 and 7.
constexpr uint16_t kFoldingSubTypeItems[] = {694, 695, 696};

// Byte offset in a switched member's record of its on/off word. Handlers and verifies read it with
// GetStatusU32, next to the values at offsets 4, 8 and 12.
constexpr uint32_t kSwitchOffset = 28;
// Both conditions are asked for whenever an option's selectability is tested here.
constexpr uint32_t kSelectableFlags = kTestFirstCondition | kTestSecondCondition;
// Only cover type 3 is put through its own-row check in SetCover.
constexpr uint32_t kCoverTypeChecked = 3;
// Duplex types 17 to 19, inclusive, make SetCover demand that the cover option be selectable while
// duplex is on.
constexpr uint32_t kFirstCoverDuplexType = 17;
constexpr uint32_t kLastCoverDuplexType = 19;
// N-up types below this carry a line value at offset 8. Types from 32769 up map to post kind 9 and
// skip it.
constexpr uint32_t kNupOwnLineLimit = 32769;
// 0x8000 is 32768, so the verify's test value > 0x8000 picks the same types as the set's type >=
// 32769.
constexpr uint32_t kNupNoLineAbove = 0x8000;
// Types 129, 130 and 161 to 163 are refused below this API version.
constexpr int32_t kNupBookletMinVersion = 15;
// The media type that index rotation requires; any other media makes id 62 fail with a paper
// conflict.
constexpr uint32_t kIndexMedia = 272;
// The folding type that stands for folding off, in both the set and the verify of id 79.
constexpr uint32_t kFoldingOff = 255;
// Answers of the toner-save capabilities: 2 needs the user macro, and 1 means only the current
// value may be set.
constexpr int32_t kTonerSaveByMacro = 2;
constexpr int32_t kTonerSaveCurrentOnly = 1;


// A length of the record (0.1 mm) in the items' 1/1200 inch.
int32_t RecordLength(const void* record, size_t offset) {
  // The cast to int32_t keeps negative lengths negative, so a record word of 0xFFFFFFF6 converts
  // as -10 tenths of a millimetre.
  return TenthMmToItemUnits(static_cast<int32_t>(GetStatusU32(record, offset)));
}

// The N-up post kind a type asks for: 0 when the type leaves it alone, -1
// when the type is not offered under this API version.
int32_t NupPostKindOf(uint32_t type) {
  // Types are grouped by post kind. Type 37 gives 2 and type 98 gives 4. Type 129 under API
  // version 14 gives -1, which SetNup refuses. An unlisted type such as 4 gives 0, which keeps the
  // current post kind.
  switch (type) {
    case 1: case 2: case 3:
      return 1;
    case 33: case 34: case 37: case 38:
      return 2;
    case 65: case 66: case 69: case 70:
      return 3;
    case 97: case 98: case 101: case 102:
      return 4;
    case 129: case 130:
      return GetApiVersion() >= kNupBookletMinVersion ? 11 : -1;
    case 161: case 162: case 163:
      return GetApiVersion() >= kNupBookletMinVersion ? 10 : -1;
    case 32769: case 32770: case 32771: case 32772:
      return 9;
    default:
      return 0;
  }
}

// A copy of the DEVMODE part that the trial writes of a member are put
// back from; freed when it goes out of scope.
class DevmodeTrial {
 public:
  // The snapshot is taken at construction; when it fails, taken() is false and callers refuse with
  // the printer error before writing anything.
  explicit DevmodeTrial(SettingsContext* context) : context_(context), block_(SnapshotDevmode(context)) {}
  // Freeing in the destructor releases the snapshot on every return path of the handlers,
  // including early refusals.
  ~DevmodeTrial() { FreeMem(block_); }
  // Copying is deleted so the one block is freed exactly once.
  DevmodeTrial(const DevmodeTrial&) = delete;
  DevmodeTrial& operator=(const DevmodeTrial&) = delete;
  bool taken() const { return block_ != nullptr; }
  // It can run more than once, since the block lives until destruction. It does nothing when the
  // snapshot or the image is missing.
  void PutBack() {
    if (block_ != nullptr && context_->image != nullptr) std::memcpy(context_->image, block_, GetDevmodeSize());
  }

 private:
  SettingsContext* context_;
  BYTE* block_;
};

// Whether the duplex types of capability 104 hold the type; last error
// 100 when the list cannot be had.
bool DuplexTypeListed(SettingsContext* context, uint32_t type) {
  // The first call with no buffer asks for the count only. A count of 0 or less answers false
  // without setting a last error.
  int32_t count = CallCapsHandler(0, context, CAPS_DUPLEXOPTIONS, nullptr);
  if (count <= 0) return false;
  ScopedMem block(AllocZero(static_cast<size_t>(count) * sizeof(uint32_t)));
  auto* values = static_cast<uint32_t*>(block.get());
  if (values == nullptr) {
    SetApiLastError(context, kApiErrorPrinter);
    return false;
  }
  // The second call may list fewer entries than counted, so the loop is bounded by both numbers.
  int32_t listed = CallCapsHandler(0, context, CAPS_DUPLEXOPTIONS, values);
  for (int32_t i = 0; i < listed && i < count; ++i) {
    if (values[i] == type) return true;
  }
  return false;
}

// Whether the shift function can be used: the margin switch has a node
// and its second condition does not hold.
bool IsShiftUsable(SettingsContext* context) {
  // Without a node for the margin switch the shift functions count as unusable. A second condition
  // answering 1 also blocks them.
  const uint8_t* node = FindItemControlNode(kItemFuncSelectMargin, context);
  return node != nullptr && IsOptionSecondConditionTrue(node, 0, context) != 1;
}

bool IsReverseOutsideSelectable(SettingsContext* context) {
  return IsOptionSelectable(context, kItemReverseCoverOutside, 0, kSelectableFlags) != 0;
}

// Sets the last error and gives -1, the refusal answer of every handler here.
int32_t Refuse(SettingsContext* context, int32_t error) {
  SetApiLastError(context, error);
  return -1;
}

// ---- Switched members, after the common switch-off test.

int32_t SetCover(SettingsContext* context, const void* record) {
  // Offset 4 holds the cover type and offset 8 the tray.
  uint32_t type = GetStatusU32(record, 4);
  uint32_t tray = GetStatusU32(record, 8);
  if (!IsItemValueAccepted(context, kItemCoverType, type) || !IsItemValueAccepted(context, kItemCoverTray, tray))
    return -1;
  // The tray is written for a trial so the own-row and selectability checks see the new tray. The
  // image is put back before deciding.
  DevmodeTrial trial(context);
  if (!trial.taken()) return Refuse(context, kApiErrorPrinter);
  SetItemValue(context, kItemCoverTray, tray);
  // Only type 3 is checked against its own row. A second-condition result refuses the cover.
  bool refused = type == kCoverTypeChecked && CheckItemOwnRow(context, kItemCoverType, type) == kCheckSecondCondition;
  uint32_t duplexType = GetStatusItemValue(context, kItemDuplexType);
  // With duplex on and a duplex type of 17, 18 or 19, the type needs an option (0 means none), and
  // that option must be selectable.
  if (!refused && GetItemValue(context, kItemDuplexOn) != 0 && duplexType >= kFirstCoverDuplexType &&
      duplexType <= kLastCoverDuplexType) {
    uint16_t option = FindOptionByApiValue(context, kItemCoverType, type);
    refused = option == 0 || IsOptionSelectable(context, kItemCoverType, option, kSelectableFlags) == 0;
  }
  // Putting back happens whether or not the cover is refused, so a refusal leaves the image as it
  // was.
  trial.PutBack();
  if (refused) return -1;
  // The tray is written again because PutBack undid the trial write.
  SetItemValue(context, kItemCoverType, type);
  SetItemValue(context, kItemCoverTray, tray);
  return 1;
}

int32_t SetMark(SettingsContext* context, const void* record) {
  uint32_t type = GetStatusU32(record, 4);
  uint32_t tray = GetStatusU32(record, 8);
  if (!IsItemValueAccepted(context, kItemMarkPaperType, type) || !IsItemValueAccepted(context, kItemInsertTray, tray))
    return -1;
  // Option 0 means no option of the mark paper type has this API value.
  uint16_t option = FindOptionByApiValue(context, kItemMarkPaperType, type);
  if (option == 0 || IsOptionSelectable(context, kItemMarkPaperType, option, kSelectableFlags) == 0) return -1;
  SetItemValue(context, kItemMarkPaperType, type);
  SetItemValue(context, kItemInsertTray, tray);
  return 1;
}

int32_t SetNup(SettingsContext* context, uint32_t statusId, const void* record, uint16_t switchItem) {
  uint32_t version = 0;
  // The record version decides whether the line value at offset 8 is read; a record whose version
  // cannot be had is refused.
  if (!GetSetRecordVersion(statusId, record, &version)) return -1;
  uint32_t type = GetStatusU32(record, 4);
  uint32_t line = GetStatusU32(record, 8);
  // While N-up is locked, type 0 is refused.
  if (IsNupLocked(context) != 0 && type == 0) return -1;
  if (!IsItemValueAccepted(context, kItemNupType, type)) return -1;
  // The previous post kind is kept because the post kind is written before the probe and the line
  // check, and a refusal there must restore it.
  ULONG_PTR postKind = GetItemValue(context, kItemNupPostKind);
  int32_t kind = NupPostKindOf(type);
  if (kind == -1) return -1;
  if (kind != 0) {
    if (!IsItemValueAccepted(context, kItemNupPostKind, static_cast<ULONG_PTR>(kind))) return -1;
    SetItemValue(context, kItemNupPostKind, static_cast<ULONG_PTR>(kind));
  }
  // Type 3 with version 2 writes its line. Type 32770, or any type with version 1, leaves the line
  // item alone.
  bool withLine = version >= 2 && type < kNupOwnLineLimit;
  // The probe runs only for an id that has a switch item, testing that switching on keeps this
  // type.
  if ((switchItem != 0 && !ProbeSwitchedValue(context, statusId, switchItem, kItemNupType, type)) ||
      (withLine && !IsItemValueAccepted(context, kItemNupLine, line))) {
    SetItemValue(context, kItemNupPostKind, postKind);
    return -1;
  }
  SetItemValue(context, kItemNupType, type);
  if (withLine) SetItemValue(context, kItemNupLine, line);
  return 1;
}

int32_t SetDuplex(SettingsContext* context, uint32_t statusId, const void* record, uint16_t switchItem) {
  uint32_t type = GetStatusU32(record, 4);
  // A locked duplex takes only types listed by the duplex-options capability.
  if (IsDuplexLocked(context) != 0 && !DuplexTypeListed(context, type)) return -1;
  if (!IsItemValueAccepted(context, kItemDuplexType, type)) return -1;
  if (switchItem != 0 && !ProbeSwitchedValue(context, statusId, switchItem, kItemDuplexType, type)) return -1;
  // Binding-side types carry odd and even margins at offsets 8 and 12. Both margins are checked
  // before anything is written.
  bool margins = IsBindingSideValue(type) != 0;
  int32_t odd = RecordLength(record, 8);
  int32_t even = RecordLength(record, 12);
  if (margins && (!IsItemValueAccepted(context, kItemMarginOdd, SignedValue(odd)) ||
                  !IsItemValueAccepted(context, kItemMarginEven, SignedValue(even)))) {
    return -1;
  }
  SetItemValue(context, kItemDuplexType, type);
  // The switch is written before SetDevmodeDuplex, so dmDuplex is derived with the new switch
  // state.
  if (switchItem != 0) SetItemValue(context, switchItem, GetStatusU32(record, kSwitchOffset));
  SetDevmodeDuplex(context->image, context);
  if (margins) {
    // Setting margins turns the margin function on as well.
    SetItemValue(context, kItemFuncSelectMargin, 1);
    SetItemValue(context, kItemMarginOdd, SignedValue(odd));
    SetItemValue(context, kItemMarginEven, SignedValue(even));
  }
  return 1;
}

int32_t SetSort(SettingsContext* context, uint32_t statusId, const void* record) {
  uint32_t version = 0;
  if (!GetSetRecordVersion(statusId, record, &version)) return -1;
  uint32_t type = GetStatusU32(record, 4);
  uint32_t separation = GetStatusU32(record, 8);
  uint32_t cycle = GetStatusU32(record, 12);
  if (!IsItemValueAccepted(context, kItemSortType, type)) return -1;
  // Separation sheets need record version 2 or more and an answer from the separation-cycle
  // capability. The cycle is read only when separation is 1.
  bool withSeparation = version >= 2 && IsCapsAnswered(context, CAPS_SEPARATIONCYCLE);
  bool withCycle = withSeparation && separation == 1;
  // All checks run before the first write, so a refusal changes nothing.
  if (withSeparation && !IsItemValueAccepted(context, kItemSeparationSheet, separation)) return -1;
  if (withCycle && !IsItemValueAccepted(context, kItemSeparationSheetCycle, cycle)) return -1;
  SetItemValue(context, kItemSortType, type);
  if (withSeparation) SetItemValue(context, kItemSeparationSheet, separation);
  if (withCycle) SetItemValue(context, kItemSeparationSheetCycle, cycle);
  return 1;
}

// Staple, punch and fold: one type probed against switching on.
int32_t SetFinishingType(SettingsContext* context, uint32_t statusId, const void* record, uint16_t switchItem,
                         uint16_t item) {
  uint32_t type = GetStatusU32(record, 4);
  // The same checks serve staple, punch and fold; only the item differs.
  if (!IsItemValueAccepted(context, item, type)) return -1;
  if (switchItem != 0 && !ProbeSwitchedValue(context, statusId, switchItem, item, type)) return -1;
  SetItemValue(context, item, type);
  return 1;
}

int32_t SetTonerSave(SettingsContext* context, const void* record) {
  // A capability answer of 0 or -1 means toner save cannot be set. An answer of 2 refuses with the
  // user-macro error when the user macro is not there.
  int32_t where = CallCapsHandler(0, context, CAPS_TONERSAVE, nullptr);
  if (where == 0 || where == -1) return -1;
  if (where == kTonerSaveByMacro && IsUserMacro160(context) == 0) return Refuse(context, kApiErrorUserMacro);
  uint32_t value = GetStatusU32(record, 4);
  // When only the current value is offered, nothing is written. With 3 stored, a record of 3
  // answers 1 and a record of 4 answers -1.
  if (CallCapsHandler(0, context, CAPS_TONERSAVEVALUES, nullptr) == kTonerSaveCurrentOnly) {
    return GetStatusItemValue(context, kItemTonerSaveValue) == value ? 1 : -1;
  }
  if (!IsItemValueAccepted(context, kItemTonerSaveValue, value)) return -1;
  SetItemValue(context, kItemTonerSaveValue, value);
  return 1;
}

// ---- Other members.

int32_t SetShift(SettingsContext* context, const void* record) {
  uint32_t direction = GetStatusU32(record, 4);
  int32_t x = RecordLength(record, 8);
  int32_t y = RecordLength(record, 12);
  // The direction and both margins are checked before any write. Margins are in item units after
  // RecordLength.
  if (!IsItemValueAccepted(context, kItemShiftDir, direction) ||
      !IsItemValueAccepted(context, kItemShiftMarginX, SignedValue(x)) ||
      !IsItemValueAccepted(context, kItemShiftMarginY, SignedValue(y))) {
    return -1;
  }
  SetItemValue(context, kItemShiftDir, direction);
  SetItemValue(context, kItemShiftMarginX, SignedValue(x));
  SetItemValue(context, kItemShiftMarginY, SignedValue(y));
  // A shift turns the margin function on, the switch that IsShiftUsable looks at.
  SetItemValue(context, kItemFuncSelectMargin, 1);
  return 1;
}

int32_t SetIndexRotation(SettingsContext* context, const void* record) {
  uint32_t value = GetStatusU32(record, 4);
  // Only values 0 to 2 are taken, and only on the index media type.
  if (value > 2) return -1;
  if (GetStatusItemValue(context, kItemMediaType) != kIndexMedia) return Refuse(context, kApiErrorPaperConflict);
  // 0 turns both items off, 1 turns on rotation alone, and 2 turns on rotation and shift print, as
  // the verify of id 62 expects.
  SetItemValue(context, kItemIndexRotation, value >= 1 ? 1 : 0);
  SetItemValue(context, kItemShiftPrint, value == 2 ? 1 : 0);
  return 1;
}

// The back cover type stored for a back-cover value (1, 2, 3).
uint32_t BackCoverTypeOf(uint32_t value) { return value == 1 ? 0 : value; }

int32_t SetBackCover(SettingsContext* context, const void* record) {
  uint32_t value = GetStatusU32(record, 4);
  // 0 only switches the back cover off; tray, type and outside are left as stored.
  if (value == 0) {
    SetItemValue(context, kItemBackCoverOn, 0);
    return 1;
  }
  if (value < 1 || value > 3) return -1;
  // Value 3 needs duplex on.
  if (value == 3 && GetItemValue(context, kItemDuplexOn) == 0) return Refuse(context, kApiErrorPaperConflict);
  uint32_t tray = GetStatusU32(record, 8);
  uint32_t outside = GetStatusU32(record, 12);
  if (!IsItemValueAccepted(context, kItemBackCoverTray, tray)) return -1;
  uint32_t type = BackCoverTypeOf(value);
  // On and tray are written for a trial so the own-row check of type 3 and the outside
  // selectability are judged with them.
  DevmodeTrial trial(context);
  if (!trial.taken()) return Refuse(context, kApiErrorPrinter);
  SetItemValue(context, kItemBackCoverOn, 1);
  SetItemValue(context, kItemBackCoverTray, tray);
  // Each refusal after the trial writes puts the image back first.
  if (value == 3 && CheckItemOwnRow(context, kItemBackCoverType, type) == kCheckSecondCondition) {
    trial.PutBack();
    return Refuse(context, kApiErrorPaperConflict);
  }
  SetItemValue(context, kItemBackCoverType, type);
  bool withOutside = IsReverseOutsideSelectable(context);
  if (withOutside && !IsItemValueAccepted(context, kItemReverseCoverOutside, outside)) {
    trial.PutBack();
    return -1;
  }
  // After putting back, the same values are written for real, so the image holds only the accepted
  // ones.
  trial.PutBack();
  SetItemValue(context, kItemBackCoverOn, 1);
  SetItemValue(context, kItemBackCoverType, type);
  SetItemValue(context, kItemBackCoverTray, tray);
  if (withOutside) SetItemValue(context, kItemReverseCoverOutside, outside);
  return 1;
}

int32_t SetReverseCover(SettingsContext* context, const void* record) {
  uint32_t value = GetStatusU32(record, 4);
  if (value == 0) {
    SetItemValue(context, kItemReverseCoverOn, 0);
    return 1;
  }
  // Reverse cover takes only 1 and 2, stored unchanged as its type.
  if (value != 1 && value != 2) return -1;
  uint32_t tray = GetStatusU32(record, 8);
  uint32_t outside = GetStatusU32(record, 12);
  if (!IsItemValueAccepted(context, kItemReverseCoverTray, tray)) return -1;
  // Written for a trial so the outside selectability reflects the new on, tray and type.
  DevmodeTrial trial(context);
  if (!trial.taken()) return Refuse(context, kApiErrorPrinter);
  SetItemValue(context, kItemReverseCoverOn, 1);
  SetItemValue(context, kItemReverseCoverTray, tray);
  SetItemValue(context, kItemReverseCoverType, value);
  bool withOutside = IsReverseOutsideSelectable(context);
  bool refused = withOutside && !IsItemValueAccepted(context, kItemReverseCoverOutside, outside);
  // Put back in both outcomes; the real writes follow only when nothing was refused.
  trial.PutBack();
  if (refused) return -1;
  SetItemValue(context, kItemReverseCoverOn, 1);
  SetItemValue(context, kItemReverseCoverType, value);
  SetItemValue(context, kItemReverseCoverTray, tray);
  if (withOutside) SetItemValue(context, kItemReverseCoverOutside, outside);
  return 1;
}

int32_t SetInsertMediaType(SettingsContext* context, const void* record) {
  uint32_t type = GetStatusU32(record, 4);
  if (!IsItemValueAccepted(context, kItemCoverMediaType, type)) return -1;
  // One value, checked against the cover media type alone, is written to all five insert paper
  // types.
  for (uint16_t item : kInsertMediaItems) SetItemValue(context, item, type);
  return 1;
}

int32_t SetEdgeCorner(SettingsContext* context, const void* record) {
  // Edge corner, margin overlap, crops and creep margin all refuse when the shift function is
  // unusable.
  if (!IsShiftUsable(context)) return -1;
  uint32_t onSwitch = GetStatusU32(record, kSwitchOffset);
  // A switch word of 0 only turns edge corner off and leaves the position.
  if (onSwitch == 0) {
    SetItemValue(context, kItemFunc2SelectEdgeCorner, 0);
    return 1;
  }
  uint32_t position = GetStatusU32(record, 4);
  if (!IsItemValueAccepted(context, kItemCornerPosition, position)) return -1;
  SetItemValue(context, kItemFuncSelectMargin, 1);
  // The switch word is stored as read, not as 1.
  SetItemValue(context, kItemFunc2SelectEdgeCorner, onSwitch);
  SetItemValue(context, kItemCornerPosition, position);
  return 1;
}

int32_t SetMarginOverlap(SettingsContext* context, const void* record) {
  if (!IsShiftUsable(context)) return -1;
  uint32_t value = GetStatusU32(record, 4);
  if (!IsItemValueAccepted(context, kItemMarginOverlap, value)) return -1;
  SetItemValue(context, kItemFuncSelectMargin, 1);
  SetItemValue(context, kItemMarginOverlap, value);
  return 1;
}

int32_t SetCrops(SettingsContext* context, const void* record) {
  if (!IsShiftUsable(context)) return -1;
  uint32_t value = GetStatusU32(record, 4);
  uint32_t first = GetStatusU32(record, 8);
  if (!IsItemValueAccepted(context, kItemFuncSelectCrops, value)) return -1;
  // The first-sheet value at offset 8 is checked and written only when crops is 1.
  if (value == 1 && !IsItemValueAccepted(context, kItemFuncSelectCropsFirst, first)) return -1;
  SetItemValue(context, kItemFuncSelectCrops, value);
  if (value == 1) SetItemValue(context, kItemFuncSelectCropsFirst, first);
  SetItemValue(context, kItemFuncSelectMargin, 1);
  return 1;
}

int32_t SetCreepMargin(SettingsContext* context, const void* record) {
  if (!IsShiftUsable(context)) return -1;
  int32_t inside = RecordLength(record, 4);
  int32_t outside = RecordLength(record, 8);
  // Both creep margins are checked before either is written.
  if (!IsItemValueAccepted(context, kItemCreepMarginInside, SignedValue(inside)) ||
      !IsItemValueAccepted(context, kItemCreepMarginOutside, SignedValue(outside))) {
    return -1;
  }
  SetItemValue(context, kItemCreepMarginInside, SignedValue(inside));
  SetItemValue(context, kItemCreepMarginOutside, SignedValue(outside));
  SetItemValue(context, kItemFuncSelectMargin, 1);
  return 1;
}

int32_t SetFolding(SettingsContext* context, uint32_t statusId, const void* record) {
  uint32_t type = GetStatusU32(record, 4);
  uint32_t subType = GetStatusU32(record, 8);
  uint32_t options = GetStatusU32(record, 12);
  // With a switch item, type 255 only turns folding off.
  if (FindStatusSwitchItem(statusId, nullptr) != 0 && type == kFoldingOff) {
    SetItemValue(context, kItemFoldingOn, 0);
    return 1;
  }
  // Bit 0 of offset 12 is punch and bit 1 is corner: options 3 gives punch 1 and corner 1, and
  // options 2 gives punch 0 and corner 1.
  uint32_t punch = options & 1u;
  uint32_t corner = (options >> 1) & 1u;
  // Types 5, 6 and 7 pick items 694, 695 and 696; type 6 checks and writes its sub-type into 695.
  // Other types have no sub-type.
  uint16_t subItem = type >= 5 && type <= 7 ? kFoldingSubTypeItems[type - 5] : 0;
  // Folding on is checked with 1 even for type 255, which gets here only when the id has no switch
  // item.
  if (!IsItemValueAccepted(context, kItemFoldingOn, 1) || !IsItemValueAccepted(context, kItemFoldingPunch, punch) ||
      !IsItemValueAccepted(context, kItemFoldingCorner, corner) ||
      !IsItemValueAccepted(context, kItemFoldingType, type) ||
      (subItem != 0 && !IsItemValueAccepted(context, subItem, subType))) {
    return -1;
  }
  // Type 255 reaching here writes folding off but still writes its punch, corner and type.
  SetItemValue(context, kItemFoldingOn, type == kFoldingOff ? 0 : 1);
  SetItemValue(context, kItemFoldingPunch, punch);
  SetItemValue(context, kItemFoldingCorner, corner);
  SetItemValue(context, kItemFoldingType, type);
  if (subItem != 0) SetItemValue(context, subItem, subType);
  return 1;
}

// The verify of a switched member's switch: 0 to go on to the values,
// else the answer.
int32_t VerifySwitchFirst(SettingsContext* context, uint32_t statusId, const void* record) {
  // No switch item answers -1. A record switch of 0 answers 1 with no more checks. A record switch
  // on while the stored switch is off answers -1.
  uint16_t switchItem = FindStatusSwitchItem(statusId, nullptr);
  if (switchItem == 0) return -1;
  if (GetStatusU32(record, kSwitchOffset) == 0) return 1;
  if (GetItemValue(context, switchItem) == 0) return -1;
  return 0;
}

// Maps a held condition to 1 and anything else to -1, the verify answers.
int32_t Holds(bool held) { return held ? 1 : -1; }

}  // namespace

bool ProbeSwitchedValue(SettingsContext* context, uint32_t statusId, uint16_t switchItem, uint16_t item,
                        ULONG_PTR value) {
  // A missing context or image makes the probe fail without a last error.
  if (context == nullptr || context->image == nullptr) return false;
  // When the switch is already on, nothing is probed; the value's own checks suffice.
  if (GetItemValue(context, switchItem) != 0) return true;
  // The image is copied so the trial writes and the rules they trigger can all be undone.
  ScopedMem copy(AllocZero(GetDevmodeSize()));
  if (copy.get() == nullptr) {
    SetApiLastError(context, kApiErrorPrinter);
    return false;
  }
  std::memcpy(copy.get(), context->image, GetDevmodeSize());
  // The switch goes on and the value is written, then the switch item's rules run, as they would
  // on a real set.
  SetItemValue(context, switchItem, 1);
  SetItemValue(context, item, value);
  // Id 15 derives dmDuplex before the rules so they see the new duplex. Every id derives it again
  // after the rules.
  if (statusId == 15) SetDevmodeDuplex(context->image, context);
  ApplyRulesOfItem(context, switchItem);
  SetDevmodeDuplex(context->image, context);
  ApplyDevmodeState(context, nullptr);
  // The value passes only if the rules left the switch on and still judge the value valid.
  bool stays = GetItemValue(context, switchItem) != 0 && IsItemValueValid(item, value, context) == 1;
  // The image is restored whatever the result, so a probe leaves no trace.
  std::memcpy(context->image, copy.get(), GetDevmodeSize());
  return stays;
}

int32_t SetSwitchedLayoutStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*,
                                int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // 0 when the id has no switch item; then the switch word is ignored and the member always runs.
  uint16_t switchItem = FindStatusSwitchItem(statusId, nullptr);
  uint32_t onSwitch = GetStatusU32(record, kSwitchOffset);
  // A record switch of 0 only turns the switch off. For id 15 dmDuplex is derived again from the
  // new switch state.
  if (switchItem != 0 && onSwitch == 0) {
    SetItemValue(context, switchItem, 0);
    if (statusId == 15) SetDevmodeDuplex(context->image, context);
    return 1;
  }
  int32_t answer = -1;
  switch (statusId) {
    case 12:
      answer = SetCover(context, record);
      break;
    case 13:
      answer = SetMark(context, record);
      break;
    case 14:
      answer = SetNup(context, statusId, record, switchItem);
      break;
    case 15:
      // The duplex member writes its switch before dmDuplex is derived.
      return SetDuplex(context, statusId, record, switchItem);
    case 19:
      answer = SetSort(context, statusId, record);
      break;
    case 20:
      answer = SetFinishingType(context, statusId, record, switchItem, kItemStapleType);
      break;
    case 21:
      answer = SetFinishingType(context, statusId, record, switchItem, kItemPunchType);
      break;
    case 51:
      answer = SetFinishingType(context, statusId, record, switchItem, kItemFoldType);
      break;
    case 264:
      answer = SetTonerSave(context, record);
      break;
    default:
      return -1;
  }
  // The switch takes the record's word only after the member succeeded. Id 20 with switch 1 and an
  // accepted staple type writes the type, then the switch.
  if (answer == 1 && switchItem != 0) SetItemValue(context, switchItem, onSwitch);
  return answer;
}

int32_t VerifySwitchedLayoutStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*,
                                   int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // Toner save checks its switch and value directly and needs a switch item.
  if (statusId == 264) {
    uint16_t switchItem = FindStatusSwitchItem(statusId, nullptr);
    if (switchItem == 0) return -1;
    uint32_t onSwitch = GetStatusU32(record, kSwitchOffset);
    if (onSwitch == 0) return 1;
    return Holds(GetStatusItemValue(context, switchItem) == onSwitch &&
                 GetStatusItemValue(context, kItemTonerSaveValue) == GetStatusU32(record, 4));
  }
  // Other ids first go through VerifySwitchFirst, so ids without a switch item answer -1 here.
  if (int32_t first = VerifySwitchFirst(context, statusId, record); first != 0) return first;
  uint32_t value = GetStatusU32(record, 4);
  uint32_t tray = GetStatusU32(record, 8);
  switch (statusId) {
    case 12:
      return Holds(GetStatusItemValue(context, kItemCoverType) == value &&
                   GetStatusItemValue(context, kItemCoverTray) == tray);
    case 13:
      return Holds(GetStatusItemValue(context, kItemMarkPaperType) == value &&
                   GetStatusItemValue(context, kItemInsertTray) == tray);
    case 14: {
      uint32_t version = 0;
      GetSetRecordVersion(statusId, record, &version);
      // Version 1 records, and types above 0x8000 that carry no line, pass without more checks.
      // Otherwise only the line is compared.
      if (version <= 1 || value > kNupNoLineAbove) return 1;
      return Holds(GetStatusItemValue(context, kItemNupLine) == GetStatusU32(record, 8));
    }
    case 19: {
      uint32_t version = 0;
      GetSetRecordVersion(statusId, record, &version);
      // Without version 2 or the separation-cycle capability nothing more is compared. Otherwise
      // only the separation sheet is compared.
      if (version <= 1 || !IsCapsAnswered(context, CAPS_SEPARATIONCYCLE)) return 1;
      return Holds(GetStatusItemValue(context, kItemSeparationSheet) == GetStatusU32(record, 8));
    }
    default:
      // Ids 15, 20, 21 and 51 get only the switch test.
      return VerifySwitchStatus(context, statusId, record, nullptr, 0);
  }
}

int32_t VerifySwitchStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint16_t switchItem = FindStatusSwitchItem(statusId, nullptr);
  if (switchItem == 0) return -1;
  // A record switch of 0 always holds. A switch of 1 holds only while the stored switch is
  // nonzero.
  return Holds(GetStatusU32(record, kSwitchOffset) == 0 || GetItemValue(context, switchItem) != 0);
}

int32_t SetLayoutStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // Each id goes to its own member; unknown ids answer -1.
  switch (statusId) {
    case 18: return SetShift(context, record);
    case 62: return SetIndexRotation(context, record);
    case 64: return SetBackCover(context, record);
    case 65: return SetReverseCover(context, record);
    case 66: return SetInsertMediaType(context, record);
    case 68: return SetEdgeCorner(context, record);
    case 69: return SetMarginOverlap(context, record);
    case 70: return SetCrops(context, record);
    case 71: return SetCreepMargin(context, record);
    case 79: return SetFolding(context, statusId, record);
    default: return -1;
  }
}

int32_t VerifyLayoutStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // Offsets 4, 8 and 12 are read once; each case uses the ones its set handler wrote.
  uint32_t value = GetStatusU32(record, 4);
  uint32_t second = GetStatusU32(record, 8);
  uint32_t third = GetStatusU32(record, 12);
  switch (statusId) {
    case 62: {
      // The three accepted values each name one on/off pair. Any other value answers 1.
      bool index = GetItemValue(context, kItemIndexRotation) != 0;
      bool shift = GetItemValue(context, kItemShiftPrint) != 0;
      if (value == 0) return Holds(!index && !shift);
      if (value == 1) return Holds(index && !shift);
      if (value == 2) return Holds(index && shift);
      return 1;
    }
    case 64:
    case 65: {
      bool back = statusId == 64;
      uint16_t on = back ? kItemBackCoverOn : kItemReverseCoverOn;
      if (value == 0) return Holds(GetItemValue(context, on) == 0);
      uint16_t typeItem = back ? kItemBackCoverType : kItemReverseCoverType;
      // For a value outside the known ones the type is not compared, but tray and outside still
      // are.
      bool known = back ? value >= 1 && value <= 3 : value == 1 || value == 2;
      uint32_t type = back ? BackCoverTypeOf(value) : value;
      if (known && GetStatusItemValue(context, typeItem) != type) return -1;
      if (GetStatusItemValue(context, back ? kItemBackCoverTray : kItemReverseCoverTray) != second) return -1;
      // Outside is compared only while it is selectable, as in the set handlers.
      if (IsReverseOutsideSelectable(context) && GetStatusItemValue(context, kItemReverseCoverOutside) != third)
        return -1;
      return 1;
    }
    case 68:
      // A record switch of 0 passes. Otherwise edge corner must be on and the position equal.
      if (GetStatusU32(record, kSwitchOffset) == 0) return 1;
      return Holds(GetItemValue(context, kItemFunc2SelectEdgeCorner) != 0 &&
                   GetStatusItemValue(context, kItemCornerPosition) == value);
    case 69:
      return Holds(GetStatusItemValue(context, kItemMarginOverlap) == value);
    case 70:
      if (GetStatusItemValue(context, kItemFuncSelectCrops) != value) return -1;
      return Holds(value != 1 || GetStatusItemValue(context, kItemFuncSelectCropsFirst) == second);
    case 71: {
      // The creep margins are read back as signed 16-bit item values and converted to tenths of a
      // millimetre. The comparison is unsigned, so -10 matches a record word of 0xFFFFFFF6.
      auto inside = static_cast<int16_t>(GetItemValue(context, kItemCreepMarginInside));
      auto outside = static_cast<int16_t>(GetItemValue(context, kItemCreepMarginOutside));
      return Holds(static_cast<uint32_t>(ItemUnitsToTenthMm(inside)) == value &&
                   static_cast<uint32_t>(ItemUnitsToTenthMm(outside)) == second);
    }
    case 79:
      // Without a switch item id 79 answers -1. Type 255 always holds; other types need folding
      // on.
      if (FindStatusSwitchItem(statusId, nullptr) == 0) return -1;
      return Holds(value == kFoldingOff || GetItemValue(context, kItemFoldingOn) != 0);
    default:
      // Ids without a case here, such as 18 and 66, get only the switch test of
      // VerifySwitchStatus.
      return VerifySwitchStatus(context, statusId, record, nullptr, 0);
  }
}

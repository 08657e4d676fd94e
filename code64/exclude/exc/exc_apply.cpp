// Applying "@PJL SET" values to an Exc handle and writing the recorded
// settings back as command text.
#include "exc_apply.h"

#include <cstring>

#include "context/context.h"
#include "devmode/devmode_writeback.h"
#include "rules/item_actions.h"
#include "devmode/paper_geometry.h"
#include "devmode/resolution_fit.h"
#include "exc_buffer.h"
#include "exc_format.h"
#include "exc_lines.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "rules/command_values.h"
#include "rules/paper_rules.h"
#include "rules/rule_actions.h"
#include "win/spool.h"

namespace {

// Positions up to this one are setting items written through.
constexpr int kLastImageItem = 743;
// Punch-hole kind 6 bypasses the kind table: PunchValueForKind turns every nonzero punch value
// into 66 under it.
constexpr uint32_t kPunchHoleKindSix = 6;
constexpr uint32_t kPunchValueKindSix = 66;

bool ValidPosition(int position) { return position >= 1 && position <= kExcWorkLength; }

// The offset of a punch value within its kind: 1 right, 2 left, 0 top.
uint32_t PunchOffset(uint32_t value) {
  switch (value) {
    case 2: case 18: case 34: case 50: case 68: return 1;
    case 3: case 19: case 35: case 51: case 66: case 69: return 2;
    default: return 0;
  }
}

// The base a punch value is reduced to when its kind is looked up.
uint32_t PunchBase(uint32_t value) {
  // For each listed value, PunchBase plus PunchOffset gives the value back; for example 35 is base
  // 33 plus offset 2. 66 is the exception: its base is 66 and its offset 2.
  switch (value) {
    case 2: case 18: case 34: case 50: case 68: return value - 1;
    case 3: case 19: case 35: case 51: case 69: return value - 2;
    default: return value;
  }
}

// The binding counterpart of PunchOffset: 2, 18 and 21 have offset 1, 3, 19 and 22 have offset 2,
// and any other value has 0.
uint32_t BindingOffset(uint32_t value) {
  switch (value) {
    case 2: case 18: case 21: return 1;
    case 3: case 19: case 22: return 2;
    default: return 0;
  }
}

// Base plus offset always gives the value back: 22 reduces to base 20, and a value with offset 0,
// such as 1, is its own base.
uint32_t BindingBase(uint32_t value) { return value - BindingOffset(value); }

// The first row with the kind wins; when no row has it, false is returned and *base is left
// untouched.
bool KindBase(const PjlKindBase* rows, int count, uint32_t kind, uint32_t* base) {
  for (int i = 0; i < count; ++i) {
    if (rows[i].kind == kind) {
      *base = rows[i].base;
      return true;
    }
  }
  return false;
}

// The inverse of BindingValueForKind: the recorded duplex type is reduced to its base, and the
// first booklet kind with that base is recorded. A base that no kind has leaves the booklet kind
// as it was.
void RederiveBookletKind(ExcHandle* handle) {
  if (!IsRecorded(handle, kItemDuplexType) || !IsRecorded(handle, kPjlPositionBooklet)) return;
  uint32_t base = BindingBase(static_cast<uint32_t>(RecordedValue(handle, kItemDuplexType)));
  int count = 0;
  const PjlKindBase* kinds = GetBookletKinds(&count);
  for (int i = 0; i < count; ++i) {
    if (kinds[i].base == base) {
      RecordItemValue(handle, kPjlPositionBooklet, kinds[i].kind);
      return;
    }
  }
}

// HoleKindOfPunch falls back to the recorded kind, so an unmatched punch value leaves the
// punch-hole kind unchanged.
void RederivePunchHoleKind(ExcHandle* handle) {
  if (!IsRecorded(handle, kItemPunchType) || !IsRecorded(handle, kPjlPositionPunchHole)) return;
  RecordItemValue(handle, kPjlPositionPunchHole,
                  HoleKindOfPunch(handle, static_cast<uint32_t>(RecordedValue(handle, kItemPunchType))));
}

void SetTerms(ExcHandle* handle, const PjlTermList& terms, int mode) {
  // Terms go in list order; in update mode each one may run actions and resync, so a later term
  // sees the effects of an earlier one.
  for (uint16_t i = 0; i < terms.count; ++i) SetTrackedItem(handle, terms.terms[i].item, terms.terms[i].value, mode);
}

int ApplyDescriptionRow(ExcHandle* handle, const PjlOptionRow& row, const char* text, int mode) {
  SettingsContext* context = handle->context;
  const uint8_t* node = FindDescCommandNode(context, row.item, row.subKey);
  int32_t number = 0;
  // A missing node, a row whose value type is not a number, or text that does not parse is ignored
  // and still reported as a plain apply.
  if (node == nullptr || row.valueType != kPjlTypeNumber || !ParseDescNumber(context, node, row.item, text, &number)) {
    return kAppliedPlain;
  }
  SetOptionById(context, row.item, static_cast<uint32_t>(number));
  // The item is read back after it is set, so the value recorded is what the context reports, not
  // the parsed number; changed is computed before recording, which would make the comparison
  // always equal.
  int32_t readBack = static_cast<int32_t>(GetItemValue(context, row.item));
  bool changed = !IsRecorded(handle, row.item) || RecordedValue(handle, row.item) != readBack;
  RecordItemValue(handle, row.item, readBack);
  // Base mode only records; the node's actions run in update mode, and only for a new or changed
  // value.
  if (mode == kApplyUpdate && changed) ApplyNodeActions(node, context);
  return kAppliedPlain;
}

uint32_t FitSpecialValue(ExcHandle* handle, const PjlOptionRow& row, const PjlValueRow& value) {
  // Flags are tested in the order punch, binding, punch-hole, and the first one set decides. A
  // punch-hole value whose own condition fails is swapped for the first value row whose condition
  // holds, or kept when none holds.
  if ((row.flags & kPjlSpecial) == 0) return value.value;
  if (row.flags & kPjlSpecialPunch) return PunchValueForKind(handle, value.value);
  if (row.flags & kPjlSpecialBinding) return BindingValueForKind(handle, value.value);
  if ((row.flags & kPjlSpecialPunchHole) && !CheckCommandConditions(handle->context, value.condition)) {
    for (uint16_t i = 0; i < row.values.count; ++i) {
      if (CheckCommandConditions(handle->context, row.values.rows[i].condition)) return row.values.rows[i].value;
    }
  }
  return value.value;
}

int ApplyListRow(ExcHandle* handle, const PjlOptionRow& row, const char* text, int mode) {
  const PjlValueRow* value = FindPjlValueRow(handle->context, &row, text);
  if (value == nullptr) return kAppliedPlain;
  // Side settings apply even for a fallback row, and before the row's own item.
  SetTerms(handle, value->sideSettings, mode);
  if (value->flags & kPjlValueFallback) {
    // A fallback row does not set its own item; for items up to 743 the context's current value is
    // recorded, so the position counts as recorded.
    if (row.item <= kLastImageItem) {
      RecordItemValue(handle, row.item, static_cast<int32_t>(GetItemValue(handle->context, row.item)));
    }
    return kAppliedPlain;
  }
  SetTrackedItem(handle, row.item, FitSpecialValue(handle, row, *value), mode);
  // A new punch-hole kind refits the recorded punch type to it, and a new booklet kind refits the
  // recorded duplex type, each through SetTrackedItem in the same mode.
  if ((row.flags & kPjlSpecialPunchHole) && IsRecorded(handle, kItemPunchType)) {
    SetTrackedItem(handle, kItemPunchType,
                   PunchValueForKind(handle, static_cast<uint32_t>(RecordedValue(handle, kItemPunchType))), mode);
  }
  if ((row.flags & kPjlSpecialBooklet) && IsRecorded(handle, kItemDuplexType)) {
    SetTrackedItem(handle, kItemDuplexType,
                   BindingValueForKind(handle, static_cast<uint32_t>(RecordedValue(handle, kItemDuplexType))), mode);
  }
  // The result steers RebuildCommandBase: a punch apply leads to FitPunchToHoleKind, and a
  // punch-hole apply skips the paper refresh and the resync.
  if (row.flags & kPjlSpecialPunch) return kAppliedPunch;
  if (row.flags & kPjlSpecialPunchHole) return kAppliedPunchHole;
  return kAppliedPlain;
}

// The text of a list row's recorded value: the first value row that has
// the value (or is a fallback row) and whose side settings agree with the
// recorded ones; null when none does.
const PjlValueRow* RecordedValueRow(ExcHandle* handle, const PjlOptionRow& row) {
  // Positions past 743 have no context item, so their recorded value is read even when they are
  // unrecorded; an unrecorded image item reads the context's current value.
  uint32_t recorded = IsRecorded(handle, row.item) || row.item > kLastImageItem
                          ? static_cast<uint32_t>(RecordedValue(handle, row.item))
                          : static_cast<uint32_t>(GetItemValue(handle->context, row.item));
  for (uint16_t i = 0; i < row.values.count; ++i) {
    const PjlValueRow& value = row.values.rows[i];
    // A fallback row matches any value, so its place in the list decides whether an exact row
    // before it wins.
    if (value.value != recorded && (value.flags & kPjlValueFallback) == 0) continue;
    bool agrees = true;
    for (uint16_t t = 0; t < value.sideSettings.count && agrees; ++t) {
      const PjlTerm& term = value.sideSettings.terms[t];
      // A side term whose item is not recorded counts as agreeing; a term recorded with another
      // value rules the row out.
      agrees = !IsRecorded(handle, term.item) || static_cast<uint32_t>(RecordedValue(handle, term.item)) == term.value;
    }
    if (agrees) return &value;
  }
  return nullptr;
}

bool WriteRowText(CommandBuffer* buffer, ExcHandle* handle, const PjlOptionRow& row) {
  if (row.flags & kPjlFromDescription) {
    const uint8_t* node = FindDescCommandNode(handle->context, row.item, row.subKey);
    if (node == nullptr) return true;
    SettingItem* item = FindItem(handle->context, row.item);
    ULONG_PTR value = static_cast<uint32_t>(RecordedValue(handle, row.item));
    if (item != nullptr) value = MapValueToOption(handle->context, item, value);
    // The value is first formed in a throwaway buffer. A value that forms no text is skipped as a
    // success, and only a failed buffer allocation returns false.
    CommandBuffer probe;
    if (!CreateCommandBuffer(&probe)) return false;
    bool forms = AppendDescValue(handle->context, node, row.item, value, GetNodeValueKind(node), &probe);
    FreeCommandBuffer(&probe);
    if (!forms) return true;
    return AppendDescLine(handle->context, node, row.item, value, GetNodeValueKind(node), false, buffer);
  }
  const PjlValueRow* value = RecordedValueRow(handle, row);
  // A row with no matching value row, or with an empty text, writes nothing and counts as done.
  if (value == nullptr || value->text == nullptr || value->text[0] == 0) return true;
  bool done = PjlWriteSet(buffer, row.name, value->text);
  for (uint16_t i = 0; i < value->extraLines.count; ++i) {
    // Each extra line is written even after a failed one; done only collects the failure.
    done = PjlWriteSet(buffer, value->extraLines.lines[i].name, value->extraLines.lines[i].value) && done;
  }
  return done;
}

}  // namespace

const PjlValueRow* FindPjlValueRow(SettingsContext* context, const PjlOptionRow* row, const char* text) {
  if (row == nullptr || text == nullptr) return nullptr;
  const PjlValueRow* first = nullptr;
  for (uint16_t i = 0; i < row->values.count; ++i) {
    const PjlValueRow& value = row->values.rows[i];
    if (std::strcmp(value.text, text) != 0) continue;
    if (CheckCommandConditions(context, value.condition)) return &value;
    // Remembers the first text match whose condition fails; it is returned only when no match's
    // condition holds.
    if (first == nullptr) first = &value;
  }
  return first;
}

bool IsRecorded(const ExcHandle* handle, int position) {
  // False for a null handle, a missing flag array or an out-of-range position, so callers need no
  // checks of their own.
  return handle != nullptr && handle->recordedFlags != nullptr && ValidPosition(position) &&
         handle->recordedFlags[position - 1] != 0;
}

int32_t RecordedValue(const ExcHandle* handle, int position) {
  if (handle == nullptr || handle->recordedValues == nullptr || !ValidPosition(position)) return 0;
  return handle->recordedValues[position - 1];
}

void RecordItemValue(ExcHandle* handle, int position, int32_t value) {
  if (handle == nullptr || handle->recordedFlags == nullptr || handle->recordedValues == nullptr ||
      !ValidPosition(position)) {
    return;
  }
  handle->recordedFlags[position - 1] = 1;
  handle->recordedValues[position - 1] = value;
}

void SetTrackedItem(ExcHandle* handle, uint16_t item, uint32_t value, int mode) {
  if (handle == nullptr || !ValidPosition(item)) return;
  // Base mode records without comparing and runs no actions; positions past 743 exist only in the
  // recorded arrays.
  if (mode == kApplyBase) {
    RecordItemValue(handle, item, static_cast<int32_t>(value));
    if (item <= kLastImageItem) SetItemValue(handle->context, item, value);
    return;
  }
  // An unchanged value stops here, so no actions and no resync run for it.
  if (IsRecorded(handle, item) && static_cast<uint32_t>(RecordedValue(handle, item)) == value) return;
  RecordItemValue(handle, item, static_cast<int32_t>(value));
  if (item > kLastImageItem) return;
  SetItemValue(handle->context, item, value);
  ApplyItemActions(handle->context, item);
  // Actions may change other items, so every recorded item is read back. SyncRecordedValues
  // records directly and never calls back into SetTrackedItem.
  SyncRecordedValues(handle, false);
}

int ApplyPjlOption(ExcHandle* handle, const PjlOptionRow* row, const char*, const char* value, int mode) {
  if (handle == nullptr || handle->context == nullptr || row == nullptr || value == nullptr) return kAppliedPlain;
  // Linked settings apply first, for description rows and list rows alike.
  SetTerms(handle, row->linkedSettings, mode);
  if (row->flags & kPjlFromDescription) return ApplyDescriptionRow(handle, *row, value, mode);
  // A row without an item or a value list applies only its linked settings.
  if (row->item == 0 || row->values.count == 0) return kAppliedPlain;
  return ApplyListRow(handle, *row, value, mode);
}

uint32_t PunchValueForKind(const ExcHandle* handle, uint32_t value) {
  // A zero value, or no recorded punch-hole kind, passes through unchanged; so does a kind absent
  // from the table.
  if (!IsRecorded(handle, kPjlPositionPunchHole) || value == 0) return value;
  uint32_t kind = static_cast<uint32_t>(RecordedValue(handle, kPjlPositionPunchHole));
  if (kind == kPunchHoleKindSix) return kPunchValueKindSix;
  int count = 0;
  const PjlKindBase* kinds = GetPunchHoleKinds(&count);
  uint32_t base = 0;
  if (!KindBase(kinds, count, kind, &base)) return value;
  // For example, under a kind whose table base is 33, value 18 (offset 1) becomes 34.
  return base + PunchOffset(value);
}

int32_t HoleKindOfPunch(const ExcHandle* handle, uint32_t value) {
  // This is 0 when no kind is recorded, and it is what comes back when no table base matches.
  int32_t recorded = RecordedValue(handle, kPjlPositionPunchHole);
  uint32_t base = PunchBase(value);
  // Base 1 serves kinds 1 and 2; a recorded kind 2 or 3 keeps the
  // two-hole kind of the same finisher.
  if (base == 1 && (recorded == 2 || recorded == 3)) return 2;
  int count = 0;
  const PjlKindBase* kinds = GetPunchHoleKinds(&count);
  for (int i = 0; i < count; ++i) {
    // The first kind whose base equals the reduced value wins; 66 is looked up as base 66.
    if (kinds[i].base == base) return kinds[i].kind;
  }
  return recorded;
}

uint32_t BindingValueForKind(const ExcHandle* handle, uint32_t value) {
  // Unlike punch values, 0 is not passed through: with a kind recorded, it maps to the kind's
  // base. Under base 20, value 3 (offset 2) gives 22.
  if (!IsRecorded(handle, kPjlPositionBooklet)) return value;
  int count = 0;
  const PjlKindBase* kinds = GetBookletKinds(&count);
  uint32_t base = 0;
  if (!KindBase(kinds, count, static_cast<uint32_t>(RecordedValue(handle, kPjlPositionBooklet)), &base)) return value;
  return base + BindingOffset(value);
}

void FitPunchToHoleKind(ExcHandle* handle) {
  if (handle == nullptr || !IsRecorded(handle, kPjlPositionPunchHole)) return;
  // The punch is read from the context, not from the recorded copy. The change made here is not
  // recorded; the SyncRecordedValues that RebuildCommandBase runs afterwards picks it up.
  uint32_t punch = static_cast<uint32_t>(GetItemValue(handle->context, kItemPunchType));
  if (HoleKindOfPunch(handle, punch) == RecordedValue(handle, kPjlPositionPunchHole)) return;
  SetItemValue(handle->context, kItemPunchType, PunchValueForKind(handle, punch));
  SetItemValue(handle->context, kItemPunchOn, 0);
}

void SyncRecordedValues(ExcHandle* handle, bool punchHole) {
  if (handle == nullptr || handle->context == nullptr) return;
  for (int position = 1; position <= kLastImageItem; ++position) {
    if (IsRecorded(handle, position)) {
      RecordItemValue(handle, position,
                      static_cast<int32_t>(GetItemValue(handle->context, static_cast<uint16_t>(position))));
    }
  }
  // The kinds are derived after the read-back, so they follow the fresh duplex and punch values.
  RederiveBookletKind(handle);
  if (punchHole) RederivePunchHoleKind(handle);
}

void RefreshPaperSettings(SettingsContext* context) {
  if (context == nullptr || context->image == nullptr) return;
  // A zero from AdjustResolution keeps the current print quality.
  uint16_t quality = AdjustResolution(context, kFitPrintQuality);
  if (quality != 0) SetItemValue(context, kItemPrintQuality, quality);
  SetItemValue(context, kItemFields, GetItemValue(context, kItemFields) | DM_PRINTQUALITY);
  SetResolutionFromQuality(context->image, context);
  ApplySourcePaper(static_cast<uint32_t>(GetItemValue(context, kItemPaperSize)), kItemPaperSize, context,
                   context->image);
  ApplyOutputPaper(static_cast<uint32_t>(GetItemValue(context, kItemOutPaperSize)), kItemOutPaperSize, context,
                   context->image);
  // Item actions run last, so they see the fitted resolution and both paper settings.
  ApplyAllItemActions(context);
}

bool BuildCommandText(CommandBuffer* buffer, ExcHandle* handle) {
  if (buffer == nullptr || handle == nullptr || handle->context == nullptr) return false;
  const PjlOptionTable* table = GetPjlOptionTable();
  // Indexed by table row: a row reached from several positions is written once, at its first
  // recorded position.
  bool written[kPjlOptionRowCount] = {};
  bool complete = true;
  for (int position = 1; position <= kExcWorkLength; ++position) {
    if (!IsRecorded(handle, position)) continue;
    // Item 61 has no row of its own: the COLLATE row writes it.
    uint16_t item = position == kItemSortOn ? kItemSortType : static_cast<uint16_t>(position);
    const PjlOptionRow* row = FindCommandRow(table, item);
    if (row == nullptr) continue;
    size_t index = static_cast<size_t>(row - table->rows);
    if (written[index]) continue;
    written[index] = true;
    // A failed row does not stop the loop; only the result records the failure.
    complete = WriteRowText(buffer, handle, *row) && complete;
  }
  return complete;
}

int IsCommandSettable(const ExcHandle* handle, const PjlOptionRow* row) {
  if (row == nullptr) return 0;
  if (IsForceFeedRow(row)) return 1;
  if (!IsRecorded(handle, row->item)) return 0;
  for (uint16_t i = 0; i < row->linkedSettings.count; ++i) {
    if (!IsRecorded(handle, row->linkedSettings.terms[i].item)) return 0;
  }
  return 1;
}

int IsForceFeedCase(ExcHandle* handle, int feedCase) {
  if (handle == nullptr || handle->context == nullptr) return 0;
  if (!IsRecorded(handle, kItemStapleOn) && !IsRecorded(handle, kItemPunchOn)) return 0;
  bool port = EvalConditionItem(handle->context, kJudgeForceFeedPort) != 0;
  bool land = EvalConditionItem(handle->context, kJudgeForceFeedLand) != 0;
  switch (feedCase) {
    case kFeedShortEdge: return port ? 1 : 0;
    case kFeedLongEdge: return land ? 1 : 0;
    case kFeedAll: return !port && !land ? 1 : 0;
    default: return 0;
  }
}

int CurrentForceFeedCase(ExcHandle* handle) {
  // Cases are checked in the order short edge, long edge, all, so short edge wins when both judges
  // hold. With staple or punch recorded, one case always holds, so -1 comes only without them or
  // without a handle or context.
  for (int feedCase = kFeedShortEdge; feedCase <= kFeedAll; ++feedCase) {
    if (IsForceFeedCase(handle, feedCase)) return feedCase;
  }
  return -1;
}

bool IsForceFeedRow(const PjlOptionRow* row) {
  // Both the general special flag and the force-feed flag must be set.
  return row != nullptr && (row->flags & kPjlSpecial) != 0 && (row->flags & kPjlSpecialForceFeed) != 0;
}

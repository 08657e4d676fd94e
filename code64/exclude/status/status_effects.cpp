// Dependent rules and the changed-item bitmap of a status set.
#include "status_effects.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "exclude/api/api_devmode.h"
#include "exclude/api/api_items.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/api_state.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "devmode/devmode_writeback.h"
#include "devmode/merge_completion.h"
#include "modules/module_list.h"
#include "devmode/saved_copy.h"
#include "system/file_paths.h"
#include "files/stored_items.h"
#include "exclude/support/handle_tables.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/chapters.h"
#include "rules/condition_eval.h"
#include "rules/rule_actions.h"
#include "status_set.h"
#include "status_table.h"
#include "win/spool.h"

namespace {

// The caps id queried for row 19 before its separation-sheet cycle is compared with the record's
// value at offset 12.
constexpr uint32_t kCapsSeparationCycle = 76;
// Byte stride of one chapter record, both in work->chapterEntries and in the copy taken by
// ApplyStatusSideEffects.
constexpr uint32_t kChapterRecordBytes = 38;
// Each state slot holds two 32-bit flags written by BuildItemStates: at 0 whether the option was
// disabled, at 4 whether its second condition was true.
constexpr uint32_t kSlotBytes = 8;
// Flags of a StatusSwitchRow as ReportsChange reads them.
constexpr uint32_t kSwitchFlagNodeClosed = 1;
constexpr uint32_t kSwitchFlagPaperTypes = 2;
// The update kind passed to UpdateDevmodeFromItems after the rules have run.
constexpr uint32_t kUpdateFromInterfaces = 3;
// Below version 6, row 35 also sets kItemUseUserMacro; from 10 the separation-sheet items are
// watched; from 14, row 28 reports a rotation change that comes with a layout change.
constexpr int32_t kPlaneMacroMaxVersion = 6;
constexpr int32_t kSortCycleMinVersion = 10;
constexpr int32_t kRotationLayoutMinVersion = 14;
// The paper size value the code treats as a custom size, with width and length held in their own
// items.
constexpr ULONG_PTR kCustomPaper = 256;

// The job text items: a change of one is always reported.
constexpr uint16_t kJobTextItems[] = {202, 207, 208, 204, 206, 205, 974};

// The job type's rules: for a type, which validity flags run which item's
// rules, in this order.
struct JobTypeRule {
  // flags is a mask: a rule runs when any of its bits is in the record's flags, so {3, 0x104, 208}
  // runs for flags 0x4 alone.
  uint32_t type;
  uint32_t flags;
  uint16_t item;
};
// Example: type 3 with flags 0x9 runs the rules of item 202 and then of 204, in table order.
constexpr JobTypeRule kJobTypeRules[] = {
    {0, 0x1, 202},
    {1, 0x1, 202},    {1, 0x82, 207},
    {2, 0x1, 202},
    {3, 0x1, 202},    {3, 0x104, 208},  {3, 0x8, 204},   {3, 0x10, 206},
    {5, 0x20, 205},
    {7, 0x40, 974},
    {8, 0x1, 202},    {8, 0x200, 206},
    {9, 0x1, 202},    {9, 0x400, 206},  {9, 0x800, 208},  {9, 0x4000, 607},
    {10, 0x1, 202},   {10, 0x1000, 206}, {10, 0x2000, 208}, {10, 0x4000, 607},
};

// The substitutions the driver makes for an N-up or duplex type: {held
// now, asked for}; the own row is reported when one of them happened.
struct TypeSwap {
  uint32_t held;
  uint32_t asked;
};
// Example: for row 14, asking for type 1 and holding 3 afterwards marks the row.
constexpr TypeSwap kNupSwaps[] = {{1, 3},       {3, 1},       {3, 2},       {0x81, 0x82},
                                  {0x82, 0x81}, {0xA1, 0xA3}, {0xA3, 0xA1}, {0xA3, 0xA2}};
constexpr TypeSwap kDuplexSwaps[] = {{0x12, 0x11}, {0x11, 0x12}, {0x11, 0x13},
                                     {0x15, 0x14}, {0x14, 0x15}, {0x14, 0x16}};

// Watched items of these rows are also tested through their three LookUpAdjustItem variants.
bool IsColourRow(uint32_t id) {
  switch (id) {
    case 39: case 40: case 41: case 42: case 43: case 46: case 267: case 269:
      return true;
    default:
      return false;
  }
}

uint32_t RecordU32(const void* record, size_t offset) {
  return LoadU32(static_cast<const uint8_t*>(record), offset);
}

bool IsTextType(uint32_t type) {
  return type == 7 || type == 10 || type == 11 || type == 13 || type == 14 || type == 15;
}

bool IsJobTextItem(uint16_t item) {
  for (uint16_t text : kJobTextItems) {
    if (text == item) return true;
  }
  return false;
}

// Whether the item's value (or text, compared as bytes up to the item's
// size) differs between the saved copy and the live settings. A text
// counts only when both places hold it.
bool ItemChanged(SettingsContext* context, uint16_t item) {
  SettingItem* row = FindItem(context, item);
  if (row == nullptr) return false;
  if (IsTextType(ItemValueType(row->typeWord))) {
    const BYTE* saved = GetSavedItemAddress(context, row);
    const BYTE* now = GetItemAddress(context, row);
    if (saved == nullptr || now == nullptr) return false;
    size_t size = ItemSize(row->typeWord);
    // The compare stops at the first zero both hold, so bytes after the terminator never count:
    // "AB\0x" against "AB\0y" is unchanged.
    for (size_t i = 0; i < size; ++i) {
      if (saved[i] != now[i]) return true;
      if (saved[i] == 0) break;
    }
    return false;
  }
  // Other items compare their whole read values.
  return ReadSavedItemValue(context, row) != ReadItemValue(context, row);
}

bool IsTextItem(SettingsContext* context, uint16_t item) {
  SettingItem* row = FindItem(context, item);
  return row != nullptr && IsTextType(ItemValueType(row->typeWord));
}

// The slot of a row's watched item in the item-state matrix, or null
// when it lies outside the matrix.
uint8_t* FindStateSlot(ApiState* state, uint32_t id, int position) {
  if (state == nullptr || state->statusMatrix == nullptr || id == 0) return nullptr;
  // id 0 is refused above because id - 1 would wrap; for example, id 3 at position 2 lies 2 *
  // kStatusStateBytes + 16 bytes in.
  size_t offset = static_cast<size_t>(id - 1) * kStatusStateBytes + static_cast<size_t>(position) * kSlotBytes;
  // A slot past the matrix end yields null, which the callers treat as no stored state.
  if (offset + kSlotBytes > state->statusMatrixBytes) return nullptr;
  return state->statusMatrix + offset;
}

// Calls `visit` for every supported row from 1 to the basic limit and
// from 257 to the extended limit of the current version.
template <typename Visit>
void ForEachSupportedRow(Visit visit) {
  uint32_t basic = GetStatusIdLimit(kApiLimitBasic);
  uint32_t extended = GetStatusIdLimit(kApiLimitExtended);
  // Ids between the basic limit and kApiExtendedFirstId are never visited.
  for (uint32_t id = 1; id <= basic; ++id) {
    const StatusItem* row = GetStatusItem(id);
    if (row != nullptr && row->supported != 0) visit(row);
  }
  for (uint32_t id = kApiExtendedFirstId; id <= extended; ++id) {
    const StatusItem* row = GetStatusItem(id);
    if (row != nullptr && row->supported != 0) visit(row);
  }
}

void RunIdRules(SettingsContext* context, const StatusItem* row, const void* record) {
  switch (row->id) {
    // The media type rules run with kItemUIStart held at 1.
    case 3:
      SetItemValue(context, kItemUIStart, 1);
      ApplyRulesOfItem(context, kItemMediaType);
      SetItemValue(context, kItemUIStart, 0);
      break;
    case 10: {
      // The job type sits at offset 4 of the record and its validity flags at 8.
      uint32_t type = RecordU32(record, 4);
      uint32_t flags = RecordU32(record, 8);
      for (const JobTypeRule& rule : kJobTypeRules) {
        if (rule.type == type && (rule.flags & flags) != 0) ApplyRulesOfItem(context, rule.item);
      }
      break;
    }
    case 11: {
      ApplyRulesOfItem(context, kItemScaleType);
      ULONG_PTR scaleType = GetItemValue(context, kItemScaleType);
      // Scale type 3 runs both the vertical and horizontal rules, type 1 only the horizontal ones,
      // and any other type neither.
      if (scaleType == 3) ApplyRulesOfItem(context, kItemScaleV);
      if (scaleType == 1 || scaleType == 3) ApplyRulesOfItem(context, kItemScaleH);
      break;
    }
    case 14:
      ApplyRulesOfItem(context, kItemNupPostKind);
      ApplyRulesOfItem(context, kItemNupType);
      break;
    case 15:
      ApplyRulesOfItem(context, kItemDuplexType);
      break;
    case 19:
      ApplyRulesOfItem(context, kItemSortType);
      break;
    case 20:
      ApplyRulesOfItem(context, kItemStapleType);
      break;
    case 21:
      ApplyRulesOfItem(context, kItemPunchType);
      break;
    case 35:
      for (uint16_t item : {uint16_t{145}, uint16_t{146}, uint16_t{147}}) ApplyRulesOfItem(context, item);
      break;
    case 51:
      ApplyRulesOfItem(context, kItemFoldType);
      break;
    case 79: {
      // Unlike ApplyRulesOfItem, a single pass over the node list applies each node whose item is
      // one of six ids, in list order.
      const uint8_t* header = GetDescriptionHeader(context);
      for (const uint8_t* node = header ? LoadLink(header, kHdrItemList) : nullptr; node != nullptr;
           node = LoadLink(node, kNodeNext)) {
        switch (GetNodeItemId(node)) {
          case 544: case 545: case 693: case 694: case 695: case 696:
            ApplyNodeActions(node, context);
            break;
          default:
            break;
        }
      }
      break;
    }
    case 262:
      // The four items' rules run with kItemCtrlWorkPrompt held at 1.
      SetItemValue(context, kItemCtrlWorkPrompt, 1);
      for (uint16_t item : {uint16_t{176}, uint16_t{177}, uint16_t{178}, uint16_t{179}}) {
        ApplyRulesOfItem(context, item);
      }
      SetItemValue(context, kItemCtrlWorkPrompt, 0);
      break;
    default:
      break;
  }
}

void KeepOversizePaperOutOfDevmode(SettingsContext* context) {
  // The length and width bits are cleared and DM_PAPERSIZE is set, whatever the fields held
  // before.
  SetItemValue(context, kItemPaperWidth, 0);
  SetItemValue(context, kItemPaperLength, 0);
  ULONG_PTR fields = GetItemValue(context, kItemFields);
  SetItemValue(context, kItemFields,
               (fields & ~static_cast<ULONG_PTR>(DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_PAPERSIZE);
}

bool MatchesSwap(const TypeSwap* swaps, size_t count, uint32_t held, uint32_t asked) {
  for (size_t i = 0; i < count; ++i) {
    if (swaps[i].held == held && swaps[i].asked == asked) return true;
  }
  return false;
}

// The chapter table against its copy: the first wdmChapterNum records on
// their page, kind, tray and print fields, never past either array.
bool ChapterTableChanged(SettingsContext* context, const uint8_t* chapterCopy, uint32_t chapterRecords) {
  ContextWorkArea* work = context->work;
  // Only the low 16 bits of the chapter count are used.
  uint32_t count = static_cast<uint32_t>(GetItemValue(context, kItemChapterNum) & 0xffff);
  // The count is clamped three ways: a count of 5 with a 4-record copy and 3 live entries compares
  // 3.
  if (count > chapterRecords) count = chapterRecords;
  if (work->chapterEntries == nullptr) count = 0;
  if (count > work->chapterCount) count = work->chapterCount;
  const auto* now = static_cast<const ChapterEntry*>(work->chapterEntries);
  for (uint32_t i = 0; i < count; ++i) {
    ChapterEntry before;
    // Records sit at 38-byte steps, so each is copied out with memcpy rather than read through a
    // cast pointer that could be misaligned.
    std::memcpy(&before, chapterCopy + static_cast<size_t>(i) * kChapterRecordBytes, sizeof before);
    if (before.startPage != now[i].startPage || before.kind != now[i].kind || before.tray != now[i].tray ||
        before.print != now[i].print) {
      return true;
    }
  }
  return false;
}

// The own row's bits: a substituted value, and the chapter table.
void MarkOwnRow(SettingsContext* context, const StatusItem* row, const void* record, uint8_t* bitmap, uint32_t size,
                const uint8_t* chapterCopy, uint32_t chapterRecords) {
  uint32_t id = row->id;
  // The asked value is the record's field at offset 4.
  uint32_t asked = RecordU32(record, 4);
  switch (id) {
    case 14: {
      auto held = static_cast<uint32_t>(GetItemValue(context, kItemNupType));
      if (MatchesSwap(kNupSwaps, std::size(kNupSwaps), held, asked)) MarkStatusBit(bitmap, size, id);
      break;
    }
    case 15: {
      auto held = static_cast<uint32_t>(GetItemValue(context, kItemDuplexType));
      if (MatchesSwap(kDuplexSwaps, std::size(kDuplexSwaps), held, asked)) MarkStatusBit(bitmap, size, id);
      break;
    }
    case 19:
      if (IsCapsOfferedForSet(context, kCapsSeparationCycle) != 0 && GetItemValue(context, kItemSeparationSheet) != 0 &&
          GetItemValue(context, kItemSeparationSheetCycle) != RecordU32(record, 12)) {
        MarkStatusBit(bitmap, size, id);
      }
      break;
    // A change of the reverse cover outside item marks row 64 when the back cover option is
    // selectable, else row 65 when the reverse cover option is; row 66 itself is not marked.
    case 66:
      if (ItemChanged(context, kItemReverseCoverOutside)) {
        if (IsOptionSelectable(context, kItemBackCoverOn, 0, 3) != 0) {
          MarkStatusBit(bitmap, size, 64);
        } else if (IsOptionSelectable(context, kItemReverseCoverOn, 0, 3) != 0) {
          MarkStatusBit(bitmap, size, 65);
        }
      }
      break;
    case 67:
      // Example: asking for the switch on with no chapters leaves it 0, which marks row 67.
      if (GetItemValue(context, kItemChapterOn) != asked) MarkStatusBit(bitmap, size, id);
      break;
    case 28:
      if (GetApiVersion() >= kRotationLayoutMinVersion && ItemChanged(context, kItemRotationMode) &&
          (ItemChanged(context, kItemNupLayout) || ItemChanged(context, kItemBookLayout))) {
        MarkStatusBit(bitmap, size, id);
      }
      break;
    default:
      break;
  }

  // The chapter table is compared for every own row, not only 67, and the chapter items are saved
  // when it differs or when the own row is 67.
  bool differ = ChapterTableChanged(context, chapterCopy, chapterRecords);
  if (differ) MarkStatusBit(bitmap, size, 67);
  if (differ || id == 67) SaveSubBlock3Items(context);
}

// The general test of one watched item of a row other than the own one:
// whether it reports the row.
bool ReportsChange(SettingsContext* context, ApiState* state, const StatusItem* row, int position, uint16_t item) {
  // An unchanged item never reports, and a changed job text item always does.
  if (!ItemChanged(context, item)) return false;
  if (IsJobTextItem(item) && IsTextItem(context, item)) return true;
  const StatusSwitchRow* switchRow = nullptr;
  uint16_t switchItem = FindStatusSwitchItem(row->id, &switchRow);
  // The switch tests are skipped for the switch item itself.
  if (switchItem != 0 && switchRow != nullptr && item != switchItem) {
    // With the node-closed flag, a switch whose option is disabled or whose second condition is
    // true silences the row's other items.
    if ((switchRow->flags & kSwitchFlagNodeClosed) != 0) {
      const uint8_t* switchNode = FindItemControlNode(switchItem, context);
      if (switchNode != nullptr && (IsOptionDisabled(switchNode, 0, context) == 1 ||
                                    IsOptionSecondConditionTrue(switchNode, 0, context) == 1)) {
        return false;
      }
    }
    // With the paper-types flag and the switch at 0, a changed cover or mark paper type does not
    // report.
    if ((switchRow->flags & kSwitchFlagPaperTypes) != 0 && GetItemValue(context, switchItem) == 0 &&
        (item == kItemCoverType || item == kItemMarkPaperType)) {
      return false;
    }
  }
  const uint8_t* node = FindItemControlNode(item, context);
  const uint8_t* slot = FindStateSlot(state, row->id, position);
  // With no node or no stored slot there is no state to weigh, so any change reports.
  if (node == nullptr || slot == nullptr) return true;
  if (IsOptionDisabled(node, 0, context) == 1) return false;
  // A second condition true now silences the item only when BuildItemStates also recorded it as
  // true.
  if (IsOptionSecondConditionTrue(node, 0, context) == 1 && LoadU32(slot, 4) != 0) return false;
  return true;
}

// One watched item of another row; false stops the row.
bool TestWatchedItem(SettingsContext* context, ApiState* state, const StatusItem* row, int position, uint16_t item,
                     uint8_t* bitmap, uint32_t size) {
  uint32_t id = row->id;
  // Below API 10 the separation-sheet items are skipped without stopping the row.
  if ((item == kItemSeparationSheet || item == kItemSeparationSheetCycle) && GetApiVersion() < kSortCycleMinVersion) {
    return true;
  }
  // Row 7 reports a paper length or width change only when both sizes are nonzero and both DEVMODE
  // bits are set; the general test never runs for these items.
  if (id == 7 && (item == kItemPaperLength || item == kItemPaperWidth)) {
    ULONG_PTR fields = GetItemValue(context, kItemFields);
    if (GetItemValue(context, kItemPaperLength) != 0 && GetItemValue(context, kItemPaperWidth) != 0 &&
        (fields & DM_PAPERLENGTH) != 0 && (fields & DM_PAPERWIDTH) != 0 && ItemChanged(context, item)) {
      MarkStatusBit(bitmap, size, id);
    }
    return true;
  }
  if (id == 11) {
    ULONG_PTR scaleType = GetItemValue(context, kItemScaleType);
    // For scale types 0 to 2 the vertical scale is skipped, and with type 2 the horizontal scale
    // reports on a change alone.
    if (scaleType <= 2) {
      if (item == kItemScaleV) return true;
      if (item == kItemScaleH && scaleType == 2) {
        if (ItemChanged(context, item)) MarkStatusBit(bitmap, size, id);
        return true;
      }
    }
  }
  if (id == 34) {
    int32_t kind = GetResolutionKind(context);
    // Resolution kind -1 skips every item, kind 1 skips the width item, and kind 0 skips the
    // combined one.
    if (kind == -1 || (kind == 1 && item == kItemDstResolutionW) || (kind == 0 && item == kItemDstResolutionBoth)) {
      return true;
    }
  }
  if (id == 18) {
    uint16_t switchItem = FindStatusSwitchItem(id, nullptr);
    if (item == switchItem) return true;
    // For row 18 the switch item itself is skipped, and when the switch is unchanged the row's
    // remaining items are not tested at all.
    if (!ItemChanged(context, switchItem)) return false;
  }
  // Rows 265 and 268 report on any change, without the option state tests.
  if (id == 265 || id == 268) {
    if (ItemChanged(context, item)) MarkStatusBit(bitmap, size, id);
    return true;
  }
  if (ReportsChange(context, state, row, position, item)) MarkStatusBit(bitmap, size, id);
  return true;
}

void FillBitmap(SettingsContext* context, const StatusItem* own, const void* record, uint8_t* bitmap,
                const uint8_t* chapterCopy, uint32_t chapterRecords) {
  uint32_t size = GetStatusBitmapBytes();
  // The whole bitmap is cleared first, so only rows marked in this call end up set.
  std::memset(bitmap, 0, size);
  ApiState* state = GetApiState(context);
  ForEachSupportedRow([&](const StatusItem* row) {
    // The own row is judged only by MarkOwnRow, never by its watched items.
    if (row->id == own->id) {
      MarkOwnRow(context, row, record, bitmap, size, chapterCopy, chapterRecords);
      return;
    }
    for (int position = 0; position < kStatusWatchedItems; ++position) {
      uint16_t item = row->items[position];
      // An item of 0 ends the row's list; returning from the lambda ends only this row.
      if (item == 0) return;
      if (!TestWatchedItem(context, state, row, position, item, bitmap, size)) return;
      if (!IsColourRow(row->id)) continue;
      for (uint32_t kind = 0; kind < 3; ++kind) {
        uint16_t variant = LookUpAdjustItem(context, item, kind);
        if (!TestWatchedItem(context, state, row, position, variant, bitmap, size)) return;
      }
    }
  });
}

}  // namespace

void ApplyRulesOfItem(SettingsContext* context, uint16_t item) {
  const uint8_t* header = GetDescriptionHeader(context);
  // A null header or item 0 does nothing; otherwise every node of the item runs, in list order.
  if (header == nullptr || item == 0) return;
  for (const uint8_t* node = LoadLink(header, kHdrItemList); node != nullptr; node = LoadLink(node, kNodeNext)) {
    if (GetNodeItemId(node) == item) ApplyNodeActions(node, context);
  }
}

void SaveJobTypeItem(SettingsContext* context) {
  if (context == nullptr) return;
  SettingItem* row = FindItem(context, kItemPrnMethod);
  // The job type item is written to the settings file that GetSettingsFilePath names.
  if (row != nullptr) SaveItem(context->printer, context, row, GetSettingsFilePath(context));
}

uint32_t BuildItemStates(SettingsContext* context) {
  ApiState* state = GetApiState(context);
  // Without a matrix nothing is built and 0 is returned; otherwise the result is the extended id
  // limit.
  if (state == nullptr || state->statusMatrix == nullptr) return 0;
  // Cleared first, so the slots of items with no control node stay 0.
  std::memset(state->statusMatrix, 0, state->statusMatrixBytes);
  ForEachSupportedRow([&](const StatusItem* row) {
    for (int position = 0; position < kStatusWatchedItems && row->items[position] != 0; ++position) {
      const uint8_t* node = FindItemControlNode(row->items[position], context);
      uint8_t* slot = FindStateSlot(state, row->id, position);
      if (node == nullptr || slot == nullptr) continue;
      StoreU32(slot, 0, IsOptionDisabled(node, 0, context) == 1 ? 1 : 0);
      StoreU32(slot, 4, IsOptionSecondConditionTrue(node, 0, context) == 1 ? 1 : 0);
    }
  });
  return GetStatusIdLimit(kApiLimitExtended);
}

void PrepareItemStates(SettingsContext* context) {
  // A saved copy is required, and the snapshot is saved before the states are built, so both are
  // taken from the same settings.
  if (context == nullptr || context->work == nullptr || context->work->savedCopy == nullptr) return;
  FreeSnapshotFontLists(context);
  SaveSettingsSnapshot(context);
  BuildItemStates(context);
}

void ApplyStatusSideEffects(SettingsContext* context, const StatusItem* row, const void* record, uint8_t* bitmap) {
  if (context == nullptr || context->work == nullptr || context->work->savedCopy == nullptr || row == nullptr) return;
  // The UI mode change flag is held at 0 while the effects run and set back to 1 at the end when
  // it was 1.
  bool uiModeChanged = GetItemValue(context, kItemUIModeChange) == 1;
  if (uiModeChanged) SetItemValue(context, kItemUIModeChange, 0);

  // The chapter copy: wdmChapterNum + 1 records, never more than the
  // array holds.
  ContextWorkArea* work = context->work;
  // Example: a chapter count of 4 allocates 5 records (190 bytes) and copies at most 5, fewer when
  // the live array is shorter.
  uint32_t wanted = static_cast<uint32_t>(GetItemValue(context, kItemChapterNum) & 0xffff) + 1;
  uint32_t records = work->chapterEntries != nullptr ? work->chapterCount : 0;
  if (records > wanted) records = wanted;
  auto* chapterCopy = static_cast<uint8_t*>(AllocZero(static_cast<size_t>(wanted) * kChapterRecordBytes));
  // When the copy cannot be allocated, no rule, DEVMODE or bitmap step runs and the bitmap is left
  // as it was.
  if (chapterCopy != nullptr) {
    if (records > 0) std::memcpy(chapterCopy, work->chapterEntries, static_cast<size_t>(records) * kChapterRecordBytes);
    // The gating item's rules run before the id rules.
    if (row->gatingItem != 0) ApplyRulesOfItem(context, row->gatingItem);
    RunIdRules(context, row, record);

    // The size and dimensions are read before UpdateDevmodeFromItems so they can be put back
    // afterwards.
    bool customSize = GetItemValue(context, kItemPaperSize) == kCustomPaper;
    ULONG_PTR width = GetItemValue(context, kItemPaperWidth);
    ULONG_PTR length = GetItemValue(context, kItemPaperLength);
    UpdateDevmodeFromItems(context->image, context, kUpdateFromInterfaces);
    // The first matching case wins: an oversize custom paper; row 7 asking for a custom paper,
    // handled by SetSourcePaperFromRecord; or a custom paper before and after, whose width, length
    // and dimension bits are restored.
    bool oversize = GetItemValue(context, kItemPaperSize) == kCustomPaper && GetItemValue(context, kItemFreeShortOver) != 0;
    if (oversize) {
      // A custom side above the DEVMODE's 16-bit fields lives only in the
      // size items: the DEVMODE keeps no size and names the paper.
      KeepOversizePaperOutOfDevmode(context);
    } else if (row->id == 7 && RecordU32(record, 4) == kCustomPaper) {
      SetSourcePaperFromRecord(context, record);
    } else if (GetItemValue(context, kItemPaperSize) == kCustomPaper && customSize) {
      SetItemValue(context, kItemPaperWidth, width);
      SetItemValue(context, kItemPaperLength, length);
      ULONG_PTR fields = GetItemValue(context, kItemFields);
      fields = (fields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~static_cast<ULONG_PTR>(DM_PAPERSIZE);
      SetItemValue(context, kItemFields, fields);
    }
    // Only clients below API 6 that set row 35 get kItemUseUserMacro turned on.
    if (GetApiVersion() < kPlaneMacroMaxVersion && row->id == 35) SetItemValue(context, kItemUseUserMacro, 1);
    ValidateApiDevmode(context, nullptr);
    NotifyHooksEvent11(context);
    if (bitmap != nullptr) {
      // With a bitmap, the chapter items are saved in FillBitmap's MarkOwnRow step, and records
      // limits how many copied records are compared.
      FillBitmap(context, row, record, bitmap, chapterCopy, records);
    } else if (row->id == 67 || ChapterTableChanged(context, chapterCopy, records)) {
      // The chapter list lives in the settings file between sets: without
      // a bitmap it must still be saved, or the next set reloads the old
      // list and the change is lost.
      SaveSubBlock3Items(context);
    }
    FreeMem(chapterCopy);
  }
  if (uiModeChanged) SetItemValue(context, kItemUIModeChange, 1);
}

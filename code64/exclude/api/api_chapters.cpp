/*
 * Serves the chapter and colour-matching sub-commands of one entry point, which pass arguments and
 * answers through numbered cells. An addition copies the work area's chapter array, clears it and
 * rebuilds it in start-page order with the new entry merged in. It then checks trays and print
 * sides over the whole list and fills the tray items, and a refusal at any step copies the saved
 * array back. A deletion shifts later entries down and a clear zeroes the usable slots; both keep
 * the previous count in the work area before setting the count item. The other sub-commands give
 * the profile count, apply a colour profile, read one stored entry or compare two arrays.
 */
#include "api_chapters.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/chapters.h"
#include "modules/color_matching.h"
#include "items/name_tables.h"
#include "items/text_convert.h"

namespace {

constexpr int kUseTrays = kChapterUseTrayItems;

constexpr uint16_t kDialogChapter = 1044;
constexpr uint16_t kControlHasChapters = 2800;
constexpr uint16_t kDialogCmm = 4011;
constexpr uint16_t kControlCmmMode = 2823;

// Only these two kinds carry a tray and print side; a range also stores its pages as text.
constexpr uint8_t kKindSingle = 0;
constexpr uint8_t kKindRange = 3;

// The chapter array with its usable slots: wdmChapterMax, but never more
// than the array holds besides its closing entry.
struct ChapterSlots {
  ChapterEntry* entries;
  uint32_t capacity;
  uint32_t limit;
};

bool GetSlots(SettingsContext* context, ChapterSlots* slots) {
  slots->entries = GetChapterArray(context, &slots->capacity);
  if (slots->entries == nullptr || slots->capacity == 0) return false;
  auto max = static_cast<uint32_t>(GetChapterLimit(context));
  // One slot is kept for the closing entry: capacity 10 and a limit item of 20 give 9 usable
  // slots; a negative limit becomes large when cast and is clipped the same way.
  slots->limit = max < slots->capacity - 1 ? max : slots->capacity - 1;
  return true;
}

// The bytes of the whole chapter array.
size_t ArrayBytes(const ChapterSlots& slots) { return static_cast<size_t>(slots.capacity) * sizeof(ChapterEntry); }

// A copy of the whole chapter array, which the caller frees with FreeMem;
// null when memory runs out.
ChapterEntry* CopySlots(const ChapterSlots& slots) {
  size_t bytes = ArrayBytes(slots);
  auto* copy = static_cast<ChapterEntry*>(AllocZero(bytes));
  if (copy != nullptr) std::memcpy(copy, slots.entries, bytes);
  return copy;
}

// wdmChapterNum bounded by the array: the count comes from a settings
// file and may name more entries than the array holds.
uint32_t BoundedCount(SettingsContext* context, uint32_t capacity) {
  uint32_t count = static_cast<uint32_t>(GetOptionById(context, kItemChapterNum));
  return count < capacity ? count : capacity;
}

int TextLength(const WCHAR* text, int limit) {
  int n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// The decimal number at text[from, to); 0 when there are no digits.
int32_t ParseDecimal(const WCHAR* text, int from, int to) {
  int32_t value = 0;
  for (int i = from; i < to && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Digits stop being added once the value passes 100000: "1234567" gives 123456, which keeps it
    // well inside int32.
    if (value > 100000) break;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

// The end page of a range text: the number after "-", the whole text
// without one, or `start` when the text is empty.
int32_t RangeEnd(const WCHAR* range, int32_t start) {
  int length = TextLength(range, kChapterRangeChars);
  if (length == 0) return start;
  for (int i = 0; i < length; ++i) {
    if (range[i] == u'-') return ParseDecimal(range, i + 1, length);
  }
  // For "5-12" the end is 12; for "7" it is 7; for "5-" it is 0, since no digit follows the dash.
  return ParseDecimal(range, 0, length);
}

bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Whether placing the new chapter [start, end] is refused by the old
// entry waiting in the current slot.
bool Conflicts(const ChapterEntry& old, int32_t start, int32_t end, bool newIsRange) {
  int32_t oldStart = old.startPage;
  if (old.kind == kKindRange) {
    int32_t oldEnd = RangeEnd(old.pageRange, oldStart);
    // A new chapter with either end inside the old range, or covering it whole, is refused: old
    // "5-9" refuses [8,12] and [3,10] but not [10,12].
    if (Within(start, oldStart, oldEnd) || Within(end, oldStart, oldEnd)) return true;
    if (start <= oldStart && end >= oldEnd) return true;
    return false;
  }
  // An old single page refuses only a new range containing it; a new single page on the same page
  // passes and replaces it during placement.
  return newIsRange && Within(oldStart, start, end);
}

bool HasChapterDialog(SettingsContext* context) { return FindDialog(context, kDialogChapter) != nullptr; }

// The tray kinds one group (single pages or ranges) has used so far.
struct TrayGroup {
  uint32_t kinds[kUseTrays];
  int count;
  bool Has(uint32_t kind) const {
    for (int i = 0; i < count; ++i) {
      if (kinds[i] == kind) return true;
    }
    return false;
  }
};

// Checks the rebuilt list of `count` entries and fills the tray items on
// the way; false when it is refused.
bool ValidateList(SettingsContext* context, const ChapterEntry* entries, uint32_t count) {
  // Trays used by an entry printed on one side, for the two-sided test.
  static_assert(sizeof(entries->tray) == 2);
  // One bit for each 16-bit tray value, 8192 bytes in all: tray 10 is bit 2 of byte 1.
  auto* printOneTrays = static_cast<uint8_t*>(AllocZero(65536 / 8));
  if (printOneTrays == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // The first pass marks every print-1 tray of the whole list, so the test below also sees later
    // entries.
    if (entries[i].print == 1) printOneTrays[entries[i].tray >> 3] |= static_cast<uint8_t>(1u << (entries[i].tray & 7));
  }
  uint32_t trayMax = static_cast<uint32_t>(GetOptionById(context, kItemChapterTrayMax));
  TrayGroup groups[2] = {};
  uint32_t distinct = 0;
  bool accepted = true;
  for (uint32_t i = 0; i < count && accepted; ++i) {
    const ChapterEntry& entry = entries[i];
    uint32_t trayKind = GetChapterTrayKind(context, entry.tray);
    if (entry.kind == kKindSingle || entry.kind == kKindRange) {
      int g = entry.kind == kKindSingle ? 0 : 1;
      // distinct counts kinds over both groups together, so a kind used by single pages and by
      // ranges counts once against the tray maximum.
      if (!groups[0].Has(trayKind) && !groups[1].Has(trayKind)) ++distinct;
      if (!groups[g].Has(trayKind)) {
        // Eight use-tray items per group: a ninth kind has nowhere to go.
        if (groups[g].count == kUseTrays || trayMax < distinct) {
          accepted = false;
          break;
        }
        groups[g].kinds[groups[g].count++] = trayKind;
        SetItemValue(context, g == 0 ? kItemChapterTrayNum : kItemDesignTrayNum,
                     static_cast<ULONG_PTR>(groups[g].count));
        const uint16_t* useTrays = g == 0 ? kChapterUseTrays : kDesignUseTrays;
        // The use-tray item at the kind's position takes the entry's tray value, not its kind.
        SetItemValue(context, useTrays[groups[g].count - 1], entry.tray);
      }
    }
    // A print-2 entry is refused when any entry uses its tray with print 1.
    if (entry.print == 2 && (printOneTrays[entry.tray >> 3] & (1u << (entry.tray & 7))) != 0) accepted = false;
  }
  FreeMem(printOneTrays);
  return accepted;
}

// Sub-command 2: cell 0 start page, cell 2 end page; cell 3 the answer.
int32_t AddChapter(SettingsContext* context, ChapterCell* cells) {
  // Without the chapter dialog the answer is 0 and cell 3 is untouched; past here the return is 1
  // and cell 3 tells refusal (1) or success (0).
  if (!HasChapterDialog(context)) return 0;
  cells[3].value = 1;
  ChapterSlots slots;
  if (!GetSlots(context, &slots)) return 1;
  ChapterEntry* copy = CopySlots(slots);
  if (copy == nullptr) return 1;

  int32_t start = static_cast<uint16_t>(cells[0].value);
  int32_t endInput = static_cast<uint16_t>(cells[2].value);
  // Pages are taken as 16-bit values; an end of 0 or equal to the start means one page: start 4
  // and end 0 give [4,4].
  bool hasEnd = endInput != 0 && endInput != start;
  int32_t end = hasEnd ? endInput : start;
  ChapterEntry added = {};
  added.startPage = static_cast<uint16_t>(start);
  added.kind = static_cast<uint8_t>(GetItemValue(context, kItemChapterKind));
  bool newIsRange = added.kind == kKindRange;
  if (added.kind == kKindSingle || newIsRange) {
    added.tray = static_cast<uint16_t>(GetItemValue(context, kItemChapterTray));
    added.print = static_cast<uint8_t>(GetItemValue(context, kItemChapterPrint));
  }
  if (newIsRange) {
    // A range is stored as text: start 5 and end 12 give "5-12"; without a distinct end only "5".
    FormatDecimalW(added.pageRange, kChapterRangeChars, start);
    if (hasEnd) {
      int at = TextLength(added.pageRange, kChapterRangeChars);
      added.pageRange[at] = u'-';
      FormatDecimalW(added.pageRange + at + 1, static_cast<size_t>(kChapterRangeChars - at - 1), endInput);
    }
  }

  uint32_t oldCount = 0;
  while (oldCount < slots.limit && copy[oldCount].startPage != 0) ++oldCount;
  bool refused = newIsRange && start == 1 && GetOptionById(context, kItemCoverOn) != 0 &&
                 GetOptionById(context, kItemCoverType) != 1;
  // The live array is rebuilt from the copy, which also restores it when the addition is refused.
  std::memset(slots.entries, 0, ArrayBytes(slots));
  uint32_t out = 0;
  uint32_t next = 0;
  bool placed = false;
  // Runs until the new entry is placed and every old one is copied: old starts 2 and 8 with new 5
  // give 2, 5, 8.
  while (!refused && (!placed || next < oldCount)) {
    if (out >= slots.limit) {
      refused = true;
      break;
    }
    const ChapterEntry* old = next < oldCount ? &copy[next] : nullptr;
    if (!placed) {
      if (old != nullptr && Conflicts(*old, start, end, newIsRange)) {
        refused = true;
        break;
      }
      if (old != nullptr && old->startPage < start) {
        slots.entries[out++] = *old;
        ++next;
        continue;
      }
      slots.entries[out++] = added;
      placed = true;
      // An old single page with the same start is dropped, so the new entry replaces it.
      if (old != nullptr && old->startPage == start) ++next;
      continue;
    }
    slots.entries[out++] = *old;
    ++next;
  }
  if (!refused && !ValidateList(context, slots.entries, out)) refused = true;
  if (refused) {
    std::memcpy(slots.entries, copy, ArrayBytes(slots));
  } else {
    // The count item changes only for an accepted addition.
    SetItemValue(context, kItemChapterNum, out);
    cells[3].value = 0;
  }
  FreeMem(copy);
  return 1;
}

// Sub-command 3: cell 0 the index; cell 1 the answer.
int32_t DeleteChapter(SettingsContext* context, ChapterCell* cells) {
  ApiState* state = GetApiState(context);
  // The index is recorded before any check, also when nothing is deleted.
  if (state != nullptr) state->chapterIndex = cells[0].value;
  cells[1].value = 1;
  const DialogRecord* dialog = FindDialog(context, kDialogChapter);
  // Without the dialog or its control, cell 1 stays 1 while the return is still 1.
  if (dialog == nullptr || FindControlByCtrlId(context, dialog, kControlHasChapters) == nullptr) return 1;
  ChapterSlots slots;
  if (!GetSlots(context, &slots)) return 1;
  ChapterEntry* copy = CopySlots(slots);
  if (copy == nullptr) return 1;
  int32_t index = cells[0].value;
  if (index >= 0 && static_cast<uint32_t>(index) < slots.limit) {
    // Later entries move down one: limit 4 and index 1 give entries 0, 2, 3 and an empty last
    // slot; an index out of range shifts nothing, but the last slot is still cleared.
    for (uint32_t i = static_cast<uint32_t>(index); i + 1 < slots.limit; ++i) slots.entries[i] = copy[i + 1];
  }
  if (slots.limit > 0) std::memset(&slots.entries[slots.limit - 1], 0, sizeof(ChapterEntry));
  for (uint32_t i = 0; i < slots.limit; ++i) {
    if (slots.entries[i].startPage != 0) continue;
    // The first empty slot is the new count; the previous count is kept in the work area first.
    context->work->chapterCountBefore = static_cast<uint32_t>(GetOptionById(context, kItemChapterNum));
    SetItemValue(context, kItemChapterNum, i);
    break;
  }
  FreeMem(copy);
  cells[1].value = 0;
  return 1;
}

// Sub-command 4.
int32_t ClearChapters(SettingsContext* context, ChapterCell* cells) {
  ChapterSlots slots;
  if (GetSlots(context, &slots)) {
    std::memset(slots.entries, 0, static_cast<size_t>(slots.limit) * sizeof(ChapterEntry));
    context->work->chapterCountBefore = static_cast<uint32_t>(GetOptionById(context, kItemChapterNum));
    SetItemValue(context, kItemChapterNum, 0);
  }
  // Cell 0 is 0 even when the array could not be had.
  cells[0].value = 0;
  return 1;
}

// Sub-command 5: cell 0 the entry; cells 1 to 5 its stored keys.
int32_t ReadStoredChapter(SettingsContext* context, ChapterCell* cells) {
  int n = cells[0].value;
  cells[1].value = ReadChapterValue(context, n, kChapterFieldPage, nullptr);
  cells[2].value = ReadChapterValue(context, n, kChapterFieldKind, nullptr);
  cells[3].value = ReadChapterValue(context, n, kChapterFieldTray, nullptr);
  cells[4].value = ReadChapterValue(context, n, kChapterFieldPrint, nullptr);
  // Only a range entry sets cell 5; otherwise the caller's value stays.
  if (cells[2].value == kKindRange) {
    WCHAR range[kChapterRangeChars] = {};
    ReadChapterPageRange(context, n, kChapterFieldRange, nullptr, range);
    range[kChapterRangeChars - 1] = 0;
    cells[5].value = RangeEnd(range, cells[1].value);
  }
  return 1;
}

// Sub-command 6: cells 0 and 1 two arrays as large as the work area's;
// cell 2 the answer.
int32_t CompareChapters(SettingsContext* context, ChapterCell* cells) {
  cells[2].value = 1;
  const auto* first = static_cast<const ChapterEntry*>(cells[0].pointer);
  const auto* second = static_cast<const ChapterEntry*>(cells[1].pointer);
  ChapterSlots slots;
  if (first == nullptr || second == nullptr || !GetSlots(context, &slots)) return 1;
  // Only the first chapter-count entries are compared, and the range text is not; a difference or
  // a missing array leaves cell 2 at 1.
  uint32_t count = BoundedCount(context, slots.capacity);
  for (uint32_t i = 0; i < count; ++i) {
    if (first[i].startPage != second[i].startPage || first[i].kind != second[i].kind ||
        first[i].tray != second[i].tray || first[i].print != second[i].print) {
      return 1;
    }
  }
  cells[2].value = 0;
  return 1;
}

int32_t ApplyCmm(SettingsContext* context, ChapterCell* cells) {
  auto* buffer = static_cast<WCHAR*>(cells[1].pointer);
  // The profile is applied before any check, so it takes effect even when the answer is 0 for a
  // missing control, item or buffer.
  ApplyCmmProfile(context, cells[0].value);
  const ControlRecord* control = FindControlByCtrlId(context, FindDialog(context, kDialogCmm), kControlCmmMode);
  if (control == nullptr) return 0;
  SettingItem* item = FindItemByKey(context, control->nameKey);
  if (item == nullptr || buffer == nullptr) return 0;
  GetItemString(context, item, buffer);
  return 1;
}

}  // namespace

int32_t ChapterCmmCommand(SettingsContext* context, uint32_t subCommand, ChapterCell* cells) {
  // A null context or cell array, or an unknown sub-command, gives 0; each handler fills its own
  // cells.
  if (context == nullptr || cells == nullptr) return 0;
  switch (subCommand) {
    case kCmmCount:
      cells[0].value = GetCmmCount(context);
      return 1;
    case kCmmApply:
      return ApplyCmm(context, cells);
    case kChapterAdd:
      return AddChapter(context, cells);
    case kChapterDelete:
      return DeleteChapter(context, cells);
    case kChapterClear:
      return ClearChapters(context, cells);
    case kChapterReadStored:
      return ReadStoredChapter(context, cells);
    case kChapterCompare:
      return CompareChapters(context, cells);
    default:
      return 0;
  }
}

int32_t GetCmmCountApi(SettingsContext* context) {
  ChapterCell cells[1] = {};
  // 0 both when the command fails and when the count is 0.
  if (ChapterCmmCommand(context, kCmmCount, cells) == 0) return 0;
  return cells[0].value;
}

int32_t ApplyCmmEntryApi(SettingsContext* context, int32_t entry, WCHAR* buffer) {
  ChapterCell cells[2] = {};
  cells[0].value = entry;
  cells[1].pointer = buffer;
  return ChapterCmmCommand(context, kCmmApply, cells) == 1 ? 1 : 0;
}

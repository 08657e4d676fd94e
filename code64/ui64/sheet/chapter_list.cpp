// The chapter list of the chapter dialog: parsing of the typed pages,
// sorting, merging into the chapter table with its checks, the trays the
// chapters use, and deleting entries.
#include "ui64/sheet/chapter_list.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/model_functions.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "ui64/services/messages.h"
#include "win/user.h"

namespace {

constexpr uint16_t kControlPageText = 2776;
constexpr uint16_t kControlChapterList = 2800;

constexpr uint8_t kPrintModeOne = 1;
constexpr uint8_t kPrintModeTwo = 2;

// Characters of the typed page text.
constexpr int kPageTextChars = 1025;
// A number read from the text stops growing here: far above every page,
// far below overflow.
constexpr int kNumberCeiling = 1000000;
// Tray kinds are bit positions of a 32-bit set.
constexpr uint32_t kTrayKindBits = 32;

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// The number of the digits [first, last); 0 when empty. A non-digit makes
// it -1.
int ReadNumber(const WCHAR* first, const WCHAR* last) {
  // Each digit shifts the value one place, so "12" reads as 1 and then 12. The ceiling holds the
  // value at 1000000, so "99999999" gives 1000000, which callers refuse as above kChapterLastPage.
  int value = 0;
  for (const WCHAR* at = first; at < last; ++at) {
    // A "," counts as a non-digit too, so callers pass only the digits of one piece. An empty
    // piece gives 0, which callers refuse as below page 1.
    if (!IsDigit(*at)) return -1;
    value = std::min(value * 10 + (*at - u'0'), kNumberCeiling);
  }
  return value;
}

// "%d" or "%d-%d" into a range text.
void FormatRange(WCHAR* out, int start, int end) {
  char narrow[kChapterRangeChars];
  // snprintf answers the length it would have written, or a negative value on error. The clamp
  // keeps the copy inside both buffers. For example, 5 and 9 give "5-9", and 5 and 5 give "5".
  int length = start == end ? std::snprintf(narrow, sizeof narrow, "%d", start)
                            : std::snprintf(narrow, sizeof narrow, "%d-%d", start, end);
  length = std::clamp(length, 0, kChapterRangeChars - 1);
  for (int i = 0; i < length; ++i) out[i] = static_cast<WCHAR>(narrow[i]);
  out[length] = 0;
}

// The last page of a range text ("a-b" gives b, "a" gives a); `start`
// when the text has no number.
int RangeEnd(const WCHAR* text, int start) {
  const WCHAR* end = text;
  // The scan stops after kChapterRangeChars characters, so a range field that fills its room still
  // ends inside it.
  int limit = kChapterRangeChars;
  while (limit-- > 0 && *end != 0) ++end;
  const WCHAR* dash = std::find(text, end, u'-');
  // "7" gives `start`, and so do "4-" (it reads 0) and "4-x" (it reads -1). "4-10" gives 10.
  if (dash == end) return start;
  int value = ReadNumber(dash + 1, end);
  return value > 0 ? value : start;
}

bool Contains(const ParsedPageList* list, int page) {
  for (int i = 0; i < list->count; ++i) {
    if (list->pages[i] == page) return true;
  }
  return false;
}

// Appends a page with its text; false when the list is full.
bool Append(ParsedPageList* list, int page, int end) {
  // `limit` comes from InitPageList, so a list the caller did not prepare takes no pages.
  if (list->count >= list->limit) return false;
  // Pages are checked to 1..30000 before they come here, so they fit the 16 bits.
  list->pages[list->count] = static_cast<uint16_t>(page);
  FormatRange(list->texts[list->count], page, end);
  ++list->count;
  return true;
}

size_t TextLength(const WCHAR* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// The scan shared by page and design ranges: each range "a-b" is checked,
// its pages taken into the list, and the range cut out of the text.
uint16_t ScanRanges(WCHAR* text, ParsedPageList* list, bool design) {
  // Each pass finds the first "-", takes its range, cuts it out and starts again on the shorter
  // text. The loop returns 0 once no "-" is left, leaving only single pages and commas. For
  // example, "3,5-7,9" takes 5 to 7 and leaves "3,9".
  for (;;) {
    size_t length = TextLength(text);
    WCHAR* dashAt = std::find(text, text + length, u'-');
    if (dashAt == text + length) return 0;
    size_t dash = static_cast<size_t>(dashAt - text);
    size_t begin = dash;
    while (begin > 0 && text[begin - 1] != u',') --begin;
    // Nothing before the "-" in its piece, or a piece that opens the text
    // with ",".
    if (begin == dash || (begin == 1 && text[0] == u',')) return kMessageChapterFormat;
    WCHAR next = text[dash + 1];
    // This refuses "5-", "5-," and "5--".
    if (next == 0 || next == u',' || next == u'-') return kMessageChapterFormat;
    size_t end = dash + 1;
    while (text[end] != 0 && text[end] != u',') {
      // A second "-" in one piece, as in "1-2-3", is refused.
      if (text[end] == u'-') return kMessageChapterFormat;
      ++end;
    }
    int first = ReadNumber(text + begin, text + dash);
    int last = ReadNumber(text + dash + 1, text + end);
    if (first < 0 || last < 0) return kMessageChapterFormat;
    // "9-5" is read as 5 to 9.
    if (last < first) std::swap(first, last);
    // This refuses a range that starts at 0, such as "0-5".
    if (first < 1 || last > kChapterLastPage) return kMessageChapterFormat;
    if (design) {
      // A design range is one entry keyed by its first page, with the text "first-last". A later
      // range with the same start page is dropped.
      if (!Contains(list, first) && !Append(list, first, last)) return kMessageChapterTooMany;
    } else {
      // A page range gives one entry per page, each with its own text. Contains skips repeats, so
      // "1-3,2-4" gives 1, 2, 3 and 4.
      for (int page = first; page <= last; ++page) {
        if (!Contains(list, page) && !Append(list, page, page)) return kMessageChapterTooMany;
      }
    }
    if (text[end] == u',') {
      // The rest after the range's "," moves to where the range began.
      std::memmove(text + begin, text + end + 1, (length - end) * sizeof(WCHAR));
    } else {
      // A range at the end goes with the "," before it.
      text[begin > 0 ? begin - 1 : 0] = 0;
    }
  }
}

ULONG_PTR Value(SettingsContext* context, uint16_t id) { return GetItemValue(context, id); }

// The tray-kind bit of a tray value; 0 for a kind outside the set.
uint32_t TrayKindBit(SettingsContext* context, uint16_t tray) {
  uint32_t kind = GetChapterTrayKind(context, tray);
  // A kind of 32 or more gives no bit, so it does not count toward the tray limit.
  return kind < kTrayKindBits ? (1u << kind) : 0;
}

bool UsesTray(const ChapterEntry& entry) {
  // Only these two kinds carry a tray and a print mode; the other kinds keep 0 in both.
  return entry.kind == kChapterKindPage || entry.kind == kChapterKindRange;
}

// The tray and print-mode checks of a table of `count` entries.
uint16_t CheckTrays(SettingsContext* context, const ChapterEntry* entries, int count) {
  // Each entry sets the bit of its tray kind, so the bits set count the different kinds. Entries
  // on trays of kinds 0, 2 and 2 give 0b101, a count of 2, which is refused when wdmChapterTrayMax
  // is 1.
  uint32_t kinds = 0;
  for (int n = 0; n < count; ++n) {
    if (UsesTray(entries[n])) kinds |= TrayKindBit(context, entries[n].tray);
  }
  auto trayMax = static_cast<uint32_t>(static_cast<uint16_t>(Value(context, kItemChapterTrayMax)));
  if (static_cast<uint32_t>(std::popcount(kinds)) > trayMax) return kMessageChapterTrays;
  // This compares tray values, not tray kinds. Any print-mode-2 entry whose tray a print-mode-1
  // entry also uses refuses the whole table.
  for (int a = 0; a < count; ++a) {
    if (entries[a].print != kPrintModeTwo) continue;
    for (int b = 0; b < count; ++b) {
      if (entries[b].print == kPrintModeOne && entries[b].tray == entries[a].tray) return kMessageChapterPrintMode;
    }
  }
  return 0;
}

// The overlap and cover checks of the new entries against the old table
// and one another: a range may not reach into another range, nor hold a
// page of the table other than its own start; a range from page 1 is
// refused while a cover other than type 1 is printed.
uint16_t CheckOverlaps(SettingsContext* context, const ParsedPageList* list, const ChapterEntry* old, int oldCount,
                       uint8_t kind) {
  // A cover counts only when it is on and its type is not 1.
  bool cover = Value(context, kItemCoverOn) != 0 && Value(context, kItemCoverType) != 1;
  int previousEnd = 0;
  for (int i = 0; i < list->count; ++i) {
    int start = list->pages[i];
    // A page entry covers only its own page.
    int end = kind == kChapterKindRange ? RangeEnd(list->texts[i], start) : start;
    if (kind == kChapterKindRange) {
      // This relies on the list being sorted by start page, as SortPageList leaves it. For
      // example, new ranges "1-5" and "4-8" are refused because 4 <= 5.
      if (i > 0 && start <= previousEnd) return kMessageChapterOverlap;
      previousEnd = end;
      if (cover && start == 1) return kMessageChapterCoverPage;
    }
    for (int n = 0; n < oldCount; ++n) {
      int page = old[n].startPage;
      if (page == start) continue;  // replaced by the new entry
      if (old[n].kind == kChapterKindRange) {
        int oldEnd = RangeEnd(old[n].pageRange, page);
        // Two intervals meet when each starts before the other ends. An old 10-20 against a new
        // 15-25 gives 15 <= 20 and 10 <= 25, so it is refused. A new single page 12 is refused the
        // same way.
        if (start <= oldEnd && page <= end) return kMessageChapterOverlap;
      } else if (kind == kChapterKindRange && page >= start && page <= end) {
        return kMessageChapterOverlap;
      }
    }
  }
  return 0;
}

// The entry a new page becomes.
ChapterEntry NewEntry(const ParsedPageList* list, int i, uint8_t kind, uint16_t tray, uint8_t print) {
  // The zeroed entry leaves kinds 1 and 2 with tray 0, print mode 0 and an empty range text.
  ChapterEntry entry = {};
  entry.startPage = list->pages[i];
  entry.kind = kind;
  if (UsesTray(entry)) {
    entry.tray = tray;
    entry.print = print;
  }
  if (kind == kChapterKindRange) std::memcpy(entry.pageRange, list->texts[i], sizeof entry.pageRange);
  // The copy may fill the field, so its last character is forced to 0.
  entry.pageRange[kChapterRangeChars - 1] = 0;
  return entry;
}

// The entries in use: below wdmChapterNum, the table's room and the first
// page 0.
int UsedEntries(SettingsContext* context, const ChapterEntry* entries, uint32_t capacity) {
  // The last slot of the table stays free for the closing zero entry. For example, wdmChapterNum 5
  // with entry 3 starting at page 0 gives 3.
  int count = static_cast<int>(std::min<ULONG_PTR>(static_cast<uint16_t>(Value(context, kItemChapterNum)),
                                                   capacity > 0 ? capacity - 1 : 0));
  for (int n = 0; n < count; ++n) {
    if (entries[n].startPage == 0) return n;
  }
  return count;
}

void RecordTrays(SettingsContext* context, const ChapterEntry* entries, int count) {
  // Both tray lists are cleared first, so trays of removed entries do not stay recorded.
  for (uint16_t id : kChapterUseTrays) SetItemValue(context, id, 0);
  for (uint16_t id : kDesignUseTrays) SetItemValue(context, id, 0);
  uint32_t pageKinds = 0;
  uint32_t designKinds = 0;
  int pageTrays = 0;
  int designTrays = 0;
  for (int n = 0; n < count; ++n) {
    const ChapterEntry& entry = entries[n];
    if (!UsesTray(entry)) continue;
    uint32_t bit = TrayKindBit(context, entry.tray);
    bool page = entry.kind == kChapterKindPage;
    uint32_t& seen = page ? pageKinds : designKinds;
    int& used = page ? pageTrays : designTrays;
    // Only the first entry of each tray kind is recorded in each list, in table order.
    if ((seen & bit) != 0) continue;
    seen |= bit;
    // Past kChapterUseTrayItems slots, trays are still counted but not stored. The counts written
    // below are clamped to the same bound.
    if (used < kChapterUseTrayItems) SetItemValue(context, (page ? kChapterUseTrays : kDesignUseTrays)[used], entry.tray);
    ++used;
  }
  SetItemValue(context, kItemChapterTrayNum, static_cast<ULONG_PTR>(std::min(pageTrays, kChapterUseTrayItems)));
  SetItemValue(context, kItemDesignTrayNum, static_cast<ULONG_PTR>(std::min(designTrays, kChapterUseTrayItems)));
}

HWND ChapterListWindow(HWND dialog) { return dialog != nullptr ? GetDlgItem(dialog, kControlChapterList) : nullptr; }

void SelectLine(HWND dialog, int line) {
  HWND list = ChapterListWindow(dialog);
  if (list == nullptr) return;
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(std::max(line, 0)), 0);
  InvalidateRect(list, nullptr, TRUE);
}

}  // namespace

int GetChapterMode(SettingsContext* context) {
  if (context == nullptr) return 0;
  // Answers 0 for a null context.
  return static_cast<int>(GetItemValue(context, kItemChapterNum));
}

int ValidatePageListChars(const WCHAR* text) {
  if (text == nullptr) return 0;
  for (const WCHAR* at = text; *at != 0; ++at) {
    if (!IsDigit(*at) && *at != u',' && *at != u'-') return 0;
  }
  return 1;
}

void InitPageList(SettingsContext* context, ParsedPageList* list) {
  if (list == nullptr) return;
  // Zeroing gives a count of 0 and empty texts. The limit is the smaller of wdmChapterMax and
  // kParsedPageMax.
  std::memset(list, 0, sizeof *list);
  list->limit = std::min(GetChapterLimit(context), kParsedPageMax);
}

uint16_t ParsePageRanges(WCHAR* text, ParsedPageList* list) {
  if (text == nullptr || list == nullptr) return kMessageChapterFormat;
  return ScanRanges(text, list, false);
}

uint16_t ParseDesignRanges(WCHAR* text, ParsedPageList* list) {
  if (text == nullptr || list == nullptr) return kMessageChapterFormat;
  return ScanRanges(text, list, true);
}

uint16_t ParseSinglePages(const WCHAR* text, ParsedPageList* list) {
  if (text == nullptr || list == nullptr) return kMessageChapterFormat;
  const WCHAR* at = text;
  while (*at != 0) {
    const WCHAR* end = at;
    while (*end != 0 && *end != u',') ++end;
    int page = ReadNumber(at, end);
    // An empty piece, as in "3,,4", reads 0 and is refused. An empty text, also the remainder
    // after a scan that took every range, adds nothing and answers 0.
    if (page < 1 || page > kChapterLastPage) return kMessageChapterFormat;
    if (!Contains(list, page) && !Append(list, page, page)) return kMessageChapterTooMany;
    if (*end == 0) break;
    at = end + 1;  // a "," that ends the text ends the loop here
  }
  return 0;
}

uint16_t ParsePageList(const WCHAR* text, uint8_t kind, ParsedPageList* list) {
  if (text == nullptr || list == nullptr) return kMessageChapterFormat;
  // The scan cuts ranges out of the text it parses, so it works on a copy. Text beyond 1024
  // characters is cut off.
  WCHAR copy[kPageTextChars];
  size_t length = 0;
  while (length + 1 < kPageTextChars && text[length] != 0) {
    copy[length] = text[length];
    ++length;
  }
  copy[length] = 0;
  // Ranges go first because the scan leaves only single pages behind. For example, kind 0 and
  // "2,5-6" give 5 and 6, then 2; SortPageList orders them later.
  uint16_t refused = kind == kChapterKindRange ? ParseDesignRanges(copy, list) : ParsePageRanges(copy, list);
  if (refused != 0) return refused;
  return ParseSinglePages(copy, list);
}

void SortPageList(ParsedPageList* list) {
  if (list == nullptr) return;
  int count = std::clamp(list->count, 0, kParsedPageMax);
  // The gap halves each round, ending in a plain insertion sort with gap 1. Each text moves with
  // its page; the sort is not stable.
  for (int gap = count / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < count; ++i) {
      uint16_t page = list->pages[i];
      WCHAR text[kChapterRangeChars];
      std::memcpy(text, list->texts[i], sizeof text);
      int j = i;
      for (; j >= gap && list->pages[j - gap] > page; j -= gap) {
        list->pages[j] = list->pages[j - gap];
        std::memcpy(list->texts[j], list->texts[j - gap], sizeof text);
      }
      list->pages[j] = page;
      std::memcpy(list->texts[j], text, sizeof text);
    }
  }
  // Slots past the count are cleared, so stale entries never follow the sorted ones.
  for (int i = count; i < kParsedPageMax; ++i) {
    list->pages[i] = 0;
    std::memset(list->texts[i], 0, sizeof list->texts[i]);
  }
}

uint16_t MergeChapterPages(SettingsContext* context, const ParsedPageList* list, int* lastWritten) {
  // This is set up front, so every refusal leaves 0 in `lastWritten`.
  if (lastWritten != nullptr) *lastWritten = 0;
  if (context == nullptr || list == nullptr) return 0;
  uint32_t capacity = 0;
  ChapterEntry* live = GetChapterArray(context, &capacity);
  if (live == nullptr || capacity == 0) return kMessageChapterTooMany;
  // Room for wdmChapterMax entries and the closing one.
  int limit = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(GetChapterLimit(context)), capacity - 1));
  int oldCount = UsedEntries(context, live, capacity);
  auto kind = static_cast<uint8_t>(Value(context, kItemChapterKind));
  auto tray = static_cast<uint16_t>(Value(context, kItemChapterTray));
  auto print = static_cast<uint8_t>(Value(context, kItemChapterPrint));

  // The new pages are checked against the old table before anything is built.
  uint16_t refused = CheckOverlaps(context, list, live, oldCount, kind);
  if (refused != 0) return refused;

  // The merge is built aside and replaces the table only when every check
  // passed.
  std::unique_ptr<ChapterEntry[]> merged(new (std::nothrow) ChapterEntry[capacity]());
  if (merged == nullptr) return kMessageChapterTooMany;
  int out = 0;
  int i = 0;
  int j = 0;
  int count = std::clamp(list->count, 0, kParsedPageMax);
  // This is a two-way merge that needs the old table sorted by start page, as the merges and
  // deletions here leave it. On an equal start, the new entry wins and the old one is skipped. For
  // example, old 2, 5, 9 and new 5, 7 give 2, new 5, 7, 9.
  while (i < oldCount || j < count) {
    bool takeNew = j < count && (i >= oldCount || list->pages[j] <= live[i].startPage);
    if (takeNew) {
      if (i < oldCount && list->pages[j] == live[i].startPage) ++i;  // replaced
      // A new page equal to the entry just written is dropped.
      if (out > 0 && merged[out - 1].startPage == list->pages[j]) {
        ++j;
        continue;
      }
    }
    // This refusal comes before `live` is written, so the table and its items stay as they were.
    if (out >= limit) return kMessageChapterTooMany;
    merged[out++] = takeNew ? NewEntry(list, j++, kind, tray, print) : live[i++];
  }
  refused = CheckTrays(context, merged.get(), out);
  if (refused != 0) return refused;

  // The whole capacity is copied, which replaces the table and zeroes its tail.
  std::memcpy(live, merged.get(), capacity * sizeof(ChapterEntry));
  SetItemValue(context, kItemChapterNum, static_cast<ULONG_PTR>(out));
  RecordTrays(context, live, out);
  if (lastWritten != nullptr) *lastWritten = out > 0 ? out - 1 : 0;
  return 0;
}

void RecountChapterTrays(SettingsContext* context) {
  if (context == nullptr) return;
  uint32_t capacity = 0;
  ChapterEntry* entries = GetChapterArray(context, &capacity);
  if (entries == nullptr) return;
  RecordTrays(context, entries, UsedEntries(context, entries, capacity));
}

uint16_t AddChapterPages(SettingsContext* context, HWND dialog) {
  if (context == nullptr) return 0;
  WCHAR text[kPageTextChars] = {};
  GetItemString(context, FindItem(context, kItemChapterPage), text);
  // The last character is forced to 0, so the text ends inside the buffer whatever the item held.
  text[kPageTextChars - 1] = 0;
  uint16_t refused = 0;
  int last = GetChapterMode(context) > 0 ? GetChapterMode(context) - 1 : 0;
  if (ValidatePageListChars(text) == 0) {
    refused = HasModelFunction(kModelFunctionChapterChars) != 0 ? kMessageChapterCharsAlt : kMessageChapterChars;
  } else {
    std::unique_ptr<ParsedPageList> list(new (std::nothrow) ParsedPageList);
    if (list == nullptr) {
      ShowSystemErrorMessage(context, ERROR_NOT_ENOUGH_MEMORY, dialog);
      return kMessageChapterTooMany;
    }
    InitPageList(context, list.get());
    refused = ParsePageList(text, static_cast<uint8_t>(Value(context, kItemChapterKind)), list.get());
    // A text that gives no pages skips the merge and answers 0.
    if (refused == 0 && list->count > 0) {
      SortPageList(list.get());
      refused = MergeChapterPages(context, list.get(), &last);
    }
  }
  if (refused != 0) {
    ShowWarningMessage(context, dialog, refused);
    HWND edit = dialog != nullptr ? GetDlgItem(dialog, kControlPageText) : nullptr;
    if (edit != nullptr) SetFocus(edit);
  }
  // The selection and repaint happen whether or not the add was refused.
  SelectLine(dialog, last);
  return refused;
}

int DeleteChapterEntry(SettingsContext* context, HWND dialog) {
  HWND list = ChapterListWindow(dialog);
  if (context == nullptr || context->work == nullptr || list == nullptr) return 0;
  // With nothing selected, the list answers LB_ERR (-1), which the range check below turns away.
  auto line = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  uint32_t capacity = 0;
  ChapterEntry* entries = GetChapterArray(context, &capacity);
  if (entries == nullptr) return 0;
  int count = UsedEntries(context, entries, capacity);
  if (line < 0 || line >= count) return 0;
  std::memmove(&entries[line], &entries[line + 1], static_cast<size_t>(count - line - 1) * sizeof(ChapterEntry));
  std::memset(&entries[count - 1], 0, sizeof(ChapterEntry));
  // The count before is read before wdmChapterNum changes.
  context->work->chapterCountBefore = static_cast<uint32_t>(GetChapterMode(context));
  SetItemValue(context, kItemChapterNum, static_cast<ULONG_PTR>(count - 1));
  SelectLine(dialog, line == count - 1 && line > 0 ? line - 1 : line);
  return 1;
}

void DeleteAllChapterEntries(SettingsContext* context, HWND dialog) {
  if (context == nullptr || context->work == nullptr) return;
  uint32_t capacity = 0;
  ChapterEntry* entries = GetChapterArray(context, &capacity);
  // Every slot is zeroed, including the closing entry.
  if (entries != nullptr) std::memset(entries, 0, capacity * sizeof(ChapterEntry));
  // The count before is recorded ahead of the reset to 0.
  context->work->chapterCountBefore = static_cast<uint32_t>(GetChapterMode(context));
  SetItemValue(context, kItemChapterNum, 0);
  SelectLine(dialog, 0);
}

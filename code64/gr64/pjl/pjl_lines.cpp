// The expansion's own PJL lines: device fonts, font substitution, chapters.
#include "gr64/pjl/pjl_lines.h"

#include <cstdio>
#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "gr64/device/render_settings.h"
#include "modules/chapters.h"
#include "rules/pjl_text.h"
#include "items/font_list_handles.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"

namespace {

// Device-font rows: u32 id (low 16 bits used), 32 wide characters of name.
constexpr size_t kDeviceFontRowBytes = 68;
// The name starts after the 4-byte id, so a row is 4 + 32·2 = 68 bytes.
constexpr size_t kDeviceFontName = 4;
// Rows with this id are left out of the device-font line.
constexpr uint32_t kSkippedFontId = 0xffff;
// Substitution rows: TrueType name and device font name, 32 wide
// characters each.
constexpr size_t kFontPairRowBytes = 128;
// The device font name starts after the 32 wide characters (64 bytes) of the TrueType name.
constexpr size_t kFontPairSecond = 64;
constexpr size_t kFontNameChars = 32;
// A font name takes at most 32 bytes with its terminator.
constexpr int kFontNameBytes = 32;

// Chapter kinds and print flags the lines tell apart.
constexpr uint8_t kChapterPrinted = 0;
constexpr uint8_t kChapterRange = 3;
constexpr uint8_t kPrintFlagCopy = 1;
constexpr uint8_t kPrintFlagCopyBoth = 2;
// A chapter's page range holds 16 wide characters and is not necessarily terminated.
constexpr int kPageRangeChars = 16;
// One entry per possible 16-bit tray value, so numberOf can be indexed by any tray without a range
// check.
constexpr size_t kTrayValues = 0x10000;

// A font name of a list row (not necessarily terminated) in the ANSI code
// page, cleaned: its length; `out` holds kFontNameBytes bytes.
size_t FontNameOf(const uint8_t* at, char* out) {
  // The extra zeroed character terminates a name that fills all 32 characters of its row.
  WCHAR name[kFontNameChars + 1] = {};
  std::memcpy(name, at, kFontNameChars * sizeof(WCHAR));
  // WideToAnsi is limited to the 32 bytes of `out`. The length is measured after conversion, and
  // SanitizePjlValue works in place on that many bytes.
  WideToAnsi(out, name, kFontNameBytes);
  size_t length = std::strlen(out);
  SanitizePjlValue(out, length);
  return length;
}

void PutFontName(PjlText* out, const uint8_t* at) {
  char name[kFontNameBytes];
  size_t length = FontNameOf(at, name);
  PutPjlBytes(out, name, length);
}

// A keyword made of a name and a 1-based number ("CHAPTERPAGE" 3).
void NumberedKeyword(char* out, size_t size, const char* name, uint32_t number) {
  // snprintf cuts the text to `size`, so an overlong name gives a shortened keyword but never
  // overruns.
  std::snprintf(out, size, "%s%u", name, static_cast<unsigned>(number));
}

void WriteNumberedSet(PjlText* out, const char* name, uint32_t number, const char* value) {
  char keyword[48];
  NumberedKeyword(keyword, sizeof keyword, name, number);
  WriteSetCommand(out, keyword, value);
}

void WriteNumberedDecimal(PjlText* out, const char* name, uint32_t number, uint64_t value) {
  char digits[24];
  // The cast to unsigned long long prints any 64-bit value in full; 24 bytes hold the 20 digits of
  // the largest.
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  WriteNumberedSet(out, name, number, digits);
}

// The first decimal number of a text (blanks before it skipped); false
// when there is none. `at` is moved past it.
bool ReadPageNumber(const WCHAR*& at, const WCHAR* end, uint64_t* number) {
  while (at < end && *at == u' ') ++at;
  // Example: "  12-15" skips two blanks, reads 12 and leaves `at` on the '-'. Digits accumulate in
  // unsigned 64-bit arithmetic, so a very long run wraps around. A false answer leaves `number`
  // untouched.
  if (at >= end || *at < u'0' || *at > u'9') return false;
  uint64_t value = 0;
  while (at < end && *at >= u'0' && *at <= u'9') value = value * 10 + static_cast<uint64_t>(*at++ - u'0');
  *number = value;
  return true;
}

// Start and end page of a chapter's page range ("5-9", or "5" for both);
// false when it holds no number.
bool ParsePageRange(const ChapterEntry& chapter, uint64_t* first, uint64_t* last) {
  WCHAR range[kPageRangeChars];
  // The range is copied so that its end can be found within 16 characters even when no terminator
  // is stored.
  std::memcpy(range, chapter.pageRange, sizeof range);
  const WCHAR* end = range;
  while (end < range + kPageRangeChars && *end != 0) ++end;
  const WCHAR* at = range;
  if (!ReadPageNumber(at, end, first)) return false;
  *last = *first;
  while (at < end && *at != u'-') ++at;
  if (at < end) {
    ++at;
    ReadPageNumber(at, end, last);
  }
  return true;
}

// A tray of the chapter list with the print flag that decides its duplex
// line.
struct ChapterTray {
  uint16_t tray;
  uint8_t printFlag;
};

// The distinct trays of the printed and range chapters in order of first
// appearance, at most `maxTrays` of them, and for every tray value its
// 1-based number among them (0: not listed).
struct ChapterTrays {
  ChapterTray* trays;
  uint32_t count;
  uint16_t* numberOf;
};

bool CollectChapterTrays(SettingsContext* context, uint32_t chapters, uint32_t maxTrays, ChapterTrays* list) {
  // The list never holds more trays than there are chapters or than maxTrays allows.
  uint32_t capacity = chapters < maxTrays ? chapters : maxTrays;
  list->count = 0;
  // The spare row keeps the allocation nonzero when capacity is 0.
  list->trays = static_cast<ChapterTray*>(AllocZero((capacity + 1) * sizeof(ChapterTray)));
  list->numberOf = static_cast<uint16_t*>(AllocZero(kTrayValues * sizeof(uint16_t)));
  if (list->trays == nullptr || list->numberOf == nullptr) return false;
  for (uint32_t n = 0; n < chapters; ++n) {
    const ChapterEntry* chapter = GetChapterEntry(context, static_cast<int>(n));
    // Only printed (kind 0) and range (kind 3) chapters contribute trays.
    if (chapter->kind != kChapterPrinted && chapter->kind != kChapterRange) continue;
    uint16_t number = list->numberOf[chapter->tray];
    if (number != 0) {
      // A repeated tray keeps its first position, but a later nonzero print flag replaces the
      // stored one. So the last nonzero flag decides that tray's duplex line.
      if (chapter->print != 0) list->trays[number - 1].printFlag = chapter->print;
      continue;
    }
    // Once the list is full, new trays are dropped and their numberOf stays 0, so their chapters
    // get no page-tray line. Example with maxTrays 2 and trays 2, 5, 2, 7: tray 2 is number 1,
    // tray 5 is number 2, and tray 7 is not listed.
    if (list->count >= capacity) continue;
    list->trays[list->count] = ChapterTray{chapter->tray, chapter->print};
    // Numbers are 1-based so that 0 can mean "not listed".
    list->numberOf[chapter->tray] = static_cast<uint16_t>(++list->count);
  }
  return true;
}

void WriteChapterTrayLines(PjlText* out, SettingsContext* context, const ChapterTrays& list) {
  bool duplexOn = GetItemValue(context, kItemDuplexOn) != 0;
  for (uint32_t t = 0; t < list.count; ++t) {
    const ChapterTray& tray = list.trays[t];
    const char* literal = GetOptionLiteral(context, kItemChapterTray, tray.tray);
    // A tray without an option literal gets no tray line, but its duplex line is still written
    // under the same number.
    if (literal != nullptr) WriteNumberedSet(out, "CHAPTERPRINTTRAY", t + 1, literal);
    // ON only when duplex is on and the tray's flag is exactly 1; flag 2 gives OFF.
    WriteNumberedSet(out, "CHAPTERPRINTDUPLEX", t + 1, duplexOn && tray.printFlag == 1 ? "ON" : "OFF");
  }
}

void WriteChapterPageTray(PjlText* out, const ChapterTrays& list, uint32_t c, uint16_t tray) {
  uint16_t number = list.numberOf[tray];
  if (number == 0) return;
  char value[48];
  // The value is the keyword of the tray's own line. Tray number 2, for example, gives
  // CHAPTERPAGETRAYc the value "CHAPTERPRINTTRAY2", tying the page to the tray lines written
  // earlier.
  NumberedKeyword(value, sizeof value, "CHAPTERPRINTTRAY", number);
  WriteNumberedSet(out, "CHAPTERPAGETRAY", c, value);
}

void WriteChapterLines(PjlText* out, const ChapterEntry& chapter, uint32_t c, const ChapterTrays& list) {
  // Every kind except range writes its start page, breaks included.
  if (chapter.kind != kChapterRange) WriteNumberedDecimal(out, "CHAPTERPAGENUMBER", c, chapter.startPage);
  if (chapter.kind == kChapterRange) {
    uint64_t first = 0;
    uint64_t last = 0;
    // A range that holds no number omits the start and end lines but still writes the page tray.
    if (ParsePageRange(chapter, &first, &last)) {
      WriteNumberedDecimal(out, "CHAPTERPAGESTART", c, first);
      WriteNumberedDecimal(out, "CHAPTERPAGEEND", c, last);
    }
    WriteChapterPageTray(out, list, c, chapter.tray);
  } else if (chapter.kind == kChapterPrinted) {
    // Print flags 1 and 2 copy the chapter page; any other flag leaves it blank.
    bool copy = chapter.print == kPrintFlagCopy || chapter.print == kPrintFlagCopyBoth;
    WriteNumberedSet(out, "CHAPTERPAGE", c, copy ? "COPY" : "BLANK");
    WriteChapterPageTray(out, list, c, chapter.tray);
  } else {
    // Kinds other than printed and range are breaks and carry no tray.
    WriteNumberedSet(out, "CHAPTERPAGE", c, "BREAK");
  }
}

}  // namespace

const uint8_t* FindNodeOption(const uint8_t* node, uint16_t code) {
  if (node == nullptr) return nullptr;
  // Only the pick types (bit 0 or 1 of the type) carry an option list.
  if ((LoadU16(node, kNodeUiType) & (kUiPickOne | kUiPickMany)) == 0) return nullptr;
  for (const uint8_t* option = LoadLink(node, kNodeOptions); option != nullptr; option = LoadLink(option, kOptNext)) {
    // The option code is stored in 64 bits but compared on its low 16 bits only.
    if (static_cast<uint16_t>(LoadU64(option, kOptCode)) == code) return option;
  }
  return nullptr;
}

const char* GetOptionText(const uint8_t* option) {
  return option != nullptr ? reinterpret_cast<const char*>(LoadLink(option, kOptText)) : nullptr;
}

const char* GetOptionLiteral(SettingsContext* context, uint16_t id, ULONG_PTR storedValue) {
  uint16_t lowByte = GetItemUiTypeLowByte(id, context);
  const uint8_t* list = GetItemOptionList(id, context, nullptr);
  if (list == nullptr) return nullptr;
  // For a pick-one item, each option's code is mapped through MapOptionToValue and compared with
  // the stored value, so the literal is found by value rather than by code. No match gives null.
  if (lowByte == kUiPickOne) {
    SettingItem* row = FindItem(context, id);
    for (const uint8_t* option = list; option != nullptr; option = LoadLink(option, kOptNext)) {
      if (MapOptionToValue(context, row, LoadU64(option, kOptCode)) == storedValue) return GetOptionText(option);
    }
    return nullptr;
  }
  if (lowByte == kUiBoolean) {
    // For a boolean item, the list block links the true and false texts; any nonzero value picks
    // the true text.
    return reinterpret_cast<const char*>(LoadLink(list, storedValue != 0 ? kBoolTrueText : kBoolFalseText));
  }
  return nullptr;
}

void WriteDeviceFontCommands(PjlText* out, SettingsContext* context) {
  auto count = static_cast<uint32_t>(GetItemValue(context, kItemDeviceFontNum));
  const auto* rows = static_cast<const uint8_t*>(
      GetFontListBlock(context, static_cast<uint32_t>(GetItemValue(context, kItemDeviceFontList))));
  if (count == 0 || rows == nullptr) return;
  bool any = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* row = rows + i * kDeviceFontRowBytes;
    // Only the low 16 bits of the id count, so 0xffff there skips the row whatever the upper bits
    // hold.
    uint32_t id = LoadU32(row, 0) & 0xffff;
    if (id == kSkippedFontId) continue;
    // The opening text precedes the first kept row, and '/' precedes each later one. If every row
    // is skipped, nothing is written. Ids 3 and 7 with names A and B give @PJL SET DEVFONTID =
    // "3+A/7+B" followed by a blank and CR LF.
    PutPjlText(out, any ? "/" : "@PJL SET DEVFONTID = \"");
    any = true;
    PutPjlDecimal(out, id);
    PutPjlText(out, "+");
    PutFontName(out, row + kDeviceFontName);
  }
  if (any) PutPjlText(out, "\" \r\n");
}

void WriteFontSubstitutionCommand(PjlText* out, SettingsContext* context, const uint8_t* node, ULONG_PTR value) {
  const uint8_t* option = FindNodeOption(node, static_cast<uint16_t>(value));
  // Only a font-table node whose selected option has a nonzero font count writes the line.
  if (option == nullptr || BaseType(LoadU16(node, kNodeUiType)) != kUiFontTbl || LoadI32(option, kOptFontCount) == 0) {
    return;
  }
  auto count = static_cast<uint32_t>(GetItemValue(context, kItemFontTableNum));
  const auto* rows = static_cast<const uint8_t*>(
      GetFontListBlock(context, static_cast<uint32_t>(GetItemValue(context, kItemFontTable))));
  if (count == 0 || rows == nullptr) return;
  // Unlike the device-font line, no row is skipped: each row is written as its TrueType name, '+'
  // and its device name.
  PutPjlText(out, "@PJL SET SUBFONTTABLE = \"");
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* row = rows + i * kFontPairRowBytes;
    if (i != 0) PutPjlText(out, "/");
    PutFontName(out, row);
    PutPjlText(out, "+");
    PutFontName(out, row + kFontPairSecond);
  }
  PutPjlText(out, "\" \r\n");
}

void WriteChapterCommands(PjlText* out, SettingsContext* context, ULONG_PTR chaptersOn) {
  auto chapterNum = static_cast<uint32_t>(GetItemValue(context, kItemChapterNum));
  auto maxTrays = static_cast<uint32_t>(GetItemValue(context, kItemChapterTrayMax));
  // Nothing is written when chapters are off or when either count is 0.
  if (chaptersOn == 0 || chapterNum == 0 || maxTrays == 0) return;
  uint32_t chapters = 0;
  while (chapters < chapterNum && GetChapterEntry(context, static_cast<int>(chapters)) != nullptr) ++chapters;
  ChapterTrays list = {};
  // The tray lines come first because the chapter lines refer to their numbers. An allocation
  // failure writes neither.
  if (CollectChapterTrays(context, chapters, maxTrays, &list)) {
    WriteChapterTrayLines(out, context, list);
    for (uint32_t c = 0; c < chapters; ++c) {
      WriteChapterLines(out, *GetChapterEntry(context, static_cast<int>(c)), c + 1, list);
    }
  }
  // Both blocks are released after the lines, on the success path and after a failed collection
  // alike.
  FreeMem(list.trays);
  FreeMem(list.numberOf);
}

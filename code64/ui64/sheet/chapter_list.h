// The chapter list as the chapter dialog edits it: the typed page text
// checked and parsed into sorted pages and ranges, merged into the
// context's chapter table with its overlap, tray and print-mode checks, the
// trays the chapters use recounted, and entries deleted. Each step answers
// the message id of its refusal (0 when it went through); a refused step
// leaves the table and its items as they were.
#pragma once

#include <cstdint>

#include "items/item_ids.h"
#include "modules/chapters.h"
#include "win/types.h"

struct SettingsContext;

// The most pages one typed text gives, and the highest page number.
constexpr int kParsedPageMax = 512;
constexpr int kChapterLastPage = 30000;

// Kinds of a chapter entry: a page with its own tray and print mode, two
// kinds of pages without a tray, and a page range with its own tray and
// print mode (a design range).
constexpr uint8_t kChapterKindPage = 0;
constexpr uint8_t kChapterKindRange = 3;

// Messages of the chapter list.
constexpr uint16_t kMessageChapterFormat = 10073;     // malformed text or page outside 1-30000
constexpr uint16_t kMessageChapterTooMany = 10065;    // more entries than wdmChapterMax
constexpr uint16_t kMessageChapterChars = 12049;      // a character other than digits, "," and "-"
constexpr uint16_t kMessageChapterCharsAlt = 12047;   // the same, on models with function 9
constexpr uint16_t kMessageChapterOverlap = 12045;    // overlapping ranges
constexpr uint16_t kMessageChapterCoverPage = 12046;  // a range from page 1 while a cover is printed
constexpr uint16_t kMessageChapterTrays = 10066;      // more different trays than wdmChapterTrayMax
constexpr uint16_t kMessageChapterPrintMode = 10068;  // print mode 2 on a tray that print mode 1 uses
constexpr uint16_t kMessageChapterDelete = 10064;     // delete the selected entry?
constexpr uint16_t kMessageChapterDeleteAll = 12001;  // delete every entry?
constexpr uint16_t kMessageChapterMainTray = 10074;   // a chapter uses the main paper tray

// Model function that words the character message differently.
constexpr uint32_t kModelFunctionChapterChars = 9;

// Pages parsed from one typed text: each page with its range text ("%d"
// or "%d-%d"), in the order found and, after SortPageList, by page. At
// most `limit` entries: the smaller of kParsedPageMax and wdmChapterMax.
struct ParsedPageList {
  int count;
  int limit;
  uint16_t pages[kParsedPageMax];
  WCHAR texts[kParsedPageMax][kChapterRangeChars];
};

// The number of chapter entries (wdmChapterNum).
int GetChapterMode(SettingsContext* context);

// 1 when every character of the text is a digit, "," or "-", else 0.
int ValidatePageListChars(const WCHAR* text);
// Prepares an empty list for the context: its limit from wdmChapterMax.
void InitPageList(SettingsContext* context, ParsedPageList* list);
// Takes the ranges "a-b" out of `text` (changed in place), appending
// every page of each range not yet in the list (a reversed range is read
// forwards). 0 or 10073 / 10065.
uint16_t ParsePageRanges(WCHAR* text, ParsedPageList* list);
// The same for design ranges: each range becomes one entry, its start
// page with the text "%d-%d" ("%d" when it is one page).
uint16_t ParseDesignRanges(WCHAR* text, ParsedPageList* list);
// Appends the single pages of `text` split at "," (a trailing "," is
// ignored; a page already in the list is skipped). 0 or 10073 / 10065.
uint16_t ParseSinglePages(const WCHAR* text, ParsedPageList* list);
// Ranges by `kind` (design ranges for kind 3), then single pages, from a
// copy of `text`. 0 or the refusal's message id.
uint16_t ParsePageList(const WCHAR* text, uint8_t kind, ParsedPageList* list);
// Sorts the list by page (Shell sort), texts moving with their pages.
void SortPageList(ParsedPageList* list);

// Merges the sorted list into the chapter table as entries of the current
// kind, tray and print mode (wdmChapterKind, wdmChapterTray,
// wdmChapterPrint; kinds 1 and 2 take neither); an equal page replaces the
// old entry. Then checks the trays and records them (RecountChapterTrays)
// and stores the count. 0, or the refusal's message id with the table and
// its items untouched. `lastWritten` (may be null) gets the index of the
// table's last entry.
uint16_t MergeChapterPages(SettingsContext* context, const ParsedPageList* list, int* lastWritten);
// Records the trays of kind-0 entries into wdmChapterUseTray1-8 and
// wdmChapterTrayNum and those of kind-3 entries into wdmDesignUseTray1-8
// and wdmDesignTrayNum, first use first, one per tray kind.
void RecountChapterTrays(SettingsContext* context);

// The add command of the chapter dialog (`dialog` its window, may be
// null): the text of wdmChapterPage checked, parsed and merged. A refusal
// shows its message and puts the focus on the page text; the list control
// selects the last entry and is repainted either way. 0 or the message id.
uint16_t AddChapterPages(SettingsContext* context, HWND dialog);
// Removes the entry selected in the dialog's chapter list, moving the later
// ones up; remembers the count before and selects the same line (the one
// above when the last line went). 1 when an entry was removed.
int DeleteChapterEntry(SettingsContext* context, HWND dialog);
// Clears every entry, remembering the count before; selects line 0.
void DeleteAllChapterEntries(SettingsContext* context, HWND dialog);

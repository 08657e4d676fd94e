// The chapter module (row 4 of the feature-module table): the chapter list
// kept in the work area and in the printer section of a settings file, the
// chapter trays validated against the description's rules, the cover and
// chapter media types kept equal, and the default chapter trays of the
// bidirectional-communication answers.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// One chapter: its first page (0 ends the list), its tray (stored value of
// item 1024), kind, print flag and page range text.
constexpr int kChapterRangeChars = 16;
struct ChapterEntry {
  uint16_t startPage;
  uint16_t tray;
  uint8_t kind;
  uint8_t print;
  WCHAR pageRange[kChapterRangeChars];
};
static_assert(sizeof(ChapterEntry) == 38);

// Fields of a chapter's keys in the settings file.
// The items that record the trays the chapters use, first use first:
// wdmChapterUseTray1-8 for single pages, wdmDesignUseTray1-8 for ranges.
constexpr int kChapterUseTrayItems = 8;
constexpr uint16_t kChapterUseTrays[kChapterUseTrayItems] = {1018, 1019, 1020, 1026, 1027, 1028, 1029, 1030};
constexpr uint16_t kDesignUseTrays[kChapterUseTrayItems] = {1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038};

constexpr int kChapterFieldPage = 1;
constexpr int kChapterFieldTray = 2;
constexpr int kChapterFieldKind = 3;
constexpr int kChapterFieldPrint = 4;
constexpr int kChapterFieldRange = 5;

// The most chapters the table takes: wdmChapterMax (its 16 bits) held to
// kChapterEntriesMax. Readers of the limit take it here.
int GetChapterLimit(SettingsContext* context);
// Entry n of the chapter array; null when n < 0, n is not below
// wdmChapterNum or the array's capacity, there is no work area or the
// array cannot be allocated. The array (GetChapterLimit + 1 entries) is made
// at the first call and grows, keeping its entries, when wdmChapterMax has
// risen since. The work area owns it.
ChapterEntry* GetChapterEntry(SettingsContext* context, int n);
// The whole chapter array, made or grown as for GetChapterEntry, and the
// number of entries it holds in `capacity` (0 with a null answer).
ChapterEntry* GetChapterArray(SettingsContext* context, uint32_t* capacity);

// The integer of chapter n's key of `field` (1 page, 2 tray, 3 kind, 4
// print) in the printer section of `file` (null: the model settings file);
// 0 when absent or for another field.
int ReadChapterValue(SettingsContext* context, int n, int field, const WCHAR* file);
// Chapter n's page range (field 5) into `buffer` of kChapterRangeChars
// characters; the empty text when absent.
void ReadChapterPageRange(SettingsContext* context, int n, int field, const WCHAR* file, WCHAR* buffer);
// Writes chapter n's key of `field` as decimal text, or the range text.
void WriteChapterValue(SettingsContext* context, int n, int field, int value, const WCHAR* file);
void WriteChapterPageRange(SettingsContext* context, int n, int field, const WCHAR* text, const WCHAR* file);

// First holds wdmChapterMax and wdmChapterNum to kChapterEntriesMax (a
// count above it is stored as kChapterEntriesMax). Then loads the chapters
// below wdmChapterNum from `file` (null: the model settings file) and
// zeroes the rest of the entries below wdmChapterMax; with wdmChapterNum 0
// nothing. Returns wdmChapterNum.
int LoadChapterEntries(SettingsContext* context, const WCHAR* file);
// Writes every entry up to and including the first whose start page is 0
// and sets wdmChapterNum to that entry's number. 0. The keys of all
// entries go into the file in one rewrite.
int SaveChapterEntries(SettingsContext* context, const WCHAR* file);

// The kind of a tray option code in the tray-kind table; 0 when absent.
uint32_t GetTrayKindOfValue(uint16_t optionCode);
// The kind of a stored tray value of item 1024 (through its option map).
uint32_t GetChapterTrayKind(SettingsContext* context, uint32_t trayValue);
// Writes the 16-bit value of `source` into the other items of the cover,
// back cover, inserter, chapter and reverse cover media types.
void CopyChapterMediaType(SettingsContext* context, uint16_t source);

// Runs the action rules of items 1024 and 1025 over each chapter's tray
// and print flag and takes the results back into the entries; a changed
// tray also replaces the first use-tray item that held the old one.
void ValidateChapterEntries(SettingsContext* context);
// Loads the chapter items and the chapter list of block 3 once per
// context, then the chapter limits, and sends notification 11; 1 when
// already loaded, else the load's result.
int LoadChapterSettingsOnce(SettingsContext* context);
// When chapters are on: QueryHookFlag.
void QueryChapterHook(SettingsContext* context);
// Whether the default-tray flags name the selector's tray: selector 1, 2,
// 3 test 0x20, 0x40, 0x80, selector 0 any of them; 0 for other selectors.
uint16_t HasChapterDefTrayFlag(uint32_t flags, uint32_t selector);
// Sets the default chapter tray of the first of the flags 0x20, 0x40, 0x80
// to `value` and adds 4, 8 or 16 to `result`; nothing without those flags.
void SetChapterDefTrayFromFlags(SettingsContext* context, uint32_t flags, uint32_t value, uint8_t* result);
// Sets the three default chapter trays to the stored value of device tray
// code 3.
void ResetChapterDefTrays(SettingsContext* context);

// The row's handlers.
int32_t ChapterModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t ChapterModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);

// Lists kept in the model settings file beside the printer's settings:
// presets, user quality sets, stamps and the ten user paper sizes (with
// the user paper table of the work area), the custom-size unit
// conversions and the chapter limits.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "win/types.h"

struct SettingsContext;

// Puts a section's name in the context's printer-name place (the
// settings-file reader and writer take their section from it) and the
// printer's name back when it goes out of scope. The context has a work
// area.
class ScopedPrinterNameSwap {
 public:
  ScopedPrinterNameSwap(SettingsContext* context, const WCHAR* section);
  ~ScopedPrinterNameSwap();
  ScopedPrinterNameSwap(const ScopedPrinterNameSwap&) = delete;
  ScopedPrinterNameSwap& operator=(const ScopedPrinterNameSwap&) = delete;

 private:
  SettingsContext* context_;
  WCHAR kept_[kPrinterNameChars];
};

// Transfer flags that pick the items of one list.
constexpr uint32_t kListQualityItems = 0x10;
constexpr uint32_t kListUserQualityItems = 0x2010;
constexpr uint32_t kListStampItems = 0x20;
constexpr uint32_t kListFreeSizeItems = 0x80;
constexpr uint32_t kListSourceFreeSizeItems = 0x200;

// Change-word bit that marks the user paper list as loaded.
constexpr uint32_t kChangeFreeSizeListLoaded = 1u << 26;

// User paper ids.
constexpr uint32_t kFirstFreeSizePaper = 384;
constexpr uint32_t kLastFreeSizePaper = 393;
constexpr uint32_t kCustomPaperId = 256;
constexpr uint32_t kCustomPrintPaperId = 448;
constexpr int kFreeSizeCount = 10;
// Stamp number saved without raising the count.
constexpr int kScratchStamp = 256;
// The most entries a stamp list holds: stamp numbers stop below the
// scratch stamp. A larger "StampCount" in a settings file (a folder every
// user may write) reads as this, so no caller walks or rewrites entries
// that cannot exist.
constexpr int kStampListLimit = kScratchStamp;
// The most entries a quality list holds; a larger "QualityCount" reads as
// this, and a list this long takes no further entry.
constexpr int kQualityListLimit = 256;
// Characters of the key and section buffers of these lists.
constexpr int kListNameChars = 64;

// ---- Keys and sections (each returns its buffer of kListNameChars).

// "PresetList%d", with "Name" for kind 1 and "Comment" for kind 2.
WCHAR* FormatPresetKey(WCHAR* buffer, int n, int kind);
// "QualityList%d".
WCHAR* FormatQualityKey(WCHAR* buffer, int n);
// "Stamp%d%s" and "FreeSize%d%s" with the language code of item 169.
WCHAR* FormatStampSectionName(WCHAR* buffer, int n, SettingsContext* context);
WCHAR* FormatFreeSizeSectionName(WCHAR* buffer, int n, SettingsContext* context);
// The printer's section: the printer name.
const WCHAR* GetPresetSectionName(SettingsContext* context);
// The stamp count's section: the language code, copied into the work
// area's language buffer.
const WCHAR* GetStampSectionName(SettingsContext* context);

// ---- Quality sets.

// "QualityCount" of the printer's section, held to 0 to
// kQualityListLimit; 0 when absent.
int ReadQualityCount(SettingsContext* context);
// Reads the quality file named by "QualityList" n (or by the key) into the
// quality items, then the set's name into item 948. 1 when the file was
// read, else 0 (the name is set either way).
int LoadQualityByIndex(SettingsContext* context, int n);
int LoadQualityByKey(SettingsContext* context, const WCHAR* key);
// The same from the per-user copy of the file (extension "ksq").
int LoadUserQualityByIndex(SettingsContext* context, int n);
int LoadUserQualityByKey(SettingsContext* context, const WCHAR* key);
// The key followed by "Name" of the printer's section into item 948.
void LoadUserSetName(SettingsContext* context, const WCHAR* key);
// Writes the quality items to the file named by "QualityList" n or the
// key: 1 when written. SaveQualityByIndex goes through the table of
// replaceable operations (a build may also store the entry's name);
// LibrarySaveQualityByIndex is the library's own form.
int SaveQualityByIndex(SettingsContext* context, int n);
int LibrarySaveQualityByIndex(SettingsContext* context, int n);
int SaveQualityByKey(SettingsContext* context, const WCHAR* key);

// ---- Stamps.

// "StampCount" of the language section, held to 0 to kStampListLimit; 0
// when absent.
int ReadStampCount(SettingsContext* context);
// A list count read from a file, held to 0 to `limit`.
int ClampListCount(int count, int limit);
// The stamps a file's list really holds: `count` (its "StampCount") held to
// kStampListLimit and ended at the first stamp whose section the file
// lacks or leaves empty, so that a copy of the list makes up no stamp from
// what an earlier one left in the items.
int CountStampSections(const WCHAR* file, int count, SettingsContext* context);
// The stamps the settings file really holds: its "StampCount" ended at the
// first stamp whose section it lacks (CountStampSections), so that a list
// shown or rewritten from it names no stamp made up of the last one's
// settings.
int CountStoredStamps(SettingsContext* context);
void WriteStampCount(SettingsContext* context, int count);
// Empties the stamp items (ClearStampItems), reads section "Stamp" n
// {lang} into them and selects stamp n in item 118: a key the section
// lacks stays empty, whatever stamp was loaded before.
void LoadStampEntry(SettingsContext* context, int n);
// Raises the count to n + 1 when n is at or above it (not for 256),
// selects stamp n and writes the stamp items to its section.
void SaveStampEntry(SettingsContext* context, int n);
// Reads or writes the stamp items of a section: 1 when done. Reading
// leaves an item whose key the section lacks as it was (LoadStampEntry
// starts from an empty stamp). Saving drops every preset value cache.
int LoadStampSection(SettingsContext* context, const WCHAR* section);
int SaveStampSection(SettingsContext* context, const WCHAR* section);
// Loads the stamp of item 118 when the watermark function is on and its
// kind is allowed; else 0. A number past the stamps the settings file
// holds (CountStoredStamps) switches the stamp off (items 60 and 118 to 0);
// the scratch stamp (kScratchStamp) loads while its section holds it.
int LoadSelectedStamp(SettingsContext* context);

// ---- User paper sizes.

int GetFreeSizeCount(SettingsContext* context);
int GetFreeSizeSlotCount(SettingsContext* context);
int IsFreeSizePaper(uint32_t paperId);
// The paper id of a slot among the first `slotCount` rows of the slot and
// paper table; 0 when none.
uint32_t GetPaperIdOfSlot(int slot, int slotCount, SettingsContext* context);
// The slot of a paper id; 0 (a real slot) when the table does not hold it.
int GetSlotOfPaperId(uint32_t paperId, SettingsContext* context);
// Clear the edit items 936-940, read section "FreeSize" n {lang} into them
// and copy them into the slot's items. 1 when the file was read.
int LoadFreeSizeEntry(SettingsContext* context, int n);
// LoadFreeSizeEntry for the user paper chosen by item `item` (384-393: slot
// 0-9); another paper loads nothing. 1 when a slot was read.
int LoadUserPaperOfItem(SettingsContext* context, uint16_t item);
// Frees every slot of the context's preset caches (the packed preset images
// hung from the work area, modules/preset_cache.h) and sets it to null; a
// changed list makes them stale.
void FreePresetCaches(SettingsContext* context);
int LoadFreeSizeSection(SettingsContext* context, const WCHAR* section);
// The same into the source edit items 941-945; the slot items stay.
int LoadSourceFreeSizeEntry(SettingsContext* context, int n);
int LoadSourceFreeSizeSection(SettingsContext* context, const WCHAR* section);
// Write the edit items to the section, then copy them into the slot's
// items. 1 when written.
int SaveFreeSizeEntry(SettingsContext* context, int n);
int SaveFreeSizeSection(SettingsContext* context, const WCHAR* section);
// Copies items 937-940 into the four items of the slot whose section name
// equals `section`; 0 when no slot's does.
int CopyFreeSizeEditItemsToSlotItems(SettingsContext* context, const WCHAR* section);
// Table slot n into its four slot items.
void ApplyFreeSizeToItems(SettingsContext* context, int n);
// Table slot into the edit items 936-940 (or 941-945); 1, 0 for a slot
// outside the table.
int CopyFreeSizeToEditItems(SettingsContext* context, uint32_t slot);
int CopyFreeSizeToSourceEditItems(SettingsContext* context, uint32_t slot);
// The edit items 936-940 (or 941-945) into table slot n with its decorated
// display names.
void StoreFreeSizeFromEditItems(SettingsContext* context, int n);
void StoreFreeSizeFromSourceEditItems(SettingsContext* context, int n);
// The name items of the two edit groups (their width, length, tray and
// orientation items follow them).
constexpr uint16_t kFreeSizeEditNameItem = 936;
constexpr uint16_t kSourceFreeSizeEditNameItem = 941;
// The sizes, tray and orientation of the edit group of `nameItem` into
// table slot n, and its name, as ANSI of at most 63 bytes, into the slot's
// stored name; the display names stay. 1, or 0 for n outside the user
// sizes 0-9.
int StoreFreeSizeSlotFields(SettingsContext* context, int n, uint16_t nameItem);
// Paper 256 or 448: its current custom size and display text into the
// slot. Returns the paper id; other ids store nothing.
uint32_t StoreCustomPaperSlot(SettingsContext* context, uint32_t paperId, int slot);
// Width and length (1/1200 inch) of a table slot: 1, or 0 with the outs
// untouched for a slot outside the table.
int ReadUserPaperSlotSize(SettingsContext* context, int slot, int32_t* width, int32_t* length);
// Fills the table from the settings file once per context; 1.
int LoadFreeSizeList(SettingsContext* context);

// ---- Units and chapters.

// True when item 8 is 256 and the display unit is not metric.
int IsCustomPaperInInches(SettingsContext* context);
// The smallest 0.1 mm value that converts back to x hundredths of an inch.
uint32_t ConvertHundredthInchToTenthMm(uint32_t x);
uint32_t ConvertTenthMmToHundredthInch(uint32_t y);
// Most chapters a printer's chapter table holds, whatever "ChapterMax" (a
// 16-bit item, from a file every user may write) claims: the chapter
// dialogs list one line per possible chapter, numbered in a column of
// three digits. The count of chapters in use is held to it too.
constexpr int kChapterEntriesMax = 999;
// "ChapterMax" and "ChapterTrayMax" of the printer's section into items
// 1015 and 1016; a key the section lacks takes the model's limit from
// section "ChapterLimits" of the driver ini in the driver folder.
// "ChapterMax" is held to kChapterEntriesMax.
void LoadChapterLimits(SettingsContext* context);

// ---- What the current items select in these lists.
// True for a non-zero paper id that one slot of the user paper table
// holds.
int IsUserPaperId(SettingsContext* context, uint32_t paperId);
// The user paper slot of item 8 (item 46) when it holds a user size,
// else -1.
int GetSourceUserPaperSlot(SettingsContext* context);
int GetOutputUserPaperSlot(SettingsContext* context);
// Item 118 when the watermark function (item 60) is on, else -1.
int32_t GetSelectedStampNumber(SettingsContext* context);
// The user macro index (option code of item 179 less 135) when item 176
// is 1, else -1.
int32_t GetUserMacroIndex(SettingsContext* context);

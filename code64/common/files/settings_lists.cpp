// Lists kept in the model settings file and the user paper table.
#include "files/settings_lists.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "context/context.h"
#include "context/library_ops.h"
#include "context/library_memory.h"
#include "items/snapshots.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "items/paper_values.h"
#include "files/settings_files.h"
#include "system/ini_access.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "items/units.h"
#include "items/value_lists.h"
#include "system/languages.h"
#include "system/printer_names.h"
#include "win/profile.h"

namespace {

// The option code of the first user macro of item 179.
constexpr uint32_t kUserMacroFirstCode = 135;

// The name item of the source edit group. Its width, length, tray and orientation items follow at
// 942 to 945, reached as the name item plus kEditWidth to kEditOrient, the same way as for
// kItemFreeSizeName.
constexpr uint16_t kItemSourceEditName = 941;     // wdmSrcFreeSizeName
// Slot items are laid out four per slot from here. SlotItem maps slot n and offset `which` to 1150
// + 4n + which - 1.
constexpr uint16_t kItemFirstSlotItem = 1150;     // wdmFreeSize1Width
// Offsets from a group's name item. ClearItems therefore clears five ids: the name and these four.
constexpr uint16_t kEditWidth = 1, kEditLength = 2, kEditTray = 3, kEditOrient = 4;
// Custom paper 256 and custom print 448: width, length, tray, orientation.
constexpr uint16_t kCustomPaperItems[4] = {340, 341, 342, 343};
constexpr uint16_t kCustomPrintItems[4] = {344, 345, 346, 347};
// String resources for the display names of custom paper 256 and custom print 448, loaded by
// StoreCustomPaperSlot.
constexpr uint32_t kStringCustomPaper = 752;
constexpr uint32_t kStringCustomPrint = 753;
// Slot n's display name is string 109 + n. For example, slot 3 takes string 112.
constexpr uint32_t kStringFirstFreeSize = 109;
// StoreCustomPaperSlot loads up to 32 characters and copies the first 31 into the slot's display
// name.
constexpr int kCustomDisplayChars = 32;
constexpr int kPathChars = MAX_PATH;
// User and display names are cut to 63 characters before their ANSI conversion.
constexpr int kUserNameChars = 63;

// One row of the slot-to-paper table that GetPaperIdOfSlot, GetSlotOfPaperId and IsUserPaperId
// search.
struct SlotPaper {
  uint16_t slot;
  uint16_t paperId;
};
// Slots 0 to 9 carry papers 384 to 393. Slot 10 carries custom paper 256 and slot 11 carries
// custom print 448.
constexpr SlotPaper kSlotPapers[kFreeSizeSlotCount] = {
    {0, 384}, {1, 385}, {2, 386}, {3, 387}, {4, 388}, {5, 389},
    {6, 390}, {7, 391}, {8, 392}, {9, 393}, {10, 256}, {11, 448},
};

// The four items of slot n (ids 1150 + 4n to 1153 + 4n); the row after
// slot 9 is all zero.
uint16_t SlotItem(int n, uint16_t which) {
  // 0 is the stop value: CopyFreeSizeEditItemsToSlotItems walks n upward until SlotItem gives 0.
  if (n < 0 || n >= kFreeSizeCount) return 0;
  // For example, n = 2 and which = kEditOrient (4) give 1150 + 8 + 3 = 1161.
  return static_cast<uint16_t>(kItemFirstSlotItem + 4 * n + which - 1);
}

// The decimal digits and a minus sign are ASCII, so widening each char is enough: -3 gives u"-3".
std::u16string Number(int n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// The buffer must hold kListNameChars characters. Longer text is cut to kListNameChars - 1
// characters and always terminated; a null buffer gives null back.
WCHAR* CopyOut(WCHAR* buffer, const std::u16string& text) {
  if (buffer == nullptr) return nullptr;
  size_t n = text.size() < kListNameChars - 1 ? text.size() : kListNameChars - 1;
  text.copy(buffer, n);
  buffer[n] = 0;
  return buffer;
}

bool HasWork(const SettingsContext* context) { return context != nullptr && context->work != nullptr; }

// The settings-file reader and writer always work on the printer's
// section; another section is reached by putting its name in the printer
// name's place for the one transfer.
int TransferSection(SettingsContext* context, const WCHAR* section, uint32_t flags, bool write) {
  // The printer name is kept in the work area's sectionBuffer and restored after the transfer. A
  // read goes through the operations table, while a write calls SaveSettingsFile directly.
  if (!HasWork(context) || section == nullptr) return 0;
  ContextWorkArea* work = context->work;
  CopyWideText(work->sectionBuffer, kPrinterNameChars, work->printerName);
  CopyWideText(work->printerName, kPrinterNameChars, section);
  const WCHAR* path = GetSettingsFilePath(context);
  int done = write ? SaveSettingsFile(context->printer, path, flags, context)
                   : GetLibraryOps()->readSettingsFile(context->printer, path, flags, context);
  // The restore runs whatever the transfer returned, so later calls see the printer's own section
  // again.
  CopyWideText(work->printerName, kPrinterNameChars, work->sectionBuffer);
  return done;
}

// Writes 0 to the five items first to first + 4, skipping ids without a row. A section read next
// then cannot keep the previous paper's values for keys it lacks.
void ClearItems(SettingsContext* context, uint16_t first) {
  for (uint16_t id = first; id < first + 5; ++id) {
    SettingItem* row = FindItem(context, id);
    if (row != nullptr) WriteItemValue(context, row, 0);
  }
}

// The key is read from the printer-name section of the settings file with an empty default. The
// result is true only when a path is stored there.
bool ReadQualityPath(SettingsContext* context, const WCHAR* key, WCHAR* path) {
  path[0] = 0;
  ReadIniString(GetPresetSectionName(context), key, u"", path, kPathChars, GetSettingsFilePath(context));
  return path[0] != 0;
}

// Reads the quality set whose file path is stored under `key`. The shared form reads that file.
// The per-user form reads the user copy built from it with the extension changed to "ksq". Both
// need IsListedSettingsFile to accept the path.
int LoadQuality(SettingsContext* context, const WCHAR* key, bool perUser) {
  if (!HasWork(context) || key == nullptr) return 0;
  WCHAR stored[kPathChars] = {};
  ReadQualityPath(context, key, stored);
  int done = 0;
  if (perUser) {
    WCHAR path[kPathChars] = {};
    if (stored[0] != 0 && BuildUserFilePath(path, stored, kPathChars, context)) {
      // The per-user copy carries the extension "ksq".
      std::u16string p(path);
      // The extension is cut only when its dot lies after the last separator. "C:\q\set.ini"
      // becomes "C:\q\set.ksq", while "C:\a.b\file" becomes "C:\a.b\file.ksq".
      size_t dot = p.rfind(u'.');
      size_t slash = p.find_last_of(u"\\/");
      if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) p.resize(dot);
      p += u".ksq";
      // The per-user copy is named after a path every user may write:
      // it passes the shared list's rule too.
      if (p.size() < static_cast<size_t>(kPathChars) && IsListedSettingsFile(p.c_str())) {
        done = GetLibraryOps()->readSettingsFile(context->printer, p.c_str(), kListUserQualityItems, context);
      } else {
        // An empty stored path or a failing BuildUserFilePath sets no status and returns 0.
        SetSettingFileStatus(context, kSettingFileNotOpened);
      }
    }
  } else if (IsListedSettingsFile(stored)) {
    done = GetLibraryOps()->readSettingsFile(context->printer, stored, kListQualityItems, context);
  } else if (stored[0] != 0) {
    // Refused like a file that could not be loaded.
    SetSettingFileStatus(context, kSettingFileNotOpened);
  }
  // The set's name is loaded even when the read failed or no path was stored.
  LoadUserSetName(context, key);
  return done;
}

// Writes only over a path already stored under the key. With none stored, nothing is written and
// the result is 0.
int SaveQuality(SettingsContext* context, const WCHAR* key) {
  if (!HasWork(context) || key == nullptr) return 0;
  WCHAR path[kPathChars] = {};
  if (!ReadQualityPath(context, key, path)) return 0;
  return SaveSettingsFile(context->printer, path, kListQualityItems, context);
}

// Bounded by kFreeSizeSlotCount, which takes in the custom slots 10 and 11. This differs from the
// kFreeSizeCount bound of StoreFreeSizeSlotFields.
const FreeSizeSlot* SlotOf(const SettingsContext* context, int n) {
  if (!HasWork(context) || n < 0 || n >= kFreeSizeSlotCount) return nullptr;
  return &context->work->freeSizes[n];
}

// Copies slot n into the group headed by nameItem: the name converted from its ANSI field, then
// width and length as options, then tray and orientation as values.
int CopySlotToEditItems(SettingsContext* context, uint32_t n, uint16_t nameItem) {
  const FreeSizeSlot* slot = SlotOf(context, static_cast<int>(n));
  if (slot == nullptr) return 0;
  WCHAR name[kPathChars] = {};
  AnsiFieldToWide(name, slot->userName, kFreeSizeNameBytes);
  SettingItem* row = FindItem(context, nameItem);
  if (row != nullptr) SetItemString(context, row, name);
  SetOptionById(context, nameItem + kEditWidth, static_cast<ULONG_PTR>(slot->width));
  SetOptionById(context, nameItem + kEditLength, static_cast<ULONG_PTR>(slot->length));
  // The cast through uint16_t keeps a negative int16 as its 16-bit pattern, so -1 becomes 65535
  // rather than a sign-extended value.
  SetItemValue(context, nameItem + kEditTray, static_cast<ULONG_PTR>(static_cast<uint16_t>(slot->tray)));
  SetItemValue(context, nameItem + kEditOrient, static_cast<ULONG_PTR>(static_cast<uint16_t>(slot->orientation)));
  return 1;
}

// The fields come from the edit items. The display name comes from string 109 + n, cut to 63
// characters and converted to ANSI, and displayName2 gets a copy of displayName1.
void StoreSlotFromEditItems(SettingsContext* context, int n, uint16_t nameItem) {
  if (StoreFreeSizeSlotFields(context, n, nameItem) == 0) return;
  FreeSizeSlot& slot = context->work->freeSizes[n];
  WCHAR text[kPathChars + 1] = {};
  GetLibraryOps()->loadResString(context, kStringFirstFreeSize + static_cast<uint32_t>(n), text, kPathChars, 1);
  text[kUserNameChars] = 0;
  std::memset(slot.displayName1, 0, sizeof slot.displayName1);
  WideToAnsiField(slot.displayName1, text, kUserNameChars);
  std::memcpy(slot.displayName2, slot.displayName1, sizeof slot.displayName2);
}

}  // namespace

// Only user slots below kFreeSizeCount are stored. The name is replaced only when the name item
// yields a string; otherwise userName keeps its old text. The result is 1 even then.
int StoreFreeSizeSlotFields(SettingsContext* context, int n, uint16_t nameItem) {
  if (!HasWork(context) || n < 0 || n >= kFreeSizeCount) return 0;
  FreeSizeSlot& slot = context->work->freeSizes[n];
  slot.width = static_cast<int32_t>(GetOptionById(context, nameItem + kEditWidth));
  slot.length = static_cast<int32_t>(GetOptionById(context, nameItem + kEditLength));
  // Tray and orientation keep only their low 16 bits.
  slot.tray = static_cast<int16_t>(GetItemValue(context, nameItem + kEditTray));
  slot.orientation = static_cast<int16_t>(GetItemValue(context, nameItem + kEditOrient));
  SettingItem* row = FindItem(context, nameItem);
  if (row != nullptr) {
    WCHAR name[kTextBufferChars] = {};
    if (GetItemString(context, row, name) != nullptr) {
      // userName is zeroed before the conversion, so a shorter name leaves no tail of the old one.
      name[kUserNameChars] = 0;
      std::memset(slot.userName, 0, sizeof slot.userName);
      WideToAnsiField(slot.userName, name, kUserNameChars);
    }
  }
  return 1;
}

// ---- Keys and sections.

WCHAR* FormatPresetKey(WCHAR* buffer, int n, int kind) {
  // With n = 3, kind 0 gives "PresetList3", kind 1 "PresetList3Name" and kind 2
  // "PresetList3Comment". Any other kind acts as 0.
  std::u16string key = u"PresetList" + Number(n);
  if (kind == 1) key += u"Name";
  if (kind == 2) key += u"Comment";
  return CopyOut(buffer, key);
}

// With n = 5 this gives "QualityList5".
WCHAR* FormatQualityKey(WCHAR* buffer, int n) { return CopyOut(buffer, u"QualityList" + Number(n)); }

// Stamp n's section is "Stamp" + n followed by the item language code, so each language keeps its
// own stamps. FreeSize sections below follow the same pattern.
WCHAR* FormatStampSectionName(WCHAR* buffer, int n, SettingsContext* context) {
  return CopyOut(buffer, u"Stamp" + Number(n) + GetItemLanguageCode(context));
}

WCHAR* FormatFreeSizeSectionName(WCHAR* buffer, int n, SettingsContext* context) {
  return CopyOut(buffer, u"FreeSize" + Number(n) + GetItemLanguageCode(context));
}

// Preset and quality keys live in the section named after the printer. Without a work area the
// name is empty.
const WCHAR* GetPresetSectionName(SettingsContext* context) {
  if (!HasWork(context)) return u"";
  return GetPrinterName(context);
}

// StampCount lives in the language-code section, or in an empty-named section when there is no
// code.
const WCHAR* GetStampSectionName(SettingsContext* context) {
  const WCHAR* code = CopyLanguageCode(context);
  return code != nullptr ? code : u"";
}

// ---- Quality sets.

int ReadQualityCount(SettingsContext* context) {
  // QualityCount defaults to 0 and is held to the range 0 to kQualityListLimit.
  if (!HasWork(context)) return 0;
  return ClampListCount(
      ReadIniInt(GetPresetSectionName(context), u"QualityCount", 0, GetSettingsFilePath(context)),
      kQualityListLimit);
}

int LoadQualityByIndex(SettingsContext* context, int n) {
  WCHAR key[kListNameChars];
  return LoadQuality(context, FormatQualityKey(key, n), false);
}

int LoadQualityByKey(SettingsContext* context, const WCHAR* key) { return LoadQuality(context, key, false); }

int LoadUserQualityByIndex(SettingsContext* context, int n) {
  WCHAR key[kListNameChars];
  return LoadQuality(context, FormatQualityKey(key, n), true);
}

int LoadUserQualityByKey(SettingsContext* context, const WCHAR* key) { return LoadQuality(context, key, true); }

// Reads key + "Name", such as "QualityList2Name", into kItemUserSetName. An absent key sets the
// name empty, which clears the previous set's name.
void LoadUserSetName(SettingsContext* context, const WCHAR* key) {
  if (!HasWork(context) || key == nullptr) return;
  std::u16string nameKey = std::u16string(key) + u"Name";
  WCHAR name[kPathChars] = {};
  ReadIniString(GetPresetSectionName(context), nameKey.c_str(), u"", name, kPathChars, GetSettingsFilePath(context));
  SettingItem* row = FindItem(context, kItemUserSetName);
  if (row != nullptr) SetItemString(context, row, name);
}

// Runs the form in force of the operations table; LibrarySaveQualityByIndex is the library's.
int SaveQualityByIndex(SettingsContext* context, int n) { return GetLibraryOps()->saveQualityByIndex(context, n); }

int LibrarySaveQualityByIndex(SettingsContext* context, int n) {
  WCHAR key[kListNameChars];
  return SaveQuality(context, FormatQualityKey(key, n));
}

int SaveQualityByKey(SettingsContext* context, const WCHAR* key) { return SaveQuality(context, key); }

// ---- Stamps.

int ReadStampCount(SettingsContext* context) {
  if (!HasWork(context)) return 0;
  return ClampListCount(ReadIniInt(GetStampSectionName(context), u"StampCount", 0, GetSettingsFilePath(context)),
                        kStampListLimit);
}

// With limit 10, -5 gives 0, 13 gives 10 and 7 stays 7.
int ClampListCount(int count, int limit) { return count < 0 ? 0 : (count > limit ? limit : count); }

namespace {

// Whether stamp n's section of `file` holds a line.
bool HasStampSection(const WCHAR* file, int n, SettingsContext* context) {
  WCHAR section[kListNameChars];
  // A few characters tell a section with a line from none.
  WCHAR probe[4] = {};
  return GetPrivateProfileSectionW(FormatStampSectionName(section, n, context), probe, 4, file) != 0;
}

}  // namespace

// Counts stamp sections from 0 and stops at the first gap. With count 5 and sections 0, 1 and 3
// present, the result is 2.
int CountStampSections(const WCHAR* file, int count, SettingsContext* context) {
  if (!HasWork(context) || file == nullptr) return 0;
  int limit = ClampListCount(count, kStampListLimit);
  for (int n = 0; n < limit; ++n) {
    if (!HasStampSection(file, n, context)) return n;
  }
  return limit;
}

int CountStoredStamps(SettingsContext* context) {
  if (!HasWork(context)) return 0;
  return CountStampSections(GetSettingsFilePath(context), ReadStampCount(context), context);
}

void WriteStampCount(SettingsContext* context, int count) {
  if (!HasWork(context)) return;
  WriteIniString(GetStampSectionName(context), u"StampCount", Number(count).c_str(), GetSettingsFilePath(context));
}

void LoadStampEntry(SettingsContext* context, int n) {
  WCHAR section[kListNameChars];
  // A stamp is what its section holds: a key it lacks or leaves empty
  // leaves its item as the read found it, so the read starts from an empty
  // stamp (the description's defaults, no texts) rather than the one
  // loaded before.
  ClearStampItems(context);
  LoadStampSection(context, FormatStampSectionName(section, n, context));
  // The id is set after the read, so the current stamp is n whatever the section held.
  SetOptionById(context, kItemWmId, static_cast<ULONG_PTR>(n));
}

void SaveStampEntry(SettingsContext* context, int n) {
  if (!HasWork(context)) return;
  // Saving past the end raises StampCount to n + 1. For example, n = 7 with count 3 gives 8. The
  // scratch stamp never changes the count.
  if (n != kScratchStamp && n >= ReadStampCount(context)) WriteStampCount(context, n + 1);
  SetOptionById(context, kItemWmId, static_cast<ULONG_PTR>(n));
  WCHAR section[kListNameChars];
  SaveStampSection(context, FormatStampSectionName(section, n, context));
}

int LoadStampSection(SettingsContext* context, const WCHAR* section) {
  int done = TransferSection(context, section, kListStampItems, false);
  // A value the section holds outside its item's range (a start page of 0
  // an earlier build wrote) reaches no job and no list.
  HoldStampItemsToRanges(context);
  return done;
}

int SaveStampSection(SettingsContext* context, const WCHAR* section) {
  // The preset caches are freed after the write whether it succeeded or not.
  int done = TransferSection(context, section, kListStampItems, true);
  FreePresetCaches(context);
  return done;
}

int LoadSelectedStamp(SettingsContext* context) {
  if (!HasWork(context) || GetItemValue(context, kItemFuncSelectWaterMark) == 0) return 0;
  // A number past the stamps the file holds names no stamp: the stamp is
  // off, rather than printed from whatever the items or a deleted stamp's
  // section hold. The scratch stamp, kept outside the list, is one while
  // its section holds it.
  ULONG_PTR stamp = GetItemValue(context, kItemWmId);
  bool scratch = stamp == static_cast<ULONG_PTR>(kScratchStamp) &&
                 HasStampSection(GetSettingsFilePath(context), kScratchStamp, context);
  if (!scratch && stamp >= static_cast<ULONG_PTR>(CountStoredStamps(context))) {
    SetItemValue(context, kItemFuncSelectWaterMark, 0);
    SetItemValue(context, kItemWmId, 0);
    return 0;
  }
  // A kind the item does not allow leaves the items and the selection as they are and returns 0.
  if (!IsValueAllowedForItem(kItemWmKind, static_cast<uint32_t>(GetItemValue(context, kItemWmKind)))) return 0;
  LoadStampEntry(context, static_cast<int>(stamp));
  return 1;
}

// ---- User paper sizes.

int GetFreeSizeCount(SettingsContext* /*context*/) { return kFreeSizeCount; }

int GetFreeSizeSlotCount(SettingsContext* /*context*/) { return kFreeSizeSlotCount; }

// Both bounds are inclusive.
int IsFreeSizePaper(uint32_t paperId) {
  return paperId >= kFirstFreeSizePaper && paperId <= kLastFreeSizePaper ? 1 : 0;
}

// The slot field equals the row index, so slot 10 with slotCount 12 gives 256. A slot past the
// table or past slotCount gives 0.
uint32_t GetPaperIdOfSlot(int slot, int slotCount, SettingsContext* /*context*/) {
  if (slot < 0 || slot > slotCount) return 0;
  for (int i = 0; i < slotCount && i < kFreeSizeSlotCount; ++i) {
    if (kSlotPapers[i].slot == slot) return kSlotPapers[i].paperId;
  }
  return 0;
}

// Both paper 384 and an id in no row give 0. GetSourceUserPaperSlot and GetOutputUserPaperSlot
// therefore test IsFreeSizePaper first.
int GetSlotOfPaperId(uint32_t paperId, SettingsContext* /*context*/) {
  for (const SlotPaper& row : kSlotPapers) {
    if (row.paperId == paperId) return row.slot;
  }
  return 0;
}

int LoadFreeSizeEntry(SettingsContext* context, int n) {
  WCHAR section[kListNameChars];
  return LoadFreeSizeSection(context, FormatFreeSizeSectionName(section, n, context));
}

void FreePresetCaches(SettingsContext* context) {
  if (!HasWork(context)) return;
  // Each slot is set to null after its memory is freed.
  for (void*& slot : context->work->presetCaches) {
    FreeMem(slot);
    slot = nullptr;
  }
}

int LoadUserPaperOfItem(SettingsContext* context, uint16_t item) {
  uint32_t paper = static_cast<uint32_t>(GetItemValue(context, item));
  // Only papers from kPaperFirstUser to kPaperLastUser have a FreeSize entry; the entry number is
  // the offset from the first.
  if (paper < kPaperFirstUser || paper > kPaperLastUser) return 0;
  return LoadFreeSizeEntry(context, static_cast<int>(paper - kPaperFirstUser));
}

int LoadFreeSizeSection(SettingsContext* context, const WCHAR* section) {
  if (!HasWork(context)) return 0;
  // The edit items are cleared first, so keys the section lacks read as 0. Slot items are then
  // refreshed from them.
  ClearItems(context, kItemFreeSizeName);
  int done = TransferSection(context, section, kListFreeSizeItems, false);
  CopyFreeSizeEditItemsToSlotItems(context, section);
  return done;
}

int LoadSourceFreeSizeEntry(SettingsContext* context, int n) {
  WCHAR section[kListNameChars];
  return LoadSourceFreeSizeSection(context, FormatFreeSizeSectionName(section, n, context));
}

int LoadSourceFreeSizeSection(SettingsContext* context, const WCHAR* section) {
  if (!HasWork(context)) return 0;
  // The source group is cleared and read, but no slot items are updated from it.
  ClearItems(context, kItemSourceEditName);
  return TransferSection(context, section, kListSourceFreeSizeItems, false);
}

int SaveFreeSizeEntry(SettingsContext* context, int n) {
  WCHAR section[kListNameChars];
  return SaveFreeSizeSection(context, FormatFreeSizeSectionName(section, n, context));
}

int SaveFreeSizeSection(SettingsContext* context, const WCHAR* section) {
  int done = TransferSection(context, section, kListFreeSizeItems, true);
  CopyFreeSizeEditItemsToSlotItems(context, section);
  return done;
}

// Finds the slot whose FreeSize section name equals `section` exactly, then copies the main edit
// group's width to orientation into that slot's items. A name matching no slot gives 0.
int CopyFreeSizeEditItemsToSlotItems(SettingsContext* context, const WCHAR* section) {
  if (!HasWork(context) || section == nullptr) return 0;
  for (int n = 0; SlotItem(n, kEditWidth) != 0; ++n) {
    WCHAR name[kListNameChars];
    if (std::u16string_view(FormatFreeSizeSectionName(name, n, context)) != std::u16string_view(section)) continue;
    for (uint16_t which = kEditWidth; which <= kEditOrient; ++which) {
      SetItemValue(context, SlotItem(n, which), GetItemValue(context, kItemFreeSizeName + which));
    }
    return 1;
  }
  return 0;
}

void ApplyFreeSizeToItems(SettingsContext* context, int n) {
  const FreeSizeSlot* slot = SlotOf(context, n);
  // Only user slots below kFreeSizeCount have slot items.
  if (slot == nullptr || n >= kFreeSizeCount) return;
  SetItemValue(context, SlotItem(n, kEditWidth), static_cast<ULONG_PTR>(slot->width));
  SetItemValue(context, SlotItem(n, kEditLength), static_cast<ULONG_PTR>(slot->length));
  SetItemValue(context, SlotItem(n, kEditTray), static_cast<ULONG_PTR>(static_cast<uint16_t>(slot->tray)));
  SetItemValue(context, SlotItem(n, kEditOrient), static_cast<ULONG_PTR>(static_cast<uint16_t>(slot->orientation)));
}

int CopyFreeSizeToEditItems(SettingsContext* context, uint32_t slot) {
  return CopySlotToEditItems(context, slot, kItemFreeSizeName);
}

int CopyFreeSizeToSourceEditItems(SettingsContext* context, uint32_t slot) {
  return CopySlotToEditItems(context, slot, kItemSourceEditName);
}

void StoreFreeSizeFromEditItems(SettingsContext* context, int n) { StoreSlotFromEditItems(context, n, kItemFreeSizeName); }

void StoreFreeSizeFromSourceEditItems(SettingsContext* context, int n) {
  StoreSlotFromEditItems(context, n, kItemSourceEditName);
}

// Other papers pass through untouched. For the two custom papers, slot `slot` gets their items'
// size, tray and orientation. Its displayName1 gets the resource text's first 31 wide characters
// as raw bytes, without the ANSI conversion used for user slots.
uint32_t StoreCustomPaperSlot(SettingsContext* context, uint32_t paperId, int slot) {
  if (paperId != kCustomPaperId && paperId != kCustomPrintPaperId) return paperId;
  if (!HasWork(context) || slot < 0 || slot >= kFreeSizeSlotCount) return paperId;
  const uint16_t* items = paperId == kCustomPaperId ? kCustomPaperItems : kCustomPrintItems;
  FreeSizeSlot& s = context->work->freeSizes[slot];
  WCHAR text[kCustomDisplayChars + 1] = {};
  GetLibraryOps()->loadResString(context, paperId == kCustomPaperId ? kStringCustomPaper : kStringCustomPrint, text,
                                 kCustomDisplayChars, 1);
  std::memset(s.displayName1, 0, sizeof s.displayName1);
  std::memcpy(s.displayName1, text, sizeof(WCHAR) * (kCustomDisplayChars - 1));
  s.width = static_cast<int32_t>(GetOptionById(context, items[0]));
  s.length = static_cast<int32_t>(GetOptionById(context, items[1]));
  s.tray = static_cast<int16_t>(GetItemValue(context, items[2]));
  s.orientation = static_cast<int16_t>(GetItemValue(context, items[3]));
  return paperId;
}

int ReadUserPaperSlotSize(SettingsContext* context, int slot, int32_t* width, int32_t* length) {
  const FreeSizeSlot* s = SlotOf(context, slot);
  if (s == nullptr || width == nullptr || length == nullptr) return 0;
  *width = s->width;
  *length = s->length;
  return 1;
}

int LoadFreeSizeList(SettingsContext* context) {
  if (!HasWork(context)) return 0;
  // The list is loaded once: the change bit makes later calls return 1 at once.
  if (GetChangeBits(context) & kChangeFreeSizeListLoaded) return 1;
  // Each entry is read through the edit items and stored into the work area's slots between the
  // push and the pop of a snapshot.
  PushSettingsSnapshot(context);
  for (int n = 0; n < kFreeSizeCount; ++n) {
    LoadFreeSizeEntry(context, n);
    GetLibraryOps()->storeFreeSizeFromEditItems(context, n);
  }
  PopSettingsSnapshot(context, 1);
  // The slot items are written after the pop, from the slots the loop filled.
  for (int n = 0; n < kFreeSizeCount; ++n) ApplyFreeSizeToItems(context, n);
  AddChangeBits(context, kChangeFreeSizeListLoaded);
  return 1;
}

// ---- Units and chapters.

int IsCustomPaperInInches(SettingsContext* context) {
  if (context == nullptr) return 0;
  return GetItemValue(context, kItemPaperSize) == kCustomPaperId && !IsMetricUnits(context) ? 1 : 0;
}

uint32_t ConvertHundredthInchToTenthMm(uint32_t x) {
  // Rounds up until converting back gives at least x. For example, x = 1 gives 2, then 3, since
  // 300 / 254 = 1. x * 254 must fit in 32 bits.
  uint32_t y = x * 254 / 100;
  while (y * 100 / 254 < x) ++y;
  return y;
}

// Truncates: 3 tenths of a millimetre give 300 / 254 = 1.
uint32_t ConvertTenthMmToHundredthInch(uint32_t y) { return y * 100 / 254; }

// The model's chapter limits, as the package's driver ini gives them.
constexpr char16_t kChapterLimitsSection[] = u"ChapterLimits";

void LoadChapterLimits(SettingsContext* context) {
  if (!HasWork(context)) return;
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  const WCHAR* driverIni = GetDriverIniFilePath(context);
  // A limit the printer's own section names wins; otherwise the package's
  // limit of the model holds, and 0 (no chapters) without either.
  auto limit = [&](const WCHAR* key) {
    // The driver ini is read only when its path is not empty.
    int modelLimit = driverIni[0] != 0 ? ReadIniInt(kChapterLimitsSection, key, 0, driverIni) : 0;
    return static_cast<ULONG_PTR>(ReadIniInt(section, key, modelLimit, file));
  };
  // The item keeps 16 bits; what they give is held to the table's bound.
  ULONG_PTR chapterMax = static_cast<uint16_t>(limit(u"ChapterMax"));
  SetItemValue(context, kItemChapterMax, std::min<ULONG_PTR>(chapterMax, kChapterEntriesMax));
  SetItemValue(context, kItemChapterTrayMax, limit(u"ChapterTrayMax"));
}

int IsUserPaperId(SettingsContext* context, uint32_t paperId) {
  // Paper 0 is never a user paper. The walk covers every slot, custom papers 256 and 448 included.
  if (paperId == 0) return 0;
  int count = GetFreeSizeSlotCount(context);
  for (int slot = 0; slot < count; ++slot) {
    if (GetPaperIdOfSlot(slot, count, context) == paperId) return 1;
  }
  return 0;
}

int GetSourceUserPaperSlot(SettingsContext* context) {
  uint32_t paper = static_cast<uint32_t>(GetItemValue(context, kItemPaperSize));
  return IsFreeSizePaper(paper) ? GetSlotOfPaperId(paper, context) : -1;
}

int GetOutputUserPaperSlot(SettingsContext* context) {
  uint32_t paper = static_cast<uint32_t>(GetItemValue(context, kItemOutPaperSize));
  return IsFreeSizePaper(paper) ? GetSlotOfPaperId(paper, context) : -1;
}

int32_t GetSelectedStampNumber(SettingsContext* context) {
  if (GetItemValue(context, kItemFuncSelectWaterMark) == 0) return -1;
  return static_cast<int32_t>(GetItemValue(context, kItemWmId));
}

int32_t GetUserMacroIndex(SettingsContext* context) {
  if (GetItemValue(context, kItemUseUserMacro) != 1) return -1;
  // Code 135 gives macro 0 and 137 gives 2. The result is -1 when kItemUseUserMacro is not 1.
  return static_cast<int32_t>(GetOptionById(context, kItemUserPrintMacro) - kUserMacroFirstCode);
}

// Makes the same swap as TransferSection, but keeps the name in its own buffer. context->work must
// not be null; the destructor puts the name back.
ScopedPrinterNameSwap::ScopedPrinterNameSwap(SettingsContext* context, const WCHAR* section) : context_(context) {
  CopyWideText(kept_, kPrinterNameChars, context->work->printerName);
  CopyWideText(context->work->printerName, kPrinterNameChars, section);
}

ScopedPrinterNameSwap::~ScopedPrinterNameSwap() {
  CopyWideText(context_->work->printerName, kPrinterNameChars, kept_);
}

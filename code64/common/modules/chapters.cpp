// The chapter module: the chapter array, its keys in settings files, the
// tray-kind table, validation of the chapters and the row's handlers.
#include "modules/chapters.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "files/stored_items.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "rules/device_code_maps.h"
#include "rules/item_actions.h"
#include "win/strings.h"

namespace {

constexpr uint16_t kFirstChapterItem = 1017;
constexpr uint16_t kLastChapterItem = 1030;
constexpr uint16_t kFirstDesignTrayItem = 1031;
constexpr uint16_t kLastDesignTrayItem = 1039;
constexpr uint16_t kChapterDefTrays[3] = {10278, 10279, 10280};  // xdmChapterDefTray1-3
// Cover, back cover, inserter, chapter and reverse cover media types.
constexpr uint16_t kMediaTypeItems[5] = {404, 405, 406, 407, 409};

constexpr uint16_t kEventFirstMediaCopy = 303;
constexpr uint16_t kEventLastMediaCopy = 307;

constexpr uint32_t kNotifySaveClaim = 4;
constexpr uint32_t kNotifyLoadClaim = 5;
constexpr uint32_t kNotifyTransferClaim = 6;
constexpr uint32_t kNotifyFileLoaded = 11;  // 8-10 of bidi_requests.h, 12 of module_list.h, 13 of merge_completion.h
constexpr uint32_t kNotifyBlockLoaded = 18;
constexpr uint32_t kNotifyBlockSaved = 23;
constexpr uint32_t kNotifySectionTransferred = 24;

constexpr uint64_t kChapterBlock = 3;
constexpr uint32_t kGroupBits = 0xC;  // bits 2-3 of the state word
constexpr uint32_t kTransferPreset = 0x4;

// Device tray code whose stored value the default chapter trays return to.
constexpr int32_t kDefaultChapterTrayCode = 3;
constexpr int kDefaultTrayMap = 6;

constexpr int kKeyChars = 40;
constexpr int kNumberChars = 16;
// Digits of a chapter's number in its keys: enough for kChapterEntriesMax.
constexpr size_t kChapterKeyDigits = 3;
static_assert(kChapterEntriesMax < 1000);

struct TrayKindRow {
  uint32_t kind;
  uint16_t optionCode;
  uint16_t unused;
};

const TrayKindRow kTrayKinds[] = {
    {0, 2, 0},      {1, 3, 0},      {2, 5, 0},      {3, 6, 0},      {25, 7, 0},     {25, 169, 0},  {27, 4, 0},
    {27, 618, 0},   {28, 8, 0},     {25, 800, 0},   {25, 801, 0},   {29, 823, 0},   {26, 50002, 0}, {4, 439, 0},
    {5, 839, 0},    {6, 837, 0},    {3, 865, 0},    {4, 866, 0},    {16, 13260, 0}, {17, 13261, 0}, {18, 13262, 0},
    {19, 13263, 0}, {14, 13738, 0}, {15, 13663, 0}, {14, 13254, 0}, {15, 13255, 0}, {13, 13364, 0}, {30, 13551, 0},
    {31, 13552, 0}, {1, 13624, 0},  {2, 13625, 0},  {3, 13626, 0},  {4, 13627, 0},  {0, 0, 0},
};

const WCHAR* const kFieldKeys[] = {nullptr, u"wdmChapterPage", u"wdmChapterTray", u"wdmChapterKind",
                                   u"wdmChapterPrint", u"wdmChapterPageRange"};

bool InRange(uint16_t id, uint16_t first, uint16_t last) { return id >= first && id <= last; }

WCHAR AsciiUpper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

// The chapter (from 0) and field a key names: "<field key><n + 1>", the
// field key in any case, n + 1 in decimal without leading zeros and below
// `count` + 1; false for any other key.
bool ParseChapterKey(std::u16string_view key, int count, int* n, int* field) {
  // "wdmChapterPageRange" before "wdmChapterPage", whose key starts it.
  for (int f : {kChapterFieldRange, kChapterFieldPage, kChapterFieldTray, kChapterFieldKind, kChapterFieldPrint}) {
    std::u16string_view name(kFieldKeys[f]);
    if (key.size() <= name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = AsciiUpper(key[i]) == AsciiUpper(name[i]);
    if (!same) continue;
    std::u16string_view digits = key.substr(name.size());
    if (digits.front() == u'0' || digits.size() > kChapterKeyDigits) return false;
    int number = 0;
    for (WCHAR c : digits) {
      if (c < u'0' || c > u'9') return false;
      number = number * 10 + (c - u'0');
    }
    if (number > count) return false;
    *n = number - 1;
    *field = f;
    return true;
  }
  return false;
}

// The chapters below `count` from a section's "key=value" strings
// (ReadIniSection): each field from its key, read as a key read reads it
// (without the quotes around it; a number as decimal text, the range cut
// to its field); the first of a key given twice counts. A key the section
// lacks leaves its field as it is. One pass over the section.
void ReadChapterKeys(const WCHAR* lines, uint32_t chars, ChapterEntry* entries, int count) {
  ScopedMem seenBlock(AllocZero(static_cast<size_t>(count)));
  auto* seen = static_cast<uint8_t*>(seenBlock.get());
  if (seen == nullptr) return;
  const WCHAR* end = lines + chars;
  for (const WCHAR* line = lines; line < end && *line != 0;) {
    std::u16string_view text(line);
    line += text.size() + 1;
    size_t eq = text.find(u'=');
    int n = 0;
    int field = 0;
    if (eq == std::u16string_view::npos || !ParseChapterKey(text.substr(0, eq), count, &n, &field)) continue;
    auto bit = static_cast<uint8_t>(1u << field);
    if ((seen[n] & bit) != 0) continue;
    seen[n] = static_cast<uint8_t>(seen[n] | bit);
    // The value as a key read gives it: without the quotes around it.
    std::u16string_view value = text.substr(eq + 1);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    ChapterEntry* entry = &entries[n];
    if (field == kChapterFieldRange) {
      size_t length = std::min<size_t>(value.size(), kChapterRangeChars - 1);
      std::memset(entry->pageRange, 0, sizeof entry->pageRange);
      std::memcpy(entry->pageRange, value.data(), length * sizeof(WCHAR));
      continue;
    }
    WCHAR number[kNumberChars] = {};
    std::memcpy(number, value.data(), std::min<size_t>(value.size(), kNumberChars - 1) * sizeof(WCHAR));
    int parsed = _wtoi(number);
    if (field == kChapterFieldPage) entry->startPage = static_cast<uint16_t>(parsed);
    if (field == kChapterFieldKind) entry->kind = static_cast<uint8_t>(parsed);
    if (field == kChapterFieldTray) entry->tray = static_cast<uint16_t>(parsed);
    if (field == kChapterFieldPrint) entry->print = static_cast<uint8_t>(parsed);
  }
}

// "<field key><n + 1>"; false for a field without a key.
bool FormatChapterKey(WCHAR* out, int n, int field) {
  if (field < kChapterFieldPage || field > kChapterFieldRange) return false;
  const WCHAR* name = kFieldKeys[field];
  int at = 0;
  while (name[at] != 0) {
    out[at] = name[at];
    ++at;
  }
  FormatDecimalW(out + at, static_cast<size_t>(kKeyChars - at), static_cast<int64_t>(n) + 1);
  return true;
}

const WCHAR* FileOrModel(SettingsContext* context, const WCHAR* file) {
  return file != nullptr ? file : GetSettingsFilePath(context);
}

int32_t ItemInt(SettingsContext* context, uint16_t id) { return static_cast<int32_t>(GetItemValue(context, id)); }

// wdmChapterMax as the table takes it: its 16 bits, at most
// kChapterEntriesMax.
int HeldChapterMax(SettingsContext* context) {
  return std::min<int>(static_cast<uint16_t>(ItemInt(context, kItemChapterMax)), kChapterEntriesMax);
}

// wdmChapterMax and wdmChapterNum come from settings files: both are held
// to kChapterEntriesMax, so that every reader of the items sees the
// table's bound and a save writes back the count it kept.
void HoldChapterCounts(SettingsContext* context) {
  for (uint16_t id : {kItemChapterMax, kItemChapterNum}) {
    if (static_cast<uint16_t>(ItemInt(context, id)) > kChapterEntriesMax) {
      SetItemValue(context, id, static_cast<ULONG_PTR>(kChapterEntriesMax));
    }
  }
}

// The array with room for wdmChapterMax + 1 entries: made at first use,
// grown (entries kept, new ones zero) when wdmChapterMax has risen. Null
// when there is no work area or nothing can be allocated; a failed growth
// keeps the array as it was.
ChapterEntry* ChapterArray(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  ContextWorkArea* work = context->work;
  int64_t wanted = static_cast<int64_t>(HeldChapterMax(context)) + 1;
  auto* entries = static_cast<ChapterEntry*>(work->chapterEntries);
  if (entries != nullptr && wanted <= static_cast<int64_t>(work->chapterCount)) return entries;
  auto* grown = static_cast<ChapterEntry*>(AllocZero(static_cast<size_t>(wanted) * sizeof(ChapterEntry)));
  if (grown == nullptr) return entries;
  if (entries != nullptr) std::memcpy(grown, entries, work->chapterCount * sizeof(ChapterEntry));
  FreeMem(entries);
  work->chapterEntries = grown;
  work->chapterCount = static_cast<uint32_t>(wanted);
  return grown;
}

uint32_t ChapterCapacity(const SettingsContext* context) { return context->work->chapterCount; }

void ClearEntry(ChapterEntry* entry) { std::memset(entry, 0, sizeof *entry); }

bool IsChapterItem(uint16_t id) { return InRange(id, kFirstChapterItem, kLastChapterItem); }
bool IsDesignTrayItem(uint16_t id) { return InRange(id, kFirstDesignTrayItem, kLastDesignTrayItem); }

// Replaces the old tray by the new one in the first use-tray item that
// holds it.
void UpdateUseTray(SettingsContext* context, uint16_t oldTray, uint16_t newTray) {
  for (uint16_t id : kChapterUseTrays) {
    if (static_cast<uint16_t>(GetItemValue(context, id)) == oldTray) {
      SetItemValue(context, id, newTray);
      return;
    }
  }
}

// The value the item's action rules leave when it starts at `value`.
ULONG_PTR RunActions(SettingsContext* context, uint16_t id, ULONG_PTR value) {
  SetItemValue(context, id, value);
  ApplyItemActions(context, id);
  return GetItemValue(context, id);
}

// Notifications 4 and 5 claim every row but the chapter items (so a
// chapter pass moves only those), 6 the design-tray items.
int32_t NotifyClaim(uint32_t code, void* parameter) {
  if (parameter == nullptr) return 0;
  if (code == kNotifyTransferClaim) {
    auto* record = static_cast<ItemClaimRecord*>(parameter);
    const auto* row = reinterpret_cast<const SettingItem*>(record->row);
    if (row == nullptr || !IsDesignTrayItem(row->id)) return 0;
    record->skip = 1;
    return 1;
  }
  auto* record = static_cast<StoredItemClaimRecord*>(parameter);
  const auto* row = reinterpret_cast<const SettingItem*>(record->row);
  if (row != nullptr && IsChapterItem(row->id)) return 0;
  record->skip = 1;
  return 1;
}

void OnSectionTransferred(SettingsContext* context, const FileTransferRecord* record) {
  SettingItem* row = FindItem(context, kItemChapterNum);
  if (row == nullptr) return;
  auto file = reinterpret_cast<const WCHAR*>(record->file);
  bool grouped = (row->stateGroup & kGroupBits) != 0;
  uint64_t flags = record->flags;
  bool presetWith = grouped && (flags & kTransferPreset) != 0;
  if (flags == kTransferRead || (presetWith && (flags & kTransferRead) != 0)) {
    LoadChapterEntries(context, file);
  } else if (flags == kTransferWrite || (presetWith && (flags & kTransferWrite) != 0)) {
    SaveChapterEntries(context, file);
  }
}

}  // namespace

int GetChapterLimit(SettingsContext* context) { return context != nullptr ? HeldChapterMax(context) : 0; }

ChapterEntry* GetChapterEntry(SettingsContext* context, int n) {
  if (n < 0 || context == nullptr || context->work == nullptr) return nullptr;
  if (n >= static_cast<int>(GetOptionById(context, kItemChapterNum))) return nullptr;
  ChapterEntry* entries = ChapterArray(context);
  // wdmChapterNum comes from a settings file and may exceed the array.
  if (entries == nullptr || static_cast<uint32_t>(n) >= ChapterCapacity(context)) return nullptr;
  return &entries[n];
}

ChapterEntry* GetChapterArray(SettingsContext* context, uint32_t* capacity) {
  ChapterEntry* entries = ChapterArray(context);
  if (capacity != nullptr) *capacity = entries != nullptr ? ChapterCapacity(context) : 0;
  return entries;
}

int ReadChapterValue(SettingsContext* context, int n, int field, const WCHAR* file) {
  WCHAR key[kKeyChars];
  if (context == nullptr || field == kChapterFieldRange || !FormatChapterKey(key, n, field)) return 0;
  return ReadIniInt(GetPresetSectionName(context), key, 0, FileOrModel(context, file));
}

void ReadChapterPageRange(SettingsContext* context, int n, int field, const WCHAR* file, WCHAR* buffer) {
  if (buffer == nullptr) return;
  buffer[0] = 0;
  WCHAR key[kKeyChars];
  if (context == nullptr || !FormatChapterKey(key, n, field)) return;
  ReadIniString(GetPresetSectionName(context), key, u"", buffer, kChapterRangeChars, FileOrModel(context, file));
}

void WriteChapterValue(SettingsContext* context, int n, int field, int value, const WCHAR* file) {
  WCHAR key[kKeyChars];
  if (context == nullptr || !FormatChapterKey(key, n, field)) return;
  WCHAR text[kNumberChars];
  FormatDecimalW(text, kNumberChars, value);
  WriteIniString(GetPresetSectionName(context), key, text, FileOrModel(context, file));
}

void WriteChapterPageRange(SettingsContext* context, int n, int field, const WCHAR* text, const WCHAR* file) {
  WCHAR key[kKeyChars];
  if (context == nullptr || text == nullptr || !FormatChapterKey(key, n, field)) return;
  WriteIniString(GetPresetSectionName(context), key, text, FileOrModel(context, file));
}

int LoadChapterEntries(SettingsContext* context, const WCHAR* file) {
  if (context == nullptr || context->work == nullptr) return 0;
  HoldChapterCounts(context);
  int count = ItemInt(context, kItemChapterNum);
  if (count == 0) return count;
  ChapterEntry* entries = ChapterArray(context);
  if (entries == nullptr) return count;
  int limit = HeldChapterMax(context);
  if (static_cast<uint32_t>(limit) > ChapterCapacity(context)) limit = static_cast<int>(ChapterCapacity(context));
  for (int n = 0; n < limit; ++n) ClearEntry(&entries[n]);
  int read = std::min(count, limit);
  if (read <= 0) return count;
  // One read of the section for all chapters: a key read per field would
  // read the whole file again each time.
  uint32_t chars = 0;
  ScopedMem lines(ReadIniSection(GetPresetSectionName(context), FileOrModel(context, file), &chars));
  if (lines.get() != nullptr) ReadChapterKeys(static_cast<const WCHAR*>(lines.get()), chars, entries, read);
  return count;
}

int SaveChapterEntries(SettingsContext* context, const WCHAR* file) {
  if (context == nullptr) return 0;
  // The keys of every entry go into the file together, in one rewrite.
  IniKeyBatch batch(GetPresetSectionName(context), FileOrModel(context, file));
  WCHAR key[kKeyChars];
  WCHAR text[kNumberChars];
  auto addValue = [&](int n, int field, int value) {
    FormatChapterKey(key, n, field);
    FormatDecimalW(text, kNumberChars, value);
    batch.Add(key, text);
  };
  for (int n = 0;; ++n) {
    ChapterEntry* entry = GetChapterEntry(context, n);
    if (entry == nullptr) break;
    addValue(n, kChapterFieldPage, entry->startPage);
    addValue(n, kChapterFieldKind, entry->kind);
    addValue(n, kChapterFieldTray, entry->tray);
    addValue(n, kChapterFieldPrint, entry->print);
    // The range is kept terminated however it was filled.
    WCHAR range[kChapterRangeChars];
    std::memcpy(range, entry->pageRange, sizeof range);
    range[kChapterRangeChars - 1] = 0;
    FormatChapterKey(key, n, kChapterFieldRange);
    batch.Add(key, range);
    if (entry->startPage == 0) {
      SetItemValue(context, kItemChapterNum, static_cast<ULONG_PTR>(n));
      break;
    }
  }
  batch.Commit();
  return 0;
}

uint32_t GetTrayKindOfValue(uint16_t optionCode) {
  for (const TrayKindRow* row = kTrayKinds; row->optionCode != 0; ++row) {
    if (row->optionCode == optionCode) return row->kind;
  }
  return 0;
}

uint32_t GetChapterTrayKind(SettingsContext* context, uint32_t trayValue) {
  SettingItem* row = FindItem(context, kItemChapterTray);
  if (row == nullptr) return 0;
  return GetTrayKindOfValue(static_cast<uint16_t>(MapValueToOption(context, row, trayValue)));
}

void CopyChapterMediaType(SettingsContext* context, uint16_t source) {
  if (context == nullptr) return;
  auto value = static_cast<uint16_t>(GetItemValue(context, source));
  for (uint16_t id : kMediaTypeItems) {
    if (id != source) SetItemValue(context, id, value);
  }
}

void ValidateChapterEntries(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  ULONG_PTR savedTray = GetItemValue(context, kItemChapterTray);
  ULONG_PTR savedPrint = GetItemValue(context, kItemChapterPrint);
  int limit = HeldChapterMax(context);
  int count = static_cast<uint16_t>(ItemInt(context, kItemChapterNum));
  for (int n = 0; n < limit && n < count; ++n) {
    ChapterEntry* entry = GetChapterEntry(context, n);
    if (entry == nullptr) continue;
    uint16_t oldTray = entry->tray;
    entry->tray = static_cast<uint16_t>(RunActions(context, kItemChapterTray, oldTray));
    if (entry->tray != oldTray) UpdateUseTray(context, oldTray, entry->tray);
    entry->print = static_cast<uint8_t>(RunActions(context, kItemChapterPrint, entry->print));
  }
  SetItemValue(context, kItemChapterTray, savedTray);
  SetItemValue(context, kItemChapterPrint, savedPrint);
}

int LoadChapterSettingsOnce(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  if (context->work->chapterLoaded != 0) return 1;
  int result = LoadStoredItemsOfBlock(context->printer, context, static_cast<int>(kChapterBlock), kStoredModeChapter);
  LoadChapterLimits(context);
  NotifyHooksEvent11(context);
  context->work->chapterLoaded = 1;
  return result;
}

void QueryChapterHook(SettingsContext* context) {
  if (context == nullptr) return;
  if (GetItemValue(context, kItemChapterOn) != 0) QueryHookFlag(context);
}

uint16_t HasChapterDefTrayFlag(uint32_t flags, uint32_t selector) {
  switch (selector) {
    case 0:
      return (flags & 0xE0) != 0 ? 1 : 0;
    case 1:
      return (flags & 0x20) != 0 ? 1 : 0;
    case 2:
      return (flags & 0x40) != 0 ? 1 : 0;
    case 3:
      return (flags & 0x80) != 0 ? 1 : 0;
    default:
      return 0;
  }
}

void SetChapterDefTrayFromFlags(SettingsContext* context, uint32_t flags, uint32_t value, uint8_t* result) {
  constexpr uint32_t kFlags[3] = {0x20, 0x40, 0x80};
  constexpr uint8_t kResults[3] = {4, 8, 16};
  for (int k = 0; k < 3; ++k) {
    if ((flags & kFlags[k]) == 0) continue;
    SetItemValue(context, kChapterDefTrays[k], value);
    if (result != nullptr) *result = static_cast<uint8_t>(*result | kResults[k]);
    return;
  }
}

void ResetChapterDefTrays(SettingsContext* context) {
  uint32_t value = LookupDeviceCode(kDefaultChapterTrayCode, GetTrayCodeMap(kDefaultTrayMap));
  for (uint16_t id : kChapterDefTrays) SetItemValue(context, id, value);
}

int32_t ChapterModuleEvent(SettingsContext* context, uint16_t code, void*) {
  if (code < kEventFirstMediaCopy || code > kEventLastMediaCopy) return 0;
  CopyChapterMediaType(context, kMediaTypeItems[code - kEventFirstMediaCopy]);
  return 1;
}

int32_t ChapterModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void*) {
  auto* words = static_cast<uint64_t*>(parameter);
  switch (code) {
    case kNotifySaveClaim:
    case kNotifyLoadClaim:
    case kNotifyTransferClaim:
      return NotifyClaim(code, parameter);
    case kNotifyTrayAttribute:
      if (words != nullptr) words[2] = HasChapterDefTrayFlag(static_cast<uint32_t>(words[0]), static_cast<uint32_t>(words[1]));
      return 1;
    case kNotifyTrayValue:
      if (words != nullptr) {
        SetChapterDefTrayFromFlags(context, static_cast<uint32_t>(words[0]), static_cast<uint32_t>(words[1]),
                                   reinterpret_cast<uint8_t*>(words[2]));
      }
      return 1;
    case kNotifyTrayDetailsRead:
      ResetChapterDefTrays(context);
      return 1;
    case kNotifyFileLoaded:
      ValidateChapterEntries(context);
      return 1;
    case kNotifyHookFlag:
      if (words != nullptr) words[0] = static_cast<uint64_t>(static_cast<uint32_t>(LoadChapterSettingsOnce(context)));
      return 1;
    case kNotifyMergeSettled:
      QueryChapterHook(context);
      return 1;
    case kNotifyBlockLoaded:
    case kNotifyBlockSaved:
      if (words != nullptr && words[0] == kChapterBlock && words[1] == kStoredModeChapter) {
        if (code == kNotifyBlockLoaded) {
          LoadChapterEntries(context, nullptr);
        } else {
          SaveChapterEntries(context, nullptr);
        }
      }
      return 0;
    case kNotifySectionTransferred:
      if (words != nullptr) OnSectionTransferred(context, static_cast<FileTransferRecord*>(parameter));
      return 0;
    default:
      return 0;
  }
}

// Custom settings in the printer's list of the model settings file: looked
// up by name, read, exchanged and removed by the entries of a list control.
#include "ui64/sheet/custom_settings.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "admin/preset_list.h"
#include "context/context.h"

#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "modules/preset_cache.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/services/user_lists.h"
#include "win/strings.h"
#include "win/user.h"

namespace {


// Characters of a custom setting's name as the list stores it.
constexpr uint32_t kPresetNameChars = 1025;

WCHAR* NameAt(WCHAR* names, int n) { return names + static_cast<size_t>(n) * kPresetNameChars; }

// The names of the stored custom settings, in list order (at most the
// sixteen slots), each in kPresetNameChars of one block. An entry without
// a file (left by a program killed while it wrote the list) gets no name
// and `listed` false: it is passed over. Null when memory runs out;
// `count` gets the number read.
std::unique_ptr<WCHAR[]> ReadPresetNames(SettingsContext* context, int* count, bool* listed) {
  *count = 0;
  // The names are read in one step: another program's rewrite of the list
  // would otherwise show one entry at two places for a moment.
  ScopedPresetListLock lock(context);
  int stored = std::clamp(ReadPresetCount(context), 0, kPresetCacheSlots);
  std::unique_ptr<WCHAR[]> names(new (std::nothrow) WCHAR[static_cast<size_t>(kPresetCacheSlots) * kPresetNameChars]);
  if (names == nullptr) return nullptr;
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  WCHAR key[kListNameChars];
  for (int n = 0; n < stored; ++n) {
    WCHAR* name = NameAt(names.get(), n);
    name[0] = 0;
    listed[n] = PresetEntryHasFile(context, n);
    if (listed[n]) ReadIniString(section, FormatPresetKey(key, n, 1), u"", name, kPresetNameChars, file);
  }
  *count = stored;
  return names;
}

}  // namespace

int FindPresetByName(SettingsContext* context, const WCHAR* name, int preferred) {
  if (context == nullptr || name == nullptr) return -1;
  int count = 0;
  bool listed[kPresetCacheSlots] = {};
  std::unique_ptr<WCHAR[]> names = ReadPresetNames(context, &count, listed);
  int found = -1;
  for (int n = 0; n < count; ++n) {
    if (!listed[n] || std::u16string_view(NameAt(names.get(), n)) != name) continue;
    if (n == preferred) return n;
    if (found < 0) found = n;
  }
  return found;
}

int FindDuplicatePresetName(SettingsContext* context) {
  if (context == nullptr) return -1;
  int count = 0;
  bool listed[kPresetCacheSlots] = {};
  std::unique_ptr<WCHAR[]> names = ReadPresetNames(context, &count, listed);
  for (int a = 0; a < count; ++a) {
    if (!listed[a]) continue;
    for (int b = a + 1; b < count; ++b) {
      if (!listed[b] || std::u16string_view(NameAt(names.get(), a)) != NameAt(names.get(), b)) continue;
      return b;
    }
  }
  return -1;
}

int PostPresetSelection(SettingsContext* context, HWND window) {
  int b = FindDuplicatePresetName(context);
  if (b >= 0) PostMessageW(window, UM_PRESETSELECTED, static_cast<WPARAM>(b), 0);
  return b;
}

namespace {

// Entry n of the list: path, name and comment, read under the caller's
// lock.
ShownPreset ReadListEntry(SettingsContext* context, int n, WCHAR* buffer) {
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  WCHAR key[kListNameChars];
  ShownPreset entry;
  for (int kind = 0; kind < 3; ++kind) {
    buffer[0] = 0;
    ReadIniString(section, FormatPresetKey(key, n, kind), u"", buffer, kPresetNameChars, file);
    (kind == 0 ? entry.path : kind == 1 ? entry.name : entry.comment) = buffer;
  }
  return entry;
}

// The bit of place n in a record's set of places; none outside 0-31.
uint32_t PlaceBit(int n) { return n >= 0 && n < 32 ? 1u << n : 0u; }

// The context's record of what the dialogs showed, made on first use; null
// when memory runs out.
ShownPresetList* ShownList(SettingsContext* context) {
  ShownPresetList*& list = context->work->ui.shownPresets;
  if (list == nullptr) list = new (std::nothrow) ShownPresetList;
  return list;
}

// Reads every entry of the list, under the list's lock, into entries; false
// (entries left empty) when a buffer could not be allocated.
bool ReadShownEntries(SettingsContext* context, std::vector<ShownPreset>& entries) {
  entries.clear();
  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kPresetNameChars]);
  if (buffer == nullptr) return false;
  try {
    ScopedPresetListLock lock(context);
    // A change of an entry's file that a stopped program left half made is
    // finished or dropped first: the list shown and its files agree.
    SettlePendingPresetFiles(context);
    int count = std::clamp(ReadPresetCount(context), 0, kPresetCacheSlots);
    entries.reserve(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) entries.push_back(ReadListEntry(context, n, buffer.get()));
  } catch (const std::bad_alloc&) {
    entries.clear();
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Whether a list entry is the one recorded: the same file (in any case)
// and the same name, as the list's look-ups find entries; an entry
// without a file (one a killed program left) by its name among those
// without one.
bool IsSameEntry(const ShownPreset& a, const ShownPreset& b) {
  return a.name == b.name && lstrcmpiW(a.path.c_str(), b.path.c_str()) == 0;
}

// The text of a text item; empty without the item. Throws std::bad_alloc.
std::u16string ItemTextOf(SettingsContext* context, uint16_t item) {
  std::unique_ptr<WCHAR[]> text(new WCHAR[kPresetNameChars]);
  text[0] = 0;
  SettingItem* row = FindItem(context, item);
  if (row == nullptr || GetItemString(context, row, text.get()) == nullptr) text[0] = 0;
  return text.get();
}

// Where the fields' entry stands in the list the dialog read.
void PlaceFieldsEntry(ShownPresetList* list) {
  FieldsEntry& fields = list->fields;
  fields.place = -1;
  if (!fields.kept || !list->listRead) return;
  for (size_t n = 0; n < list->entries.size(); ++n) {
    if (IsSameEntry(list->entries[n], fields.entry)) {
      fields.place = static_cast<int>(n);
      fields.lastPlace = fields.place;
      return;
    }
  }
}

}  // namespace

bool RememberShownPresets(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return false;
  ShownPresetList* list = ShownList(context);
  if (list == nullptr) return false;
  std::vector<ShownPreset> entries;
  if (!ReadShownEntries(context, entries)) {
    list->entries.clear();
    list->listRead = false;
    PlaceFieldsEntry(list);
    return false;
  }
  list->entries.swap(entries);
  list->listRead = true;
  PlaceFieldsEntry(list);
  return true;
}

bool RememberFieldsEntry(SettingsContext* context, int n) {
  if (context == nullptr || context->work == nullptr) return false;
  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kPresetNameChars]);
  ShownPresetList* list = ShownList(context);
  if (list == nullptr) return false;
  list->fields = FieldsEntry{};
  if (buffer == nullptr) return false;
  try {
    FieldsEntry fields;
    {
      ScopedPresetListLock lock(context);
      if (n < 0 || n >= std::min(ReadPresetCount(context), kPresetCacheSlots)) return true;
      fields.entry = ReadListEntry(context, n, buffer.get());
    }
    fields.name = ItemTextOf(context, kItemPresetName);
    fields.comment = ItemTextOf(context, kItemPresetComment);
    fields.place = n;
    fields.lastPlace = n;
    fields.kept = true;
    list->fields = std::move(fields);
  } catch (const std::bad_alloc&) {
    list->fields = FieldsEntry{};
    return false;
  }
  return true;
}

int LoadFieldsEntry(SettingsContext* context, const ShownPreset* wanted, int place, bool* gone) {
  if (gone != nullptr) *gone = false;
  if (context == nullptr || context->work == nullptr) return -1;
  PresetLoadScope lock(context);
  RememberShownPresets(context);
  int n = place;
  if (wanted != nullptr && !wanted->path.empty()) {
    // The default never moves, and the look-up by file and name passes
    // over it.
    const ShownPreset* first = FindShownPreset(context, 0);
    n = first != nullptr && IsSameEntry(*first, *wanted)
            ? 0
            : FindPresetListEntry(context, wanted->path.c_str(), wanted->name.c_str());
    if (n < 0) {
      if (gone != nullptr) *gone = true;
      n = place;
    }
  }
  n = std::clamp(n, 0, std::min(ReadPresetCount(context), kPresetCacheSlots) - 1);
  LoadPresetByIndex(context, n);
  RememberFieldsEntry(context, n);
  return n;
}

bool IsFieldsEntryLost(SettingsContext* context) {
  const FieldsEntry* fields = FindFieldsEntry(context);
  return fields != nullptr && fields->place < 0;
}

void TakeFieldsTexts(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->ui.shownPresets == nullptr) return;
  FieldsEntry& fields = context->work->ui.shownPresets->fields;
  if (!fields.kept) return;
  try {
    std::u16string name = ItemTextOf(context, kItemPresetName);
    std::u16string comment = ItemTextOf(context, kItemPresetComment);
    fields.name.swap(name);
    fields.comment.swap(comment);
  } catch (const std::bad_alloc&) {
    // Without the texts the fields showed, a field exit could not tell a
    // change: nothing is written from them.
    fields = FieldsEntry{};
  }
}

bool CompareFieldsTexts(SettingsContext* context, bool* name, bool* comment) {
  if (name == nullptr || comment == nullptr) return false;
  *name = false;
  *comment = false;
  if (context == nullptr || context->work == nullptr || context->work->ui.shownPresets == nullptr) return false;
  const FieldsEntry& fields = context->work->ui.shownPresets->fields;
  if (!fields.kept) return false;
  try {
    *name = ItemTextOf(context, kItemPresetName) != fields.name;
    *comment = ItemTextOf(context, kItemPresetComment) != fields.comment;
  } catch (const std::bad_alloc&) {
    *name = false;
    *comment = false;
    return false;
  }
  return true;
}

const FieldsEntry* FindFieldsEntry(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->ui.shownPresets == nullptr) return nullptr;
  const FieldsEntry& fields = context->work->ui.shownPresets->fields;
  return fields.kept ? &fields : nullptr;
}

int GetFieldsPlace(SettingsContext* context) {
  const FieldsEntry* fields = FindFieldsEntry(context);
  return fields != nullptr ? fields->place : -1;
}

void ForgetFieldsEntry(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->ui.shownPresets == nullptr) return;
  context->work->ui.shownPresets->fields = FieldsEntry{};
}

void ForgetShownPresets(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  delete context->work->ui.shownPresets;
  context->work->ui.shownPresets = nullptr;
}

bool HasShownPresets(SettingsContext* context) {
  return context != nullptr && context->work != nullptr && context->work->ui.shownPresets != nullptr &&
         context->work->ui.shownPresets->listRead;
}

int CountShownPresets(SettingsContext* context) {
  if (!HasShownPresets(context)) return -1;
  return static_cast<int>(context->work->ui.shownPresets->entries.size());
}

const ShownPreset* FindShownPreset(SettingsContext* context, int index) {
  if (!HasShownPresets(context)) return nullptr;
  const std::vector<ShownPreset>& entries = context->work->ui.shownPresets->entries;
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return nullptr;
  return &entries[static_cast<size_t>(index)];
}

bool RememberTabPresets(SettingsContext* context, const ControlRecord* control) {
  if (context == nullptr || context->work == nullptr || control == nullptr) return false;
  ShownPresetList* list = ShownList(context);
  if (list == nullptr) return false;
  std::vector<ShownPreset> entries;
  if (!ReadShownEntries(context, entries)) {
    list->tabEntries.clear();
    list->tabList = nullptr;
    return false;
  }
  list->tabEntries.swap(entries);
  list->tabList = control;
  return true;
}

int LoadTabPreset(SettingsContext* context, ControlRecord* control, int index) {
  if (context == nullptr || context->work == nullptr || control == nullptr || index < 0) return kTabPresetNotShown;
  const ShownPresetList* list = context->work->ui.shownPresets;
  const ShownPreset* shown = nullptr;
  if (list != nullptr && list->tabList == control && static_cast<size_t>(index) < list->tabEntries.size()) {
    shown = &list->tabEntries[static_cast<size_t>(index)];
  }
  // The default never moves; an entry shown without a file has nothing to
  // be found by.
  if (index == 0 || shown == nullptr || shown->path.empty()) return kTabPresetNotShown;
  std::u16string path;
  std::u16string name;
  try {
    path = shown->path;
    name = shown->name;
  } catch (const std::bad_alloc&) {
    return kTabPresetNotShown;
  }
  int now = -1;
  {
    PresetLoadScope lock(context);
    now = FindPresetListEntry(context, path.c_str(), name.c_str());
    if (now < 1 || now >= kPresetCacheSlots) return kTabPresetGone;
    LoadPresetByIndex(context, now);
    SetItemOption(context, control->item,
                  static_cast<ULONG_PTR>(kFirstPresetOption) + static_cast<ULONG_PTR>(now));
    RememberCurrentPreset(context, now);
  }
  return now;
}

bool RememberStoreTarget(SettingsContext* context, int n) {
  if (context == nullptr || context->work == nullptr) return false;
  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kPresetNameChars]);
  ShownPresetList* list = buffer != nullptr ? ShownList(context) : nullptr;
  if (list == nullptr) return false;
  try {
    ScopedPresetListLock lock(context);
    list->storeTarget = n >= 0 && n < ReadPresetCount(context) ? ReadListEntry(context, n, buffer.get()) : ShownPreset{};
  } catch (const std::bad_alloc&) {
    list->storeTarget = ShownPreset{};
    return false;
  }
  return true;
}

bool RememberStoredEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name) {
  if (context == nullptr || context->work == nullptr || path == nullptr || name == nullptr) return false;
  ShownPresetList* list = ShownList(context);
  if (list == nullptr) return false;
  try {
    list->storeTarget = ShownPreset{path, name, u""};
  } catch (const std::bad_alloc&) {
    list->storeTarget = ShownPreset{};
    return false;
  }
  return true;
}

bool RememberCurrentPreset(SettingsContext* context, int n) {
  if (context == nullptr || context->work == nullptr) return false;
  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kPresetNameChars]);
  ShownPresetList* list = buffer != nullptr ? ShownList(context) : nullptr;
  if (list == nullptr) return false;
  list->currentPlace = -1;
  list->currentPlaces = 0;
  list->currentGone = false;
  list->goneUntold = false;
  try {
    ScopedPresetListLock lock(context);
    list->current = n >= 1 && n < ReadPresetCount(context) ? ReadListEntry(context, n, buffer.get()) : ShownPreset{};
  } catch (const std::bad_alloc&) {
    list->current = ShownPreset{};
    return false;
  }
  if (!list->current.path.empty()) {
    list->currentPlace = n;
    list->currentPlaces = PlaceBit(n);
  }
  return true;
}

void KeepCurrentPresetRecord(SettingsContext* context, CurrentPresetRecord* record) {
  if (record == nullptr) return;
  *record = CurrentPresetRecord{};
  if (context == nullptr || context->work == nullptr || context->work->ui.shownPresets == nullptr) return;
  const ShownPresetList* list = context->work->ui.shownPresets;
  try {
    record->current = list->current;
  } catch (const std::bad_alloc&) {
    record->current = ShownPreset{};
    return;
  }
  record->place = list->currentPlace;
  record->places = list->currentPlaces;
  record->gone = list->currentGone;
  record->untold = list->goneUntold;
  record->kept = true;
}

void PutBackCurrentPresetRecord(SettingsContext* context, const CurrentPresetRecord& record) {
  if (!record.kept || context == nullptr || context->work == nullptr) return;
  ShownPresetList* list = ShownList(context);
  if (list == nullptr) return;
  try {
    list->current = record.current;
  } catch (const std::bad_alloc&) {
    // Without its file and name the record finds nothing: forgotten.
    list->current = ShownPreset{};
    list->currentPlace = -1;
    list->currentPlaces = 0;
    return;
  }
  list->currentPlace = record.place;
  list->currentPlaces = record.places;
  list->currentGone = record.gone;
  list->goneUntold = record.untold;
}

void FollowCurrentPresetName(SettingsContext* context, const WCHAR* path, const WCHAR* was, const WCHAR* now) {
  if (context == nullptr || context->work == nullptr || context->work->ui.shownPresets == nullptr) return;
  if (path == nullptr || was == nullptr || now == nullptr) return;
  ShownPresetList* list = context->work->ui.shownPresets;
  if (list->currentPlaces == 0 || list->currentGone || list->current.name != was ||
      lstrcmpiW(list->current.path.c_str(), path) != 0) {
    return;
  }
  try {
    list->current.name = now;
  } catch (const std::bad_alloc&) {
    // Without its new name the record would find nothing: forgotten.
    list->currentPlace = -1;
    list->currentPlaces = 0;
    list->current = ShownPreset{};
  }
}

int SettleCurrentPreset(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return -1;
  int n = GetCurrentPresetIndex(context);
  // The default never moves, and none current leaves nothing to find.
  if (n < 1) return n;
  ShownPresetList* list = context->work->ui.shownPresets;
  if (list == nullptr || (list->currentPlaces & PlaceBit(n)) == 0 || list->current.path.empty()) {
    // Made current by its place alone: taken as the list shows it now.
    bool untold = list != nullptr && list->goneUntold;
    RememberCurrentPreset(context, n);
    if (untold && context->work->ui.shownPresets != nullptr) context->work->ui.shownPresets->goneUntold = true;
    return n;
  }
  if (!list->currentGone) {
    ScopedPresetListLock lock(context);
    int now = FindPresetListEntry(context, list->current.path.c_str(), list->current.name.c_str());
    if (now >= 1 && now < kPresetCacheSlots) {
      SetOptionById(context, kItemPresetNo, static_cast<ULONG_PTR>(kFirstPresetOption) + static_cast<ULONG_PTR>(now));
      list->currentPlace = now;
      list->currentPlaces |= PlaceBit(now);
      return now;
    }
    list->currentGone = true;
    list->goneUntold = true;
    list->currentPlace = -1;
  }
  // Deleted or renamed by another program: the settings stay as they are,
  // but they are no stored custom setting any more. While the maintenance
  // dialog's fields hold an entry, the name and comment are theirs: they
  // keep showing it (the dialog's close makes an entry current again).
  SetOptionById(context, kItemPresetNo, kNoPresetOption);
  if (FindFieldsEntry(context) == nullptr) LoadPresetByIndex(context, -1);
  return kCurrentPresetGone;
}

bool TakeCurrentPresetGone(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->ui.shownPresets == nullptr) return false;
  bool untold = context->work->ui.shownPresets->goneUntold;
  context->work->ui.shownPresets->goneUntold = false;
  return untold;
}

int FindCurrentPreset(SettingsContext* context, int n) {
  if (context == nullptr || context->work == nullptr || context->work->ui.shownPresets == nullptr) return n;
  const ShownPresetList* list = context->work->ui.shownPresets;
  if (n < 1 || (list->currentPlaces & PlaceBit(n)) == 0 || list->current.path.empty()) return n;
  if (list->currentGone) return -1;
  return FindPresetListEntry(context, list->current.path.c_str(), list->current.name.c_str());
}

const ShownPreset* FindStoreTarget(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->ui.shownPresets == nullptr) return nullptr;
  const ShownPreset& target = context->work->ui.shownPresets->storeTarget;
  return target.path.empty() ? nullptr : &target;
}

namespace {

// Key suffixes of one custom setting's three values.
constexpr int kPresetKindPath = 0;
constexpr int kPresetKinds = 3;

// The key of the list control's entry `index` (a custom setting's
// "PresetList<n>") into `key` of kListNameChars; false when the entry
// does not exist or its text does not fit.
bool ReadEntryKey(const ControlRecord* control, int index, WCHAR* key) {
  key[0] = 0;
  if (control == nullptr || control->window == nullptr || index < 0) return false;
  LRESULT length = SendMessageW(control->window, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0 || length >= kListNameChars) return false;
  if (SendMessageW(control->window, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(key)) <= 0) {
    key[0] = 0;
    return false;
  }
  return true;
}

// The entry key followed by the suffix of kind 1 ("Name") or 2
// ("Comment"); the key alone for kind 0.
std::u16string KindKey(const WCHAR* key, int kind) {
  std::u16string full = key;
  if (kind == kPresetTextName) full += u"Name";
  if (kind == kPresetTextComment) full += u"Comment";
  return full;
}

}  // namespace

void ReadPresetText(SettingsContext* context, const ControlRecord* control, int index, int kind, WCHAR* buffer) {
  if (buffer == nullptr) return;
  buffer[0] = 0;
  if (context == nullptr || (kind != kPresetTextName && kind != kPresetTextComment)) return;
  WCHAR key[kListNameChars];
  if (!ReadEntryKey(control, index, key)) return;
  ReadIniString(GetPresetSectionName(context), KindKey(key, kind).c_str(), u"", buffer, kPresetNameChars,
                GetSettingsFilePath(context));
}

int SwapPresetEntries(SettingsContext* context, const ControlRecord* control, int a, int b) {
  if (context == nullptr) return -1;
  WCHAR keyA[kListNameChars];
  WCHAR keyB[kListNameChars];
  if (!ReadEntryKey(control, a, keyA) || !ReadEntryKey(control, b, keyB)) return -1;
  // The entries the dialog showed, wherever other programs moved them;
  // without a record of them their places alone may name other entries
  // by now, and nothing moves.
  const ShownPreset* shownA = FindShownPreset(context, a);
  const ShownPreset* shownB = FindShownPreset(context, b);
  if (shownA == nullptr || shownB == nullptr) return -1;
  return SwapPresetListEntries(context, shownA->path.c_str(), shownA->name.c_str(), shownB->path.c_str(),
                               shownB->name.c_str());
}

void RemoveLastPresetEntry(SettingsContext* context, const ControlRecord* control, int index) {
  if (context == nullptr) return;
  WCHAR key[kListNameChars];
  if (!ReadEntryKey(control, index, key)) return;
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  ScopedPresetListLock lock(context);
  // The entry's three values and the count in one write of the file.
  // Memory running out while they are gathered writes nothing.
  try {
    std::u16string keys;
    for (int kind = kPresetKindPath; kind < kPresetKinds; ++kind) AppendIniEntry(&keys, KindKey(key, kind), u"");
    std::u16string count;
    for (char c : std::to_string(std::max(ReadPresetCount(context) - 1, 0))) count.push_back(static_cast<WCHAR>(c));
    AppendIniEntry(&keys, u"Count", count);
    WriteIniKeysAtOnce(section, file, keys.c_str(), static_cast<size_t>(kPresetKinds - kPresetKindPath) + 1);
  } catch (const std::bad_alloc&) {
    return;
  }
  ManagePresetCache(context, nullptr, kPresetCacheFree);
}


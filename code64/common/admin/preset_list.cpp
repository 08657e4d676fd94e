// The printer's preset list.
#include "admin/preset_list.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/ini_value_form.h"
#include "files/settings_lists.h"
#include "modules/preset_cache.h"
#include "win/strings.h"

namespace {

// Characters a list value is read into (the longest is a comment).
constexpr uint32_t kListValueChars = 1025;

struct PresetEntry {
  std::u16string path;
  std::u16string name;
  std::u16string comment;
};

std::u16string DecimalText(int n) {
  std::u16string text;
  for (char c : std::to_string(n)) text.push_back(static_cast<WCHAR>(c));
  return text;
}

std::u16string ReadListValue(SettingsContext* context, int n, int kind) {
  WCHAR key[kListNameChars];
  WCHAR value[kListValueChars];
  ReadIniString(GetPresetSectionName(context), FormatPresetKey(key, n, kind), u"", value, kListValueChars,
                GetSettingsFilePath(context));
  return value;
}

// The list's count as every reader takes it: held to kPresetListMax.
int ReadCount(SettingsContext* context) { return ReadPresetCount(context); }

bool WriteCount(SettingsContext* context, int count) {
  return WriteIniString(GetPresetSectionName(context), u"Count", DecimalText(count).c_str(), GetSettingsFilePath(context)) != 0;
}

std::vector<PresetEntry> ReadEntries(SettingsContext* context) {
  std::vector<PresetEntry> entries;
  int count = ReadCount(context);
  entries.reserve(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) {
    entries.push_back({ReadListValue(context, n, 0), ReadListValue(context, n, 1), ReadListValue(context, n, 2)});
  }
  return entries;
}

// Writes the kept entries over the list as it stood (`stored` of them) by
// one write of the settings file: each place whose entry changed, the
// count, and the places past it that held something emptied, so that a
// program stopped at any point leaves the list as it was or as it is
// after. Under the list's lock. False when the write failed (the list as
// it was).
bool RewriteEntries(SettingsContext* context, const std::vector<PresetEntry>& stored,
                    const std::vector<PresetEntry>& kept) {
  // The keys are all gathered before anything is written: memory running
  // out leaves the list as it was.
  try {
    std::u16string keys;
    size_t count = 0;
    WCHAR key[kListNameChars];
    // A value carried from the file is written as it reads back: one that
    // holds a line break (put there by another writer) could not be
    // written as it stands, and would fail every later rewrite.
    auto put = [&](int n, int kind, const std::u16string& value) {
      std::u16string text = value;
      PutInReadBackForm(&text, -1);
      AppendIniEntry(&keys, FormatPresetKey(key, n, kind), text);
      ++count;
    };
    for (size_t n = 0; n < kept.size(); ++n) {
      const PresetEntry& want = kept[n];
      const PresetEntry* was = n < stored.size() ? &stored[n] : nullptr;
      int at = static_cast<int>(n);
      if (was == nullptr || was->path != want.path) put(at, 0, want.path);
      if (was == nullptr || was->name != want.name) put(at, 1, want.name);
      if (was == nullptr || was->comment != want.comment) put(at, 2, want.comment);
    }
    AppendIniEntry(&keys, u"Count", DecimalText(static_cast<int>(kept.size())));
    ++count;
    // A place past the list that holds nothing already is left as it is.
    for (size_t n = kept.size(); n < stored.size(); ++n) {
      const PresetEntry& was = stored[n];
      int at = static_cast<int>(n);
      if (!was.path.empty()) put(at, 0, u"");
      if (!was.name.empty()) put(at, 1, u"");
      if (!was.comment.empty()) put(at, 2, u"");
    }
    bool written =
        WriteIniKeysAtOnce(GetPresetSectionName(context), GetSettingsFilePath(context), keys.c_str(), count) != 0;
    ManagePresetCache(context, nullptr, kPresetCacheFree);
    return written;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool SamePath(const std::u16string& a, const WCHAR* b) { return lstrcmpiW(a.c_str(), b) == 0; }

}  // namespace

namespace {

// AddPresetListEntry with the entry placed at "Count", or at `firstPlace`
// when the count is below it. The writes stop at the first that fails:
// "Count" comes last, so an entry some of whose keys were written is not
// counted and the list reads as it was.
int AddEntryAt(SettingsContext* context, int firstPlace, const WCHAR* path, const WCHAR* name, const WCHAR* comment) {
  if (context == nullptr) return -1;
  ScopedPresetListLock lock(context);
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  int n = ReadCount(context);
  if (n < firstPlace) n = firstPlace;
  if (n >= kPresetListMax) return -1;
  // The name and comment are written in the form they read back, cut to
  // their fields: a line break would keep the key from being written.
  std::u16string shownName;
  std::u16string shownComment;
  try {
    shownName = name != nullptr ? name : u"";
    shownComment = comment != nullptr ? comment : u"";
  } catch (const std::bad_alloc&) {
    return -1;
  }
  PutInReadBackForm(&shownName, kPresetNameRoom);
  PutInReadBackForm(&shownComment, kPresetCommentRoom);
  WCHAR key[kListNameChars];
  bool written = WriteIniString(section, FormatPresetKey(key, n, 0), path != nullptr ? path : u"", file) != 0 &&
                 WriteIniString(section, FormatPresetKey(key, n, 1), shownName.c_str(), file) != 0 &&
                 WriteIniString(section, FormatPresetKey(key, n, 2), shownComment.c_str(), file) != 0 &&
                 WriteCount(context, n + 1);
  ManagePresetCache(context, nullptr, kPresetCacheFree);
  return written ? n : kPresetListNotWritten;
}

}  // namespace

int AddPresetListEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* comment) {
  return AddEntryAt(context, 0, path, name, comment);
}

int AddUserPresetEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* comment) {
  return AddEntryAt(context, 1, path, name, comment);
}

int RemovePresetListEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name) {
  if (context == nullptr) return -1;
  const WCHAR* wantPath = path != nullptr ? path : u"";
  const WCHAR* wantName = name != nullptr ? name : u"";
  ScopedPresetListLock lock(context);
  std::vector<PresetEntry> stored = ReadEntries(context);
  // One file may be listed twice (imported twice): the entry of that file
  // with that name is the one meant; else the first of that file.
  // A name given must match too: an entry renamed or replaced since the
  // caller read the list is not the one the caller meant.
  int found = -1;
  int byFile = -1;
  for (size_t n = 1; n < stored.size() && found < 0; ++n) {
    const PresetEntry& entry = stored[n];
    bool sameFile = wantPath[0] != 0 ? SamePath(entry.path, wantPath) : entry.path.empty();
    if (!sameFile) continue;
    if (entry.name == wantName) found = static_cast<int>(n);
    if (byFile < 0 && wantPath[0] != 0 && name == nullptr) byFile = static_cast<int>(n);
  }
  if (found < 0) found = byFile;
  if (found < 0) return -1;
  std::vector<PresetEntry> kept;
  for (size_t n = 0; n < stored.size(); ++n) {
    if (static_cast<int>(n) == found || (n > 0 && stored[n].path.empty())) continue;
    kept.push_back(stored[n]);
  }
  if (!RewriteEntries(context, stored, kept)) return kPresetListNotWritten;
  return found;
}

int FindPresetListEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name) {
  if (context == nullptr || path == nullptr || path[0] == 0 || name == nullptr) return -1;
  ScopedPresetListLock lock(context);
  int count = ReadCount(context);
  for (int n = 1; n < count; ++n) {
    if (SamePath(ReadListValue(context, n, 0), path) && ReadListValue(context, n, 1) == name) return n;
  }
  return -1;
}

int FindPresetListName(SettingsContext* context, const WCHAR* name, int except) {
  if (context == nullptr || name == nullptr) return -1;
  ScopedPresetListLock lock(context);
  int count = ReadCount(context);
  for (int n = 0; n < count; ++n) {
    if (n != except && !ReadListValue(context, n, 0).empty() && ReadListValue(context, n, 1) == name) return n;
  }
  return -1;
}

int SwapPresetListEntries(SettingsContext* context, const WCHAR* pathA, const WCHAR* nameA, const WCHAR* pathB,
                          const WCHAR* nameB) {
  if (context == nullptr) return -1;
  ScopedPresetListLock lock(context);
  int a = FindPresetListEntry(context, pathA, nameA);
  int b = FindPresetListEntry(context, pathB, nameB);
  if (a < 0 || b < 0 || a == b) return -1;
  std::vector<PresetEntry> stored = ReadEntries(context);
  if (static_cast<size_t>(a) >= stored.size() || static_cast<size_t>(b) >= stored.size()) return -1;
  std::vector<PresetEntry> kept = stored;
  std::swap(kept[static_cast<size_t>(a)], kept[static_cast<size_t>(b)]);
  if (!RewriteEntries(context, stored, kept)) return kPresetListNotWritten;
  return b;
}

int DropPresetEntriesWithoutFile(SettingsContext* context) { return DropPresetEntriesOfFiles(context, nullptr, 0); }

int DropPresetEntriesOfFiles(SettingsContext* context, const WCHAR* const* paths, int count) {
  if (context == nullptr) return 0;
  ScopedPresetListLock lock(context);
  std::vector<PresetEntry> stored = ReadEntries(context);
  std::vector<PresetEntry> kept;
  for (size_t n = 0; n < stored.size(); ++n) {
    bool drop = n > 0 && stored[n].path.empty();
    for (int i = 0; i < count && !drop && paths != nullptr; ++i) {
      drop = paths[i] != nullptr && paths[i][0] != 0 && SamePath(stored[n].path, paths[i]);
    }
    if (!drop) kept.push_back(stored[n]);
  }
  int dropped = static_cast<int>(stored.size() - kept.size());
  if (dropped > 0 && !RewriteEntries(context, stored, kept)) return 0;
  return dropped;
}

int CountPresetsWithFile(SettingsContext* context) {
  if (context == nullptr) return 0;
  int count = ReadCount(context);
  int listed = 0;
  for (int n = 0; n < count; ++n) listed += ReadListValue(context, n, 0).empty() ? 0 : 1;
  return listed;
}

bool PresetEntryHasFile(SettingsContext* context, int n) {
  if (context == nullptr || n < 0) return false;
  return !ReadListValue(context, n, 0).empty();
}

void ClearPresetList(SettingsContext* context) {
  if (context == nullptr) return;
  WriteIniString(GetPresetSectionName(context), u"Count", u"0", GetSettingsFilePath(context));
  ManagePresetCache(context, nullptr, kPresetCacheFree);
}

int SetPresetListDefault(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* comment) {
  if (context == nullptr) return -1;
  ScopedPresetListLock lock(context);
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  WCHAR key[kListNameChars];
  WriteIniString(section, FormatPresetKey(key, 0, 0), path != nullptr ? path : u"", file);
  WriteIniString(section, FormatPresetKey(key, 0, 1), name != nullptr ? name : u"", file);
  WriteIniString(section, FormatPresetKey(key, 0, 2), comment != nullptr ? comment : u"", file);
  // A count the file holds already (an entry another program added since
  // the clear) stays; a cleared or lost one becomes 1, the default alone.
  if (ReadIniInt(section, u"Count", 0, file) < 1) WriteCount(context, 1);
  ManagePresetCache(context, nullptr, kPresetCacheFree);
  return 0;
}

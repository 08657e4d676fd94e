// The printer's preset list in the model settings file: adding an entry,
// removing one by its file, dropping entries without a file and clearing
// the list, each as one step under the list's cross-process lock.
// Every operation reads at most the kPresetListMax entries ReadPresetCount
// counts, whatever "Count" claims; a rewrite writes as "Count" the entries
// it kept and empties only the places past them that held something, all
// in one write of the file, so that a program stopped at any point leaves
// the list as it was or as it is after. The values a rewrite carries to
// other places are written in the form they read back (PutInReadBackForm,
// not cut): one holding a line break does not make the write fail.
#pragma once

#include "modules/preset_cache.h"
#include "win/types.h"

struct SettingsContext;

// The answer of a change of the list whose write of the settings file
// failed: the list stands as it was.
constexpr int kPresetListNotWritten = -2;

// Under the list's lock: writes preset n's path, name and comment keys,
// where n is "Count" as ReadPresetCount reads it (0 only for a list never
// made; never entry 0 of a list whose default stands), then
// "Count" = n + 1 (so a writer killed midway leaves no entry counted), and
// drops the preset value caches. The name and comment are written in the
// form they read back, cut to their fields (PutInReadBackForm). Returns
// n, the entry this call made; -1 without a context, when the list holds
// kPresetListMax entries already or when memory runs out (nothing is
// written); kPresetListNotWritten when a write of the settings file
// failed (the list reads as it was: "Count" is written last).
int AddPresetListEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* comment);
// AddPresetListEntry for a custom setting a person stores or imports: the
// default at entry 0 is never written, so a list whose "Count" reads
// below 1 takes the entry at place 1 (and "Count" 2).
int AddUserPresetEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* comment);
// Under the list's lock: removes the entry (never entry 0) whose file is
// `path` (case ignored) and whose name is `name`; with a null name, the
// first whose file is `path`; for an empty path, the first entry without a
// file whose name is `name`. The later entries move down one place,
// "Count" drops by one and the keys past it are emptied. Entries without a
// file are dropped in the same step. Returns the index the entry had; -1
// when no entry matches (it is gone already: nothing is written);
// kPresetListNotWritten when the write failed (the list as it was).
int RemovePresetListEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name);
// Under the list's lock: the index of the entry after entry 0 whose file
// is `path` (case ignored, not empty) and whose name is `name`: where the
// entry a dialog showed stands now. -1 when no entry matches.
int FindPresetListEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name);
// Under the list's lock: the index of the first entry that names a file
// and whose name is `name` (exact, case kept), as the dialogs' name checks
// find names, passing over entry `except` (-1: none); -1 when none has it
// or the name is null.
int FindPresetListName(SettingsContext* context, const WCHAR* name, int except = -1);
// Under the list's lock: exchanges the places of the two entries after
// entry 0 found by file and name as FindPresetListEntry finds them, and
// drops the preset value caches. Returns the index the first entry has
// now; -1 when either is gone or they are one entry (nothing is
// written); kPresetListNotWritten when the write failed (the list as it
// was).
int SwapPresetListEntries(SettingsContext* context, const WCHAR* pathA, const WCHAR* nameA, const WCHAR* pathB,
                          const WCHAR* nameB);
// Under the list's lock: drops every entry after entry 0 whose path key is
// empty, closing the gaps as RemovePresetListEntry does. Returns the number
// dropped.
int DropPresetEntriesWithoutFile(SettingsContext* context);
// Under the list's lock: drops every entry whose file is one of the
// `count` paths (case ignored; entry 0 too) and every entry after entry 0
// without a file, closing the gaps. Entries another program added since
// the caller read the list stay. Returns the number dropped; 0 when the
// write failed (the list as it was).
int DropPresetEntriesOfFiles(SettingsContext* context, const WCHAR* const* paths, int count);
// The number of entries of the list that name a file: how many custom
// settings the list holds, as entries without a file are passed over.
int CountPresetsWithFile(SettingsContext* context);
// Whether entry n of the list names a file (its path key is not empty):
// readers of the list pass over entries that do not.
bool PresetEntryHasFile(SettingsContext* context, int n);
// Writes "Count" = "0" (the entries' keys stay in the file; the list
// reads as the default at entry 0 alone, which no later add replaces) and
// drops the preset value caches.
void ClearPresetList(SettingsContext* context);
// Under the list's lock: writes entry 0's path, name and comment (the
// list's default, the first entry of a list just cleared to be made
// again), then "Count" = 1 unless the file counts more already, and drops
// the preset value caches. Returns 0, the entry written; -1 without a
// context.
int SetPresetListDefault(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* comment);

// Per-preset caches of the preset and stamp items, so that switching
// between the sixteen presets of the settings file does not reread files,
// and loading a preset by its key or index.
#pragma once

#include <cstdint>

#include "context/library_mutex.h"
#include "system/ini_access.h"
#include "win/types.h"

struct SettingsContext;

// Most entries a printer's preset list holds. Its "Count" comes from a
// settings file every user may write: every reader holds it to this, and a
// list this long takes no further entry.
constexpr int kPresetListMax = 16;
// Number of preset slots, one per entry of the list; slot n belongs to the
// key "PresetList<n>".
constexpr int kPresetCacheSlots = kPresetListMax;
// Characters of a preset key buffer.
constexpr int kPresetKeyChars = 32;

// Holds the preset list of the context's model settings file for a scope:
// the library mutex first (a settings-file save made under this lock
// takes it too, and it is never taken under an ini file's lock), then the
// settings file's own ScopedIniFileLock. Every read-and-rewrite of the
// list holds it, so that two programs' writes never interleave. Held only
// around file work, never while a dialog waits. Takes nest within a
// thread.
class ScopedPresetListLock {
 public:
  explicit ScopedPresetListLock(SettingsContext* context);
  ScopedPresetListLock(const ScopedPresetListLock&) = delete;
  ScopedPresetListLock& operator=(const ScopedPresetListLock&) = delete;

 private:
  ScopedGlobalMutex global_;
  ScopedIniFileLock file_;
};

// Operations of ManagePresetCache.
constexpr int kPresetCacheClear = 0;   // set every slot to null, freeing none
constexpr int kPresetCacheUnpack = 1;  // slot -> current image
constexpr int kPresetCachePack = 2;    // current image -> slot
constexpr int kPresetCacheFree = 3;    // free every slot

// Works on the slot of `key` (pack, unpack) or on all slots (clear, free).
// Returns 1 after an unpack of a packed slot, else 0; a key that is not one
// of the sixteen preset keys does nothing. Unpacking writes the image
// directly: no write state, modified flag or change bit is touched.
int ManagePresetCache(SettingsContext* context, const WCHAR* key, int operation);

// The "Count" key of the printer's preset section of the model settings
// file, held to 1 to kPresetListMax (a list has no further entries): a
// count below 1 reads as 1, the default at entry 0 alone, and so does an
// absent key while entry 0 holds a file or a name (the count was lost, the
// default stands); 0 only when the key is absent and entry 0 holds nothing
// (a list never made). Every reader of the list's count reads it here.
int ReadPresetCount(SettingsContext* context);
// ReadIniInt's default for the "Count" key: no key of that name.
constexpr int kPresetCountAbsent = -0x7FFFFFFF;
// Loads the preset of `key`: its settings file (preset 0's when the key
// names none), the selected stamp, the cache slot, then notification 11.
// 1 when loaded; 0 when the settings file is missing, unreadable or
// refused (or its path is not one a shared list may name): then nothing is
// packed as that preset, no notification goes out, and the items and the
// settings-file status stay as they were.
int LoadPresetByKey(SettingsContext* context, const WCHAR* key);
// LoadPresetByKey with the key of preset `index`, for 0 to 15; 0 and
// nothing for any other index.
int LoadPresetByIndex(SettingsContext* context, int index);
// Keeps the stamp choice valid after a preset load: a selected stamp below
// the stamp count whose kind is 1-3 is loaded and selected again; a stamp
// switched off or out of range leaves the switch and the number at 0.
void SelectPresetStamp(SettingsContext* context);
// LoadPresetByKey and LoadPresetByIndex run the forms in force of the
// table of replaceable operations; these are the library's.
int LibraryLoadPresetByKey(SettingsContext* context, const WCHAR* key);
int LibraryLoadPresetByIndex(SettingsContext* context, int index);

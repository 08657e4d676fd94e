// The default presets that the driver package ships: adding them to a
// printer's preset list, installing them into the user's copies, and
// rebuilding the list so that it holds only presets that apply.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

constexpr uint32_t kPresetPathChars = 260;
constexpr uint32_t kPresetTextChars = 513;

// Flags of AddDefaultPresets.
constexpr uint32_t kDefaultPresetsAdd = 0x1;
constexpr uint32_t kDefaultPresetsInstall = 0x2;
constexpr uint32_t kDefaultPresetsMigrate = 0x10;
constexpr uint32_t kDefaultPresetsDeleteCopy = 0x20;
constexpr uint32_t kDefaultPresetsFiltered = 0x40;
constexpr uint32_t kDefaultPresetsMissingOnly = 0x80;
constexpr uint32_t kDefaultPresetsInstallRun = 0x100;
constexpr uint32_t kDefaultPresetsKeepCopy = 0x1000;
// The flags of the list rebuild.
constexpr uint32_t kDefaultPresetsRefresh = 0xC1;

// One preset of the list while it is rebuilt.
struct PresetListEntry {
  WCHAR ksdPath[kPresetPathChars];
  WCHAR listedPath[kPresetPathChars];
  WCHAR name[kPresetTextChars];
  WCHAR comment[kPresetTextChars];
  uint16_t dropMark;
};

// Reads "DefaultKst" of the printer's section of the model settings file
// into `out` (260 characters): 1 when not empty; 0 when empty or missing
// or the model settings file's path has no drive letter.
int ReadDefaultPresetFile(WCHAR* out, SettingsContext* context);
// Rebuilds the printer's preset list from the presets that still apply
// (the first kPresetListMax entries, whatever "Count" claims), then adds
// the default presets with flags 0xC1: 1, or 0 when the list
// could not be rebuilt (the list is then as it was) or the adding failed.
// Runs the form in force of the table of replaceable operations, whose
// default is LibraryRefreshPresetList (which ignores `confirm`).
int RefreshPresetList(SettingsContext* context, uint32_t confirm);
int LibraryRefreshPresetList(SettingsContext* context, uint32_t confirm);
// Asked once, before the rebuilt list is written, when at least one entry
// is to be dropped: non-zero goes on, 0 leaves the list as it was.
typedef int (*PresetDropConfirm)(SettingsContext* context);
// The rebuild with a build's question; a null question goes on.
int RefreshPresetListWith(SettingsContext* context, PresetDropConfirm confirmDrop);
// 1 when the preset file may stay in the list: read into the items, it
// does not pick a preset that the preset-choice control's rules forbid.
// The settings image is as before; the transfer status is the read's.
int CanApplyPresetFile(const WCHAR* path, SettingsContext* context);
// Adds, installs, migrates or deletes the default presets that the list
// file's section names, under the flags; `count` and `entries` are the
// list to search with 0x80. 1 or 0. Only an entry that names a file
// directly in the driver or working folder is used. A run that clears the
// list (0x1 without 0x80, unless 0x100 and 0x40) writes the first preset it
// adds as entry 0 and the rest after it; any other run adds after the
// list's default, never over it.
int AddDefaultPresets(const WCHAR* listFile, const WCHAR* section, uint32_t flags, SettingsContext* context, int count,
                      const PresetListEntry* entries);
// 1 and the index of the first entry whose listed file name agrees with
// the path's in its first 8 characters (any case), or on a model with
// model function 16 whose name agrees in its first 36; 0 when none does or
// the path or the entries are null. `index` may be null.
int FindPresetByFileName(const WCHAR* path, const WCHAR* name, int count, const PresetListEntry* entries, int* index);
// Reads "setname" and "setcomment" of the section into the buffers (260
// characters each; empty when missing).
void ReadPresetNameAndComment(const WCHAR* file, const WCHAR* section, WCHAR* name, WCHAR* comment);
// 1 when every argument is given and the key's value (at most 260
// characters) is not empty.
int ReadIniPath(const WCHAR* file, const WCHAR* section, const WCHAR* key, WCHAR* buffer);
// Writes the value as decimal text: 1.
int WriteIniInt(const WCHAR* file, const WCHAR* section, int value, const WCHAR* key);

// Default presets and the preset list.
#include "admin/default_presets.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "context/library_ops.h"
#include "context/library_memory.h"
#include "description/description_query.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/item_main_controls.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "context/model_functions.h"
#include "modules/preset_cache.h"
#include "items/name_tables.h"
#include "admin/file_conditions.h"
#include "admin/preset_list.h"
#include "files/settings_files.h"
#include "admin/settings_migration.h"
#include "rules/rule_actions.h"

namespace {

// "NumDeficonfiles" is read with this default: no list.
constexpr int kNoDefaultList = 65535;
constexpr int kMostDefaultFiles = 65534;
constexpr uint32_t kKeyChars = 48;
constexpr uint32_t kNameReadChars = 260;
// File names of two presets agree in this many characters.
constexpr size_t kFileNameMatchChars = 8;
// Names of two presets agree in this many characters (model function 16).
constexpr size_t kPresetNameMatchChars = 36;
constexpr uint32_t kModelFunctionMatchByName = 16;
// The read of a preset file for the preset test.
constexpr uint32_t kPresetReadFlags = 0x8004;
// Install modes of InstallDriverFile.
constexpr int kInstallDefaultFile = 2;
constexpr int kInstallUserCopy = 1;
// Header check of the user's copy: a read of its printer section from the
// file itself, whose version must be the model's own exactly.
constexpr uint32_t kHeaderCheckFlags = kTransferRead;
constexpr int kExactVersion = 0;

WCHAR Lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

// Case-insensitive comparison of at most `count` characters.
bool SameStart(const WCHAR* a, const WCHAR* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

bool SameNoCase(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) return false;
    if (*a == 0) return true;
  }
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

void FormatNumberedKey(WCHAR* out, const char* format, unsigned n) {
  char ansi[kKeyChars];
  std::snprintf(ansi, sizeof ansi, format, n);
  size_t i = 0;
  for (; ansi[i] != 0; ++i) out[i] = static_cast<WCHAR>(ansi[i]);
  out[i] = 0;
}

// Whether a raw list entry names a file directly in the driver or working
// folder: a bare name, optionally led by ".\", "%windir%" or "%sysdir%".
// Drive letters, "..\" and further separators are refused, since the list
// lives in a folder every user may write and the named files are replaced
// by installs.
bool IsPackageFileEntry(std::u16string_view entry) {
  for (std::u16string_view prefix : {std::u16string_view(u".\\"), std::u16string_view(u"%windir%"),
                                     std::u16string_view(u"%sysdir%")}) {
    if (StartsWithNoCase(entry, prefix)) {
      entry.remove_prefix(prefix.size());
      if (prefix[0] == u'%' && !entry.empty() && entry.front() == u'\\') entry.remove_prefix(1);
      break;
    }
  }
  if (entry.empty() || entry.find(u"..") != std::u16string_view::npos) return false;
  return entry.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// Whether the expanded path lies directly in `folder` (with or without its
// trailing backslash).
bool IsDirectlyIn(const WCHAR* path, const WCHAR* folder) {
  if (folder == nullptr || folder[0] == 0) return false;
  const WCHAR* name = FindFileName(path);
  if (name == nullptr || name == path) return false;
  std::u16string_view directory(path, static_cast<size_t>(name - path) - 1);
  std::u16string_view base(folder);
  if (!base.empty() && base.back() == u'\\') base.remove_suffix(1);
  return directory.size() == base.size() && StartsWithNoCase(directory, base);
}

// Reads default file n of the list and expands it: false when the entry
// is empty or refused.
bool ReadDefaultFileEntry(const WCHAR* listFile, const WCHAR* section, unsigned n, WCHAR* path,
                          SettingsContext* context) {
  WCHAR key[kKeyChars];
  FormatNumberedKey(key, "Deficonfiles%u", n);
  if (ReadIniString(section, key, u"", path, kPresetPathChars, listFile) == 0) return false;
  if (!IsPackageFileEntry(path) || !ExpandRelativeFilePath(path, kPresetPathChars, context)) return false;
  WCHAR work[kPresetPathChars] = {};
  if (IsDirectlyIn(path, GetDriverFolder(context))) return true;
  return GetWorkFolder(work, kPresetPathChars, context) != 0 && IsDirectlyIn(path, work);
}

// The work buffers of AddDefaultPresets.
struct AddBuffers {
  WCHAR path[kPresetPathChars];
  WCHAR copy[kPresetPathChars];
  WCHAR name[kPresetTextChars];
  WCHAR comment[kPresetTextChars];
};

// The preset-choice control's node: the node of the name key of the main
// control of xdmPresetNo.
const uint8_t* FindPresetChoiceNode(SettingsContext* context) {
  const ItemMainControl* main = FindItemMainControl(kItemPresetNo);
  if (main == nullptr) return nullptr;
  NameTables tables = GetContextNameTables(context);
  const DialogRecord* dialog = FindDialog(&tables, main->dialogId);
  if (dialog == nullptr) return nullptr;
  const ControlRecord* control = FindControlByCtrlId(&tables, dialog, main->controlId);
  if (control == nullptr) return nullptr;
  return FindNodeByNameKeyAlias(control->nameKey, context);
}

}  // namespace

int ReadIniPath(const WCHAR* file, const WCHAR* section, const WCHAR* key, WCHAR* buffer) {
  if (file == nullptr || section == nullptr || key == nullptr || buffer == nullptr) return 0;
  return ReadIniString(section, key, u"", buffer, kNameReadChars, file) != 0 ? 1 : 0;
}

int WriteIniInt(const WCHAR* file, const WCHAR* section, int value, const WCHAR* key) {
  WCHAR text[16];
  char ansi[16];
  std::snprintf(ansi, sizeof ansi, "%d", value);
  size_t i = 0;
  for (; ansi[i] != 0; ++i) text[i] = static_cast<WCHAR>(ansi[i]);
  text[i] = 0;
  WriteIniString(section, key, text, file);
  return 1;
}

void ReadPresetNameAndComment(const WCHAR* file, const WCHAR* section, WCHAR* name, WCHAR* comment) {
  if (name != nullptr) name[0] = 0;
  if (comment != nullptr) comment[0] = 0;
  ReadIniPath(file, section, u"setname", name);
  ReadIniPath(file, section, u"setcomment", comment);
}

int ReadDefaultPresetFile(WCHAR* out, SettingsContext* context) {
  if (out == nullptr || context == nullptr) return 0;
  out[0] = 0;
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  if (settingsFile == nullptr || !HasDriveLetter(settingsFile)) return 0;
  ReadIniString(GetPresetSectionName(context), u"DefaultKst", u"", out, kPresetPathChars, settingsFile);
  return out[0] != 0 ? 1 : 0;
}

int FindPresetByFileName(const WCHAR* path, const WCHAR* name, int count, const PresetListEntry* entries, int* index) {
  if (path == nullptr || entries == nullptr) return 0;
  const WCHAR* fileName = FindFileName(path);
  bool byName = name != nullptr && HasModelFunction(kModelFunctionMatchByName);
  for (int i = 0; i < count; ++i) {
    const WCHAR* listed = FindFileName(entries[i].listedPath);
    bool match = fileName != nullptr && listed != nullptr && SameStart(listed, fileName, kFileNameMatchChars);
    if (!match && byName) match = SameStart(entries[i].name, name, kPresetNameMatchChars);
    if (match) {
      if (index != nullptr) *index = i;
      return 1;
    }
  }
  return 0;
}

int CanApplyPresetFile(const WCHAR* path, SettingsContext* context) {
  if (context == nullptr || context->image == nullptr) return 0;
  uint32_t size = GetSettingsImageSize();
  ScopedMem kept(AllocZero(size));
  if (kept.get() == nullptr) return 0;
  std::memcpy(kept.get(), context->image, size);
  GetLibraryOps()->readSettingsFile(context->printer, path, kPresetReadFlags, context);
  int answer = 1;
  // The preset-choice rule is asked after a read and when the file could
  // not be loaded (the current settings decide); a file with another
  // header (status 1) or one the locks refuse (status 3) stays.
  uint32_t status = GetSettingFileStatus(context);
  if (status == kSettingFileDone || status == kSettingFileNotOpened) {
    const uint8_t* node = FindPresetChoiceNode(context);
    if (node != nullptr && EvalNodeSwitch(node, context) > 0) answer = 0;
  }
  std::memcpy(context->image, kept.get(), size);
  return answer;
}

int AddDefaultPresets(const WCHAR* listFile, const WCHAR* section, uint32_t flags, SettingsContext* context, int count,
                      const PresetListEntry* entries) {
  if (context == nullptr || listFile == nullptr || section == nullptr) return 0;
  bool installRun = (flags & kDefaultPresetsInstallRun) != 0;
  bool filtered = (flags & kDefaultPresetsFiltered) != 0;
  // A run that clears the list makes it again: its first entry is entry
  // 0, the default, written there by name. The cleared list reads as that
  // default alone, so every other add, of this run or of any run that
  // stopped after the clear, goes after it and never over it.
  bool clearing =
      (flags & kDefaultPresetsAdd) != 0 && (flags & kDefaultPresetsMissingOnly) == 0 && !(installRun && filtered);
  if (clearing) ClearPresetList(context);
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  int listed = clearing ? 0 : ReadPresetCount(context);
  bool defaultWritten = false;
  int total = ReadIniInt(section, u"NumDeficonfiles", kNoDefaultList, listFile);
  if (total == kNoDefaultList || total == 0) return 1;
  ScopedMem memory(AllocZero(sizeof(AddBuffers)));
  if (memory.get() == nullptr || settingsFile == nullptr || !HasDriveLetter(settingsFile)) return 0;
  auto* buffers = static_cast<AddBuffers*>(memory.get());
  if (total < 0 || total > kMostDefaultFiles) total = total < 0 ? 0 : kMostDefaultFiles;

  int answer = 1;
  for (int n = 1; n <= total; ++n) {
    buffers->path[0] = 0;
    if (!ReadDefaultFileEntry(listFile, section, static_cast<unsigned>(n), buffers->path, context)) continue;
    const WCHAR* fileName = FindFileName(buffers->path);
    if (!BuildUserFilePath(buffers->copy, fileName, kPresetPathChars, context)) continue;
    if (IsFileNameAllowed(buffers->copy, context) == 0) continue;
    bool stop = false;
    if ((flags & kDefaultPresetsAdd) != 0) {
      ReadPresetNameAndComment(buffers->path, section, buffers->name, buffers->comment);
      auto add = [&]() {
        if (++listed > kPresetListMax) {
          stop = true;
          return false;
        }
        if (clearing && !defaultWritten) {
          defaultWritten =
              AddDefaultPresetEntryIfAllowed(buffers->copy, buffers->name, buffers->comment, flags, context) != 0;
        } else {
          AddPresetEntryIfAllowed(settingsFile, buffers->copy, buffers->name, buffers->comment, flags, context);
        }
        return true;
      };
      if (filtered) {
        if (IsFileEnabledForDriver(buffers->path, context) != 0 &&
            EvaluateConditionOptions(buffers->path, context) != 0 && IsSettingsFileUsable(buffers->path, context) != 0) {
          if (installRun) {
            add();
          } else if (FindPresetByFileName(buffers->copy, buffers->name, count, entries, nullptr) == 0 && n != 1 &&
                     (flags & kDefaultPresetsMissingOnly) != 0) {
            if (add() && CheckSettingFileHeader(buffers->copy, GetPresetSectionName(context), kHeaderCheckFlags, 0,
                                                context, nullptr, nullptr, 0, kExactVersion) == 0) {
              MigrateSettingsFile(buffers->copy, buffers->path, kMigrateLocalePaper, context);
            }
          }
        }
      } else if (IsFileEnabledForDriver(buffers->path, context) != 0) {
        add();
      }
      if (stop) break;
      if ((flags & kDefaultPresetsMigrate) != 0) {
        MigrateSettingsFile(buffers->copy, buffers->path, kMigrateLocalePaper, context);
      }
    }
    if ((flags & kDefaultPresetsInstall) != 0) {
      bool installed = InstallDriverFile(buffers->path, fileName, kInstallDefaultFile, context);
      if (!installed && installRun) {
        installed = InstallDriverFile(buffers->path, fileName, kInstallDefaultFile, context);
      }
      answer = installed ? 1 : 0;
      if (FileExists(buffers->copy)) {
        if ((flags & kDefaultPresetsKeepCopy) == 0) {
          MigrateSettingsFile(buffers->copy, buffers->path, kMigrateLocalePaper, context);
        }
      } else {
        answer = 1;
        if (installRun) answer = InstallDriverFile(buffers->copy, fileName, kInstallUserCopy, context) ? 1 : 0;
        if (HasSettingsVersionKey(buffers->copy, context) == 0) {
          MigrateSettingsFile(buffers->copy, buffers->path, kMigrateLocalePaper, context);
        }
        if (answer == 0) answer = 1;
      }
    }
    if ((flags & kDefaultPresetsDeleteCopy) != 0) DeleteFileForce(buffers->copy);
  }
  if (installRun && answer == 1) WriteIniInt(listFile, section, 1, u"DrvInstPresetDone");
  return answer;
}

int RefreshPresetList(SettingsContext* context, uint32_t confirm) {
  return GetLibraryOps()->refreshPresetList(context, confirm);
}

int LibraryRefreshPresetList(SettingsContext* context, uint32_t /*confirm*/) {
  return RefreshPresetListWith(context, nullptr);
}

int RefreshPresetListWith(SettingsContext* context, PresetDropConfirm confirmDrop) {
  if (context == nullptr) return 0;
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  // The entries past the list's limit are no presets of the list, whatever
  // "Count" claims: they are neither read nor tested.
  int count = ReadPresetCount(context);
  WCHAR key[kKeyChars] = {};
  WCHAR listFile[kPresetPathChars] = {};
  ScopedMem entryMemory(count > 0 ? AllocZero(sizeof(PresetListEntry) * static_cast<size_t>(count)) : nullptr);
  if (count > 0 && entryMemory.get() == nullptr) return 0;
  auto* entries = static_cast<PresetListEntry*>(entryMemory.get());
  for (int i = 0; i < count; ++i) {
    PresetListEntry& entry = entries[i];
    ReadIniString(section, FormatPresetKey(key, i, 0), u"", entry.listedPath, kPresetPathChars, settingsFile);
    if (!ChangeExtensionToKsd(entry.ksdPath, entry.listedPath)) entry.ksdPath[0] = 0;
    ReadIniString(section, FormatPresetKey(key, i, 1), u"", entry.name, kPresetTextChars, settingsFile);
    ReadIniString(section, FormatPresetKey(key, i, 2), u"", entry.comment, kPresetTextChars, settingsFile);
    entry.dropMark = 0;
  }

  if (ReadDefaultPresetFile(listFile, context) == 0) return 0;
  const WCHAR* ksdSection = GetKsdSectionName(context);
  int total = ReadIniInt(ksdSection, u"NumDeficonfiles", kNoDefaultList, listFile);
  if (total == kNoDefaultList || total < 0 || total > kMostDefaultFiles) return 0;
  ScopedMem pathMemory(total > 0 ? AllocZero(sizeof(WCHAR) * kPresetPathChars * static_cast<size_t>(total)) : nullptr);
  if (total > 0 && pathMemory.get() == nullptr) return 0;
  auto* defaults = static_cast<WCHAR*>(pathMemory.get());
  for (int j = 1; j <= total; ++j) {
    WCHAR* path = defaults + static_cast<size_t>(j - 1) * kPresetPathChars;
    if (!ReadDefaultFileEntry(listFile, ksdSection, static_cast<unsigned>(j), path, context)) return 0;
  }

  for (int i = 0; i < count; ++i) {
    PresetListEntry& entry = entries[i];
    uint32_t length = 0;
    const WCHAR* extension = FindFileExtension(entry.listedPath, &length);
    if (extension == nullptr || length == 0) continue;
    bool stays = true;
    if (std::u16string_view(extension, length) == u"ksr") {
      const WCHAR* ksdName = FindFileName(entry.ksdPath);
      for (int j = 0; j < total && ksdName != nullptr; ++j) {
        const WCHAR* defaultName = FindFileName(defaults + static_cast<size_t>(j) * kPresetPathChars);
        if (defaultName != nullptr && SameNoCase(defaultName, ksdName)) {
          stays = EvaluateConditionOptions(entry.listedPath, context) != 0 &&
                  IsSettingsFileUsable(entry.listedPath, context) != 0;
          break;
        }
      }
    } else {
      stays = CanApplyPresetFile(entry.listedPath, context) != 0;
    }
    if (!stays) entry.dropMark = 1;
  }
  bool dropping = false;
  for (int i = 0; i < count; ++i) dropping = dropping || entries[i].dropMark != 0;
  if (dropping && confirmDrop != nullptr && confirmDrop(context) == 0) return 0;

  // The entries go by their files, under the list's lock, so that an entry
  // another program stored since the list was read here stays; entries
  // without a file go with them.
  std::vector<const WCHAR*> dropped;
  for (int i = 0; i < count; ++i) {
    if (entries[i].dropMark != 0) dropped.push_back(entries[i].listedPath);
  }
  DropPresetEntriesOfFiles(context, dropped.data(), static_cast<int>(dropped.size()));
  return AddDefaultPresets(listFile, ksdSection, kDefaultPresetsRefresh, context, count, entries) != 0 ? 1 : 0;
}

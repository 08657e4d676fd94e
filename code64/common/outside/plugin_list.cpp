// Plug-in lists of the registry and of the plug-in file, and their merge.
#include "outside/plugin_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "context/library_memory.h"
#include "win/profile.h"
#include "win/strings.h"

namespace {

constexpr char kNameValue[] = "Name";
constexpr char kInstallPathValue[] = "InstallPath";
constexpr char kForceRawValue[] = "ForceRAW";
constexpr char kPerPrinterValue[] = "PerPrinter";
constexpr char kCountKey[] = "Count";
constexpr char kPluginIdKeyFormat[] = "PluginID%d";
// Subkey names are enumerated into a buffer of one character more than
// the longest name kept.
constexpr DWORD kSubkeyNameChars = kPluginTextMaxChars + 1;

using TextBuffer = char[kPluginTextBytes];

// Copies `text` (null stays null) into a new block: false when memory
// runs out.
bool DuplicateText(const char* text, char** out) {
  *out = nullptr;
  if (text == nullptr) return true;
  size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(AllocZero(length + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, text, length);
  *out = copy;
  return true;
}

// A string value of fewer than kPluginTextBytes bytes, terminated: false
// when it is missing, not a string or too long.
bool QueryRegistryText(HKEY key, const char* valueName, TextBuffer& buffer) {
  std::memset(buffer, 0, sizeof buffer);
  DWORD type = 0;
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS) {
    return false;
  }
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size >= sizeof buffer) return false;
  buffer[size] = 0;
  return true;
}

// A 4-byte value; 0 when it cannot be read.
uint32_t QueryRegistryNumber(HKEY key, const char* valueName) {
  uint32_t value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
      size != sizeof value) {
    return 0;
  }
  return value;
}

// The key's value of the file's section (empty when missing): false when
// it is longer than kPluginTextMaxChars characters.
bool QueryIniText(const char* file, const char* section, const char* key, TextBuffer& buffer) {
  std::memset(buffer, 0, sizeof buffer);
  DWORD length = GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, file);
  if (length > kPluginTextMaxChars) {
    buffer[0] = 0;
    return false;
  }
  return true;
}

// The install path of a section: *out null when the value is missing,
// empty or too long; false when memory runs out.
bool BuildInstallPath(const char* file, const char* section, const char* folder, char** out) {
  *out = nullptr;
  TextBuffer value;
  if (!QueryIniText(file, section, kInstallPathValue, value) || value[0] == 0) return true;
  size_t folderLength = std::strlen(folder);
  size_t valueLength = std::strlen(value);
  auto* path = static_cast<char*>(AllocZero(folderLength + 1 + valueLength + 1));
  if (path == nullptr) return false;
  std::memcpy(path, folder, folderLength);
  path[folderLength] = '\\';
  std::memcpy(path + folderLength + 1, value, valueLength);
  *out = path;
  return true;
}

// A new empty name list with room for `capacity` names; null when memory
// runs out.
PluginNameList* NewNameList(uint32_t capacity) {
  auto* names = static_cast<PluginNameList*>(AllocZero(sizeof(PluginNameList)));
  if (names == nullptr) return nullptr;
  names->names = static_cast<char**>(AllocZero(static_cast<size_t>(capacity) * sizeof(char*)));
  if (names->names == nullptr) {
    FreeMem(names);
    return nullptr;
  }
  return names;
}

// Appends a copy of `name`: false when memory runs out.
bool AppendName(PluginNameList* names, const char* name) {
  char* copy = nullptr;
  if (!DuplicateText(name, &copy)) return false;
  names->names[names->count++] = copy;
  return true;
}

// A name list with nothing in it is no list.
PluginNameList* KeepIfAny(PluginNameList* names) {
  if (names != nullptr && names->count == 0) {
    FreePluginNameList(names);
    return nullptr;
  }
  return names;
}

// The subkey names of the key: true with *out null when the key cannot be
// opened or has none; false when memory runs out.
bool ReadRegistryNames(HKEY root, const char* keyPath, PluginNameList** out) {
  *out = nullptr;
  // Read access is all the lists need, and all that a user without
  // administrator rights is granted on machine keys.
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
  DWORD subkeys = 0;
  bool ok = true;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) == ERROR_SUCCESS &&
      subkeys != 0) {
    PluginNameList* names = NewNameList(subkeys);
    ok = names != nullptr;
    for (DWORD i = 0; ok && i < subkeys; ++i) {
      char name[kSubkeyNameChars] = {};
      DWORD length = kSubkeyNameChars;
      LONG result = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (result == ERROR_NO_MORE_ITEMS) break;
      if (result == ERROR_SUCCESS && length <= kPluginTextMaxChars) ok = AppendName(names, name);
    }
    if (ok) {
      *out = KeepIfAny(names);
    } else {
      FreePluginNameList(names);
    }
  }
  RegCloseKey(key);
  return ok;
}

// The file's IDs of the kind that the registry does not list: true with
// *out null when there are none; false when memory runs out.
bool ReadIniNames(const char* file, const char* kind, const PluginNameList* registryNames, PluginNameList** out) {
  *out = nullptr;
  int count = static_cast<int>(GetPrivateProfileIntA(kind, kCountKey, 0, file));
  if (count <= 0) return true;
  if (count > kMaxPluginFileIds) count = kMaxPluginFileIds;
  PluginNameList* names = NewNameList(static_cast<uint32_t>(count));
  if (names == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, kPluginIdKeyFormat, i);
    TextBuffer id;
    if (!QueryIniText(file, kind, key, id) || id[0] == 0 || IsPluginIdListed(id, registryNames)) continue;
    if (!AppendName(names, id)) {
      FreePluginNameList(names);
      return false;
    }
  }
  *out = KeepIfAny(names);
  return true;
}

// Makes room for `more` entries after the list's count: false when memory
// runs out (the list is left as it was).
bool GrowEntries(PluginList* list, uint32_t more) {
  uint64_t slots = static_cast<uint64_t>(list->count) + more;
  if (slots > UINT32_MAX / sizeof(PluginEntry*)) return false;
  auto* grown = static_cast<PluginEntry**>(AllocZero(static_cast<size_t>(slots) * sizeof(PluginEntry*)));
  if (grown == nullptr) return false;
  if (list->entries != nullptr) std::memcpy(grown, list->entries, list->count * sizeof(PluginEntry*));
  FreeMem(list->entries);
  list->entries = grown;
  return true;
}

void FreeEntry(PluginEntry* entry) {
  if (entry == nullptr) return;
  FreeMem(entry->id);
  FreeMem(entry->name);
  FreeMem(entry->installPath);
  FreeMem(entry);
}

// A new zero-filled entry holding a copy of the ID; null when memory runs
// out.
PluginEntry* NewEntry(const char* id) {
  auto* entry = static_cast<PluginEntry*>(AllocZero(sizeof(PluginEntry)));
  if (entry == nullptr) return nullptr;
  ClearPluginEntry(entry);
  if (!DuplicateText(id, &entry->id)) {
    FreeMem(entry);
    return nullptr;
  }
  return entry;
}

// The entry of the ID's registry key, or *out null when the key cannot be
// opened: false when memory runs out.
bool ReadRegistryEntry(const char* kind, const char* id, PluginEntry** out) {
  *out = nullptr;
  std::string path = std::string(kPluginRegistryRoot) + "\\" + kind + "\\" + id;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
  PluginEntry* entry = NewEntry(id);
  bool ok = entry != nullptr;
  TextBuffer text;
  if (ok && QueryRegistryText(key, kNameValue, text)) ok = DuplicateText(text, &entry->name);
  if (ok && QueryRegistryText(key, kInstallPathValue, text)) ok = DuplicateText(text, &entry->installPath);
  if (ok) {
    entry->forceRaw = QueryRegistryNumber(key, kForceRawValue);
    entry->perPrinter = QueryRegistryNumber(key, kPerPrinterValue);
    *out = entry;
  } else {
    FreeEntry(entry);
  }
  RegCloseKey(key);
  return ok;
}

// The entry of the ID's section of the file: null when memory runs out.
PluginEntry* ReadIniEntry(const char* file, const char* folder, const char* id) {
  PluginEntry* entry = NewEntry(id);
  if (entry == nullptr) return nullptr;
  TextBuffer text;
  bool ok = true;
  if (QueryIniText(file, id, kNameValue, text)) ok = DuplicateText(text, &entry->name);
  if (ok) ok = BuildInstallPath(file, id, folder, &entry->installPath);
  if (!ok) {
    FreeEntry(entry);
    return nullptr;
  }
  entry->forceRaw = GetPrivateProfileIntA(id, kForceRawValue, 0, file);
  entry->perPrinter = GetPrivateProfileIntA(id, kPerPrinterValue, 0, file);
  return entry;
}

}  // namespace

PluginList* ReadPluginList(const char* kind, const char* folder) {
  if (kind == nullptr || folder == nullptr) return nullptr;
  std::string key = std::string(kPluginRegistryRoot) + "\\" + kind;
  // Without a folder the plug-in file cannot be placed: only the registry
  // lists plug-ins then.
  std::string file = folder[0] != 0 ? std::string(folder) + "\\" + kPluginFileName : std::string();
  PluginNameList* registryNames = nullptr;
  PluginNameList* fileNames = nullptr;
  bool ok = ReadRegistryNames(HKEY_LOCAL_MACHINE, key.c_str(), &registryNames);
  if (ok && !file.empty()) ok = ReadIniNames(file.c_str(), kind, registryNames, &fileNames);
  PluginList* list = nullptr;
  if (ok && (registryNames != nullptr || fileNames != nullptr)) {
    list = static_cast<PluginList*>(AllocZero(sizeof(PluginList)));
    ok = list != nullptr;
  }
  if (ok && registryNames != nullptr) ok = ReadPluginRegistryEntries(list, kind, registryNames) == 1;
  if (ok && fileNames != nullptr) ok = ReadPluginIniEntries(list, file.c_str(), folder, fileNames) == 1;
  FreePluginNameList(registryNames);
  FreePluginNameList(fileNames);
  if (!ok) {
    FreePluginList(list);
    return nullptr;
  }
  return list;
}

PluginNameList* ReadPluginRegistryList(HKEY root, const char* keyPath) {
  if (keyPath == nullptr) return nullptr;
  PluginNameList* names = nullptr;
  return ReadRegistryNames(root, keyPath, &names) ? names : nullptr;
}

int ReadPluginRegistryEntries(PluginList* list, const char* kind, const PluginNameList* names) {
  if (list == nullptr || kind == nullptr || names == nullptr || names->count == 0) return 0;
  if (!GrowEntries(list, names->count)) return 0;
  for (uint32_t i = 0; i < names->count; ++i) {
    PluginEntry* entry = nullptr;
    if (!ReadRegistryEntry(kind, names->names[i], &entry)) return 0;
    if (entry != nullptr) list->entries[list->count++] = entry;
  }
  return 1;
}

PluginNameList* ReadPluginIniList(const char* file, const char* kind, const PluginNameList* registryNames) {
  if (file == nullptr || kind == nullptr) return nullptr;
  PluginNameList* names = nullptr;
  return ReadIniNames(file, kind, registryNames, &names) ? names : nullptr;
}

int ReadPluginIniEntries(PluginList* list, const char* file, const char* folder, const PluginNameList* names) {
  if (list == nullptr || file == nullptr || folder == nullptr || names == nullptr || names->count == 0) return 0;
  if (!GrowEntries(list, names->count)) return 0;
  for (uint32_t i = 0; i < names->count; ++i) {
    PluginEntry* entry = ReadIniEntry(file, folder, names->names[i]);
    if (entry == nullptr) return 0;
    list->entries[list->count++] = entry;
  }
  return 1;
}

int IsPluginIdListed(const char* id, const PluginNameList* names) {
  if (id == nullptr || names == nullptr) return 0;
  for (uint32_t i = 0; i < names->count; ++i) {
    if (lstrcmpiA(id, names->names[i]) == 0) return 1;
  }
  return 0;
}

char* ReadRegistryStringA(HKEY key, const char* valueName) {
  TextBuffer text;
  char* copy = nullptr;
  if (!QueryRegistryText(key, valueName, text)) return nullptr;
  DuplicateText(text, &copy);
  return copy;
}

char* ReadIniStringA(const char* file, const char* section, const char* key) {
  if (file == nullptr || section == nullptr || key == nullptr) return nullptr;
  TextBuffer text;
  char* copy = nullptr;
  if (!QueryIniText(file, section, key, text)) return nullptr;
  DuplicateText(text, &copy);
  return copy;
}

char* ReadPluginInstallPath(const char* file, const char* section, const char* folder) {
  if (file == nullptr || section == nullptr || folder == nullptr) return nullptr;
  char* path = nullptr;
  BuildInstallPath(file, section, folder, &path);
  return path;
}

void ClearPluginEntry(PluginEntry* entry) {
  if (entry != nullptr) std::memset(entry, 0, sizeof *entry);
}

int FreePluginList(PluginList* list) {
  if (list == nullptr) return 1;
  for (uint32_t i = 0; i < list->count; ++i) FreeEntry(list->entries[i]);
  FreeMem(list->entries);
  FreeMem(list);
  return 1;
}

int FreePluginNameList(PluginNameList* names) {
  if (names == nullptr) return 1;
  for (uint32_t i = 0; i < names->count; ++i) FreeMem(names->names[i]);
  FreeMem(names->names);
  FreeMem(names);
  return 1;
}

int FreeBlockIfSet(void* block) {
  FreeMem(block);
  return 1;
}

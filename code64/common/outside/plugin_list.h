// The lists of plug-ins registered for the driver under a kind: the
// registry's (HKLM "Software\ZANTO\TplxPlugins\<kind>", one subkey per ID)
// and the plug-in file's (TPLXPLUG.ini of the plug-in folder), merged into
// one list: the registry's entries first, in its enumeration order, then
// the file's in PluginID order, an ID given by both listed once with the
// registry's values. Names, paths and values are 8-bit texts.
#pragma once

#include <cstdint>

#include "win/registry.h"
#include "win/types.h"

// One plug-in of a list. Every string is a block of its own (FreeMem); the
// name and the install path may be null.
struct PluginEntry {
  char* id;
  char* name;
  char* installPath;
  uint32_t forceRaw;
  uint32_t perPrinter;
};

// `count` entries in the first slots of `entries`.
struct PluginList {
  uint32_t count;
  PluginEntry** entries;
};

// `count` IDs in the first slots of `names`.
struct PluginNameList {
  uint32_t count;
  char** names;
};

// The key that holds one subkey per kind.
constexpr char kPluginRegistryRoot[] = "Software\\ZANTO\\TplxPlugins";
constexpr char kPluginFileName[] = "TPLXPLUG.ini";
// Buffers of the plug-ins' texts, and the longest text kept in them.
constexpr uint32_t kPluginTextBytes = 252;
constexpr uint32_t kPluginTextMaxChars = 250;
// The most PluginID keys read from one section of the plug-in file,
// whatever its "Count" claims.
constexpr int kMaxPluginFileIds = 1024;

// The merged list of the kind for the plug-in folder (no trailing
// backslash; an empty folder has no plug-in file): null when neither
// source lists a plug-in, an argument is null or memory runs out. The
// caller frees it with FreePluginList.
PluginList* ReadPluginList(const char* kind, const char* folder);
// The subkey names (at most 250 characters each) of the key, opened for
// reading, in the registry's enumeration order; null when the key cannot
// be opened or has none, or memory runs out. Freed with
// FreePluginNameList.
PluginNameList* ReadPluginRegistryList(HKEY root, const char* keyPath);
// Appends one entry per name whose key under the kind opens: 1, or 0 when
// an argument is missing, the names are empty or memory runs out.
int ReadPluginRegistryEntries(PluginList* list, const char* kind, const PluginNameList* names);
// The IDs (1 to 250 characters) of the file's section of the kind that
// the registry names do not hold, ignoring case; null when none or memory
// runs out.
PluginNameList* ReadPluginIniList(const char* file, const char* kind, const PluginNameList* registryNames);
// Appends one entry per name from its section of the file: 1, or 0 when
// an argument is missing, the names are empty or memory runs out.
int ReadPluginIniEntries(PluginList* list, const char* file, const char* folder, const PluginNameList* names);
// 1 when the ID equals one of the names, ignoring case; 0 otherwise.
int IsPluginIdListed(const char* id, const PluginNameList* names);

// A new string with the string value of an open key; null when it is
// missing, not a string, 252 bytes or longer, or memory runs out.
char* ReadRegistryStringA(HKEY key, const char* valueName);
// A new string with the key of the file's section: empty when missing,
// null when longer than 250 characters or memory runs out.
char* ReadIniStringA(const char* file, const char* section, const char* key);
// A new string: the folder, a backslash and the section's "InstallPath";
// null when that value is missing, empty or longer than 250 characters,
// or memory runs out.
char* ReadPluginInstallPath(const char* file, const char* section, const char* folder);

// Zero-fills an entry.
void ClearPluginEntry(PluginEntry* entry);
// Free a list with every entry and string, a name list with its names, a
// block; null is allowed. Each returns 1.
int FreePluginList(PluginList* list);
int FreePluginNameList(PluginNameList* names);
int FreeBlockIfSet(void* block);

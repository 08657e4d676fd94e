// The printer's preset list.
#include "admin/preset_list.h"

#include <string>

#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "modules/preset_cache.h"

void AddPresetListEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* comment) {
  if (context == nullptr) return;
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  int n = ReadIniInt(section, u"Count", 0, file);
  if (n < 0) n = 0;
  WCHAR key[kPresetKeyChars];
  WriteIniString(section, FormatPresetKey(key, n, 0), path != nullptr ? path : u"", file);
  WriteIniString(section, FormatPresetKey(key, n, 1), name != nullptr ? name : u"", file);
  WriteIniString(section, FormatPresetKey(key, n, 2), comment != nullptr ? comment : u"", file);
  std::u16string count;
  for (char c : std::to_string(n + 1)) count.push_back(static_cast<WCHAR>(c));
  WriteIniString(section, u"Count", count.c_str(), file);
  ManagePresetCache(context, nullptr, kPresetCacheFree);
}

void ClearPresetList(SettingsContext* context) {
  if (context == nullptr) return;
  WriteIniString(GetPresetSectionName(context), u"Count", u"0", GetSettingsFilePath(context));
  ManagePresetCache(context, nullptr, kPresetCacheFree);
}

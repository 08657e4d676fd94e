// Custom settings looked up by name in the printer's list of the model
// settings file.
#include "ui64/features/custom_settings.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include "files/settings_lists.h"
#include "modules/preset_cache.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/sheet/dialog_procs.h"
#include "win/user.h"

namespace {


// Characters of a custom setting's name as the list stores it.
constexpr uint32_t kPresetNameChars = 1025;

WCHAR* NameAt(WCHAR* names, int n) { return names + static_cast<size_t>(n) * kPresetNameChars; }

// The names of the stored custom settings, in list order (at most the
// sixteen slots), each in kPresetNameChars of one block. Null when memory
// runs out; `count` gets the number read.
std::unique_ptr<WCHAR[]> ReadPresetNames(SettingsContext* context, int* count) {
  *count = 0;
  int stored = std::clamp(ReadPresetCount(context), 0, kPresetCacheSlots);
  std::unique_ptr<WCHAR[]> names(new (std::nothrow) WCHAR[static_cast<size_t>(kPresetCacheSlots) * kPresetNameChars]);
  if (names == nullptr) return nullptr;
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  WCHAR key[kListNameChars];
  for (int n = 0; n < stored; ++n) {
    WCHAR* name = NameAt(names.get(), n);
    name[0] = 0;
    ReadIniString(section, FormatPresetKey(key, n, 1), u"", name, kPresetNameChars, file);
  }
  *count = stored;
  return names;
}

}  // namespace

int FindPresetByName(SettingsContext* context, const WCHAR* name, int preferred) {
  if (context == nullptr || name == nullptr) return -1;
  int count = 0;
  std::unique_ptr<WCHAR[]> names = ReadPresetNames(context, &count);
  int found = -1;
  for (int n = 0; n < count; ++n) {
    if (std::u16string_view(NameAt(names.get(), n)) != name) continue;
    if (n == preferred) return n;
    if (found < 0) found = n;
  }
  return found;
}

int PostPresetSelection(SettingsContext* context, HWND window) {
  if (context == nullptr) return -1;
  int count = 0;
  std::unique_ptr<WCHAR[]> names = ReadPresetNames(context, &count);
  for (int a = 0; a < count; ++a) {
    for (int b = a + 1; b < count; ++b) {
      if (std::u16string_view(NameAt(names.get(), a)) != NameAt(names.get(), b)) continue;
      PostMessageW(window, UM_PRESETSELECTED, static_cast<WPARAM>(b), 0);
      return b;
    }
  }
  return -1;
}

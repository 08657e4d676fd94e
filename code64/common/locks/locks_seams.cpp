// Least behaviour of the operations whose own modules come later.
#include "locks/locks_seams.h"

#include <cstdio>

#include "files/file_paths.h"
#include "files/ini_access.h"
#include "files/settings_lists.h"
#include "items/item_table.h"

// Example: id 609 falls in 608 to 610, so the answer is 0; id 611 gives 1.
int IsNotPasswordItem(const SettingItem* row) {
  if (row == nullptr) return 0;
  uint16_t id = row->id;
  bool password = id == 0 || id == 207 || id == 208 || (id >= 608 && id <= 610) || (id >= 681 && id <= 683) ||
                  id == 1146 || id == 1147;
  return password ? 0 : 1;
}

int IsNotAuthenticationCheckItem(const SettingItem* row) {
  if (row == nullptr) return 0;
  uint16_t id = row->id;
  bool check = id == 0 || (id >= 1143 && id <= 1145) || id == 1148;
  return check ? 0 : 1;
}

// Returns 0 for a null context; otherwise the key from the preset section of the settings file,
// defaulting to 0.
int ReadQualityCount(SettingsContext* context) {
  if (context == nullptr) return 0;
  return ReadIniInt(GetPresetSectionName(context), u"QualityCount", 0, GetSettingsFilePath(context));
}

// Each narrow character is widened one by one; n = 12 gives "QualityList12" plus its terminator.
WCHAR* FormatQualityKey(WCHAR* buffer, int n) {
  if (buffer == nullptr) return nullptr;
  char ansi[32];
  std::snprintf(ansi, sizeof ansi, "QualityList%d", n);
  int i = 0;
  for (; ansi[i] != 0; ++i) buffer[i] = static_cast<WCHAR>(ansi[i]);
  buffer[i] = 0;
  return buffer;
}

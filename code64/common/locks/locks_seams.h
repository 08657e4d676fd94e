// Operations that the administrator locks and the lock module call and
// whose own modules come later (the item filters of the settings files,
// the quality list kept in the settings file). Each has its real
// declaration and the least behaviour its callers need until its module
// replaces it.
#pragma once

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// ---- Item filters of the settings files.

// 1 for every item but the passwords (ids 0, 207, 208, 608 to 610, 681 to
// 683, 1146, 1147); 0 for those and for a missing row. The seam answers by
// that id list already, since the locked default image must never carry a
// password.
int IsNotPasswordItem(const SettingItem* row);
// 1 for every item but the authentication checks (ids 0, 1143 to 1145,
// 1148); 0 for those and for a missing row. By the id list, as above.
int IsNotAuthenticationCheckItem(const SettingItem* row);

// ---- The quality list of the settings file.

// "QualityCount" of the printer's section of the model settings file. For
// now the key is read as it stands (default 0).
int ReadQualityCount(SettingsContext* context);
// Formats "QualityList%d" with n into `buffer` (at least 32 characters);
// returns the buffer.
WCHAR* FormatQualityKey(WCHAR* buffer, int n);

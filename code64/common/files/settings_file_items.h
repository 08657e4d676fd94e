// One setting item in a settings file: its value written as a key line of
// the section ("%d", "%u", 0/1 for a bit, the text) and read back from the
// section text or the file, and the item filters of the file kinds.
#pragma once

#include <cstdint>

#include "win/types.h"

class IniKeyBatch;
struct IniSectionText;
struct SettingItem;
struct SettingsContext;

// Characters of the section and key buffers of the settings-file code.
constexpr uint32_t kSettingsNameChars = 261;
// Characters a decimal value is read from.
constexpr uint32_t kIniDecimalChars = 15;

// A section text being written and the offset of its end; or, with no
// text, a batch of key writes to the row's section of the file.
struct IniOutput {
  IniSectionText* text;
  uint32_t* offset;
  IniKeyBatch* batch = nullptr;
};

// Brings a resolution-lock value (item 10442) read from a file or the
// printer data to its id (LockedResolutionIdOf); other rows are left alone.
void UpgradeLockedResolutionItem(SettingsContext* context, SettingItem* row);

// The decimal value of a file's text: at most 15 characters as leading
// blanks, an optional sign and the digits up to the first other character;
// 0 when there are no digits.
int32_t ParseIniDecimal(const WCHAR* text);

// Reads the item under the section and key its row names (section null:
// the printer name) from `sectionStart` (with the running offset `hint`)
// or, without one, from the file, and stores it cut to the item's size.
// 1 when a value was stored; 0 when the key is absent or empty (the item
// unchanged). A row without a key, or a path without a drive letter, does
// nothing and answers 1.
int ReadItemFromIni(SettingsContext* context, SettingItem* row, const WCHAR* path, const char* sectionStart,
                    uint32_t* hint);
// The section of the settings file an item's key goes under: its row's
// own, else the printer name.
const WCHAR* ItemSection(SettingsContext* context, const SettingItem* row);
// Writes the item's key line: appended to `output` when given, else into
// the file under the row's section (null: the printer name), through the
// output's batch when it has one (whose section must be the row's). 1 when
// written (or gathered); 0 when the write or the append fails. A row
// without a key, or a path without a drive letter, does nothing and
// answers 1.
int WriteItemToIniFile(HANDLE printer, SettingsContext* context, SettingItem* row, const WCHAR* path,
                       const IniOutput* output);

// ---- Item filters of the file kinds; each answers false for a null row.

bool IsItemSavedInFiles(const SettingItem* row);
bool IsItemSavedInPresets(const SettingItem* row);
// Ids 10001-10442 outside named value list 5.
bool IsSavedExtensionItem(const SettingItem* row);
// Ids 1538-1586 when the model has custom media.
bool IsOptionalMediaItem(const SettingsContext* context, const SettingItem* row);
// The items a bidirectional-communication cache file (transfer flag 0x100)
// carries, and the one place that says so: the device answers 10012-10109,
// 10111-10272, 10274, 10276-10280, 10285-10288, 10290-10353 and 10434, and
// the optional media items. The cache lies in a folder every user can
// write, so no other extension item (locks, logging, user codes) travels
// in it. The id form answers the same for the item with that id.
bool IsCacheFileItem(const SettingsContext* context, const SettingItem* row);
bool IsCacheFileItemId(const SettingsContext* context, uint16_t id);
bool IsNotAuthenticationCheckItem(const SettingItem* row);
bool IsNotNotificationSupportItem(const SettingItem* row);
bool IsNotNotificationItem(const SettingItem* row);
bool IsNotLockInfoItem(const SettingItem* row);
// False for the job, stored, print-and-save and authentication passwords:
// no settings file ever carries them.
bool IsNotPasswordItem(const SettingItem* row);
// 1 for the texts a settings file may set to empty (524
// xdmCopyProtectChar, 1142 wdmAuthenticationUserName), else 0.
int IsFreeTextItem(uint16_t id);
// Ids 0, 10386, 10418-10433 and 10442 (false for a null row).
bool IsLockRangeId(uint16_t id);
bool IsLockRangeItem(const SettingItem* row);

// 1 when the model has custom media (model function 12 and model flag 1).
int HasCustomMedia(const SettingsContext* context);

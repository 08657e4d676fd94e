// Operations that the settings files and the stored items call and whose
// own modules come later: the lists kept in the settings file, the
// migration and locale of shipped files, the user functions of the
// administrator locks, the server accessor of printer data and the
// bidirectional flag. Each has its real declaration and the least
// behaviour its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// ---- Section names of the language-code sections.

// The section of stamps and shipped files: the two-letter language code
// of item 169. For now that code as a static text.
const WCHAR* GetStampSectionName(SettingsContext* context);
// The section of preset (ksd) files: the same code. For now as above.
const WCHAR* GetKsdSectionName(SettingsContext* context);

// ---- Lists kept in the settings file.

// Each does nothing for now and answers 0 ("not done").
int SaveFreeSizeEntry(SettingsContext* context, int slot);
int StoreFreeSizeFromEditItems(SettingsContext* context, int slot);
int StoreFreeSizeFromSourceEditItems(SettingsContext* context, int slot);
int CopyFreeSizeToEditItems(SettingsContext* context, int slot);
int SaveStampEntry(SettingsContext* context, int n);
int SaveQualityByIndex(SettingsContext* context, int n);
int LoadSourceFreeSizeEntry(SettingsContext* context, int slot);
int LoadQualityByIndex(SettingsContext* context, int n);

// ---- Shipped files and locale.

// Renews `target` from `source` under the transfer flags. For now nothing
// is copied.
void MigrateSettingsFile(const WCHAR* target, const WCHAR* source, uint32_t flags, SettingsContext* context);
// Fills the locale fields and item 172. For now nothing is filled.
void SetLocaleDefaults(SettingsContext* context);

// ---- User functions of the administrator locks.

// Fills items 1201-1216 from the user information file. For now nothing.
void ReadUserInfoFile(SettingsContext* context);
// Sets item 1202 from the driver-settings switch. For now nothing.
void ApplyDriverSettingsSwitch(SettingsContext* context);

// ---- Feature-module question.

// Offers a 64-bit answer word set to 1 to the feature modules with
// notification 12 and returns its low 32 bits afterwards.
uint32_t QueryHookFlag(SettingsContext* context);

// ---- Printer data of a served printer and the bidirectional flag.

// Reads one printer-data value of the print server through the caller's
// binding and stores it locally: 1 on success. For now it reads nothing:
// 0.
int ReadPrinterDataViaAccessor(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* buffer, DWORD size,
                               DWORD* needed, DWORD wantedType, void* accessor);
// Reads the printer's "BidiFlag" (4 bytes) and writes it back unchanged:
// 1 when both succeed, so the caller knows printer data can be written.
int RewriteBidiFlag(SettingsContext* context);

// Operations that the presets, the conditions and the migration of shipped
// settings files call and whose own modules come later (settings files,
// the lists kept in the settings file). Each has its real declaration and
// the least behaviour its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Writes the context's settings into the settings file under the transfer
// flags: 1 on success. For now nothing is written: 0.
int SaveSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
// 1 when the settings file's header lets it be read under the flags (or
// after writing the header), 0 when it does not match. For now every
// header matches: 1.
int CheckSettingFileHeader(const WCHAR* path, const WCHAR* section, uint32_t flags, uint32_t reserved,
                           SettingsContext* context, const WCHAR* sectionText, WCHAR* outputText,
                           uint32_t* textOffset, int sameMajor);
// The section of stamps and shipped presets: the language code, copied
// into the work area. For now the help file's language code.
const WCHAR* GetStampSectionName(SettingsContext* context);

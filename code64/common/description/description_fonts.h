// The description's font lists as rows for the rest of the driver: the
// device fonts, the font cartridges and the TrueType substitution table,
// with their 8-bit names converted to wide names of at most 31
// characters.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Characters a font-name buffer holds, the terminator included.
constexpr int kFontNameChars = 32;

// A font row (68 bytes): the font id and its name.
struct FontRow {
  int32_t id;
  WCHAR name[kFontNameChars];
};
static_assert(sizeof(FontRow) == 68);

// A substitution row (128 bytes): a font and the font that replaces it.
struct FontSubstitutionRow {
  WCHAR first[kFontNameChars];
  WCHAR second[kFontNameChars];
};
static_assert(sizeof(FontSubstitutionRow) == 128);

// A new array of one row per "DeviceFonts" ("FontCartridge") entry, which
// the caller frees with FreeMem; `count` gets that list's count. Null for
// an empty list or a failed allocation (count 0), and without a
// description (count untouched).
FontRow* ListDeviceFonts(SettingsContext* context, int32_t* count);
FontRow* ListFontCartridges(SettingsContext* context, int32_t* count);
// A new array of the substitution rows of the first option with pairs of
// the first "FontTbl" node, which the caller frees with FreeMem; `count`
// gets their number. Null, count untouched, without such a node or option
// or when the allocation fails.
FontSubstitutionRow* ListFontTableEntries(SettingsContext* context, int32_t* count);

// The default user-interface font name, given to the font-name items when
// the default settings are built.
#pragma once

#include "description/description_fonts.h"
#include "win/types.h"

struct SettingsContext;

// Copies the default UI font name into `buffer` (kFontNameChars
// characters): the Japanese UI font when the UI resource DLL is the
// Japanese one, else "Arial". A null buffer is ignored.
void GetDefaultFontName(SettingsContext* context, WCHAR* buffer);

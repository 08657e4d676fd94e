// Printer names as the exports receive them: 8-bit texts in the ANSI code
// page, turned into wide names that a longer name never fits by cutting.
#pragma once

#include "win/types.h"

// Converts `name` into `buffer` of maxChars + 1 characters: true, or false
// (buffer empty) for a null or empty name, one of more than `maxChars`
// characters or one that does not convert.
bool PrinterNameToWide(const char* name, WCHAR* buffer, int maxChars);

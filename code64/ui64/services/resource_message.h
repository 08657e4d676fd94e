// The driver's own message formats ("%!" with a string id of a resource
// module) written into a caller's buffer of a fixed number of characters,
// the characters the whole text needs counted even when it does not fit.
#pragma once

#include <cstdint>

#include "win/types.h"

// Characters a "%!" string is loaded with at most.
constexpr int kResourceMessageStringChars = 256;

// Formats `format` into `buffer` of `capacity` characters (terminator
// included). Directives: "%!" the string of the next argument's id
// (uint32_t) from `module`; "%s" the next wide string (null: one blank);
// "%c" the next character (int, its low 16 bits); "%d", "%u", "%x", "%X"
// the next 32-bit value in decimal, unsigned, lower or upper hex; "%"
// before any other character that character ("%%" is "%"); a "%" at the
// end of the format ends it. Inserted texts are copied, never formatted.
// The text is cut at the buffer's last character and always terminated
// there; once it is full the formatting stops, unless `needed` is given:
// then it goes on counting, and `needed` gets the characters of the whole
// text with its terminator. Returns the characters written (without the
// terminator); 0 for a null format, buffer or a capacity below 1 (only the
// count is then made, when asked).
int FormatResourceMessage(HMODULE module, WCHAR* buffer, int capacity, int* needed, const WCHAR* format, ...);

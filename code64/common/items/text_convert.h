// Conversions between the 8-bit texts of the description and the settings
// image (ANSI code page, with double-byte characters) and wide texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// Converts `text` and its terminator into at most `size` characters of
// `buffer` (size 0 or less: the text's length plus one) and zeroes the
// buffer's last character. Returns the buffer; null when it is null.
WCHAR* AnsiToWide(WCHAR* buffer, const char* text, int size);
// Zero-fills `size` bytes of `buffer` (size 0 or less: the text's length
// in characters plus one) and converts `text` into it, cut so that the
// last byte stays zero. Returns the buffer; null when it is null.
char* WideToAnsi(char* buffer, const WCHAR* text, int size);

// Converts an 8-bit field of `fieldBytes` bytes, which need not hold a
// terminator, into `buffer` of at least `fieldBytes` characters: at most
// fieldBytes - 1 characters and a terminator. Never reads past the field.
WCHAR* AnsiFieldToWide(WCHAR* buffer, const char* field, size_t fieldBytes);
// Zero-fills the 8-bit field and stores `text` (up to its terminator) in
// it, at most `fieldBytes` bytes and never half a character: a text that
// fills the field has no terminator. Returns the field.
char* WideToAnsiField(char* field, const WCHAR* text, size_t fieldBytes);

// Copies a wide text into `out` of `chars` characters, cut to chars - 1
// characters and always terminated; a null text gives "". Nothing is
// written when `chars` is 0.
void CopyWideText(WCHAR* out, size_t chars, const WCHAR* text);

// The decimal text of `value`, a minus sign first when it is negative,
// into `out` of `chars` characters (21 hold every value), always
// terminated: what does not fit is cut from the end. Returns the
// characters written before the terminator; 0, writing nothing, when
// `chars` is 0.
size_t FormatDecimalW(WCHAR* out, size_t chars, int64_t value);

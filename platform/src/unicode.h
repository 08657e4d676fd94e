// UTF-16 / UTF-8 conversion and case folding used inside the stand-in.
#pragma once

#include <string>
#include <string_view>

namespace standin {

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);
// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
// Upper-case mapping of one UTF-16 unit as Windows compares names:
// ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and fullwidth Latin.
char16_t FoldUpper(char16_t c);
char16_t FoldLower(char16_t c);
// Case-insensitive equality of two UTF-16 texts.
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
// Case-insensitive equality of two UTF-8 texts (compared as UTF-16).
bool EqualNoCaseUtf8(std::string_view a, std::string_view b);
// Length of a null-terminated UTF-16 text.
size_t Length16(const char16_t* s);

}  // namespace standin

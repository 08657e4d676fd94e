// Whether a path or a name a person chose can be kept in the lists of the
// model settings file (the custom settings) and read back as it is: the
// file holds its values in the machine's ANSI code page, and the lists'
// readers take a path into kPathChars characters. A path or name that
// fails would read back as another one: an entry that names no file, or a
// name shared with another entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "win/types.h"

// The refusals of a path the lists cannot keep, each shown with the path:
// longer than the lists' readers take; characters the code page lacks.
constexpr uint16_t kMessageListPathTooLong = 10038;
constexpr uint16_t kMessageListPathCharacters = 10039;

// Whether `text`, written in the machine's ANSI code page (CP_ACP) and read
// back, is `text` again: every character held, none replaced by a default
// or a look-alike. True for the empty text; false when memory runs out.
bool StoresExactly(std::u16string_view text);

// Whether the lists can keep `path`: 0 when it has at most kPathChars - 1
// characters and StoresExactly holds; else the message that says why not
// (kMessageListPathTooLong, kMessageListPathCharacters). 0 for a null or
// empty path, which the callers refuse by their own rules.
uint16_t CheckListPath(const WCHAR* path);

// Parts of file names and paths: the file-name part, its extension and
// base name, the short-extension test, extension replacement and the
// absolute-path test. Plain functions on wide strings; none allocates.
#pragma once

#include <cstdint>
#include <string_view>

#include "win/types.h"

// True when `text` starts with `prefix`, ASCII letters compared without
// case (the macros at the start of a path).
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);

// Characters of every path buffer of the library, terminator included.
constexpr uint32_t kPathChars = MAX_PATH;

// The part of the path after its last backslash; the path itself when it
// has none or is empty; null for null.
const WCHAR* FindFileName(const WCHAR* path);
// In the file-name part, the characters after the last dot and their
// count in *length; the file-name part with 0 when it has no dot; the path
// with 0 when the file-name part is empty; null (and 0) for null.
const WCHAR* FindFileExtension(const WCHAR* path, uint32_t* length);
// The file-name part with the number of its characters before the first
// dot (its whole length without a dot); the path with 0 when the file-name
// part is empty; null (and 0) for null.
const WCHAR* FindFileBaseName(const WCHAR* path, uint32_t* length);
// True when the file name has at least one character before its first dot
// and 1 to 3 characters after its last dot.
bool HasShortExtension(const WCHAR* name);
// Copies the name into `out` (kPathChars characters) with its extension
// replaced by `extension`, the dot kept; a file name without a dot gets a
// dot and the extension appended. False, with `out` empty, for a null or
// empty name, an empty file-name part or a result that would not fit.
bool ReplaceFileExtension(WCHAR* out, const WCHAR* name, const WCHAR* extension);
// ReplaceFileExtension with "ksd" and "ksq".
bool ChangeExtensionToKsd(WCHAR* out, const WCHAR* name);
bool ChangeExtensionToKsq(WCHAR* out, const WCHAR* name);
// True when the second and third characters are a colon and a backslash,
// or the first two are backslashes (a network path).
bool IsAbsolutePath(const WCHAR* path);
// Copies `text` into `out` of `size` characters (the two may overlap);
// false, with `out` empty when it has room for that, for a null text or a
// text that would not fit.
bool CopyPathText(WCHAR* out, uint32_t size, const WCHAR* text);
// Appends `text` to the path in `out` of `size` characters; false, with
// `out` emptied, when the result would not fit or an argument is null.
bool AppendPathText(WCHAR* out, uint32_t size, const WCHAR* text);
// True when the second character is a colon: the form that settings-file
// operations demand.
bool HasDriveLetter(const WCHAR* path);

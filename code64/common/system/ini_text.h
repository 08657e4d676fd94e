// Settings files read as text: the whole file in memory as 8-bit text
// (ANSI, DBCS lead bytes kept), its sections found by name and its keys
// looked up with a moving hint, so that reading a section's keys in file
// order scans the text once. A section starts at a line that begins with
// "[", the name (compared without case) and "]"; a key line is the key at
// the very start of the line directly followed by "=". Blanks are never
// skipped. Section names are looked for in their normalised form
// (brackets replaced by commas, as the ini wrappers write them).
#pragma once

#include <cstdint>

#include "win/types.h"

// Bytes of a section name or key converted to ANSI.
constexpr uint32_t kIniTextNameBytes = 522;

// What reading a settings file whole came to.
enum class IniFileRead {
  kRead,       // the text and its length were given
  kMissing,    // there is no such file (nothing was created)
  kNotOpened,  // the file is there but could not be opened
  kFailed,     // too large, no memory or a short read
};

// Opens an existing file for reading (a missing one is not created) and
// reads it whole into a new zero-filled block of its size plus
// one byte, which the caller frees with FreeIniText.
IniFileRead ReadIniFileWhole(const WCHAR* path, char** text, uint32_t* length);
// The text of ReadIniFileWhole, or null when it was not read.
char* ReadIniFileText(const WCHAR* path);
// ReadIniFileText of a path with a drive letter; null for any other path.
char* LoadIniText(const WCHAR* path);
// Frees a loaded text (null is ignored); returns 1.
int FreeIniText(char* text);

// The start of the line after the section's header line, or null.
const char* FindIniTextSection(const WCHAR* section, const char* text);
// Compares the ANSI section name with the name at the cursor (just after
// "[") and the "]" after it; on a match advances the cursor past the "]".
bool MatchIniTextSection(const char* section, const char** cursor);
// Looks the key up in the section from `sectionStart` + *hint, line by
// line, wrapping once to the section start; copies the value (at most
// size - 1 characters) into `buffer`, moves the hint to the line after it
// and returns the bytes copied. Not found, or a null section start: the
// default (cut to size - 1 characters) and its length; a null section
// start also sets the hint to 0. The hint must be 0 or come from an
// earlier lookup in the same section.
uint32_t ReadIniTextString(const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer, uint32_t size,
                           const char* sectionStart, uint32_t* hint);
// The default of a string read in a zero-filled buffer of `size`
// characters, cut to size - 1 characters; its length.
uint32_t CopyIniDefault(const WCHAR* defaultValue, WCHAR* buffer, uint32_t size);
// ReadIniTextString into 11 characters; the value as an integer when at
// least one character was read, else the default.
int ReadIniTextInt(const WCHAR* key, int defaultValue, const char* sectionStart, uint32_t* hint);
// Compares the ANSI key with the key at the cursor (case ignored) and the
// "=" directly after it; on a match advances the cursor past the "=".
bool MatchIniTextKey(const char* key, const char** cursor);
// Copies the text up to a CR, a LF, its end or size - 1 bytes into
// `buffer` and terminates it; returns the bytes copied.
uint32_t CopyIniTextValue(char* buffer, const char* text, uint32_t size);
// The position after the next "\n", or the end of the text.
const char* SkipIniTextLine(const char* text);
// The same, with the bytes passed in *count ("\n" included; at the end of
// the text one byte more for the terminator).
const char* SkipIniTextLineCounted(const char* text, uint32_t* count);
// In a text of `length` bytes (which may hold zero bytes), the start of
// the section's header line and in *span the section's length (header and
// every line up to the next line that begins with "[" or the end); null
// when the section is absent.
const char* FindIniTextSectionSpan(const WCHAR* section, const char* text, uint32_t length, uint32_t* span);

// The normalised section name in ANSI, zero-filled, in `out` of
// kIniTextNameBytes bytes: false (and `out` empty) for a null name or one
// longer than the ini wrappers accept (kIniSectionChars).
bool SectionNameToAnsi(char* out, const WCHAR* section);

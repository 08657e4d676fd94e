// Key lines merged into one section of a settings-file text in one pass:
// the text that writing the keys one by one with the profile functions
// would leave. The text is read as they read it: a UTF-16LE text after
// FF FE, a UTF-8 text after EF BB BF, else ANSI text of the machine's code
// page, each line decoded on its own. A key the section holds keeps its
// line (and the spelling of its name there) with the new value; a key it
// lacks goes after the section's last line that is not blank, in the
// order given; every other line, comments and blank lines included, keeps
// its bytes, and every line ends in CR LF, as the profile functions'
// rewrite leaves a file. New and changed lines are written in the text's
// own encoding (after its byte-order mark). When every key already holds
// its value the text is left as it is, as those writes leave it. A text
// without the section gets it at its end, after a blank line when its
// last line is not blank.
//
// Sections and keys are found as the profile functions find them, in the
// decoded text: a header is a line that, after blanks, begins with "[" and
// has a "]" after it (the name runs to the last one, blanks around it
// ignored, whatever follows it too); the first section of the name counts,
// its keys are its lines that are not blank and do not begin with ";", the
// name before the first "=" with its blanks ignored, case ignored. A text
// holding a zero character is not merged.
#pragma once

#include <cstdint>

#include "win/types.h"

// One key to put: its name without blanks at its ends and its value.
struct IniKeyLine {
  const WCHAR* key;
  uint32_t keyLength;
  const WCHAR* value;
  uint32_t valueLength;
};

// What MergeIniKeyLines came to.
enum class IniKeyMerge {
  kMerged,        // *merged holds the new text
  kUnchanged,     // every key holds its value already: nothing to write
  kNotMergeable,  // the text, a name or memory does not allow the merge
};

// One section's keys for MergeIniKeySections.
struct IniSectionKeys {
  const WCHAR* section;  // without brackets, NUL-terminated
  const IniKeyLine* keys;
  uint32_t count;
};

// Merges the keys of each section (no section named twice, no key twice
// in a section) into the text of `length` bytes in one pass: the text
// that merging the sections one after another leaves, those the text
// lacks added at its end in the order given. On kMerged, *merged is a new
// block of *mergedLength bytes and a terminator that the caller frees
// with FreeMem; otherwise it is null. A section named twice is
// kNotMergeable: merge such sections one call each.
IniKeyMerge MergeIniKeySections(const char* text, uint32_t length, const IniSectionKeys* sections, uint32_t count,
                                char** merged, uint32_t* mergedLength);
// Merges the `count` keys (no name twice) into the section `section`
// (without brackets) of the text of `length` bytes. On kMerged, *merged
// is a new block of *mergedLength bytes and a terminator that the caller
// frees with FreeMem; otherwise it is null.
IniKeyMerge MergeIniKeyLines(const char* text, uint32_t length, const WCHAR* section, const IniKeyLine* keys,
                             uint32_t count, char** merged, uint32_t* mergedLength);

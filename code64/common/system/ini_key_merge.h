// Key lines merged into one section of a settings-file text (8-bit ANSI,
// as the ini wrappers write it) in one pass: the text that writing the
// keys one by one with the profile functions would leave. A key the
// section holds keeps its line (and the spelling of its name there) with
// the new value; a key it lacks goes after the section's last line that
// is not blank, in the order given; every other line, comments and blank
// lines included, keeps its bytes, and every line ends in CR LF, as the
// profile functions' rewrite leaves a file. When every key already holds
// its value the text is left as it is, as those writes leave it. A text
// without the section gets it at its end, after a blank line when its
// last line is not blank.
//
// Sections and keys are found as the profile functions find them: a
// header is a line that, after blanks, begins with "[" and has a "]"
// after it (the name runs to the last one, blanks around it ignored); the
// first section of the name counts, its keys are its lines that are not
// blank and do not begin with ";", the name before the first "=" with
// its blanks ignored, case ignored. A text whose reading in bytes could
// differ from theirs (a byte-order mark, a zero byte, a double-byte
// character on a line that opens with "[", a name with bytes past ASCII
// where one of the keys has its length) is not merged.
#pragma once

#include <cstdint>

// One key to put: its name in ASCII without blanks at its ends and its
// value in ANSI. `exact` is false when the value's conversion to ANSI
// lost characters: the key is then written even over the same bytes.
struct IniKeyLine {
  const char* key;
  uint32_t keyLength;
  const char* value;
  uint32_t valueLength;
  bool exact;
};

// What MergeIniKeyLines came to.
enum class IniKeyMerge {
  kMerged,        // *merged holds the new text
  kUnchanged,     // every key holds its value already: nothing to write
  kNotMergeable,  // the text, a name or memory does not allow the merge
};

// One section's keys for MergeIniKeySections.
struct IniSectionKeys {
  const char* section;  // ANSI, without brackets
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
// (ANSI, without brackets) of the text of `length` bytes. On kMerged,
// *merged is a new block of *mergedLength bytes and a terminator that
// the caller frees with FreeMem; otherwise it is null.
IniKeyMerge MergeIniKeyLines(const char* text, uint32_t length, const char* section, const IniKeyLine* keys,
                             uint32_t count, char** merged, uint32_t* mergedLength);

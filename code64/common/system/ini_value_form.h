// Texts as the profile functions read them back from an ini file: a value
// is read without the blanks at its ends and without one pair of matching
// outer quotes, and a line break ends it. A name or comment put in that
// form first is checked, stored and read back as one and the same text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The bytes a custom setting's name and comment hold in the list and in
// their fields, their end not counted.
constexpr int kPresetNameRoom = 36;
constexpr int kPresetCommentRoom = 512;

// The number of characters at the start of `text` whose 8-bit form (the
// machine's code page, a double-byte character counting twice) fits
// `room` bytes, counted by whole characters: never half a double-byte
// character or of a surrogate pair. 0 for a room below 1.
size_t CharsFittingBytes(std::u16string_view text, int room);

// The longest beginning of `text` that fits `room` bytes (CharsFittingBytes).
// Throws std::bad_alloc.
std::u16string CutToBytes(const std::u16string& text, int room);

// Puts `text` in the form the profile functions read back: each run of
// control characters (line breaks, tabs and the rest) becomes one blank,
// the text is cut to `room` bytes (CharsFittingBytes; not cut for a
// negative room), then blanks at its ends and matching outer quotes
// (" or ') are taken off until none is left. The result reads back as
// itself and is its own form; it may be empty. Allocates nothing.
void PutInReadBackForm(std::u16string* text, int room);

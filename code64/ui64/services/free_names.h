// Names for new entries of the person's lists whose names must differ
// (stamps, custom settings): a name that another entry has already gets
// the first free " (2)", " (3)", ... after it, as a person tells copies
// apart.
#pragma once

#include <functional>
#include <string>

// The longest beginning of `text` whose 8-bit form (the machine's code
// page, a double-byte character counting twice) fits `room` bytes, cut by
// whole characters: never half a double-byte character or of a surrogate
// pair. The empty text for a room below 1. Throws std::bad_alloc.
std::u16string CutToBytes(const std::u16string& text, int room);

// The first of "base (2)", "base (3)", ... "base (last)" that `taken`
// does not refuse, the base cut (CutToBytes) so that the whole name fits
// `room` bytes. Empty when none is free, the suffix alone does
// not fit, or memory runs out.
std::u16string FreeNumberedName(const std::u16string& base, int room, int last,
                                const std::function<bool(const std::u16string&)>& taken);

// The text one pass of a command group's expansion writes: the measuring
// pass only counts bytes, the filling pass writes them into the block the
// text-block writer sized by the count and never past it. On top of the
// byte writers sit the two shapes every PJL value takes: an item's value
// between its before- and after-text, and a "@PJL SET" line of the
// expansion's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// Bytes a path or name of a PJL value may take (its terminator not counted).
constexpr size_t kPjlPathBytes = 260;

// One pass: no buffer while measuring; while filling, a buffer of `limit`
// bytes. `position` counts every byte either pass has put, also those a
// full buffer refused; `overflow` is 1 once a write did not fit.
struct PjlText {
  char* buffer;
  uint64_t limit;
  uint64_t position;
  int overflow;
};

// A measuring pass, and a filling pass into `size` bytes of `buffer`.
PjlText MeasuringPjlText();
PjlText FillingPjlText(char* buffer, uint32_t size);

// Puts n bytes at the position (while filling, only when all of them fit
// within the limit; else the pass is marked overflowed) and advances it.
void PutPjlBytes(PjlText* out, const char* bytes, size_t n);
// Puts a terminated text; null puts nothing.
void PutPjlText(PjlText* out, const char* text);
// Puts a signed decimal.
void PutPjlDecimal(PjlText* out, int64_t value);


// Where a value's bytes come from: a literal of the description is written
// as it stands, anything else is cleaned first.
enum class PjlValueSource { kDescription, kOutside };

// Writes the item's before-text, the value and the item's after-text, each
// only when present (`texts` is the item's OptionCommandTexts record or
// null; `value` null writes the two texts around nothing). 0.
int AppendCommandText(PjlText* out, const uint8_t* texts, const char* value, size_t length, PjlValueSource source);

// "@PJL SET " keyword " = " value " \r\n"; nothing when either is null. The
// value is written as given: callers clean what comes from outside.
void WriteSetCommand(PjlText* out, const char* keyword, const char* value);

// The ANSI form of at most `maxChars` characters of a wide text (up to its
// terminator), cleaned, in a new block the caller frees with FreeMem, with
// its length in `length`; null for a null text or when memory runs out.
char* WideToPjlValue(const WCHAR* text, size_t maxChars, size_t* length);
// The same into `out` of kPjlPathBytes + 1 bytes, terminated: the length,
// or -1 when the text does not fit or memory runs out (out is then empty).
int WideToPjlPath(const WCHAR* text, size_t maxChars, char* out);

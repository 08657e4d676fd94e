// The "@PJL SET" lines of the Exc interface: reading one line of a command
// text, finding a variable's value in a text, writing a line, and finding
// a variable of the PJL variable table by name.
#pragma once

#include <cstdint>

#include "rules/pjl_option_table.h"

struct CommandBuffer;
struct ExcHandle;

// Bytes of a name or value token buffer; a token must leave room for its
// NUL, so a longer one makes its line a syntax error.
constexpr int kPjlTokenBytes = 272;

// Results of ParsePjlSetLine besides the bytes consumed.
constexpr int kPjlLineEnd = 0;
constexpr int kPjlLineSyntaxError = -1;

// Reads one line "@PJL SET name = value" ended by CR LF from `text` into
// `name` and `value` (kPjlTokenBytes each): the bytes consumed including
// the CR LF; kPjlLineEnd when only spaces and tabs remain; or
// kPjlLineSyntaxError. "@PJL" and "SET" are matched in exact case, white
// space between them is optional, a name and its "=" must be apart, a
// value may touch the "=", and neither token may be empty.
int ParsePjlSetLine(const char* text, char* name, char* value);
// The value of the first line of `text` named `name` into `value`
// (kPjlTokenBytes); empty when there is none or a line before it fails.
// True when a line was found.
bool FindCommandValue(const char* text, const char* name, char* value);
// Appends "@PJL SET " name " = " value " \r\n" as one piece: false, with
// the buffer unchanged, when it cannot grow.
bool PjlWriteSet(CommandBuffer* buffer, const char* name, const char* value);
// The row of the PJL variable table named `name` whose kinds meet the
// mask; null when there is none (or for a null name).
const PjlOptionRow* FindPjlOption(const ExcHandle* handle, const char* name, uint32_t kinds);

// Values written inside the double quotes of a PJL line: a stored text
// may hold any byte, but the quotes must close on the same line.
#pragma once

#include <cstddef>

// Rewrites the first `length` bytes of `text` so that they can stand
// between the double quotes of one "@PJL SET" line: a double quote becomes
// a single quote and every byte below 0x20 (CR and LF among them) a blank.
// Nothing else changes; a null text is ignored.
void SanitizePjlValue(char* text, size_t length);

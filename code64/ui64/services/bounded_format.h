// The interface DLL's formatter of message texts: a resource text used as
// a printf-style format over the arguments a message request carries (one
// string, or up to 8 numbers), never reading an argument it was not given
// and never writing past its buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// The arguments of one format: the strings and the numbers it may use, in
// order (either list may be empty).
struct FormatArguments {
  const WCHAR* const* strings;
  size_t stringCount;
  const uint16_t* numbers;
  size_t numberCount;
};

// Writes `format` into `buffer` of `capacity` characters (terminator
// included). Placeholders are '%' [flags -+ 0#] [width] [.precision]
// [h, l, ll, I64, w] and a conversion: d i u x X o c take the next number,
// s S the next string; "%%" is '%'. A placeholder whose argument is not
// there is left empty, an unknown conversion is copied as written, and the
// text is cut at the buffer's end. Returns the characters written (without
// the terminator); nothing for a null buffer or a capacity of 0.
size_t FormatBounded(WCHAR* buffer, size_t capacity, const WCHAR* format, const FormatArguments& arguments);

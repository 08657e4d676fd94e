// The glyph code of compression 2: tokens of skipped zero bytes followed by
// a run of one repeated byte or by literal bytes, decoded back into the
// glyph's bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tplxstream {

// Decodes code_size bytes of glyph code into out (out_size bytes, the raw
// bitmap), zero-filling whatever the code does not reach. Returns true when
// every token lies within the code and the bitmap; otherwise false, with
// *error naming the fault and the code offset where it stands.
bool DecodeGlyphCode(const uint8_t* code, size_t code_size, uint8_t* out, size_t out_size, std::string* error);

}  // namespace tplxstream

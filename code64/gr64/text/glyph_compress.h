// The glyph code (compression 2) of downloaded glyph bitmaps: each token
// skips the zero bytes before its data and carries either one byte
// repeated or literal bytes; trailing zero bytes are not written. Code
// lengths are 32-bit throughout, so that the bitmaps of large glyphs at
// high resolutions keep their true length.
#pragma once

#include <cstdint>

#include "win/types.h"

struct TplxPdev;

// Compression codes of the glyph records.
constexpr uint8_t kGlyphRaw = 0;
constexpr uint8_t kGlyphCoded = 2;

// The largest glyph bitmap the records can carry: its size rounded up to
// 4 must fit their 32-bit size fields with the record head.
constexpr uint32_t kLargestGlyphBitmap = 0xFFFF0000u;

// Codes `length` bytes of `source` into `out` (`outSize` bytes). The code
// length (0 when the source holds only zero bytes), or -1 when the code
// does not fit the output.
int64_t CompressGlyphBits(const BYTE* source, uint32_t length, BYTE* out, uint32_t outSize);
// Codes a bitmap of `height` rows of `rowBytes` bytes into `out`. The code
// length, or 0 when the glyph is to be sent raw: its code is empty or does
// not fit, or the bitmap is larger than the records can carry.
uint32_t CompressGlyphBitmap(TplxPdev* pdev, const BYTE* bits, BYTE* out, uint32_t outSize, uint32_t height,
                             uint32_t rowBytes);

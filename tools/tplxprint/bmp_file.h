// BMP files as the script's bitmaps: a 14-byte file header and a
// BITMAPINFOHEADER (40 bytes or longer), uncompressed rows of 1, 4, 8, 16
// (5-5-5), 24 or 32 bits a pixel in either row order (a negative height is
// top-down), the palette of an indexed format, and bit fields only when
// they are the standard 5-5-5 or 8-8-8 masks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print_script.h"

namespace tplxprint {

// Decodes a BMP file's bytes into *bitmap (its format, size, palette, rows
// top first, bottomUp when the file's rows run bottom-up). False with
// *error saying what is wrong; nothing is read past the bytes given.
bool DecodeBmp(const std::vector<uint8_t>& file, ScriptBitmap* bitmap, std::string* error);
// As DecodeBmp, but the bitmap keeps the file's bytes and uses its rows
// where they lie (ScriptBitmap::file), so that a large image is held once.
bool DecodeBmpInPlace(std::string file, ScriptBitmap* bitmap, std::string* error);

// The bytes of a BMP file of the bitmap, in its own row order (for tests
// and fixtures).
std::vector<uint8_t> EncodeBmp(const ScriptBitmap& bitmap);

// Row y (0 the top row) of the bitmap, packed or in its file.
const uint8_t* BitmapRow(const ScriptBitmap& bitmap, LONG y);

// Bytes of one packed row; 0 for an unknown format.
size_t PackedRowSize(ULONG format, LONG width);
// Bits a pixel of a BMF_ format; 0 for another.
int FormatBits(ULONG format);
// The BMF_ format of a number of bits a pixel; 0 for another number.
ULONG FormatOfBits(int64_t bits);

}  // namespace tplxprint

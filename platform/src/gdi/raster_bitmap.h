// The raster core's bitmaps: pixel memory of 1, 4, 8, 16 (5-5-5), 24 and
// 32 bits a pixel, reached row by row from the top scan line.
//
// Pixels are handled as "values": for the indexed formats (1, 4, 8 bits)
// the index; for the others the device colour, blue in bits 0-7, green 8-15,
// red 16-23. A 16-bit pixel is 5-5-5 (blue in bits 0-4, green 5-9, red
// 10-14, bit 15 unused); read as a value, each 5-bit channel c becomes the
// 8-bit (c << 3) | (c >> 2), so that 0 stays 0 and 31 becomes 255; written,
// each 8-bit channel keeps its top 5 bits. Since the bit operations of the
// raster operations act on each bit alone, a ROP on expanded values packs
// back to the ROP of the 5-bit channels.
//
// Sub-byte pixels are packed from the high bits of a byte: the leftmost
// pixel of a 1-bit byte is bit 7, of a 4-bit byte the high nibble.
#pragma once

#include <cstdint>

#include "win/ddi.h"

namespace standin::raster {

// A bitmap as the raster core draws on it. scan0 is the top row; delta the
// signed step in bytes to the row below (negative for bottom-up memory).
struct Bitmap {
  LONG width = 0;
  LONG height = 0;
  ULONG format = 0;
  BYTE* scan0 = nullptr;
  LONG delta = 0;
};

// Bits a pixel of a format; 0 for a format the core does not draw.
int BitsPerPixel(ULONG format);
bool IsIndexedFormat(ULONG format);
// The value with every bit of a pixel set in this format (the white of RGB
// formats, the last index of indexed ones).
ULONG AllOnesValue(ULONG format);
// Bytes of one row of width pixels, rounded up to a multiple of 4; -1 when
// the format is unknown, the width negative or the size beyond 2^31.
LONG AlignedRowBytes(ULONG format, LONG width);
// Bytes holding width pixels without padding (the least usable stride).
int64_t PackedRowBytes(ULONG format, LONG width);

// The 5-5-5 expansion and reduction described above.
ULONG Expand555(uint32_t pixel);
uint32_t Pack555(ULONG color);

// Start of row y (0 = top).
inline BYTE* RowAt(const Bitmap& b, LONG y) { return b.scan0 + static_cast<int64_t>(y) * b.delta; }

// Value of one pixel; the caller keeps x and y inside the bitmap.
ULONG ReadPixel(const Bitmap& b, LONG x, LONG y);
void WritePixel(const Bitmap& b, LONG x, LONG y, ULONG value);
// Values of count pixels of row y from x on (all inside the bitmap).
void ReadRow(const Bitmap& b, LONG x, LONG y, LONG count, ULONG* out);
void WriteRow(const Bitmap& b, LONG x, LONG y, LONG count, const ULONG* values);
// Sets count pixels of row y from x on to one value.
void FillRow(const Bitmap& b, LONG x, LONG y, LONG count, ULONG value);

}  // namespace standin::raster

// Pixel access of the raster core's bitmaps, format by format.
#include "gdi/raster_bitmap.h"

#include <cstring>

namespace standin::raster {

// Bits per pixel of a BMF_ format. Any other format gives 0, which PackedRowBytes turns into -1.
int BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// The 1, 4 and 8 bpp formats hold palette indexes; the others are read and written here as
// 0xRRGGBB colours.
bool IsIndexedFormat(ULONG format) { return format == BMF_1BPP || format == BMF_4BPP || format == BMF_8BPP; }

// The value with every bit of a pixel set: 1, 0xF or 0xFF for the indexed formats, otherwise white
// 0xFFFFFF in the colour form ReadRow returns. That also holds for 16 bpp, whose pixels are
// expanded.
ULONG AllOnesValue(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 0xF;
    case BMF_8BPP: return 0xFF;
    default: return 0xFFFFFF;
  }
}

// Bytes in one unpadded row, with a partial byte rounded up: 10 pixels at 4 bpp are 40 bits, and
// (40 + 7) / 8 = 5 bytes. An unknown format or a negative width gives -1, and the 64-bit product
// keeps large widths from overflowing.
int64_t PackedRowBytes(ULONG format, LONG width) {
  int bits = BitsPerPixel(format);
  if (bits == 0 || width < 0) return -1;
  return (static_cast<int64_t>(width) * bits + 7) / 8;
}

LONG AlignedRowBytes(ULONG format, LONG width) {
  int64_t packed = PackedRowBytes(format, width);
  if (packed < 0) return -1;
  // Rows are padded to four bytes: 5 bytes become 8, and 3 pixels at 24 bpp, which take 9 bytes,
  // become 12.
  int64_t aligned = (packed + 3) / 4 * 4;
  // A row too long for a LONG gives -1 rather than a wrapped value.
  if (aligned > 0x7FFFFFFF) return -1;
  return static_cast<LONG>(aligned);
}

// Widens a 5-5-5 pixel, blue in the low bits, to 0xRRGGBB. Each 5-bit channel is shifted up by
// three and its top bits are repeated below, so 0x1F becomes 0xF8 | 0x07 = 0xFF and 0x7FFF becomes
// 0xFFFFFF.
ULONG Expand555(uint32_t pixel) {
  uint32_t b = pixel & 0x1F;
  uint32_t g = (pixel >> 5) & 0x1F;
  uint32_t r = (pixel >> 10) & 0x1F;
  b = (b << 3) | (b >> 2);
  g = (g << 3) | (g >> 2);
  r = (r << 3) | (r >> 2);
  return (r << 16) | (g << 8) | b;
}

// Keeps the top five bits of each channel: 0x123456 gives r 2, g 6 and b 10, so the result is (2
// << 10) | (6 << 5) | 10 = 0x8CA.
uint32_t Pack555(ULONG color) {
  uint32_t b = (color >> 3) & 0x1F;
  uint32_t g = (color >> 11) & 0x1F;
  uint32_t r = (color >> 19) & 0x1F;
  return (r << 10) | (g << 5) | b;
}

ULONG ReadPixel(const Bitmap& b, LONG x, LONG y) {
  ULONG value = 0;
  ReadRow(b, x, y, 1, &value);
  return value;
}

void WritePixel(const Bitmap& b, LONG x, LONG y, ULONG value) { WriteRow(b, x, y, 1, &value); }

// Reads count pixels of row y starting at x, as indexes for the indexed formats and as 0xRRGGBB
// for the others. x and count are used as given, so the span must lie inside the row.
void ReadRow(const Bitmap& b, LONG x, LONG y, LONG count, ULONG* out) {
  const BYTE* row = RowAt(b, y);
  switch (b.format) {
    case BMF_1BPP:
      for (LONG i = 0; i < count; ++i) {
        LONG px = x + i;
        // Pixel 0 of a byte is its high bit, so pixel 10 is bit 5 of byte 1.
        out[i] = (row[px >> 3] >> (7 - (px & 7))) & 1;
      }
      break;
    case BMF_4BPP:
      for (LONG i = 0; i < count; ++i) {
        LONG px = x + i;
        BYTE v = row[px >> 1];
        // An even pixel is the high nibble of its byte and an odd pixel the low one.
        out[i] = (px & 1) ? (v & 0xF) : (v >> 4);
      }
      break;
    case BMF_8BPP:
      for (LONG i = 0; i < count; ++i) out[i] = row[x + i];
      break;
    case BMF_16BPP: {
      const BYTE* p = row + static_cast<int64_t>(x) * 2;
      for (LONG i = 0; i < count; ++i, p += 2) out[i] = Expand555(p[0] | (uint32_t(p[1]) << 8));
      break;
    }
    case BMF_24BPP: {
      const BYTE* p = row + static_cast<int64_t>(x) * 3;
      for (LONG i = 0; i < count; ++i, p += 3) out[i] = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
      break;
    }
    case BMF_32BPP: {
      const BYTE* p = row + static_cast<int64_t>(x) * 4;
      // The fourth byte is not read, so the result never has bits above 0xFFFFFF.
      for (LONG i = 0; i < count; ++i, p += 4) out[i] = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
      break;
    }
    // A format not listed reads as zeros.
    default: std::memset(out, 0, sizeof(ULONG) * static_cast<size_t>(count)); break;
  }
}

// Writes count pixels in the same forms ReadRow returns. Pixels outside the span keep their bits,
// even where they share a byte with the span.
void WriteRow(const Bitmap& b, LONG x, LONG y, LONG count, const ULONG* values) {
  BYTE* row = RowAt(b, y);
  switch (b.format) {
    case BMF_1BPP: {
      // Pixel by pixel up to a byte boundary, then whole bytes of eight.
      LONG i = 0;
      auto put = [&](LONG k) {
        LONG px = x + k;
        BYTE bit = static_cast<BYTE>(0x80 >> (px & 7));
        if (values[k] & 1) {
          row[px >> 3] |= bit;
        } else {
          row[px >> 3] &= static_cast<BYTE>(~bit);
        }
      };
      // With x = 5 and count = 20: pixels 5 to 7 are written one by one, then bytes 1 and 2 whole
      // for pixels 8 to 23, then pixel 24 alone.
      for (; i < count && ((x + i) & 7) != 0; ++i) put(i);
      for (; i + 8 <= count; i += 8) {
        const ULONG* v = values + i;
        row[(x + i) >> 3] = static_cast<BYTE>(((v[0] & 1) << 7) | ((v[1] & 1) << 6) | ((v[2] & 1) << 5) |
                                              ((v[3] & 1) << 4) | ((v[4] & 1) << 3) | ((v[5] & 1) << 2) |
                                              ((v[6] & 1) << 1) | (v[7] & 1));
      }
      for (; i < count; ++i) put(i);
      break;
    }
    case BMF_4BPP:
      for (LONG i = 0; i < count; ++i) {
        LONG px = x + i;
        BYTE& v = row[px >> 1];
        BYTE n = static_cast<BYTE>(values[i] & 0xF);
        // An even pixel goes to the high nibble and the other nibble is kept.
        v = (px & 1) ? static_cast<BYTE>((v & 0xF0) | n) : static_cast<BYTE>((v & 0x0F) | (n << 4));
      }
      break;
    case BMF_8BPP:
      for (LONG i = 0; i < count; ++i) row[x + i] = static_cast<BYTE>(values[i]);
      break;
    case BMF_16BPP: {
      BYTE* p = row + static_cast<int64_t>(x) * 2;
      for (LONG i = 0; i < count; ++i, p += 2) {
        uint32_t v = Pack555(values[i]);
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
      }
      break;
    }
    case BMF_24BPP: {
      // Four bytes a pixel but the last: the fourth is the next pixel's
      // first, which it writes next.
      BYTE* p = row + static_cast<int64_t>(x) * 3;
      LONG i = 0;
      for (; i + 1 < count; ++i, p += 3) {
        uint32_t v = static_cast<uint32_t>(values[i]);
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p[2] = static_cast<BYTE>(v >> 16);
        p[3] = static_cast<BYTE>(v >> 24);
      }
      for (; i < count; ++i, p += 3) {
        p[0] = static_cast<BYTE>(values[i]);
        p[1] = static_cast<BYTE>(values[i] >> 8);
        p[2] = static_cast<BYTE>(values[i] >> 16);
      }
      break;
    }
    case BMF_32BPP: {
      BYTE* p = row + static_cast<int64_t>(x) * 4;
      for (LONG i = 0; i < count; ++i, p += 4) {
        p[0] = static_cast<BYTE>(values[i]);
        p[1] = static_cast<BYTE>(values[i] >> 8);
        p[2] = static_cast<BYTE>(values[i] >> 16);
        // The fourth byte is always written as zero.
        p[3] = 0;
      }
      break;
    }
    default: break;
  }
}

namespace {

// Fills n bytes with a repeating group of `group` bytes: the first group is
// written, then doubled until the span is full.
void FillGroups(BYTE* p, const BYTE* pattern, size_t group, size_t n) {
  if (n == 0) return;
  size_t first = group < n ? group : n;
  std::memcpy(p, pattern, first);
  size_t done = first;
  while (done < n) {
    // Each copy doubles the filled span from its own start, never goes past n and never overlaps
    // its source. With a group of 3 and n of 12, it copies 3, then 3, then 6 bytes.
    size_t step = done < n - done ? done : n - done;
    std::memcpy(p + done, p, step);
    done += step;
  }
}

// Bits of one byte that hold its pixels from..to - 1 (offsets within the
// byte, first pixel in the high bits) at `bits` bits a pixel.
unsigned PixelMask(LONG from, LONG to, int bits) {
  // With one bit a pixel, from 2 and to 5: 0xFF >> 2 is 0x3F, and ~(0xFF >> 5) clears the low
  // three bits, giving 0x38 for pixels 2, 3 and 4. to * bits may reach 8, which makes the second
  // term keep every bit from `from` on.
  return (0xFFu >> (from * bits)) & ~(0xFFu >> (to * bits)) & 0xFFu;
}

// Fills count sub-byte pixels whose bytes repeat `full` (every pixel of the
// value): the partial bytes at either end through a mask, the whole bytes
// between at once.
void FillPacked(const Bitmap& b, LONG x, LONG y, LONG count, int bits, BYTE full) {
  BYTE* row = RowAt(b, y);
  LONG perByte = 8 / bits;
  LONG end = x + count;
  LONG firstByte = x / perByte;
  LONG lastByte = (end - 1) / perByte;
  auto put = [&](LONG byte, unsigned mask) { row[byte] = static_cast<BYTE>((row[byte] & ~mask) | (full & mask)); };
  // A span that fits in one byte is masked at both ends at once.
  if (firstByte == lastByte) {
    put(firstByte, PixelMask(x % perByte, (end - 1) % perByte + 1, bits));
    return;
  }
  LONG wholeFrom = firstByte;
  if (x % perByte != 0) {
    put(firstByte, PixelMask(x % perByte, perByte, bits));
    ++wholeFrom;
  }
  LONG wholeTo = lastByte + 1;
  if (end % perByte != 0) {
    put(lastByte, PixelMask(0, end % perByte, bits));
    --wholeTo;
  }
  // At 1 bpp with x 5 and count 12, byte 0 is masked with 0x07, byte 2 with 0x80, and byte 1 is
  // set whole.
  if (wholeTo > wholeFrom) std::memset(row + wholeFrom, full, static_cast<size_t>(wholeTo - wholeFrom));
}

}  // namespace

// Sets count pixels to one value; a count of 0 or less writes nothing. Sub-byte formats repeat the
// value across a byte, so 0x5 at 4 bpp becomes 0x55, and multi-byte formats repeat the bytes of
// one packed pixel.
void FillRow(const Bitmap& b, LONG x, LONG y, LONG count, ULONG value) {
  if (count <= 0) return;
  BYTE* row = RowAt(b, y);
  switch (b.format) {
    case BMF_1BPP: FillPacked(b, x, y, count, 1, (value & 1) ? 0xFF : 0x00); break;
    case BMF_4BPP: FillPacked(b, x, y, count, 4, static_cast<BYTE>((value & 0xF) * 0x11)); break;
    case BMF_8BPP: std::memset(row + x, static_cast<BYTE>(value), static_cast<size_t>(count)); break;
    case BMF_16BPP: {
      uint32_t v = Pack555(value);
      BYTE group[2] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
      FillGroups(row + static_cast<int64_t>(x) * 2, group, 2, static_cast<size_t>(count) * 2);
      break;
    }
    case BMF_24BPP: {
      BYTE group[3] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16)};
      FillGroups(row + static_cast<int64_t>(x) * 3, group, 3, static_cast<size_t>(count) * 3);
      break;
    }
    case BMF_32BPP: {
      // As in WriteRow, the fourth byte of each pixel is zero.
      BYTE group[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16), 0};
      FillGroups(row + static_cast<int64_t>(x) * 4, group, 4, static_cast<size_t>(count) * 4);
      break;
    }
    default: break;
  }
}

}  // namespace standin::raster

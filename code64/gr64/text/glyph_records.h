// The records of glyph download, each built in place in a reservation of
// the PDEV's record stream: a glyph's bitmap placed on the page (0x53 for
// a glyph of a cached font, 0x57 for the others), a glyph downloaded into
// the printer's cache (0x54) and a run of cached glyphs placed by their
// distances (0x55). Sizes and data lengths are 32-bit throughout.
#pragma once

#include <cstdint>

#include "win/types.h"

struct RecordStream;

constexpr uint8_t kRecordGlyphCached = 0x53;
constexpr uint8_t kRecordGlyphDownload = 0x54;
constexpr uint8_t kRecordGlyphRun = 0x55;
constexpr uint8_t kRecordGlyphBitmap = 0x57;

// The flags byte of a string's glyph records: glyph-index text or
// character text; in record 0x53 a glyph the printer already holds (the
// record then carries no bitmap).
constexpr uint8_t kGlyphFlagIndex = 0x04;
constexpr uint8_t kGlyphFlagCharacters = 0x08;
constexpr uint8_t kGlyphFlagCacheHit = 0x40;

// Bytes an entry of record 0x55 takes.
constexpr uint32_t kGlyphRunEntrySize = 6;

// Where a glyph's bitmap lands and what it is.
struct GlyphPlacement {
  RECTL box;        // the bitmap's box on the page
  POINTL cell;      // the character cell's top-left
  POINTL bitmap;    // the glyph position plus the bitmap's origin
  uint32_t width;   // pixels
  uint32_t height;  // pixels
  uint16_t code;    // the character code
};

// Record 0x53 or 0x57 (`opcode`) with `length` bytes of bitmap data in the
// given compression; a record without data (length 0) has data offset 0.
// Null when it cannot be reserved or its size does not fit 32 bits.
BYTE* EmitGlyphBitmapRecord(RecordStream* stream, uint8_t opcode, uint8_t flags, const GlyphPlacement* glyph,
                            const BYTE* data, uint32_t length, uint8_t compression);
// Record 0x54: the glyph's size, code and `length` bytes of bitmap data.
// Null when it cannot be reserved or its size does not fit 32 bits.
BYTE* EmitGlyphDownloadRecord(RecordStream* stream, uint8_t flags, uint32_t width, uint32_t height, uint16_t code,
                              const BYTE* data, uint32_t length, uint8_t compression);
// Record 0x55: the background rectangle, the first glyph's bitmap position
// and `count` entries of 6 bytes (i16 dx, i16 dy, u16 code) as given. Null
// when it cannot be reserved or the count does not fit 16 bits.
BYTE* EmitGlyphRunRecord(RecordStream* stream, uint8_t flags, const RECTL* background, int32_t x, int32_t y,
                         const BYTE* entries, uint32_t count);

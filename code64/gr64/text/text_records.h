// The records of text output, each built in place in a reservation of the
// PDEV's record stream: the font record (0x50), the text box and glyph
// outline (0x51), the character codes with their advances (0x52) and the
// download-font record of the glyph-download method (0x56). The
// emitters write unconditionally; text output decides when a record is
// needed.
#pragma once

#include <cstdint>

#include "win/types.h"

struct RecordStream;

constexpr uint8_t kRecordFont = 0x50;
constexpr uint8_t kRecordTextBox = 0x51;
constexpr uint8_t kRecordCharacterCodes = 0x52;
constexpr uint8_t kRecordDownloadFont = 0x56;

// Font kinds: the printer draws the characters by code with a font of
// this name; the driver sends the glyphs; the glyph-download method's font.
constexpr uint8_t kFontKindByCode = 2;
constexpr uint8_t kFontKindGlyphs = 4;
constexpr uint8_t kFontKindDownload = 5;
// Glyph modes: character text and text drawn by glyph index.
constexpr uint8_t kGlyphModeCharacters = 2;
constexpr uint8_t kGlyphModeIndex = 3;

// The bytes a face or family name may take, terminator included.
constexpr uint32_t kFontNameBuffer = 260;

// Flags of record 0x52: one advance for every character.
constexpr uint8_t kCodesPerCharacter = 0x80;

// The description of one string's font, built per call.
struct FontDescription {
  uint8_t italicSimulation;
  uint8_t boldSimulation;
  uint8_t boldAgain;
  uint8_t kind;
  uint8_t vertical;
  uint8_t charset;
  uint8_t pitchAndFamily;
  uint8_t glyphMode;
  uint16_t weight;
  uint16_t angle;  // counterclockwise, 0 to 359
  uint16_t emHeight;
  uint16_t emWidth;
  uint16_t internalLeading;
  uint16_t defaultChar;
  char familyName[kFontNameBuffer];  // multibyte, zero-terminated
  char faceName[kFontNameBuffer];
};

// The size of record 0x50 for a face name of `nameBytes` bytes: 28 plus the
// length rounded up to even, rounded down to a multiple of 4.
uint32_t FontRecordSize(uint32_t nameBytes);
// Record 0x50 from the description, the face name zero-terminated inside;
// null when it cannot be reserved.
BYTE* EmitFontRecord(RecordStream* stream, const FontDescription* font);
// The size of record 0x56 for a face name of `nameBytes` bytes: 36 plus the
// length rounded up to even, rounded down to a multiple of 4.
uint32_t DownloadFontRecordSize(uint32_t nameBytes);
// Record 0x56, the glyph-download method's font: the fields of record 0x50
// from the description, then at 24 the font id and at 28 the glyph-cache
// generation the font was opened in (32-bit each), then the face name.
// Null when it cannot be reserved.
BYTE* EmitDownloadFontRecord(RecordStream* stream, const FontDescription* font, uint32_t fontId,
                             uint32_t generation);
// Record 0x51 of 36 bytes: the character's box, its cell x and y and its
// code; null when it cannot be reserved.
BYTE* EmitTextBoxRecord(RecordStream* stream, const RECTL* box, int32_t x, int32_t y, uint16_t code);
// Record 0x51 with the outline flag: the same head, then `length` bytes of
// point data; null when it cannot be reserved or is over 4 GB.
BYTE* EmitGlyphOutlineRecord(RecordStream* stream, const RECTL* box, int32_t x, int32_t y, uint16_t code,
                             const BYTE* points, uint32_t length);
// Record 0x52: the background rectangle, the first cell, `advanceCount`
// advances and `count` characters; flags as given. Null when it cannot be
// reserved or a count does not fit its field.
BYTE* EmitCharacterCodesRecord(RecordStream* stream, const RECTL* background, int32_t x, int32_t y,
                               const int16_t* advances, uint32_t advanceCount, const WCHAR* characters,
                               uint32_t count, uint8_t flags);

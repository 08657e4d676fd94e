// Byte layouts of the text records.
#include "gr64/text/text_records.h"

#include <cstring>

#include "gr64/device/record_stream.h"
#include "items/byte_fields.h"

namespace {

// Record 0x50 fields.
constexpr size_t kFontCharset = 2;
// Offsets are byte positions in the record. Bytes 4 to 23 hold the metrics PutFontMetrics writes,
// and the zero-terminated face name follows from 24.
constexpr size_t kFontPitchAndFamily = 3;
constexpr size_t kFontFlags = 4;
constexpr size_t kFontWeight = 6;
constexpr size_t kFontAngle = 8;
constexpr size_t kFontEmWidth = 10;
constexpr size_t kFontEmHeight = 12;
constexpr size_t kFontSize = 14;
constexpr size_t kFontLeading = 20;
constexpr size_t kFontDefaultChar = 22;
constexpr size_t kFontFace = 24;
// Example: a 5-byte face rounds to 6, and 28 + 6 = 34 rounds down to 32; the name takes bytes 24
// to 28 and its terminator 29. Rounding down removes at most 2, so 26 plus the name bytes always
// remain.
constexpr uint32_t kFontSizeBase = 28;

// Record 0x56 fields: those of record 0x50 but the first four bytes and
// the name's place.
constexpr size_t kDownloadCharset = 1;
// Bytes 4 to 23 are written by PutFontMetrics at the record 0x50 offsets, so both records share
// that block; the id, the generation and the face follow it.
constexpr size_t kDownloadPitchAndFamily = 2;
constexpr size_t kDownloadFontId = 24;
constexpr size_t kDownloadGeneration = 28;
constexpr size_t kDownloadFace = 32;
// The same rounding as kFontSizeBase with the face at 32: a 5-byte name gives (36 + 6) & ~3 = 40.
constexpr uint32_t kDownloadSizeBase = 36;

constexpr uint16_t kFontItalic = 0x01;
constexpr uint16_t kFontBold = 0x02;
constexpr uint16_t kFontKindByCodeFlag = 0x08;
constexpr uint16_t kFontGlyphIndex = 0x10;
constexpr uint16_t kFontBoldAgain = 0x20;
constexpr uint16_t kFontVertical = 0x80;
constexpr uint16_t kFontKindGlyphsFlag = 0x200;
constexpr uint16_t kFontNotByCode = 0x2000;

// Records 0x51 and 0x52 share their head.
constexpr size_t kTextFlags = 2;
constexpr size_t kTextSize = 4;
constexpr size_t kTextRect = 8;
constexpr size_t kTextX = 24;
constexpr size_t kTextY = 28;
constexpr size_t kTextCode = 32;
// The head ends after the 16-bit code at 32; bytes 34 and 35 stay zero from the reservation.
constexpr uint32_t kTextHead = 36;
constexpr uint8_t kTextBoxOutline = 0x01;
// The most a 16-bit field can count; record 0x52 puts its character count in the code field.
constexpr uint32_t kMaxCharacters = 0xFFFF;

uint16_t FontFlags(const FontDescription* font) {
  uint16_t flags = 0;
  if (font->italicSimulation != 0) flags |= kFontItalic;
  if (font->boldSimulation != 0) flags |= kFontBold;
  if (font->boldAgain != 0) flags |= kFontBoldAgain;
  // Exactly one of 0x08 and 0x2000 is set in every record; the glyph kind adds 0x200 to 0x2000,
  // and the download kind has 0x2000 alone.
  if (font->kind == kFontKindByCode) {
    flags |= kFontKindByCodeFlag;
  } else {
    flags |= kFontNotByCode;
  }
  if (font->kind == kFontKindGlyphs) flags |= kFontKindGlyphsFlag;
  if (font->glyphMode == kGlyphModeIndex) flags |= kFontGlyphIndex;
  if (font->vertical != 0) flags |= kFontVertical;
  return flags;
}

// Bytes 4 to 23, which records 0x50 and 0x56 share.
void PutFontMetrics(BYTE* record, const FontDescription* font, uint32_t size) {
  StoreU16(record, kFontFlags, FontFlags(font));
  StoreU16(record, kFontWeight, font->weight);
  StoreU16(record, kFontAngle, font->angle);
  StoreU16(record, kFontEmWidth, font->emWidth);
  StoreU16(record, kFontEmHeight, font->emHeight);
  // The size is stored in 16 bits; with face names capped at 259 bytes it stays below 300.
  StoreU16(record, kFontSize, static_cast<uint16_t>(size));
  StoreU16(record, kFontLeading, font->internalLeading);
  StoreU16(record, kFontDefaultChar, font->defaultChar);
}

// The head of records 0x51 and 0x52.
void PutTextHead(BYTE* record, uint8_t flags, uint32_t size, const RECTL* rect, int32_t x, int32_t y,
                 uint16_t code) {
  record[kTextFlags] = flags;
  StoreU32(record, kTextSize, size);
  PutRect(record, kTextRect, rect);
  StoreI32(record, kTextX, x);
  StoreI32(record, kTextY, y);
  StoreU16(record, kTextCode, code);
}

}  // namespace

uint32_t FontRecordSize(uint32_t nameBytes) { return (kFontSizeBase + ((nameBytes + 1) & ~1u)) & ~3u; }

BYTE* EmitFontRecord(RecordStream* stream, const FontDescription* font) {
  if (stream == nullptr || font == nullptr) return nullptr;
  // strnlen stops at 259 bytes even without a terminator in the buffer, so the copy below reads
  // only within faceName.
  const uint32_t nameBytes = static_cast<uint32_t>(strnlen(font->faceName, kFontNameBuffer - 1));
  const uint32_t size = FontRecordSize(nameBytes);
  BYTE* record = ReserveZeroed(stream, kRecordFont, size);
  if (record == nullptr) return nullptr;
  record[kFontCharset] = font->charset;
  record[kFontPitchAndFamily] = font->pitchAndFamily;
  PutFontMetrics(record, font, size);
  // The size always leaves room for the name and its terminator, which the
  // zero fill has written.
  std::memcpy(record + kFontFace, font->faceName, nameBytes);
  return record;
}

uint32_t DownloadFontRecordSize(uint32_t nameBytes) { return (kDownloadSizeBase + ((nameBytes + 1) & ~1u)) & ~3u; }

BYTE* EmitDownloadFontRecord(RecordStream* stream, const FontDescription* font, uint32_t fontId,
                             uint32_t generation) {
  if (stream == nullptr || font == nullptr) return nullptr;
  const uint32_t nameBytes = static_cast<uint32_t>(strnlen(font->faceName, kFontNameBuffer - 1));
  const uint32_t size = DownloadFontRecordSize(nameBytes);
  BYTE* record = ReserveZeroed(stream, kRecordDownloadFont, size);
  if (record == nullptr) return nullptr;
  record[kDownloadCharset] = font->charset;
  record[kDownloadPitchAndFamily] = font->pitchAndFamily;
  PutFontMetrics(record, font, size);
  StoreU32(record, kDownloadFontId, fontId);
  StoreU32(record, kDownloadGeneration, generation);
  // As in record 0x50 the size leaves room for the terminator.
  std::memcpy(record + kDownloadFace, font->faceName, nameBytes);
  return record;
}

BYTE* EmitTextBoxRecord(RecordStream* stream, const RECTL* box, int32_t x, int32_t y, uint16_t code) {
  if (stream == nullptr || box == nullptr) return nullptr;
  BYTE* record = ReserveZeroed(stream, kRecordTextBox, kTextHead);
  if (record == nullptr) return nullptr;
  // Flags 0 marks a plain box; the outline record sets kTextBoxOutline in the same byte.
  PutTextHead(record, 0, kTextHead, box, x, y, code);
  return record;
}

BYTE* EmitGlyphOutlineRecord(RecordStream* stream, const RECTL* box, int32_t x, int32_t y, uint16_t code,
                             const BYTE* points, uint32_t length) {
  if (stream == nullptr || box == nullptr || (points == nullptr && length != 0)) return nullptr;
  // Computed in 64 bits so that a length near 4 GB cannot wrap; the padding to a multiple of 4
  // stays zero. Example: 10 bytes of points give (36 + 10 + 3) & ~3 = 48.
  const uint64_t size = (uint64_t{kTextHead} + length + 3) & ~uint64_t{3};
  if (size > UINT32_MAX) return nullptr;
  BYTE* record = ReserveZeroed(stream, kRecordTextBox, static_cast<uint32_t>(size));
  if (record == nullptr) return nullptr;
  PutTextHead(record, kTextBoxOutline, static_cast<uint32_t>(size), box, x, y, code);
  // memcpy is skipped for an empty outline, where points may be null.
  if (length != 0) std::memcpy(record + kTextHead, points, length);
  return record;
}

BYTE* EmitCharacterCodesRecord(RecordStream* stream, const RECTL* background, int32_t x, int32_t y,
                               const int16_t* advances, uint32_t advanceCount, const WCHAR* characters,
                               uint32_t count, uint8_t flags) {
  // With each count at most 0xFFFF, the data size stays below 2^18, so the 32-bit arithmetic below
  // cannot overflow.
  if (stream == nullptr || background == nullptr || count > kMaxCharacters || advanceCount > kMaxCharacters) {
    return nullptr;
  }
  if ((advances == nullptr && advanceCount != 0) || (characters == nullptr && count != 0)) return nullptr;
  const uint32_t data = 2 * advanceCount + 2 * count;
  // Example: 3 advances and 3 characters give 12 data bytes and a 48-byte record; 5 characters
  // alone give 10, padded to 12, also 48.
  const uint32_t size = kTextHead + ((data + 3) & ~3u);
  BYTE* record = ReserveZeroed(stream, kRecordCharacterCodes, size);
  if (record == nullptr) return nullptr;
  // The head's code field carries the character count; the advance count has no field in the head.
  PutTextHead(record, flags, size, background, x, y, static_cast<uint16_t>(count));
  size_t at = kTextHead;
  // Advances come first, then the characters, each 16 bits and contiguous from byte 36; the pad to
  // a multiple of 4 stays zero.
  for (uint32_t i = 0; i < advanceCount; ++i, at += 2) StoreI16(record, at, advances[i]);
  for (uint32_t i = 0; i < count; ++i, at += 2) StoreU16(record, at, characters[i]);
  return record;
}

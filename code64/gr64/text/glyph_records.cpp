// Byte layouts of the glyph records.
#include "gr64/text/glyph_records.h"

#include <cstring>

#include "gr64/device/record_stream.h"
#include "items/byte_fields.h"

namespace {

// Every glyph record shares this head: the opcode at byte 0, flags at byte 2 and the record's
// 32-bit total size at byte 4, which includes the padding; bytes 1 and 3 stay zero.
constexpr size_t kGlyphFlags = 2;
constexpr size_t kGlyphSize = 4;

// Records 0x53 and 0x57.
constexpr size_t kBitmapBox = 8;
// The cell comes right after the 16-byte RECTL box that starts at byte 8.
constexpr size_t kBitmapCellX = 24;
constexpr size_t kBitmapCellY = 28;
// Holds the offset of the bitmap data from the start of the record: kBitmapHead when data follows,
// 0 when it does not.
constexpr size_t kBitmapDataAt = 32;
constexpr size_t kBitmapX = 36;
constexpr size_t kBitmapY = 40;
constexpr size_t kBitmapWidth = 44;
constexpr size_t kBitmapHeight = 48;
constexpr size_t kBitmapLength = 52;
constexpr size_t kBitmapCode = 60;
constexpr size_t kBitmapCompression = 62;
// Bitmap data starts here, at a multiple of 4. Bytes 56 to 59 are never written and stay zero.
constexpr uint32_t kBitmapHead = 64;

// Record 0x54.
constexpr size_t kDownloadLength = 8;
// Bytes 20 to 23 of record 0x54 are never written and stay zero.
constexpr size_t kDownloadWidth = 12;
constexpr size_t kDownloadHeight = 16;
constexpr size_t kDownloadCode = 24;
constexpr size_t kDownloadCompression = 26;
constexpr uint32_t kDownloadHead = 28;

// Record 0x55.
constexpr size_t kRunBackground = 8;
// The first glyph's position comes right after the 16-byte background rectangle that starts at
// byte 8.
constexpr size_t kRunX = 24;
constexpr size_t kRunY = 28;
constexpr size_t kRunCount = 32;
constexpr uint32_t kRunHead = 36;
// The run count is stored in 16 bits at kRunCount, so a run can hold at most this many glyphs.
constexpr uint32_t kMaxRunGlyphs = 0xFFFF;

// A zeroed record of `head` bytes plus `length` bytes of data rounded up
// to 4, its opcode, flags and size written; null when it cannot be
// reserved or its size does not fit 32 bits.
BYTE* ReserveGlyphRecord(RecordStream* stream, uint8_t opcode, uint8_t flags, uint32_t head, uint64_t length) {
  // For example, head 64 with length 10 gives (74 + 3) & ~3 = 76. The sum is done in 64 bits so
  // that a length near 2^32 is rejected by the next check instead of wrapping to a small size.
  const uint64_t size = (uint64_t{head} + length + 3) & ~uint64_t{3};
  if (size > UINT32_MAX) return nullptr;
  BYTE* record = ReserveRecord(stream, static_cast<uint32_t>(size));
  if (record == nullptr) return nullptr;
  // Zeroing makes the padding and every field not written by the callers read as 0.
  std::memset(record, 0, static_cast<size_t>(size));
  record[0] = opcode;
  record[kGlyphFlags] = flags;
  StoreU32(record, kGlyphSize, static_cast<uint32_t>(size));
  return record;
}

}  // namespace

BYTE* EmitGlyphBitmapRecord(RecordStream* stream, uint8_t opcode, uint8_t flags, const GlyphPlacement* glyph,
                            const BYTE* data, uint32_t length, uint8_t compression) {
  // Null data is accepted only with length 0: the 0x53 record for a glyph the printer already
  // holds carries no bitmap.
  if (stream == nullptr || glyph == nullptr || (data == nullptr && length != 0)) return nullptr;
  BYTE* record = ReserveGlyphRecord(stream, opcode, flags, kBitmapHead, length);
  if (record == nullptr) return nullptr;
  PutRect(record, kBitmapBox, &glyph->box);
  StoreI32(record, kBitmapCellX, glyph->cell.x);
  StoreI32(record, kBitmapCellY, glyph->cell.y);
  StoreU32(record, kBitmapDataAt, length != 0 ? kBitmapHead : 0);
  StoreI32(record, kBitmapX, glyph->bitmap.x);
  StoreI32(record, kBitmapY, glyph->bitmap.y);
  StoreU32(record, kBitmapWidth, glyph->width);
  StoreU32(record, kBitmapHeight, glyph->height);
  StoreU32(record, kBitmapLength, length);
  StoreU16(record, kBitmapCode, glyph->code);
  record[kBitmapCompression] = compression;
  if (length != 0) std::memcpy(record + kBitmapHead, data, length);
  return record;
}

BYTE* EmitGlyphDownloadRecord(RecordStream* stream, uint8_t flags, uint32_t width, uint32_t height, uint16_t code,
                              const BYTE* data, uint32_t length, uint8_t compression) {
  if (stream == nullptr || (data == nullptr && length != 0)) return nullptr;
  BYTE* record = ReserveGlyphRecord(stream, kRecordGlyphDownload, flags, kDownloadHead, length);
  if (record == nullptr) return nullptr;
  StoreU32(record, kDownloadLength, length);
  StoreU32(record, kDownloadWidth, width);
  StoreU32(record, kDownloadHeight, height);
  StoreU16(record, kDownloadCode, code);
  record[kDownloadCompression] = compression;
  if (length != 0) std::memcpy(record + kDownloadHead, data, length);
  return record;
}

BYTE* EmitGlyphRunRecord(RecordStream* stream, uint8_t flags, const RECTL* background, int32_t x, int32_t y,
                         const BYTE* entries, uint32_t count) {
  if (stream == nullptr || background == nullptr || count > kMaxRunGlyphs || (entries == nullptr && count != 0)) {
    return nullptr;
  }
  // The count was checked to be at most 0xFFFF, so this product is at most 393210 and fits 32
  // bits.
  const uint32_t length = count * kGlyphRunEntrySize;
  BYTE* record = ReserveGlyphRecord(stream, kRecordGlyphRun, flags, kRunHead, length);
  if (record == nullptr) return nullptr;
  PutRect(record, kRunBackground, background);
  StoreI32(record, kRunX, x);
  StoreI32(record, kRunY, y);
  StoreU16(record, kRunCount, static_cast<uint16_t>(count));
  if (length != 0) std::memcpy(record + kRunHead, entries, length);
  return record;
}

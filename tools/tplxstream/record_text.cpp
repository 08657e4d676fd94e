// Field decoders of the text records: fonts, text boxes and glyph outlines,
// character codes, and the glyph records whose bitmaps come raw or in glyph
// code.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "field_text.h"
#include "glyph_code.h"
#include "le_bytes.h"
#include "record_decoders.h"

namespace tplxstream {

namespace {

const FlagName kFontFlags[] = {
    {0x0001, "italic"}, {0x0002, "bold"},     {0x0008, "kind2"},  {0x0010, "glyph-index"},
    {0x0020, "bold2"},  {0x0080, "vertical"}, {0x0200, "kind4"},  {0x2000, "not-kind2"},
};
// Face name offset and size base of record 0x50, used by FaceName's rule: a 5-byte name gives (28
// + 6) rounded down to 4, a 32-byte record.
constexpr size_t kFontFaceAt = 24;
constexpr size_t kFontSizeBase = 28;
// Record 0x56 moves its face name 8 bytes further, after the font id and generation, and its size
// base moves by the same 8.
constexpr size_t kDownloadFontIdAt = 24;
constexpr size_t kDownloadGenerationAt = 28;
constexpr size_t kDownloadFontFaceAt = 32;
constexpr size_t kDownloadFontSizeBase = 36;

// Bit of flag byte 2 that makes a text box carry outline point data after its 36 fixed bytes: a
// word count at 36, then the path body from 40.
constexpr uint8_t kTextBoxOutline = 0x01;
const FlagName kTextBoxFlags[] = {{0x01, "outline"}};
constexpr uint32_t kTextBoxSize = 36;
constexpr size_t kOutlineWordsAt = 36;
constexpr size_t kOutlineBodyAt = 40;

// With flag 0x80 the record has one advance per character; without it, a single advance.
const FlagName kCodesFlags[] = {{0x80, "per-char"}};
constexpr uint8_t kCodesPerChar = 0x80;
constexpr size_t kCodesDataAt = 36;

// Bit names of flag byte 2, shared by the glyph bitmap, glyph download and glyph run records.
const FlagName kGlyphFlags[] = {{0x04, "glyph-index"}, {0x08, "char-text"}, {0x40, "cache-hit"}};
constexpr uint8_t kGlyphCacheHit = 0x40;
// Indexed by the compression byte: 0 is raw, 2 is glyph code, and 1 has no name.
const char* const kCompressions[] = {"raw", nullptr, "glyph-code"};
constexpr uint8_t kCompressionRaw = 0;
constexpr uint8_t kCompressionCode = 2;
// Bitmap data starts at byte 64 in records 0x53 and 0x57 and at byte 28 in record 0x54; a glyph
// run's entries start at 36, 6 bytes each.
constexpr size_t kGlyphBitmapDataAt = 64;
constexpr size_t kGlyphDownloadDataAt = 28;
constexpr size_t kGlyphRunEntriesAt = 36;
constexpr size_t kGlyphRunEntrySize = 6;
// Larger bitmaps are not decoded: no glyph is that big, and a damaged
// header must not make the inspector allocate gigabytes.
constexpr uint64_t kLargestGlyphBitmap = 16u << 20;
// Glyph code makes at most about 255 bitmap bytes of each of its bytes; the
// zeros after its last token come free, and raw data gives one byte for one.
// A bitmap more than kMostGlyphExpansion times its data (and above
// kSmallGlyphBitmap) is not decoded: the listing of a few bytes of stream
// must not run to megabytes.
constexpr uint64_t kMostGlyphExpansion = 1024;
// A bitmap of at most 4096 bytes is decoded whatever its ratio to its data. Example: 4 bytes of
// data may make a 4096-byte bitmap, but not a 5000-byte one, since 5000 is above both 4096 and
// 1024 × 4.
constexpr uint64_t kSmallGlyphBitmap = 4096;

// Four signed 32-bit values at k, k + 4, k + 8 and k + 12: a 16-byte rectangle.
std::string RectAt(const RecordView& r, size_t k) {
  return RectText(GetI32(r.p, k), GetI32(r.p, k + 4), GetI32(r.p, k + 8), GetI32(r.p, k + 12));
}

// The font fields that records 0x50 and 0x56 share (bytes 4 to 23).
void FontMetrics(const RecordView& r) {
  // Bytes 14 and 15 are not read here; bytes 16 to 19 must be zero.
  r.Field("flags", FlagText(GetU16(r.p, 4), 4, kFontFlags, std::size(kFontFlags)));
  r.Field("weight", Dec(GetU16(r.p, 6)));
  r.Field("angle", Dec(GetU16(r.p, 8)));
  r.Field("em_width", Dec(GetU16(r.p, 10)));
  r.Field("em_height", Dec(GetU16(r.p, 12)));
  r.Field("leading", Dec(GetU16(r.p, 20)));
  r.Field("default_char", Hex(GetU16(r.p, 22), 4));
  r.Zero(16, 20, "reserved");
}

// The zero-terminated face name at byte at; the record's size is
// (base + the name's length rounded up to even) rounded down to 4.
void FaceName(const RecordView& r, size_t at, size_t base) {
  // The scan stops at the record's end, so a name with no zero before it gets an error and none of
  // the size or padding checks.
  size_t n = 0;
  while (at + n < r.size && r.p[at + n] != 0) ++n;
  if (at + n >= r.size) {
    r.Error(at, "face name has no terminating zero inside the record");
    return;
  }
  r.Field("face", QuoteBytes(r.p + at, n));
  // The name's length plus its zero, rounded up to even, is added to the base; the sum is then
  // rounded down to 4. Example: a 6-byte name with base 28 gives (28 + 6) & ~3 = 32.
  const size_t expected = (base + ((n + 1) & ~size_t{1})) & ~size_t{3};
  // A size mismatch is only a warning; the padding after the name is still checked.
  if (expected != r.size) r.Warn(14, "face name of " + Dec(n) + " bytes makes a record of " + Dec(expected) + " bytes");
  r.Zero(at + n + 1, r.size, "padding");
}

// Keeps a decoded bitmap in the record's entry while the listing rows of
// the bitmaps kept stay within kMostGlyphRowBytes; once one would pass
// them, it and every later bitmap are dropped and marked so.
void KeepGlyphRows(const RecordView& r, std::vector<uint8_t> bitmap) {
  Entry& e = *r.entry;
  RecordKeeping* keeping = r.keeping;
  // A zero row_bytes counts as no rows, so the division is never by zero.
  const uint64_t rows = e.row_bytes == 0 ? 0 : bitmap.size() / e.row_bytes;
  // Each listed row counts its pixels plus the 32-byte frame. Example: a 16×20 glyph has 2-byte
  // rows, so 20 × (16 + 32) = 960 listing bytes.
  const uint64_t listed = rows * (uint64_t{e.row_pixels} + kGlyphRowFrame);
  // Without keeping, every bitmap is kept. The limit minus the running total is compared, not the
  // total plus listed, so the sum cannot overflow. The total only grows when it stays within the
  // limit.
  if (keeping != nullptr &&
      (keeping->glyphs_omitted || listed > kMostGlyphRowBytes - keeping->glyph_row_bytes)) {
    // The drop is sticky: once set, every later glyph of the stream is dropped even if it would
    // fit.
    keeping->glyphs_omitted = true;
    e.data_omitted = true;
    return;
  }
  if (keeping != nullptr) keeping->glyph_row_bytes += listed;
  e.data = std::move(bitmap);
}

// Decodes a glyph's bitmap (raw rows or glyph code) for its checks and
// checksum, and keeps it in the entry's data (KeepGlyphRows).
void GlyphBitmap(const RecordView& r, size_t at, uint32_t data_length, uint32_t width, uint32_t height,
                 uint8_t compression) {
  // Rows are whole bytes: a 13-pixel width takes 2 bytes per row.
  const uint64_t row_bytes = (static_cast<uint64_t>(width) + 7) / 8;
  // Computed in 64 bits, so a damaged 32-bit width and height cannot wrap the product before it is
  // checked against the limits.
  const uint64_t bitmap_size = row_bytes * height;
  // The 64-bit sum keeps a huge data_length from wrapping past the record's size.
  if (at + static_cast<uint64_t>(data_length) > r.size) {
    r.Error(at, "bitmap data of " + Dec(data_length) + " bytes runs past the record");
    return;
  }
  // No data means no decode, no checksum and no data kind on the entry.
  if (data_length == 0) {
    r.Field("bitmap", "none");
    return;
  }
  if (bitmap_size > kLargestGlyphBitmap) {
    r.Warn(at, "bitmap of " + Dec(width) + "x" + Dec(height) + " pixels is too large to decode");
    return;
  }
  if (bitmap_size > kSmallGlyphBitmap && bitmap_size > kMostGlyphExpansion * data_length) {
    r.Warn(at, "bitmap of " + Dec(width) + "x" + Dec(height) + " pixels is more than " +
                   Dec(static_cast<int64_t>(kMostGlyphExpansion)) + " times its " + Dec(data_length) +
                   " bytes of data: not decoded");
    return;
  }
  // The bitmap starts zero-filled. Raw data shorter than the bitmap leaves the rest zero; longer
  // data is cut to the bitmap's size.
  std::vector<uint8_t> bitmap(static_cast<size_t>(bitmap_size));
  if (compression == kCompressionRaw) {
    if (data_length != bitmap_size) {
      r.Warn(at, "raw bitmap of " + Dec(data_length) + " bytes where " + Dec(width) + "x" + Dec(height) + " pixels take " +
                     Dec(static_cast<int64_t>(bitmap_size)));
    }
    std::copy(r.p + at, r.p + at + std::min<uint64_t>(data_length, bitmap_size), bitmap.begin());
  } else if (compression == kCompressionCode) {
    std::string error;
    // Glyph code is decoded straight into the bitmap's bytes. On failure, the record gets an error
    // and no checksum or kept data.
    if (!DecodeGlyphCode(r.p + at, data_length, bitmap.data(), bitmap.size(), &error)) {
      r.Error(at, "glyph code: " + error);
      return;
    }
  } else {
    // Compression 1 and any value above 2 are only warned about and not decoded.
    r.Warn(at, "unknown compression " + Dec(compression));
    return;
  }
  // The checksum covers the whole decoded bitmap, even when its rows are later dropped from the
  // entry.
  r.Field("bitmap_crc32", Hex(Crc32(bitmap.data(), bitmap.size()), 8));
  // The kind, row bytes and row pixels must be set before KeepGlyphRows, which reads them to count
  // the listing rows.
  r.entry->data_kind = DataKind::kGlyphBitmap;
  r.entry->row_bytes = static_cast<uint32_t>(row_bytes);
  r.entry->row_pixels = width;
  KeepGlyphRows(r, std::move(bitmap));
}

}  // namespace

void DecodeFont(const RecordView& r) {
  // Record 0x50 has its charset at byte 2 and its pitch at byte 3, with byte 1 reserved. Record
  // 0x56 uses bytes 1 and 2 and reserves byte 3.
  r.Field("charset", Dec(r.p[2]));
  r.Field("pitch_family", Hex(r.p[3], 2));
  FontMetrics(r);
  r.Zero(1, 2, "reserved");
  FaceName(r, kFontFaceAt, kFontSizeBase);
}

void DecodeDownloadFont(const RecordView& r) {
  r.Field("charset", Dec(r.p[1]));
  r.Field("pitch_family", Hex(r.p[2], 2));
  FontMetrics(r);
  r.Field("font_id", Hex(GetU32(r.p, kDownloadFontIdAt), 8));
  r.Field("generation", Dec(GetU32(r.p, kDownloadGenerationAt)));
  r.Zero(3, 4, "reserved");
  FaceName(r, kDownloadFontFaceAt, kDownloadFontSizeBase);
}

void DecodeTextBox(const RecordView& r) {
  // Fixed layout: flags at 2, box at 8 to 23, position at 24 and 28, code at 32. Bytes 1, 3, 34
  // and 35 are reserved.
  const uint8_t flags = r.p[2];
  r.Field("flags", FlagText(flags, 2, kTextBoxFlags, std::size(kTextBoxFlags)));
  r.Field("box", RectAt(r, 8));
  r.Field("x", Dec(GetI32(r.p, 24)));
  r.Field("y", Dec(GetI32(r.p, 28)));
  r.Field("code", Hex(GetU16(r.p, 32), 4));
  r.Zero(1, 2, "reserved");
  r.Zero(3, 4, "reserved");
  r.Zero(34, 36, "reserved");
  // A box without an outline should be exactly 36 bytes, and any bytes past them must be zero.
  if (!(flags & kTextBoxOutline)) {
    if (r.size != kTextBoxSize) r.Warn(4, "text box of " + Dec(r.size) + " bytes, not 36");
    r.Zero(kTextBoxSize, r.size, "padding");
    return;
  }
  // An outline needs at least 40 bytes to hold its word count at 36.
  if (r.size < kOutlineBodyAt) {
    r.Error(kOutlineWordsAt, "outline without its point data");
    return;
  }
  const uint32_t words = GetU32(r.p, kOutlineWordsAt);
  r.Field("words", Dec(words));
  bool has_bezier = false;
  uint32_t subpaths = 0;
  // DecodePathBody reads the words from byte 40 and reports how many subpaths it found, which is
  // listed after it.
  DecodePathBody(r, kOutlineBodyAt, words, &has_bezier, &subpaths);
  r.Field("subpaths", Dec(subpaths));
}

void DecodeCharacterCodes(const RecordView& r) {
  const uint8_t flags = r.p[2];
  const uint16_t count = GetU16(r.p, 32);
  const uint32_t advances = (flags & kCodesPerChar) ? count : 1;
  r.Field("flags", FlagText(flags, 2, kCodesFlags, std::size(kCodesFlags)));
  r.Field("background", RectAt(r, 8));
  r.Field("x", Dec(GetI32(r.p, 24)));
  r.Field("y", Dec(GetI32(r.p, 28)));
  r.Field("chars", Dec(count));
  r.Zero(1, 2, "reserved");
  r.Zero(3, 4, "reserved");
  r.Zero(34, 36, "reserved");
  // Advances come first, then the characters, 2 bytes each. Example: 3 characters with per-char
  // advances use 36 + 6 + 6 = 48 bytes; without the flag, 36 + 2 + 6 = 44.
  const uint64_t used = kCodesDataAt + 2ull * advances + 2ull * count;
  if (used > r.size) {
    r.Error(kCodesDataAt, Dec(advances) + " advances and " + Dec(count) + " characters run past the record");
    return;
  }
  // The used bytes rounded to 4 should be the record's size; a mismatch is only a warning.
  if (Round4(used) != r.size) r.Warn(4, "advances and characters make a record of " + Dec(Round4(used)) + " bytes");
  std::string list;
  for (uint32_t i = 0; i < advances; ++i) {
    if (i > 0) list += ',';
    list += Dec(GetI16(r.p, kCodesDataAt + 2 * i));
  }
  r.Field("advances", list.empty() ? "none" : list);
  // The character codes follow the advances, so their offset depends on the per-char flag.
  const size_t text_at = kCodesDataAt + 2 * advances;
  std::string codes;
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0) codes += ',';
    codes += Hex(GetU16(r.p, text_at + 2 * i), 4);
  }
  r.Field("codes", codes.empty() ? "none" : codes);
  r.Field("text", QuoteUtf16(r.p + text_at, count));
  // The bytes after the last character up to the record's end must be zero.
  r.Zero(static_cast<size_t>(used), r.size, "padding");
}

void DecodeGlyphBitmapRecord(const RecordView& r) {
  // Byte 32 states where the bitmap data lies, but the decode below always reads from byte 64.
  const uint32_t data_at = GetU32(r.p, 32);
  const uint32_t width = GetU32(r.p, 44);
  const uint32_t height = GetU32(r.p, 48);
  const uint32_t data_length = GetU32(r.p, 52);
  const uint8_t compression = r.p[62];
  r.Field("flags", FlagText(r.p[2], 2, kGlyphFlags, std::size(kGlyphFlags)));
  r.Field("box", RectAt(r, 8));
  r.Field("cell", Dec(GetI32(r.p, 24)) + "," + Dec(GetI32(r.p, 28)));
  r.Field("data_at", Dec(data_at));
  r.Field("bitmap_at", Dec(GetI32(r.p, 36)) + "," + Dec(GetI32(r.p, 40)));
  r.Field("bitmap_size", Dec(width) + "x" + Dec(height));
  r.Field("data_length", Dec(data_length));
  r.Field("code", Hex(GetU16(r.p, 60), 4));
  r.Field("compression", EnumText(compression, kCompressions, std::size(kCompressions)));
  r.Zero(1, 2, "reserved");
  r.Zero(3, 4, "reserved");
  r.Zero(56, 60, "reserved");
  r.Zero(63, 64, "reserved");
  // The data offset should be 0 exactly when there is no data, and 64 otherwise.
  if ((data_at == 0) != (data_length == 0) || (data_at != 0 && data_at != kGlyphBitmapDataAt)) {
    r.Warn(32, "data offset " + Dec(data_at) + " with " + Dec(data_length) + " bytes of data");
  }
  // The cache-hit flag marks exactly the cached glyphs placed without a
  // bitmap.
  const bool hit = (r.p[2] & kGlyphCacheHit) != 0;
  // The cache-hit flag is valid only on record 0x53 with no data. Record 0x53 with no data and
  // without the flag gets the other warning.
  if (hit && (r.p[0] != kOpGlyphBitmapCached || data_length != 0)) {
    r.Warn(2, "cache-hit flag on a record that carries its bitmap or is not cached");
  } else if (!hit && data_length == 0 && r.p[0] == kOpGlyphBitmapCached) {
    r.Warn(2, "cached glyph without a bitmap and without the cache-hit flag");
  }
  // Expected size: the 64 fixed bytes plus the data length rounded to 4.
  const uint64_t expected = kGlyphBitmapDataAt + Round4(data_length);
  if (expected != r.size) r.Warn(4, Dec(data_length) + " bytes of data make a record of " + Dec(expected) + " bytes");
  GlyphBitmap(r, kGlyphBitmapDataAt, data_length, width, height, compression);
  // The padding check starts after the data, clamped to the record, so data that runs past the
  // record leaves no padding to check.
  r.Zero(kGlyphBitmapDataAt + std::min<uint64_t>(data_length, r.size - kGlyphBitmapDataAt), r.size, "padding");
}

void DecodeGlyphDownload(const RecordView& r) {
  // Fixed layout: data length at 8, width at 12, height at 16, code at 24, compression at 26. The
  // bitmap data starts at 28.
  const uint32_t data_length = GetU32(r.p, 8);
  const uint32_t width = GetU32(r.p, 12);
  const uint32_t height = GetU32(r.p, 16);
  const uint8_t compression = r.p[26];
  r.Field("flags", FlagText(r.p[2], 2, kGlyphFlags, std::size(kGlyphFlags)));
  r.Field("data_length", Dec(data_length));
  r.Field("bitmap_size", Dec(width) + "x" + Dec(height));
  r.Field("code", Hex(GetU16(r.p, 24), 4));
  r.Field("compression", EnumText(compression, kCompressions, std::size(kCompressions)));
  r.Zero(1, 2, "reserved");
  r.Zero(3, 4, "reserved");
  r.Zero(20, 24, "reserved");
  r.Zero(27, 28, "reserved");
  const uint64_t expected = kGlyphDownloadDataAt + Round4(data_length);
  if (expected != r.size) r.Warn(4, Dec(data_length) + " bytes of data make a record of " + Dec(expected) + " bytes");
  GlyphBitmap(r, kGlyphDownloadDataAt, data_length, width, height, compression);
  r.Zero(kGlyphDownloadDataAt + std::min<uint64_t>(data_length, r.size - kGlyphDownloadDataAt), r.size, "padding");
}

void DecodeGlyphRun(const RecordView& r) {
  // Each of the count entries is 6 bytes: a signed 16-bit x and y, then a 16-bit code, listed as
  // "x,y,code" joined by ';'.
  const uint16_t count = GetU16(r.p, 32);
  r.Field("flags", FlagText(r.p[2], 2, kGlyphFlags, std::size(kGlyphFlags)));
  r.Field("background", RectAt(r, 8));
  r.Field("x", Dec(GetI32(r.p, 24)));
  r.Field("y", Dec(GetI32(r.p, 28)));
  r.Field("glyphs", Dec(count));
  r.Zero(1, 2, "reserved");
  r.Zero(3, 4, "reserved");
  r.Zero(34, 36, "reserved");
  // Example: 2 entries use 36 + 12 = 48 bytes, which is already a multiple of 4.
  const uint64_t used = kGlyphRunEntriesAt + static_cast<uint64_t>(kGlyphRunEntrySize) * count;
  if (used > r.size) {
    r.Error(kGlyphRunEntriesAt, Dec(count) + " glyph entries run past the record");
    return;
  }
  if (Round4(used) != r.size) r.Warn(4, Dec(count) + " glyph entries make a record of " + Dec(Round4(used)) + " bytes");
  std::string list;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t k = kGlyphRunEntriesAt + kGlyphRunEntrySize * i;
    if (i > 0) list += ';';
    list += Dec(GetI16(r.p, k)) + "," + Dec(GetI16(r.p, k + 2)) + "," + Hex(GetU16(r.p, k + 4), 4);
  }
  r.Field("entries", list.empty() ? "none" : list);
  r.Zero(static_cast<size_t>(used), r.size, "padding");
}

}  // namespace tplxstream

// Field decoders of the page frame, attribute, rectangle, brush and image
// records.
#include <algorithm>
#include <string>

#include "field_text.h"
#include "le_bytes.h"
#include "record_decoders.h"

namespace tplxstream {

namespace {

constexpr uint8_t kRectKindClip = 5;
constexpr uint8_t kRectKindClipAlt = 6;
constexpr uint32_t kRectShortSize = 24;
constexpr uint32_t kRectLongSize = 40;

// Indexed by the kind byte: only kinds 1 and 5 have names. Kind 6 has no name but is still sized
// as a clip rectangle.
const char* const kRectKindNames[] = {nullptr, "fill", nullptr, nullptr, nullptr, "clip"};

// Image flags as one 24-bit word: byte 2 of the record in bits 0-7, byte 3
// in bits 8-15, byte 1 in bits 16-23.
constexpr uint32_t kImageCodeMask = 0x0F;
constexpr uint32_t kImageGrey = 0x10;
constexpr uint32_t kImageNoPalette = 0x20;
// Masks are in the assembled 24-bit word, so 0x000400 is bit 2 of record byte 3 and 0x020000 is
// bit 1 of record byte 1.
const FlagName kImageFlags[] = {
    {0x000010, "grey"},      {0x000020, "no-palette"}, {0x000080, "source"},
    {0x000400, "raster-band"}, {0x000800, "host-icm"}, {0x020000, "reduced"},
};
const char* const kImageCodeNames[] = {"1-bit", "4-bit", "8-bit"};
// The palette, then the rows, start at this byte.
constexpr size_t kImageHeadSize = 56;
constexpr size_t kPaletteEntry = 3;

const FlagName kColourFlags[] = {
    {0x01, "base"}, {0x08, "background"}, {0x10, "third"}, {0x40, "text"}, {0x80, "host-icm"},
};
constexpr uint8_t kColourBase = 0x01;
constexpr uint8_t kColourBackground = 0x08;
constexpr uint8_t kColourThird = 0x10;
constexpr size_t kColourBytes = 3;

const char* const kBackgroundModes[] = {nullptr, "transparent", "opaque"};
const char* const kEndCaps[] = {"round", "butt", "square"};
const char* const kJoins[] = {"round", "bevel", "miter"};
constexpr uint8_t kRopPatCopy = 0xF0;

const FlagName kBrushFlags[] = {{0x01, "rgb24"}, {0x40, "host-icm"}, {0x80, "pattern"}};
constexpr uint8_t kBrushRgb24 = 0x01;
// The pattern bytes start at this byte, right after the u16 count at bytes 4-5.
constexpr size_t kBrushHeadSize = 6;
constexpr uint8_t kBrushByte3 = 1;

// Takes the table length from the array type, so callers cannot pass a wrong count.
template <size_t N>
std::string Enum(uint32_t v, const char* const (&names)[N]) {
  return EnumText(v, names, N);
}

template <size_t N>
std::string Flags(uint32_t v, int digits, const FlagName (&table)[N], uint32_t ignore = 0) {
  return FlagText(v, digits, table, N, ignore);
}

// Four i32 at bytes k to k+15.
std::string RectAt(const RecordView& r, size_t k) {
  return RectText(GetI32(r.p, k), GetI32(r.p, k + 4), GetI32(r.p, k + 8), GetI32(r.p, k + 12));
}

}  // namespace

// The walk only calls this with a size of at least 24, the table's fixed part, so the rect at
// bytes 8-23 is always inside. Kinds 5 and 6 expect 24 bytes and all others 40. rect2 and the
// padding start follow the actual size, not the expected one.
void DecodeRectangle(const RecordView& r) {
  const uint8_t kind = r.p[2];
  r.Field("kind", Enum(kind, kRectKindNames));
  const uint32_t expected = (kind == kRectKindClip || kind == kRectKindClipAlt) ? kRectShortSize : kRectLongSize;
  r.Field("rect", RectAt(r, 8));
  if (r.size >= kRectLongSize) r.Field("rect2", RectAt(r, 24));
  if (r.size != expected) {
    r.Warn(4, "rectangle of kind " + Dec(kind) + " is " + Dec(expected) + " bytes, the size field says " + Dec(r.size));
  }
  r.Zero(1, 2, "reserved");
  r.Zero(3, 4, "reserved");
  r.Zero(r.size >= kRectLongSize ? kRectLongSize : kRectShortSize, r.size, "padding");
}

void DecodeImage(const RecordView& r) {
  // For example, bytes 1-3 of 0x02, 0x12, 0x04 give 0x020412: code 2 (8-bit), grey, raster-band
  // and reduced.
  const uint32_t flags = r.p[2] | (static_cast<uint32_t>(r.p[3]) << 8) | (static_cast<uint32_t>(r.p[1]) << 16);
  const uint32_t code = flags & kImageCodeMask;
  // Codes 0, 1 and 2 give 1, 4 and 8 bits per pixel. Every other code is taken as 24, with no
  // palette.
  const uint64_t bpp = code == 0 ? 1 : code == 1 ? 4 : code == 2 ? 8 : 24;
  const uint64_t palette_entries = (flags & kImageNoPalette) ? 0 : code == 0 ? 2 : code == 1 ? 16 : code == 2 ? 256 : 0;
  const uint32_t width = GetU32(r.p, 32);
  const uint32_t rows = GetU32(r.p, 36);
  // Rows are padded to whole 32-bit words. For example, width 10 at 4 bpp is 40 bits, which gives
  // 2 words or 8 bytes.
  const uint64_t row_bytes = (width * bpp + 31) / 32 * 4;

  r.Field("code", Enum(code, kImageCodeNames));
  r.Field("flags", Flags(flags, 6, kImageFlags, kImageCodeMask));
  r.Field("dest_rect", RectAt(r, 8));
  r.Field("src", Dec(GetI32(r.p, 24)) + "," + Dec(GetI32(r.p, 28)));
  r.Field("src_size", Dec(width) + "x" + Dec(rows));
  r.Field("dest", RectAt(r, 40));
  if ((flags & kImageGrey) && (code != 2 || !(flags & kImageNoPalette))) {
    r.Warn(2, "grey image that is not 8-bit without palette");
  }

  const uint64_t palette_end = kImageHeadSize + palette_entries * kPaletteEntry;
  // The fixed part only guarantees 56 bytes, while a 256-entry palette needs 824. Nothing past the
  // palette is read when it does not fit.
  if (palette_end > r.size) {
    r.Error(kImageHeadSize, "palette of " + Dec(static_cast<int64_t>(palette_entries)) + " entries runs past the record");
    return;
  }
  std::string palette;
  for (uint64_t i = 0; i < palette_entries; ++i) {
    const uint8_t* c = r.p + kImageHeadSize + i * kPaletteEntry;  // blue, green, red
    if (i > 0) palette += ',';
    palette += ColourText(c[2], c[1], c[0]);
  }
  r.Field("palette", palette_entries == 0 ? "none" : palette);
  r.Field("row_bytes", Dec(static_cast<int64_t>(row_bytes)));

  const uint64_t rows_bytes = row_bytes * rows;
  // For example, an 8-bit image with palette, width 10 and 3 rows: 56 + 768 + 3 * 12 = 860,
  // already a multiple of 4.
  const uint64_t expected = Round4(palette_end + rows_bytes);
  if (expected != r.size) {
    r.Warn(4, "size field " + Dec(r.size) + " differs from the " + Dec(static_cast<int64_t>(expected)) +
                  " bytes of header, palette and rows");
  }
  // palette_end <= size is checked above, so room cannot wrap. Only whole rows that fit are kept,
  // and a zero row size (width 0) avoids dividing by zero.
  const uint64_t room = r.size - palette_end;
  const uint64_t present = row_bytes == 0 ? 0 : std::min<uint64_t>(rows, room / row_bytes);
  const size_t data_bytes = static_cast<size_t>(present * row_bytes);
  r.entry->data_kind = DataKind::kImageRows;
  r.entry->row_bytes = static_cast<uint32_t>(row_bytes);
  r.entry->data.assign(r.p + palette_end, r.p + palette_end + data_bytes);
  r.Field("rows_crc32", Hex(Crc32(r.entry->data.data(), data_bytes), 8));
  // Everything after the kept rows must be zero.
  r.Zero(palette_end + data_bytes, r.size, "padding");
}

// fg always sits at bytes 4-6, which the 8-byte minimum covers. bg and then third follow in that
// order, 3 bytes each, only when their flags are set.
void DecodeColour(const RecordView& r) {
  const uint8_t flags = r.p[2];
  r.Field("flags", Flags(flags, 2, kColourFlags));
  size_t count = kColourBytes;
  size_t k = 4;
  r.Field("fg", ColourText(r.p[k], r.p[k + 1], r.p[k + 2]));
  k += kColourBytes;
  const auto colour = [&](const char* key) {
    // A missing colour leaves k unchanged, so a following colour is reported at the same offset.
    if (k + kColourBytes > r.size) {
      r.Error(k, std::string(key) + " colour runs past the record");
      return;
    }
    r.Field(key, ColourText(r.p[k], r.p[k + 1], r.p[k + 2]));
    k += kColourBytes;
    count += kColourBytes;
  };
  if (flags & kColourBackground) colour("bg");
  if (flags & kColourThird) colour("third");
  // The 4-byte head plus the colour bytes, rounded up to 4: one, two or three colours give 8, 12
  // or 16.
  const size_t expected = (count + 7) & ~size_t{3};
  // The warning points at byte 1, where this record keeps its size.
  if (expected != r.size) r.Warn(1, "colour record of " + Dec(count / 3) + " colours is " + Dec(expected) + " bytes");
  if (!(flags & kColourBase)) r.Warn(2, "flag 0x01 is not set");
  r.Zero(3, 4, "reserved");
  r.Zero(k, r.size, "padding");
}

void DecodeRop(const RecordView& r) {
  r.Field("rop3", Hex(r.p[1], 2));
  if (r.p[1] == kRopPatCopy) r.Warn(1, "ROP 0xF0 is sent as 0xCC");
  r.Zero(2, 4, "reserved");
}

void DecodeBackgroundMode(const RecordView& r) {
  r.Field("mode", Enum(r.p[1], kBackgroundModes));
  r.Zero(2, 4, "reserved");
}

void DecodeLineWidth(const RecordView& r) {
  r.Field("style_unit", Dec(r.p[1]));
  // The fixed size 8 keeps the u16 at 2 and the u32 at 4 inside the record.
  r.Field("width", Dec(GetU16(r.p, 2)));
  r.Field("style_mask", Hex(GetU32(r.p, 4), 8));
}

void DecodeLineStylePhase(const RecordView& r) {
  r.Field("phase", Dec(r.p[1]) + "/32");
  r.Zero(2, 4, "reserved");
}

void DecodeLineEndCap(const RecordView& r) {
  r.Field("cap", Enum(r.p[1], kEndCaps));
  r.Zero(2, 4, "reserved");
}

void DecodeLineJoin(const RecordView& r) {
  const uint32_t miter = GetU32(r.p, 4);  // 8.8 fixed point
  r.Field("join", Enum(r.p[1], kJoins));
  // Shows the integer part plus any 256ths. For example, 0x0A80 prints "10+128/256".
  r.Field("miter_limit", Dec(miter >> 8) + ((miter & 0xFF) ? "+" + Dec(miter & 0xFF) + "/256" : ""));
  r.Zero(2, 4, "reserved");
}

void DecodeClipReset(const RecordView& r) { r.Zero(1, 4, "reserved"); }

void DecodeBrush(const RecordView& r) {
  const uint8_t flags = r.p[1];
  const uint8_t side = r.p[2];
  const uint16_t count = GetU16(r.p, 4);
  r.Field("flags", Flags(flags, 2, kBrushFlags));
  r.Field("side", Dec(side));
  r.Field("pattern_bytes", Dec(count));
  if (r.p[3] != kBrushByte3) r.Warn(3, "byte 3 is " + Dec(r.p[3]) + ", not 1");
  // The length rule keeps 6 + count within the record.
  r.entry->data_kind = DataKind::kPattern;
  r.entry->data.assign(r.p + kBrushHeadSize, r.p + kBrushHeadSize + count);
  uint32_t row = count;
  // A non-zero side sets the row width: side * 3 bytes for rgb24, side / 8 otherwise. For example,
  // side 8 gives 24 or 1. A width that works out to 0 makes the whole pattern one row.
  if (side != 0) row = (flags & kBrushRgb24) ? side * 3u : side / 8u;
  r.entry->row_bytes = row == 0 ? count : row;
  if (count > 0) r.Field("pattern_crc32", Hex(Crc32(r.entry->data.data(), count), 8));
  r.Zero(kBrushHeadSize + count, r.size, "padding");
}

void DecodePageStart(const RecordView& r) {
  // Width and height are u32 at bytes 4 and 8, resolutions u16 at 12 and 14, all inside the fixed
  // 16 bytes.
  r.Field("width", Dec(GetU32(r.p, 4)));
  r.Field("height", Dec(GetU32(r.p, 8)));
  r.Field("xres", Dec(GetU16(r.p, 12)));
  r.Field("yres", Dec(GetU16(r.p, 14)));
  r.Zero(1, 4, "reserved");
}

void DecodePageEnd(const RecordView& r) { r.Zero(1, 4, "reserved"); }

}  // namespace tplxstream

// Text records:
// - Font and download-font records: the charset and pitch bytes sit in
//   different places, flags are named, the face name ends at its zero.
// - Glyph records carry their bitmap raw or in glyph code; both decode to
//   the same bitmap, and a cache hit carries none.
// - A glyph code that runs past the bitmap is an error, not an overrun; a
//   bitmap far larger than its data is not decoded.
// - Character codes with one advance per character, and a glyph run.
// - A glyph outline (text box with flag 1) carries a path body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_sequence.h"
#include "stream_bytes.h"

namespace {

using namespace tplxstream;
using tplxtest::Bytes;
using tplxtest::DecodeOne;
using tplxtest::FieldOf;
using tplxtest::IssuesOf;

TEST(FontRecords, FieldsAndFaceNames) {
  Entry e = DecodeOne(Bytes().U8(0x50).U8(0).U8(128).U8(0x11).U16(0x2203).U16(700).U16(90).U16(20).U16(42).U16(32)
                          .U32(0).U16(6).U16(0x3F).Text("\x96\xbe\x92\xa9").Zeros(4));
  EXPECT_EQ(FieldOf(e, "charset"), "128");
  EXPECT_EQ(FieldOf(e, "pitch_family"), "0x11");
  EXPECT_EQ(FieldOf(e, "flags"), "0x2203(italic|bold|kind4|not-kind2)");
  EXPECT_EQ(FieldOf(e, "angle"), "90");
  EXPECT_EQ(FieldOf(e, "em_height"), "42");
  EXPECT_EQ(FieldOf(e, "face"), "\"\\x96\\xbe\\x92\\xa9\"");
  EXPECT_TRUE(e.issues.empty());

  e = DecodeOne(Bytes().U8(0x56).U8(0).U8(0x22).U8(0).U16(0x2010).U16(400).U16(0).U16(20).U16(40).U16(40).U32(0)
                    .U16(5).U16(0x20).U32(0x1234).U32(3).Text("Arial").Zeros(3));
  EXPECT_EQ(FieldOf(e, "charset"), "0");
  EXPECT_EQ(FieldOf(e, "pitch_family"), "0x22");
  EXPECT_EQ(FieldOf(e, "flags"), "0x2010(glyph-index|not-kind2)");
  EXPECT_EQ(FieldOf(e, "font_id"), "0x00001234");
  EXPECT_EQ(FieldOf(e, "generation"), "3");
  EXPECT_EQ(FieldOf(e, "face"), "\"Arial\"");
  EXPECT_TRUE(e.issues.empty());

  // No zero inside the record.
  e = DecodeOne(Bytes().U8(0x50).Zeros(13).U16(28).Zeros(8).Text("ABCD"));
  EXPECT_EQ(IssuesOf(e, Severity::kError), "face name has no terminating zero inside the record");
}

// A 12 x 3 glyph: two bytes a row.
const std::vector<uint8_t> kGlyph = {0x00, 0x00, 0x7F, 0xF0, 0x00, 0x00};

TEST(GlyphRecords, RawAndCodedBitmapsDecodeAlike) {
  // Glyph code of kGlyph: two zeros, then the literal 7F F0 (trailing zeros
  // are not coded).
  const std::vector<uint8_t> code = {0x11, 0x7F, 0xF0};
  Bytes coded;
  coded.U8(0x54).U8(0).U8(0x08).U8(0).U32(32).U32(3).U32(12).U32(3).U32(0).U16('A').U8(2).U8(0).Append(code).Zeros(1);
  Entry e = DecodeOne(coded);
  EXPECT_EQ(FieldOf(e, "compression"), "2(glyph-code)");
  EXPECT_EQ(FieldOf(e, "bitmap_size"), "12x3");
  EXPECT_EQ(e.data, kGlyph);
  EXPECT_EQ(e.row_bytes, 2u);
  EXPECT_EQ(e.row_pixels, 12u);
  EXPECT_TRUE(e.issues.empty());
  const std::string coded_crc = FieldOf(e, "bitmap_crc32");

  Bytes raw;
  raw.U8(0x57).U8(0).U8(0x08).U8(0).U32(72).Rect(10, 20, 22, 23).I32(10).I32(5).U32(64).I32(10).I32(20).U32(12)
      .U32(3).U32(6).U32(0).U16('A').U8(0).U8(0).Append(kGlyph).Zeros(2);
  e = DecodeOne(raw);
  EXPECT_EQ(FieldOf(e, "compression"), "0(raw)");
  EXPECT_EQ(FieldOf(e, "box"), "10,20,22,23");
  EXPECT_EQ(e.data, kGlyph);
  EXPECT_EQ(FieldOf(e, "bitmap_crc32"), coded_crc);
  EXPECT_TRUE(e.issues.empty());

  Bytes hit;
  hit.U8(0x53).U8(0).U8(0x48).U8(0).U32(64).Rect(10, 20, 22, 23).I32(10).I32(5).U32(0).I32(10).I32(20).U32(12)
      .U32(3).U32(0).U32(0).U16('A').U8(0).U8(0);
  e = DecodeOne(hit);
  EXPECT_EQ(FieldOf(e, "flags"), "0x48(char-text|cache-hit)");
  EXPECT_EQ(FieldOf(e, "bitmap"), "none");
  EXPECT_TRUE(e.issues.empty());
}

TEST(GlyphRecords, TheCacheHitFlagMarksExactlyTheGlyphsWithoutBitmap) {
  struct Case {
    const char* name;
    uint8_t op;
    uint8_t flags;
    bool bitmap;
    const char* warning;
  };
  const Case cases[] = {
      {"cached glyph with its bitmap", 0x53, 0x08, true, ""},
      {"cache hit", 0x53, 0x48, false, ""},
      {"hit flag on a bitmap", 0x53, 0x48, true, "cache-hit flag on a record that carries its bitmap or is not cached"},
      {"hit flag on an uncached glyph", 0x57, 0x48, false,
       "cache-hit flag on a record that carries its bitmap or is not cached"},
      {"cached glyph without bitmap or flag", 0x53, 0x08, false,
       "cached glyph without a bitmap and without the cache-hit flag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record;
    record.U8(c.op).U8(0).U8(c.flags).U8(0).U32(c.bitmap ? 72 : 64).Rect(10, 20, 22, 23).I32(10).I32(5)
        .U32(c.bitmap ? 64 : 0).I32(10).I32(20).U32(12).U32(3).U32(c.bitmap ? 6 : 0).U32(0).U16('A').U8(0).U8(0);
    if (c.bitmap) record.Append(kGlyph).Zeros(2);
    const Entry e = DecodeOne(record);
    EXPECT_EQ(IssuesOf(e, Severity::kWarning), c.warning);
  }
}

TEST(GlyphRecords, CodeRunningPastTheBitmapIsAnError) {
  // A run of ten bytes in a 6-byte bitmap.
  Bytes record;
  record.U8(0x54).U8(0).U8(0x08).U8(0).U32(32).U32(3).U32(12).U32(3).U32(0).U16('A').U8(2).U8(0)
      .U8(0x87).U8(0x01).U8(0x09).Zeros(1);
  const Entry e = DecodeOne(record);
  EXPECT_EQ(IssuesOf(e, Severity::kError), "glyph code: token runs past the bitmap at code byte 0");
  EXPECT_EQ(e.issues[0].offset, 28u);
  EXPECT_TRUE(e.data.empty());
}

TEST(GlyphRecords, ABitmapFarLargerThanItsDataIsNotDecoded) {
  // Literal tokens of one byte each: {0x00, 0x80} sets the next bitmap byte.
  struct Case {
    const char* name;
    uint8_t compression;
    std::vector<uint8_t> data;
    uint32_t width;
    uint32_t height;
    size_t decoded;  // bitmap bytes, 0 when not decoded
    const char* warning;
  };
  const Case cases[] = {
      {"two bytes of code for a 4096x4096 glyph", 2, {0x00, 0x80}, 4096, 4096, 0,
       "bitmap of 4096x4096 pixels is more than 1024 times its 2 bytes of data: not decoded"},
      {"four raw bytes for a 1024x1024 glyph", 0, {0xFF, 0xFF, 0xFF, 0xFF}, 1024, 1024, 0,
       "bitmap of 1024x1024 pixels is more than 1024 times its 4 bytes of data: not decoded"},
      {"a small glyph from two bytes of code", 2, {0x00, 0x80}, 64, 64, 512, ""},
      {"exactly 1024 times its code", 2, {0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80}, 4096, 16, 8192, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto length = static_cast<uint32_t>(c.data.size());
    Bytes record;
    record.U8(0x54).U8(0).U8(0x08).U8(0).U32(28 + ((length + 3) & ~3u)).U32(length).U32(c.width).U32(c.height)
        .U32(0).U16('A').U8(c.compression).U8(0).Append(c.data).Zeros((4 - length % 4) % 4);
    const Entry e = DecodeOne(record);
    EXPECT_EQ(IssuesOf(e, Severity::kWarning), c.warning);
    EXPECT_EQ(IssuesOf(e, Severity::kError), "");
    EXPECT_EQ(e.data.size(), c.decoded);
  }
}

TEST(TextRecords, CharacterCodesAndGlyphRun) {
  Entry e = DecodeOne(Bytes().U8(0x52).U8(0).U8(0x80).U8(0).U32(48).Rect(0, 0, 30, 12).I32(1).I32(2).U16(3).U16(0)
                          .U16(10).U16(static_cast<uint16_t>(-4)).U16(0).U16('H').U16('i').U16(0x00E9));
  EXPECT_EQ(FieldOf(e, "chars"), "3");
  EXPECT_EQ(FieldOf(e, "advances"), "10,-4,0");
  EXPECT_EQ(FieldOf(e, "codes"), "0x0048,0x0069,0x00E9");
  EXPECT_EQ(FieldOf(e, "text"), "\"Hi\\u00e9\"");
  EXPECT_TRUE(e.issues.empty());

  // Fixed pitch: one advance for two characters.
  e = DecodeOne(Bytes().U8(0x52).U8(0).U8(0).U8(0).U32(44).Rect(0, 0, 30, 12).I32(1).I32(2).U16(2).U16(0).U16(12)
                    .U16('a').U16('b').Zeros(2));
  EXPECT_EQ(FieldOf(e, "advances"), "12");
  EXPECT_TRUE(e.issues.empty());

  e = DecodeOne(Bytes().U8(0x55).U8(0).U8(0x04).U8(0).U32(48).Rect(0, 0, 30, 12).I32(5).I32(6).U16(2).U16(0)
                    .U16(0).U16(0).U16(0x11).U16(12).U16(static_cast<uint16_t>(-1)).U16(0x12));
  EXPECT_EQ(FieldOf(e, "flags"), "0x04(glyph-index)");
  EXPECT_EQ(FieldOf(e, "entries"), "0,0,0x0011;12,-1,0x0012");
  EXPECT_TRUE(e.issues.empty());
}

TEST(TextRecords, GlyphOutlineCarriesAPathBody) {
  Bytes record;
  record.U8(0x51).U8(0).U8(0x01).U8(0).U32(64).Rect(0, 0, 8, 8).I32(0).I32(0).U16('o').U16(0)
      .U32(6).U32(1).I32(8).I32(0).U32(0).I32(8).I32(128);
  const std::vector<Entry> e = DecodeRecords(record.bytes().data(), record.size());
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(FieldOf(e[0], "flags"), "0x01(outline)");
  EXPECT_EQ(FieldOf(e[0], "subpaths"), "1");
  EXPECT_TRUE(e[0].issues.empty());
  EXPECT_EQ(FieldOf(e[1], "start"), "0+8/16,0");
  EXPECT_EQ(FieldOf(e[1], "segments"), "L:0+8/16,8");
}

}  // namespace

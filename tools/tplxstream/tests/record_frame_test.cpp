// Page frame, attribute, rectangle, brush and image records:
// - The 1-bit 100 x 10 image with its two-entry palette is 224 bytes, its
//   rows start at byte 62 (not on a 4-byte boundary) and decode whole.
// - Palette entries are blue, green, red in the record; colour records are
//   red, green, blue; both are shown as RRGGBB.
// - Colour records of one and three colours, brushes of 8, 136 and 3,080
//   bytes, the page start at 600 dpi, rectangles of both sizes.
// - The image flags name the reduced-image bit (byte 1) and the raster-band
//   bit (byte 3) apart from the image code.
// - Non-zero padding and a size that disagrees with the contents are
//   warnings, not errors.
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

TEST(ImageRecord, OneBitImageWithPaletteDecodesToItsRows) {
  std::vector<uint8_t> rows(160);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + 1);
  Bytes record;
  record.U8(0x20).U8(0).U8(0x80).U8(0).U32(224)  // code 0, source image
      .Rect(50, 60, 150, 70)                    // destination left, top, right, bottom
      .I32(0).I32(0).U32(100).U32(10)           // source origin, width, rows
      .Rect(50, 60, 100, 10)                    // destination origin and extent
      .U8(0x00).U8(0x00).U8(0xFF)               // entry 0: blue, green, red = red
      .U8(0xFF).U8(0xFF).U8(0xFF)               // entry 1: white
      .Append(rows)
      .Zeros(2);
  ASSERT_EQ(record.size(), 224u);
  const Entry e = DecodeOne(record);
  EXPECT_EQ(FieldOf(e, "code"), "0(1-bit)");
  EXPECT_EQ(FieldOf(e, "flags"), "0x000080(source)");
  EXPECT_EQ(FieldOf(e, "dest_rect"), "50,60,150,70");
  EXPECT_EQ(FieldOf(e, "src_size"), "100x10");
  EXPECT_EQ(FieldOf(e, "dest"), "50,60,100,10");
  EXPECT_EQ(FieldOf(e, "palette"), "FF0000,FFFFFF");
  EXPECT_EQ(FieldOf(e, "row_bytes"), "16");
  EXPECT_EQ(e.data, rows);
  EXPECT_EQ(e.row_bytes, 16u);
  EXPECT_TRUE(e.issues.empty());
}

TEST(ImageRecord, FlagBitsAndSizeChecks) {
  // A reduced 24-bit image from the banding path: byte 1 0x02, byte 3 0x04.
  Bytes reduced;
  reduced.U8(0x20).U8(0x02).U8(0x24).U8(0x04).U32(60).Rect(0, 0, 2, 1).I32(0).I32(0).U32(1).U32(1).Rect(0, 0, 2, 1)
      .U8(1).U8(2).U8(3).U8(0);
  Entry e = DecodeOne(reduced);
  EXPECT_EQ(FieldOf(e, "code"), "4");
  EXPECT_EQ(FieldOf(e, "flags"), "0x020424(no-palette|raster-band|reduced)");
  EXPECT_EQ(FieldOf(e, "palette"), "none");
  EXPECT_TRUE(e.issues.empty());

  // The size field claims a row more than the header declares; the padding
  // then holds a non-zero byte.
  Bytes mismatch;
  mismatch.U8(0x20).U8(0).U8(0x24).U8(0).U32(64).Rect(0, 0, 1, 1).I32(0).I32(0).U32(1).U32(1).Rect(0, 0, 1, 1)
      .U8(1).U8(2).U8(3).U8(0).U8(9).Zeros(3);
  e = DecodeOne(mismatch);
  EXPECT_EQ(IssuesOf(e, Severity::kError), "");
  EXPECT_EQ(IssuesOf(e, Severity::kWarning),
            "size field 64 differs from the 60 bytes of header, palette and rows | non-zero padding byte 0x09 at record "
            "byte 60");
  EXPECT_EQ(e.issues[1].offset, 60u);
}

TEST(ColourRecord, OneAndThreeColours) {
  Entry e = DecodeOne(Bytes().U8(0x30).U8(8).U8(0x01).U8(0).U8(0x12).U8(0x34).U8(0x56).U8(0));
  EXPECT_EQ(FieldOf(e, "flags"), "0x01(base)");
  EXPECT_EQ(FieldOf(e, "fg"), "123456");
  EXPECT_EQ(FieldOf(e, "bg"), "<absent>");
  EXPECT_TRUE(e.issues.empty());

  e = DecodeOne(Bytes().U8(0x30).U8(16).U8(0x59).U8(0).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8).U8(9).Zeros(3));
  EXPECT_EQ(FieldOf(e, "flags"), "0x59(base|background|third|text)");
  EXPECT_EQ(FieldOf(e, "fg"), "010203");
  EXPECT_EQ(FieldOf(e, "bg"), "040506");
  EXPECT_EQ(FieldOf(e, "third"), "070809");
  EXPECT_TRUE(e.issues.empty());

  // Two colours announced in 8 bytes: the background does not fit.
  e = DecodeOne(Bytes().U8(0x30).U8(8).U8(0x09).U8(0).U8(1).U8(2).U8(3).U8(0));
  EXPECT_EQ(IssuesOf(e, Severity::kError), "bg colour runs past the record");
}

TEST(BrushRecord, SolidMonochromeAndColourPatterns) {
  struct Case {
    const char* name;
    uint8_t flags;
    uint8_t side;
    uint16_t count;
    size_t size;
    const char* shown_flags;
    uint32_t row_bytes;
  };
  const Case cases[] = {
      {"solid", 0x00, 0, 0, 8, "0x00", 0},
      {"mono 32 x 32", 0x80, 32, 128, 136, "0x80(pattern)", 4},
      {"colour 32 x 32", 0x81, 32, 3072, 3080, "0x81(rgb24|pattern)", 96},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pattern(c.count);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i + 1);
    Bytes record;
    record.U8(0x40).U8(c.flags).U8(c.side).U8(1).U16(c.count).Append(pattern);
    record.Zeros(c.size - record.size());
    const Entry e = DecodeOne(record);
    EXPECT_EQ(e.length, c.size) << c.name;
    EXPECT_EQ(FieldOf(e, "flags"), c.shown_flags) << c.name;
    EXPECT_EQ(FieldOf(e, "side"), std::to_string(c.side)) << c.name;
    EXPECT_EQ(e.data, pattern) << c.name;
    EXPECT_EQ(e.row_bytes, c.row_bytes) << c.name;
    EXPECT_TRUE(e.issues.empty()) << c.name;
  }
}

TEST(FrameRecords, PageStartAndRectangles) {
  Entry e = DecodeOne(tplxtest::PageStartRecord());
  EXPECT_EQ(e.length, 16u);
  EXPECT_EQ(FieldOf(e, "width"), "4960");
  EXPECT_EQ(FieldOf(e, "height"), "7016");
  EXPECT_EQ(FieldOf(e, "xres"), "600");
  EXPECT_EQ(FieldOf(e, "yres"), "600");

  e = DecodeOne(Bytes().U8(0x10).U8(0).U8(1).U8(0).U32(40).Rect(1, 2, 30, 40).Rect(1, 2, 30, 40));
  EXPECT_EQ(FieldOf(e, "kind"), "1(fill)");
  EXPECT_EQ(FieldOf(e, "rect2"), "1,2,30,40");
  EXPECT_TRUE(e.issues.empty());

  e = DecodeOne(Bytes().U8(0x10).U8(0).U8(5).U8(0).U32(40).Rect(1, 2, 30, 40).Zeros(16));
  EXPECT_EQ(FieldOf(e, "kind"), "5(clip)");
  EXPECT_EQ(IssuesOf(e, Severity::kWarning), "rectangle of kind 5 is 24 bytes, the size field says 40");
}

TEST(AttributeRecords, FieldsByName) {
  const std::vector<uint8_t> seq = tplxtest::Join({
      Bytes().U8(0x31).U8(0xF0).Zeros(2),
      Bytes().U8(0x32).U8(2).Zeros(2),
      Bytes().U8(0x33).U8(1).U16(3).U32(0xFFFFFF00),
      Bytes().U8(0x34).U8(8).Zeros(2),
      Bytes().U8(0x35).U8(2).Zeros(2),
      Bytes().U8(0x36).U8(2).Zeros(2).U32(0xA80),
  });
  const std::vector<Entry> e = DecodeRecords(seq.data(), seq.size());
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(FieldOf(e[0], "rop3"), "0xF0");
  EXPECT_EQ(IssuesOf(e[0], Severity::kWarning), "ROP 0xF0 is sent as 0xCC");
  EXPECT_EQ(FieldOf(e[1], "mode"), "2(opaque)");
  EXPECT_EQ(FieldOf(e[2], "width"), "3");
  EXPECT_EQ(FieldOf(e[2], "style_mask"), "0xFFFFFF00");
  EXPECT_EQ(FieldOf(e[3], "phase"), "8/32");
  EXPECT_EQ(FieldOf(e[4], "cap"), "2(square)");
  EXPECT_EQ(FieldOf(e[5], "join"), "2(miter)");
  EXPECT_EQ(FieldOf(e[5], "miter_limit"), "10+128/256");
}

}  // namespace

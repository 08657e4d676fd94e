// The images of the blits: row widths of the bitmap formats; the grey-ramp
// rule that leaves a palette out and the palette of a short table (zero
// for the entries it lacks); the row-by-row image record, byte for byte the
// record written in one piece (the 1-bit palette layout with its rows at
// byte 62 included) and taken back whole when a row cannot be reserved;
// the 24-bit part of a bitmap and its refusal outside the bitmap; and the
// 8-bit source sent for the device to scale.
#include "gr64/draw/images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gr64/device/memory_pool.h"
#include "gr64/device/record_set.h"
#include "gr64/device/record_stream.h"
#include "items/byte_fields.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "support/record_capture.h"

namespace {

using Bytes = std::vector<BYTE>;
using records::StreamPdev;

// The bytes of every record sent since the last flush, as one sequence.
Bytes FlushedRecords(StreamPdev& p) {
  // Only this flush's bytes are decoded. Payloads of the record blocks are joined without their
  // block headers, so a record split over blocks compares as one sequence.
  p.capture().bytes.clear();
  EXPECT_EQ(FlushRecordStream(p.stream()), 1);
  tplxstream::DecodedStream decoded = records::Decode(p.capture().bytes);
  EXPECT_EQ(records::RecordIssues(decoded), 0u);
  Bytes out;
  // Payloads of the 0xF5 blocks, headers left out.
  const Bytes& all = p.capture().bytes;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind == tplxstream::EntryKind::kBlock && e.code == kBlockRecords) {
      auto from = all.begin() + static_cast<long>(e.offset + kBlockHeaderSize);
      out.insert(out.end(), from, from + static_cast<long>(e.length));
    }
  }
  return out;
}

// Bytes i × 7 + 1 wrap at 256. Neighbouring bytes differ, so a shifted or swapped row shows up.
Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i * 7 + 1);
  return b;
}

// Rows round up to whole 4-byte words. For example, 33 bits at 1 bpp fill 8 bytes, 5 pixels at 24
// bpp (15 bytes) fill 16, and 9 pixels at 4 bpp (36 bits) fill 8. RLE, zero or negative width, and
// INT32_MAX at 32 bpp give 0.
TEST(Images, RowWidthsOfTheBitmapFormats) {
  struct Case {
    ULONG format;
    int64_t width;
    uint32_t stride;
  };
  const Case cases[] = {
      {BMF_1BPP, 1, 4},    {BMF_1BPP, 33, 8},  {BMF_4BPP, 9, 8},     {BMF_8BPP, 5, 8},   {BMF_16BPP, 3, 8},
      {BMF_24BPP, 1, 4},   {BMF_24BPP, 5, 16}, {BMF_32BPP, 3, 12},   {BMF_8RLE, 4, 0},   {BMF_24BPP, 0, 0},
      {BMF_24BPP, -4, 0},  {BMF_32BPP, INT32_MAX, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetBitmapStride(c.format, c.width), c.stride) << "format " << c.format << " width " << c.width;
  }
}

TEST(Images, TheGreyRampSendsNoPaletteAndAShortTableIsPaddedWithZero) {
  std::vector<ULONG> ramp16;
  // i × 255 / 15 is i × 17, copied into all three colour bytes.
  for (ULONG i = 0; i < 16; ++i) ramp16.push_back((i * 255 / 15) * 0x010101u);
  std::vector<ULONG> ramp256;
  for (ULONG i = 0; i < 256; ++i) ramp256.push_back(i * 0x010101u);
  std::vector<ULONG> offByOne = ramp256;
  offByOne[128] += 1;
  struct Case {
    const char* name;
    std::vector<ULONG> table;
    ULONG format;
    bool palette;
  };
  const Case cases[] = {
      {"two-entry ramp", {0, 0xFFFFFF}, BMF_1BPP, false},
      {"black and red", {0, 0x0000FF}, BMF_1BPP, true},
      {"16-entry ramp", ramp16, BMF_4BPP, false},
      {"256-entry ramp", ramp256, BMF_8BPP, false},
      {"one grey off the ramp", offByOne, BMF_8BPP, true},
      {"a ramp of the wrong length", ramp16, BMF_8BPP, true},
      {"24-bit never", {0, 0xFFFFFF}, BMF_24BPP, false},
  };
  for (const Case& c : cases) {
    StreamPdev p;
    XLATEOBJ* xlate = standin::CreateTranslation(c.table);
    BYTE* palette = nullptr;
    // Success is 1 whether or not a palette is made. A null palette is what marks the grey ramp.
    ASSERT_EQ(MakeImagePalette(p.pdev(), xlate, ImageFormatOf(c.format), &palette), 1) << c.name;
    EXPECT_EQ(palette != nullptr, c.palette) << c.name;
    standin::DeleteTranslation(xlate);
  }

  StreamPdev p;
  // An 8-bit palette is 256 × 3 = 768 bytes. Each entry's low three bytes are copied in memory
  // order, so 0x00112233 becomes 33 22 11, and entries past the third stay 0.
  XLATEOBJ* shortTable = standin::CreateTranslation({0x00112233, 0x00445566, 0x00778899});
  BYTE* palette = nullptr;
  ASSERT_EQ(MakeImagePalette(p.pdev(), shortTable, ImageFormatOf(BMF_8BPP), &palette), 1);
  ASSERT_NE(palette, nullptr);
  Bytes expected(768, 0);
  const BYTE given[] = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77};
  std::memcpy(expected.data(), given, sizeof given);
  EXPECT_EQ(Bytes(palette, palette + 768), expected) << "memory order of each entry, zero past the table";
  // The palette comes from the PDEV's pool and goes back to it.
  PoolFree(p.pdev()->pool, palette);

  standin::FailAllocationAfter(0);
  // When its allocation fails, the call returns 0 and the palette pointer stays null.
  EXPECT_EQ(MakeImagePalette(p.pdev(), shortTable, ImageFormatOf(BMF_8BPP), &palette), 0);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(palette, nullptr);
  standin::DeleteTranslation(shortTable);
}

TEST(Images, TheRowByRowRecordIsTheRecordOfOnePiece) {
  const BYTE monoPalette[6] = {0, 0, 0, 0xFF, 0, 0};
  Bytes palette256(768, 0x42);
  struct Case {
    const char* name;
    uint32_t width, rows, flags, bitsPerPixel;
    const BYTE* palette;
    uint8_t bottomUp;
  };
  const Case cases[] = {
      {"1-bit with palette, rows from byte 62", 100, 10, 0, 1, monoPalette, 0},
      {"1-bit without palette", 100, 10, 0, 1, nullptr, 0},
      {"8-bit with palette", 13, 5, 2 | kImageFlagSource, 8, palette256.data(), 0},
      {"24-bit bottom-up, host colours", 7, 6, 4 | kImageFlagHostIcm, 24, nullptr, 1},
      {"24-bit reduced", 7, 3, 4 | kImageFlagReduced, 24, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows are word-aligned, so width 100 at 1 bpp takes 13 bytes and rounds to 16.
    uint32_t rowBytes = (c.width * c.bitsPerPixel + 31) / 32 * 4;
    Bytes bits = Counting(size_t{rowBytes} * c.rows);
    // For a bottom-up image, the row passed first is the last one in memory.
    const BYTE* first = c.bottomUp != 0 ? bits.data() + size_t{rowBytes} * (c.rows - 1) : bits.data();
    StreamPdev whole;
    ASSERT_NE(EmitImageRecord(whole.stream(), 5, 6, 70, 80, 1, 2, c.width, c.rows, c.flags, first, c.palette,
                              c.bottomUp),
              nullptr);
    StreamPdev rows;
    ASSERT_NE(EmitImageRecordRows(rows.stream(), 5, 6, 70, 80, 1, 2, c.width, c.rows, c.flags, first, c.palette,
                                  c.bottomUp),
              nullptr);
    Bytes expected = FlushedRecords(whole);
    Bytes got = FlushedRecords(rows);
    EXPECT_EQ(got, expected);
    if (c.palette == monoPalette) {
      // A 56-byte head and a 6-byte palette put the rows at byte 62. 62 + 10 × 16 gives 222, and
      // the length field at byte 4 reads 224.
      EXPECT_EQ(LoadU32(got.data(), 4), 224u);
      EXPECT_EQ(Bytes(got.begin() + 62, got.begin() + 62 + rowBytes), Bytes(bits.begin(), bits.begin() + rowBytes));
    }
  }
}

TEST(Images, ARowThatCannotBeReservedTakesTheRecordBackWhole) {
  StreamPdev p;
  // The ROP record written before the image is the one that must survive the failure.
  ASSERT_NE(EmitRopRecord(p.stream(), 0xCC), nullptr);
  // 100 rows of 1,200 bytes need chunks beyond the first.
  Bytes bits = Counting(1200 * 100);
  standin::FailAllocationAfter(0);
  // Flags 4 give 24-bit rows, so 400 pixels take 1,200 bytes. When a later row cannot be reserved,
  // the head returned is null.
  BYTE* head = EmitImageRecordRows(p.stream(), 0, 0, 400, 100, 0, 0, 400, 100, 4, bits.data(), nullptr, 0);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(head, nullptr);
  // Only the earlier ROP record is flushed, with no byte of the image.
  EXPECT_EQ(FlushedRecords(p), (Bytes{0x31, 0xCC, 0, 0}));
}

// A locked engine bitmap of the format with counting bytes, deleted with
// the holder.
class SourceBitmap {
 public:
  // Every byte of the bitmap is set to i × 13 + 5 wrapping at 256, so each row can be told apart.
  SourceBitmap(ULONG format, LONG width, LONG height, FLONG flags = BMF_TOPDOWN) {
    HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, format, flags, nullptr);
    surface_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    auto* bits = static_cast<BYTE*>(surface_->pvBits);
    for (ULONG i = 0; i < surface_->cjBits; ++i) bits[i] = static_cast<BYTE>(i * 13 + 5);
  }
  // The handle is read before unlocking, because the surface object is not used once it is
  // unlocked.
  ~SourceBitmap() {
    HSURF handle = surface_->hsurf;
    EngUnlockSurface(surface_);
    EngDeleteSurface(handle);
  }
  SURFOBJ* get() { return surface_; }
  // Rows go through pvScan0 and lDelta, so the first visible row is found for bottom-up bitmaps
  // too.
  const BYTE* Row(LONG y) const { return static_cast<const BYTE*>(surface_->pvScan0) + y * surface_->lDelta; }

 private:
  SURFOBJ* surface_;
};

TEST(Images, ThePartOfA24BitBitmapInsideIt) {
  SourceBitmap source(BMF_24BPP, 10, 8);
  StreamPdev p;
  POINTL from{2, 3};
  RECTL target{50, 40, 45, 44};  // inverted: 5 x 4 from (45, 40)
  ASSERT_NE(WriteBitmapRecords(p.pdev(), source.get(), &from, &target), nullptr);
  Bytes record = FlushedRecords(p);
  // The 56-byte head is followed by four rows, each 5 × 3 = 15 bytes padded to 16.
  ASSERT_EQ(record.size(), 56u + 4 * 16);
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 4), (Bytes{0x20, 0, 0x24, 0}));
  EXPECT_EQ(LoadU32(record.data(), 4), 120u);
  // The target is written normalised (45, 40, 50, 44), followed by 0, 0, the size 5 × 4, then the
  // origin and size again.
  const int32_t head[] = {45, 40, 50, 44, 0, 0, 5, 4, 45, 40, 5, 4};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(LoadI32(record.data(), 8 + 4 * i), head[i]) << "field " << i;
  for (int row = 0; row < 4; ++row) {
    // Source x 2 at 3 bytes a pixel starts each row at byte 6, from source row 3.
    const BYTE* want = source.Row(3 + row) + 6;
    const BYTE* got = record.data() + 56 + 16 * row;
    EXPECT_EQ(Bytes(got, got + 15), Bytes(want, want + 15)) << "row " << row;
    EXPECT_EQ(got[15], 0) << "padding";
  }

  POINTL outside{6, 3};
  EXPECT_EQ(WriteBitmapRecords(p.pdev(), source.get(), &outside, &target), nullptr) << "6 + 5 passes the width";
  POINTL negative{-1, 0};
  EXPECT_EQ(WriteBitmapRecords(p.pdev(), source.get(), &negative, &target), nullptr);
}

TEST(Images, An8BitSourceSentForTheDeviceToScale) {
  SourceBitmap source(BMF_8BPP, 9, 6, 0);  // bottom-up rows
  XLATEOBJ* table = standin::CreateTranslation({0x00010203});
  RECTL target{0, 0, 100, 100};
  RECTL part{1, 2, 6, 5};
  for (int greyRamp = 0; greyRamp < 2; ++greyRamp) {
    SCOPED_TRACE(greyRamp != 0 ? "grey ramp" : "palette");
    StreamPdev p;
    ASSERT_NE(WriteStretchedImage(p.pdev(), table, source.get(), &target, &part, greyRamp), nullptr);
    Bytes record = FlushedRecords(p);
    // Only the palette form adds 256 × 3 = 768 bytes. Each of the three rows takes 5 bytes padded
    // to 8.
    uint32_t palette = greyRamp != 0 ? 0 : 768;
    ASSERT_EQ(record.size(), 56u + palette + 3 * 8);
    // Byte 2 gains 0x20 when the grey ramp stands in for the palette.
    EXPECT_EQ(record[2], greyRamp != 0 ? 0x22 : 0x02);
    // The part from (1, 2) to (6, 5) is 5 wide and 3 high.
    EXPECT_EQ(LoadU32(record.data(), 32), 5u);
    EXPECT_EQ(LoadU32(record.data(), 36), 3u);
    if (palette != 0) {
      // The single entry 0x00010203 gives 03 02 01, followed by the zero first byte of the absent
      // second entry.
      EXPECT_EQ(Bytes(record.begin() + 56, record.begin() + 60), (Bytes{3, 2, 1, 0}));
    }
    for (int row = 0; row < 3; ++row) {
      const BYTE* got = record.data() + 56 + palette + 8 * row;
      EXPECT_EQ(Bytes(got, got + 5), Bytes(source.Row(2 + row) + 1, source.Row(2 + row) + 6)) << "row " << row;
      EXPECT_EQ(Bytes(got + 5, got + 8), (Bytes{0, 0, 0}));
    }
  }
  StreamPdev p;
  SourceBitmap other(BMF_4BPP, 9, 6);
  // A 4-bit source is refused rather than sent for the device to scale.
  EXPECT_EQ(WriteStretchedImage(p.pdev(), table, other.get(), &target, &part, 0), nullptr);
  standin::DeleteTranslation(table);
}

}  // namespace

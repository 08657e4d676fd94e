// The record set: each emitter's bytes against expectations written out by
// hand (ROP mapping, colour sizes and flags, brush sizes and sides, page
// start, line, rectangle and clip records); images in both forms (the
// 1-bit palette shift, grey conversion, bottom-up sources, the raster-band
// bit, a 3 MB image sent in batches that decodes whole); and a pool
// failure inside an image, which leaves no trace of it in the stream or,
// when part of it has left already, fails the job.
#include "gr64/device/record_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "gr64/device/pdev.h"
#include "gr64/device/record_stream.h"
#include "standin/core.h"
#include "support/record_capture.h"

namespace {

using Bytes = std::vector<BYTE>;
using records::Decode;
using records::StreamPdev;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes U32(uint32_t v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

Bytes Repeat(BYTE value, size_t n) { return Bytes(n, value); }

// Pattern bytes 0, 1, 2, ...
Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i);
  return b;
}

// The record bytes of one flush: the payloads of its 0xF5 blocks.
Bytes FlushedRecords(StreamPdev& p) {
  p.capture().bytes.clear();
  EXPECT_EQ(FlushRecordStream(p.stream()), 1);
  Bytes out;
  const Bytes& all = p.capture().bytes;
  size_t at = 0;
  while (at + kBlockHeaderSize <= all.size()) {
    uint32_t length = 0;
    std::memcpy(&length, all.data() + at + 4, 4);
    if (all[at] == kBlockRecords) out.insert(out.end(), all.begin() + at + 8, all.begin() + at + 8 + length);
    at += kBlockHeaderSize + length;
  }
  return out;
}

RealizedBrush Brush(uint16_t kind, uint16_t bitsPerPixel, uint16_t side) {
  RealizedBrush brush{};
  brush.kind = kind;
  brush.bitsPerPixel = bitsPerPixel;
  brush.patternSize = side;
  Bytes bits = Counting(kBrushPatternBytes);
  std::memcpy(brush.bits, bits.data(), bits.size());
  return brush;
}

struct EmitterCase {
  const char* name;
  std::function<bool(RecordStream*)> emit;
  Bytes expected;
};

TEST(RecordSet, EmittersBuildTheirRecordsByteForByte) {
  const RECTL rect = {1, 2, 300, 400};
  const RECTL second = {-5, -6, 7, 8};
  const EmitterCase cases[] = {
      {"PATCOPY is sent as SRCCOPY", [](RecordStream* s) { return EmitRopRecord(s, 0xF0) != nullptr; },
       {0x31, 0xCC, 0, 0}},
      {"SRCCOPY stays", [](RecordStream* s) { return EmitRopRecord(s, 0xCC) != nullptr; }, {0x31, 0xCC, 0, 0}},
      {"opaque text with a third colour",
       [](RecordStream* s) {
         ColorState c{13, 2, 0x112233, 0x445566, 0x778899, 1, 2, 0};
         return EmitColorRecord(s, &c) != nullptr;
       },
       {0x30, 16, 0x59, 0, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x99, 0x88, 0x77, 0, 0, 0}},
      {"transparent fill",
       [](RecordStream* s) {
         ColorState c{13, 1, 0x112233, 0x0000FF, 0, 0, 0, 0};
         return EmitColorRecord(s, &c) != nullptr;
       },
       {0x30, 8, 0x01, 0, 0xFF, 0, 0, 0}},
      {"opaque fill corrected by the host",
       [](RecordStream* s) {
         ColorState c{13, 2, 0xABCDEF, 0x010203, 0, 0, 0, 1};
         return EmitColorRecord(s, &c) != nullptr;
       },
       {0x30, 12, 0x89, 0, 0x03, 0x02, 0x01, 0xEF, 0xCD, 0xAB, 0, 0}},
      {"monochrome 32 x 32 pattern",
       [](RecordStream* s) {
         RealizedBrush b = Brush(kBrushMonoPattern, 1, 32);
         return EmitBrushRecord(s, &b) != nullptr;
       },
       Cat({{0x40, 0x80, 32, 1, 128, 0}, Counting(128), Repeat(0, 2)})},
      {"24-bit 32 x 32 pattern",
       [](RecordStream* s) {
         RealizedBrush b = Brush(kBrushColorPattern, 24, 32);
         return EmitBrushRecord(s, &b) != nullptr;
       },
       Cat({{0x40, 0x81, 32, 1, 0x00, 0x0C}, Counting(3072), Repeat(0, 2)})},
      {"solid brush",
       [](RecordStream* s) {
         RealizedBrush b = Brush(kBrushSolid, 0, 0);
         return EmitBrushRecord(s, &b) != nullptr;
       },
       {0x40, 0, 0, 1, 0, 0, 0, 0}},
      {"a pattern of side 8 is sent with side 0",
       [](RecordStream* s) {
         RealizedBrush b = Brush(kBrushMonoPattern, 1, 8);
         return EmitBrushRecord(s, &b) != nullptr;
       },
       Cat({{0x40, 0x80, 0, 1, 8, 0}, Counting(8), Repeat(0, 2)})},
      {"page start", [](RecordStream* s) { return EmitPageStartRecord(s, 4960, 7016, 600, 600) != nullptr; },
       {0x60, 0, 0, 0, 0x60, 0x13, 0, 0, 0x68, 0x1B, 0, 0, 0x58, 0x02, 0x58, 0x02}},
      {"page end", [](RecordStream* s) { return EmitPageEndRecord(s) != nullptr; }, {0x61, 0, 0, 0}},
      {"line width and style",
       [](RecordStream* s) { return EmitLineWidthRecord(s, 0x0105, 0xF0F0F0F0, 3) != nullptr; },
       {0x33, 3, 0x05, 0x01, 0xF0, 0xF0, 0xF0, 0xF0}},
      {"line style phase", [](RecordStream* s) { return EmitLineStyleRecord(s, 16) != nullptr; }, {0x34, 16, 0, 0}},
      {"line end cap", [](RecordStream* s) { return EmitLineEndRecord(s, 2) != nullptr; }, {0x35, 2, 0, 0}},
      {"line join", [](RecordStream* s) { return EmitLineJoinRecord(s, 2, 0x0A80) != nullptr; },
       {0x36, 2, 0, 0, 0x80, 0x0A, 0, 0}},
      {"clip reset", [](RecordStream* s) { return EmitClipResetRecord(s) != nullptr; }, {0x37, 0, 0, 0}},
      {"opaque background", [](RecordStream* s) { return EmitBackgroundModeRecord(s, 2) != nullptr; },
       {0x32, 2, 0, 0}},
      {"fill rectangle",
       [&](RecordStream* s) { return EmitRectRecord(s, &rect, &second, kRectFill) != nullptr; },
       Cat({{0x10, 0, 1, 0}, U32(40), U32(1), U32(2), U32(300), U32(400), U32(-5), U32(-6), U32(7), U32(8)})},
      {"clip rectangle",
       [&](RecordStream* s) { return EmitRectRecord(s, &rect, &second, kRectClip) != nullptr; },
       Cat({{0x10, 0, 5, 0}, U32(24), U32(1), U32(2), U32(300), U32(400)})},
  };
  for (const EmitterCase& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPdev p;
    ASSERT_TRUE(c.emit(p.stream()));
    Bytes records = FlushedRecords(p);
    EXPECT_EQ(records, c.expected);
    tplxstream::DecodedStream decoded = Decode(p.capture().bytes);
    EXPECT_EQ(decoded.errors, 0u);
    EXPECT_EQ(records::RecordIssues(decoded), 0u);
  }
}

TEST(RecordSet, BrushesItCannotCarryGiveNoRecord) {
  StreamPdev p;
  RealizedBrush fourBit = Brush(kBrushColorPattern, 4, 32);
  RealizedBrush unknown = Brush(1, 1, 32);
  RealizedBrush tooLarge = Brush(kBrushColorPattern, 24, 64);
  EXPECT_EQ(EmitBrushRecord(p.stream(), nullptr), nullptr);
  EXPECT_EQ(EmitBrushRecord(p.stream(), &fourBit), nullptr);
  EXPECT_EQ(EmitBrushRecord(p.stream(), &unknown), nullptr);
  EXPECT_EQ(EmitBrushRecord(p.stream(), &tooLarge), nullptr) << "its pattern would be read past the brush";
  EXPECT_EQ(p.stream()->pending, 0u);
  RealizedBrush solid = Brush(kBrushSolid, 0, 0);
  BYTE* after = EmitBrushRecord(p.stream(), &solid);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after[-6], kRecordBrush) << "the answer is the byte after the head";
  EXPECT_EQ(EmitBrushOrigin(p.pdev(), &solid), 1);
  EXPECT_EQ(p.stream()->pending, 8u);
}

// The image of 100 x 10 one-bit pixels with its two-colour palette.
struct OneBitImage {
  Bytes bits = Counting(16 * 10);
  Bytes palette = {0, 0, 0, 0xFF, 0xFF, 0xFF};
};

Bytes OneBitExpected(const OneBitImage& image, BYTE byte3) {
  Bytes head = Cat({{0x20, 0, 0x00, byte3}, U32(224), U32(10), U32(20), U32(110), U32(30), U32(0), U32(0), U32(100),
                    U32(10), U32(10), U32(20), U32(100), U32(10)});
  return Cat({head, image.palette, image.bits, Repeat(0, 2)});
}

TEST(RecordSet, AOneBitImageWithPaletteIsTheSameInEveryForm) {
  OneBitImage image;
  auto emit = [&](StreamPdev& p, bool records) {
    auto f = records ? EmitImageRecords : EmitImageRecord;
    return f(p.stream(), 10, 20, 100, 10, 0, 0, 100, 10, 0, image.bits.data(), image.palette.data(), 0) != nullptr;
  };
  for (uint32_t method : {0u, 5u}) {
    SCOPED_TRACE(method);
    StreamPdev p;
    p.pdev()->printMethod = method;
    ASSERT_TRUE(emit(p, true));
    Bytes records = FlushedRecords(p);
    EXPECT_EQ(records, OneBitExpected(image, 0));
    tplxstream::DecodedStream decoded = Decode(p.capture().bytes);
    EXPECT_EQ(decoded.errors + records::RecordIssues(decoded), 0u);
    ASSERT_EQ(records::Records(decoded).size(), 1u);
    EXPECT_EQ(records::Records(decoded)[0]->data, image.bits) << "rows from byte 62";
  }
  StreamPdev p;
  p.pdev()->rasterMode = 1;
  ASSERT_TRUE(emit(p, false));
  EXPECT_EQ(FlushedRecords(p), OneBitExpected(image, 0)) << "no raster-band bit from the one-piece emitter";
  ASSERT_TRUE(emit(p, true));
  EXPECT_EQ(FlushedRecords(p), OneBitExpected(image, 0x04));
}

TEST(RecordSet, TwentyFourBitImagesTurnGreyOnlyInTheSplitFormOfAMonochromeDevice) {
  // Three pixels (blue, green, red) a row, two rows, 12 bytes a row.
  const Bytes bits = {0, 0, 255, 255, 255, 255, 10, 20, 30, 0, 0, 0,  //
                      0, 0, 0,   0,   0,   0,   0,  0,  0,  0, 0, 0};
  auto emit = [&](StreamPdev& p) {
    return EmitImageRecords(p.stream(), 0, 0, 3, 2, 0, 0, 3, 2, 4, bits.data(), nullptr, 0) != nullptr;
  };
  {
    SCOPED_TRACE("monochrome machine");
    StreamPdev p;
    p.pdev()->colorMachine = 0;
    p.pdev()->color = 2;
    ASSERT_TRUE(emit(p));
    Bytes records = FlushedRecords(p);
    ASSERT_EQ(records.size(), 56u + 2 * 4);
    EXPECT_EQ(records[2], 0x32);
    EXPECT_EQ(Bytes(records.begin() + 56, records.end()), (Bytes{76, 255, 21, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Decode(p.capture().bytes).errors, 0u);
  }
  {
    SCOPED_TRACE("colour machine printing monochrome");
    StreamPdev p;
    p.pdev()->colorMachine = 1;
    p.pdev()->color = 1;
    ASSERT_TRUE(emit(p));
    EXPECT_EQ(FlushedRecords(p)[2], 0x32);
  }
  {
    SCOPED_TRACE("colour machine printing colour");
    StreamPdev p;
    p.pdev()->colorMachine = 1;
    p.pdev()->color = 2;
    ASSERT_TRUE(emit(p));
    Bytes records = FlushedRecords(p);
    EXPECT_EQ(records[2], 0x24);
    EXPECT_EQ(Bytes(records.begin() + 56, records.end()), bits);
  }
  {
    SCOPED_TRACE("one-piece form");
    StreamPdev p;
    p.pdev()->printMethod = 7;
    ASSERT_TRUE(emit(p));
    Bytes records = FlushedRecords(p);
    EXPECT_EQ(records[2], 0x24);
    EXPECT_EQ(Bytes(records.begin() + 56, records.end()), bits);
  }
}

TEST(RecordSet, ABottomUpSourceGoesOutTopRowFirst) {
  // Three 8-bit rows of 4 pixels, stored bottom row first.
  const Bytes stored = {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1};
  const Bytes topFirst = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  for (uint32_t method : {0u, 5u}) {
    SCOPED_TRACE(method);
    StreamPdev p;
    p.pdev()->printMethod = method;
    const BYTE* top = stored.data() + 8;
    ASSERT_NE(EmitImageRecords(p.stream(), 0, 0, 4, 3, 0, 0, 4, 3, 2, top, nullptr, 1), nullptr);
    Bytes records = FlushedRecords(p);
    EXPECT_EQ(Bytes(records.begin() + 56, records.end()), topFirst);
  }
}

TEST(RecordSet, ALargeImageIsSentInBatchesAndDecodesWhole) {
  StreamPdev p;
  constexpr uint32_t kWidth = 1024;
  constexpr uint32_t kRows = 3072;  // 3 MB of 8-bit rows
  Bytes bits = Counting(size_t{kWidth} * kRows);
  for (size_t i = 0; i < bits.size(); i += 997) bits[i] ^= static_cast<BYTE>(i >> 10);
  ASSERT_NE(EmitImageRecords(p.stream(), 0, 0, kWidth, kRows, 0, 0, kWidth, kRows, 2, bits.data(), nullptr, 0),
            nullptr);
  EXPECT_FALSE(p.capture().bytes.empty()) << "batches were sent before the page ended";
  // At most 1 MB pending and the chunk of the batch being filled.
  EXPECT_LE(p.stream()->pending, kFlushThreshold + kImageBatchBytes);
  ASSERT_EQ(FlushRecordStream(p.stream()), 1);
  for (DWORD write : p.capture().writes) EXPECT_LE(write, kOutputPiece);
  tplxstream::DecodedStream decoded = Decode(p.capture().bytes);
  EXPECT_EQ(decoded.errors + records::RecordIssues(decoded), 0u);
  std::vector<const tplxstream::Entry*> image = records::Records(decoded);
  ASSERT_EQ(image.size(), 1u);
  EXPECT_GT(image[0]->blocks, 2u);
  EXPECT_EQ(image[0]->data, bits);
}

// Top-down rows are sent from the caller's memory rather than copied: the
// blocks are those a copy gives (a block per batch, the flush before the
// second, the record after the image behind the last batch), and every
// lent row has left when the call returns, so the caller may change its
// rows at once.
TEST(RecordSet, LentRowsLeaveInTheBlocksOfACopyBeforeTheCallReturns) {
  struct Case {
    const char* name;
    uint32_t width, rows, flags;
    const BYTE* palette;
    std::vector<uint64_t> blocks;
    uint8_t bottomUp = 0;
  };
  static const BYTE kMonoPalette[6] = {0, 0, 0, 0xFF, 0xFF, 0xFF};
  const Case cases[] = {
      // 1,024 rows of 1,024 bytes a batch; the third batch of 52 rows is
      // copied, and the ROP record fits behind it.
      {"8-bit rows", 1024, 2100, 2, nullptr, {56, 1048576, 0, 1048576, 53252}},
      // 1-bit rows of 132 bytes with a palette (each sent row is the row
      // from its third byte and the next row's first two): 7,943 rows a
      // batch, two lent batches under 1 MB pending, the flush before the
      // copied third.
      {"1-bit rows, shifted", 1040, 16000, 0, kMonoPalette, {64, 1048476, 1048476, 0, 15052}},
      // The rows of the first case running bottom-up in memory: lent row
      // by row, in the same blocks.
      {"8-bit rows, bottom-up", 1024, 2100, 2, nullptr, {56, 1048576, 0, 1048576, 53252}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPdev p;
    uint32_t rowBytes = (c.flags == 0 ? (c.width + 31) / 32 * 4 : c.width);
    Bytes bits = Counting(size_t{rowBytes} * c.rows);
    for (size_t i = 0; i < bits.size(); i += 997) bits[i] ^= static_cast<BYTE>(i >> 10);
    // The rows as sent, top row first: for a bottom-up source the top row
    // is the last in memory.
    Bytes original = bits;
    const BYTE* top = bits.data();
    if (c.bottomUp != 0) {
      top = bits.data() + size_t{rowBytes} * (c.rows - 1);
      for (uint32_t y = 0; y < c.rows; ++y) {
        std::memcpy(original.data() + size_t{rowBytes} * y, bits.data() + size_t{rowBytes} * (c.rows - 1 - y),
                    rowBytes);
      }
    }
    ASSERT_NE(EmitImageRecords(p.stream(), 0, 0, c.width, c.rows, 0, 0, c.width, c.rows, c.flags, top, c.palette,
                               c.bottomUp),
              nullptr);
    std::fill(bits.begin(), bits.end(), 0xEE);
    ASSERT_NE(EmitRopRecord(p.stream(), 0xCC), nullptr);
    ASSERT_EQ(FlushRecordStream(p.stream()), 1);
    // The writes are those of one run of each block's bytes: its header,
    // then 4,096 bytes each but the last.
    size_t writes = 0;
    for (uint64_t length : c.blocks) writes += 1 + (length + kOutputPiece - 1) / kOutputPiece;
    EXPECT_EQ(p.capture().writes.size(), writes);
    for (DWORD write : p.capture().writes) EXPECT_LE(write, kOutputPiece);
    tplxstream::DecodedStream decoded = Decode(p.capture().bytes);
    EXPECT_EQ(decoded.errors + records::RecordIssues(decoded), 0u);
    EXPECT_EQ(records::BlockLengths(decoded, kBlockRecords), c.blocks);
    std::vector<const tplxstream::Entry*> image = records::Records(decoded);
    ASSERT_EQ(image.size(), 2u);
    ASSERT_GE(image[0]->data.size(), original.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), image[0]->data.begin()));
  }
}

TEST(RecordSet, AnImageThatFailsHalfWayLeavesNoTraceOrFailsTheJob) {
  {
    SCOPED_TRACE("the second batch finds no memory");
    StreamPdev p;
    p.pdev()->colorMachine = 1;
    p.pdev()->color = 2;
    ASSERT_NE(EmitRopRecord(p.stream(), 0xCC), nullptr);
    // 1,000 24-bit pixels a row: 349 rows a batch, just under 1 MB, so
    // nothing is sent before the second batch.
    Bytes bits(3000 * 400, 0x5A);
    standin::FailAllocationAfter(1);
    BYTE* head = EmitImageRecords(p.stream(), 0, 0, 1000, 400, 0, 0, 1000, 400, 4, bits.data(), nullptr, 0);
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(head, nullptr);
    EXPECT_TRUE(p.capture().bytes.empty());
    ASSERT_NE(EmitPageEndRecord(p.stream()), nullptr);
    Bytes records = FlushedRecords(p);
    EXPECT_EQ(records, (Bytes{0x31, 0xCC, 0, 0, 0x61, 0, 0, 0}));
    EXPECT_EQ(p.pdev()->flags & kPdevOutputFailed, 0u);
  }
  {
    SCOPED_TRACE("a flush between the head and the failure");
    StreamPdev p;
    Bytes bits(1024 * 3072, 0x5A);
    standin::FailAllocationAfter(1);
    BYTE* head = EmitImageRecords(p.stream(), 0, 0, 1024, 3072, 0, 0, 1024, 3072, 2, bits.data(), nullptr, 0);
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(head, nullptr);
    EXPECT_FALSE(p.capture().bytes.empty()) << "the head and the first batch had left";
    EXPECT_NE(p.pdev()->flags & kPdevOutputFailed, 0u);
    EXPECT_EQ(p.stream()->pending, 0u);
  }
}

}  // namespace

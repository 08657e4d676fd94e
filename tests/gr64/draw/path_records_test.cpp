// The path records: a closed rectangle as one record of a start point and
// three lines; several subpaths in one record with the extra word and
// flag 0x10, or one record a subpath when a stroke closes a figure (0x11
// kept after a Bezier subpath); batches of any size give the same bytes;
// bounds shifted to whole pixels; a malformed path leaves nothing in the
// stream; the body of glyph outlines in a caller's buffer.
#include "gr64/draw/path_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "support/record_capture.h"
#include "support/record_list.h"

namespace {

using records::Bytes;
using records::Opcodes;
using records::SentRecords;
using records::StreamPdev;
using records::U32At;

// A figure of whole pixels (28.4 points).
standin::PathFigure Square(LONG x, LONG y, LONG side, bool closed = true) {
  // Points are POINTFIX values in 28.4 fixed point, so each whole-pixel coordinate is multiplied
  // by 16.
  standin::PathFigure f;
  f.start = POINTFIX{x * 16, y * 16};
  // One line segment (false) holds the other three corners, so a square becomes a start point and
  // three line entries, 3 + 9 = 12 words in its record.
  f.segments.push_back(
      {false, {{(x + side) * 16, y * 16}, {(x + side) * 16, (y + side) * 16}, {x * 16, (y + side) * 16}}});
  f.closed = closed;
  return f;
}

// One Bezier segment (true) of two control points and an end point; its entry takes 7 words, so
// the Bezier cases expect 3 + 7 words and 28 + 12 + 28 bytes.
standin::PathFigure Curve(LONG x, LONG y) {
  standin::PathFigure f;
  f.start = POINTFIX{x * 16, y * 16};
  f.segments.push_back({true, {{x * 16 + 16, y * 16}, {x * 16 + 32, y * 16 + 16}, {x * 16 + 48, y * 16 + 48}}});
  return f;
}

// Deletes the path with EngDeletePath when the scope ends, including after a failed ASSERT.
struct PathHolder {
  explicit PathHolder(const std::vector<standin::PathFigure>& figures) : path(standin::CreatePath(figures)) {}
  ~PathHolder() { EngDeletePath(path); }
  PATHOBJ* path;
};

// Byte 2 of each record is compared with the case's flags ORed with the mode, and the size is
// checked at offset 4 and against the real length. One square takes 8 bytes of head, 16 of bounds,
// 4 for the word count and 48 of points, 76 in all. Two open squares stroked share one record: 96
// bytes of points give 124, but the word count is 24 + 1 = 25 because of the extra word.
TEST(PathRecords, RecordsOfEachShape) {
  struct Case {
    const char* name;
    std::vector<standin::PathFigure> figures;
    uint8_t mode;
    const char* opcodes;
    std::vector<uint8_t> flags;
    std::vector<uint32_t> words;
    std::vector<uint32_t> sizes;
  };
  const Case cases[] = {
      {"a closed rectangle", {Square(1, 2, 10)}, kPathStroke, "12", {0x08}, {12}, {76}},
      {"an open figure", {Square(1, 2, 10, false)}, kPathStroke, "12", {0x00}, {12}, {76}},
      {"two closed figures stroked",
       {Square(0, 0, 5), Square(10, 0, 5)},
       kPathStroke,
       "12 12",
       {0x08, 0x08},
       {12, 12},
       {76, 76}},
      {"two open figures stroked",
       {Square(0, 0, 5, false), Square(10, 0, 5, false)},
       kPathStroke,
       "12",
       {0x10},
       {25},
       {124}},
      {"two closed figures filled", {Square(0, 0, 5), Square(10, 0, 5)}, kPathFillAlternate, "12", {0x19}, {25}, {124}},
      {"winding fill and stroke", {Square(0, 0, 5)}, kPathFillWindingStroke, "12", {0x0C}, {12}, {76}},
      {"a Bezier", {Curve(0, 0)}, kPathFillWinding, "11", {0x02}, {3 + 7}, {28 + 12 + 28}},
      {"lines after a Bezier subpath stay 0x11",
       {Curve(0, 0), Square(10, 0, 5)},
       kPathStroke,
       "11 11",
       {0x00, 0x08},
       {10, 12},
       {68, 76}},
      {"a Bezier after lines", {Square(10, 0, 5), Curve(0, 0)}, kPathStroke, "12 11", {0x08, 0x00}, {12, 10}, {76, 68}},
  };
  for (const Case& c : cases) {
    // Batch sizes 0, 1 and 2 must all produce the same records.
    for (ULONG batch : {0u, 1u, 2u}) {
      SCOPED_TRACE(std::string(c.name) + ", batch " + std::to_string(batch));
      StreamPdev p;
      PathHolder path(c.figures);
      ASSERT_NE(path.path, nullptr);
      standin::SetPathBatchSize(path.path, batch);
      ASSERT_NE(WritePathRecords(p.pdev(), path.path, c.mode), nullptr);
      std::vector<Bytes> sent = SentRecords(p);
      ASSERT_EQ(Opcodes(sent), c.opcodes);
      for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i][2], c.flags[i] | c.mode) << i;
        EXPECT_EQ(U32At(sent[i], 24), c.words[i]) << i;
        EXPECT_EQ(U32At(sent[i], 4), c.sizes[i]) << i;
        EXPECT_EQ(sent[i].size(), c.sizes[i]) << i;
      }
    }
  }
}

TEST(PathRecords, ARectangleByteForByte) {
  StreamPdev p;
  standin::PathFigure f;
  // -24 / 16 is -1.5 pixels and 40 / 16 is 2.5. The expected bounds -2, 2, 10, 12 (200 / 16 = 12.5
  // gives 12) put each edge on the whole pixel at or below it.
  f.start = POINTFIX{-24, 40};  // -1.5, 2.5 pixels
  f.segments.push_back({false, {{160, 40}, {160, 200}, {-24, 200}}});
  f.closed = true;
  PathHolder path({f});
  ASSERT_NE(WritePathRecords(p.pdev(), path.path, kPathStroke), nullptr);
  std::vector<Bytes> sent = SentRecords(p);
  ASSERT_EQ(sent.size(), 1u);
  // The points keep their raw 28.4 values: the count 3 and the start point come first, then each
  // line entry is a 0 tag and an x, y pair.
  const Bytes expected = {
      0x12, 0,    0x08, 0,    76,   0,    0,    0,                                // head
      0xFE, 0xFF, 0xFF, 0xFF, 2,    0,    0,    0,    10,  0, 0, 0, 12, 0, 0, 0,  // bounds -2, 2, 10, 12
      12,   0,    0,    0,                                                        // words
      3,    0,    0,    0,    0xE8, 0xFF, 0xFF, 0xFF, 40,  0, 0, 0,               // three entries from the start point
      0,    0,    0,    0,    160,  0,    0,    0,    40,  0, 0, 0,               //
      0,    0,    0,    0,    160,  0,    0,    0,    200, 0, 0, 0,               //
      0,    0,    0,    0,    0xE8, 0xFF, 0xFF, 0xFF, 200, 0, 0, 0};
  EXPECT_EQ(sent[0], expected);
}

TEST(PathRecords, AMalformedPathLeavesNothingInTheStream) {
  StreamPdev p;
  // A clip-reset record (0x37) is written first, so the final check shows that each failed write
  // removed only its own bytes.
  ASSERT_NE(EmitClipResetRecord(p.stream()), nullptr);
  for (uint8_t mode : {kPathStroke, kPathFillAlternate}) {
    PathHolder path({Square(10, 0, 5), Curve(0, 0)});
    standin::SetPathMalformed(path.path, true);
    EXPECT_EQ(WritePathRecords(p.pdev(), path.path, mode), nullptr) << int{mode};
  }
  EXPECT_EQ(Opcodes(SentRecords(p)), "37") << "no reserved bytes are left behind";

  SCOPED_TRACE("a record that cannot be reserved");
  // Reserving kChunkUnit - 4 bytes leaves the chunk nearly full. With FailAllocations(0, 1) in
  // force, the path write must return null.
  ASSERT_NE(ReserveRecord(p.stream(), kChunkUnit - 4), nullptr);
  PathHolder path({Square(10, 0, 5)});
  standin::FailAllocations(0, 1);
  EXPECT_EQ(WritePathRecords(p.pdev(), path.path, kPathStroke), nullptr);
  standin::FailAllocations(-1, 0);
}

TEST(PathRecords, CollectedPointsAreTheRecordBodyMoved) {
  StreamPdev p;
  PathHolder path({Square(0, 0, 1), Curve(0, 0)});
  uint32_t size = 0;
  BYTE* buffer = AllocPathBuffer(p.pdev(), path.path->cCurves, &size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 40 * path.path->cCurves + 16);
  // 7 is a sentinel, so the test can see that CollectPathPoints sets the flag: 1 here and 0 for a
  // malformed path.
  uint32_t closed = 7;
  uint32_t used = CollectPathPoints(p.pdev(), path.path, &closed, buffer, 100, -200);
  // The word count, the square's start and three lines, then the curve's start and its one Bezier
  // entry: 92 bytes.
  EXPECT_EQ(used, 4 + 12 + 36 + 12 + 28u);
  EXPECT_EQ(closed, 1u);
  Bytes body(buffer, buffer + used);
  // The 22 words of points plus the extra word give 23.
  EXPECT_EQ(U32At(body, 0), 3 + 9 + 3 + 7 + 1u) << "the word count as the record's";
  EXPECT_EQ(U32At(body, 4), 3u);
  // The square starts at 0, 0, yet the stored start point equals the two values passed in.
  EXPECT_EQ(static_cast<int32_t>(U32At(body, 8)), 100);
  EXPECT_EQ(static_cast<int32_t>(U32At(body, 12)), -200);
  // Offset 64 skips the count (4), the square (12 + 36) and the curve's start (12). Line entries
  // are tagged 0 and this Bezier entry is tagged 1.
  EXPECT_EQ(U32At(body, 16 + 36 + 12), 1u) << "the Bezier entry";

  PathHolder bad({Curve(0, 0)});
  standin::SetPathMalformed(bad.path, true);
  EXPECT_EQ(CollectPathPoints(p.pdev(), bad.path, &closed, buffer, 0, 0), 0u);
  EXPECT_EQ(closed, 0u);
  PoolFree(p.pdev()->pool, buffer);
  // 40 * 0xFFFFFFFF + 16 does not fit in 32 bits, so no buffer is made and size is set to 0.
  EXPECT_EQ(AllocPathBuffer(p.pdev(), 0xFFFFFFFF, &size), nullptr) << "over 4 GB";
  EXPECT_EQ(size, 0u);
}

}  // namespace

// Path and clip-span records:
// - The rectangle stroked as one closed subpath is one 0x12 record of 76
//   bytes with flags 0x08 and 12 words; its points show in pixels and
//   sixteenths.
// - With several subpaths the word count holds one word more than the body;
//   the size field, not the count, says where the record ends.
// - Bezier entries, and a 0x12 record that holds one, and an entry kind
//   that is neither line nor Bezier (an error: the body cannot be read on).
// - Span records of a region in one record (0x0A) and in two (0x02, then
//   0x0C), with 16-bit and with 32-bit spans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_sequence.h"
#include "stream_bytes.h"

namespace {

using namespace tplxstream;
using tplxtest::Bytes;
using tplxtest::FieldOf;
using tplxtest::IssuesOf;

constexpr int32_t kPx = 16;  // one device pixel in 28.4 fixed point

TEST(PathRecord, StrokedRectangleIsOneClosedSubpath) {
  Bytes record;
  record.U8(0x12).U8(0).U8(0x08).U8(0).U32(76).Rect(10, 20, 110, 30).U32(12)
      .U32(3).I32(10 * kPx).I32(20 * kPx)
      .U32(0).I32(110 * kPx).I32(20 * kPx)
      .U32(0).I32(110 * kPx).I32(30 * kPx + 8)
      .U32(0).I32(10 * kPx - 8).I32(30 * kPx);
  ASSERT_EQ(record.size(), 76u);
  const std::vector<Entry> e = DecodeRecords(record.bytes().data(), record.size());
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(FieldOf(e[0], "mode"), "0(stroke)");
  EXPECT_EQ(FieldOf(e[0], "closed"), "1");
  EXPECT_EQ(FieldOf(e[0], "several"), "0");
  EXPECT_EQ(FieldOf(e[0], "words"), "12");
  EXPECT_EQ(FieldOf(e[0], "subpaths"), "1");
  EXPECT_TRUE(e[0].issues.empty());
  EXPECT_EQ(e[1].kind, EntryKind::kSubpath);
  EXPECT_EQ(e[1].offset, 28u);
  EXPECT_EQ(FieldOf(e[1], "count"), "3");
  EXPECT_EQ(FieldOf(e[1], "start"), "10,20");
  EXPECT_EQ(FieldOf(e[1], "segments"), "L:110,20;L:110,30+8/16;L:9+8/16,30");
}

Bytes TwoClosedSubpaths(uint32_t words) {
  Bytes record;
  record.U8(0x12).U8(0).U8(0x19).U8(0).U32(28 + 48).Rect(0, 0, 9, 9).U32(words);
  for (int i = 0; i < 2; ++i) record.U32(1).I32(i * kPx).I32(0).U32(0).I32(5 * kPx).I32(5 * kPx);
  return record;
}

TEST(PathRecord, SeveralSubpathsCountOneWordMore) {
  // 3 + 3 words a subpath, twice, plus the extra word.
  const Bytes good = TwoClosedSubpaths(13);
  std::vector<Entry> e = DecodeRecords(good.bytes().data(), good.size());
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(FieldOf(e[0], "mode"), "1(fill-alternate)");
  EXPECT_EQ(FieldOf(e[0], "several"), "1");
  EXPECT_EQ(FieldOf(e[0], "subpaths"), "2");
  EXPECT_TRUE(e[0].issues.empty());
  EXPECT_EQ(FieldOf(e[2], "index"), "2");

  const Bytes short_count = TwoClosedSubpaths(12);
  e = DecodeRecords(short_count.bytes().data(), short_count.size());
  EXPECT_EQ(IssuesOf(e[0], Severity::kWarning), "word count 12 where the subpaths make 13");
}

TEST(PathRecord, BezierEntriesAndUnknownEntryKinds) {
  Bytes bezier;
  bezier.U8(0x12).U8(0).U8(0x01).U8(0).U32(68).Rect(0, 0, 4, 4).U32(10).U32(1).I32(0).I32(0)
      .U32(1).I32(kPx).I32(kPx).I32(2 * kPx).I32(2 * kPx + 4).I32(-kPx).I32(3 * kPx);
  std::vector<Entry> e = DecodeRecords(bezier.bytes().data(), bezier.size());
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(FieldOf(e[1], "segments"), "C:1,1:2,2+4/16:-1,3");
  EXPECT_EQ(IssuesOf(e[0], Severity::kWarning), "record 0x12 holds a Bezier entry");

  Bytes unknown;
  unknown.U8(0x11).Zeros(3).U32(52).Rect(0, 0, 4, 4).U32(6).U32(1).I32(0).I32(0).U32(2).I32(0).I32(0);
  e = DecodeRecords(unknown.bytes().data(), unknown.size());
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(IssuesOf(e[0], Severity::kError), "unknown path entry kind 2");
  EXPECT_EQ(e[0].issues[0].offset, 40u);
}

TEST(SpanRecord, RegionsInOneAndInTwoRecords) {
  struct Case {
    const char* name;
    uint8_t flags;
    bool wide;
    const char* shown;
  };
  const Case cases[] = {
      {"one record, 16-bit", 0x0A, false, "0x0A(first|last)"},
      {"first of two, 16-bit", 0x02, false, "0x02(first)"},
      {"last of two, 16-bit", 0x0C, false, "0x0C(next|last)"},
      {"one record, 32-bit", 0x1A, true, "0x1A(first|last|wide)"},
      {"first of two, 32-bit", 0x12, true, "0x12(first|wide)"},
      {"last of two, 32-bit", 0x1C, true, "0x1C(next|last|wide)"},
  };
  for (const Case& c : cases) {
    // Three spans: 18 bytes padded to 20, or 36 bytes.
    Bytes record;
    record.U8(0x13).U8(0).U8(c.flags).U8(0).U32(c.wide ? 60 : 44).Rect(0, 0, 40000, 3);
    for (int y = 0; y < 3; ++y) {
      if (c.wide) {
        record.I32(y).I32(5).I32(39999);
      } else {
        record.U16(y).U16(5).U16(500);
      }
    }
    if (!c.wide) record.Zeros(2);
    const std::vector<Entry> e = DecodeRecords(record.bytes().data(), record.size());
    ASSERT_EQ(e.size(), 1u) << c.name;
    EXPECT_EQ(FieldOf(e[0], "flags"), c.shown) << c.name;
    EXPECT_EQ(FieldOf(e[0], "spans"), "3") << c.name;
    EXPECT_EQ(e[0].row_bytes, c.wide ? 12u : 6u) << c.name;
    EXPECT_EQ(e[0].data.size(), c.wide ? 36u : 18u) << c.name;
    EXPECT_TRUE(e[0].issues.empty()) << c.name;
  }
}

}  // namespace

// The record walk:
// - Each opcode's length comes from where its layout puts it: the size
//   field at byte 4, byte 1 of the colour record, the brush's pattern count,
//   the 16-bit size at byte 14 of the font records, or the fixed size.
// - A minimal well-formed record of every opcode of the set decodes under
//   its name without a finding, so no check misfires on good records.
// - Faults in the sequence are errors at their offsets: an unknown opcode
//   (not skipped: the rest is reported undecoded), a length that is not a
//   multiple of 4 (the walk goes on), a length below the record's fixed part
//   and a record cut by the end of the data (the walk stops).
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

TEST(RecordLength, EachOpcodeByItsRule) {
  struct Case {
    const char* name;
    std::vector<uint8_t> head;
    uint64_t length;
  };
  const Case cases[] = {
      {"rectangle: size at byte 4", Bytes().U8(0x10).Zeros(3).U32(40), 40},
      {"image: size at byte 4", Bytes().U8(0x20).Zeros(3).U32(224), 224},
      {"colour: byte 1", Bytes().U8(0x30).U8(12), 12},
      {"solid brush: 0 pattern bytes", Bytes().U8(0x40).U8(0).U8(0).U8(1).U16(0), 8},
      {"32 x 32 mono brush", Bytes().U8(0x40).U8(0x80).U8(32).U8(1).U16(128), 136},
      {"32 x 32 colour brush", Bytes().U8(0x40).U8(0x81).U8(32).U8(1).U16(3072), 3080},
      {"font: 16-bit size at byte 14", Bytes().U8(0x50).Zeros(13).U16(32), 32},
      {"download font: 16-bit size at byte 14", Bytes().U8(0x56).Zeros(13).U16(36), 36},
      {"glyph bitmap: size at byte 4", Bytes().U8(0x57).Zeros(3).U32(68), 68},
      {"line width: fixed 8", Bytes().U8(0x33), 8},
      {"line join: fixed 8", Bytes().U8(0x36), 8},
      {"page start: fixed 16", Bytes().U8(0x60), 16},
      {"page end: fixed 4", Bytes().U8(0x61), 4},
  };
  for (const Case& c : cases) {
    const RecordLength m = MeasureRecord(c.head.data(), c.head.size());
    EXPECT_EQ(m.status, LengthStatus::kOk) << c.name;
    EXPECT_EQ(m.length, c.length) << c.name;
  }
  const std::vector<uint8_t> unknown = {0x99, 0, 0, 0};
  EXPECT_EQ(MeasureRecord(unknown.data(), unknown.size()).status, LengthStatus::kUnknownOpcode);
  const std::vector<uint8_t> cut = {0x50, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(MeasureRecord(cut.data(), cut.size()).status, LengthStatus::kHeaderCut);
}

// One minimal record of every opcode, each as its layout gives it.
std::vector<std::pair<const char*, std::vector<uint8_t>>> MinimalRecords() {
  return {
      {"rectangle", Bytes().U8(0x10).U8(0).U8(5).U8(0).U32(24).Rect(1, 2, 3, 4)},
      {"path-bezier", Bytes().U8(0x11).Zeros(3).U32(68).Rect(0, 0, 4, 4).U32(10)  // 3 + 7 words
                          .U32(1).I32(0).I32(0)                                   // one entry from 0,0
                          .U32(1).I32(16).I32(16).I32(32).I32(32).I32(64).I32(64)},
      {"path", Bytes().U8(0x12).Zeros(3).U32(28).Rect(0, 0, 0, 0).U32(0)},
      {"clip-spans", Bytes().U8(0x13).U8(0).U8(0x0A).U8(0).U32(32).Rect(0, 0, 10, 1).U16(0).U16(0).U16(9).Zeros(2)},
      {"image", Bytes().U8(0x20).U8(0).U8(0x24).U8(0).U32(60).Rect(0, 0, 1, 1).I32(0).I32(0).U32(1).U32(1)
                    .Rect(0, 0, 1, 1).U8(1).U8(2).U8(3).U8(0)},
      {"colour", Bytes().U8(0x30).U8(8).U8(0x01).U8(0).U8(1).U8(2).U8(3).U8(0)},
      {"rop", Bytes().U8(0x31).U8(0xCC).Zeros(2)},
      {"background-mode", Bytes().U8(0x32).U8(1).Zeros(2)},
      {"line-width", Bytes().U8(0x33).U8(1).U16(1).U32(0xFFFFFFFF)},
      {"line-style-phase", Bytes().U8(0x34).Zeros(3)},
      {"line-end-cap", Bytes().U8(0x35).Zeros(3)},
      {"line-join", Bytes().U8(0x36).Zeros(3).U32(0xA00)},
      {"clip-reset", Bytes().U8(0x37).Zeros(3)},
      {"brush", Bytes().U8(0x40).U8(0).U8(0).U8(1).U16(0).Zeros(2)},
      {"font", Bytes().U8(0x50).U8(0).U8(0).U8(0x22).U16(0x0008).U16(400).U16(0).U16(20).U16(40).U16(32).U32(0)
                   .U16(5).U16(0x20).Text("Arial").Zeros(3)},
      {"text-box", Bytes().U8(0x51).Zeros(3).U32(36).Rect(0, 0, 20, 40).I32(0).I32(0).U16('A').Zeros(2)},
      {"character-codes", Bytes().U8(0x52).U8(0).U8(0x80).U8(0).U32(40).Rect(0, 0, 20, 40).I32(0).I32(0).U16(1).U16(0)
                              .U16(0).U16('A')},
      {"glyph-bitmap-cached", Bytes().U8(0x53).U8(0).U8(0x48).U8(0).U32(64).Rect(0, 0, 8, 1).I32(0).I32(0).U32(0)
                                  .I32(0).I32(0).U32(8).U32(1).U32(0).U32(0).U16('A').U8(0).U8(0)},
      {"glyph-download", Bytes().U8(0x54).U8(0).U8(0x08).U8(0).U32(32).U32(3).U32(8).U32(16).U32(0).U16('A').U8(2)
                             .U8(0).U8(0x78).U8(0x00).U8(0x05).U8(0)},
      {"glyph-run", Bytes().U8(0x55).U8(0).U8(0x08).U8(0).U32(44).Rect(0, 0, 20, 40).I32(0).I32(0).U16(1).U16(0)
                        .U16(0).U16(0).U16('A').Zeros(2)},
      {"download-font", Bytes().U8(0x56).U8(0).U8(0x22).U8(0).U16(0x2000).U16(400).U16(0).U16(20).U16(40).U16(36)
                            .U32(0).U16(5).U16(0x20).U32(7).U32(1).Text("A").Zeros(3)},
      {"glyph-bitmap", Bytes().U8(0x57).U8(0).U8(0x08).U8(0).U32(68).Rect(0, 0, 8, 1).I32(0).I32(0).U32(64)
                           .I32(0).I32(0).U32(8).U32(1).U32(1).U32(0).U16('A').U8(0).U8(0).U8(0xFF).Zeros(3)},
      {"page-start", tplxtest::PageStartRecord()},
      {"page-end", tplxtest::PageEndRecord()},
  };
}

TEST(RecordWalk, MinimalRecordOfEveryOpcodeDecodesCleanly) {
  std::vector<uint8_t> seq;
  const auto records = MinimalRecords();
  for (const auto& [name, bytes] : records) seq.insert(seq.end(), bytes.begin(), bytes.end());
  const std::vector<Entry> entries = DecodeRecords(seq.data(), seq.size());
  size_t offset = 0;
  size_t i = 0;
  for (const Entry& e : entries) {
    if (e.kind != EntryKind::kRecord) continue;
    ASSERT_LT(i, records.size());
    EXPECT_EQ(FieldOf(e, "name"), records[i].first);
    EXPECT_EQ(e.offset, offset) << records[i].first;
    EXPECT_EQ(e.length, records[i].second.size()) << records[i].first;
    EXPECT_TRUE(e.issues.empty()) << records[i].first << ": " << IssuesOf(e, Severity::kError)
                                  << IssuesOf(e, Severity::kWarning);
    offset += records[i].second.size();
    ++i;
  }
  EXPECT_EQ(i, 24u);
}

TEST(RecordWalk, UnknownOpcodeIsReportedAndEndsTheWalk) {
  const std::vector<uint8_t> seq = tplxtest::Join({tplxtest::PageStartRecord(), {0x99, 0, 0, 0}, tplxtest::PageEndRecord()});
  const std::vector<Entry> entries = DecodeRecords(seq.data(), seq.size());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(FieldOf(entries[1], "name"), "unknown");
  EXPECT_EQ(entries[1].offset, 16u);
  EXPECT_EQ(IssuesOf(entries[1], Severity::kError),
            "unknown opcode 0x99: the 8 bytes left of this record data are not decoded");
}

TEST(RecordWalk, LengthFaults) {
  // A size of 42 is no multiple of 4; the walk goes on behind it.
  const std::vector<uint8_t> odd = tplxtest::Join(
      {Bytes().U8(0x10).U8(0).U8(1).U8(0).U32(42).Rect(0, 0, 1, 1).Rect(0, 0, 1, 1).Zeros(2), tplxtest::PageEndRecord()});
  std::vector<Entry> entries = DecodeRecords(odd.data(), odd.size());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(IssuesOf(entries[0], Severity::kError), "record length 42 is not a multiple of 4");
  EXPECT_EQ(FieldOf(entries[1], "name"), "page-end");

  // A size of 0 would never move on.
  const std::vector<uint8_t> zero = Bytes().U8(0x20).Zeros(3).U32(0).Zeros(56);
  entries = DecodeRecords(zero.data(), zero.size());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(IssuesOf(entries[0], Severity::kError),
            "record length 0 is below the 56 bytes of its fixed part: the 64 bytes left of this record data are not "
            "decoded");

  // The size asks for more than there is.
  const std::vector<uint8_t> cut = tplxtest::Join({tplxtest::PageEndRecord(), Bytes().U8(0x10).Zeros(3).U32(40).Zeros(8)});
  entries = DecodeRecords(cut.data(), cut.size());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].offset, 4u);
  EXPECT_EQ(entries[1].issues[0].offset, 4u);
  EXPECT_EQ(IssuesOf(entries[1], Severity::kError), "record of 40 bytes (16 present) runs past the end of the record data");
}

}  // namespace

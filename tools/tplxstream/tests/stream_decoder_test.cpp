// Stream decoding:
// - The job header: the job-start text as PJL lines (a JOBPASSWORD value
//   masked unless secrets are asked for), the job-name block shown as the
//   job name, the settings block by its parts.
// - The payloads of consecutive 0xF5 blocks are one record sequence: an
//   image split across two blocks decodes as one record.
// - Framing faults are errors at their offsets: a stream cut inside a
//   block or a record, a record running past its page's 0xF1 block, an
//   unknown opcode, an unknown block type (decoding goes on behind it).
// - Raw segments: bytes without a block header between an 0xF5 and an 0xF1
//   block are shown, then the 0xF1; decoding resumes only where headers
//   chain, not at a lone header-like pattern inside the raw bytes.
// - Page checks: a page that does not open with 0x60 or close with 0x61,
//   non-zero reserved bytes and a non-empty 0xF0 block are warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream_bytes.h"
#include "stream_decoder.h"

namespace {

using namespace tplxstream;
using tplxtest::Block;
using tplxtest::Bytes;
using tplxtest::FieldOf;
using tplxtest::IssuesOf;
using tplxtest::Join;

std::vector<uint8_t> TextOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

DecodedStream Decode(const std::vector<uint8_t>& s, bool show_secrets = false) {
  DecodeOptions options;
  options.show_secrets = show_secrets;
  return DecodeStream(s.data(), s.size(), options);
}

// The entries of the stream, one "tag:name-or-first-field@offset" each.
std::vector<std::string> Outline(const DecodedStream& d) {
  std::vector<std::string> out;
  for (const Entry& e : d.entries) {
    std::string tag;
    switch (e.kind) {
      case EntryKind::kBlock: tag = "block:" + FieldOf(e, "name"); break;
      case EntryKind::kRaw: tag = "raw"; break;
      case EntryKind::kPjlLine: tag = "pjl"; break;
      case EntryKind::kJobName: tag = "jobname"; break;
      case EntryKind::kDevmode: tag = "devmode"; break;
      case EntryKind::kPrivateHeader: tag = "private"; break;
      case EntryKind::kRecord: tag = "record:" + FieldOf(e, "name"); break;
      case EntryKind::kSubpath: tag = "subpath"; break;
    }
    out.push_back(tag + "@" + std::to_string(e.offset));
  }
  return out;
}

const Entry* FindEntry(const DecodedStream& d, EntryKind kind, const std::string& name = "") {
  for (const Entry& e : d.entries) {
    if (e.kind == kind && (name.empty() || FieldOf(e, "name") == name)) return &e;
  }
  return nullptr;
}

// All findings of one severity in stream order, "offset: message".
std::vector<std::string> Findings(const DecodedStream& d, Severity s) {
  std::vector<std::string> out;
  for (const Entry& e : d.entries) {
    for (const Issue& i : e.issues) {
      if (i.severity == s) out.push_back(std::to_string(i.offset) + ": " + i.message);
    }
  }
  return out;
}

const std::string kJobStart = "\x1b%-12345X@PJL JOB \r\n@PJL SET JOBPASSWORD = \"1234\" \r\n";

TEST(StreamDecoder, JobHeaderBlocks) {
  const std::vector<uint8_t> settings(1236, 0);
  const std::vector<uint8_t> s = Join({Block(0xF3, TextOf(kJobStart)),
                                       Block(0xF3, TextOf("@PJL SET JOBNAME = \"Report 'Q1'\"\r\n")),
                                       Block(0xF7, settings)});
  DecodedStream d = Decode(s);
  EXPECT_EQ(Outline(d), (std::vector<std::string>{"block:job-start@0", "pjl@8", "pjl@28", "block:job-name@60",
                                                  "jobname@68", "block:settings@102", "devmode@110", "private@330"}));
  EXPECT_EQ(FieldOf(d.entries[2], "text"), "\"@PJL SET JOBPASSWORD = \\\"***\\\" \"");
  EXPECT_EQ(FieldOf(d.entries[2], "end"), "CRLF");
  EXPECT_EQ(FieldOf(d.entries[4], "name"), "\"Report 'Q1'\"");
  EXPECT_EQ(d.errors, 0u);

  d = Decode(s, true);
  EXPECT_EQ(FieldOf(d.entries[2], "text"), "\"@PJL SET JOBPASSWORD = \\\"1234\\\" \"");
}

// A 1-bit 100 x 10 image with palette: 224 bytes, rows at byte 62.
std::vector<uint8_t> ImageRecord(const std::vector<uint8_t>& rows) {
  return Bytes().U8(0x20).U8(0).U8(0x00).U8(0).U32(224).Rect(0, 0, 100, 10).I32(0).I32(0).U32(100).U32(10)
      .Rect(0, 0, 100, 10).Zeros(3).U8(0xFF).U8(0xFF).U8(0xFF).Append(rows).Zeros(2);
}

std::vector<uint8_t> PageStartBlocks() {
  return Join({Block(0xF4, TextOf("@PJL SET PAGE \r\n")), Block(0xF0, {})});
}

TEST(StreamDecoder, ImageSplitAcrossTwoBlocksIsOneRecord) {
  std::vector<uint8_t> rows(160);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(255 - i);
  const std::vector<uint8_t> records = Join({tplxtest::PageStartRecord(), ImageRecord(rows), tplxtest::PageEndRecord()});
  const std::vector<uint8_t> first(records.begin(), records.begin() + 100);
  const std::vector<uint8_t> second(records.begin() + 100, records.end());
  const std::vector<uint8_t> s =
      Join({PageStartBlocks(), Block(0xF5, first), Block(0xF5, second), Block(0xF1, TextOf("@PJL EOP \r\n"))});
  const DecodedStream d = Decode(s);
  EXPECT_EQ(Outline(d), (std::vector<std::string>{"block:page-start@0", "pjl@8", "block:page-mark@24",
                                                  "block:records@32", "record:page-start@40", "record:image@56",
                                                  "block:records@140", "record:page-end@288", "block:page-end@292",
                                                  "pjl@300"}));
  const Entry* image = FindEntry(d, EntryKind::kRecord, "image");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->blocks, 2u);
  EXPECT_EQ(FieldOf(*image, "blocks"), "2");
  EXPECT_EQ(image->data, rows);
  EXPECT_EQ(d.errors, 0u);
  EXPECT_EQ(d.warnings, 0u);
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.pages[0].records, 3u);
  EXPECT_EQ(d.pages[0].record_bytes, 244u);
  EXPECT_EQ(d.pages[0].bytes, s.size());
}

TEST(StreamDecoder, CutStreamsAndRecordsPastThePageEnd) {
  const std::vector<uint8_t> records = Join({tplxtest::PageStartRecord(), ImageRecord(std::vector<uint8_t>(160, 1))});
  // The file ends 50 bytes into the image record, inside its block.
  std::vector<uint8_t> s = Join({PageStartBlocks(), Block(0xF5, records)});
  s.resize(s.size() - 174);
  DecodedStream d = Decode(s);
  EXPECT_EQ(Findings(d, Severity::kError),
            (std::vector<std::string>{"32: block of 240 bytes runs past the end of the stream (66 present)",
                                      "56: record of 224 bytes (50 present) runs past the end of the stream"}));

  // The blocks are whole, but the image record runs on past the page's end.
  const std::vector<uint8_t> cut(records.begin(), records.begin() + 66);
  s = Join({PageStartBlocks(), Block(0xF5, cut), Block(0xF1, TextOf("@PJL EOP \r\n"))});
  d = Decode(s);
  EXPECT_EQ(Findings(d, Severity::kError),
            (std::vector<std::string>{
                "56: record of 224 bytes (50 present) runs past its page's 0xF1 block at offset 106"}));

  // An unknown opcode is reported where it stands.
  s = Join({PageStartBlocks(), Block(0xF5, Join({tplxtest::PageStartRecord(), {0x42, 0, 0, 0}, tplxtest::PageEndRecord()})),
            Block(0xF1, {})});
  d = Decode(s);
  EXPECT_EQ(Findings(d, Severity::kError),
            (std::vector<std::string>{"56: unknown opcode 0x42: the 8 bytes left of this record data are not decoded"}));
}

TEST(StreamDecoder, UnknownBlockTypeIsAnErrorAndDecodingGoesOn) {
  const std::vector<uint8_t> s = Join({Block(0xF3, TextOf("@PJL \r\n")), Block(0xF2, {1, 2, 3, 4}), Block(0xF3, {})});
  const DecodedStream d = Decode(s);
  EXPECT_EQ(Outline(d),
            (std::vector<std::string>{"block:job-start@0", "pjl@8", "block:unknown@15", "block:job-start@27"}));
  EXPECT_EQ(Findings(d, Severity::kError), (std::vector<std::string>{"15: unknown block type 0xF2"}));
}

TEST(StreamDecoder, RawSegmentBetweenRecordsAndPageEnd) {
  const std::vector<uint8_t> raw = Bytes().Text("\x1b" "E raw pass-through ").U8(0).U8(1).U8(0xF5);
  const std::vector<uint8_t> s =
      Join({PageStartBlocks(), Block(0xF5, Join({tplxtest::PageStartRecord(), tplxtest::PageEndRecord()})), raw,
            Block(0xF1, TextOf("@PJL EOP \r\n"))});
  const DecodedStream d = Decode(s);
  EXPECT_EQ(Outline(d), (std::vector<std::string>{"block:page-start@0", "pjl@8", "block:page-mark@24",
                                                  "block:records@32", "record:page-start@40", "record:page-end@56",
                                                  "raw@60", "block:page-end@" + std::to_string(60 + raw.size()),
                                                  "pjl@" + std::to_string(68 + raw.size())}));
  const Entry* segment = FindEntry(d, EntryKind::kRaw);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->length, raw.size());
  EXPECT_EQ(segment->data, raw);
  EXPECT_EQ(d.raw_segments, 1u);
  EXPECT_EQ(d.errors, 0u);
  EXPECT_EQ(d.warnings, 0u);
}

TEST(StreamDecoder, RawSegmentsEndWhereHeadersChain) {
  // Inside the raw bytes stands one header-like pattern followed by junk:
  // it chains to nothing, so the raw segment runs on to the real blocks.
  const std::vector<uint8_t> lone = Bytes().U8(0xF0).Zeros(3).U32(0).Text("junk");
  const std::vector<uint8_t> s = Join({TextOf("PCL"), lone, Block(0xF4, TextOf("x")), Block(0xF0, {})});
  EXPECT_FALSE(IsBlockAt(s.data(), s.size(), 0));
  EXPECT_EQ(FindRawSegmentEnd(s.data(), s.size(), 0), 15u);
  const DecodedStream d = Decode(s);
  EXPECT_EQ(Outline(d), (std::vector<std::string>{"raw@0", "block:page-start@15", "pjl@23", "block:page-mark@24"}));

  // Raw bytes at the end of the stream run to its end.
  const std::vector<uint8_t> tail = Join({Block(0xF3, {}), TextOf("trailing")});
  EXPECT_EQ(FindRawSegmentEnd(tail.data(), tail.size(), 8), tail.size());
  // One block that ends the stream is enough to resume.
  const std::vector<uint8_t> last = Join({TextOf("ab"), Block(0xF1, {})});
  EXPECT_EQ(FindRawSegmentEnd(last.data(), last.size(), 0), 2u);
}

TEST(StreamDecoder, PageAndHeaderWarnings) {
  // A page sent without a start: no 0xF4, no 0x60.
  std::vector<uint8_t> s = Join({Block(0xF5, tplxtest::PageEndRecord()), Block(0xF1, {})});
  DecodedStream d = Decode(s);
  EXPECT_EQ(Findings(d, Severity::kWarning),
            (std::vector<std::string>{"0: page at offset 0 does not open with record 0x60"}));
  EXPECT_EQ(d.errors, 0u);

  // A page without its page-end record, a non-empty 0xF0 block and a block
  // header with a non-zero reserved byte.
  std::vector<uint8_t> mark = Block(0xF0, {0});
  std::vector<uint8_t> end = Block(0xF1, {});
  end[2] = 7;
  s = Join({Block(0xF4, {}), mark, Block(0xF5, tplxtest::PageStartRecord()), end});
  d = Decode(s);
  EXPECT_EQ(Findings(d, Severity::kWarning),
            (std::vector<std::string>{"12: 0xF0 block of 1 bytes, not 0", "42: non-zero reserved bytes in the block header",
                                      "41: page at offset 0 does not close with record 0x61"}));
}

}  // namespace

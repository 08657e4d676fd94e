// The record sequence of a run of consecutive 0xF5 blocks: where its bytes
// lie in the stream, how long each record is by its opcode's rule, and the
// walk that turns the sequence into record entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stream_model.h"

namespace tplxstream {

// Record opcodes.
constexpr uint8_t kOpRectangle = 0x10;
constexpr uint8_t kOpPathBezier = 0x11;
constexpr uint8_t kOpPath = 0x12;
constexpr uint8_t kOpClipSpans = 0x13;
constexpr uint8_t kOpImage = 0x20;
constexpr uint8_t kOpColour = 0x30;
constexpr uint8_t kOpRop = 0x31;
constexpr uint8_t kOpBackgroundMode = 0x32;
constexpr uint8_t kOpLineWidth = 0x33;
constexpr uint8_t kOpLineStylePhase = 0x34;
constexpr uint8_t kOpLineEndCap = 0x35;
constexpr uint8_t kOpLineJoin = 0x36;
constexpr uint8_t kOpClipReset = 0x37;
constexpr uint8_t kOpBrush = 0x40;
constexpr uint8_t kOpFont = 0x50;
constexpr uint8_t kOpTextBox = 0x51;
constexpr uint8_t kOpCharacterCodes = 0x52;
constexpr uint8_t kOpGlyphBitmapCached = 0x53;
constexpr uint8_t kOpGlyphDownload = 0x54;
constexpr uint8_t kOpGlyphRun = 0x55;
constexpr uint8_t kOpDownloadFont = 0x56;
constexpr uint8_t kOpGlyphBitmap = 0x57;
constexpr uint8_t kOpPageStart = 0x60;
constexpr uint8_t kOpPageEnd = 0x61;

// One stretch of the sequence: a non-empty 0xF5 payload. tag names the
// block it came from (its position in the run).
struct SequenceSegment {
  uint64_t seq_start = 0;
  uint64_t stream_offset = 0;
  uint64_t length = 0;
  size_t tag = 0;
};

// Maps positions of the sequence to stream offsets; segments are added in
// sequence order.
class SequenceMap {
 public:
  void Add(uint64_t stream_offset, uint64_t length, size_t tag);
  uint64_t size() const { return size_; }
  // Stream offset of sequence position pos (pos below size()).
  uint64_t ToStream(uint64_t pos) const;
  // Index of the segment that holds sequence position pos (pos below size()).
  size_t SegmentIndex(uint64_t pos) const;
  const SequenceSegment& segment(size_t i) const { return segments_[i]; }

 private:
  std::vector<SequenceSegment> segments_;
  uint64_t size_ = 0;
};

// The name of a record opcode ("rectangle", "image", ...), or null for an
// opcode outside the record set.
const char* RecordName(uint8_t opcode);

enum class LengthStatus { kOk, kUnknownOpcode, kHeaderCut };

struct RecordLength {
  LengthStatus status = LengthStatus::kOk;
  uint64_t length = 0;   // by the opcode's rule
  uint32_t minimum = 0;  // the opcode's fixed part
};

// The length of the record at p (avail bytes left in the sequence) as its
// opcode fixes it: the size field at byte 4, byte 1, the pattern count, the
// 16-bit size at byte 14, or the fixed size.
RecordLength MeasureRecord(const uint8_t* p, size_t avail);

struct PlacedEntry {
  size_t tag = 0;  // segment tag of the block where the entry's record starts
  Entry entry;
};

// The most bytes the glyph rows of one listing (--glyphs) take, their
// indent and "bits row=" text counted. The walk keeps a glyph's decoded
// bitmap in its entry only while the rows of the bitmaps kept stay within
// it: each bitmap is already held to a bound of its own, but a stream of
// many records, each a few bytes of glyph code, would otherwise hold
// gigabytes of them. A glyph past it, and every later one, is decoded for
// its checks and checksum and its bitmap dropped (Entry::data_omitted).
constexpr uint64_t kMostGlyphRowBytes = 8'000'000;
// The indent and "bits row=N pixels=" of a listed row, at most.
constexpr uint64_t kGlyphRowFrame = 32;

// What the walk keeps beside each record's fields, over the runs of one
// stream.
struct RecordKeeping {
  bool records = false;          // each whole record's bytes (Entry::record)
  uint64_t glyph_row_bytes = 0;  // listing bytes of the glyph bitmaps kept so far
  bool glyphs_omitted = false;   // a glyph's bitmap has been dropped: so are all later ones
};

struct SequenceOutcome {
  bool stopped = false;  // the walk could not reach the end of the sequence
  bool cut = false;      // ... because the last record runs past it
};

// Decodes the n bytes of seq as consecutive records: a record entry for
// each (fields, findings, bulk data), followed by its subpath entries. A
// record that runs past the end gets an error made of its length and
// cut_note ("runs past the end of the stream"); an unknown opcode or a size
// below the record's fixed part ends the walk with an error. keeping says
// whether each whole record's bytes are copied into its entry, and counts
// the glyph bitmaps kept from run to run.
SequenceOutcome DecodeRecordSequence(const uint8_t* seq, size_t n, const SequenceMap& map, std::string_view cut_note,
                                     std::vector<PlacedEntry>& out, RecordKeeping& keeping);

// The record entries (and subpath entries) of a bare record sequence of n
// bytes, offsets counted from its first byte; for checking what a record
// writer produced.
std::vector<Entry> DecodeRecords(const uint8_t* seq, size_t n);

}  // namespace tplxstream

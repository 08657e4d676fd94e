// The record walk: the opcode table with each opcode's length rule and
// field decoder, and the sequence map of a run of 0xF5 blocks.
#include "record_sequence.h"

#include <algorithm>

#include "field_text.h"
#include "le_bytes.h"
#include "record_decoders.h"

namespace tplxstream {

// Each segment starts where the previous one ended in sequence order. Zero lengths are dropped so
// no two segments share a seq_start. For example, Add(100, 10) then Add(300, 20) maps sequence 0-9
// to 100-109 and 10-29 to 300-319.
void SequenceMap::Add(uint64_t stream_offset, uint64_t length, size_t tag) {
  if (length == 0) return;
  segments_.push_back(SequenceSegment{size_, stream_offset, length, tag});
  size_ += length;
}

size_t SequenceMap::SegmentIndex(uint64_t pos) const {
  // upper_bound finds the first segment starting after pos, and the one before it holds pos. The
  // map must not be empty; its first segment starts at 0.
  const auto it = std::upper_bound(segments_.begin(), segments_.end(), pos,
                                   [](uint64_t v, const SequenceSegment& s) { return v < s.seq_start; });
  return static_cast<size_t>(it - segments_.begin()) - 1;
}

uint64_t SequenceMap::ToStream(uint64_t pos) const {
  if (segments_.empty()) return pos;
  // Positions past the end carry on linearly after the last segment: in the example above, 35 maps
  // to 300 + 20 + 5 = 325.
  if (pos >= size_) {
    const SequenceSegment& last = segments_.back();
    return last.stream_offset + last.length + (pos - size_);
  }
  const SequenceSegment& s = segments_[SegmentIndex(pos)];
  return s.stream_offset + (pos - s.seq_start);
}

namespace {

// How a record's length is found.
enum class LengthRule {
  kFixed,         // the record has no size field
  kSizeAt4,       // u32 at byte 4
  kSizeByte1,     // u8 at byte 1 (colour)
  kPatternCount,  // (u16 at byte 4 + 9) rounded down to 4 (brush)
  kSizeAt14,      // u16 at byte 14 (font, download font)
};

// fixed is also the minimum length the walk accepts, so each decoder can read its fixed part
// without checks.
struct RecordKind {
  uint8_t opcode;
  const char* name;
  LengthRule rule;
  uint32_t fixed;  // the fixed size, or the size of the fixed part
  void (*decode)(const RecordView&);
};

// Both path opcodes share DecodePath, and both glyph-bitmap opcodes share DecodeGlyphBitmapRecord.
const RecordKind kRecordKinds[] = {
    {kOpRectangle, "rectangle", LengthRule::kSizeAt4, 24, DecodeRectangle},
    {kOpPathBezier, "path-bezier", LengthRule::kSizeAt4, 28, DecodePath},
    {kOpPath, "path", LengthRule::kSizeAt4, 28, DecodePath},
    {kOpClipSpans, "clip-spans", LengthRule::kSizeAt4, 24, DecodeClipSpans},
    {kOpImage, "image", LengthRule::kSizeAt4, 56, DecodeImage},
    {kOpColour, "colour", LengthRule::kSizeByte1, 8, DecodeColour},
    {kOpRop, "rop", LengthRule::kFixed, 4, DecodeRop},
    {kOpBackgroundMode, "background-mode", LengthRule::kFixed, 4, DecodeBackgroundMode},
    {kOpLineWidth, "line-width", LengthRule::kFixed, 8, DecodeLineWidth},
    {kOpLineStylePhase, "line-style-phase", LengthRule::kFixed, 4, DecodeLineStylePhase},
    {kOpLineEndCap, "line-end-cap", LengthRule::kFixed, 4, DecodeLineEndCap},
    {kOpLineJoin, "line-join", LengthRule::kFixed, 8, DecodeLineJoin},
    {kOpClipReset, "clip-reset", LengthRule::kFixed, 4, DecodeClipReset},
    {kOpBrush, "brush", LengthRule::kPatternCount, 8, DecodeBrush},
    {kOpFont, "font", LengthRule::kSizeAt14, 28, DecodeFont},
    {kOpTextBox, "text-box", LengthRule::kSizeAt4, 36, DecodeTextBox},
    {kOpCharacterCodes, "character-codes", LengthRule::kSizeAt4, 36, DecodeCharacterCodes},
    {kOpGlyphBitmapCached, "glyph-bitmap-cached", LengthRule::kSizeAt4, 64, DecodeGlyphBitmapRecord},
    {kOpGlyphDownload, "glyph-download", LengthRule::kSizeAt4, 28, DecodeGlyphDownload},
    {kOpGlyphRun, "glyph-run", LengthRule::kSizeAt4, 36, DecodeGlyphRun},
    {kOpDownloadFont, "download-font", LengthRule::kSizeAt14, 36, DecodeDownloadFont},
    {kOpGlyphBitmap, "glyph-bitmap", LengthRule::kSizeAt4, 64, DecodeGlyphBitmapRecord},
    {kOpPageStart, "page-start", LengthRule::kFixed, 16, DecodePageStart},
    {kOpPageEnd, "page-end", LengthRule::kFixed, 4, DecodePageEnd},
};

// Linear search returning the first match, or null for an opcode not in the table.
const RecordKind* FindRecordKind(uint8_t opcode) {
  for (const RecordKind& k : kRecordKinds) {
    if (k.opcode == opcode) return &k;
  }
  return nullptr;
}

// Bytes of the record that must be present to read its length.
size_t LengthFieldEnd(LengthRule rule) {
  // Each value is the end of the size field: byte 1 for colour, u16 at 4-5, u32 at 4-7, u16 at
  // 14-15.
  switch (rule) {
    case LengthRule::kFixed: return 1;
    case LengthRule::kSizeAt4: return 8;
    case LengthRule::kSizeByte1: return 2;
    case LengthRule::kPatternCount: return 6;
    case LengthRule::kSizeAt14: return 16;
  }
  // Reached only for a value outside the enum.
  return 1;
}

// The 6-byte brush head plus padding: count 10 gives 19 & ~3 = 16 = 6 + 10, and count 11 gives 20
// for 17 bytes.
constexpr uint64_t kPatternHeadAndPad = 9;

}  // namespace

void RecordView::Zero(size_t from, size_t to, const char* what) const {
  // Clamped to the record size. Only the first non-zero byte is reported, and from >= to checks
  // nothing.
  for (size_t k = from; k < to && k < size; ++k) {
    if (p[k] != 0) {
      Warn(k, std::string("non-zero ") + what + " byte " + Hex(p[k], 2) + " at record byte " + Dec(k));
      return;
    }
  }
}

const char* RecordName(uint8_t opcode) {
  const RecordKind* k = FindRecordKind(opcode);
  return k == nullptr ? nullptr : k->name;
}

// avail 0 counts as an unknown opcode. minimum is set before the header check, so a cut header
// still reports it. A fixed-size record reads no length from its bytes.
RecordLength MeasureRecord(const uint8_t* p, size_t avail) {
  RecordLength m;
  const RecordKind* kind = avail == 0 ? nullptr : FindRecordKind(p[0]);
  if (kind == nullptr) {
    m.status = LengthStatus::kUnknownOpcode;
    return m;
  }
  m.minimum = kind->fixed;
  if (avail < LengthFieldEnd(kind->rule)) {
    m.status = LengthStatus::kHeaderCut;
    return m;
  }
  switch (kind->rule) {
    case LengthRule::kFixed: m.length = kind->fixed; break;
    case LengthRule::kSizeAt4: m.length = GetU32(p, 4); break;
    case LengthRule::kSizeByte1: m.length = GetU8(p, 1); break;
    case LengthRule::kPatternCount: m.length = (GetU16(p, 4) + kPatternHeadAndPad) & ~uint64_t{3}; break;
    case LengthRule::kSizeAt14: m.length = GetU16(p, 14); break;
  }
  return m;
}

// Stops at the first unknown opcode, cut header, too-short length or record past n. cut is set
// only when data ran out. A length that is not a multiple of 4 is reported but still decoded.
SequenceOutcome DecodeRecordSequence(const uint8_t* seq, size_t n, const SequenceMap& map, std::string_view cut_note,
                                     std::vector<PlacedEntry>& out, RecordKeeping& keeping) {
  SequenceOutcome outcome;
  size_t pos = 0;
  while (pos < n) {
    PlacedEntry placed;
    // The record takes the tag of the segment where its first byte lies.
    placed.tag = map.segment(map.SegmentIndex(pos)).tag;
    Entry& e = placed.entry;
    e.kind = EntryKind::kRecord;
    e.offset = map.ToStream(pos);
    e.code = seq[pos];
    const size_t avail = n - pos;
    const RecordLength m = MeasureRecord(seq + pos, avail);
    const char* name = RecordName(e.code);
    AddField(e, "op", Hex(e.code, 2));
    AddField(e, "name", name == nullptr ? "unknown" : name);
    if (m.status == LengthStatus::kUnknownOpcode) {
      AddIssue(e, Severity::kError, e.offset,
               "unknown opcode " + Hex(e.code, 2) + ": the " + Dec(avail) + " bytes left of this record data are not decoded");
      out.push_back(std::move(placed));
      outcome.stopped = true;
      return outcome;
    }
    if (m.status == LengthStatus::kHeaderCut) {
      AddIssue(e, Severity::kError, e.offset,
               "record header cut after " + Dec(avail) + " bytes: it " + std::string(cut_note));
      out.push_back(std::move(placed));
      outcome.stopped = outcome.cut = true;
      return outcome;
    }
    e.length = m.length;
    AddField(e, "size", Dec(static_cast<int64_t>(m.length)));
    // This also keeps the loop moving: every minimum is at least 4, so a zero length can never
    // leave pos in place.
    if (m.length < m.minimum) {
      AddIssue(e, Severity::kError, e.offset,
               "record length " + Dec(static_cast<int64_t>(m.length)) + " is below the " + Dec(m.minimum) +
                   " bytes of its fixed part: the " + Dec(avail) + " bytes left of this record data are not decoded");
      out.push_back(std::move(placed));
      outcome.stopped = true;
      return outcome;
    }
    if (m.length % 4 != 0) {
      AddIssue(e, Severity::kError, e.offset,
               "record length " + Dec(static_cast<int64_t>(m.length)) + " is not a multiple of 4");
    }
    if (m.length > avail) {
      AddIssue(e, Severity::kError, e.offset,
               "record of " + Dec(static_cast<int64_t>(m.length)) + " bytes (" + Dec(avail) + " present) " +
                   std::string(cut_note));
      out.push_back(std::move(placed));
      outcome.stopped = outcome.cut = true;
      return outcome;
    }
    const size_t first = map.SegmentIndex(pos);
    // m.length is at least 4 and at most avail here, so pos + m.length - 1 lies inside the
    // sequence.
    const size_t last = map.SegmentIndex(pos + m.length - 1);
    e.blocks = static_cast<uint32_t>(last - first + 1);
    if (e.blocks > 1) AddField(e, "blocks", Dec(e.blocks));

    std::vector<Entry> children;
    RecordView view;
    view.p = seq + pos;
    view.size = static_cast<uint32_t>(m.length);
    view.seq_pos = pos;
    view.map = &map;
    view.entry = &e;
    view.children = &children;
    view.keeping = &keeping;
    // The lookup cannot fail here, since MeasureRecord already found this opcode.
    FindRecordKind(e.code)->decode(view);
    if (keeping.records) e.record.assign(seq + pos, seq + pos + m.length);
    const size_t tag = placed.tag;
    out.push_back(std::move(placed));
    // Subpath entries go right after their record, with its tag.
    for (Entry& c : children) out.push_back(PlacedEntry{tag, std::move(c)});
    pos += m.length;
  }
  return outcome;
}

// One segment maps sequence offsets to themselves. The outcome and the tags are dropped, and the
// default keeping is used.
std::vector<Entry> DecodeRecords(const uint8_t* seq, size_t n) {
  SequenceMap map;
  map.Add(0, n, 0);
  std::vector<PlacedEntry> placed;
  RecordKeeping keeping;
  DecodeRecordSequence(seq, n, map, "runs past the end of the record data", placed, keeping);
  std::vector<Entry> entries;
  entries.reserve(placed.size());
  for (PlacedEntry& p : placed) entries.push_back(std::move(p.entry));
  return entries;
}

}  // namespace tplxstream

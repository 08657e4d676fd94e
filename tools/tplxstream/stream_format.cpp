// Listing and summary of a decoded stream.
#include "stream_format.h"

#include <algorithm>
#include <string>

#include "field_text.h"
#include "le_bytes.h"
#include "record_sequence.h"

namespace tplxstream {

namespace {

// Raw-byte entries are printed 16 bytes per hex line, whatever their row_bytes holds.
constexpr uint32_t kHexBytesPerLine = 16;

// The final return covers a value outside the listed cases, so every listing line still starts
// with a tag.
const char* EntryTag(EntryKind k) {
  switch (k) {
    case EntryKind::kBlock: return "block";
    case EntryKind::kRaw: return "raw";
    case EntryKind::kPjlLine: return "pjl";
    case EntryKind::kJobName: return "jobname";
    case EntryKind::kDevmode: return "devmode";
    case EntryKind::kPrivateHeader: return "private";
    case EntryKind::kRecord: return "record";
    case EntryKind::kSubpath: return "subpath";
  }
  return "entry";
}

// Blocks and raw segments sit at the top level and subpaths two levels in. Every other kind (PJL
// lines, settings parts, records) sits one level under its block, and each level indents two
// spaces.
int EntryDepth(EntryKind k) {
  switch (k) {
    case EntryKind::kBlock:
    case EntryKind::kRaw: return 0;
    case EntryKind::kSubpath: return 2;
    default: return 1;
  }
}

void Indent(std::ostream& out, int depth) {
  for (int i = 0; i < depth; ++i) out << "  ";
}

void WriteIssue(std::ostream& out, const Issue& issue, int depth) {
  Indent(out, depth);
  // The message goes through QuoteBytes, so quotes or line ends in it cannot split the key=value
  // line.
  out << (issue.severity == Severity::kError ? "error" : "warning") << " offset=" << issue.offset
      << " message=" << QuoteBytes(reinterpret_cast<const uint8_t*>(issue.message.data()), issue.message.size())
      << '\n';
}

// Hex lines of data, row_bytes a line (at least one byte).
void WriteHexRows(std::ostream& out, const Entry& e, const char* tag, uint32_t row_bytes, int depth) {
  // Taking at least 1 keeps a zero row_bytes from looping forever. The last line takes the
  // remainder: 40 bytes at 16 a line print as 16, 16 and 8.
  const size_t step = std::max<uint32_t>(row_bytes, 1);
  for (size_t at = 0, i = 0; at < e.data.size(); at += step, ++i) {
    Indent(out, depth);
    out << tag << " index=" << i << " hex=" << HexBytes(e.data.data() + at, std::min(step, e.data.size() - at)) << '\n';
  }
}

void WriteSpans(std::ostream& out, const Entry& e, int depth) {
  // Spans of 12 bytes are read as three 32-bit values, and any other size as three 16-bit values
  // from the first six bytes. Only whole spans are printed, and a zero row_bytes prints none.
  const bool wide = e.row_bytes == 12;
  for (size_t at = 0, i = 0; at + e.row_bytes <= e.data.size() && e.row_bytes > 0; at += e.row_bytes, ++i) {
    const uint8_t* s = e.data.data() + at;
    int64_t y, left, right;
    if (wide) {
      y = GetI32(s, 0);
      left = GetI32(s, 4);
      right = GetI32(s, 8);
    } else {
      y = GetI16(s, 0);
      left = GetI16(s, 2);
      right = GetI16(s, 4);
    }
    Indent(out, depth);
    out << "span index=" << i << " y=" << y << " x=" << left << "-" << right << '\n';
  }
}

// A glyph's rows, # set and . clear; the decoder keeps no rows for a
// glyph past the listing's bound (kMostGlyphRowBytes), and the first such
// glyph says so.
void WriteGlyph(std::ostream& out, const Entry& e, int depth, bool* omitted_said) {
  // omitted_said is shared across the whole listing, so the note appears once, at the first glyph
  // without rows.
  if (e.data_omitted) {
    if (!*omitted_said) {
      Indent(out, depth);
      out << "bits omitted=\"glyph rows past " << kMostGlyphRowBytes
          << " bytes of listing: this and later glyphs are not drawn\"\n";
      *omitted_said = true;
    }
    return;
  }
  if (e.row_bytes == 0) return;
  // Only whole rows are drawn; a partial trailing row is skipped.
  for (size_t row = 0; (row + 1) * e.row_bytes <= e.data.size(); ++row) {
    const uint8_t* bits = e.data.data() + row * e.row_bytes;
    std::string line;
    // Pixel x is bit x%8 of byte x/8, most significant first: x=9 tests 0x40 of byte 1.
    for (uint32_t x = 0; x < e.row_pixels; ++x) line.push_back((bits[x / 8] & (0x80 >> (x % 8))) ? '#' : '.');
    Indent(out, depth);
    out << "bits row=" << row << " pixels=" << line << '\n';
  }
}

// Each kind prints only when its option is set. rows covers four kinds and glyphs covers bitmaps.
void WriteData(std::ostream& out, const Entry& e, const FormatOptions& options, int depth, bool* glyphs_omitted) {
  switch (e.data_kind) {
    case DataKind::kImageRows:
      if (options.rows) WriteHexRows(out, e, "row", e.row_bytes, depth);
      break;
    case DataKind::kPattern:
      if (options.rows) WriteHexRows(out, e, "pattern", e.row_bytes, depth);
      break;
    case DataKind::kSpans:
      if (options.rows) WriteSpans(out, e, depth);
      break;
    case DataKind::kRawBytes:
      if (options.rows) WriteHexRows(out, e, "bytes", kHexBytesPerLine, depth);
      break;
    case DataKind::kGlyphBitmap:
      if (options.glyphs) WriteGlyph(out, e, depth, glyphs_omitted);
      break;
    case DataKind::kNone: break;
  }
}

}  // namespace

// Each entry gets a tag line with its fields, then its data and findings one level deeper. The
// closing totals are the stored ones that CountIssues fills in.
void WriteListing(std::ostream& out, const DecodedStream& stream, const FormatOptions& options) {
  out << "stream size=" << stream.size << '\n';
  bool glyphs_omitted = false;
  for (const Entry& e : stream.entries) {
    const int depth = EntryDepth(e.kind);
    Indent(out, depth);
    out << EntryTag(e.kind) << " offset=" << e.offset;
    for (const Field& f : e.fields) out << ' ' << f.key << '=' << f.value;
    out << '\n';
    WriteData(out, e, options, depth + 1, &glyphs_omitted);
    for (const Issue& i : e.issues) WriteIssue(out, i, depth + 1);
  }
  out << "end errors=" << stream.errors << " warnings=" << stream.warnings << '\n';
}

void WriteSummary(std::ostream& out, const DecodedStream& stream) {
  uint64_t blocks = 0;
  uint64_t records = 0;
  // The block and record totals are the sums of the per-type and per-opcode counts.
  for (const auto& [type, count] : stream.block_counts) blocks += count;
  for (const auto& [op, count] : stream.record_counts) records += count;
  out << "stream size=" << stream.size << " blocks=" << blocks << " records=" << records
      << " raw=" << stream.raw_segments << " pages=" << stream.pages.size() << '\n';
  for (const auto& [type, count] : stream.block_counts) out << "block type=" << Hex(type, 2) << " count=" << count << '\n';
  for (const auto& [op, count] : stream.record_counts) {
    const char* name = RecordName(op);
    // An opcode that RecordName does not know, where it returns null, is shown as unknown.
    out << "record op=" << Hex(op, 2) << " name=" << (name == nullptr ? "unknown" : name) << " count=" << count << '\n';
  }
  for (size_t i = 0; i < stream.pages.size(); ++i) {
    const PageSummary& pg = stream.pages[i];
    // Pages are numbered from 1 in stream order.
    out << "page index=" << i + 1 << " offset=" << pg.offset << " bytes=" << pg.bytes
        << " record_bytes=" << pg.record_bytes << " records=" << pg.records << '\n';
  }
  for (const Entry& e : stream.entries) {
    // Findings are listed flat, at depth 0, in entry order.
    for (const Issue& i : e.issues) WriteIssue(out, i, 0);
  }
  out << "end errors=" << stream.errors << " warnings=" << stream.warnings << '\n';
}

}  // namespace tplxstream

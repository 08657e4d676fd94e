// What the inspector makes of a print stream: one entry per block, raw
// segment, PJL line, settings part, record and subpath, each a list of named
// fields with the findings (errors, warnings) that belong to it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tplxstream {

// Block types of the print stream.
constexpr uint8_t kBlockPageMark = 0xF0;
constexpr uint8_t kBlockPageEnd = 0xF1;
constexpr uint8_t kBlockJobStart = 0xF3;
constexpr uint8_t kBlockPageStart = 0xF4;
constexpr uint8_t kBlockRecords = 0xF5;
constexpr uint8_t kBlockSettings = 0xF7;
constexpr size_t kBlockHeaderSize = 8;

enum class Severity { kWarning, kError };

struct Issue {
  Severity severity;
  uint64_t offset;  // byte offset in the stream
  std::string message;
};

struct Field {
  std::string key;
  std::string value;
};

enum class EntryKind { kBlock, kRaw, kPjlLine, kJobName, kDevmode, kPrivateHeader, kRecord, kSubpath };

// Bulk content kept with an entry; printed only when asked for.
enum class DataKind { kNone, kImageRows, kPattern, kGlyphBitmap, kSpans, kRawBytes };

struct Entry {
  EntryKind kind = EntryKind::kBlock;
  uint64_t offset = 0;   // first byte of the block, segment, line or record
  uint8_t code = 0;      // block type or record opcode
  uint64_t length = 0;   // block payload, raw segment or record length in bytes
  uint32_t blocks = 1;   // records: the 0xF5 blocks the record's bytes lie in
  std::vector<Field> fields;
  std::vector<Issue> issues;
  DataKind data_kind = DataKind::kNone;
  std::vector<uint8_t> data;  // image rows, pattern bits, decoded glyph bitmap, span or raw bytes
  uint32_t row_bytes = 0;     // bytes of one row (one span) of data
  uint32_t row_pixels = 0;    // glyph bitmaps: pixels of one row
  bool data_omitted = false;  // glyph bitmaps: decoded and checked, but not kept (kMostGlyphRowBytes)
  // Records, when the decoding asked for them: the record's bytes in one
  // piece, also when they lie in several 0xF5 blocks (for the page
  // renderer, which reads the fields itself).
  std::vector<uint8_t> record;
};

// One page: from its 0xF4 block (or its first 0xF5 block when it has none)
// to its 0xF1 block.
struct PageSummary {
  uint64_t offset = 0;
  uint64_t bytes = 0;         // every byte of the page's blocks, headers included
  uint64_t record_bytes = 0;  // payload bytes of its 0xF5 blocks
  uint32_t records = 0;
};

struct DecodedStream {
  uint64_t size = 0;
  std::vector<Entry> entries;
  std::map<uint8_t, uint32_t> block_counts;
  std::map<uint8_t, uint32_t> record_counts;
  std::vector<PageSummary> pages;
  uint32_t raw_segments = 0;
  uint32_t errors = 0;
  uint32_t warnings = 0;
};

// The value of the entry's first field named key, or null when it has none.
// The pointer lives as long as the entry.
const std::string* FindField(const Entry& entry, std::string_view key);

// Appends a field; AddIssue appends a finding to the entry. The stream's
// error and warning totals are counted once decoding ends (CountIssues).
void AddField(Entry& entry, std::string key, std::string value);
void AddIssue(Entry& entry, Severity severity, uint64_t offset, std::string message);

// Sums the findings of every entry into the stream's totals.
void CountIssues(DecodedStream& stream);

}  // namespace tplxstream

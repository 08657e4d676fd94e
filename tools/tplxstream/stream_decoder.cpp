// Print stream decoder. The stream is a chain of blocks {type, three
// reserved bytes, 32-bit length, payload}; the payloads of consecutive 0xF5
// blocks form one record sequence. Bytes where no block header stands were
// written without one (pass-through) and are shown as raw segments.
#include "stream_decoder.h"

#include <cstring>
#include <string>
#include <vector>

#include "field_text.h"
#include "le_bytes.h"
#include "pjl_text.h"
#include "record_sequence.h"
#include "settings_block.h"

namespace tplxstream {

namespace {

// Both lengths leave out the string's terminating zero: 20 bytes of prefix and 3 bytes of end.
constexpr char kJobNamePrefix[] = "@PJL SET JOBNAME = \"";
constexpr size_t kJobNamePrefixSize = sizeof kJobNamePrefix - 1;
constexpr char kJobNameEnd[] = "\"\r\n";
constexpr size_t kJobNameEndSize = sizeof kJobNameEnd - 1;
// Raw segments are listed 16 bytes per row.
constexpr uint32_t kRawRowBytes = 16;

// Only these six types count as block headers in IsBlockAt; any other type is taken as a block
// only under the stricter test in Run.
bool IsKnownBlockType(uint8_t t) {
  return t == kBlockPageMark || t == kBlockPageEnd || t == kBlockJobStart || t == kBlockPageStart ||
         t == kBlockRecords || t == kBlockSettings;
}

const char* BlockName(uint8_t t) {
  switch (t) {
    case kBlockPageMark: return "page-mark";
    case kBlockPageEnd: return "page-end";
    case kBlockJobStart: return "job-start";
    case kBlockPageStart: return "page-start";
    case kBlockRecords: return "records";
    case kBlockSettings: return "settings";
    default: return "unknown";
  }
}

// Reads bytes 1 to 3 after the type, so the caller must have 4 bytes at pos.
bool ReservedZero(const uint8_t* p, size_t pos) { return p[pos + 1] == 0 && p[pos + 2] == 0 && p[pos + 3] == 0; }

// Header position plus header plus stated payload, in 64 bits, so a large stated length cannot
// wrap size_t.
uint64_t BlockEnd(const uint8_t* p, size_t pos) { return pos + kBlockHeaderSize + static_cast<uint64_t>(GetU32(p, pos + 4)); }

// A header that raw-segment detection trusts: known type, zero reserved
// bytes, a payload within the stream.
bool IsStrictBlockAt(const uint8_t* p, size_t n, size_t pos) { return IsBlockAt(p, n, pos) && ReservedZero(p, pos); }

// A block pending in the current run of 0xF5 blocks.
struct RunBlock {
  size_t offset = 0;
  // stated and present differ only when the stream ends inside the block.
  uint64_t stated = 0;   // payload length in the header
  uint64_t present = 0;  // payload bytes in the stream
};

// The page being walked: from its 0xF4 block, or its first 0xF5 block, to
// its 0xF1 block.
struct PageState {
  bool open = false;
  PageSummary summary;
  // Opcodes of the page's first and last records, which ClosePage checks against 0x60 and 0x61.
  uint8_t first_op = 0;
  uint8_t last_op = 0;
};

// Walks the stream once from offset 0, appending entries to out_ in stream order, with pages and
// counts beside them.
class StreamWalker {
 public:
  StreamWalker(const uint8_t* p, size_t n, const DecodeOptions& options) : p_(p), n_(n), options_(options) {
    out_.size = n;
    keeping_.records = options.keep_records;
  }

  DecodedStream Run();

 private:
  // The returned reference holds only until the next Push, since push_back may move the vector's
  // storage.
  Entry& Push(Entry e) {
    out_.entries.push_back(std::move(e));
    return out_.entries.back();
  }
  Entry BlockEntry(size_t pos, uint8_t type, uint64_t stated, const char* name);
  void TakeBlock(size_t pos, uint64_t present);
  void TakeText(const uint8_t* text, size_t size, size_t offset);
  void TakeJobStart(size_t pos, uint64_t present);
  void FlushRun(const std::string& cut_note);
  void OpenPage(size_t offset);
  void ClosePage(Entry& at, uint64_t end_offset);
  void AddPageBytes(uint64_t bytes) {
    if (page_.open) page_.summary.bytes += bytes;
  }

  const uint8_t* p_;
  size_t n_;
  DecodeOptions options_;
  DecodedStream out_;
  std::vector<RunBlock> run_;
  PageState page_;
  RecordKeeping keeping_;
};

// Every block header goes through here, so block_counts counts each type, unknown ones included.
Entry StreamWalker::BlockEntry(size_t pos, uint8_t type, uint64_t stated, const char* name) {
  Entry e;
  e.kind = EntryKind::kBlock;
  e.offset = pos;
  e.code = type;
  e.length = stated;
  AddField(e, "type", Hex(type, 2));
  AddField(e, "name", name);
  AddField(e, "length", Dec(static_cast<int64_t>(stated)));
  if (!ReservedZero(p_, pos)) {
    AddIssue(e, Severity::kWarning, pos + 1, "non-zero reserved bytes in the block header");
  }
  ++out_.block_counts[type];
  return e;
}

void StreamWalker::TakeText(const uint8_t* text, size_t size, size_t offset) {
  for (const PjlLine& line : SplitPjlLines(text, size)) {
    Entry e;
    e.kind = EntryKind::kPjlLine;
    e.offset = offset + line.offset;
    // PJL secrets are masked unless show_secrets is set.
    const std::string shown = options_.show_secrets ? line.text : MaskPjlSecrets(line.text);
    AddField(e, "text", QuoteBytes(reinterpret_cast<const uint8_t*>(shown.data()), shown.size()));
    AddField(e, "end", line.end);
    Push(std::move(e));
  }
}

// A 0xF3 block holds the job-start text, or the job-name line alone.
void StreamWalker::TakeJobStart(size_t pos, uint64_t present) {
  const uint8_t* text = p_ + pos + kBlockHeaderSize;
  const size_t size = static_cast<size_t>(present);
  // A job-name block starts with the prefix, ends with quote, CR, LF, and has no other LF. The
  // memchr skips the last byte so that the final LF is allowed.
  const bool job_name = size >= kJobNamePrefixSize + kJobNameEndSize &&
                        std::memcmp(text, kJobNamePrefix, kJobNamePrefixSize) == 0 &&
                        std::memcmp(text + size - kJobNameEndSize, kJobNameEnd, kJobNameEndSize) == 0 &&
                        std::memchr(text, '\n', size - 1) == nullptr;
  Entry block = BlockEntry(pos, kBlockJobStart, GetU32(p_, pos + 4), job_name ? "job-name" : "job-start");
  Push(std::move(block));
  if (!job_name) {
    TakeText(text, size, pos + kBlockHeaderSize);
    return;
  }
  Entry e;
  e.kind = EntryKind::kJobName;
  e.offset = pos + kBlockHeaderSize;
  // The name is the bytes between the prefix and the end. Example: a 24-byte block gives a 1-byte
  // name.
  AddField(e, "name", QuoteBytes(text + kJobNamePrefixSize, size - kJobNamePrefixSize - kJobNameEndSize));
  AddField(e, "end", "CRLF");
  Push(std::move(e));
}

void StreamWalker::OpenPage(size_t offset) {
  // Resets the whole page state, summary included, so no counts carry over from the previous page.
  page_ = PageState{};
  page_.open = true;
  page_.summary.offset = offset;
}

// Ends the page: the checks of its first and last record go to entry at.
void StreamWalker::ClosePage(Entry& at, uint64_t end_offset) {
  if (!page_.open) return;
  // A page with no records fails both checks.
  if (page_.summary.records == 0 || page_.first_op != kOpPageStart) {
    AddIssue(at, Severity::kWarning, page_.summary.offset,
             "page at offset " + Dec(static_cast<int64_t>(page_.summary.offset)) + " does not open with record 0x60");
  }
  if (page_.summary.records == 0 || page_.last_op != kOpPageEnd) {
    AddIssue(at, Severity::kWarning, end_offset,
             "page at offset " + Dec(static_cast<int64_t>(page_.summary.offset)) + " does not close with record 0x61");
  }
  out_.pages.push_back(page_.summary);
  page_.open = false;
}

// Decodes the pending run of 0xF5 blocks: each block's entry followed by
// the records that start in it.
void StreamWalker::FlushRun(const std::string& cut_note) {
  if (run_.empty()) return;
  // Records outside any page open one at the run's first block.
  if (!page_.open) OpenPage(run_.front().offset);
  SequenceMap map;
  std::vector<uint8_t> seq;
  uint64_t total = 0;
  // The payloads are joined into one sequence so a record may span blocks. Each segment's tag is
  // its block's index in the run.
  for (const RunBlock& b : run_) total += b.present;
  seq.reserve(static_cast<size_t>(total));
  for (size_t i = 0; i < run_.size(); ++i) {
    const RunBlock& b = run_[i];
    const uint8_t* payload = p_ + b.offset + kBlockHeaderSize;
    seq.insert(seq.end(), payload, payload + b.present);
    map.Add(b.offset + kBlockHeaderSize, b.present, i);
  }
  std::vector<PlacedEntry> placed;
  DecodeRecordSequence(seq.data(), seq.size(), map, cut_note, placed, keeping_);

  // next walks the placed entries in order. Each record is pushed right after the entry of the
  // block where it starts.
  size_t next = 0;
  for (size_t i = 0; i < run_.size(); ++i) {
    const RunBlock& b = run_[i];
    Entry block = BlockEntry(b.offset, kBlockRecords, b.stated, BlockName(kBlockRecords));
    if (b.present < b.stated) {
      AddIssue(block, Severity::kError, b.offset,
               "block of " + Dec(static_cast<int64_t>(b.stated)) + " bytes runs past the end of the stream (" +
                   Dec(static_cast<int64_t>(b.present)) + " present)");
    }
    Push(std::move(block));
    // The page is open here because of the check above.
    page_.summary.bytes += kBlockHeaderSize + b.present;
    page_.summary.record_bytes += b.present;
    for (; next < placed.size() && placed[next].tag == i; ++next) {
      Entry& e = placed[next].entry;
      // Only record entries count toward the page's records and opcodes; subpath entries are
      // pushed but not counted.
      if (e.kind == EntryKind::kRecord) {
        ++out_.record_counts[e.code];
        // A page may span several runs, so the first opcode is set only when the page has no
        // records yet.
        if (page_.summary.records == 0) page_.first_op = e.code;
        page_.last_op = e.code;
        ++page_.summary.records;
      }
      Push(std::move(e));
    }
  }
  run_.clear();
}

// Takes the block at pos (valid header; present payload bytes, fewer than
// stated when the stream ends inside it).
void StreamWalker::TakeBlock(size_t pos, uint64_t present) {
  const uint8_t type = p_[pos];
  const uint64_t stated = GetU32(p_, pos + 4);
  // A 0xF5 block only joins the pending run; its entries are made when a later block, raw segment
  // or stream end flushes the run.
  if (type == kBlockRecords) {
    run_.push_back(RunBlock{pos, stated, present});
    return;
  }
  const std::string where = " at offset " + Dec(static_cast<int64_t>(pos));
  // The run is flushed before this block's entry, so its records come first. A 0xF1 block gets the
  // note naming its page; any other type gets one naming the block's type.
  FlushRun(type == kBlockPageEnd ? "runs past its page's 0xF1 block" + where
                                 : "is cut by the " + Hex(type, 2) + " block" + where);
  const uint8_t* payload = p_ + pos + kBlockHeaderSize;
  if (type == kBlockPageStart) {
    // A 0xF4 block while a page is open closes that page, with the warning on the last entry
    // pushed.
    if (page_.open && !out_.entries.empty()) {
      Entry& last = out_.entries.back();
      AddIssue(last, Severity::kWarning, pos,
               "page at offset " + Dec(static_cast<int64_t>(page_.summary.offset)) + " ends without a 0xF1 block");
      ClosePage(last, pos);
    }
    OpenPage(pos);
  }
  // A 0xF1 block with no open page opens one at itself, so it is still closed as a page and warned
  // about as one without records.
  if (type == kBlockPageEnd && !page_.open) OpenPage(pos);
  // Added after the page is opened, so a 0xF4 or 0xF1 block's own bytes count toward its page.
  AddPageBytes(kBlockHeaderSize + present);

  // The block is found again by index because the text and settings entries pushed after it may
  // move the vector's storage.
  const size_t block_index = out_.entries.size();
  if (type == kBlockJobStart) {
    TakeJobStart(pos, present);
  } else {
    Entry block = BlockEntry(pos, type, stated, BlockName(type));
    if (type == kBlockPageMark && stated != 0) {
      AddIssue(block, Severity::kWarning, pos + 4, "0xF0 block of " + Dec(static_cast<int64_t>(stated)) + " bytes, not 0");
    }
    Push(std::move(block));
    if (type == kBlockPageStart || type == kBlockPageEnd) {
      TakeText(payload, static_cast<size_t>(present), pos + kBlockHeaderSize);
    } else if (type == kBlockSettings) {
      DecodeSettingsBlock(payload, static_cast<size_t>(present), pos + kBlockHeaderSize, out_.entries);
    }
  }
  Entry& block = out_.entries[block_index];
  if (present < stated) {
    AddIssue(block, Severity::kError, pos,
             "block of " + Dec(static_cast<int64_t>(stated)) + " bytes runs past the end of the stream (" +
                 Dec(static_cast<int64_t>(present)) + " present)");
  }
  // The page's first and last record checks are attached to the 0xF1 block's entry.
  if (type == kBlockPageEnd) ClosePage(block, pos);
}

DecodedStream StreamWalker::Run() {
  size_t pos = 0;
  while (pos < n_) {
    // A known type whose payload fits. The reserved bytes are not required to be zero here;
    // BlockEntry only warns about them.
    if (IsBlockAt(p_, n_, pos)) {
      TakeBlock(pos, GetU32(p_, pos + 4));
      pos = static_cast<size_t>(BlockEnd(p_, pos));
      continue;
    }
    const size_t left = n_ - pos;
    const uint8_t type = p_[pos];
    const bool header_whole = left >= kBlockHeaderSize;
    const bool reserved_zero = header_whole ? ReservedZero(p_, pos) : false;
    // An unknown type is taken as a block only when its reserved bytes are zero, its payload fits,
    // and it is followed by the stream end or by a strict block.
    if (header_whole && reserved_zero && !IsKnownBlockType(type) && BlockEnd(p_, pos) <= n_ &&
        (BlockEnd(p_, pos) == n_ || IsStrictBlockAt(p_, n_, static_cast<size_t>(BlockEnd(p_, pos))))) {
      // A well-formed header in the chain whose type is none of ours.
      FlushRun("is cut by a block of unknown type at offset " + Dec(static_cast<int64_t>(pos)));
      Entry block = BlockEntry(pos, type, GetU32(p_, pos + 4), BlockName(type));
      AddIssue(block, Severity::kError, pos, "unknown block type " + Hex(type, 2));
      AddPageBytes(BlockEnd(p_, pos) - pos);
      Push(std::move(block));
      pos = static_cast<size_t>(BlockEnd(p_, pos));
      continue;
    }
    // Reached only when IsBlockAt failed with a whole header and a known type, so the payload runs
    // past the end; only the bytes left are present.
    if (header_whole && reserved_zero && IsKnownBlockType(type)) {
      // The stream ends inside this block.
      TakeBlock(pos, left - kBlockHeaderSize);
      pos = n_;
      continue;
    }
    // Fewer than 8 bytes left, a known type, and whichever of bytes 1 to 3 are present all zero.
    // Example: the last 3 bytes F5 00 00 make a cut header.
    bool header_cut = !header_whole && IsKnownBlockType(type);
    for (size_t k = 1; header_cut && k < left && k < 4; ++k) header_cut = p_[pos + k] == 0;
    if (header_cut) {
      FlushRun("is cut by the end of the stream");
      Entry block;
      block.kind = EntryKind::kBlock;
      block.offset = pos;
      block.code = type;
      AddField(block, "type", Hex(type, 2));
      AddField(block, "name", BlockName(type));
      AddIssue(block, Severity::kError, pos, "block header cut after " + Dec(static_cast<int64_t>(left)) + " bytes");
      Push(std::move(block));
      pos = n_;
      continue;
    }
    // The raw segment runs up to the next chained strict block, or to the end of the stream.
    const size_t end = FindRawSegmentEnd(p_, n_, pos);
    FlushRun("is cut by a raw segment at offset " + Dec(static_cast<int64_t>(pos)));
    Entry raw;
    raw.kind = EntryKind::kRaw;
    raw.offset = pos;
    raw.length = end - pos;
    AddField(raw, "length", Dec(static_cast<int64_t>(end - pos)));
    AddField(raw, "crc32", Hex(Crc32(p_ + pos, end - pos), 8));
    raw.data_kind = DataKind::kRawBytes;
    raw.row_bytes = kRawRowBytes;
    raw.data.assign(p_ + pos, p_ + end);
    AddPageBytes(end - pos);
    ++out_.raw_segments;
    Push(std::move(raw));
    pos = end;
  }
  // A run still pending at the end gets the note for records past the end of the stream.
  FlushRun("runs past the end of the stream");
  if (page_.open && !out_.entries.empty()) {
    Entry& last = out_.entries.back();
    AddIssue(last, Severity::kWarning, n_, "the stream ends inside a page (no 0xF1 block)");
    ClosePage(last, n_);
  }
  // Issues are counted last, after every entry and page is final.
  CountIssues(out_);
  return std::move(out_);
}

}  // namespace

bool IsBlockAt(const uint8_t* p, size_t n, size_t pos) {
  // pos <= n is tested first, so n - pos cannot wrap.
  return pos <= n && n - pos >= kBlockHeaderSize && IsKnownBlockType(p[pos]) && BlockEnd(p, pos) <= n;
}

size_t FindRawSegmentEnd(const uint8_t* p, size_t n, size_t pos) {
  // The search starts after pos, so a raw segment is at least 1 byte long.
  for (size_t q = pos + 1; q < n; ++q) {
    if (!IsStrictBlockAt(p, n, q)) continue;
    const uint64_t end = BlockEnd(p, q);
    // A candidate counts only if its end is the stream's end or another strict block. A lone byte
    // pattern that looks like a header does not end the segment.
    if (end == n || IsStrictBlockAt(p, n, static_cast<size_t>(end))) return q;
  }
  return n;
}

DecodedStream DecodeStream(const uint8_t* p, size_t n, const DecodeOptions& options) {
  StreamWalker walker(p, n, options);
  return walker.Run();
}

}  // namespace tplxstream

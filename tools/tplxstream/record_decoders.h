// The field decoders of the records, one per opcode (or per family), called
// by the record walk through its opcode table with the whole record in one
// piece of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record_sequence.h"
#include "stream_model.h"

namespace tplxstream {

// One record under decoding: its bytes, where they lie in the stream, the
// entry that receives its fields and findings, and the entries that follow
// it (subpaths).
struct RecordView {
  const uint8_t* p = nullptr;
  uint32_t size = 0;
  uint64_t seq_pos = 0;
  const SequenceMap* map = nullptr;
  Entry* entry = nullptr;
  std::vector<Entry>* children = nullptr;
  RecordKeeping* keeping = nullptr;  // what the walk keeps of this stream's records

  // Stream offset of byte k of the record.
  uint64_t At(size_t k) const { return map->ToStream(seq_pos + k); }
  void Warn(size_t k, std::string message) const { AddIssue(*entry, Severity::kWarning, At(k), std::move(message)); }
  void Error(size_t k, std::string message) const { AddIssue(*entry, Severity::kError, At(k), std::move(message)); }
  void Field(std::string key, std::string value) const { AddField(*entry, std::move(key), std::move(value)); }
  // Warns about the first non-zero byte of [from, to) of a byte range that
  // must be zero (reserved bytes, padding); what names it.
  void Zero(size_t from, size_t to, const char* what) const;
};

// Rounds n up to a multiple of 4.
inline uint64_t Round4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// Decodes a path body (the subpaths from byte from to the record's end)
// into subpath entries and checks stated_words, the body's word count as
// the record gives it (one word more than the body with several subpaths).
// Sets *has_bezier and *subpaths.
void DecodePathBody(const RecordView& r, size_t from, uint32_t stated_words, bool* has_bezier, uint32_t* subpaths);

// The decoders of the record set, one per opcode or family: each writes the
// fields of its record into r's entry, with its findings and bulk data.
void DecodeRectangle(const RecordView& r);
void DecodePath(const RecordView& r);
void DecodeClipSpans(const RecordView& r);
void DecodeImage(const RecordView& r);
void DecodeColour(const RecordView& r);
void DecodeRop(const RecordView& r);
void DecodeBackgroundMode(const RecordView& r);
void DecodeLineWidth(const RecordView& r);
void DecodeLineStylePhase(const RecordView& r);
void DecodeLineEndCap(const RecordView& r);
void DecodeLineJoin(const RecordView& r);
void DecodeClipReset(const RecordView& r);
void DecodeBrush(const RecordView& r);
void DecodeFont(const RecordView& r);
void DecodeTextBox(const RecordView& r);
void DecodeCharacterCodes(const RecordView& r);
void DecodeGlyphBitmapRecord(const RecordView& r);
void DecodeGlyphDownload(const RecordView& r);
void DecodeGlyphRun(const RecordView& r);
void DecodeDownloadFont(const RecordView& r);
void DecodePageStart(const RecordView& r);
void DecodePageEnd(const RecordView& r);

}  // namespace tplxstream

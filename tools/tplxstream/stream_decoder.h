// The print stream decoder: blocks and their framing, raw pass-through
// segments, PJL lines, the settings block, the record sequences of the
// 0xF5 blocks and the checks of pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stream_model.h"

namespace tplxstream {

struct DecodeOptions {
  bool show_secrets = false;  // PJL values of PASSWORD and PASSCODE keys in the clear
  bool keep_records = false;  // each whole record's bytes kept in its entry (Entry::record)
};

// Decodes n bytes of a print stream. Every finding carries its stream
// offset; the stream's totals count them. Never fails: whatever cannot be
// decoded is reported and shown as it stands.
DecodedStream DecodeStream(const uint8_t* p, size_t n, const DecodeOptions& options);

// Whether a valid block header stands at pos: a known block type and a
// length that stays within the n bytes (reserved bytes not looked at).
bool IsBlockAt(const uint8_t* p, size_t n, size_t pos);

// The end of a raw segment that starts at pos: the first later offset from
// which either two valid block headers with zero reserved bytes follow one
// another, or one such block ends the stream; n when there is none.
size_t FindRawSegmentEnd(const uint8_t* p, size_t n, size_t pos);

}  // namespace tplxstream

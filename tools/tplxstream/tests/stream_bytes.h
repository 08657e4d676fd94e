// Hand-written fixtures for the decoder's tests: a little-endian byte
// builder and the block framing, so that each test spells out its stream
// field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "record_sequence.h"
#include "stream_model.h"

namespace tplxtest {

class Bytes {
 public:
  Bytes& U8(uint32_t v) {
    b_.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes& Text(std::string_view s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Zeros(size_t n) {
    b_.insert(b_.end(), n, 0);
    return *this;
  }
  Bytes& Append(const std::vector<uint8_t>& v) {
    b_.insert(b_.end(), v.begin(), v.end());
    return *this;
  }
  // Four signed coordinates: left, top, right, bottom.
  Bytes& Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return I32(l).I32(t).I32(r).I32(b); }
  size_t size() const { return b_.size(); }
  const std::vector<uint8_t>& bytes() const { return b_; }
  operator const std::vector<uint8_t>&() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// A block: type, three zero bytes, 32-bit length, payload.
inline std::vector<uint8_t> Block(uint8_t type, const std::vector<uint8_t>& payload) {
  Bytes b;
  b.U8(type).Zeros(3).U32(static_cast<uint32_t>(payload.size())).Append(payload);
  return b.bytes();
}

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The value of a field of the entry, "<absent>" when it has none.
inline std::string FieldOf(const tplxstream::Entry& e, std::string_view key) {
  const std::string* v = tplxstream::FindField(e, key);
  return v == nullptr ? "<absent>" : *v;
}

// The messages of the entry's findings of one severity, joined by " | ".
inline std::string IssuesOf(const tplxstream::Entry& e, tplxstream::Severity s) {
  std::string out;
  for (const auto& i : e.issues) {
    if (i.severity != s) continue;
    if (!out.empty()) out += " | ";
    out += i.message;
  }
  return out;
}

// The first entry that the records decode to (a failure when none).
inline tplxstream::Entry DecodeOne(const std::vector<uint8_t>& record) {
  std::vector<tplxstream::Entry> entries = tplxstream::DecodeRecords(record.data(), record.size());
  EXPECT_FALSE(entries.empty());
  return entries.empty() ? tplxstream::Entry{} : entries.front();
}

// Page start and page end records, for streams whose pages are not the point.
inline std::vector<uint8_t> PageStartRecord() {
  Bytes b;
  b.U8(0x60).Zeros(3).U32(4960).U32(7016).U16(600).U16(600);
  return b.bytes();
}
inline std::vector<uint8_t> PageEndRecord() {
  Bytes b;
  b.U8(0x61).Zeros(3);
  return b.bytes();
}

}  // namespace tplxtest

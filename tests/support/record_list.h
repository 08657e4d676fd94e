// The records a hand-made PDEV sent since its last flush, each as its
// bytes, read back through the inspector's decoder (which must find no
// fault in them), and their opcodes as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gr64/device/record_stream.h"
#include "support/record_capture.h"

namespace records {

using Bytes = std::vector<BYTE>;

inline std::vector<Bytes> SentRecords(StreamPdev& p) {
  p.capture().bytes.clear();
  EXPECT_EQ(FlushRecordStream(p.stream()), 1);
  const Bytes& all = p.capture().bytes;
  tplxstream::DecodedStream decoded = Decode(all);
  EXPECT_EQ(RecordIssues(decoded), 0u);
  std::vector<Bytes> out;
  for (const tplxstream::Entry* e : Records(decoded)) {
    out.emplace_back(all.begin() + static_cast<long>(e->offset),
                     all.begin() + static_cast<long>(e->offset + e->length));
  }
  return out;
}

inline std::string Opcodes(const std::vector<Bytes>& list) {
  std::string codes;
  for (const Bytes& r : list) {
    char code[4];
    std::snprintf(code, sizeof code, "%02x", r.empty() ? 0 : r[0]);
    if (!codes.empty()) codes += ' ';
    codes += code;
  }
  return codes;
}

inline uint32_t U32At(const Bytes& r, size_t offset) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && offset + i < r.size(); ++i) v |= uint32_t{r[offset + i]} << (8 * i);
  return v;
}

}  // namespace records

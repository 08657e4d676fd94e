// The glyph code. Code table: each token form (literal, run, zero skips
// with one and two extension bytes, a run length with an extension, the
// literal that stops before three equal bytes and a zero, trailing zeros
// dropped) by hand; an all-zero bitmap and a code that does not fit the
// output are sent raw. A random bitmap round-trips through the inspector's
// decoder. A 1,200 x 1,200 bitmap whose code is over 65,535 bytes yet
// shorter than its rows keeps its true length, and its record decodes to
// the same bitmap.
#include "gr64/text/glyph_compress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "glyph_code.h"
#include "gr64/text/glyph_records.h"
#include "support/record_capture.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Code(const Bytes& source, uint32_t outSize) {
  Bytes out(outSize);
  const int64_t n = CompressGlyphBits(source.data(), static_cast<uint32_t>(source.size()), out.data(), outSize);
  if (n < 0) return {0xEE};  // does not fit
  out.resize(static_cast<size_t>(n));
  return out;
}

Bytes Repeat(BYTE b, size_t n) { return Bytes(n, b); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(GlyphCode, Tokens) {
  struct Case {
    const char* name;
    Bytes source;
    Bytes code;
  };
  const Case cases[] = {
      {"literal, run, zeros before a run, literal",
       {0x01, 0x02, 0x02, 0x02, 0x00, 0x00, 0x03, 0x03, 0x03, 0x03, 0x03, 0x04},
       {0x00, 0x01, 0x81, 0x02, 0x93, 0x03, 0x00, 0x04}},
      {"fifteen zeros: one extension byte of 0", Join({Repeat(0, 15), {0x05}}), {0x78, 0x00, 0x05}},
      {"270 zeros: extension 255 then 0", Join({Repeat(0, 270), {0x05}}), {0x78, 0xFF, 0x00, 0x05}},
      {"ten equal bytes: length code 7 and 1", Repeat(0x09, 10), {0x87, 0x01, 0x09}},
      {"two equal bytes stay literal", {0x05, 0x05}, {0x01, 0x05, 0x05}},
      {"a literal takes three equal bytes at the end", {0x01, 0x02, 0x02, 0x02}, {0x03, 0x01, 0x02, 0x02, 0x02}},
      {"a literal stops before four equal bytes", {0x01, 0x02, 0x02, 0x02, 0x02}, {0x00, 0x01, 0x82, 0x02}},
      {"trailing zeros are not written", {0x00, 0x07, 0x00, 0x00, 0x00}, {0x08, 0x07}},
      {"all zeros give nothing", Repeat(0, 12), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Code(c.source, static_cast<uint32_t>(2 * c.source.size() + 8)), c.code);
  }
}

TEST(GlyphCode, WhatCannotBeCodedIsSentRaw) {
  // A literal of 8 bytes needs a header and its data: 9 bytes.
  const Bytes literal = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(Code(literal, 8), Bytes{0xEE});
  Bytes out(8);
  EXPECT_EQ(CompressGlyphBitmap(nullptr, literal.data(), out.data(), 8, 1, 8), 0u) << "does not fit: raw";
  const Bytes zeros(8, 0);
  EXPECT_EQ(CompressGlyphBitmap(nullptr, zeros.data(), out.data(), 8, 2, 4), 0u) << "empty: raw";
  const Bytes run(8, 0xFF);
  EXPECT_EQ(CompressGlyphBitmap(nullptr, run.data(), out.data(), 8, 2, 4), 2u) << "86 FF";
}

TEST(GlyphCode, ARandomBitmapRoundTrips) {
  std::mt19937 random(47);
  for (int round = 0; round < 20; ++round) {
    // Sparse bytes with runs, as glyph rows are.
    Bytes bitmap(37 * 11);
    for (size_t i = 0; i < bitmap.size(); ++i) {
      const uint32_t r = random() % 8;
      bitmap[i] = r < 4 ? 0 : r < 6 ? 0xFF : static_cast<BYTE>(random());
    }
    Bytes out((bitmap.size() + 3) & ~size_t{3});
    const uint32_t n =
        CompressGlyphBitmap(nullptr, bitmap.data(), out.data(), static_cast<uint32_t>(out.size()), 11, 37);
    Bytes decoded(bitmap.size());
    std::string error;
    if (n == 0) continue;  // sent raw
    ASSERT_TRUE(tplxstream::DecodeGlyphCode(out.data(), n, decoded.data(), decoded.size(), &error)) << error;
    EXPECT_EQ(decoded, bitmap) << "round " << round;
  }
}

TEST(GlyphCode, ALargeGlyphKeepsItsTrueLength) {
  // 1,200 x 1,200 pixels, 150 bytes a row: rows of "01 02 00 00" code to
  // three bytes for every four, 135,000 bytes of 180,000.
  constexpr uint32_t kRowBytes = 150;
  constexpr uint32_t kRows = 1200;
  Bytes bitmap(size_t{kRowBytes} * kRows);
  for (size_t i = 0; i < bitmap.size(); i += 4) {
    bitmap[i] = 0x01;
    bitmap[i + 1] = 0x02;
  }
  Bytes out(bitmap.size());
  const uint32_t n =
      CompressGlyphBitmap(nullptr, bitmap.data(), out.data(), static_cast<uint32_t>(out.size()), kRows, kRowBytes);
  EXPECT_EQ(n, 135000u);

  records::StreamPdev p;
  GlyphPlacement place{{10, 20, 1210, 1220}, {10, 0}, {10, 20}, 1200, 1200, 'W'};
  ASSERT_NE(
      EmitGlyphBitmapRecord(p.stream(), kRecordGlyphBitmap, kGlyphFlagCharacters, &place, out.data(), n, kGlyphCoded),
      nullptr);
  ASSERT_EQ(FlushRecordStream(p.stream()), 1);
  tplxstream::DecodedStream decoded = records::Decode(p.capture().bytes);
  EXPECT_EQ(records::RecordIssues(decoded), 0u);
  std::vector<const tplxstream::Entry*> sent = records::Records(decoded);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(*tplxstream::FindField(*sent[0], "data_length"), "135000");
  EXPECT_EQ(sent[0]->length, 64u + 135000u);
  EXPECT_EQ(sent[0]->data, bitmap);
}

}  // namespace

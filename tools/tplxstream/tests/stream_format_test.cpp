// Listing and summary:
// - The sample stream's listing (with rows and glyphs) and its summary
//   equal the checked-in golden files, line for line: the output format is
//   what golden files of other tests will hold, so a change to it shows here
//   first. TPLXSTREAM_UPDATE_GOLDEN=1 rewrites the files for review.
// - Bulk data stays out of the listing unless asked for; a glyph is drawn
//   row by row from its decoded bitmap; the glyph rows of a listing stop at
//   their bound, with one line saying so, also for many narrow glyphs, and
//   the decoder holds no more of their bitmaps than the rows listed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "record_sequence.h"
#include "sample_stream.h"
#include "stream_bytes.h"
#include "stream_decoder.h"
#include "stream_format.h"

namespace {

using namespace tplxstream;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void CompareWithGolden(const std::string& text, const std::string& name) {
  const std::string path = std::string(TPLXSTREAM_TEST_DIR) + "/golden/" + name;
  const char* update = std::getenv("TPLXSTREAM_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    GTEST_SKIP() << "rewrote " << path;
  }
  const std::string golden = ReadFile(path);
  ASSERT_FALSE(golden.empty()) << "missing golden file " << path;
  std::istringstream want(golden), got(text);
  std::string w, g;
  for (int line = 1; std::getline(want, w); ++line) {
    ASSERT_TRUE(std::getline(got, g)) << name << ": output ends before line " << line;
    ASSERT_EQ(g, w) << name << ": line " << line;
  }
  EXPECT_FALSE(std::getline(got, g)) << name << ": output goes on past the golden file: " << g;
}

TEST(StreamFormat, SampleListingEqualsGolden) {
  const std::vector<uint8_t> s = tplxtest::SampleStream();
  const DecodedStream d = DecodeStream(s.data(), s.size(), DecodeOptions{});
  std::ostringstream out;
  FormatOptions options;
  options.rows = true;
  options.glyphs = true;
  WriteListing(out, d, options);
  CompareWithGolden(out.str(), "sample_listing.txt");
}

TEST(StreamFormat, SampleSummaryEqualsGolden) {
  const std::vector<uint8_t> s = tplxtest::SampleStream();
  const DecodedStream d = DecodeStream(s.data(), s.size(), DecodeOptions{});
  std::ostringstream out;
  WriteSummary(out, d);
  CompareWithGolden(out.str(), "sample_summary.txt");
}

TEST(StreamFormat, BulkDataOnlyOnRequest) {
  const std::vector<uint8_t> s = tplxtest::SampleStream();
  const DecodedStream d = DecodeStream(s.data(), s.size(), DecodeOptions{});
  std::ostringstream plain;
  WriteListing(plain, d, FormatOptions{});
  EXPECT_EQ(plain.str().find(" row index="), std::string::npos);
  EXPECT_EQ(plain.str().find("bits row="), std::string::npos);

  std::ostringstream glyphs;
  FormatOptions options;
  options.glyphs = true;
  WriteListing(glyphs, d, options);
  EXPECT_NE(glyphs.str().find("    bits row=0 pixels=########\n    bits row=1 pixels=...##...\n"), std::string::npos);
  EXPECT_EQ(glyphs.str().find(" row index="), std::string::npos);
}

// Glyph records each within the decoder's bound that together would list
// tens of megabytes (and, from a few bytes of glyph code each, hold
// gigabytes): the decoder keeps the bitmaps whose rows stay within the
// listing's bound and drops the rest, the rows stop there, one line says
// so, and every record is still listed with its checksum.
TEST(StreamFormat, GlyphRowsStopAtTheirBound) {
  struct Case {
    const char* name;
    uint32_t width;
    uint32_t height;
    int glyphs;
  } cases[] = {
      {"wide glyphs", 1024, 1024, 20},   // 21.6 MB of rows
      {"narrow glyphs", 1, 65536, 200},  // 1-pixel rows, most of each line its frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Glyph-download records whose glyph code (literal tokens of one byte)
    // decodes to the bitmap's first bytes, 1,024 times smaller than it.
    const uint32_t bitmap = (c.width + 7) / 8 * c.height;
    const uint32_t code = bitmap / 1024;
    tplxtest::Bytes seq;
    seq.Append(tplxtest::PageStartRecord());
    for (int n = 0; n < c.glyphs; ++n) {
      seq.U8(0x54).U8(0).U8(0x08).U8(0).U32(28 + code).U32(code).U32(c.width).U32(c.height).U32(0);
      seq.U16(static_cast<uint32_t>(n)).U8(2).U8(0);
      for (uint32_t k = 0; k < code; k += 2) seq.U8(0x00).U8(0xA5);
    }
    seq.Append(tplxtest::PageEndRecord());
    const std::vector<uint8_t> stream =
        tplxtest::Join({tplxtest::Block(0xF4, {}), tplxtest::Block(0xF5, seq), tplxtest::Block(0xF1, {})});
    const DecodedStream d = DecodeStream(stream.data(), stream.size(), DecodeOptions{});
    EXPECT_EQ(d.errors, 0u);
    uint64_t listed = 0;
    int checked = 0, dropped = 0;
    for (const Entry& e : d.entries) {
      if (FindField(e, "bitmap_crc32") == nullptr) continue;
      ++checked;
      dropped += e.data_omitted;
      EXPECT_EQ(e.data.empty(), e.data_omitted);
      listed += e.data.size() / e.row_bytes * (e.row_pixels + kGlyphRowFrame);
    }
    EXPECT_EQ(checked, c.glyphs) << "every glyph decoded and checked";
    EXPECT_GT(dropped, c.glyphs / 2);
    EXPECT_LE(listed, kMostGlyphRowBytes) << "the rows of the bitmaps held";
    std::ostringstream out;
    FormatOptions options;
    options.glyphs = true;
    WriteListing(out, d, options);
    const std::string text = out.str();
    EXPECT_LT(text.size(), 9'000'000u);
    EXPECT_NE(text.find("bits row=0 pixels="), std::string::npos);
    const size_t omitted = text.find("bits omitted=");
    ASSERT_NE(omitted, std::string::npos);
    EXPECT_EQ(text.find("bits omitted=", omitted + 1), std::string::npos) << "said once";
    EXPECT_EQ(text.find("bits row=", omitted), std::string::npos) << "no rows after it";
    size_t records = 0;
    for (size_t at = text.find("name=glyph-download"); at != std::string::npos;
         at = text.find("name=glyph-download", at + 1)) {
      ++records;
    }
    EXPECT_EQ(records, static_cast<size_t>(c.glyphs));
  }
}

}  // namespace

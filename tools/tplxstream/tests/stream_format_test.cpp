// Listing and summary:
// - The sample stream's listing (with rows and glyphs) and its summary
//   equal the checked-in golden files, line for line: the output format is
//   what golden files of other tests will hold, so a change to it shows here
//   first. TPLXSTREAM_UPDATE_GOLDEN=1 rewrites the files for review.
// - Bulk data stays out of the listing unless asked for; a glyph is drawn
//   row by row from its decoded bitmap; the glyph rows of a listing stop at
//   their bound, with one line saying so, also for many narrow glyphs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "sample_stream.h"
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

// Glyphs each within the decoder's bound that together would list tens of
// megabytes: the rows stop at the listing's bound, one line says so, and
// the records are still listed.
TEST(StreamFormat, GlyphRowsStopAtTheirBound) {
  struct Case {
    const char* name;
    uint32_t row_pixels;
    uint32_t rows;
    int glyphs;
  } cases[] = {
      {"wide glyphs", 1024, 1024, 20},  // 21.6 MB of rows
      {"narrow glyphs", 1, 65536, 200},  // 1-pixel rows, most of each line its frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedStream d;
    for (int n = 0; n < c.glyphs; ++n) {
      Entry e;
      e.kind = EntryKind::kRecord;
      e.data_kind = DataKind::kGlyphBitmap;
      e.row_pixels = c.row_pixels;
      e.row_bytes = (c.row_pixels + 7) / 8;
      e.data.assign(size_t{e.row_bytes} * c.rows, 0xA5);
      d.entries.push_back(std::move(e));
    }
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
    size_t records = 0;
    for (size_t at = text.find("record offset="); at != std::string::npos; at = text.find("record offset=", at + 1)) {
      ++records;
    }
    EXPECT_EQ(records, static_cast<size_t>(c.glyphs));
  }
}

}  // namespace

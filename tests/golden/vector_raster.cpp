// Vector and raster printing checked against each other. Each golden
// document that can print both ways is printed once with vector records
// and once in raster mode (item 174 on: the engine draws each band and the
// driver sends it as an image); the page renderer draws both streams, and
// the pictures must agree pixel for pixel, except for pixels of an edge
// that lies a little apart in the two (the rasteriser's rounding of a
// coordinate that the records carry in another form) and for the
// differences each document names with their reason.
//
// Tolerance: a differing pixel is "far" when the other picture has its
// colour nowhere within kReach pixels; a page passes when its far pixels
// outside the stated areas are at most kFarShare of the pixels inked in
// either picture. Correct pairs show none on most pages; the share leaves
// room for the rounding of glyph positions on a rotated baseline, which
// the records carry as cell corners and the engine as baseline points. On a failure the two pictures and their
// difference (differing pixels orange, far ones red) are written to
// vector_raster_failures/ in the build folder and named in the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output_module.h"
#include "page_render.h"
#include "picture_compare.h"
#include "png_file.h"
#include "print_script.h"
#include "script_player.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "stream_decoder.h"
#include "support/sample_printer.h"
#include "win/windows.h"

namespace {

constexpr int kReach = 2;
constexpr double kFarShare = 0.002;
constexpr uint16_t kRasterItem = 174;

// A part of a page where the two ways differ by design, and why.
struct Stated {
  int page;
  RECTL area;
  const char* reason;
};

struct Document {
  const char* name;
  const char* script;
  const char* codePage;
  int pages;  // pages compared (the first ones)
  std::vector<Stated> stated;
};

const char kPatterns[] =
    "the device paints brushes as 32 x 32 patterns: hatches enlarged four times and 8 x 8 patterns doubled, "
    "while the engine paints them at their own size";
const char kStyles[] =
    "the engine draws styled pens solid in raster mode; the records carry the style mask, drawn as dashes";
const char kOutlines[] =
    "the synthetic font's outline (its cell's frame with a square per set bit) fills as a solid cell with "
    "holes, where the engine draws the glyph's bitmap (a one-pixel frame and the bits)";
const char kBlackWhiteMixes[] =
    "the device sends mix R2_BLACK as ROP 0xFF and R2_WHITE as 0x00, the printer's own convention for these "
    "two mixes, which the page pictures draw by the ROP truth tables (BLACKNESS white, WHITENESS black)";
const char kMaskedStretch[] =
    "a stretch with a mask goes out with rop4 0xCCAA (source where the mask is 0), while the engine's stretch "
    "copies the source where the mask is 1";

const Document kDocuments[] = {
    {"vector", "vector.script", "1252", 2,
     {{1, {90, 1150, 2010, 1810}, kStyles}, {1, {100, 5400, 3600, 5800}, kPatterns},
      {1, {3700, 5400, 4500, 5800}, kPatterns}, {1, {1900, 3000, 3600, 3400}, kBlackWhiteMixes}}},
    {"images", "images.script", "1252", 2, {{1, {300, 900, 428, 1028}, kMaskedStretch}}},
    {"text", "text.script", "1252", 2, {{1, {180, 1340, 1000, 2020}, kOutlines}}},
    {"text_glyphs", "text_glyphs.script", "932", 2, {}},
    {"raster_colour", "raster_colour.script", "1252", 1, {}},
};

void PrintTo(const Document& doc, std::ostream* out) { *out << doc.name; }

constexpr char16_t kPrinterName[] = u"TPLX Golden";
constexpr char16_t kDriverName[] = u"ZANTO Aurel C2110 TPLX";

// The whole file in one read: a raster job is hundreds of megabytes, which
// a character-by-character copy takes most of the test's time over.
std::vector<uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

class VectorAndRaster : public ::testing::TestWithParam<Document> {
 protected:
  // The world of the golden documents: fixed machine, user, code page and
  // clock, the sample data file with the built DLLs, one printer.
  void SetUp() override {
    standin::SetProfileValue("computer", "GOLDEN-PC");
    standin::SetProfileValue("acp", GetParam().codePage);
    standin::SetProfileValue("lcid", "1033");
    standin::SetProfileValue("utc_offset", "0");
    standin::SetCurrentUser("golden", false);
    std::u16string folder = standin::DriverFolder();
    std::string bin = TPLX_BIN_DIR;
    HANDLE printer = sampleprinter::InstallSamplePrinter(kPrinterName, kDriverName);
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
    ASSERT_TRUE(standin::InstallModule(bin + "/ZTAEE100.DLL", folder + u"ZTAEE100.DLL"));
    ASSERT_TRUE(standin::InstallModule(bin + "/ZTAEC124.DLL", folder + u"ZTAEC124.DLL"));
  }

  // Prints the script and draws its first pages.
  void PrintAndDraw(const tplxprint::Script& script, int pages, std::vector<tplxrender::RenderedPage>* out) {
    tplxprint::PlayOptions options;
    options.printer = kPrinterName;
    tplxprint::PlayResult result;
    std::string error;
    ASSERT_TRUE(tplxprint::PlayScript(script, options, &result, &error)) << error;
    std::vector<uint8_t> stream = ReadHostFile(standin::HostPathOf(outputmodule::JobFilePath(result.jobId)));
    ASSERT_FALSE(stream.empty());
    tplxstream::DecodeOptions decode;
    decode.keep_records = true;
    tplxstream::DecodedStream decoded = tplxstream::DecodeStream(stream.data(), stream.size(), decode);
    ASSERT_EQ(decoded.errors, 0u);
    // A raster page is some 100 MB of band images: only the records' own
    // bytes are kept for drawing.
    std::vector<uint8_t>().swap(stream);
    for (tplxstream::Entry& e : decoded.entries) std::vector<uint8_t>().swap(e.data);
    tplxrender::RenderOutcome outcome = tplxrender::RenderStream(decoded, [&](tplxrender::RenderedPage& page) {
      out->push_back(std::move(page));
      return static_cast<int>(out->size()) < pages;
    });
    EXPECT_FALSE(outcome.damaged) << outcome.damage;
    for (const auto& [what, count] : outcome.undrawn) ADD_FAILURE() << "not drawn: " << count << " x " << what;
  }

  standin::TempWorld world_;
};

TEST_P(VectorAndRaster, PagesDrawTheSame) {
  const Document& doc = GetParam();
  tplxprint::Script script;
  std::string error;
  ASSERT_TRUE(tplxprint::LoadScript(std::string(TPLX_SOURCE_DIR) + "/tests/golden/" + doc.script, &script, &error))
      << error;
  tplxprint::Script vector = script;
  tplxprint::Script raster = script;
  auto& items = vector.items;
  items.erase(std::remove_if(items.begin(), items.end(),
                             [](const tplxprint::ItemSetting& s) { return s.id == kRasterItem; }),
              items.end());
  tplxprint::ItemSetting on;
  on.id = kRasterItem;
  on.value = 1;
  raster.items.push_back(on);
  // The sample is a colour machine, so the raster bands keep their colours
  // as the vector records do.

  std::vector<tplxrender::RenderedPage> vectorPages, rasterPages;
  ASSERT_NO_FATAL_FAILURE(PrintAndDraw(vector, doc.pages, &vectorPages));
  ASSERT_NO_FATAL_FAILURE(PrintAndDraw(raster, doc.pages, &rasterPages));
  ASSERT_EQ(vectorPages.size(), rasterPages.size());
  ASSERT_EQ(static_cast<int>(vectorPages.size()), doc.pages);
  for (size_t i = 0; i < vectorPages.size(); ++i) {
    tplxrender::Picture& v = vectorPages[i].picture;
    tplxrender::Picture& r = rasterPages[i].picture;
    // The stated areas (in the printable area, which lies at the page's
    // offset on its sheet) are taken out of the comparison: white in both.
    tplxrender::Picture& vc = v;
    tplxrender::Picture& rc = r;
    const int32_t dx = vectorPages[i].sheet_left, dy = vectorPages[i].sheet_top;
    for (const Stated& st : doc.stated) {
      if (st.page != static_cast<int>(i + 1)) continue;
      for (int32_t y = std::max(0, st.area.top + dy); y < std::min(v.height, st.area.bottom + dy); ++y) {
        for (int32_t x = std::max(0, st.area.left + dx); x < std::min(v.width, st.area.right + dx); ++x) {
          if (y >= r.height || x >= r.width) continue;
          vc.pixels[static_cast<size_t>(y) * v.width + x] = 0xFFFFFF;
          rc.pixels[static_cast<size_t>(y) * r.width + x] = 0xFFFFFF;
        }
      }
    }
    tplxrender::PictureDifference d = tplxrender::ComparePictures(vc, rc, kReach);
    ASSERT_TRUE(d.same_size) << "page " << i + 1 << ": " << v.width << "x" << v.height << " in vector mode, "
                             << r.width << "x" << r.height << " in raster mode";
    const double share = d.inked == 0 ? 0 : double(d.far) / double(d.inked);
    std::cout << "[ " << doc.name << " page " << i + 1 << " ] inked " << d.inked << ", differing " << d.differing
              << ", far " << d.far << " (" << share * 100 << "% of the inked)\n";
    if (share <= kFarShare) continue;
    std::string folder = std::string(TPLX_BIN_DIR) + "/../vector_raster_failures";
    std::filesystem::create_directories(folder);
    std::string stem = folder + "/" + doc.name + "-page-" + std::to_string(i + 1);
    tplxrender::Picture difference;
    tplxrender::ComparePictures(vc, rc, kReach, &difference);
    tplxrender::WritePng(stem + "-vector.png", vc, &error);
    tplxrender::WritePng(stem + "-raster.png", rc, &error);
    tplxrender::WritePng(stem + "-difference.png", difference, &error);
    ADD_FAILURE() << doc.name << " page " << i + 1 << ": " << d.far << " pixels differ beyond an edge ("
                  << share * 100 << "% of the " << d.inked << " inked outside the stated areas, " << kFarShare * 100
                  << "% allowed); see " << stem << "-{vector,raster,difference}.png";
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, VectorAndRaster, ::testing::ValuesIn(kDocuments),
                         [](const ::testing::TestParamInfo<Document>& info) { return info.param.name; });

}  // namespace

// The page renderer on hand-written streams: what a page must show, pixel
// by pixel, for fills, the raster operation, clips, brushes, paths, images
// and text; a damaged stream; a page past the bound of a page's picture,
// at its own resolution or at a --dpi, beside the largest real sheets at
// 2,400 dpi; a page near its work drawn at every --dpi; hostile records
// stopped by the work; a long job drawn whole; and the PNG files it
// writes. A page drawn band by band is the page drawn whole, and a large
// page made into a small picture takes the memory of a band and the
// picture, not of the page (the test program counts what operator new
// holds).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "page_files.h"
#include "page_render.h"
#include "png_file.h"
#include "standin/faces.h"
#include "stream_bytes.h"
#include "stream_decoder.h"

// The bytes operator new holds now and at most since the last reset, for
// the memory test.
std::atomic<int64_t> g_heap_now{0};
std::atomic<int64_t> g_heap_peak{0};

void* CountedNew(size_t n) {
  void* p = std::malloc(n != 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  const int64_t now = g_heap_now += static_cast<int64_t>(malloc_usable_size(p));
  for (int64_t peak = g_heap_peak.load(); now > peak && !g_heap_peak.compare_exchange_weak(peak, now);) {
  }
  return p;
}
void CountedDelete(void* p) {
  if (p == nullptr) return;
  g_heap_now -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

void* operator new(size_t n) { return CountedNew(n); }
void* operator new[](size_t n) { return CountedNew(n); }
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, size_t) noexcept { CountedDelete(p); }

namespace {

using tplxtest::Block;
using tplxtest::Bytes;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 120;

// ---- Records, each with its fields as the driver writes them.
std::vector<uint8_t> PageStart(int32_t w = kWidth, int32_t h = kHeight, uint16_t dpi = 100) {
  return Bytes().U8(0x60).Zeros(3).U32(w).U32(h).U16(dpi).U16(dpi);
}
std::vector<uint8_t> PageEnd() { return Bytes().U8(0x61).Zeros(3); }
// Colour record: foreground, with a background when given (opaque).
std::vector<uint8_t> Colour(uint32_t fg, int64_t bg = -1) {
  Bytes b;
  b.U8(0x30).U8(bg < 0 ? 8 : 12).U8(bg < 0 ? 0x01 : 0x09).U8(0);
  b.U8(fg >> 16).U8(fg >> 8).U8(fg);
  if (bg >= 0) b.U8(bg >> 16).U8(bg >> 8).U8(bg).Zeros(2);
  else b.Zeros(1);
  return b;
}
std::vector<uint8_t> Rop(uint8_t rop3) { return Bytes().U8(0x31).U8(rop3).Zeros(2); }
std::vector<uint8_t> Background(bool opaque) { return Bytes().U8(0x32).U8(opaque ? 2 : 1).Zeros(2); }
std::vector<uint8_t> SolidBrush() { return Bytes().U8(0x40).U8(0).U8(0).U8(1).U16(0).Zeros(2); }
// A monochrome 32 x 32 pattern whose rows are all `row` (4 bytes, high bit left).
std::vector<uint8_t> PatternBrush(uint32_t row) {
  Bytes b;
  b.U8(0x40).U8(0x80).U8(32).U8(1).U16(128);
  for (int i = 0; i < 32; ++i) b.U8(row >> 24).U8(row >> 16).U8(row >> 8).U8(row);
  return b.Zeros(2);
}
std::vector<uint8_t> Fill(int32_t l, int32_t t, int32_t r, int32_t bt) {
  return Bytes().U8(0x10).U8(0).U8(1).U8(0).U32(40).Rect(l, t, r, bt).Rect(l, t, r, bt);
}
std::vector<uint8_t> ClipRect(int32_t l, int32_t t, int32_t r, int32_t bt) {
  return Bytes().U8(0x10).U8(0).U8(5).U8(0).U32(24).Rect(l, t, r, bt);
}
std::vector<uint8_t> ClipReset() { return Bytes().U8(0x37).Zeros(3); }
std::vector<uint8_t> LineWidth(uint16_t width, uint32_t mask = 0xFFFFFFFF, uint8_t unit = 1) {
  return Bytes().U8(0x33).U8(unit).U16(width).U32(mask);
}
// A path of one subpath of lines through whole-pixel points.
std::vector<uint8_t> Path(uint8_t mode, bool closed, const std::vector<std::pair<int, int>>& points) {
  Bytes body;
  body.U32(static_cast<uint32_t>(points.size() - 1)).I32(points[0].first * 16).I32(points[0].second * 16);
  for (size_t i = 1; i < points.size(); ++i) body.U32(0).I32(points[i].first * 16).I32(points[i].second * 16);
  Bytes b;
  b.U8(0x12).U8(0).U8(mode | (closed ? 0x08 : 0)).U8(0).U32(static_cast<uint32_t>(28 + body.size()));
  b.Rect(0, 0, 0, 0).U32(static_cast<uint32_t>(body.size() / 4)).Append(body);
  return b;
}
// A 24-bit image of 2 x 2 pixels (top-left, top-right, bottom-left,
// bottom-right) stretched onto a rectangle.
std::vector<uint8_t> Image2x2(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int32_t x, int32_t y, int32_t w,
                              int32_t h) {
  Bytes b;
  b.U8(0x20).U8(0).U8(0x24).U8(0).U32(56 + 16).Rect(x, y, x + w, y + h).I32(0).I32(0).U32(2).U32(2);
  b.I32(x).I32(y).I32(w).I32(h);
  for (uint32_t c : {tl, tr}) b.U8(c).U8(c >> 8).U8(c >> 16);
  b.Zeros(2);
  for (uint32_t c : {bl, br}) b.U8(c).U8(c >> 8).U8(c >> 16);
  return b.Zeros(2);
}
std::vector<uint8_t> Font(const std::string& face, uint16_t em, uint16_t em_width = 0) {
  const size_t n = (face.size() + 1 + 1) & ~size_t{1};
  const uint16_t size = static_cast<uint16_t>((28 + n) & ~size_t{3});
  Bytes b;
  b.U8(0x50).U8(0).U8(0).U8(0x22).U16(0x08).U16(400).U16(0).U16(em_width != 0 ? em_width : em / 2).U16(em).U16(size).Zeros(4).U16(0).U16('?');
  b.Text(face).Zeros(size - 24 - face.size());
  return b;
}
std::vector<uint8_t> TextBox(int32_t l, int32_t t, int32_t r, int32_t bt, uint16_t code) {
  return Bytes().U8(0x51).Zeros(3).U32(36).Rect(l, t, r, bt).I32(l).I32(t).U16(code).Zeros(2);
}
std::vector<uint8_t> DownloadFont(uint32_t id) {
  const std::string face = "Standin Sans";
  Bytes b;
  b.U8(0x56).U8(0).U8(0x22).U8(0).U16(0x2000).U16(400).U16(0).U16(12).U16(24).U16(48).Zeros(4).U16(0).U16('?');
  b.U32(id).U32(0).Text(face).Zeros(48 - 32 - face.size());
  return b;
}
// A raw 8 x 2 glyph: the top row all set, the bottom row only the left pixel.
std::vector<uint8_t> GlyphDownload(uint16_t code) {
  return Bytes().U8(0x54).U8(0).U8(8).U8(0).U32(28 + 4).U32(2).U32(8).U32(2).U32(0).U16(code).U8(0).U8(0)
      .U8(0xFF).U8(0x80).Zeros(2);
}
std::vector<uint8_t> GlyphRun(int32_t x, int32_t y, const std::vector<std::tuple<int16_t, int16_t, uint16_t>>& glyphs) {
  Bytes b;
  const uint32_t used = 36 + 6 * static_cast<uint32_t>(glyphs.size());
  b.U8(0x55).U8(0).U8(8).U8(0).U32((used + 3) & ~3u).Rect(0, 0, 0, 0).I32(x).I32(y);
  b.U16(static_cast<uint32_t>(glyphs.size())).Zeros(2);
  for (const auto& [dx, dy, code] : glyphs) b.U16(static_cast<uint16_t>(dx)).U16(static_cast<uint16_t>(dy)).U16(code);
  return b.Zeros(((used + 3) & ~3u) - used);
}

// One page: its records in one 0xF5 block between page-start and page-end blocks.
std::vector<uint8_t> PageBlocks(const std::vector<std::vector<uint8_t>>& records, int32_t w = kWidth,
                                int32_t h = kHeight) {
  Bytes seq;
  seq.Append(PageStart(w, h));
  for (const auto& r : records) seq.Append(r);
  seq.Append(PageEnd());
  return tplxtest::Join({Block(0xF4, {}), Block(0xF5, seq), Block(0xF1, {})});
}

std::vector<tplxrender::RenderedPage> Render(const std::vector<uint8_t>& stream,
                                             tplxrender::RenderOutcome* outcome = nullptr,
                                             const tplxrender::RenderOptions& render = {}) {
  tplxstream::DecodeOptions options;
  options.keep_records = true;
  const tplxstream::DecodedStream decoded = tplxstream::DecodeStream(stream.data(), stream.size(), options);
  std::vector<tplxrender::RenderedPage> pages;
  tplxrender::RenderOutcome o = tplxrender::RenderStream(decoded, render, [&](tplxrender::RenderedPage& p) {
    pages.push_back(std::move(p));
    return true;
  });
  if (outcome != nullptr) *outcome = o;
  return pages;
}

tplxrender::Picture RenderPage(const std::vector<std::vector<uint8_t>>& records) {
  tplxrender::RenderOutcome outcome;
  std::vector<tplxrender::RenderedPage> pages = Render(PageBlocks(records), &outcome);
  EXPECT_TRUE(outcome.undrawn.empty()) << outcome.undrawn.begin()->first;
  EXPECT_FALSE(outcome.damaged) << outcome.damage;
  if (pages.size() != 1) {
    ADD_FAILURE() << pages.size() << " pages";
    return {};
  }
  EXPECT_EQ(pages[0].picture.width, kWidth);
  return pages[0].picture;
}

struct Probe {
  int32_t x, y;
  uint32_t colour;
};

void ExpectPixels(const tplxrender::Picture& p, const std::vector<Probe>& probes) {
  for (const Probe& probe : probes) {
    ASSERT_LT(probe.x, p.width);
    ASSERT_LT(probe.y, p.height);
    EXPECT_EQ(p.At(probe.x, probe.y), probe.colour) << "pixel " << probe.x << "," << probe.y;
  }
}

TEST(PageRender, FillsPaintTheirRectangleInTheColourOnly) {
  tplxrender::Picture p = RenderPage({SolidBrush(), Background(true), Rop(0xCC), Colour(kRed, kWhite),
                                      Fill(10, 10, 50, 40)});
  // Right and bottom edges are exclusive.
  ExpectPixels(p, {{10, 10, kRed}, {49, 39, kRed}, {50, 20, kWhite}, {20, 40, kWhite}, {9, 10, kWhite}});
}

TEST(PageRender, RasterOperationsCombineWithThePage) {
  struct Case {
    const char* name;
    uint8_t rop3;
    uint32_t over_black;  // what a red paint leaves on a black pixel
  };
  const Case cases[] = {
      {"copy", 0xCC, kRed},           {"xor", 0x66, kRed},           {"and", 0x88, 0x000000},
      {"destination invert", 0x55, kWhite}, {"all bits clear: black", 0x00, 0x000000},
      {"all bits set: white", 0xFF, kWhite}, {"leave", 0xAA, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tplxrender::Picture p = RenderPage({SolidBrush(), Colour(0x000000), Rop(0xCC), Fill(0, 0, 100, 100),
                                        Colour(kRed), Rop(c.rop3), Fill(20, 20, 60, 60)});
    ExpectPixels(p, {{30, 30, c.over_black}, {10, 10, 0x000000}});
  }
}

TEST(PageRender, ClipsHoldUntilResetOrReplaced) {
  tplxrender::Picture p = RenderPage({SolidBrush(), Colour(kBlue), ClipRect(100, 10, 150, 40), Fill(90, 0, 160, 50),
                                      ClipReset(), Colour(kGreen), Fill(0, 100, 10, 110),
                                      // a clip path: a triangle
                                      Path(5, true, {{20, 50}, {80, 50}, {20, 90}}), Colour(kRed), Fill(0, 40, 100, 100)});
  ExpectPixels(p, {{100, 10, kBlue}, {149, 39, kBlue}, {95, 20, kWhite}, {155, 20, kWhite}, {120, 45, kWhite},
                   {5, 105, kGreen}, {25, 55, kRed}, {70, 80, kWhite}, {10, 60, kWhite}});
}

TEST(PageRender, MonochromePatternsPaintTheirBitsAndTheBackgroundWhenOpaque) {
  // Bits of the pattern: the left half of each 32-pixel row set.
  const uint32_t half = 0xFFFF0000;
  tplxrender::Picture opaque = RenderPage({Background(true), Colour(kRed, kBlue), PatternBrush(half),
                                           Fill(0, 0, 64, 10)});
  ExpectPixels(opaque, {{0, 0, kRed}, {15, 5, kRed}, {16, 5, kBlue}, {31, 5, kBlue}, {32, 5, kRed}, {48, 9, kBlue}});
  tplxrender::Picture transparent =
      RenderPage({SolidBrush(), Colour(kGreen), Fill(0, 0, 64, 10), Background(false), Colour(kRed),
                  PatternBrush(half), Fill(0, 0, 64, 10)});
  ExpectPixels(transparent, {{15, 5, kRed}, {16, 5, kGreen}});
}

TEST(PageRender, PathsFillByTheirRuleAndStrokeWithTheLineAttributes) {
  // A five-pointed star: its centre is outside under the alternate rule
  // and inside under the winding rule.
  const std::vector<std::pair<int, int>> star = {{50, 10}, {74, 90}, {10, 40}, {90, 40}, {26, 90}};
  tplxrender::Picture p = RenderPage({SolidBrush(), Colour(kRed), Path(1, true, star)});
  ExpectPixels(p, {{50, 52, kWhite}, {50, 20, kRed}});
  p = RenderPage({SolidBrush(), Colour(kRed), Path(2, true, star)});
  ExpectPixels(p, {{50, 52, kRed}, {50, 20, kRed}, {5, 5, kWhite}});
  // A 9-pixel wide horizontal stroke with butt ends, and a dashed one.
  p = RenderPage({Colour(kBlue), LineWidth(9), Bytes().U8(0x35).U8(1).Zeros(2), Path(0, false, {{20, 30}, {120, 30}}),
                  LineWidth(1, 0xFFFF0000, 1), Path(0, false, {{20, 80}, {120, 80}})});
  ExpectPixels(p, {{20, 26, kBlue}, {119, 33, kBlue}, {70, 24, kWhite}, {70, 36, kWhite}, {15, 30, kWhite},
                   {125, 30, kWhite}, {25, 80, kBlue}, {45, 80, kWhite}, {55, 80, kBlue}});
}

TEST(PageRender, ImagesStretchOntoTheirDestination) {
  tplxrender::Picture p = RenderPage({Rop(0xCC), Image2x2(kRed, kGreen, kBlue, 0x000000, 100, 20, 40, 60)});
  ExpectPixels(p, {{100, 20, kRed}, {119, 49, kRed}, {120, 20, kGreen}, {139, 79, 0x000000}, {100, 79, kBlue},
                   {99, 20, kWhite}, {140, 20, kWhite}});
}

TEST(PageRender, TextOfAKnownFaceDrawsGlyphsAndOfAnUnknownFaceFrames) {
  // The synthetic glyph of a code is its cell with a frame; code 0xFFFF
  // fills the whole cell.
  tplxrender::Picture p = RenderPage({Colour(kRed), Font("Standin Sans", 40), TextBox(10, 10, 30, 50, 0xFFFF),
                                      Font("Missing Face", 40), TextBox(100, 10, 120, 50, 'A')});
  ExpectPixels(p, {{10, 10, kRed}, {15, 20, kRed}, {100, 10, kRed}, {119, 49, kRed}, {110, 30, kWhite}});
}

// Character codes (0x52) at a cell's top-left, one advance a character.
std::vector<uint8_t> Codes(int32_t x, int32_t y, const std::vector<std::pair<int16_t, uint16_t>>& chars) {
  Bytes b;
  const uint32_t used = 36 + 4 * static_cast<uint32_t>(chars.size());
  b.U8(0x52).U8(0).U8(0x80).U8(0).U32((used + 3) & ~3u).Rect(0, 0, 0, 0).I32(x).I32(y);
  b.U16(static_cast<uint16_t>(chars.size())).Zeros(2);
  for (const auto& [advance, code] : chars) b.U16(static_cast<uint16_t>(advance));
  for (const auto& [advance, code] : chars) b.U16(code);
  return b.Zeros(((used + 3) & ~3u) - used);
}

// The ink of a picture (pixels that are not white) within its bounding
// box, one bool a pixel.
struct InkBox {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<bool> ink;
  bool operator==(const InkBox&) const = default;
};
InkBox InkOf(const std::vector<bool>& on, int32_t width, int32_t height) {
  int32_t left = width, top = height, right = 0, bottom = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (!on[static_cast<size_t>(y) * width + x]) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
  }
  InkBox box;
  if (right <= left) return box;
  box.width = right - left;
  box.height = bottom - top;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) box.ink.push_back(on[static_cast<size_t>(y) * width + x]);
  }
  return box;
}

TEST(PageRender, TextOfTheRealFaceIsFreeTypesRendering) {
  // "Hello" in DejaVu Sans at an em of 48 pixels, as the rendering DLL
  // sends it: the font by name, then the codes with the engine's advances
  // (FreeType's unhinted advances rounded to the pixel). FreeType's own
  // one-bit rendering of the string, each glyph at its pen, is the ink
  // the page must show.
  constexpr uint16_t kEm = 48;
  const std::u16string text = u"Hello";
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, standin::RealFaceFile(), 0, &face), 0);
  ASSERT_EQ(FT_Set_Char_Size(face, kEm * 64, kEm * 64, 72, 72), 0);
  std::vector<bool> expected(static_cast<size_t>(kWidth) * kHeight, false);
  std::vector<std::pair<int16_t, uint16_t>> chars;
  const int32_t left = 10, baseline = 80;
  int32_t pen = left;
  for (char16_t c : text) {
    ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0);
    const FT_Bitmap& b = face->glyph->bitmap;
    for (unsigned y = 0; y < b.rows; ++y) {
      for (unsigned x = 0; x < b.width; ++x) {
        if (!(b.buffer[y * b.pitch + x / 8] & (0x80 >> (x % 8)))) continue;
        expected[static_cast<size_t>(baseline - face->glyph->bitmap_top + static_cast<int>(y)) * kWidth + pen +
                 face->glyph->bitmap_left + x] = true;
      }
    }
    const auto advance = static_cast<int16_t>(std::lround(face->glyph->linearHoriAdvance / 65536.0));
    chars.emplace_back(advance, c);
    pen += advance;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  standin::RealFaceMetrics metrics;
  ASSERT_TRUE(standin::RealFaceMetricsIn(1000, &metrics));
  const auto ascent = static_cast<int32_t>(std::lround(metrics.ascender * kEm / 1000.0));

  tplxrender::Picture p = RenderPage({Colour(kBlue), Font("DejaVu Sans", kEm, kEm), Codes(left, baseline - ascent, chars)});
  std::vector<bool> drawn(p.pixels.size());
  for (size_t i = 0; i < drawn.size(); ++i) drawn[i] = p.pixels[i] != kWhite;
  const InkBox want = InkOf(expected, kWidth, kHeight);
  const InkBox got = InkOf(drawn, p.width, p.height);
  ASSERT_GT(want.width, 80) << "five letters at 48 pixels";
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  EXPECT_TRUE(got == want) << "the page's ink differs from FreeType's";
  EXPECT_EQ(p.At(pen + 5, baseline - 10), kWhite);
}

TEST(PageRender, DownloadedGlyphsArePlacedByTheirRun) {
  tplxrender::Picture p = RenderPage({Colour(kBlue), DownloadFont(7), GlyphDownload('a'),
                                      GlyphRun(20, 30, {{0, 0, 'a'}, {10, 5, 'a'}})});
  ExpectPixels(p, {{20, 30, kBlue}, {27, 30, kBlue}, {20, 31, kBlue}, {21, 31, kWhite}, {30, 35, kBlue},
                   {30, 36, kBlue}, {31, 36, kWhite}, {28, 30, kWhite}});
}

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(PageRender, APageIsDrawnOnItsSheetAndAGreyscaleJobInGrey) {
  // Letter at 100 dots an inch is 850 x 1100; the printable area of 830 x
  // 1080 lies 10 pixels in from each edge. A red square at the printable
  // area's corner lands at (10, 10) of the sheet, in grey.
  struct Case {
    const char* name;
    std::string job;
    std::string page;
    int32_t printable_width, printable_height;
    int32_t width, height, left, top;
    bool grey;
  } cases[] = {
      {"letter in grey", "@PJL SET RENDERMODE = GRAYSCALE \r\n", "@PJL SET PAPER = LETTER \r\n", 830, 1080, 850, 1100,
       10, 10, true},
      {"letter in colour", "@PJL SET RENDERMODE = COLOR \r\n", "@PJL SET PAPER = LETTER \r\n", 830, 1080, 850, 1100,
       10, 10, false},
      {"landscape letter", "", "@PJL SET PAPER = LETTER \r\n@PJL SET ORIENTATION = LANDSCAPE \r\n", 1080, 830, 1100,
       850, 10, 10, false},
      {"no paper named", "", "", 830, 1080, 830, 1080, 0, 0, false},
      {"larger than its sheet", "", "@PJL SET PAPER = A5 \r\n", 830, 1080, 830, 1080, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes seq;
    seq.Append(PageStart(c.printable_width, c.printable_height)).Append(SolidBrush()).Append(Colour(kRed)).Append(Fill(0, 0, 10, 10));
    seq.Append(PageEnd());
    const std::vector<uint8_t> stream =
        tplxtest::Join({Block(0xF3, Text(c.job)), Block(0xF4, Text(c.page)), Block(0xF5, seq), Block(0xF1, {})});
    const std::vector<tplxrender::RenderedPage> pages = Render(stream);
    ASSERT_EQ(pages.size(), 1u);
    const tplxrender::Picture& p = pages[0].picture;
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(pages[0].sheet_left, c.left);
    EXPECT_EQ(pages[0].sheet_top, c.top);
    ASSERT_GE(p.width, c.left + 10);
    ASSERT_GE(p.height, c.top + 10);
    EXPECT_EQ(p.At(c.left, c.top), c.grey ? 0x4C4C4Cu : kRed) << "the printable area's corner";
    if (c.left > 0) {
      EXPECT_EQ(p.At(c.left - 1, c.top), kWhite) << "the margin";
    }
    int coloured = 0;
    for (uint32_t px : p.pixels) coloured += ((px >> 16) & 0xFF) != (px & 0xFF) || ((px >> 8) & 0xFF) != (px & 0xFF);
    EXPECT_EQ(coloured == 0, c.grey);
  }
}

TEST(PageRender, TheStampTheJobAsksForIsDrawnCentredAtItsSizeAndDensity) {
  struct Case {
    const char* name;
    const char* job;
    bool drawn;
    uint32_t darkest;  // the darkest level of the stamp's pixels
  } cases[] = {
      {"off", "@PJL SET WATERMARK = OFF \r\n@PJL SET WMKTEXT = IIII \r\n", false, 0xFF},
      {"on, no text", "@PJL SET WATERMARK = ON \r\n", false, 0xFF},
      {"on, black", "@PJL SET WATERMARK = ON \r\n@PJL SET WMKTEXT = IIII \r\n@PJL SET WMKPOINT = 36 \r\n"
                    "@PJL SET WMKDENSITY = 100 \r\n", true, 0x00},
      {"on, half density", "@PJL SET WATERMARK = ON \r\n@PJL SET WMKTEXT = IIII \r\n@PJL SET WMKPOINT = 36 \r\n"
                           "@PJL SET WMKDENSITY = 50 \r\n", true, 0x7F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> stream = tplxtest::Join({Block(0xF3, Text(c.job)), Block(0xF4, Text("")),
                                                        Block(0xF5, Bytes().Append(PageStart()).Append(PageEnd())),
                                                        Block(0xF1, {})});
    const std::vector<tplxrender::RenderedPage> pages = Render(stream);
    ASSERT_EQ(pages.size(), 1u);
    const tplxrender::Picture& p = pages[0].picture;
    // Where the stamp's pixels lie, and how dark they are.
    int32_t left = p.width, right = -1, top = p.height, bottom = -1;
    uint32_t darkest = 0xFF;
    for (int32_t y = 0; y < p.height; ++y) {
      for (int32_t x = 0; x < p.width; ++x) {
        if (p.At(x, y) == kWhite) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        darkest = std::min(darkest, p.At(x, y) & 0xFF);
      }
    }
    EXPECT_EQ(right >= 0, c.drawn);
    EXPECT_EQ(darkest, c.darkest);
    if (!c.drawn || right < 0) continue;
    // 36 points at 100 dpi: capitals about 36 pixels high (0.73 em of 50),
    // the four strokes centred across and down the page.
    EXPECT_NEAR(bottom - top + 1, 36, 2);
    EXPECT_NEAR((left + right) / 2.0, kWidth / 2.0, 3);
    EXPECT_NEAR((top + bottom) / 2.0, kHeight / 2.0, 8);
  }
}

// A stream whose second page is cut in the middle of its band image.
std::vector<uint8_t> CutStream(uint64_t* cut_at) {
  std::vector<uint8_t> first = PageBlocks({SolidBrush(), Colour(kRed), Fill(0, 0, 10, 10)});
  std::vector<uint8_t> second = PageBlocks({Colour(kGreen), Fill(0, 0, 10, 10),
                                            Image2x2(kRed, kRed, kRed, kRed, 50, 50, 20, 20)});
  // Keep the page-start block, the block header and part of the image.
  second.resize(second.size() - 30);
  *cut_at = first.size() + second.size();
  return tplxtest::Join({first, second});
}

TEST(PageRender, ADamagedStreamDrawsWhatPrecedesTheDamage) {
  uint64_t cut_at = 0;
  tplxrender::RenderOutcome outcome;
  std::vector<tplxrender::RenderedPage> pages = Render(CutStream(&cut_at), &outcome);
  EXPECT_TRUE(outcome.damaged);
  EXPECT_LE(outcome.damage_offset, cut_at);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0].complete);
  EXPECT_EQ(pages[0].picture.At(5, 5), kRed);
  EXPECT_FALSE(pages[1].complete);
  EXPECT_EQ(pages[1].picture.At(5, 5), kGreen) << "the records before the cut are drawn";
  EXPECT_EQ(pages[1].picture.At(55, 55), kWhite) << "the cut image is not";
}

TEST(PageRender, ScalingAveragesThePixelsCovered) {
  tplxrender::Picture p;
  p.width = 4;
  p.height = 2;
  p.pixels = {0x000000, kWhite, kRed, kRed, 0x000000, kWhite, kRed, kRed};
  tplxrender::Picture half = tplxrender::ScalePicture(p, 200, 200, 100);
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 1);
  EXPECT_EQ(half.At(0, 0), 0x808080u);
  EXPECT_EQ(half.At(1, 0), kRed);
}

// A page of every kind of record, on a letter sheet: fills, a clip path,
// a stretched image, text and downloaded glyphs, two pages.
std::vector<uint8_t> EveryKindOnASheet(int32_t w, int32_t h, uint16_t dpi) {
  Bytes seq;
  for (int page = 0; page < 2; ++page) {
    seq.Append(PageStart(w, h, dpi)).Append(SolidBrush()).Append(Colour(page == 0 ? kRed : kBlue));
    seq.Append(Fill(3, 3, w / 2, h / 3)).Append(Path(5, true, {{w / 4, h / 5}, {w - 5, h / 2}, {w / 5, h - 7}}));
    seq.Append(PatternBrush(0xF0F0F0F0)).Append(Fill(0, 0, w, h)).Append(ClipReset()).Append(SolidBrush());
    seq.Append(Image2x2(kRed, kGreen, kBlue, kWhite, w / 3, h / 4, w / 2, h / 2));
    seq.Append(Colour(0x000000)).Append(LineWidth(3)).Append(Path(0, false, {{2, h - 2}, {w - 2, 2}}));
    seq.Append(Font("Standin Sans", static_cast<uint16_t>(h / 6))).Append(TextBox(w / 8, h / 2, w / 2, h / 2 + h / 6, 'A'));
    seq.Append(DownloadFont(9)).Append(GlyphDownload('g')).Append(GlyphRun(w / 2, h / 3, {{0, 0, 'g'}, {9, 5, 'g'}}));
    seq.Append(PageEnd());
  }
  return tplxtest::Join({Block(0xF3, Text("@PJL SET RENDERMODE = COLOR \r\n")),
                         Block(0xF4, Text("@PJL SET PAPER = LETTER \r\n")), Block(0xF5, seq), Block(0xF1, {})});
}

TEST(PageRender, APageDrawnBandByBandIsThePageDrawnWhole) {
  // Bands of one row, of a few and of the whole page, at the stream's
  // resolution and made smaller; the picture of a scaled page is the
  // whole page's picture scaled.
  const std::vector<uint8_t> stream = EveryKindOnASheet(166, 216, 20);
  tplxrender::RenderOutcome whole_outcome;
  const std::vector<tplxrender::RenderedPage> whole = Render(stream, &whole_outcome);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_TRUE(whole_outcome.undrawn.empty()) << whole_outcome.undrawn.begin()->first;
  EXPECT_EQ(whole[0].picture.width, 170) << "the page on its letter sheet";
  struct Case {
    const char* name;
    uint32_t dpi;
    uint64_t band_bytes;
  } cases[] = {
      {"one row a band", 0, 1},          {"seven rows a band", 0, 166 * 4 * 7}, {"half a page a band", 0, 166 * 4 * 108},
      {"one row a band at 7 dpi", 7, 1}, {"thirteen rows a band at 9 dpi", 9, 166 * 4 * 13},
      {"enlarged, one row a band", 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tplxrender::RenderOutcome outcome;
    const std::vector<tplxrender::RenderedPage> banded = Render(stream, &outcome, {c.dpi, c.band_bytes});
    ASSERT_EQ(banded.size(), 2u);
    EXPECT_EQ(outcome.undrawn, whole_outcome.undrawn) << "records not drawn are counted once";
    for (size_t i = 0; i < 2; ++i) {
      const tplxrender::Picture expected = tplxrender::ScalePicture(whole[i].picture, 20, 20, c.dpi);
      EXPECT_EQ(banded[i].picture.width, expected.width);
      EXPECT_EQ(banded[i].picture.height, expected.height);
      EXPECT_TRUE(banded[i].picture.pixels == expected.pixels) << "page " << i + 1;
    }
  }
}

// A styled pen's dashes are walked once a page and each band walks only
// the part of a line near its rows, from where the first band's walk
// stood: the dashes, thin and wide (a mitred triangle), along lines that
// cross many bands, that lie in one and that start far off the page, are
// those of the page drawn whole, at any band size.
TEST(PageRender, AStyledPensDashesAreThoseOfTheWholePageInEveryBand) {
  constexpr int32_t w = 300, h = 400;
  Bytes seq;
  seq.Append(PageStart(w, h, 20)).Append(Colour(kBlue));
  seq.Append(LineWidth(1, 0xF0F0F0F0, 1)).Append(Path(0, false, {{1, 1}, {w - 3, h / 2}, {4, h - 3}, {w - 1, h - 5}}));
  seq.Append(Bytes().U8(0x36).U8(2).Zeros(2).U32(0xA00));
  seq.Append(LineWidth(7, 0xFF00FF00, 2)).Append(Path(0, true, {{w / 6, h / 6}, {w / 3, h / 7}, {w / 4, h - 9}}));
  seq.Append(LineWidth(1, 0xCCCCCCCC, 3)).Append(Path(0, false, {{-900'000, h / 9}, {w - 3, h / 9}, {w / 2, h + 900}}));
  seq.Append(PageEnd());
  const std::vector<uint8_t> stream = tplxtest::Join({Block(0xF4, {}), Block(0xF5, seq), Block(0xF1, {})});
  const std::vector<tplxrender::RenderedPage> whole = Render(stream);
  ASSERT_EQ(whole.size(), 1u);
  int inked = 0;
  for (uint32_t p : whole[0].picture.pixels) inked += p != kWhite;
  EXPECT_GT(inked, 1000);
  for (const uint64_t rows : {6, 37, 150}) {
    SCOPED_TRACE(rows);
    tplxrender::RenderOutcome outcome;
    const std::vector<tplxrender::RenderedPage> banded = Render(stream, &outcome, {0, w * 4 * rows});
    ASSERT_EQ(banded.size(), 1u);
    EXPECT_TRUE(banded[0].picture.pixels == whole[0].picture.pixels);
  }
}

TEST(PageRender, ALargePageMadeSmallTakesTheMemoryOfABandAndItsPicture) {
  // A letter page at 600 dpi takes 134 MB drawn whole; at 100 dpi its
  // picture is 3.7 MB, and the bands 16 MiB.
  const std::vector<uint8_t> stream = EveryKindOnASheet(4900, 6400, 600);
  tplxstream::DecodeOptions options;
  options.keep_records = true;
  const tplxstream::DecodedStream decoded = tplxstream::DecodeStream(stream.data(), stream.size(), options);
  int pages = 0;
  g_heap_peak = g_heap_now.load();
  const int64_t before = g_heap_now.load();
  tplxrender::RenderStream(decoded, {100, 0}, [&](tplxrender::RenderedPage& page) {
    EXPECT_EQ(page.picture.width, 850);
    EXPECT_EQ(page.picture.height, 1100);
    ++pages;
    return true;
  });
  EXPECT_EQ(pages, 2);
  EXPECT_LT(g_heap_peak.load() - before, int64_t{32} << 20) << "bytes held at most while the pages were drawn";
}

TEST(Png, WritesWhatItReadsBackAndKeepsPlainPagesSmall) {
  tplxrender::Picture p;
  p.width = 37;
  p.height = 23;
  uint32_t seed = 60;
  for (int i = 0; i < p.width * p.height; ++i) {
    seed = seed * 1103515245u + 12345u;
    p.pixels.push_back(i % 5 == 0 ? kWhite : (seed >> 8) & 0xFFFFFF);
  }
  const std::vector<uint8_t> png = tplxrender::EncodePng(p);
  tplxrender::Picture back;
  std::string error;
  ASSERT_TRUE(tplxrender::DecodePng(png.data(), png.size(), &back, &error)) << error;
  EXPECT_EQ(back.width, p.width);
  EXPECT_EQ(back.height, p.height);
  EXPECT_EQ(back.pixels, p.pixels);
  // A damaged file is refused, not misread.
  std::vector<uint8_t> damaged = png;
  damaged[damaged.size() / 2] ^= 0x40;
  EXPECT_FALSE(tplxrender::DecodePng(damaged.data(), damaged.size(), &back, &error));

  tplxrender::Picture page;
  page.width = 2000;
  page.height = 2000;
  page.pixels.assign(2000 * 2000, kWhite);
  EXPECT_LT(tplxrender::EncodePng(page).size(), 200'000u) << "a white page compresses";
}

class InspectRender : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tplxrender_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  int Run(const std::vector<uint8_t>& stream, const std::string& options, std::string* err) {
    const std::string in = (dir_ / "stream.tplx").string();
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), stream.size());
    const std::string errFile = (dir_ / "err.txt").string();
    const std::string command = std::string(TPLX_BIN_DIR) + "/tplxinspect " + options + " '" + in + "' >/dev/null 2>'" +
                                errFile + "'";
    const int status = std::system(command.c_str());
    std::ifstream e(errFile);
    err->assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path dir_;
};

TEST_F(InspectRender, WritesOnePictureAPageAndReportsDamageByItsOffset) {
  uint64_t cut_at = 0;
  std::string err;
  const std::string out = (dir_ / "pages").string();
  EXPECT_EQ(Run(CutStream(&cut_at), "--render '" + out + "' --dpi 50", &err), 1);
  EXPECT_NE(err.find("damaged at offset"), std::string::npos) << err;
  tplxrender::Picture first;
  std::string error;
  ASSERT_TRUE(tplxrender::ReadPng(tplxrender::PageFileName(out, 1), &first, &error)) << error;
  EXPECT_EQ(first.width, kWidth / 2);
  EXPECT_EQ(first.At(2, 2), kRed);
  EXPECT_TRUE(std::filesystem::exists(tplxrender::PageFileName(out, 2))) << "the cut page as far as it goes";

  EXPECT_EQ(Run(PageBlocks({}), "--dpi 50", &err), 2) << "--dpi without --render";
}

// A second job with fewer pages into the same folder leaves none of the
// first job's pages there; files the renderer does not name stay.
TEST_F(InspectRender, AnEarlierJobsPagesAreRemovedAndNothingElse) {
  std::string err;
  const std::filesystem::path out = dir_ / "pages";
  std::filesystem::create_directories(out);
  const char* const kept[] = {"notes.txt", "page-03.png", "page-3.png.txt", "page-3-100.png", "page-.png", "Page-3.png"};
  for (const char* name : {"page-2.png", "page-3.png", "page-17.png"}) std::ofstream(out / name) << "old";
  for (const char* name : kept) std::ofstream(out / name) << "mine";
  std::filesystem::create_directories(out / "page-4.png");
  EXPECT_EQ(Run(PageBlocks({}), "--render '" + out.string() + "' --dpi 50", &err), 0) << err;
  EXPECT_TRUE(std::filesystem::exists(tplxrender::PageFileName(out.string(), 1)));
  for (const char* name : {"page-2.png", "page-3.png", "page-17.png"}) EXPECT_FALSE(std::filesystem::exists(out / name)) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(out / name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(out / "page-4.png")) << "only files are removed";
}

TEST(PageFiles, NamesOfTheRenderersOwnPictures) {
  using tplxrender::PageFileKind;
  struct Case {
    const char* name;
    bool page;
    bool dialogPage;
  };
  const Case cases[] = {
      {"page-1.png", true, false},      {"page-120.png", true, false},   {"page-2-1001.png", false, true},
      {"page-0.png", false, false},     {"page-01.png", false, false},   {"page-1-01.png", false, false},
      {"page-.png", false, false},      {"page-1-.png", false, false},   {"page-1.png.bak", false, false},
      {"page-1.PNG", false, false},     {"xpage-1.png", false, false},   {"page-1-2-3.png", false, false},
      {"page--1.png", false, false},    {"page-1 .png", false, false},   {"page-1.bmp", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tplxrender::IsPageFileName(c.name, PageFileKind::Page), c.page);
    EXPECT_EQ(tplxrender::IsPageFileName(c.name, PageFileKind::DialogPage), c.dialogPage);
  }
}

// A page past the bound of a page's picture is refused by the inspector
// before anything is drawn for it, with its picture's size and a --dpi at
// which it is drawn where there is one: a page of a million by a million
// pixels (hours of drawing) at its own resolution and at 1 dpi, which it
// is drawn at too; a Letter page enlarged to 4,800 dpi. No file is left of
// it, the page after it is drawn, and the exit status says a page was
// refused.
TEST_F(InspectRender, APagePastThePictureBoundIsRefusedAtOnceAndTheNextDrawn) {
  const auto pages = [](const std::vector<uint8_t>& start) {
    Bytes seq;
    seq.Append(start).Append(SolidBrush()).Append(Colour(kRed)).Append(Fill(0, 0, 1000, 1000)).Append(PageEnd());
    seq.Append(PageStart()).Append(PageEnd());
    return tplxtest::Join({Block(0xF4, {}), Block(0xF5, seq), Block(0xF1, {})});
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    const char* dpi;
    const char* message;
  } cases[] = {
      {"a million by a million pixels", pages(PageStart(1'000'000, 1'000'000, 600)), "",
       "page 1 at 600 dpi would be a picture of 1000000 x 1000000 pixels, more than the 2000000000 pixels the "
       "renderer draws for a page: no --dpi draws it"},
      {"a million by a million pixels at 1 dpi", pages(PageStart(1'000'000, 1'000'000, 600)), "--dpi 1",
       "page 1 at 1 dpi would be a picture of 1667 x 1667 pixels drawn from its sheet of 1000000 x 1000000 pixels at "
       "its own 600 dpi, more than the 2000000000 pixels the renderer draws for a page: no --dpi draws it"},
      {"a Letter page at 4,800 dpi", pages(PageStart(5100, 6600, 100)), "--dpi 4800",
       "page 1 at 4800 dpi would be a picture of 244800 x 316800 pixels, more than the 2000000000 pixels the renderer "
       "draws for a page: give --dpi 770"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    const std::string out = (dir_ / "pages").string();
    EXPECT_EQ(Run(c.stream, "--render '" + out + "' " + c.dpi, &err), 2);
    EXPECT_EQ(err, "tplxinspect: " + std::string(c.message) + "\n");
    EXPECT_FALSE(std::filesystem::exists(tplxrender::PageFileName(out, 1)));
    EXPECT_TRUE(std::filesystem::exists(tplxrender::PageFileName(out, 2)));
  }
}

// A job of many pages is drawn whole, page after page: no count of a
// job's pixels stops it, and the memory it holds does not grow with its
// pages (pages of a Letter sheet at 300 dpi, each 8.4 million pixels).
TEST(PageRender, EveryPageOfALongJobIsDrawnInMemoryThatStaysFlat) {
  const auto job = [](int pages) {
    Bytes seq;
    for (int n = 0; n < pages; ++n) {
      seq.Append(PageStart(2490, 3240, 300)).Append(SolidBrush()).Append(Colour(kRed)).Append(Fill(0, 0, 2490, 100));
      seq.Append(PageEnd());
    }
    return tplxtest::Join({Block(0xF4, Text("@PJL SET PAPER = LETTER \r\n")), Block(0xF5, seq), Block(0xF1, {})});
  };
  int64_t peak[2] = {0, 0};
  const int counts[2] = {2, 24};
  for (int k = 0; k < 2; ++k) {
    const std::vector<uint8_t> stream = job(counts[k]);
    tplxstream::DecodeOptions options;
    options.keep_records = true;
    const tplxstream::DecodedStream decoded = tplxstream::DecodeStream(stream.data(), stream.size(), options);
    g_heap_peak = g_heap_now.load();
    const int64_t before = g_heap_now.load();
    int drawn = 0;
    const tplxrender::RenderOutcome outcome =
        tplxrender::RenderStream(decoded, {50, 0}, [&](tplxrender::RenderedPage& page) {
          EXPECT_EQ(page.number, drawn + 1);
          EXPECT_EQ(page.picture.At(200, 10), kRed);
          ++drawn;
          return true;
        });
    EXPECT_TRUE(outcome.refused.empty()) << outcome.refused.front();
    EXPECT_EQ(drawn, counts[k]);
    peak[k] = g_heap_peak.load() - before;
  }
  EXPECT_LT(peak[1], peak[0] + (int64_t{1} << 20)) << "bytes held at most for 24 pages beside 2";
}

// A page's picture reaches the sink row group by row group, top to bottom,
// and a page of 33 million pixels drawn at the stream's resolution holds a
// band and a group of rows, not its picture (134 MB).
TEST(PageRender, APicturesRowsGoToTheSinkAsTheyAreMade) {
  class RowCounter : public tplxrender::PageRowSink {
   public:
    bool Begin(const tplxrender::RenderedPage& page) override {
      EXPECT_TRUE(page.picture.pixels.empty());
      width = page.picture.width;
      height = page.picture.height;
      next = 0;
      return true;
    }
    bool Rows(int32_t first, int32_t count, const uint32_t* pixels) override {
      EXPECT_EQ(first, next);
      for (size_t k = 0; k < static_cast<size_t>(count) * width; ++k) inked += pixels[k] != kWhite;
      next = first + count;
      ++groups;
      return true;
    }
    bool End(const tplxrender::RenderedPage&) override {
      EXPECT_EQ(next, height);
      ++pages;
      return true;
    }
    void Drop(const tplxrender::RenderedPage&) override { ADD_FAILURE() << "no page is dropped"; }
    int32_t width = 0, height = 0, next = 0;
    int groups = 0, pages = 0;
    uint64_t inked = 0;
  } rows;
  const std::vector<uint8_t> stream = EveryKindOnASheet(4900, 6400, 600);
  tplxstream::DecodeOptions options;
  options.keep_records = true;
  const tplxstream::DecodedStream decoded = tplxstream::DecodeStream(stream.data(), stream.size(), options);
  g_heap_peak = g_heap_now.load();
  const int64_t before = g_heap_now.load();
  const tplxrender::RenderOutcome outcome = tplxrender::RenderStream(decoded, {}, rows);
  EXPECT_EQ(rows.pages, 2);
  EXPECT_EQ(rows.width, 5100);
  EXPECT_GT(rows.groups, 10);
  EXPECT_GT(rows.inked, 1'000'000u) << "the pages' fills";
  EXPECT_LT(g_heap_peak.load() - before, int64_t{48} << 20) << "bytes held at most while the pages were drawn";
  EXPECT_TRUE(outcome.refused.empty());
}

// A filled shape of two Bezier curves from (x, y) and back, about 500
// pixels across, as the driver writes a filled Bezier path.
std::vector<uint8_t> BezierShape(int32_t x, int32_t y) {
  Bytes body;
  body.U32(2).I32(x * 16).I32(y * 16);
  body.U32(1).I32((x + 300) * 16).I32((y - 100) * 16).I32((x + 400) * 16).I32((y + 300) * 16);
  body.I32((x + 200) * 16).I32((y + 400) * 16);
  body.U32(1).I32((x + 50) * 16).I32((y + 300) * 16).I32((x - 100) * 16).I32((y + 100) * 16);
  body.I32(x * 16).I32(y * 16);
  Bytes b;
  b.U8(0x11).U8(0).U8(0x01 | 0x08).U8(0).U32(static_cast<uint32_t>(28 + body.size()));
  b.Rect(0, 0, 0, 0).U32(static_cast<uint32_t>(body.size() / 4)).Append(body);
  return b;
}

// Counts the pages drawn and their inked pixels, and notes the picture of
// each page begun. A picture of more than `largest` pixels is only begun:
// the drawing stops there, for a page too large to draw in a test.
class PageCounter : public tplxrender::PageRowSink {
 public:
  explicit PageCounter(uint64_t largest = UINT64_MAX) : largest_(largest) {}
  bool Begin(const tplxrender::RenderedPage& page) override {
    begun.emplace_back(page.picture.width, page.picture.height);
    width_ = page.picture.width;
    return uint64_t(page.picture.width) * uint64_t(page.picture.height) <= largest_;
  }
  bool Rows(int32_t, int32_t count, const uint32_t* pixels) override {
    for (size_t k = 0; k < static_cast<size_t>(count) * static_cast<size_t>(width_); ++k) inked += pixels[k] != kWhite;
    return true;
  }
  bool End(const tplxrender::RenderedPage&) override {
    ++pages;
    return true;
  }
  void Drop(const tplxrender::RenderedPage&) override { ++dropped; }
  std::vector<std::pair<int32_t, int32_t>> begun;
  int pages = 0;
  int dropped = 0;
  uint64_t inked = 0;

 private:
  uint64_t largest_;
  int32_t width_ = 0;
};

tplxrender::RenderOutcome RenderTo(const std::vector<uint8_t>& stream, const tplxrender::RenderOptions& render,
                                   tplxrender::PageRowSink& sink) {
  tplxstream::DecodeOptions options;
  options.keep_records = true;
  const tplxstream::DecodedStream decoded = tplxstream::DecodeStream(stream.data(), stream.size(), options);
  return tplxrender::RenderStream(decoded, render, sink);
}

// A page that does nearly all the work its pictures allow at its own
// resolution: a tenth of a 600-dpi Letter page (4900 x 640) of 350 dotted
// lines 2,000 pixels long (the driver's cosmetic pen of style 1,1) and 50
// filled Bezier shapes, drawn in bands a tenth of the renderer's so that
// it takes as many as the whole page of 3,500 lines and 500 shapes. Drawn
// at its own resolution, it is drawn at every --dpi up to 2,400 and below:
// the work a page may do grows with the picture made of it, as its bands
// do.
TEST(PageRender, APageDrawnAtItsOwnResolutionIsDrawnAtEveryDpi) {
  Bytes seq;
  seq.Append(PageStart(4900, 640, 600)).Append(LineWidth(1, 0xFFF80000, 1)).Append(Colour(0x000000));
  for (int i = 0; i < 350; ++i) {
    const int y = 1 + i * 638 / 350;
    seq.Append(Path(0, false, {{1450, y}, {3450, y}}));
  }
  seq.Append(SolidBrush()).Append(Colour(0x3070C0));
  for (int i = 0; i < 50; ++i) seq.Append(BezierShape(100 + i * 4400 / 50, 100 + (i * 37) % 140));
  seq.Append(PageEnd());
  const std::vector<uint8_t> stream = tplxtest::Join({Block(0xF4, {}), Block(0xF5, seq), Block(0xF1, {})});
  for (uint32_t dpi : {0u, 50u, 300u, 1200u, 2400u}) {
    SCOPED_TRACE(dpi);
    PageCounter sink;
    const tplxrender::RenderOutcome outcome = RenderTo(stream, {dpi, (16u << 20) / 10}, sink);
    EXPECT_TRUE(outcome.refused.empty()) << outcome.refused.front();
    ASSERT_EQ(sink.pages, 1);
    const uint64_t pixels = uint64_t(sink.begun[0].first) * uint64_t(sink.begun[0].second);
    EXPECT_GT(sink.inked, pixels / 4) << "the lines and shapes";
  }
}

// The bound of a page's picture lies above every sheet the sample printer
// prints, drawn at up to 2,400 dpi: its largest custom sheet (305 x 600 mm,
// the printable area the whole sheet) and A3, each printed at 1,200 dpi,
// are begun at 2,400 dpi (the test stops at their first rows). A page at a
// --dpi past the bound is refused before anything is made for it, and the
// --dpi its refusal gives begins it.
TEST(PageRender, ThePictureBoundPassesEverySheetAtUpTo2400Dpi) {
  const auto page = [](const std::string& pjl, const std::vector<uint8_t>& start) {
    Bytes seq;
    seq.Append(start).Append(PageEnd());
    return tplxtest::Join({Block(0xF4, Text(pjl)), Block(0xF5, seq), Block(0xF1, {})});
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    uint32_t dpi;
    std::pair<int32_t, int32_t> picture;
  } cases[] = {
      {"the largest custom sheet", page("", PageStart(14409, 28346, 1200)), 2400, {28818, 56692}},
      {"A3", page("@PJL SET PAPER = A3 \r\n", PageStart(13795, 19606, 1200)), 2400, {28062, 39686}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageCounter sink(0);
    const tplxrender::RenderOutcome outcome = RenderTo(c.stream, {c.dpi, 0}, sink);
    EXPECT_TRUE(outcome.refused.empty()) << outcome.refused.front();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(sink.begun, (std::vector<std::pair<int32_t, int32_t>>{c.picture}));
  }
  const std::vector<uint8_t> letter = page("@PJL SET PAPER = LETTER \r\n", PageStart(4900, 6400, 600));
  PageCounter refused(0);
  const tplxrender::RenderOutcome outcome = RenderTo(letter, {4800, 0}, refused);
  ASSERT_EQ(outcome.refused.size(), 1u);
  EXPECT_TRUE(refused.begun.empty());
  const std::string& message = outcome.refused[0];
  EXPECT_EQ(message.rfind("page 1 at 4800 dpi would be a picture of 40800 x 52800 pixels, more than the 2000000000 "
                          "pixels the renderer draws for a page: give --dpi ",
                          0),
            0u)
      << message;
  const uint32_t given = static_cast<uint32_t>(std::stoul(message.substr(message.rfind(' ') + 1)));
  PageCounter begun(0);
  EXPECT_TRUE(RenderTo(letter, {given, 0}, begun).refused.empty());
  ASSERT_EQ(begun.begun.size(), 1u);
  EXPECT_LE(uint64_t(begun.begun[0].first) * uint64_t(begun.begun[0].second), 2'000'000'000u);
  PageCounter above(0);
  EXPECT_EQ(RenderTo(letter, {given + 1, 0}, above).refused.size(), 1u) << "the highest --dpi that is drawn";
}

// A glyph of width x height pixels downloaded as code (in glyph code: its
// first bytes set, the rest zero).
std::vector<uint8_t> BigGlyphDownload(uint16_t code, uint32_t width, uint32_t height) {
  return Bytes().U8(0x54).U8(0).U8(8).U8(0).U32(28 + 4).U32(4).U32(width).U32(height).U32(0).U16(code).U8(2).U8(0)
      .U8(0x00).U8(0xFF).U8(0x00).U8(0xFF);
}

// Streams of a few bytes to a few hundred kilobytes whose records ask for
// far more than they are: a sheet at a resolution that makes it hundreds of
// billions of pixels, whole-page fills by the thousand, a glyph
// placed ten thousand times, a styled pen walking a line far off the page
// or along it forty thousand times, text at a huge em, clips of a tall page,
// a page too tall to hold its rows. Each such page is refused with a
// message that names it: before anything is drawn where its size says so,
// else where what its records touch passes its work (kPageWorkPerPixel
// times the pixels of its pictures); the pages before and after it are drawn. None makes
// the renderer hold more than a few tens of megabytes. A page of a real
// size with every kind of record is drawn.
TEST(PageRender, HostileStreamsAreRefusedNamingTheirPage) {
  const auto page = [](const std::string& pjl, const std::vector<uint8_t>& start,
                       const std::vector<std::vector<uint8_t>>& records) {
    Bytes seq;
    seq.Append(start);
    for (const auto& r : records) seq.Append(r);
    seq.Append(PageEnd());
    return tplxtest::Join({Block(0xF4, Text(pjl)), Block(0xF5, seq), Block(0xF1, {})});
  };
  const std::string a4 = "@PJL SET PAPER = A4 \r\n";
  const std::vector<uint8_t> good =
      page("", PageStart(), {ClipReset(), SolidBrush(), Colour(kRed), Fill(0, 0, 50, 50)});
  std::vector<std::vector<uint8_t>> fills(1000, Fill(0, 0, 2000, 2000));
  fills.insert(fills.begin(), SolidBrush());
  std::vector<std::tuple<int16_t, int16_t, uint16_t>> placed(10000, {0, 0, 'g'});
  std::vector<std::vector<uint8_t>> clips(1000, Path(5, true, {{0, 0}, {1, 1'000'000}, {0, 1'000'000}}));
  // Dotted lines a pixel above the page, across all of it and far beyond.
  std::vector<std::vector<uint8_t>> dotted(40000, Path(0, false, {{-4'000'000, -1}, {4'000'000, -1}}));
  dotted.insert(dotted.begin(), LineWidth(1, 0xAAAAAAAA, 1));
  // An image whose far corner lies past 32-bit coordinates.
  std::vector<uint8_t> far_image = Image2x2(kRed, kRed, kRed, kRed, 0, 0, 1, 1);
  for (size_t at : {size_t{40}, size_t{48}}) {
    const uint32_t far = 2'000'000'000u;
    for (size_t k = 0; k < 4; ++k) far_image[at + k] = static_cast<uint8_t>(far >> (8 * k));
  }
  const auto records_past = [](int n, const char* size) {
    return "page " + std::to_string(n) + ": drawing its records takes more than 64 times the pixels of its " +
           "picture of " + size + " pixels at 100 dpi, the most work the renderer does for a page (page not drawn)";
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    uint32_t dpi;
    std::vector<std::string> refused;
    size_t pages;
  } cases[] = {
      {"two 1 x 1 pages on A4 at 65,535 dpi",
       tplxtest::Join({page(a4, PageStart(1, 1, 65535), {}), page(a4, PageStart(1, 1, 65535), {})}), 0,
       {"page 1 at 65535 dpi would be a picture of 541825 x 766295 pixels, more than the 2000000000 pixels the "
        "renderer draws for a page: no --dpi draws it",
        "page 2 at 65535 dpi would be a picture of 541825 x 766295 pixels, more than the 2000000000 pixels the "
        "renderer draws for a page: no --dpi draws it"},
       0},
      {"a 1 x 1 page on A4 at 65,535 dpi drawn at 50", tplxtest::Join({page(a4, PageStart(1, 1, 65535), {}), good}),
       50,
       {"page 1 at 50 dpi would be a picture of 414 x 585 pixels drawn from its sheet of 541825 x 766295 pixels at "
        "its own 65535 dpi, more than the 2000000000 pixels the renderer draws for a page: no --dpi draws it"},
       1},
      {"a page of 200 million x 1 pixels", tplxtest::Join({page("", PageStart(200'000'000, 1), {}), good}), 50,
       {"page 1 of 200000000 x 1 pixels would take 800 MB of rows to draw, more than the 500 MB the renderer holds "
        "for a page"},
       1},
      {"a page of 1,000,001 x 1 pixels, wider than a PNG file", page("", PageStart(1'000'001, 1), {}), 0,
       {"page 1 at 100 dpi would be a picture of 1000001 x 1 pixels, more than the 1000000 pixels a side of a PNG "
        "file: give --dpi 99"},
       0},
      {"a thousand fills of a whole page", tplxtest::Join({good, page("", PageStart(2000, 2000), fills), good}), 0,
       {records_past(2, "2000 x 2000")}, 2},
      {"a glyph of a million pixels placed ten thousand times",
       tplxtest::Join({good, page("", PageStart(2000, 2000),
                                  {Colour(kBlue), DownloadFont(3), BigGlyphDownload('g', 1024, 1024),
                                   GlyphRun(0, 0, placed)}),
                       good}),
       0, {records_past(2, "2000 x 2000")}, 2},
      {"a thousand clip paths over a page of a million rows",
       tplxtest::Join({good, page("", PageStart(1, 1'000'000), clips), good}), 0, {records_past(2, "1 x 1000000")}, 2},
      {"forty thousand dotted lines a pixel above the page",
       tplxtest::Join({good, page("", PageStart(2000, 2000), dotted), good}), 0, {records_past(2, "2000 x 2000")}, 2},
      // Drawn, at the cost of what lies on the page: the pen steps along
      // the page's part of the line only, and the glyph is too large to
      // make (counted as not drawn).
      {"a styled pen along a line of 200 million pixels",
       tplxtest::Join({good, page("", PageStart(), {LineWidth(1, 0xF0F0F0F0, 1),
                                                    Path(0, false, {{-100'000'000, 50}, {100'000'000, 50}})})}),
       0, {}, 2},
      {"text at an em of 60,000 pixels",
       tplxtest::Join({good, page("", PageStart(), {Font("Standin Sans", 60000), TextBox(0, 0, 100, 100, 0xFFFF)})}),
       0, {}, 2},
      {"an image placed past 32-bit coordinates", tplxtest::Join({good, page("", PageStart(), {far_image})}), 0, {}, 2},
      {"a page of a real size", EveryKindOnASheet(166, 216, 20), 0, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tplxstream::DecodeOptions options;
    options.keep_records = true;
    const tplxstream::DecodedStream decoded = tplxstream::DecodeStream(c.stream.data(), c.stream.size(), options);
    g_heap_peak = g_heap_now.load();
    const int64_t before = g_heap_now.load();
    size_t pages = 0;
    const tplxrender::RenderOutcome outcome =
        tplxrender::RenderStream(decoded, {c.dpi, 0}, [&](tplxrender::RenderedPage& p) {
          ++pages;
          // The pages beside a page refused for its records are drawn.
          if (c.refused.size() == 1 && c.pages == 2) {
            EXPECT_EQ(p.picture.At(5, 5), kRed) << "page " << p.number;
          }
          return true;
        });
    EXPECT_EQ(outcome.refused, c.refused);
    EXPECT_EQ(pages, c.pages);
    EXPECT_LT(g_heap_peak.load() - before, int64_t{64} << 20) << "bytes held at most while the job was drawn";
  }
}

}  // namespace

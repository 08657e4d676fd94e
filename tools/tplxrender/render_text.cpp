// Text records. Fonts named by face are drawn with the stand-in engine's
// synthetic font at the record's em size (its glyphs are what the engine
// draws on a raster page), or with the real face (standin/faces.h) as
// FreeType renders it in one bit at that em; another face is drawn as a
// frame per character cell, so that the text's place shows. Glyph outlines are
// filled; downloaded glyph bitmaps are kept by font and code and placed by
// glyph runs and glyph records.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "glyph_code.h"
#include "record_sequence.h"
#include "render_state.h"
#include "standin/engine.h"
#include "standin/faces.h"

namespace tplxrender {

namespace raster = standin::raster;

namespace {

constexpr uint16_t kFontVertical = 0x80;
constexpr size_t kFontFaceAt = 24;
constexpr size_t kDownloadFontFaceAt = 32;
constexpr uint8_t kTextBoxOutline = 0x01;
constexpr size_t kOutlineBodyAt = 40;
constexpr uint8_t kCodesPerChar = 0x80;
constexpr size_t kCodesDataAt = 36;
constexpr uint8_t kCompressionRaw = 0;
constexpr uint8_t kCompressionCode = 2;
// Glyph bitmaps of more bytes than this, downloaded or made by the
// synthetic font at a huge em, are not drawn: no glyph of a page is that
// big, and one of them alone would take a second to make.
constexpr uint64_t kLargestGlyph = 16u << 20;
constexpr double kUnitsPerEm = 1000;  // the synthetic font's em and ascender
constexpr double kAscender = 800;
constexpr int kFix = 16;
// Pens further out than this from the page's corner are not drawn: the
// coordinates of what they paint would not fit the raster core's.
constexpr int64_t kFarthestPen = INT32_MAX / 2;

bool IsOnPlane(int64_t x, int64_t y) { return std::abs(x) <= kFarthestPen && std::abs(y) <= kFarthestPen; }

// The faces of the synthetic family: its own names (vertical forms with a
// leading '@') and the printer's resident faces as code page 932 bytes.
bool KnownFace(std::string face) {
  static const char* const kResident[] = {"\x96\xBE\x92\xA9", "\xBA\xDE\xBC\xAF\xB8"};
  if (!face.empty() && face[0] == '@') face.erase(0, 1);
  if (face.rfind("Standin", 0) == 0) return true;
  for (const char* r : kResident) {
    if (face == r) return true;
  }
  return false;
}

void SetFont(PageCanvas& c, const std::vector<uint8_t>& r, size_t face_at) {
  DeviceFont f;
  f.present = true;
  f.flags = U16(r, 4);
  f.angle = U16(r, 8);
  f.em_width = U16(r, 10);
  f.em_height = U16(r, 12);
  size_t n = 0;
  while (face_at + n < r.size() && r[face_at + n] != 0) ++n;
  f.face.assign(reinterpret_cast<const char*>(r.data()) + std::min(face_at, r.size()), n);
  f.known = KnownFace(f.face);
  f.real = !f.known && standin::IsRealFace(std::string_view(f.face));
  if (r[0] == tplxstream::kOpDownloadFont) f.download_id = U32(r, 24);
  c.font = f;
}

// The ascent the engine gives the font: the synthetic font's, or the real
// face's in the same units of an em.
int32_t Ascent(const DeviceFont& f) {
  double ascender = kAscender;
  standin::RealFaceMetrics real;
  if (f.real && standin::RealFaceMetricsIn(static_cast<LONG>(kUnitsPerEm), &real)) ascender = real.ascender;
  return static_cast<int32_t>(std::lround(ascender * f.em_height / kUnitsPerEm));
}

// The real face's glyph of a code as a bitmap whose top-left pixel lies
// (*dx, *dy) from the pen on the baseline; empty when the face lacks it.
GlyphBitmap RealGlyphBitmap(const DeviceFont& f, uint16_t code, int32_t* dx, int32_t* dy) {
  GlyphBitmap g;
  standin::RealGlyph r;
  const double angle = f.angle * M_PI / 180;
  if (!standin::RenderRealGlyph(code, f.em_width, f.em_height, angle, true, &r)) return g;
  g.width = static_cast<uint32_t>(r.width);
  g.height = static_cast<uint32_t>(r.height);
  const uint32_t row_bytes = (g.width + 7) / 8;
  g.bits.assign(static_cast<size_t>(row_bytes) * g.height, 0);
  for (uint32_t y = 0; y < g.height; ++y) {
    for (uint32_t x = 0; x < g.width; ++x) {
      if (r.coverage[static_cast<size_t>(y) * g.width + x] != 0) g.bits[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  *dx = r.left;
  *dy = -r.top;
  return g;
}

// The synthetic font at a font record's em, as the engine makes it: each
// glyph's cell known before its bitmap is made, so that a glyph that
// would paint nothing in the band is not made at all.
class SyntheticFont {
 public:
  SyntheticFont(const DeviceFont& f, bool fixed) {
    standin::FontParams params;
    params.fixedPitch = fixed;
    params.transform = XFORML{static_cast<FLOATL>(f.em_width / kUnitsPerEm), 0, 0,
                              static_cast<FLOATL>(f.em_height / kUnitsPerEm), 0, 0};
    font_ = standin::CreateFont(params);
  }
  ~SyntheticFont() {
    if (font_ != nullptr) standin::DeleteFont(font_);
  }
  SyntheticFont(const SyntheticFont&) = delete;
  SyntheticFont& operator=(const SyntheticFont&) = delete;

  // The size of a code's bitmap (its cell); false when the font has none.
  bool Cell(uint16_t code, uint32_t* width, uint32_t* height) {
    HGLYPH hg = code;
    PVOID data = nullptr;
    if (font_ == nullptr || FONTOBJ_cGetGlyphs(font_, FO_HGLYPHS, 1, &hg, &data) != 1 || data == nullptr) return false;
    const RECTL& ink = static_cast<const GLYPHDATA*>(data)->rclInk;
    *width = static_cast<uint32_t>(std::max<int64_t>(int64_t{ink.right} - ink.left, 0));
    *height = static_cast<uint32_t>(std::max<int64_t>(int64_t{ink.bottom} - ink.top, 0));
    return true;
  }

  // The bitmap of a code (empty when the font has none).
  GlyphBitmap Bitmap(uint16_t code) {
    GlyphBitmap g;
    HGLYPH hg = code;
    PVOID data = nullptr;
    if (font_ == nullptr || FONTOBJ_cGetGlyphs(font_, FO_GLYPHBITS, 1, &hg, &data) != 1 || data == nullptr) return g;
    const GLYPHBITS* bits = static_cast<const GLYPHDATA*>(data)->gdf.pgb;
    if (bits == nullptr || bits->sizlBitmap.cx <= 0 || bits->sizlBitmap.cy <= 0) return g;
    g.width = static_cast<uint32_t>(bits->sizlBitmap.cx);
    g.height = static_cast<uint32_t>(bits->sizlBitmap.cy);
    g.bits.assign(bits->aj, bits->aj + static_cast<size_t>((g.width + 7) / 8) * g.height);
    return g;
  }

 private:
  FONTOBJ* font_ = nullptr;
};

// Paints the synthetic glyph of a code with its top-left pixel at (x, y)
// when it lies in the band: glyph `index` of the record, made (and its
// cell's pixels spent) once a page.
void PaintSyntheticGlyph(PageCanvas& c, SyntheticFont& font, const std::vector<uint8_t>& r, uint32_t index,
                         uint16_t code, int64_t x, int64_t y) {
  uint32_t width = 0, height = 0;
  if (!font.Cell(code, &width, &height)) return;
  if ((uint64_t{width} + 7) / 8 * height > kLargestGlyph) {
    c.Undrawn("text: glyph too large to draw");
    return;
  }
  if (!c.MeetsBand(y, height) || !IsOnPlane(x, y)) return;
  std::shared_ptr<const GlyphBitmap> g = c.FindGlyph(r.data(), index);
  if (g == nullptr) {
    if (!c.Spend(kWorkGlyphPixel * uint64_t{width} * height)) return;
    g = std::make_shared<const GlyphBitmap>(font.Bitmap(code));
    c.KeepGlyph(r.data(), index, g);
  }
  c.PaintGlyph(*g, static_cast<int32_t>(x), static_cast<int32_t>(y), c.fg);
}

// Paints the real face's glyph of a code at the pen (x, y) on the baseline,
// when it can reach the band (a glyph lies within two ems of its pen
// whatever its angle): glyph `index` of the record, made once a page, its
// em square spent before FreeType makes it.
void PaintRealGlyph(PageCanvas& c, const std::vector<uint8_t>& r, uint32_t index, uint16_t code, int64_t x, int64_t y) {
  const int64_t reach = 2 * (int64_t{c.font.em_width} + c.font.em_height) + 2;
  if (!c.MeetsBand(y - reach, 2 * reach) || !IsOnPlane(x, y)) return;
  std::shared_ptr<const GlyphBitmap> g = c.FindGlyph(r.data(), index);
  if (g == nullptr) {
    if (!c.Spend(kWorkGlyphPixel * uint64_t{c.font.em_width} * c.font.em_height)) return;
    auto made = std::make_shared<GlyphBitmap>();
    int32_t dx = 0, dy = 0;
    *made = RealGlyphBitmap(c.font, code, &dx, &dy);
    made->dx = dx;
    made->dy = dy;
    g = made;
    c.KeepGlyph(r.data(), index, g);
  }
  if (IsOnPlane(x + g->dx, y + g->dy)) {
    c.PaintGlyph(*g, static_cast<int32_t>(x + g->dx), static_cast<int32_t>(y + g->dy), c.fg);
  }
}

// Record 0x51: one character at its box, or its outline.
void DrawTextBox(PageCanvas& c, const std::vector<uint8_t>& r) {
  const int32_t x = I32(r, 24), y = I32(r, 28);
  const uint16_t code = U16(r, 32);
  if (r[2] & kTextBoxOutline) {
    std::vector<raster::Polyline> figures;
    if (!PathFigures(r, kOutlineBodyAt, x * kFix, y * kFix, true, &figures)) {
      c.Undrawn("text-box: malformed outline");
      return;
    }
    if (!c.Spend(kWorkEdgeRow * EdgeRows(figures, c.bounds(), 0))) return;
    std::vector<raster::Span> spans;
    raster::FillSpans(figures, false, c.bounds(), &spans);
    c.PaintSpans(spans, Paint{false, c.fg});
    return;
  }
  if (c.font.present && c.font.real) {
    // The glyph's pen on the baseline point.
    PaintRealGlyph(c, r, 0, code, x, y);
    return;
  }
  if (!c.font.present || !c.font.known) {
    c.FrameRect(I32(r, 8), I32(r, 12), I32(r, 16), I32(r, 20), c.fg);
    return;
  }
  // The box's corner lies an ascent above the baseline point along the
  // text's angle; the synthetic glyph stands upright on that point.
  const double a = c.font.angle * M_PI / 180;
  const int32_t ascent = Ascent(c.font);
  const int64_t gx = x + std::lround(ascent * std::sin(a));
  const int64_t gy = y + std::lround(ascent * std::cos(a));
  SyntheticFont font(c.font, false);
  PaintSyntheticGlyph(c, font, r, 0, code, gx, gy - ascent);
}

// Record 0x52: characters from the first cell on by their advances.
void DrawCharacterCodes(PageCanvas& c, const std::vector<uint8_t>& r) {
  const uint16_t count = U16(r, 32);
  const bool per_char = (r[2] & kCodesPerChar) != 0;
  const uint32_t advances = per_char ? count : 1;
  if (kCodesDataAt + 2ull * advances + 2ull * count > r.size()) return;
  const bool vertical = (c.font.flags & kFontVertical) != 0;
  const bool known = c.font.present && c.font.known;
  // One advance for the whole string: a fixed-pitch font. Each glyph is
  // made when it is painted.
  std::optional<SyntheticFont> font;
  if (known) font.emplace(c.font, !per_char);
  int64_t x = I32(r, 24), y = I32(r, 28);
  for (uint16_t i = 0; i < count && !c.spent(); ++i) {
    const uint16_t code = U16(r, kCodesDataAt + 2 * advances + 2 * i);
    const int16_t advance = I16(r, kCodesDataAt + 2 * (per_char ? i : 0));
    if (known) {
      PaintSyntheticGlyph(c, *font, r, i, code, x, y);
    } else if (c.font.present && c.font.real) {
      // The cell's top lies an ascent above the pen on the baseline.
      PaintRealGlyph(c, r, i, code, x, y + Ascent(c.font));
    } else if (IsOnPlane(x, y)) {
      const int32_t cx = static_cast<int32_t>(x), cy = static_cast<int32_t>(y);
      const int32_t w = advance != 0 ? std::abs(advance) : std::max(1, c.font.em_width / 2);
      const int32_t left = advance < 0 ? cx + advance : cx;
      if (vertical) {
        c.FrameRect(cx, left - cx + cy, cx + c.font.em_width, left - cx + cy + w, c.fg);
      } else {
        c.FrameRect(left, cy, left + w, cy + c.font.em_height, c.fg);
      }
    }
    (vertical ? y : x) += advance;
  }
}

// A glyph's bitmap from its data (raw rows or glyph code), its pixels
// spent first; false when it cannot be decoded or the page has not the
// work left.
bool GlyphFrom(PageCanvas& c, const std::vector<uint8_t>& r, size_t at, uint32_t length, uint32_t width,
               uint32_t height, uint8_t compression, GlyphBitmap* g) {
  const uint64_t size = uint64_t{(width + 7) / 8} * height;
  if (at + uint64_t{length} > r.size() || size > kLargestGlyph || !c.Spend(kWorkGlyphPixel * uint64_t{width} * height)) {
    return false;
  }
  g->width = width;
  g->height = height;
  g->bits.assign(static_cast<size_t>(size), 0);
  if (compression == kCompressionRaw) {
    std::copy(r.begin() + at, r.begin() + at + std::min<uint64_t>(length, size), g->bits.begin());
    return true;
  }
  std::string error;
  return compression == kCompressionCode &&
         tplxstream::DecodeGlyphCode(r.data() + at, length, g->bits.data(), g->bits.size(), &error);
}

// The glyph a record downloads or draws, decoded (and its pixels spent)
// once a page; null when it cannot be decoded or the page has not the work
// left.
std::shared_ptr<const GlyphBitmap> DecodedGlyph(PageCanvas& c, const std::vector<uint8_t>& r, size_t at,
                                                uint32_t length, uint32_t width, uint32_t height, uint8_t compression) {
  std::shared_ptr<const GlyphBitmap> g = c.FindGlyph(r.data(), 0);
  if (g != nullptr) return g;
  auto made = std::make_shared<GlyphBitmap>();
  if (!GlyphFrom(c, r, at, length, width, height, compression, made.get())) return nullptr;
  c.KeepGlyph(r.data(), 0, made);
  return made;
}

void DrawGlyphRecord(PageCanvas& c, const std::vector<uint8_t>& r, bool draw) {
  const int32_t x = I32(r, 36), y = I32(r, 40);
  const uint32_t length = U32(r, 52);
  const uint16_t code = U16(r, 60);
  const std::pair<uint32_t, uint16_t> key{c.font.download_id, code};
  if (length == 0) {
    const auto it = c.glyphs.find(key);
    if (it == c.glyphs.end()) {
      c.Undrawn("glyph-bitmap-cached: glyph not downloaded");
      return;
    }
    if (draw) c.PaintGlyph(*it->second, x, y, c.fg);
    return;
  }
  if (!draw && r[0] != tplxstream::kOpGlyphBitmapCached) return;
  std::shared_ptr<const GlyphBitmap> g = DecodedGlyph(c, r, 64, length, U32(r, 44), U32(r, 48), r[62]);
  if (g == nullptr) {
    if (!c.spent()) c.Undrawn("glyph-bitmap: bitmap not decoded");
    return;
  }
  if (draw) c.PaintGlyph(*g, x, y, c.fg);
  if (r[0] == tplxstream::kOpGlyphBitmapCached) c.glyphs[key] = std::move(g);
}

void DownloadGlyph(PageCanvas& c, const std::vector<uint8_t>& r) {
  std::shared_ptr<const GlyphBitmap> g = DecodedGlyph(c, r, 28, U32(r, 8), U32(r, 12), U32(r, 16), r[26]);
  if (g == nullptr) {
    if (!c.spent()) c.Undrawn("glyph-download: bitmap not decoded");
    return;
  }
  c.glyphs[{c.font.download_id, U16(r, 24)}] = std::move(g);
}

void DrawGlyphRun(PageCanvas& c, const std::vector<uint8_t>& r) {
  const uint16_t count = U16(r, 32);
  if (36 + 6ull * count > r.size()) return;
  int64_t x = I32(r, 24), y = I32(r, 28);
  for (uint16_t i = 0; i < count && !c.spent(); ++i) {
    const size_t k = 36 + 6 * i;
    x += I16(r, k);
    y += I16(r, k + 2);
    const auto it = c.glyphs.find({c.font.download_id, U16(r, k + 4)});
    if (it == c.glyphs.end()) {
      c.Undrawn("glyph-run: glyph not downloaded");
      continue;
    }
    if (IsOnPlane(x, y)) c.PaintGlyph(*it->second, static_cast<int32_t>(x), static_cast<int32_t>(y), c.fg);
  }
}

}  // namespace

void DrawText(PageCanvas& c, const std::vector<uint8_t>& r) {
  switch (r[0]) {
    case tplxstream::kOpFont: SetFont(c, r, kFontFaceAt); break;
    case tplxstream::kOpDownloadFont: SetFont(c, r, kDownloadFontFaceAt); break;
    case tplxstream::kOpTextBox: DrawTextBox(c, r); break;
    case tplxstream::kOpCharacterCodes: DrawCharacterCodes(c, r); break;
    case tplxstream::kOpGlyphBitmapCached:
    case tplxstream::kOpGlyphBitmap: DrawGlyphRecord(c, r, true); break;
    case tplxstream::kOpGlyphDownload: DownloadGlyph(c, r); break;
    case tplxstream::kOpGlyphRun: DrawGlyphRun(c, r); break;
    default: c.Undrawn(std::string(tplxstream::RecordName(r[0]) ? tplxstream::RecordName(r[0]) : "unknown")); break;
  }
}

void TakeTextState(PageCanvas& c, const std::vector<uint8_t>& r) {
  switch (r[0]) {
    case tplxstream::kOpFont: SetFont(c, r, kFontFaceAt); break;
    case tplxstream::kOpDownloadFont: SetFont(c, r, kDownloadFontFaceAt); break;
    case tplxstream::kOpGlyphBitmapCached: DrawGlyphRecord(c, r, false); break;
    case tplxstream::kOpGlyphDownload: DownloadGlyph(c, r); break;
    default: break;
  }
}

}  // namespace tplxrender

// The engine's fonts: the synthetic font (rules in standin/engine.h),
// metrics as the test sets them and glyph bits and outlines that are fixed
// functions of the character code and the size; or, for a face named as
// the real face (standin/faces.h), that face's metrics, FreeType's
// one-bit glyphs and its outlines. Glyphs are kept for the font's life so
// that the GLYPHDATA a driver receives stays valid.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "gdi/engine_objects.h"
#include "gdi/engine_state.h"
#include "standin/faces.h"

namespace standin {

const char16_t* const kResidentFaceNames[4] = {u"明朝", u"ｺﾞｼｯｸ", u"@明朝", u"@ｺﾞｼｯｸ"};

namespace engine {
namespace {

// One form of a glyph, kept until its font is deleted. data is what FONTOBJ_cGetGlyphs hands out,
// bits holds the GLYPHBITS that data.gdf.pgb points into (stored as uint64_t for 8-byte
// alignment), and outline is the FO_PATHOBJ path.
struct Glyph {
  GLYPHDATA data{};
  std::vector<uint64_t> bits;  // GLYPHBITS storage, 8-byte aligned
  PATHOBJ* outline = nullptr;
};

// Glyphs are keyed by mode and code, so the FO_HGLYPHS, FO_GLYPHBITS and FO_PATHOBJ forms of one
// code are separate records. Each sits behind a unique_ptr, so its GLYPHDATA keeps its address
// while the map grows. params holds the metrics after WithFaceMetrics.
struct Font {
  FONTOBJ obj{};
  FontParams params;
  std::vector<uint64_t> ifi;  // IFIMETRICS and its names
  XFORMOBJ* xform = nullptr;
  std::map<std::pair<ULONG, HGLYPH>, std::unique_ptr<Glyph>> glyphs;
  // Cells of the codes below kCachedCells as first computed (an advance
  // of 0: not yet), since a string is laid out again for every band.
  std::vector<GlyphCell> cells;
};

// GlyphCellOf caches the cells of codes 0 through 255.
constexpr HGLYPH kCachedCells = 0x100;

struct FontState {
  ObjectRegistry<Font> fonts;
  // The next iUniq for a font made without uniqueZero; RestartFontIds resets it to 1.
  ULONG nextUniq = 1;
};

// The state is made once and never deleted, and it is read or changed only under EngineMutex.
FontState& Fonts() {
  static auto* state = new FontState;
  return *state;
}

bool IsReal(const FontParams& params) { return IsRealFace(std::u16string_view(params.face)); }

// The em in device pixels along x and y.
double EmX(const FontParams& params) { return params.unitsPerEm * std::hypot(params.transform.eM11, params.transform.eM12); }
// Each axis's em is unitsPerEm times the length of a matrix row. For example, unitsPerEm 2048 with
// eM21 0 and eM22 0.01 gives 20.48 pixels along y.
double EmY(const FontParams& params) { return params.unitsPerEm * std::hypot(params.transform.eM21, params.transform.eM22); }

// Advance of a glyph in font units.
LONG AdvanceUnits(const FontParams& params, HGLYPH code) {
  // Fixed pitch gives every code aveWidth, and the real face uses its own advances. Otherwise
  // codes from 0x100 up take maxWidth, and lower codes take 2/3, 3/3 or 4/3 of aveWidth by code %
  // 3, capped at maxWidth. With aveWidth 600 and maxWidth 700, 0x42 gets 400 and 0x41 gets 800,
  // capped to 700.
  if (params.fixedPitch) return params.aveWidth;
  if (IsReal(params)) return RealFaceAdvance(static_cast<char32_t>(code), params.unitsPerEm);
  if (code >= 0x100) return params.maxWidth;
  return std::min<LONG>(params.maxWidth, params.aveWidth * static_cast<LONG>(2 + code % 3) / 3);
}

// The advance is scaled by the x em factor and the vertical metrics by the y factor, each rounded;
// advance and height are kept at 1 or more. An advance of 400 units, ascender 800 and descender
// 200 at a factor of 0.02 give advance 8, ascent 16 and height 20.
GlyphCell CellOf(const FontParams& params, HGLYPH code) {
  double sx = std::hypot(params.transform.eM11, params.transform.eM12);
  double sy = std::hypot(params.transform.eM21, params.transform.eM22);
  GlyphCell cell;
  cell.advance = std::max<LONG>(1, std::lround(AdvanceUnits(params, code) * sx));
  cell.ascent = std::lround(params.ascender * sy);
  cell.height = std::max<LONG>(1, cell.ascent + std::lround(params.descender * sy));
  return cell;
}

// Start of interior grid cell i of n pixels (columns or rows 1 .. n).
LONG GridEdge(LONG i, LONG n) { return 1 + (i * n + 3) / 4; }

// Reads the code's low 16 bits as a 4 by 4 grid, row by row, with bit 15 at column 0 of row 0 and
// bit 0 at column 3 of row 3. So 0x8001 sets only those two cells.
bool BitSet(HGLYPH code, LONG i, LONG j) { return (code >> (15 - (j * 4 + i))) & 1; }

// The real face's one-bit glyph as FreeType renders it (a blank glyph as
// one clear pixel at the pen).
void MakeRealBits(const FontParams& params, HGLYPH code, Glyph* g) {
  // A failed or empty rendering becomes one clear pixel, so pgb always points at a bitmap of at
  // least one pixel.
  RealGlyph r;
  if (!RenderRealGlyph(static_cast<char32_t>(code), EmX(params), EmY(params), 0, true, &r) || r.width <= 0 ||
      r.height <= 0) {
    r = RealGlyph{};
    r.width = 1;
    r.height = 1;
    r.coverage.assign(1, 0);
  }
  LONG rowBytes = (r.width + 7) / 8;
  // The size is the header up to aj plus the rows, rounded up to whole 8-byte words. A width of 10
  // needs 2 bytes a row, so a height of 3 adds 6 bytes after the header.
  size_t bytes = offsetof(GLYPHBITS, aj) + static_cast<size_t>(rowBytes) * static_cast<size_t>(r.height);
  g->bits.assign((bytes + 7) / 8, 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(g->bits.data());
  gb->ptlOrigin = POINTL{r.left, -r.top};
  gb->sizlBitmap = SIZEL{r.width, r.height};
  for (LONG y = 0; y < r.height; ++y) {
    BYTE* row = gb->aj + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
    for (LONG x = 0; x < r.width; ++x) {
      // Any nonzero coverage sets the pixel; pixel x sits in byte x / 8 at bit 7 - x % 8.
      if (r.coverage[static_cast<size_t>(y) * r.width + x] != 0) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
    }
  }
  g->data.gdf.pgb = gb;
}

// The real face's outline; a blank glyph is one empty figure at the pen.
std::vector<PathFigure> RealOutline(const FontParams& params, HGLYPH code) {
  // The fallback figure holds a single point at the pen, so the glyph still gets a path, but one
  // that encloses nothing.
  std::vector<PathFigure> figures;
  if (!RealGlyphOutline(static_cast<char32_t>(code), EmX(params), EmY(params), &figures) || figures.empty()) {
    PathFigure none;
    none.segments.push_back(PathSegment{false, {POINTFIX{0, 0}}});
    none.closed = true;
    figures.assign(1, none);
  }
  return figures;
}

// A synthetic glyph fills its whole cell: a one-pixel frame along the border and, inside, the
// code's 4 by 4 grid scaled over the interior. A cell 2 pixels or less across in either direction
// is frame alone. For w 8 the interior has 6 columns, and x 1 to 6 fall in grid columns 0, 0, 1,
// 2, 2, 3.
void MakeBits(HGLYPH code, const GlyphCell& cell, Glyph* g) {
  LONG w = cell.advance, h = cell.height;
  LONG rowBytes = (w + 7) / 8;
  size_t bytes = offsetof(GLYPHBITS, aj) + static_cast<size_t>(rowBytes) * static_cast<size_t>(h);
  g->bits.assign((bytes + 7) / 8, 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(g->bits.data());
  // The glyph's top row lies ascent pixels above the baseline.
  gb->ptlOrigin = POINTL{0, -cell.ascent};
  gb->sizlBitmap = SIZEL{w, h};
  LONG iw = w - 2, ih = h - 2;
  for (LONG y = 0; y < h; ++y) {
    BYTE* row = gb->aj + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
    for (LONG x = 0; x < w; ++x) {
      bool on = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (!on && iw > 0 && ih > 0) on = BitSet(code, (x - 1) * 4 / iw, (y - 1) * 4 / ih);
      if (on) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
    }
  }
  g->data.gdf.pgb = gb;
}

std::vector<PathFigure> Outline(HGLYPH code, const GlyphCell& cell) {
  auto fix = [](LONG v) { return static_cast<FIX>(v * 16); };
  LONG w = cell.advance, h = cell.height, a = cell.ascent;
  std::vector<PathFigure> figures;
  PathFigure frame;
  // The frame runs in lines along the top and down the right side, then as a Bezier back along the
  // bottom, and closes up the left side; all points are in 28.4, with y measured from the
  // baseline.
  frame.start = POINTFIX{0, fix(-a)};
  frame.segments.push_back(PathSegment{false, {{fix(w), fix(-a)}, {fix(w), fix(h - a)}}});
  frame.segments.push_back(
      PathSegment{true, {{fix(w) * 2 / 3, fix(h - a)}, {fix(w) / 3, fix(h - a)}, {0, fix(h - a)}}});
  frame.closed = true;
  figures.push_back(frame);
  LONG iw = w - 2, ih = h - 2;
  if (iw <= 0 || ih <= 0) return figures;
  for (LONG j = 0; j < 4; ++j) {
    for (LONG i = 0; i < 4; ++i) {
      // Grid cells start at GridEdge. For 6 interior pixels the edges are 1, 3, 4, 6 and 7, so the
      // cells are 2, 1, 2 and 1 pixels wide. A clear bit or an empty cell adds no square.
      LONG x0 = GridEdge(i, iw), x1 = GridEdge(i + 1, iw), y0 = GridEdge(j, ih), y1 = GridEdge(j + 1, ih);
      if (!BitSet(code, i, j) || x1 <= x0 || y1 <= y0) continue;
      PathFigure square;
      square.start = POINTFIX{fix(x0), fix(y0 - a)};
      square.segments.push_back(
          PathSegment{false, {{fix(x1), fix(y0 - a)}, {fix(x1), fix(y1 - a)}, {fix(x0), fix(y1 - a)}}});
      square.closed = true;
      figures.push_back(square);
    }
  }
  return figures;
}

// Lays the names out after IFIMETRICS, in storage rounded up to 8 bytes: family, style, face, then
// face again as the unique name, each with its terminating zero. The dpwsz fields hold their byte
// offsets from the start of the storage, and cjThis holds the unrounded total.
void FillIfi(const FontParams& params, std::vector<uint64_t>* storage) {
  const std::u16string* names[4] = {&params.family, &params.style, &params.face, &params.face};
  size_t size = sizeof(IFIMETRICS);
  for (const std::u16string* n : names) size += (n->size() + 1) * sizeof(char16_t);
  storage->assign((size + 7) / 8, 0);
  auto* base = reinterpret_cast<BYTE*>(storage->data());
  auto* ifi = reinterpret_cast<IFIMETRICS*>(base);
  ifi->cjThis = static_cast<ULONG>(size);
  PTRDIFF offset = sizeof(IFIMETRICS);
  PTRDIFF* fields[4] = {&ifi->dpwszFamilyName, &ifi->dpwszStyleName, &ifi->dpwszFaceName, &ifi->dpwszUniqueName};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = offset;
    std::memcpy(base + offset, names[i]->c_str(), (names[i]->size() + 1) * sizeof(char16_t));
    offset += static_cast<PTRDIFF>((names[i]->size() + 1) * sizeof(char16_t));
  }
  ifi->jWinCharSet = params.charset;
  ifi->jWinPitchAndFamily = params.pitchAndFamily;
  ifi->usWinWeight = params.weight;
  ifi->fsType = params.fsType;
  ifi->fwdUnitsPerEm = params.unitsPerEm;
  ifi->fwdWinAscender = params.ascender;
  ifi->fwdWinDescender = params.descender;
  ifi->fwdMacAscender = params.ascender;
  // The Win descender is stored positive as given; the Mac and typographic descenders are stored
  // negated.
  ifi->fwdMacDescender = static_cast<FWORD>(-params.descender);
  ifi->fwdTypoAscender = params.ascender;
  ifi->fwdTypoDescender = static_cast<FWORD>(-params.descender);
  ifi->fwdAveCharWidth = params.aveWidth;
  ifi->fwdMaxCharInc = params.maxWidth;
  ifi->chFirstChar = 0x20;
  ifi->chLastChar = 0xFF;
  // A default character of 0x100 or more has no byte form, so the byte field takes '?'.
  ifi->chDefaultChar = static_cast<BYTE>(params.defaultChar < 0x100 ? params.defaultChar : '?');
  ifi->chBreakChar = 0x20;
  ifi->wcFirstChar = 0x20;
  ifi->wcLastChar = 0xFFFF;
  ifi->wcDefaultChar = params.defaultChar;
  ifi->wcBreakChar = 0x20;
  ifi->ptlBaseline = POINTL{1, 0};
  ifi->ptlAspect = POINTL{1, 1};
  ifi->ptlCaret = POINTL{0, 1};
  // The font box runs from the ascender at the top down to the negated descender.
  ifi->rclFontBox = RECTL{0, params.ascender, params.maxWidth, -params.descender};
}

// The glyph of a mode, made on first use. Caller holds the mutex; null
// when the font gives no such form of the glyph.
Glyph* GlyphOf(Font& font, ULONG mode, HGLYPH code) {
  // Returns null for any other mode, and in FO_GLYPHBITS mode only, for codes listed in
  // withoutBits. Each form is made once and then cached. All forms get the same cell metrics, but
  // only FO_GLYPHBITS gets bits here; FONTOBJ_cGetGlyphs attaches the FO_PATHOBJ outline.
  if (mode != FO_HGLYPHS && mode != FO_GLYPHBITS && mode != FO_PATHOBJ) return nullptr;
  const FontParams& params = font.params;
  if (mode == FO_GLYPHBITS &&
      std::find(params.withoutBits.begin(), params.withoutBits.end(), static_cast<WCHAR>(code)) != params.withoutBits.end()) {
    return nullptr;
  }
  auto key = std::make_pair(mode, code);
  auto it = font.glyphs.find(key);
  if (it != font.glyphs.end()) return it->second.get();
  GlyphCell cell = CellOf(params, code);
  auto g = std::make_unique<Glyph>();
  g->data.hg = code;
  // The advance goes into fxD in 28.4 and into ptqD in 32.32, so an advance of 8 gives fxD 128 and
  // a ptqD.x whose high part is 8.
  g->data.fxD = cell.advance * 16;
  g->data.fxAB = cell.advance * 16;
  g->data.fxInkTop = cell.ascent * 16;
  // Ink below the baseline is negative: advance 8, ascent 16 and height 20 give fxInkBottom -64
  // and rclInk {0, -16, 8, 4}.
  g->data.fxInkBottom = (cell.ascent - cell.height) * 16;
  g->data.rclInk = RECTL{0, -cell.ascent, cell.advance, cell.height - cell.ascent};
  g->data.ptqD.x.QuadPart = static_cast<LONGLONG>(cell.advance) << 32;
  if (mode == FO_GLYPHBITS && IsReal(params)) {
    MakeRealBits(params, code, g.get());
  } else if (mode == FO_GLYPHBITS) {
    MakeBits(code, cell, g.get());
  }
  Glyph* result = g.get();
  font.glyphs[key] = std::move(g);
  return result;
}

// The parameters with a real face's own metrics, as its font is made.
FontParams WithFaceMetrics(const FontParams& params) {
  // Only a real face whose metrics RealFaceMetricsIn finds gets its ascender, descender and widths
  // replaced, each narrowed to SHORT. Other parameters pass through unchanged.
  FontParams made = params;
  RealFaceMetrics real;
  if (IsReal(params) && RealFaceMetricsIn(params.unitsPerEm, &real)) {
    made.ascender = static_cast<SHORT>(real.ascender);
    made.descender = static_cast<SHORT>(real.descender);
    made.aveWidth = static_cast<SHORT>(real.aveWidth);
    made.maxWidth = static_cast<SHORT>(real.maxWidth);
  }
  return made;
}

}  // namespace

bool GlyphCellOf(const FONTOBJ* font, HGLYPH glyph, GlyphCell* cell, bool* fixedPitch) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Font* f = Fonts().fonts.Find(font);
  if (f == nullptr) return false;
  // Cells of codes below kCachedCells are computed once into a table allocated on first use. An
  // advance of 0 marks an empty entry, which CellOf never returns because it keeps the advance at
  // 1 or more. Other codes are computed on every call, and an unknown font returns false with the
  // outputs untouched.
  if (glyph < kCachedCells) {
    if (f->cells.empty()) f->cells.resize(kCachedCells);
    GlyphCell& known = f->cells[glyph];
    if (known.advance == 0) known = CellOf(f->params, glyph);
    *cell = known;
  } else {
    *cell = CellOf(f->params, glyph);
  }
  if (fixedPitch != nullptr) *fixedPitch = f->params.fixedPitch;
  return true;
}

}  // namespace engine

FONTOBJ* CreateFont(const FontParams& params) {
  auto record = std::make_unique<engine::Font>();
  // The real face brings its own metrics, in the font's units.
  record->params = engine::WithFaceMetrics(params);
  engine::FillIfi(record->params, &record->ifi);
  record->obj.flFontType = params.fontType;
  // cxMax is the advance of code 0x100's cell, which for a synthetic proportional font is
  // maxWidth.
  record->obj.cxMax = static_cast<ULONG>(engine::CellOf(record->params, 0x100).advance);
  record->obj.sizLogResPpi = SIZE{600, 600};
  record->xform = engine::NewOwnedTransform(params.transform);
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  engine::FontState& state = engine::Fonts();
  // iUniq is 0 with uniqueZero; otherwise it is the next value of a count from 1 shared by all
  // fonts until RestartFontIds.
  record->obj.iUniq = params.uniqueZero ? 0 : state.nextUniq++;
  return state.fonts.Add(std::move(record));
}

// Rounds the same way as CellOf, from the adjusted metrics, and takes the wider of aveWidth and
// maxWidth unless the font is fixed pitch.
SIZEL LargestGlyphCell(const FontParams& params) {
  FontParams made = engine::WithFaceMetrics(params);
  double sx = std::hypot(made.transform.eM11, made.transform.eM12);
  double sy = std::hypot(made.transform.eM21, made.transform.eM22);
  LONG widest = made.fixedPitch ? made.aveWidth : std::max(made.aveWidth, made.maxWidth);
  LONG width = std::max<LONG>(1, std::lround(widest * sx));
  LONG height = std::max<LONG>(1, std::lround(made.ascender * sy) + std::lround(made.descender * sy));
  return SIZEL{width, height};
}

bool RestartFontIds() {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  engine::FontState& state = engine::Fonts();
  // The count is reset only when no font is live; otherwise this returns false and numbering
  // continues.
  if (!state.fonts.live.empty()) return false;
  state.nextUniq = 1;
  return true;
}

// Takes the record out under the lock and frees its outlines after releasing it. An outline is
// deleted only while PathFiguresOf still accepts it, since a driver may already have deleted it.
void DeleteFont(FONTOBJ* font) {
  std::unique_ptr<engine::Font> record;
  {
    std::lock_guard<std::mutex> lock(engine::EngineMutex());
    record = engine::Fonts().fonts.Remove(font);
  }
  if (record == nullptr) return;
  for (auto& entry : record->glyphs) {
    if (entry.second->outline != nullptr) {
      std::vector<PathFigure> unused;
      if (engine::PathFiguresOf(entry.second->outline, &unused)) EngDeletePath(entry.second->outline);
    }
  }
  engine::DeleteOwnedTransform(record->xform);
}

}  // namespace standin

using standin::engine::EngineMutex;
using standin::engine::Font;
using standin::engine::Fonts;

ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  if (ppvGlyph != nullptr) *ppvGlyph = nullptr;
  // Serves only single-glyph requests. The output is cleared first, so every failure leaves it
  // null.
  if (cGlyph != 1 || phg == nullptr || ppvGlyph == nullptr) return 0;
  std::unique_lock<std::mutex> lock(EngineMutex());
  Font* f = Fonts().fonts.Find(pfo);
  if (f == nullptr) return 0;
  standin::engine::Glyph* g = standin::engine::GlyphOf(*f, iMode, *phg);
  if (g == nullptr) return 0;
  // The mutex is released while the outline is checked and built, so the code, cell and parameters
  // are copied first. The font is then looked up again; if it was deleted in the meantime, the
  // call gives 0.
  if (iMode == FO_PATHOBJ) {
    // The outline is an engine path; one a driver deleted is made again.
    PATHOBJ* outline = g->outline;
    standin::engine::GlyphCell cell = standin::engine::CellOf(f->params, *phg);
    HGLYPH code = *phg;
    standin::FontParams params = f->params;
    lock.unlock();
    std::vector<standin::PathFigure> unused;
    if (outline == nullptr || !standin::engine::PathFiguresOf(outline, &unused)) {
      outline = standin::engine::NewPath(standin::engine::IsReal(params) ? standin::engine::RealOutline(params, code)
                                                                           : standin::engine::Outline(code, cell));
    }
    lock.lock();
    f = Fonts().fonts.Find(pfo);
    if (f == nullptr || outline == nullptr) return 0;
    g->outline = outline;
    g->data.gdf.ppo = outline;
  }
  *ppvGlyph = &g->data;
  // The GLYPHDATA lives in the font's glyph cache, so the pointer stays valid until DeleteFont.
  return 1;
}

// Returns a pointer into the font's own storage, valid while the font lives, or null for an
// unknown font.
IFIMETRICS* WINAPI FONTOBJ_pifi(FONTOBJ* pfo) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Font* f = Fonts().fonts.Find(pfo);
  return f != nullptr ? reinterpret_cast<IFIMETRICS*>(f->ifi.data()) : nullptr;
}

// Returns the transform CreateFont made from params.transform; DeleteFont deletes it.
XFORMOBJ* WINAPI FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Font* f = Fonts().fonts.Find(pfo);
  return f != nullptr ? f->xform : nullptr;
}

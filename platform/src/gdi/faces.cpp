// The real faces through FreeType (rules in standin/faces.h). One library
// for the process and each face opened on first use, under one mutex, as
// FreeType's objects are not to be shared between threads unguarded.
// Glyphs load without hinting and without embedded bitmaps: their pixels
// depend on the font file and the size only.
#include "standin/faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "win/strings.h"

namespace standin {
namespace {

// Upper bound that IsEmValid puts on each em size.
constexpr double kLargestEm = 4096;  // pixels; far above any page's text
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Indexed by the RealFaceId value, so this order must match that enumeration.
constexpr const char* kFaceFiles[kRealFaceCount] = {TPLX_FACE_FILE,          TPLX_SANS_FACE_FILE,
                                                    TPLX_SERIF_FACE_FILE,    TPLX_MONO_FACE_FILE,
                                                    TPLX_GOTHIC_FACE_FILE,   TPLX_PGOTHIC_FACE_FILE};
// The face that draws what another face lacks: Japanese text.
constexpr RealFaceId kFallbackFace = RealFaceId::IpaPGothic;
constexpr UINT kJapaneseCodePage = 932;

// Each tried flag makes its open happen at most once: a library or face that fails to open stays
// null for the process, and opened faces are never closed.
struct FaceState {
  std::mutex lock;
  bool libraryTried = false;
  FT_Library library = nullptr;
  bool tried[kRealFaceCount] = {};
  FT_Face faces[kRealFaceCount] = {};
  // Metrics by face and the units asked in: every text call of the
  // display side asks, and the mean width loads 26 glyphs.
  std::map<std::pair<int, LONG>, RealFaceMetrics> metrics;
};

FaceState& State() {
  static auto* state = new FaceState;
  return *state;
}

bool IsFace(RealFaceId face) { return static_cast<int>(face) >= 0 && static_cast<int>(face) < kRealFaceCount; }

// The face, opened on first use; null when it cannot be. Caller holds the
// lock.
FT_Face OpenFace(FaceState& s, RealFaceId id = RealFaceId::DejaVuSans) {
  // The default face is DejaVuSans. If the library fails to start, every face is null.
  if (!IsFace(id)) return nullptr;
  if (!s.libraryTried) {
    s.libraryTried = true;
    if (FT_Init_FreeType(&s.library) != 0) s.library = nullptr;
  }
  const auto n = static_cast<size_t>(id);
  if (!s.tried[n] && s.library != nullptr) {
    s.tried[n] = true;
    if (FT_New_Face(s.library, kFaceFiles[n], 0, &s.faces[n]) != 0) s.faces[n] = nullptr;
  }
  return s.faces[n];
}

// The face that draws a character: the face itself when it has a glyph for
// it, else the fallback face when that has one, else the face (its
// missing-glyph box). Caller holds the lock.
FT_Face FaceFor(FaceState& s, RealFaceId id, char32_t code) {
  FT_Face face = OpenFace(s, id);
  // The fallback face never falls back to itself. Example: a Japanese character missing from
  // LiberationSans is drawn by IpaPGothic when that face has it.
  if (face == nullptr || FT_Get_Char_Index(face, code) != 0 || id == kFallbackFace) return face;
  FT_Face fallback = OpenFace(s, kFallbackFace);
  return fallback != nullptr && FT_Get_Char_Index(fallback, code) != 0 ? fallback : face;
}

// ASCII letters only; other characters compare as they are.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Exact and case-sensitive, unlike the other SameName: each UTF-16 unit must equal the byte's
// unsigned value, and both must end together, so a prefix does not match.
bool SameName(std::u16string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    if (a[i] != static_cast<unsigned char>(b[i])) return false;
  }
  return i == a.size() && b[i] == 0;
}

// The names IsRealFace accepts, matched exactly.
constexpr const char* kRealNames[] = {"DejaVu Sans", "MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Tahoma",
                                      "Segoe UI"};

// The dialog faces, which follow the world's code page.
constexpr std::u16string_view kDialogNames[] = {u"MS Shell Dlg", u"MS Shell Dlg 2", u"MS Sans Serif", u"Tahoma",
                                                u"Segoe UI"};

struct NamedFace {
  std::u16string_view name;
  RealFaceId face;
};
// Searched in order after the dialog names, with ASCII letters in any case; the first match wins.
constexpr NamedFace kNamedFaces[] = {
    {u"DejaVu Sans", RealFaceId::DejaVuSans},
    {u"Arial", RealFaceId::LiberationSans},
    {u"Helvetica", RealFaceId::LiberationSans},
    {u"Liberation Sans", RealFaceId::LiberationSans},
    {u"Times New Roman", RealFaceId::LiberationSerif},
    {u"Times", RealFaceId::LiberationSerif},
    {u"Liberation Serif", RealFaceId::LiberationSerif},
    {u"Courier New", RealFaceId::LiberationMono},
    {u"Courier", RealFaceId::LiberationMono},
    {u"Liberation Mono", RealFaceId::LiberationMono},
    {u"MS Gothic", RealFaceId::IpaGothic},
    {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", RealFaceId::IpaGothic},  // MS Gothic, in Japanese
    {u"IPAGothic", RealFaceId::IpaGothic},
    {u"MS PGothic", RealFaceId::IpaPGothic},
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", RealFaceId::IpaPGothic},  // MS PGothic, in Japanese
    {u"MS UI Gothic", RealFaceId::IpaPGothic},
    {u"Meiryo", RealFaceId::IpaPGothic},
    {u"Meiryo UI", RealFaceId::IpaPGothic},
    {u"IPAPGothic", RealFaceId::IpaPGothic},
};

LONG Scaled(FT_Long units, FT_UShort unitsPerEm, LONG to) {
  // Rounded to nearest. Example: 1900 units in a 2048-unit em scaled to 1000 gives 927.73, so 928.
  return static_cast<LONG>(std::lround(static_cast<double>(units) * to / unitsPerEm));
}

// Both sizes must be above 0 and at most kLargestEm; zero, negative or NaN sizes fail.
bool IsEmValid(double emX, double emY) { return emX > 0 && emY > 0 && emX <= kLargestEm && emY <= kLargestEm; }

// Loads a character's glyph at the em size; caller holds the lock.
bool LoadGlyph(FT_Face face, char32_t code, double emX, double emY, const FT_Matrix* turn) {
  // Em sizes go to 26.6 fixed point (times 64) at 72 dpi, so one point is one pixel; example: 12.5
  // becomes 800. The transform stays on the shared face until it is reset.
  if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emX * 64)), static_cast<FT_F26Dot6>(std::lround(emY * 64)),
                       72, 72) != 0) {
    return false;
  }
  FT_Set_Transform(face, const_cast<FT_Matrix*>(turn), nullptr);
  return FT_Load_Char(face, code, kLoadFlags) == 0;
}

// Outline decomposition into engine path figures (26.6, y up, into 28.4,
// y down).
struct Decomposed {
  std::vector<PathFigure>* figures;
  FT_Vector last{};
};

// Going from 26.6 to 28.4 drops two fraction bits by dividing by 4 (truncating toward zero), and y
// is negated to point down. Example: x = 100 (1.5625 px) becomes 25, still 1.5625 px.
POINTFIX Fix(const FT_Vector& v) { return POINTFIX{static_cast<FIX>(v.x / 4), static_cast<FIX>(-v.y / 4)}; }

int MoveTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
  PathFigure figure;
  figure.start = Fix(*to);
  // FreeType contours are closed, so each figure is marked closed.
  figure.closed = true;
  d->figures->push_back(figure);
  d->last = *to;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
  // A nonzero return stops FT_Outline_Decompose, which then fails, and RealGlyphOutline returns
  // false.
  if (d->figures->empty()) return 1;
  d->figures->back().segments.push_back(PathSegment{false, {Fix(*to)}});
  d->last = *to;
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
  if (d->figures->empty()) return 1;
  // The quadratic curve as the cubic that traces it.
  FT_Vector c1{d->last.x + 2 * (control->x - d->last.x) / 3, d->last.y + 2 * (control->y - d->last.y) / 3};
  FT_Vector c2{to->x + 2 * (control->x - to->x) / 3, to->y + 2 * (control->y - to->y) / 3};
  d->figures->back().segments.push_back(PathSegment{true, {Fix(c1), Fix(c2), Fix(*to)}});
  d->last = *to;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
  if (d->figures->empty()) return 1;
  d->figures->back().segments.push_back(PathSegment{true, {Fix(*c1), Fix(*c2), Fix(*to)}});
  d->last = *to;
  return 0;
}

}  // namespace

RealFaceId RealFaceOf(std::u16string_view face) {
  for (std::u16string_view name : kDialogNames) {
    // The dialog names take the face of the system code page: 932 picks IpaPGothic, any other
    // picks DejaVuSans. Unknown names give None.
    if (SameName(face, name)) return GetACP() == kJapaneseCodePage ? RealFaceId::IpaPGothic : RealFaceId::DejaVuSans;
  }
  for (const NamedFace& named : kNamedFaces) {
    if (SameName(face, named.name)) return named.face;
  }
  return RealFaceId::None;
}

const char* RealFaceFile(RealFaceId face) { return IsFace(face) ? kFaceFiles[static_cast<size_t>(face)] : nullptr; }

const char* RealFaceFile() { return TPLX_FACE_FILE; }

bool IsRealFace(std::u16string_view face) {
  for (const char* name : kRealNames) {
    if (SameName(face, name)) return true;
  }
  return false;
}

bool IsRealFace(std::string_view face) {
  for (const char* name : kRealNames) {
    if (face == name) return true;
  }
  return false;
}

bool RealFaceMetricsIn(LONG unitsPerEm, RealFaceMetrics* out) {
  return RealFaceMetricsIn(RealFaceId::DejaVuSans, unitsPerEm, out);
}

// A null out, units of zero or less, or an id outside the table fail at once.
bool RealFaceMetricsIn(RealFaceId id, LONG unitsPerEm, RealFaceMetrics* out) {
  if (out == nullptr || unitsPerEm <= 0 || !IsFace(id)) return false;
  FaceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  const std::pair<int, LONG> key{static_cast<int>(id), unitsPerEm};
  // Cached results skip opening the face; the key holds the units too, since every value is scaled
  // to them.
  if (auto known = s.metrics.find(key); known != s.metrics.end()) {
    *out = known->second;
    return true;
  }
  FT_Face face = OpenFace(s, id);
  if (face == nullptr || face->units_per_EM == 0) return false;
  out->ascender = Scaled(face->ascender, face->units_per_EM, unitsPerEm);
  // FreeType gives the descender as a negative value, so it is negated into a positive distance.
  out->descender = Scaled(-face->descender, face->units_per_EM, unitsPerEm);
  out->maxWidth = Scaled(face->max_advance_width, face->units_per_EM, unitsPerEm);
  // The mean advance of the lower-case letters and the space, as the
  // average width of a Latin text.
  FT_Long sum = 0;
  int count = 0;
  // The loop covers only a to z; letters without a glyph are left out of the mean, and with none
  // at all the mean is half the maximum width.
  for (char32_t c = U'a'; c <= U'z'; ++c) {
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0) {
      sum += face->glyph->metrics.horiAdvance;
      ++count;
    }
  }
  // Advances in unscaled font units are averaged with integer division before scaling.
  out->aveWidth = count > 0 ? Scaled(sum / count, face->units_per_EM, unitsPerEm) : out->maxWidth / 2;
  try {
    s.metrics[key] = *out;
  } catch (const std::bad_alloc&) {
    // Not kept: asked again next time.
  }
  return true;
}

LONG RealFaceAdvance(char32_t code, LONG unitsPerEm) {
  if (unitsPerEm <= 0) return 0;
  FaceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Uses the default face only, with no fallback, unlike the overload below.
  FT_Face face = OpenFace(s);
  if (face == nullptr || face->units_per_EM == 0) return 0;
  if (FT_Load_Char(face, code, FT_LOAD_NO_SCALE) != 0) return 0;
  return Scaled(face->glyph->metrics.horiAdvance, face->units_per_EM, unitsPerEm);
}

LONG RealFaceAdvance(RealFaceId id, char32_t code, LONG unitsPerEm) {
  if (unitsPerEm <= 0) return 0;
  FaceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FT_Face face = FaceFor(s, id, code);
  if (face == nullptr || face->units_per_EM == 0) return 0;
  if (FT_Load_Char(face, code, FT_LOAD_NO_SCALE) != 0) return 0;
  return Scaled(face->glyph->metrics.horiAdvance, face->units_per_EM, unitsPerEm);
}

// Checks the face itself, without the fallback that rendering uses.
bool RealFaceHasGlyph(RealFaceId id, char32_t code) {
  FaceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FT_Face face = OpenFace(s, id);
  return face != nullptr && FT_Get_Char_Index(face, code) != 0;
}

bool RenderRealGlyph(char32_t code, double emX, double emY, double angle, bool mono, RealGlyph* out) {
  return RenderRealGlyph(RealFaceId::DejaVuSans, code, emX, emY, angle, mono, out);
}

bool RenderRealGlyph(RealFaceId id, char32_t code, double emX, double emY, double angle, bool mono,
                     RealGlyph* out) {
  // out is reset before the face is looked up, so a failure after this point leaves an empty
  // glyph.
  if (out == nullptr || !IsEmValid(emX, emY)) return false;
  *out = RealGlyph{};
  FaceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FT_Face face = FaceFor(s, id, code);
  if (face == nullptr) return false;
  // FreeType matrices are 16.16 fixed point, so 0x10000 is 1.0; angle is in radians and turns
  // counterclockwise with y up.
  FT_Matrix turn{0x10000, 0, 0, 0x10000};
  if (angle != 0) {
    const auto c = static_cast<FT_Fixed>(std::lround(std::cos(angle) * 0x10000));
    const auto n = static_cast<FT_Fixed>(std::lround(std::sin(angle) * 0x10000));
    turn = FT_Matrix{c, -n, n, c};
  }
  bool loaded = LoadGlyph(face, code, emX, emY, &turn);
  if (loaded) loaded = FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
  // Reset on every path, so later loads on the shared face are not turned.
  FT_Set_Transform(face, nullptr, nullptr);
  if (!loaded) return false;
  const FT_Bitmap& b = face->glyph->bitmap;
  out->left = face->glyph->bitmap_left;
  out->top = face->glyph->bitmap_top;
  out->width = static_cast<LONG>(b.width);
  out->height = static_cast<LONG>(b.rows);
  // One byte per pixel with rows from the top down; mono pixels expand to 0 or 255, and any other
  // pixel mode stays 0.
  out->coverage.assign(static_cast<size_t>(b.width) * b.rows, 0);
  for (unsigned y = 0; y < b.rows; ++y) {
    const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    for (unsigned x = 0; x < b.width; ++x) {
      uint8_t value = 0;
      if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
        // The leftmost pixel is the high bit: x = 10 reads byte 1 with mask 0x20.
        value = (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255 : 0;
      } else if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
        value = row[x];
      }
      out->coverage[static_cast<size_t>(y) * b.width + x] = value;
    }
  }
  return true;
}

bool RealGlyphOutline(char32_t code, double emX, double emY, std::vector<PathFigure>* figures) {
  if (figures == nullptr || !IsEmValid(emX, emY)) return false;
  figures->clear();
  FaceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Only the default face, upright and with no fallback; a glyph that is not an outline fails.
  FT_Face face = OpenFace(s);
  if (face == nullptr) return false;
  FT_Matrix upright{0x10000, 0, 0, 0x10000};
  if (!LoadGlyph(face, code, emX, emY, &upright) || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  Decomposed d{figures, {}};
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &d) != 0) return false;
  // A figure without segments (a lone point) is no figure.
  figures->erase(std::remove_if(figures->begin(), figures->end(), [](const PathFigure& f) { return f.segments.empty(); }),
                 figures->end());
  return true;
}

}  // namespace standin

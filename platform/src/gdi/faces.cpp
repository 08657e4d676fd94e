// The real face through FreeType (rules in standin/faces.h). One library
// and one face for the process, opened on first use under a mutex, as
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

namespace standin {
namespace {

constexpr double kLargestEm = 4096;  // pixels; far above any page's text
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

struct FaceState {
  std::mutex lock;
  bool tried = false;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // Metrics by the units asked in: every text call of the display side
  // asks, and the mean width loads 26 glyphs.
  std::map<LONG, RealFaceMetrics> metrics;
};

FaceState& State() {
  static auto* state = new FaceState;
  return *state;
}

// The face, opened on first use; null when it cannot be. Caller holds the
// lock.
FT_Face OpenFace(FaceState& s) {
  if (!s.tried) {
    s.tried = true;
    if (FT_Init_FreeType(&s.library) != 0) {
      s.library = nullptr;
    } else if (FT_New_Face(s.library, RealFaceFile(), 0, &s.face) != 0) {
      s.face = nullptr;
    }
  }
  return s.face;
}

bool SameName(std::u16string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    if (a[i] != static_cast<unsigned char>(b[i])) return false;
  }
  return i == a.size() && b[i] == 0;
}

constexpr const char* kRealNames[] = {"DejaVu Sans", "MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Tahoma",
                                      "Segoe UI"};

LONG Scaled(FT_Long units, FT_UShort unitsPerEm, LONG to) {
  return static_cast<LONG>(std::lround(static_cast<double>(units) * to / unitsPerEm));
}

bool IsEmValid(double emX, double emY) { return emX > 0 && emY > 0 && emX <= kLargestEm && emY <= kLargestEm; }

// Loads a character's glyph at the em size; caller holds the lock.
bool LoadGlyph(FT_Face face, char32_t code, double emX, double emY, const FT_Matrix* turn) {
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

POINTFIX Fix(const FT_Vector& v) { return POINTFIX{static_cast<FIX>(v.x / 4), static_cast<FIX>(-v.y / 4)}; }

int MoveTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
  PathFigure figure;
  figure.start = Fix(*to);
  figure.closed = true;
  d->figures->push_back(figure);
  d->last = *to;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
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
  if (out == nullptr || unitsPerEm <= 0) return false;
  FaceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (auto known = s.metrics.find(unitsPerEm); known != s.metrics.end()) {
    *out = known->second;
    return true;
  }
  FT_Face face = OpenFace(s);
  if (face == nullptr || face->units_per_EM == 0) return false;
  out->ascender = Scaled(face->ascender, face->units_per_EM, unitsPerEm);
  out->descender = Scaled(-face->descender, face->units_per_EM, unitsPerEm);
  out->maxWidth = Scaled(face->max_advance_width, face->units_per_EM, unitsPerEm);
  // The mean advance of the lower-case letters and the space, as the
  // average width of a Latin text.
  FT_Long sum = 0;
  int count = 0;
  for (char32_t c = U'a'; c <= U'z'; ++c) {
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0) {
      sum += face->glyph->metrics.horiAdvance;
      ++count;
    }
  }
  out->aveWidth = count > 0 ? Scaled(sum / count, face->units_per_EM, unitsPerEm) : out->maxWidth / 2;
  try {
    s.metrics[unitsPerEm] = *out;
  } catch (const std::bad_alloc&) {
    // Not kept: asked again next time.
  }
  return true;
}

LONG RealFaceAdvance(char32_t code, LONG unitsPerEm) {
  if (unitsPerEm <= 0) return 0;
  FaceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FT_Face face = OpenFace(s);
  if (face == nullptr || face->units_per_EM == 0) return 0;
  if (FT_Load_Char(face, code, FT_LOAD_NO_SCALE) != 0) return 0;
  return Scaled(face->glyph->metrics.horiAdvance, face->units_per_EM, unitsPerEm);
}

bool RenderRealGlyph(char32_t code, double emX, double emY, double angle, bool mono, RealGlyph* out) {
  if (out == nullptr || !IsEmValid(emX, emY)) return false;
  *out = RealGlyph{};
  FaceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FT_Face face = OpenFace(s);
  if (face == nullptr) return false;
  FT_Matrix turn{0x10000, 0, 0, 0x10000};
  if (angle != 0) {
    const auto c = static_cast<FT_Fixed>(std::lround(std::cos(angle) * 0x10000));
    const auto n = static_cast<FT_Fixed>(std::lround(std::sin(angle) * 0x10000));
    turn = FT_Matrix{c, -n, n, c};
  }
  bool loaded = LoadGlyph(face, code, emX, emY, &turn);
  if (loaded) loaded = FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
  FT_Set_Transform(face, nullptr, nullptr);
  if (!loaded) return false;
  const FT_Bitmap& b = face->glyph->bitmap;
  out->left = face->glyph->bitmap_left;
  out->top = face->glyph->bitmap_top;
  out->width = static_cast<LONG>(b.width);
  out->height = static_cast<LONG>(b.rows);
  out->coverage.assign(static_cast<size_t>(b.width) * b.rows, 0);
  for (unsigned y = 0; y < b.rows; ++y) {
    const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    for (unsigned x = 0; x < b.width; ++x) {
      uint8_t value = 0;
      if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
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

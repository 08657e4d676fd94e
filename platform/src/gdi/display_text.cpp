// Text on display-side DCs: the synthetic font (its rules in win/gdi.h),
// or for the faces the stand-in has the real face (standin/faces.h), whose glyphs
// are FreeType's coverage laid over the surface in the text colour;
// metrics, extents, DrawTextW's layout, and the journal of every text call.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gdi/display_draw.h"
#include "standin/display.h"
#include "standin/faces.h"
#include "win/kernel.h"

namespace standin::display {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Pixel height used when the font's lfHeight is 0.
constexpr LONG kDefaultHeight = 16;
// DT_EXPANDTABS pads with spaces up to the next multiple of this many characters.
constexpr int kTabCells = 8;

// Scaling from these units to pixels happens after the fact. For example, an ascender of 60000
// units at an em of 16 gives lround(60000*16/65536) = 15.
constexpr LONG kFaceUnits = 1 << 16;  // the real face's metrics asked in these units

// Pixel metrics of a LOGFONTW: taken from the real face when there is one, otherwise from the
// synthetic font's rules.
struct Metrics {
  LONG height;
  LONG width;
  LONG ascent;
  LONG overhang;  // A and C of an italic face are -overhang
  bool italic;
  bool real;      // the real face, at an em of `em` pixels
  double em;
  standin::RealFaceId face;
};

// The real face is used only when its metrics can be fetched and ascender plus descender is
// positive, since the cell scaling divides by that sum.
Metrics MetricsOf(const LOGFONTW& font) {
  Metrics m{};
  // Heights and widths beyond 65536 pixels are cut there.
  int64_t h = std::min<int64_t>(std::abs(static_cast<int64_t>(font.lfHeight)), 0x10000);
  // lfHeight -20 and 20 both give 20; a height of 0 gives kDefaultHeight.
  m.height = h == 0 ? kDefaultHeight : static_cast<LONG>(h);
  RealFaceMetrics face;
  m.face = RealFaceOf(std::u16string_view(font.lfFaceName));
  if (m.face != RealFaceId::None && RealFaceMetricsIn(m.face, kFaceUnits, &face) &&
      face.ascender + face.descender > 0) {
    // A negative height is the em, a positive one the cell.
    m.real = true;
    // For example, lfHeight 20 with ascender plus descender of 72000 units gives an em of
    // 20*65536/72000, about 18.2 pixels; lfHeight -20 gives an em of exactly 20.
    m.em = font.lfHeight < 0 ? static_cast<double>(m.height)
                             : static_cast<double>(m.height) * kFaceUnits / (face.ascender + face.descender);
    m.ascent = static_cast<LONG>(std::lround(face.ascender * m.em / kFaceUnits));
    // The height is rebuilt from the rounded ascent and descent, so height minus ascent
    // (tmDescent) is the face's rounded descent.
    m.height = m.ascent + static_cast<LONG>(std::lround(face.descender * m.em / kFaceUnits));
    // At least one pixel, because LayOut and EndEllipsis do nothing for a width of 0 or less.
    m.width = std::max<LONG>(1, static_cast<LONG>(std::lround(face.aveWidth * m.em / kFaceUnits)));
    return m;
  }
  // Synthetic width: an explicit lfWidth capped at 65536, otherwise half the height rounded up
  // (height 15 gives 8). Bold then adds one pixel.
  m.width = font.lfWidth > 0 ? std::min<LONG>(font.lfWidth, 0x10000) : (m.height + 1) / 2;
  if (font.lfWeight >= FW_BOLD) m.width += 1;
  // Ascent is the height minus a quarter of it, rounded down: height 16 gives 12, and height 15
  // gives 15 - 3 = 12.
  m.ascent = m.height - m.height / 4;
  m.italic = font.lfItalic != 0;
  // An italic of height 16 gets an overhang of 2; heights under 8 still get 1.
  m.overhang = m.italic ? std::max<LONG>(1, m.height / 8) : 0;
  return m;
}

// A character's advance in pixels: the cell width, or the real face's
// advance rounded to the pixel.
LONG AdvanceOf(const Metrics& m, char16_t c) {
  if (!m.real) return m.width;
  return static_cast<LONG>(std::lround(RealFaceAdvance(m.face, c, kFaceUnits) * m.em / kFaceUnits));
}

int64_t WidthOf(const Metrics& m, const std::u16string& text) {
  // The synthetic font gives every character the same advance, so the width is the count times the
  // cell width.
  if (!m.real) return static_cast<int64_t>(text.size()) * m.width;
  int64_t total = 0;
  for (char16_t c : text) total += AdvanceOf(m, c);
  return total;
}

LOGFONTW FontOfDc(const Dc& dc) {
  Object* font = FindObjectOf(dc.font, Kind::Font);
  // A handle that names no font object gives a zeroed LOGFONTW, whose lfHeight of 0 leads to
  // kDefaultHeight.
  return font != nullptr ? font->font : LOGFONTW{};
}

// Blank characters draw no ink but still advance the pen; 0xA0 is the no-break space.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0 || c == u'\r' || c == u'\n'; }

std::vector<TextDrawn>& Journal() {
  // Never deleted; TextJournal and ClearTextJournal read and clear it under the display mutex.
  static auto* journal = new std::vector<TextDrawn>;
  return *journal;
}

// Records the text with the DC's face name and text colour. When memory runs out, the entry is
// dropped and the drawing goes on.
void Journalize(HDC hdc, const Dc& dc, const std::u16string& text, POINT at) {
  LOGFONTW font = FontOfDc(dc);
  try {
    Journal().push_back(TextDrawn{hdc, text, at, std::u16string(font.lfFaceName), dc.textColor});
  } catch (const std::bad_alloc&) {
  }
}

// Rotates (px, py), relative to the origin, counter-clockwise as seen.
POINTFIX Turn(double ox, double oy, double px, double py, double angle) {
  // Screen y grows downward, so a positive angle turns +x upward: (1, 0) at 90 degrees lands on
  // (ox, oy - 1).
  double c = std::cos(angle);
  double s = std::sin(angle);
  // x and y are surface pixels; multiplying by 16 below gives FIX values in sixteenths of a pixel.
  double x = ox + px * c + py * s;
  double y = oy - px * s + py * c;
  // Fills test pixel centres: half a pixel on puts them on whole points.
  return POINTFIX{static_cast<FIX>(std::lround(x * 16)) + 8, static_cast<FIX>(std::lround(y * 16)) + 8};
}

// Fills a rectangle given in the text's own axes, relative to the origin and turned by angle. It
// is built as a closed four-point polygon, scan-converted within dc.area and then clipped.
void FillBox(const Dc& dc, Surface& s, double ox, double oy, double left, double top, double right, double bottom,
             double angle, ULONG value) {
  // A synthetic glyph whose cell is 1 pixel wide gives right == left, so it draws nothing.
  if (right <= left || bottom <= top) return;
  raster::Polyline box;
  box.closed = true;
  box.points = {Turn(ox, oy, left, top, angle), Turn(ox, oy, right, top, angle), Turn(ox, oy, right, bottom, angle),
                Turn(ox, oy, left, bottom, angle)};
  std::vector<raster::Span> spans;
  raster::FillSpans({box}, false, dc.area, &spans);
  FillSpansClipped(dc, s, spans, value);
}

// A pixel counts when it lies inside dc.area and inside any clip rectangle.
bool InClip(const Dc& dc, LONG x, LONG y) {
  if (x < dc.area.left || x >= dc.area.right || y < dc.area.top || y >= dc.area.bottom) return false;
  for (const RECT& c : dc.clip) {
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
  }
  return false;
}

// One glyph of the real face with its pen on the baseline at (px, py)
// (surface pixels): each covered pixel moves from what lies there towards
// the text colour by the coverage.
void LayGlyph(const Dc& dc, Surface& s, const RealGlyph& g, LONG px, LONG py) {
  ULONG format = s.bits.format;
  for (LONG y = 0; y < g.height; ++y) {
    for (LONG x = 0; x < g.width; ++x) {
      // Row-major over the glyph's box; the blend below treats 255 as full ink.
      unsigned cover = g.coverage[static_cast<size_t>(y) * g.width + x];
      LONG sx = px + g.left + x;
      // g.left and g.top place the box relative to the pen; top counts upward from the baseline,
      // hence the subtraction.
      LONG sy = py - g.top + y;
      if (cover == 0 || !InClip(dc, sx, sy)) continue;
      COLORREF under = ColorOfValue(format, raster::ReadPixel(s.bits, sx, sy));
      COLORREF ink = dc.textColor;
      auto mix = [&](int shift) {
        int a = static_cast<int>((under >> shift) & 0xFF);
        int b = static_cast<int>((ink >> shift) & 0xFF);
        // A per-channel linear blend with rounding. For example, under 0, ink 255 and cover 128
        // give (0 + 255*128 + 127)/255 = 128.
        return static_cast<COLORREF>((a * 255 + (b - a) * static_cast<int>(cover) + 127) / 255) << shift;
      };
      raster::WritePixel(s.bits, sx, sy, ValueOn(format, mix(0) | mix(8) | mix(16)));
    }
  }
}

// Draws the text's cells from (x, y) (DC pixels, the top-left of the first
// cell): the background of the cells when `opaque`, then each non-blank
// glyph (a box of the synthetic font, or the real face's glyph).
// advances: per character (null: the font's own).
void DrawGlyphs(const Dc& dc, Surface& s, LONG x, LONG y, const std::u16string& text, const INT* advances,
                bool opaque) {
  Metrics m = MetricsOf(FontOfDc(dc));
  // lfEscapement is in tenths of a degree, converted here to radians.
  double angle = FontOfDc(dc).lfEscapement / 10.0 * kPi / 180.0;
  // The DC origin turns DC pixels into surface pixels once; every box and glyph is placed relative
  // to ox and oy.
  double ox = x + dc.origin.x;
  double oy = y + dc.origin.y;
  ULONG format = s.bits.format;
  if (opaque) {
    int64_t total = 0;
    // The background spans the summed advances (lpDx entries when given) by the font height. It is
    // drawn before any glyph, so the ink lands on top.
    for (size_t i = 0; i < text.size(); ++i) total += advances != nullptr ? advances[i] : AdvanceOf(m, text[i]);
    FillBox(dc, s, ox, oy, 0, 0, static_cast<double>(total), m.height, angle, ValueOn(format, dc.bkColor));
  }
  ULONG ink = ValueOn(format, dc.textColor);
  int64_t pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsBlank(text[i]) && !m.real) {
      // A synthetic glyph is a box one pixel narrower than the cell and as tall as the ascent,
      // which leaves a one-pixel gap between neighbours.
      FillBox(dc, s, ox, oy, static_cast<double>(pen), 0, static_cast<double>(pen + m.width - 1), m.ascent, angle, ink);
    } else if (!IsBlank(text[i])) {
      // The pen on the baseline, an ascent below the cell's top along
      // the text's angle, at a whole pixel.
      double along = static_cast<double>(pen);
      LONG px = static_cast<LONG>(std::lround(ox + along * std::cos(angle) + m.ascent * std::sin(angle)));
      LONG py = static_cast<LONG>(std::lround(oy - along * std::sin(angle) + m.ascent * std::cos(angle)));
      RealGlyph g;
      // A glyph the face cannot render is skipped, but the pen still moves on.
      if (RenderRealGlyph(m.face, text[i], m.em, m.em, angle, false, &g)) LayGlyph(dc, s, g, px, py);
    }
    // Blank characters advance the pen too, so spaces and tabs keep their width.
    pen += advances != nullptr ? advances[i] : AdvanceOf(m, text[i]);
  }
}

// Cuts the DC's clip to a rectangle (DC pixels) for one call.
class ClipTo {
 public:
  // Keeps only each clip rectangle's intersection with r, moved into surface pixels. The
  // destructor restores the saved clip, so the cut lasts only for the object's scope.
  ClipTo(Dc& dc, const RECT& r) : dc_(dc), saved_(dc.clip) {
    RECT cut = Offset(r, dc.origin);
    std::vector<RECT> kept;
    for (const RECT& c : dc.clip) {
      RECT piece;
      if (raster::IntersectRect(c, cut, &piece)) kept.push_back(piece);
    }
    // A rectangle outside every clip rectangle leaves the clip empty, and then nothing is drawn.
    dc.clip = std::move(kept);
  }
  ~ClipTo() { dc_.clip = std::move(saved_); }
  ClipTo(const ClipTo&) = delete;
  ClipTo& operator=(const ClipTo&) = delete;

 private:
  Dc& dc_;
  std::vector<RECT> saved_;
};

std::u16string TextOf(LPCWSTR text, int count) {
  // A null pointer gives empty text whatever the count; a negative count reads up to the
  // terminating null.
  if (text == nullptr) return {};
  if (count < 0) return std::u16string(text);
  return std::u16string(text, static_cast<size_t>(count));
}

// DrawTextW's lines: prefixes resolved, tabs expanded, broken at line ends
// (unless single-line) and at spaces where a line would pass `width`.
std::vector<std::u16string> LayOut(const std::u16string& text, UINT format, LONG width, const Metrics& m) {
  std::u16string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // Without DT_NOPREFIX, each '&' is dropped and the character after it kept as is, so "&&"
    // shows one '&' and a trailing '&' vanishes.
    if ((format & DT_NOPREFIX) == 0 && c == u'&') {
      if (i + 1 < text.size()) shown += text[++i];
      continue;
    }
    shown += c;
  }
  std::vector<std::u16string> paragraphs;
  if ((format & DT_SINGLELINE) != 0) {
    paragraphs.push_back(shown);
  } else {
    std::u16string line;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == u'\r' || shown[i] == u'\n') {
        // CR LF counts as one line end, and a lone CR or LF also ends a line. Text ending in a
        // line end yields a final empty line.
        if (shown[i] == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') ++i;
        paragraphs.push_back(line);
        line.clear();
      } else {
        line += shown[i];
      }
    }
    paragraphs.push_back(line);
  }
  if ((format & DT_EXPANDTABS) != 0) {
    for (std::u16string& p : paragraphs) {
      std::u16string out;
      for (char16_t c : p) {
        if (c == u'\t') {
          // Tab stops count from the paragraph's start, so "ab\t" becomes "ab" plus six spaces. A
          // tab already at a stop still adds a full 8 spaces.
          do out += u' ';
          while (out.size() % kTabCells != 0);
        } else {
          out += c;
        }
      }
      p = out;
    }
  }
  // Only multi-line word-break layout goes further; otherwise the paragraphs are the lines.
  if ((format & DT_WORDBREAK) == 0 || (format & DT_SINGLELINE) != 0 || m.width <= 0) return paragraphs;
  // A negative rectangle width is treated as no room at all.
  const int64_t room = std::max<LONG>(width, 0);
  std::vector<std::u16string> lines;
  for (const std::u16string& p : paragraphs) {
    std::u16string rest = p;
    while (WidthOf(m, rest) > room) {
      // Break at the last space that keeps the line inside; a word longer
      // than the line stays whole and overflows.
      size_t cut = std::u16string::npos;
      int64_t used = 0;
      // For example, "ab cd" at 8 pixels per character with a room of 24: the space at index 2
      // fits (16 used), 'c' overflows to 32, so the line is "ab" and the rest is "cd".
      for (size_t k = 0; k < rest.size(); ++k) {
        if (rest[k] == u' ' && used <= room) cut = k;
        used += AdvanceOf(m, rest[k]);
        if (used > room && cut != std::u16string::npos) break;
      }
      // When no cut fits, or the only one is at the start, the line falls back to its first space
      // and that line overflows.
      if (cut == std::u16string::npos || cut == 0) cut = rest.find(u' ');
      // With no space at all, the rest stays as one overflowing line.
      if (cut == std::u16string::npos) break;
      lines.push_back(rest.substr(0, cut));
      size_t next = cut;
      while (next < rest.size() && rest[next] == u' ') ++next;
      rest = rest.substr(next);
    }
    lines.push_back(rest);
  }
  return lines;
}

// Cuts a line that is wider than `width` to what fits with "..." after it.
void EndEllipsis(std::u16string* line, LONG width, const Metrics& m) {
  // Lines that fit, and fonts with no width, are left unchanged.
  if (m.width <= 0 || WidthOf(m, *line) <= width) return;
  const int64_t room = std::max<LONG>(width, 0);
  const int64_t dots = WidthOf(m, u"...");
  size_t keep = 0;
  int64_t used = 0;
  while (keep < line->size() && used + AdvanceOf(m, (*line)[keep]) + dots <= room) used += AdvanceOf(m, (*line)[keep++]);
  *line = line->substr(0, keep) + u"...";
  while (!line->empty() && WidthOf(m, *line) > room) line->pop_back();
}

}  // namespace
}  // namespace standin::display

namespace standin {

std::vector<TextDrawn> TextJournal() {
  // Returns a copy taken under the display mutex, so callers can read it while drawing goes on.
  std::lock_guard<std::mutex> lock(display::Mutex());
  return display::Journal();
}

void ClearTextJournal() {
  std::lock_guard<std::mutex> lock(display::Mutex());
  display::Journal().clear();
}

}  // namespace standin

using namespace standin::display;

WINBASEAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  // A null string is allowed only with a count of 0.
  if (psizl == nullptr || c < 0 || (c > 0 && lpString == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  Metrics m = MetricsOf(FontOfDc(*t.dc));
  // Widths beyond INT32_MAX are capped so they fit in SIZE's LONG.
  psizl->cx = static_cast<LONG>(std::min<int64_t>(WidthOf(m, TextOf(lpString, c)), INT32_MAX));
  psizl->cy = m.height;
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm) {
  if (lptm == nullptr) return FALSE;
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  LOGFONTW font = FontOfDc(*t.dc);
  Metrics m = MetricsOf(font);
  *lptm = TEXTMETRICW{};
  lptm->tmHeight = m.height;
  lptm->tmAscent = m.ascent;
  lptm->tmDescent = m.height - m.ascent;
  lptm->tmAveCharWidth = m.width;
  lptm->tmMaxCharWidth = m.width;
  standin::RealFaceMetrics face;
  // For the real face, the maximum width comes from its metrics; for the synthetic font, every
  // character has the cell width.
  if (m.real && standin::RealFaceMetricsIn(m.face, kFaceUnits, &face)) {
    lptm->tmMaxCharWidth = static_cast<LONG>(std::lround(face.maxWidth * m.em / kFaceUnits));
  }
  lptm->tmWeight = font.lfWeight == FW_DONTCARE ? FW_NORMAL : font.lfWeight;
  lptm->tmDigitizedAspectX = 96;
  lptm->tmDigitizedAspectY = 96;
  lptm->tmFirstChar = 0x20;
  lptm->tmLastChar = 0xFFFC;
  lptm->tmDefaultChar = 0x1F;
  lptm->tmBreakChar = 0x20;
  lptm->tmItalic = m.italic ? 1 : 0;
  lptm->tmUnderlined = font.lfUnderline;
  lptm->tmStruckOut = font.lfStrikeOut;
  lptm->tmPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
  lptm->tmCharSet = font.lfCharSet;
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC) {
  // At most the whole 16-bit range; lpABC must hold wLast - wFirst + 1 entries.
  if (lpABC == nullptr || wLast < wFirst || wLast > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  Metrics m = MetricsOf(FontOfDc(*t.dc));
  for (UINT i = 0; i <= wLast - wFirst; ++i) {
    // An italic synthetic font widens B by the overhang on each side and pulls A and C in, so
    // A+B+C stays the advance. For example, width 8 with overhang 2 gives A -2, B 12, C -2.
    lpABC[i].abcA = -m.overhang;
    lpABC[i].abcB = static_cast<UINT>(AdvanceOf(m, static_cast<char16_t>(wFirst + i)) + 2 * m.overhang);
    lpABC[i].abcC = -m.overhang;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                                   const INT* lpDx) {
  if (c > 0 && lpString == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Counts above INT32_MAX are capped so that TextOf's int count stays non-negative.
  std::u16string text = TextOf(lpString, static_cast<int>(std::min<UINT>(c, INT32_MAX)));
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  // Journalized before the surface check, so calls on DCs without a surface are recorded too.
  Journalize(hdc, *t.dc, text, POINT{x, y});
  if (t.surface == nullptr) return TRUE;
  if (lprect != nullptr && (options & ETO_OPAQUE) != 0) {
    // ETO_OPAQUE fills the whole rectangle with the background colour. This fill is limited by the
    // DC clip only, not by ETO_CLIPPED.
    FillClipped(*t.dc, *t.surface, Offset(*lprect, t.dc->origin), ValueOn(t.surface->bits.format, t.dc->bkColor));
  }
  // Cell backgrounds are painted only in OPAQUE mode, and not when ETO_OPAQUE has already filled
  // the rectangle.
  bool opaque = t.dc->bkMode == OPAQUE && (options & ETO_OPAQUE) == 0;
  if (lprect != nullptr && (options & ETO_CLIPPED) != 0) {
    // The cut lives only for this block, so the DC's clip is restored before the call returns.
    ClipTo clip(*t.dc, *lprect);
    DrawGlyphs(*t.dc, *t.surface, x, y, text, lpDx, opaque);
  } else {
    DrawGlyphs(*t.dc, *t.surface, x, y, text, lpDx, opaque);
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  if (c < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Draws c characters with no options, no rectangle and no advances.
  return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

WINBASEAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  if (lprc == nullptr || (lpchText == nullptr && cchText != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text = TextOf(lpchText, cchText);
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return 0;
  Metrics m = MetricsOf(FontOfDc(*t.dc));
  // May be negative; LayOut and EndEllipsis treat that as no room.
  LONG width = lprc->right - lprc->left;
  std::vector<std::u16string> lines;
  try {
    // LayOut builds strings; a failed allocation ends the call with 0 and ERROR_NOT_ENOUGH_MEMORY.
    lines = LayOut(text, format, width, m);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if ((format & DT_END_ELLIPSIS) != 0) {
    for (std::u16string& line : lines) EndEllipsis(&line, width, m);
  }
  // The line count times the font height, capped at INT32_MAX. This is the return value whether or
  // not anything is drawn.
  LONG height = static_cast<LONG>(std::min<int64_t>(int64_t(lines.size()) * m.height, INT32_MAX));
  if ((format & DT_CALCRECT) != 0) {
    int64_t widest = 0;
    for (const std::u16string& line : lines) widest = std::max(widest, WidthOf(m, line));
    // DT_CALCRECT only moves right and bottom to fit the laid-out text; it draws nothing and
    // journals nothing.
    lprc->right = static_cast<LONG>(std::min<int64_t>(lprc->left + widest, INT32_MAX));
    lprc->bottom = static_cast<LONG>(std::min<int64_t>(int64_t(lprc->top) + height, INT32_MAX));
    return height;
  }
  LONG top = lprc->top;
  if ((format & DT_SINGLELINE) != 0) {
    // DT_VCENTER and DT_BOTTOM act only with DT_SINGLELINE. When both are set, DT_BOTTOM wins
    // because it is applied second.
    if ((format & DT_VCENTER) != 0) top = lprc->top + (lprc->bottom - lprc->top - m.height) / 2;
    if ((format & DT_BOTTOM) != 0) top = lprc->bottom - m.height;
  }
  std::unique_ptr<ClipTo> clip;
  // Unless DT_NOCLIP is set, the clip is cut to lprc for the rest of the call, and the unique_ptr
  // restores it on return.
  if ((format & DT_NOCLIP) == 0) clip = std::make_unique<ClipTo>(*t.dc, *lprc);
  for (size_t i = 0; i < lines.size(); ++i) {
    LONG lineWidth = static_cast<LONG>(std::min<int64_t>(WidthOf(m, lines[i]), INT32_MAX));
    LONG left = lprc->left;
    if ((format & DT_CENTER) != 0) left = lprc->left + (width - lineWidth) / 2;
    // DT_RIGHT is tested after DT_CENTER and wins when both are set. A line wider than the
    // rectangle starts left of lprc->left.
    if ((format & DT_RIGHT) != 0) left = lprc->right - lineWidth;
    LONG y = static_cast<LONG>(top + int64_t(i) * m.height);
    Journalize(hdc, *t.dc, lines[i], POINT{left, y});
    // Each line is journaled even without a surface; in OPAQUE mode its cell background is painted
    // as well.
    if (t.surface != nullptr) DrawGlyphs(*t.dc, *t.surface, left, y, lines[i], nullptr, t.dc->bkMode == OPAQUE);
  }
  return height;
}

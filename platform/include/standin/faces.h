// The stand-in's real faces: distribution fonts read from the files the
// build pins (DejaVu Sans; Liberation Sans, Serif and Mono; IPA Gothic and
// IPA P Gothic for Japanese), drawn through FreeType without hinting, so
// that a picture has the same pixels on every machine. A face name maps to
// one of them: the dialog faces to DejaVu Sans (to IPA P Gothic in a world
// of code page 932, as a Japanese system draws its dialogs), the common
// faces a page or dialog names to their metric-compatible distribution
// face; every other name keeps the synthetic font. A character a face
// lacks is drawn with the Japanese face when that has it.
// Linked by the stand-in, host programs and tests, never by driver code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standin/engine.h"

namespace standin {

// The real faces, by index.
enum class RealFaceId : int {
  None = -1,
  DejaVuSans = 0,
  LiberationSans,
  LiberationSerif,
  LiberationMono,
  IpaGothic,
  IpaPGothic,
};
constexpr int kRealFaceCount = 6;

// The real face of a face name (any case), in the world's code page:
// "DejaVu Sans" and the names dialog templates give their font ("MS Shell
// Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Tahoma", "Segoe UI") are
// DejaVu Sans, or IPA P Gothic under code page 932; "Arial", "Helvetica"
// are Liberation Sans; "Times New Roman", "Times" Liberation Serif;
// "Courier New", "Courier" Liberation Mono; "MS Gothic" (also in its
// Japanese spelling) IPA Gothic; "MS PGothic", "MS UI Gothic", "Meiryo",
// "Meiryo UI" IPA P Gothic; each distribution face also by its own name.
// None for any other name.
RealFaceId RealFaceOf(std::u16string_view face);
// The face's file (a host path); null for None.
const char* RealFaceFile(RealFaceId face);

// The first forms below serve the default face, DejaVu Sans, under its
// own and the dialog names only, whatever the code page: the page
// renderer's text. The 8-bit form takes the name as a print-stream record
// holds it.
bool IsRealFace(std::u16string_view face);
bool IsRealFace(std::string_view face);
// The default face's file (a host path).
const char* RealFaceFile();

// The face's design metrics in units of an em of unitsPerEm; false when
// the face cannot be read.
struct RealFaceMetrics {
  LONG ascender = 0;
  LONG descender = 0;  // positive, below the baseline
  LONG aveWidth = 0;
  LONG maxWidth = 0;
};
bool RealFaceMetricsIn(LONG unitsPerEm, RealFaceMetrics* out);
bool RealFaceMetricsIn(RealFaceId face, LONG unitsPerEm, RealFaceMetrics* out);
// A character's advance in units of an em of unitsPerEm (0 when the face
// cannot be read); with a face, the Japanese face's for a character the
// face lacks.
LONG RealFaceAdvance(char32_t code, LONG unitsPerEm);
LONG RealFaceAdvance(RealFaceId face, char32_t code, LONG unitsPerEm);

// A glyph as FreeType renders it: coverage 0-255 a pixel (mono: 0 or 255),
// rows from the top; its top-left pixel lies `left` right of and `top`
// above the pen on the baseline.
struct RealGlyph {
  LONG left = 0;
  LONG top = 0;
  LONG width = 0;
  LONG height = 0;
  std::vector<uint8_t> coverage;
};
// The glyph of a character at an em of emX x emY pixels, turned by angle
// (radians, counter-clockwise as seen); false when the face cannot be read
// or the sizes are out of range.
bool RenderRealGlyph(char32_t code, double emX, double emY, double angle, bool mono, RealGlyph* out);
// The same in a face, from the Japanese face for a character the face
// lacks.
bool RenderRealGlyph(RealFaceId face, char32_t code, double emX, double emY, double angle, bool mono,
                     RealGlyph* out);
// Whether the face itself has a glyph for the character.
bool RealFaceHasGlyph(RealFaceId face, char32_t code);
// The glyph's outline at that em, in 1/16 pixel relative to the pen on the
// baseline, y growing downwards: closed figures of lines and Beziers.
bool RealGlyphOutline(char32_t code, double emX, double emY, std::vector<PathFigure>* figures);

}  // namespace standin

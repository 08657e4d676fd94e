// The stand-in's real face: the distribution's DejaVu Sans, read from the
// file the build pins, drawn through FreeType without hinting, so that a
// picture has the same pixels on every machine. The display side draws the
// dialog faces with it and the graphics engine offers it to the rendering
// DLL as a TrueType face; every other face name keeps the synthetic font.
// Linked by the stand-in, host programs and tests, never by driver code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standin/engine.h"

namespace standin {

// Whether a face name is drawn with the real face: "DejaVu Sans" and the
// names dialog templates give their font ("MS Shell Dlg", "MS Shell Dlg 2",
// "MS Sans Serif", "Tahoma", "Segoe UI"). The 8-bit form takes the name as
// a print-stream record holds it.
bool IsRealFace(std::u16string_view face);
bool IsRealFace(std::string_view face);
// The face's file (a host path).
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
// A character's advance in units of an em of unitsPerEm (0 when the face
// cannot be read).
LONG RealFaceAdvance(char32_t code, LONG unitsPerEm);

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
// The glyph's outline at that em, in 1/16 pixel relative to the pen on the
// baseline, y growing downwards: closed figures of lines and Beziers.
bool RealGlyphOutline(char32_t code, double emX, double emY, std::vector<PathFigure>* figures);

}  // namespace standin

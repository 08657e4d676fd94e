// The engine's drawing objects (clip, path, brush, translation, transform,
// font, string) as the rest of the engine reads them. Each object is a
// record whose first member is the public object a driver sees; the engine
// finds its own record from the public pointer through a registry, so a
// record the engine did not make is never taken for one of its own.
#pragma once

#include <vector>

#include "gdi/raster_blt.h"
#include "gdi/raster_convert.h"
#include "standin/engine.h"
#include "win/ddi.h"

namespace standin::engine {

// ---- Clip (engine_clip.cpp).
// The rectangles a CLIPOBJ lets through, disjoint: all for none or
// DC_TRIVIAL, the bounds for DC_RECT and for a clip the engine did not
// make, the region's rectangles for the engine's own.
raster::Clip ClipOf(const CLIPOBJ* clip);

// ---- Paths (engine_path.cpp).
// The figures of an engine path; false for a path the engine did not make.
bool PathFiguresOf(const PATHOBJ* path, std::vector<PathFigure>* figures);
// A new engine path of the figures (null when memory is short); freed by
// EngDeletePath.
PATHOBJ* NewPath(std::vector<PathFigure> figures);

// ---- Brushes (engine_brush.cpp).
// The brush for a target format with its origin (the target position of
// the pattern's top-left): solid from iSolidColor, hatches and patterns
// from the engine's own copy, converted into *storage. False for a pattern
// brush the engine did not make.
bool BrushOf(const BRUSHOBJ* brush, ULONG targetFormat, POINTL origin, raster::Brush* out, std::vector<ULONG>* storage);

// ---- Translations and transforms (engine_xlate.cpp, engine_xform.cpp).
// The translation of a XLATEOBJ (none for null or XO_TRIVIAL).
raster::Translation TranslationOf(const XLATEOBJ* xlate);
// The matrix of a transform; the identity for null or a foreign one.
XFORML MatrixOf(const XFORMOBJ* xform);
// A transform object owned by another engine object (a font).
XFORMOBJ* NewOwnedTransform(const XFORML& matrix);
void DeleteOwnedTransform(XFORMOBJ* xform);

// ---- Fonts (engine_font.cpp).
// A glyph's cell in device pixels: its advance (the bitmap's width), its
// ascent above the baseline and its height.
struct GlyphCell {
  LONG advance = 0;
  LONG ascent = 0;
  LONG height = 0;
};
// False for a font the engine did not make; *fixedPitch tells whether every
// advance is the same.
bool GlyphCellOf(const FONTOBJ* font, HGLYPH glyph, GlyphCell* cell, bool* fixedPitch);

// ---- Strings (engine_string.cpp).
// Every glyph position of a string, whatever its enumeration state.
bool GlyphPositionsOf(const STROBJ* string, std::vector<GLYPHPOS>* positions);

}  // namespace standin::engine

// The engine's reading of the drawing objects a call passes: the clip as
// rectangles, the brush as the raster core paints with it, the translation
// as a table.
#pragma once

#include <vector>

#include "gdi/raster_blt.h"
#include "gdi/raster_convert.h"
#include "win/ddi.h"

namespace standin::engine {

// The rectangles a CLIPOBJ lets through: all for none or DC_TRIVIAL, the
// bounds for DC_RECT and for a complex clip the engine did not make, the
// region's rectangles for the engine's own.
raster::Clip ClipOf(const CLIPOBJ* clip);
// The brush for a target format with its origin (the target position of the
// pattern's top-left): solid from iSolidColor, a pattern from the engine's
// own copy of it, whose converted values are kept in *storage. False for a
// pattern brush the engine did not make.
bool BrushOf(const BRUSHOBJ* brush, ULONG targetFormat, POINTL origin, raster::Brush* out, std::vector<ULONG>* storage);
// The translation of a XLATEOBJ (none for null or XO_TRIVIAL).
raster::Translation TranslationOf(const XLATEOBJ* xlate);

}  // namespace standin::engine

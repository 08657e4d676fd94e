// The graphics engine's text entry point. In raster mode the engine draws
// the string into the band; in vector mode the string's colours, ROP and
// clip are selected and the string goes out in the font-text method (font
// record, then codes, boxes or outlines) or in the glyph-download method.
#pragma once

#include "win/ddi.h"
#include "win/types.h"

// Draws one string with its opaque rectangle and its extra rectangles
// (underline, strike-out). FALSE with ERROR_INVALID_PARAMETER for missing
// objects or a bad PDEV; FALSE when anything of the string cannot be sent.
BOOL APIENTRY DrvTextOut(SURFOBJ* surface, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects,
                         RECTL* opaqueRect, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin,
                         MIX mix);

// The engine's path drawing calls: strokes, fills and both, each with the
// pen realised into the line attributes, the brush, colour, background
// mode, ROP and clip selected, then the path as path records, or handed
// back to the engine's own drawing when the device cannot take it.
#pragma once

#include "win/ddi.h"

struct TplxPdev;

// The stroke of a call whose PDEV is checked: a solid brush only; FALSE
// when the pen cannot be realised, a record cannot be written or the
// brush cannot be selected (ERROR_NOT_ENOUGH_MEMORY).
BOOL StrokePathCore(TplxPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                    BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix);
// The fill of a call whose PDEV is checked, with the alternate or (with
// FP_WINDINGMODE) the winding rule.
BOOL FillPathCore(TplxPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                  MIX mix, FLONG options);
// A fill with the fill brush, then, when it succeeded, a stroke with the
// stroke brush under the fill mix.
BOOL FillAndStrokePath(TplxPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                       BRUSHOBJ* strokeBrush, LINEATTRS* lineAttributes, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                       MIX fillMix, FLONG options);

// ---- Entry points of the driver's function table. Each checks its PDEV
// (ERROR_INVALID_PARAMETER and FALSE), draws nothing and answers TRUE
// when drawing is switched off, and FALSE once the output has failed.
BOOL APIENTRY DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                            POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix);
BOOL APIENTRY DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                          FLONG options);
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                                   BRUSHOBJ* strokeBrush, LINEATTRS* lineAttributes, BRUSHOBJ* fillBrush,
                                   POINTL* brushOrigin, MIX fillMix, FLONG options);

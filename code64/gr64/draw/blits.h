// Bit-block transfers, copies and stretches. In vector mode a brush
// operation becomes one rectangle record (or, under a very complex clip,
// the clip region's span records) and a source becomes image records, with
// masks, format conversions and reductions drawn by the engine into
// temporary bitmaps first; in raster mode the engine draws, and a finished
// band is sent through the copy core.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct TplxPdev;

// The engine's entry points: FALSE for an invalid PDEV (with
// ERROR_INVALID_PARAMETER) or once the output has failed, TRUE without
// drawing under the skip-drawing switch.
BOOL APIENTRY DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                        RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                        POINTL* brushOrigin, ROP4 rop4);
// A source that is not an engine bitmap erases the target rectangle white
// and sends nothing; a target other than the device surface fails.
BOOL APIENTRY DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                          POINTL* sourcePoint);
BOOL APIENTRY DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                            COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                            RECTL* sourceRect, POINTL* maskPoint, ULONG mode);
// Not hooked in raster mode, so it does not test it.
BOOL APIENTRY DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                               COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                               RECTL* sourceRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, ROP4 rop4);

// The source of a bit-block transfer as image records (the mask first, as a
// 1-bit image under ROP 0xEE, for rop4 0xAACC and 0xCCAA); the ROP, colour
// and clip are in force already. 1, or 0 on any failure (every temporary
// bitmap and buffer released, the last record rolled back).
int BitBltCore(TplxPdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* brushOrigin, RECTL* targetRect,
               POINTL* sourcePoint, SURFOBJ* mask, POINTL* maskPoint, ROP4 rop4);
// A copy of the source onto the target rectangle as one image record; also
// what sends a finished band. 1 or 0 as BitBltCore.
int CopyBitsCore(TplxPdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* sourcePoint, RECTL* targetRect);
// A stretch of the source rectangle onto the target rectangle: mirrored
// and converted sources through a temporary bitmap, large ones reduced or
// sent for the device to scale. 1 or 0 as BitBltCore.
int StretchBltCore(TplxPdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, COLORADJUSTMENT* adjustment,
                   POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect, SURFOBJ* mask, POINTL* maskPoint,
                   ROP4 rop4);

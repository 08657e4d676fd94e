// Graphics entry points of the function table whose own modules come
// later: surfaces and banding, blits, brushes,
// paths, escapes and colour transforms. Each has its
// real signature and the PDEV check (ERROR_INVALID_PARAMETER and the
// entry point's failure value for an invalid PDEV); until its module
// replaces it, a valid PDEV gets the same failure value with
// ERROR_NOT_SUPPORTED.
#pragma once

#include "win/ddi.h"
#include "win/icm.h"
#include "win/types.h"

// ---- Surfaces and banding. DrvEnableSurface makes a device surface of
// the printable page that hooks no drawing call, and DrvDisableSurface
// deletes it; DrvDisableSurface sets no error for an invalid PDEV.
HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev);
VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev);
BOOL APIENTRY DrvStartBanding(SURFOBJ* surface, POINTL* origin);
BOOL APIENTRY DrvNextBand(SURFOBJ* surface, POINTL* origin);

// ---- Blits and stretches.
BOOL APIENTRY DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                        RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                        POINTL* brushOrigin, ROP4 rop4);
BOOL APIENTRY DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                          POINTL* sourcePoint);
BOOL APIENTRY DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                            COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                            RECTL* sourceRect, POINTL* maskPoint, ULONG mode);
BOOL APIENTRY DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                               COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                               RECTL* sourceRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, ROP4 rop4);

// ---- Brushes and paths.
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                              ULONG hatch);
BOOL APIENTRY DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                            POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix);
BOOL APIENTRY DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                          MIX mix, FLONG options);
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                                   BRUSHOBJ* strokeBrush, LINEATTRS* lineAttributes, BRUSHOBJ* fillBrush,
                                   POINTL* brushOrigin, MIX fillMix, FLONG options);

// ---- Escapes and dithering.
ULONG APIENTRY DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG mode, ULONG color, ULONG* dither);

// ---- Colour transforms.
HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV dhpdev, LPLOGCOLORSPACEW colorSpace, PVOID sourceProfile,
                                           ULONG sourceSize, PVOID destinationProfile, ULONG destinationSize,
                                           PVOID targetProfile, ULONG targetSize, DWORD reserved);
BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE transform);


// The PDEV's drawing surface: in vector mode a device surface whose hooked
// drawing calls write the print stream, in raster mode a banded bitmap
// that the engine draws into and DrvNextBand sends band by band.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

// Hooks of each mode: raster mode takes blits, stretches and text, vector
// mode also paths, copies and (unless switched off) stretches with a ROP.
constexpr FLONG kRasterHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT;
constexpr FLONG kVectorHooksNoStretchRop =
    kRasterHooks | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS;
constexpr FLONG kVectorHooks = kVectorHooksNoStretchRop | HOOK_STRETCHBLTROP;

// Bytes of one-bit rows a band may hold, whatever the band's own format.
constexpr uint32_t kBandBytes = 307200;

// Rows of a band of a page `width` pixels wide and `height` high: the
// one-bit rows of `width` pixels that fit kBandBytes, rounded down to a
// multiple of 32, plus 32; at most `height`.
uint32_t GetBandHeight(uint32_t width, uint32_t height);

// The engine's entry points. DrvEnableSurface makes the surface of the
// PDEV's mode, associates it with the device and keeps its handle in the
// PDEV; null for an invalid PDEV (ERROR_INVALID_PARAMETER), an empty page,
// or a bitmap or surface the engine refuses (nothing is left behind).
// DrvDisableSurface deletes it; an invalid PDEV is left alone, without an
// error.
HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev);
VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev);

// The device's GDIINFO: the page, resolution, colour format and halftone
// facts that decide how the engine draws for the PDEV.
#pragma once

#include <cstdint>

#include "win/ddi.h"

struct TplxPdev;

// Fills the caller's GDIINFO with min(size, 320) bytes of the PDEV's
// record, and keeps the printable size in dots as the surface size. A null
// record receives nothing.
void FillGdiInfo(TplxPdev* pdev, ULONG size, GDIINFO* gdiInfo);
// The halftone pattern code for the smaller of the two resolutions.
ULONG GetHalftonePatternSize(ULONG xResolution, ULONG yResolution);

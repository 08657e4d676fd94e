// The band loop of a raster-mode page: DrvStartBanding starts the page
// (under EMF spooling, when the engine has not), puts the device's clip
// and ROP in their band state and clears the band; DrvNextBand sends the
// finished band as image records, clears it and moves down, and the last
// band sends the page.
#pragma once

#include "win/ddi.h"
#include "win/types.h"

// The engine's entry points; the band surface is the PDEV's banded bitmap.
// Both give FALSE with ERROR_INVALID_PARAMETER for an invalid PDEV, a
// surface without pixel memory or no origin. DrvStartBanding answers the
// origin (0, 0); FALSE when the page cannot be started or the clip reset
// or ROP record cannot be written.
BOOL APIENTRY DrvStartBanding(SURFOBJ* surface, POINTL* origin);
// Answers the next band's origin, or (-1, -1) after the page's last band,
// whose DrvNextBand sends the page and answers its result. FALSE (the
// origin and the page left as they were) when the band cannot be sent.
BOOL APIENTRY DrvNextBand(SURFOBJ* surface, POINTL* origin);

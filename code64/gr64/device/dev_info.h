// The device's DEVINFO: graphics capabilities, default fonts, dithering
// and the default palette, which the PDEV keeps until it is disabled.
#pragma once

#include <cstdint>

#include "win/ddi.h"

struct TplxPdev;

// Fills the caller's DEVINFO with at most min(size, 312) bytes for the
// halftone pattern code, after deleting the PDEV's previous palette. The
// new palette is kept in the PDEV (deleted by DrvDisablePDEV). 1, or 0
// when the palette or its colour array cannot be made.
int FillDevInfo(TplxPdev* pdev, ULONG size, DEVINFO* devInfo, ULONG patternCode);

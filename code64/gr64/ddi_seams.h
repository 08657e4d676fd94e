// Graphics entry points of the function table whose own modules come
// later: surfaces and banding and brushes. Each has its real signature
// and the PDEV check (ERROR_INVALID_PARAMETER and the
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

// ---- Brushes.
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                              ULONG hatch);


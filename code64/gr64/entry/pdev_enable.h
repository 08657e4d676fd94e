// The PDEV's entry points of the driver's function table: enabling,
// completion and disabling. Enabling opens the PDEV's settings context,
// reads its settings and makes its clip cache; disabling frees what the
// drawing, text and colour modules left on it.
#pragma once

#include "win/ddi.h"
#include "win/spool.h"
#include "win/types.h"

// Makes a PDEV for the printer from the DEVMODE (null: the printer's own
// settings), fills the engine's GDIINFO and DEVINFO (at most the sizes
// given) and clears the pattern handles. Null on failure, with nothing
// left allocated but what the context cache keeps. The GDIINFO comes as
// the engine's ULONG array, the type it calls the entry point through.
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns,
                              ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev,
                              LPWSTR deviceName, HANDLE printer);
// Stores the engine's HDEV; an invalid PDEV sets ERROR_INVALID_PARAMETER.
VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
// Frees the clip cache, the default palette, the device fonts, the filter
// list and chain, then the PDEV; an invalid PDEV sets
// ERROR_INVALID_PARAMETER and nothing is freed.
VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev);

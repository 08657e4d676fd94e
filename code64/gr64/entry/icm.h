// Colour transforms for the graphics engine: the destination profile that
// the engine passes in memory is opened with the colour-management module
// and a transform made to it from the application's colour space. The
// PDEV holds one transform and its profile; each handle is released
// exactly once, by a delete, a later create or the PDEV that took them
// over at a device reset.
#pragma once

#include "win/ddi.h"
#include "win/icm.h"
#include "win/types.h"

struct TplxPdev;

// Releases what the PDEV holds (the transform deleted, the profile closed)
// and clears both handles.
void ReleaseColorTransform(TplxPdev* pdev);
// Moves the handles of `from` to `to`, whose own handles are released
// first; `from` keeps none.
void MoveColorTransform(TplxPdev* from, TplxPdev* to);

// Releases the PDEV's handles, opens the destination profile from memory
// and creates the transform to it. Returns the transform, or null (none
// kept) when the profile cannot be opened or the transform made; an
// invalid PDEV gets ERROR_INVALID_PARAMETER.
HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV dhpdev, LPLOGCOLORSPACEW colorSpace, PVOID sourceProfile,
                                           ULONG sourceSize, PVOID destinationProfile, ULONG destinationSize,
                                           PVOID targetProfile, ULONG targetSize, DWORD reserved);
// Releases the PDEV's own handles (the one passed is not consulted): TRUE;
// an invalid PDEV gets ERROR_INVALID_PARAMETER and FALSE.
BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE transform);

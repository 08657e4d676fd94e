// Least behaviour of the graphics entry points whose own modules come
// later: the PDEV check, then the entry point's failure value (the surface
// entry points: a device surface without hooks).
#include "gr64/ddi_seams.h"

#include <type_traits>

#include "gr64/pdev.h"

// The engine calls these through its own function types.
static_assert(std::is_same_v<decltype(&DrvRealizeBrush), PFN_DrvRealizeBrush>);

namespace {

// The error of a call not served: the PDEV check's, or "not supported".
void RefuseCall(const TplxPdev* pdev) {
  SetLastError(IsValidPdev(pdev) != 0 ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
}

BOOL RefuseSurfaceCall(const SURFOBJ* surface) {
  RefuseCall(PdevOfSurface(surface));
  return FALSE;
}

}  // namespace

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  TplxPdev* pdev = PdevOf(dhpdev);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Until the surfaces are built: a device surface of the printable page
  // that hooks only the path and text calls, so that documents print their
  // paths and text.
  SIZEL size{static_cast<LONG>(pdev->printableWidthDots), static_cast<LONG>(pdev->printableLengthDots)};
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
  if (surface == nullptr) return nullptr;
  if (!EngAssociateSurface(surface, pdev->hdev,
                           HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_TEXTOUT)) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  pdev->surface = surface;
  return surface;
}

VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  TplxPdev* pdev = PdevOf(dhpdev);
  if (IsValidPdev(pdev) == 0 || pdev->surface == nullptr) return;
  EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
}

BOOL APIENTRY DrvStartBanding(SURFOBJ* surface, POINTL* /*origin*/) { return RefuseSurfaceCall(surface); }

BOOL APIENTRY DrvNextBand(SURFOBJ* surface, POINTL* /*origin*/) { return RefuseSurfaceCall(surface); }

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* /*brush*/, SURFOBJ* target, SURFOBJ* /*pattern*/, SURFOBJ* /*mask*/,
                              XLATEOBJ* /*xlate*/, ULONG /*hatch*/) {
  return RefuseSurfaceCall(target);
}

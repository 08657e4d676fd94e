// Least behaviour of the graphics entry points whose own modules come
// later: the PDEV check, then the entry point's failure value (the surface
// entry points: a device surface without hooks).
#include "gr64/ddi_seams.h"

#include <type_traits>

#include "gr64/pdev.h"

// The engine calls these through its own function types.
static_assert(std::is_same_v<decltype(&DrvBitBlt), PFN_DrvBitBlt>);
static_assert(std::is_same_v<decltype(&DrvCopyBits), PFN_DrvCopyBits>);
static_assert(std::is_same_v<decltype(&DrvStretchBlt), PFN_DrvStretchBlt>);
static_assert(std::is_same_v<decltype(&DrvStretchBltROP), PFN_DrvStretchBltROP>);
static_assert(std::is_same_v<decltype(&DrvRealizeBrush), PFN_DrvRealizeBrush>);
static_assert(std::is_same_v<decltype(&DrvStrokePath), PFN_DrvStrokePath>);
static_assert(std::is_same_v<decltype(&DrvFillPath), PFN_DrvFillPath>);
static_assert(std::is_same_v<decltype(&DrvStrokeAndFillPath), PFN_DrvStrokeAndFillPath>);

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
  // that hooks no drawing call, so that documents of empty pages print.
  SIZEL size{static_cast<LONG>(pdev->printableWidthDots), static_cast<LONG>(pdev->printableLengthDots)};
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
  if (surface == nullptr) return nullptr;
  if (!EngAssociateSurface(surface, pdev->hdev, 0)) {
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

BOOL APIENTRY DrvBitBlt(SURFOBJ* target, SURFOBJ* /*source*/, SURFOBJ* /*mask*/, CLIPOBJ* /*clip*/,
                        XLATEOBJ* /*xlate*/, RECTL* /*targetRect*/, POINTL* /*sourcePoint*/, POINTL* /*maskPoint*/,
                        BRUSHOBJ* /*brush*/, POINTL* /*brushOrigin*/, ROP4 /*rop4*/) {
  return RefuseSurfaceCall(target);
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* target, SURFOBJ* /*source*/, CLIPOBJ* /*clip*/, XLATEOBJ* /*xlate*/,
                          RECTL* /*targetRect*/, POINTL* /*sourcePoint*/) {
  return RefuseSurfaceCall(target);
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* target, SURFOBJ* /*source*/, SURFOBJ* /*mask*/, CLIPOBJ* /*clip*/,
                            XLATEOBJ* /*xlate*/, COLORADJUSTMENT* /*adjustment*/, POINTL* /*halftoneOrigin*/,
                            RECTL* /*targetRect*/, RECTL* /*sourceRect*/, POINTL* /*maskPoint*/, ULONG /*mode*/) {
  return RefuseSurfaceCall(target);
}

BOOL APIENTRY DrvStretchBltROP(SURFOBJ* target, SURFOBJ* /*source*/, SURFOBJ* /*mask*/, CLIPOBJ* /*clip*/,
                               XLATEOBJ* /*xlate*/, COLORADJUSTMENT* /*adjustment*/, POINTL* /*halftoneOrigin*/,
                               RECTL* /*targetRect*/, RECTL* /*sourceRect*/, POINTL* /*maskPoint*/, ULONG /*mode*/,
                               BRUSHOBJ* /*brush*/, ROP4 /*rop4*/) {
  return RefuseSurfaceCall(target);
}

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* /*brush*/, SURFOBJ* target, SURFOBJ* /*pattern*/, SURFOBJ* /*mask*/,
                              XLATEOBJ* /*xlate*/, ULONG /*hatch*/) {
  return RefuseSurfaceCall(target);
}

BOOL APIENTRY DrvStrokePath(SURFOBJ* surface, PATHOBJ* /*path*/, CLIPOBJ* /*clip*/, XFORMOBJ* /*transform*/,
                            BRUSHOBJ* /*brush*/, POINTL* /*brushOrigin*/, LINEATTRS* /*lineAttributes*/,
                            MIX /*mix*/) {
  return RefuseSurfaceCall(surface);
}

BOOL APIENTRY DrvFillPath(SURFOBJ* surface, PATHOBJ* /*path*/, CLIPOBJ* /*clip*/, BRUSHOBJ* /*brush*/,
                          POINTL* /*brushOrigin*/, MIX /*mix*/, FLONG /*options*/) {
  return RefuseSurfaceCall(surface);
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* /*path*/, CLIPOBJ* /*clip*/, XFORMOBJ* /*transform*/,
                                   BRUSHOBJ* /*strokeBrush*/, LINEATTRS* /*lineAttributes*/,
                                   BRUSHOBJ* /*fillBrush*/, POINTL* /*brushOrigin*/, MIX /*fillMix*/,
                                   FLONG /*options*/) {
  return RefuseSurfaceCall(surface);
}

ULONG APIENTRY DrvEscape(SURFOBJ* surface, ULONG /*escape*/, ULONG /*inSize*/, PVOID /*in*/, ULONG /*outSize*/,
                         PVOID /*out*/) {
  RefuseCall(PdevOfSurface(surface));
  return 0;
}

ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG /*mode*/, ULONG /*color*/, ULONG* /*dither*/) {
  RefuseCall(PdevOf(dhpdev));
  return 0;
}

HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV dhpdev, LPLOGCOLORSPACEW /*colorSpace*/, PVOID /*sourceProfile*/,
                                           ULONG /*sourceSize*/, PVOID /*destinationProfile*/,
                                           ULONG /*destinationSize*/, PVOID /*targetProfile*/, ULONG /*targetSize*/,
                                           DWORD /*reserved*/) {
  RefuseCall(PdevOf(dhpdev));
  return nullptr;
}

BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE /*transform*/) {
  RefuseCall(PdevOf(dhpdev));
  return FALSE;
}


// Drawing on a printer DC's page, as the engine hands a drawing call on:
// to the driver's entry point when the surface's hooks name it, else to
// the engine's own Eng... function on the same surface; and the device
// colour-management calls of a device that has GCAPS_ICM.
#include <string>

#include "gdi/printer_dc.h"
#include "win/kernel.h"

using standin::PrinterMode;
using namespace standin::printer;

namespace {

// Formats a rectangle for the trace as "left,top,right,bottom", e.g. "0,0,100,50"; a null pointer
// gives "none".
std::string RectText(const RECTL* r) {
  if (r == nullptr) return "none";
  return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
         std::to_string(r->bottom);
}

// Adds " clip=" and the clip bounds to a trace detail only when the clip is not trivial; a null or
// DC_TRIVIAL clip adds nothing, so an unclipped call traces no clip at all.
std::string ClipText(const CLIPOBJ* clip) {
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) return "";
  return " clip=" + RectText(&clip->rclBounds);
}

// The surface a drawing call goes to, with the device's hooks.
struct Target {
  // The DC the call was made on; its device hooks and its function table decide between the driver
  // and the engine.
  const Dc* dc = nullptr;
  // The surface CurrentSurface gave; it is not null once TargetOf has returned true.
  SURFOBJ* surface = nullptr;
};

// The surface a drawing call may use right now, or null: a lost device or a DC outside a page has
// none, and a raster page shows its surface only while its band drawer runs, because such a page
// is drawn band by band at its end.
SURFOBJ* CurrentSurface(const Dc& dc) {
  if (dc.lost || !dc.inPage) return nullptr;
  if (dc.device.mode == PrinterMode::Raster && !dc.drawingBand) return nullptr;
  return dc.device.surfaceObject;
}

// Finds the DC and its drawable surface for a drawing call and fills *t. On false the caller just
// returns FALSE, because the last error and the failure are already set: by FindDc for an unknown
// handle, or here with ERROR_INVALID_PARAMETER.
bool TargetOf(HDC hdc, const char* call, Target* t) {
  // Clearing first means any failure left afterwards belongs to this call.
  ClearFailure();
  const Dc* dc = FindDc(hdc, call);
  if (dc == nullptr) return false;
  t->dc = dc;
  t->surface = CurrentSurface(*dc);
  if (t->surface == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // The reason tells a raster page outside its band drawer apart from a DC that has no page
    // open.
    SetFailure(std::string(call) + ": nothing may be drawn now (" +
               (dc->inPage ? "a banded page is drawn band by band at its end" : "no page is open") + ")");
    return false;
  }
  return true;
}

// The driver's entry point when the surface hooks the call, else null. A
// hook without its entry in the driver's table sets *broken.
template <class Proc>
Proc HookedEntry(const Target& t, FLONG hook, ULONG index, const char* name, bool* broken) {
  *broken = false;
  // An unhooked call gets null with *broken false, which sends the caller on to the engine's
  // Eng... function.
  if ((t.dc->device.hooks & hook) == 0) return nullptr;
  auto entry = reinterpret_cast<Proc>(DriverFunction(*t.dc, index));
  // A call the surface hooks but the table lacks is refused, not handed to the engine.
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetFailure(std::string("the surface hooks ") + name + " but the driver's function table has none");
    *broken = true;
  }
  return entry;
}

// Traces the call and, when it refused, sets the failure.
BOOL Finish(const char* name, const std::string& detail, BOOL result) {
  // A detail of "rect=0,0,10,10 rop4=0xCCCC" with a TRUE result is traced as "rect=0,0,10,10
  // rop4=0xCCCC -> TRUE".
  Trace(name, detail + " -> " + (result ? "TRUE" : "FALSE"));
  // The reason quotes the last error the drawing call left. Callers set ERROR_SUCCESS just before
  // the call so that an older error is not reported as the cause.
  if (!result) SetFailure(std::string(name) + " refused (" + LastErrorText() + ")");
  return result;
}

}  // namespace

namespace standin {

// Gives the surface drawing may use now on a DC, or null, without changing the caller's failure
// reason or last error. FindDc sets both for an unknown handle, so both are saved before the
// lookup and put back after it.
SURFOBJ* PrinterSurface(HDC hdc) {
  std::string failure = PrinterFailure();
  DWORD error = GetLastError();
  const Dc* dc = FindDc(hdc, "PrinterSurface");
  SetFailure(failure);
  SetLastError(error);
  return dc != nullptr ? CurrentSurface(*dc) : nullptr;
}

// Every drawing call here keeps one order: find the target, pick the hooked driver entry or else
// the engine function, clear the last error, make the call, then trace it under the name of
// whichever function ran.
BOOL PrinterBitBlt(HDC hdc, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                   POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  Target t;
  if (!TargetOf(hdc, "PrinterBitBlt", &t)) return FALSE;
  bool broken;
  auto drv = HookedEntry<PFN_DrvBitBlt>(t, HOOK_BITBLT, INDEX_DrvBitBlt, "DrvBitBlt", &broken);
  // A broken hook has already set ERROR_INVALID_PARAMETER and its failure, so nothing is drawn.
  if (broken) return FALSE;
  SetLastError(ERROR_SUCCESS);
  BOOL r = drv != nullptr ? drv(t.surface, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4)
                          : EngBitBlt(t.surface, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo,
                                      pptlBrush, rop4);
  // The trace names the function that actually ran, Drv... or Eng..., with the target rectangle,
  // the ROP and any clip.
  return Finish(drv != nullptr ? "DrvBitBlt" : "EngBitBlt",
                "rect=" + RectText(prclTrg) + " rop4=" + Hex(rop4) + ClipText(pco), r);
}

BOOL PrinterCopyBits(HDC hdc, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  Target t;
  if (!TargetOf(hdc, "PrinterCopyBits", &t)) return FALSE;
  bool broken;
  auto drv = HookedEntry<PFN_DrvCopyBits>(t, HOOK_COPYBITS, INDEX_DrvCopyBits, "DrvCopyBits", &broken);
  if (broken) return FALSE;
  SetLastError(ERROR_SUCCESS);
  BOOL r = drv != nullptr ? drv(t.surface, psoSrc, pco, pxlo, prclDest, pptlSrc)
                          : EngCopyBits(t.surface, psoSrc, pco, pxlo, prclDest, pptlSrc);
  return Finish(drv != nullptr ? "DrvCopyBits" : "EngCopyBits", "rect=" + RectText(prclDest) + ClipText(pco), r);
}

BOOL PrinterStretchBlt(HDC hdc, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                       COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                       ULONG iMode) {
  Target t;
  if (!TargetOf(hdc, "PrinterStretchBlt", &t)) return FALSE;
  bool broken;
  auto drv = HookedEntry<PFN_DrvStretchBlt>(t, HOOK_STRETCHBLT, INDEX_DrvStretchBlt, "DrvStretchBlt", &broken);
  if (broken) return FALSE;
  SetLastError(ERROR_SUCCESS);
  BOOL r = drv != nullptr
               ? drv(t.surface, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode)
               : EngStretchBlt(t.surface, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                               iMode);
  // Besides the target, the trace records the source rectangle and the stretch mode.
  return Finish(drv != nullptr ? "DrvStretchBlt" : "EngStretchBlt",
                "rect=" + RectText(prclDest) + " source=" + RectText(prclSrc) + " mode=" + std::to_string(iMode) +
                    ClipText(pco),
                r);
}

BOOL PrinterStretchBltROP(HDC hdc, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                          ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4) {
  Target t;
  if (!TargetOf(hdc, "PrinterStretchBltROP", &t)) return FALSE;
  bool broken;
  auto drv = HookedEntry<PFN_DrvStretchBltROP>(t, HOOK_STRETCHBLTROP, INDEX_DrvStretchBltROP, "DrvStretchBltROP",
                                               &broken);
  if (broken) return FALSE;
  SetLastError(ERROR_SUCCESS);
  BOOL r = drv != nullptr ? drv(t.surface, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                                iMode, pbo, rop4)
                          : EngStretchBltROP(t.surface, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc,
                                             pptlMask, iMode, pbo, rop4);
  return Finish(drv != nullptr ? "DrvStretchBltROP" : "EngStretchBltROP",
                "rect=" + RectText(prclDest) + " source=" + RectText(prclSrc) + " mode=" + std::to_string(iMode) +
                    " rop4=" + Hex(rop4) + ClipText(pco),
                r);
}

BOOL PrinterStrokePath(HDC hdc, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                       LINEATTRS* plineattrs, MIX mix) {
  Target t;
  if (!TargetOf(hdc, "PrinterStrokePath", &t)) return FALSE;
  bool broken;
  auto drv = HookedEntry<PFN_DrvStrokePath>(t, HOOK_STROKEPATH, INDEX_DrvStrokePath, "DrvStrokePath", &broken);
  if (broken) return FALSE;
  SetLastError(ERROR_SUCCESS);
  BOOL r = drv != nullptr ? drv(t.surface, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix)
                          : EngStrokePath(t.surface, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
  // The curve count comes from the path, or is 0 when no path was given.
  return Finish(drv != nullptr ? "DrvStrokePath" : "EngStrokePath",
                "curves=" + std::to_string(ppo != nullptr ? ppo->cCurves : 0) + " mix=" + Hex(mix) + ClipText(pco), r);
}

BOOL PrinterFillPath(HDC hdc, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                     FLONG flOptions) {
  Target t;
  if (!TargetOf(hdc, "PrinterFillPath", &t)) return FALSE;
  bool broken;
  auto drv = HookedEntry<PFN_DrvFillPath>(t, HOOK_FILLPATH, INDEX_DrvFillPath, "DrvFillPath", &broken);
  if (broken) return FALSE;
  SetLastError(ERROR_SUCCESS);
  BOOL r = drv != nullptr ? drv(t.surface, ppo, pco, pbo, pptlBrushOrg, mix, flOptions)
                          : EngFillPath(t.surface, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
  return Finish(drv != nullptr ? "DrvFillPath" : "EngFillPath",
                "curves=" + std::to_string(ppo != nullptr ? ppo->cCurves : 0) + " mix=" + Hex(mix) +
                    " mode=" + std::to_string(flOptions) + ClipText(pco),
                r);
}

BOOL PrinterStrokeAndFillPath(HDC hdc, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                              LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                              FLONG flOptions) {
  Target t;
  if (!TargetOf(hdc, "PrinterStrokeAndFillPath", &t)) return FALSE;
  bool broken;
  auto drv = HookedEntry<PFN_DrvStrokeAndFillPath>(t, HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath,
                                                   "DrvStrokeAndFillPath", &broken);
  if (broken) return FALSE;
  SetLastError(ERROR_SUCCESS);
  BOOL r = drv != nullptr
               ? drv(t.surface, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions)
               : EngStrokeAndFillPath(t.surface, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
                                      flOptions);
  return Finish(drv != nullptr ? "DrvStrokeAndFillPath" : "EngStrokeAndFillPath",
                "curves=" + std::to_string(ppo != nullptr ? ppo->cCurves : 0) + " mix=" + Hex(mixFill) +
                    " mode=" + std::to_string(flOptions) + ClipText(pco),
                r);
}

BOOL PrinterTextOut(HDC hdc, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                    BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  Target t;
  if (!TargetOf(hdc, "PrinterTextOut", &t)) return FALSE;
  bool broken;
  auto drv = HookedEntry<PFN_DrvTextOut>(t, HOOK_TEXTOUT, INDEX_DrvTextOut, "DrvTextOut", &broken);
  if (broken) return FALSE;
  SetLastError(ERROR_SUCCESS);
  BOOL r = drv != nullptr ? drv(t.surface, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix)
                          : EngTextOut(t.surface, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg,
                                       mix);
  // The trace records the glyph count and the background rectangle of the string, plus the opaque
  // rectangle only when one was given.
  return Finish(drv != nullptr ? "DrvTextOut" : "EngTextOut",
                "glyphs=" + std::to_string(pstro != nullptr ? pstro->cGlyphs : 0) +
                    " background=" + RectText(pstro != nullptr ? &pstro->rclBkGround : nullptr) +
                    (prclOpaque != nullptr ? " opaque=" + RectText(prclOpaque) : std::string()) + ClipText(pco),
                r);
}

// Makes a device colour transform through the driver's DrvIcmCreateColorTransform. It returns null
// with ERROR_NOT_SUPPORTED when the device is lost, when its DEVINFO lacks GCAPS_ICM or when the
// table has no entry. It returns null with the driver's last error when the driver gives no
// transform.
HANDLE PrinterCreateColorTransform(HDC hdc, LOGCOLORSPACEW* colorSpace, const void* profile, ULONG profileSize) {
  ClearFailure();
  const Dc* dc = FindDc(hdc, "PrinterCreateColorTransform");
  if (dc == nullptr) return nullptr;
  if (dc->lost || (dc->device.devInfo.flGraphicsCaps & GCAPS_ICM) == 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    SetFailure("the device does no colour management (its DEVINFO lacks GCAPS_ICM)");
    return nullptr;
  }
  auto create =
      reinterpret_cast<PFN_DrvIcmCreateColorTransform>(DriverFunction(*dc, INDEX_DrvIcmCreateColorTransform));
  if (create == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    SetFailure("the driver's function table has no DrvIcmCreateColorTransform");
    return nullptr;
  }
  // The driver receives the engine's own copy of the profile.
  std::vector<BYTE> copy;
  // A null profile or a profileSize of 0 leaves the copy empty, and the driver then receives a
  // null pointer and a size of 0.
  if (profile != nullptr) copy.assign(static_cast<const BYTE*>(profile), static_cast<const BYTE*>(profile) + profileSize);
  SetLastError(ERROR_SUCCESS);
  // Only the colour space and the profile are passed on; the other profile slots are null with
  // size 0, and the flags are 0.
  HANDLE transform = create(dc->device.pdev, colorSpace, nullptr, 0, copy.empty() ? nullptr : copy.data(),
                            static_cast<ULONG>(copy.size()), nullptr, 0, 0);
  Trace("DrvIcmCreateColorTransform",
        "profile=" + std::to_string(copy.size()) + " bytes -> " + (transform != nullptr ? "transform" : "null"));
  if (transform == nullptr) SetFailure("DrvIcmCreateColorTransform gave no transform (" + LastErrorText() + ")");
  return transform;
}

// Deletes a transform through the driver's DrvIcmDeleteColorTransform, using the device's PDEV. It
// checks only that the device is not lost and that the table has the entry.
BOOL PrinterDeleteColorTransform(HDC hdc, HANDLE transform) {
  ClearFailure();
  const Dc* dc = FindDc(hdc, "PrinterDeleteColorTransform");
  if (dc == nullptr) return FALSE;
  auto remove =
      reinterpret_cast<PFN_DrvIcmDeleteColorTransform>(DriverFunction(*dc, INDEX_DrvIcmDeleteColorTransform));
  if (dc->lost || remove == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    SetFailure("the driver's function table has no DrvIcmDeleteColorTransform");
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  // The result goes through Finish like the drawing calls, so a FALSE result records the driver's
  // last error.
  return Finish("DrvIcmDeleteColorTransform", "", remove(dc->device.pdev, transform));
}

}  // namespace standin

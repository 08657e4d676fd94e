// Test and host control of printer DCs: the engine's side of a page (the
// drawing calls the engine hands to the driver when it hooked them, else
// to its own Eng... function), the band replay of raster pages, the
// device behind a DC, and the trace of every call the engine made into the
// driver. Linked by tests and host programs only, never by driver code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/ddi.h"
#include "win/icm.h"
#include "win/printdc.h"

namespace standin {

// ---- Trace: one entry per call the engine made for a printer DC, into
// the driver (Drv...) or, for a drawing call the driver did not hook, into
// its own Eng... function, in order. detail holds the arguments that tell
// the call apart and, after "->", its answer. The trace keeps the first
// 4,096 calls; when more were made, a last entry named "..." says how many
// were not kept.
struct PrinterCall {
  std::string name;
  std::string detail;
};
std::vector<PrinterCall> PrinterTrace();
void ClearPrinterTrace();

// The reason of the last failure of a printer-DC call on this thread,
// naming the entry point and the last error (e.g. "DrvEnablePDEV gave no
// PDEV (last error 87 ERROR_INVALID_PARAMETER)"); empty after a success.
std::string PrinterFailure();

// ---- The device behind a DC.
enum class PrinterMode {
  Vector,  // a device surface: the driver draws every hooked call itself
  Raster,  // a bitmap marked for banding: pages are drawn band by band
  Bitmap,  // a bitmap the size of the page: drawn into directly
};
struct PrinterDevice {
  HANDLE printer = nullptr;  // the spooler handle the driver was given
  HDEV hdev = nullptr;
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  PrinterMode mode = PrinterMode::Vector;
  FLONG hooks = 0;
  SIZEL page{};     // the page in device pixels (GDIINFO ulHorzRes, ulVertRes)
  SIZEL surfaceSize{};  // the surface (the band's size in raster mode)
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  bool documentEvents = false;  // the interface DLL exports DrvDocumentEvent
  bool inDocument = false;
  bool inPage = false;
  DWORD jobId = 0;
};
// False when hdc is not a printer DC.
bool QueryPrinterDevice(HDC hdc, PrinterDevice* device);

// In raster mode StartPage leaves out the driver's DrvStartPage, as the
// engine does when it replays a spooled metafile (the driver then starts
// the page from DrvStartBanding). Off for a new DC.
bool SetEmfReplay(HDC hdc, bool on);

// ---- Drawing a page. In vector and bitmap mode drawing calls go straight
// to the surface between StartPage and EndPage. In raster mode the page is
// drawn in EndPage, once per band: after DrvStartBanding and each
// DrvNextBand that gives a band origin, the band drawer draws the page's
// operations into the band bitmap, moved by -origin; false from it stops
// the page (EndPage fails). The drawer stays set for later pages.
using BandDrawer = std::function<bool(POINTL origin)>;
bool SetBandDrawer(HDC hdc, BandDrawer drawer);

// The surface drawing calls go to now: the device surface or page bitmap
// while a page is open, the band bitmap while a band is drawn; null when
// nothing may be drawn (no page, or raster mode outside the band drawer).
SURFOBJ* PrinterSurface(HDC hdc);

// The drawing calls, on the surface PrinterSurface names. Each goes to the
// driver's entry point when the surface's hooks name it, else to the
// engine's Eng... function; FALSE (with PrinterFailure set) when there is
// no surface to draw on or the call refuses.
BOOL PrinterBitBlt(HDC hdc, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                   POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
BOOL PrinterCopyBits(HDC hdc, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc);
BOOL PrinterStretchBlt(HDC hdc, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                       COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                       ULONG iMode);
BOOL PrinterStretchBltROP(HDC hdc, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                          ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4);
BOOL PrinterStrokePath(HDC hdc, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                       LINEATTRS* plineattrs, MIX mix);
BOOL PrinterFillPath(HDC hdc, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                     FLONG flOptions);
BOOL PrinterStrokeAndFillPath(HDC hdc, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                              LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                              FLONG flOptions);
BOOL PrinterTextOut(HDC hdc, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                    BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);

// ---- Device colour management: the driver's transform from a logical
// colour space to a destination profile given in memory. Only for a
// device whose DEVINFO has GCAPS_ICM (else null and ERROR_NOT_SUPPORTED);
// null also when the driver gives none or lacks the entry.
HANDLE PrinterCreateColorTransform(HDC hdc, LOGCOLORSPACEW* colorSpace, const void* profile, ULONG profileSize);
BOOL PrinterDeleteColorTransform(HDC hdc, HANDLE transform);

}  // namespace standin

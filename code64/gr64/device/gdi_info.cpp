// GDIINFO of the PDEV.
#include "gr64/device/gdi_info.h"

#include <algorithm>
#include <cstring>

#include "gr64/device/pdev.h"

namespace {

constexpr ULONG kGdiInfoVersion = 0x500;
constexpr ULONG kTextCaps = 0x581F;
constexpr ULONG kFullColor = 0xFFFFFF;
constexpr ULONG kSizeUnitMillimetres = 2;
constexpr int64_t kMicrometresPerTenthMm = 100;
constexpr ULONG kTenthMmPerMm = 10;
// The aspect along the diagonal: the resolution times the square root of
// two, in thousandths.
constexpr ULONG kDiagonalPerMille = 1414;
constexpr ULONG kStyleStepsPerInch = 25;

// Chromaticities of the printer's inks in 1/10000, luminance 0.
constexpr COLORINFO kColorInfo = {
    {6380, 3350, 0},  // red
    {2345, 6075, 0},  // green
    {1410, 932, 0},   // blue
    {2000, 2450, 0},  // cyan
    {5210, 2100, 0},  // magenta
    {4750, 5100, 0},  // yellow
    {3127, 3290, 0},  // alignment white
    12500,            // red gamma
    12500,            // green gamma
    12500,            // blue gamma
    585,              // magenta in cyan dye
    120,              // yellow in cyan dye
    0,                // cyan in magenta dye
    0,                // yellow in magenta dye
    0,                // cyan in yellow dye
    10000,            // magenta in yellow dye
};

struct ColorFormat {
  ULONG bitsPixel;
  ULONG planes;
  ULONG numColors;
  ULONG numPalReg;
};

ColorFormat ChooseColorFormat(const TplxPdev* pdev) {
  bool monochrome = IsMonochromePdev(pdev);
  if (pdev->rasterMode != 0) return monochrome ? ColorFormat{1, 1, 2, 2} : ColorFormat{8, 3, kFullColor, kFullColor};
  if (pdev->colorProcess == 1) return pdev->color == 2 ? ColorFormat{1, 1, 8, 20} : ColorFormat{1, 1, 2, 2};
  if (pdev->colorProcess == 2) return {24, 1, kFullColor, kFullColor};
  return {8, 3, kFullColor, kFullColor};
}

// One bit a pixel for monochrome raster pages, and for monochrome vector
// pages drawn on a one-bit device surface; 24 bits otherwise.
bool IsOneBitHalftone(const TplxPdev* pdev) {
  bool monochrome = IsMonochromePdev(pdev);
  if (pdev->rasterMode != 0) return monochrome;
  return pdev->oneBitSurface != 0 && monochrome;
}

// A size in 0.1 mm as GDIINFO gives it: millimetres, or negative
// micrometres.
ULONG PageSizeField(uint32_t tenthMm, uint16_t sizeUnit) {
  if (sizeUnit == kSizeUnitMillimetres) return tenthMm / kTenthMmPerMm;
  return static_cast<ULONG>(-static_cast<int64_t>(tenthMm) * kMicrometresPerTenthMm);
}

}  // namespace

void FillGdiInfo(TplxPdev* pdev, ULONG size, GDIINFO* gdiInfo) {
  GDIINFO info = {};
  ULONG resolution = pdev->resolution;
  info.ulVersion = kGdiInfoVersion;
  info.ulTechnology = DT_RASPRINTER;
  info.ulHorzSize = PageSizeField(pdev->printableWidthTenthMm, pdev->sizeUnit);
  info.ulVertSize = PageSizeField(pdev->printableLengthTenthMm, pdev->sizeUnit);
  info.ulHorzRes = pdev->printableWidthDots;
  info.ulVertRes = pdev->printableLengthDots;
  pdev->surfaceWidth = pdev->printableWidthDots;
  pdev->surfaceHeight = pdev->printableLengthDots;
  ColorFormat format = ChooseColorFormat(pdev);
  info.cBitsPixel = format.bitsPixel;
  info.cPlanes = format.planes;
  info.ulNumColors = format.numColors;
  info.ulNumPalReg = format.numPalReg;
  info.flRaster = 0;
  info.ulLogPixelsX = resolution;
  info.ulLogPixelsY = resolution;
  info.flTextCaps = kTextCaps;
  info.ulAspectX = resolution;
  info.ulAspectY = resolution;
  info.ulAspectXY = resolution * kDiagonalPerMille / 1000;
  info.xStyleStep = 1;
  info.yStyleStep = 1;
  info.denStyleStep = static_cast<LONG>(resolution / kStyleStepsPerInch);
  info.ptlPhysOffset = {pdev->printableOffsetX, pdev->printableOffsetY};
  info.szlPhysSize = {static_cast<LONG>(pdev->paperWidthDots), static_cast<LONG>(pdev->paperLengthDots)};
  info.ciDevice = kColorInfo;
  info.ulDevicePelsDPI = 0;
  info.ulPrimaryOrder = PRIMARY_ORDER_CBA;
  info.ulHTPatternSize = GetHalftonePatternSize(resolution, resolution);
  info.ulHTOutputFormat = IsOneBitHalftone(pdev) ? HT_FORMAT_1BPP : HT_FORMAT_24BPP;
  info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  if (gdiInfo != nullptr) std::memcpy(gdiInfo, &info, std::min<size_t>(size, sizeof info));
}

ULONG GetHalftonePatternSize(ULONG xResolution, ULONG yResolution) {
  ULONG smaller = std::min(xResolution, yResolution);
  if (smaller >= 2400) return 15;
  if (smaller >= 1800) return 13;
  if (smaller >= 1200) return 11;
  if (smaller >= 900) return 9;
  if (smaller >= 400) return 7;
  if (smaller < 180) return 3;
  return 5;
}

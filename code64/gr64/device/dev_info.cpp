// DEVINFO of the PDEV.
#include "gr64/device/dev_info.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "gr64/device/charsets.h"
#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"

namespace {

constexpr FLONG kRasterCaps = GCAPS_MONO_DITHER | GCAPS_COLOR_DITHER | GCAPS_HALFTONE;  // 0x430
constexpr FLONG kVectorCaps =
    GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE;  // 0x1F
static_assert(kRasterCaps == 0x430 && kVectorCaps == 0x1F);

// Dither cell size for each halftone pattern code.
constexpr uint8_t kDitherSizes[16] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16};

// Black, then white.
constexpr ULONG kMonochromePalette[2] = {0x00000000, 0x00FFFFFF};

// The default font of vector pages in the first language.
constexpr LONG kDefaultFontWeight = 400;
constexpr BYTE kDefaultFontOutPrecision = 1;
constexpr BYTE kDefaultFontClipPrecision = 2;
constexpr BYTE kDefaultFontPitchAndFamily = 0x11;
constexpr char16_t kDefaultFontFace[] = u"明朝";
constexpr uint32_t kPointsPerInch = 72;

bool IsMonochromeRaster(const TplxPdev* pdev) {
  return pdev->rasterMode != 0 && IsMonochromePdev(pdev);
}

FLONG GraphicsCaps(const TplxPdev* pdev) {
  FLONG caps = pdev->rasterMode != 0 ? kRasterCaps : kVectorCaps;
  // The engine may keep the job as a metafile only when the spooled form
  // is wanted and no filter asks for raw data.
  if (pdev->emfSpooling != 0 && pdev->forceRawSeen == 0) {
    caps &= ~GCAPS_DONTJOURNAL;
  } else {
    caps |= GCAPS_DONTJOURNAL;
  }
  if (pdev->color == 2 && pdev->colorMatching == 1 && pdev->icmType == 1) caps |= GCAPS_ICM;
  return caps;
}

// The Mincho default font at the device's resolution (a 10.5-point
// height); all zero when the device has none.
LOGFONTW DefaultFont(const TplxPdev* pdev) {
  LOGFONTW font = {};
  if (pdev->rasterMode != 0 || pdev->languageId != 0 || pdev->defaultFontSwitch == 0) return font;
  uint32_t resolution = pdev->resolution;
  font.lfHeight = static_cast<LONG>((resolution * 10 + resolution / 2) / kPointsPerInch);
  font.lfWidth = font.lfHeight / 2;
  font.lfWeight = kDefaultFontWeight;
  font.lfOutPrecision = kDefaultFontOutPrecision;
  font.lfClipPrecision = kDefaultFontClipPrecision;
  font.lfPitchAndFamily = kDefaultFontPitchAndFamily;
  std::memcpy(font.lfFaceName, kDefaultFontFace, sizeof kDefaultFontFace);
  return font;
}

BYTE DefaultCharset() {
  CharsetCodePage pair = {0, 0};
  if (MapCharsetCodePage(GetAnsiCodePage(), &pair, kMapFromCodePage) == 0) return 0;
  return static_cast<BYTE>(pair.charset);
}

// The two-colour indexed palette; its colour array is taken from the pool
// for the call only.
HPALETTE CreateMonochromePalette(TplxPdev* pdev) {
  auto* colors = static_cast<ULONG*>(PoolAlloc(pdev->pool, sizeof kMonochromePalette));
  if (colors == nullptr) return nullptr;
  std::memcpy(colors, kMonochromePalette, sizeof kMonochromePalette);
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, std::size(kMonochromePalette), colors, 0, 0, 0);
  PoolFree(pdev->pool, colors);
  return palette;
}

}  // namespace

int FillDevInfo(TplxPdev* pdev, ULONG size, DEVINFO* devInfo, ULONG patternCode) {
  DEVINFO info = {};
  info.flGraphicsCaps = GraphicsCaps(pdev);
  info.lfDefaultFont = DefaultFont(pdev);
  info.lfAnsiVarFont = info.lfDefaultFont;
  info.lfAnsiFixFont = info.lfDefaultFont;
  info.lfDefaultFont.lfCharSet = DefaultCharset();
  info.lfAnsiVarFont.lfCharSet = 0;
  info.lfAnsiFixFont.lfCharSet = 0;
  if (pdev->defaultPalette != nullptr) {
    EngDeletePalette(pdev->defaultPalette);
    pdev->defaultPalette = nullptr;
  }
  HPALETTE palette = nullptr;
  if (IsMonochromeRaster(pdev)) {
    uint8_t dither = kDitherSizes[patternCode % std::size(kDitherSizes)];
    info.cxDither = dither;
    info.cyDither = dither;
    info.iDitherFormat = BMF_1BPP;
    info.flGraphicsCaps |= GCAPS_FORCEDITHER;
    palette = CreateMonochromePalette(pdev);
  } else {
    info.iDitherFormat = BMF_24BPP;
    palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  }
  if (palette == nullptr) return 0;
  info.hpalDefault = palette;
  pdev->defaultPalette = palette;
  info.cFonts = 0;
  info.flGraphicsCaps2 = 0;
  if (devInfo != nullptr) std::memcpy(devInfo, &info, std::min<size_t>(size, sizeof info));
  return 1;
}

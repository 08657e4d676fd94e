// DrvEnableSurface and DrvDisableSurface.
#include "gr64/draw/surfaces.h"

#include "gr64/draw/images.h"
#include "gr64/device/pdev.h"

namespace {

constexpr uint32_t kBandRowStep = 32;

// The banded bitmap of raster mode, marked for banding; null when the page
// is empty or the engine refuses.
HSURF MakeBandBitmap(const TplxPdev* pdev) {
  uint32_t width = pdev->surfaceWidth;
  uint32_t height = pdev->surfaceHeight;
  // A zero side gives no bitmap, and sides above INT32_MAX would not fit the LONG fields of SIZEL.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
  ULONG format = IsMonochromePdev(pdev) ? BMF_1BPP : BMF_24BPP;
  uint32_t stride = GetBitmapStride(format, width);
  if (stride == 0) return nullptr;
  // The bitmap is only one band high, not the whole page; the stride still covers the full width
  // in the chosen format.
  SIZEL size{static_cast<LONG>(width), static_cast<LONG>(GetBandHeight(width, height))};
  HBITMAP bitmap = EngCreateBitmap(size, static_cast<LONG>(stride), format, BMF_TOPDOWN, nullptr);
  if (bitmap == nullptr) return nullptr;
  auto surface = reinterpret_cast<HSURF>(bitmap);
  // If marking fails, the bitmap is deleted so nothing is left behind.
  if (!EngMarkBandingSurface(surface)) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  return surface;
}

// The device surface of vector mode, one bit a pixel only when the
// one-bit switch is set on a monochrome device.
HSURF MakeDeviceSurface(TplxPdev* pdev) {
  // Each side is checked against INT32_MAX because it is cast to the LONG fields of SIZEL.
  ULONG format = pdev->oneBitSurface != 0 && IsMonochromePdev(pdev) ? BMF_1BPP : BMF_24BPP;
  if (pdev->printableWidthDots > INT32_MAX || pdev->printableLengthDots > INT32_MAX) return nullptr;
  SIZEL size{static_cast<LONG>(pdev->printableWidthDots), static_cast<LONG>(pdev->printableLengthDots)};
  return EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, format);
}

}  // namespace

uint32_t GetBandHeight(uint32_t width, uint32_t height) {
  uint64_t rowBytes = (uint64_t{width} + 31) / 32 * 4;
  if (rowBytes == 0) return 0;
  // Rows are rounded down to a multiple of 32 and then 32 more are added, so a band is never 0
  // rows. For example, width 4800 gives 600 row bytes, 307200 / 600 = 512 rows, and 512 + 32 =
  // 544, capped at height.
  uint64_t rows = (kBandBytes / rowBytes) / kBandRowStep * kBandRowStep + kBandRowStep;
  return rows > height ? height : static_cast<uint32_t>(rows);
}

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  TplxPdev* pdev = PdevOf(dhpdev);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool raster = pdev->rasterMode != 0;
  HSURF surface = raster ? MakeBandBitmap(pdev) : MakeDeviceSurface(pdev);
  if (surface == nullptr) return nullptr;
  // Raster mode hooks only blits, stretches and text; vector mode adds paths and copies, and drops
  // stretch-with-ROP when the PDEV's switch is set.
  FLONG hooks = raster ? kRasterHooks : pdev->noStretchRopHook != 0 ? kVectorHooksNoStretchRop : kVectorHooks;
  if (!EngAssociateSurface(surface, pdev->hdev, hooks)) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  // DrvDisableSurface deletes this handle and nulls it, so a second disable does nothing.
  pdev->surface = surface;
  return surface;
}

VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  TplxPdev* pdev = PdevOf(dhpdev);
  if (IsValidPdev(pdev) == 0 || pdev->surface == nullptr) return;
  EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
}

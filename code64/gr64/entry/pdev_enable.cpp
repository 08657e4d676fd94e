// The PDEV: enabling, completion and disabling.
#include "gr64/entry/pdev_enable.h"

#include <cstring>

#include "context/context.h"
#include "devmode/settings_state.h"
#include "gr64/device/dev_info.h"
#include "gr64/device/gdi_info.h"
#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/draw/clip_cache.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/entry/icm.h"
#include "gr64/job/pdev_settings.h"
#include "gr64/text/device_fonts.h"
#include "library/context_open.h"
#include "context/library_ops.h"
#include "outside/plugin_list.h"

namespace {

// The settings context of a PDEV: the rendering DLL's open mode, and the
// request flags with which the application's DEVMODE is applied.
constexpr uint32_t kPdevOpenMode = kModeRendering;
constexpr uint32_t kEnableApplyFlags = 0x10008;

// Frees what the PDEV holds beside its pool, then the PDEV.
void ReleasePdev(TplxPdev* pdev) {
  pdev->clipCache = FreeClipCache(pdev, pdev->clipCache);
  if (pdev->defaultPalette != nullptr) {
    EngDeletePalette(pdev->defaultPalette);
    pdev->defaultPalette = nullptr;
  }
  FreeDeviceFonts(pdev, pdev->deviceFonts);
  pdev->deviceFonts = nullptr;
  FreePluginList(pdev->filterList);
  pdev->filterList = nullptr;
  FreePluginNameList(pdev->filterChain);
  pdev->filterChain = nullptr;
  // A transform the engine never deleted goes with the PDEV.
  ReleaseColorTransform(pdev);
  DestroyPdev(pdev);
}

// The pool and the zero-filled PDEV at its start, with both signatures;
// null when memory runs out.
TplxPdev* CreatePdev(HANDLE printer) {
  MemoryPool* pool = CreateMemoryPool();
  if (pool == nullptr) return nullptr;
  auto* pdev = static_cast<TplxPdev*>(PoolAlloc(pool, sizeof(TplxPdev)));
  if (pdev == nullptr) {
    DestroyMemoryPool(pool);
    return nullptr;
  }
  std::memset(pdev, 0, sizeof(TplxPdev));
  pdev->pool = pool;
  pdev->openingSignature = kPdevSignature;
  pdev->closingSignature = kPdevSignature;
  pdev->printer = printer;
  return pdev;
}

// Keeps a pool copy of the DEVMODE with its private part; 0 when memory
// runs out.
int KeepDevmodeCopy(TplxPdev* pdev, const DEVMODEW* devmode) {
  size_t size = size_t{devmode->dmSize} + devmode->dmDriverExtra;
  auto* copy = static_cast<DEVMODEW*>(PoolAlloc(pdev->pool, size));
  if (copy == nullptr) return 0;
  std::memcpy(copy, devmode, size);
  pdev->devmodeCopy = copy;
  return 1;
}

// Builds the PDEV's state after its creation; 0 at the first failure.
int EnablePdev(TplxPdev* pdev, DEVMODEW* devmode, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
               GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo) {
  pdev->module = GetDriverInstance();
  if (pdev->module == nullptr) return 0;
  pdev->context = OpenSettingsContext(pdev->printer, pdev->printer, nullptr, kPdevOpenMode);
  if (pdev->context == nullptr) return 0;
  if (ApplySettingsState(pdev->context, devmode, kEnableApplyFlags) == 0) return 0;
  if (devmode != nullptr && KeepDevmodeCopy(pdev, devmode) == 0) return 0;
  if (LoadPdevSettings(pdev) == 0) return 0;
  FillGdiInfo(pdev, gdiInfoSize, gdiInfo);
  ULONG patternCode = GetHalftonePatternSize(pdev->resolution, pdev->resolution);
  if (FillDevInfo(pdev, devInfoSize, devInfo, patternCode) == 0) return 0;
  pdev->deviceFonts = nullptr;
  if (devInfo != nullptr && devInfoSize >= offsetof(DEVINFO, cFonts) + sizeof devInfo->cFonts) devInfo->cFonts = 0;
  if (patterns != nullptr) {
    for (ULONG i = 0; i < patternCount; ++i) patterns[i] = nullptr;
  }
  // A PDEV without its clip cache could not clip, so it is not made.
  pdev->clipCache = CreateClipCache(pdev);
  if (pdev->clipCache == nullptr) return 0;
  pdev->osVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  GetVersionExW(&pdev->osVersion);
  return 1;
}

}  // namespace

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* devmode, LPWSTR /*logicalAddress*/, ULONG patternCount, HSURF* patterns,
                              ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo,
                              HDEV /*hdev*/, LPWSTR /*deviceName*/, HANDLE printer) {
  TplxPdev* pdev = CreatePdev(printer);
  if (pdev == nullptr) return nullptr;
  if (EnablePdev(pdev, devmode, patternCount, patterns, gdiInfoSize, reinterpret_cast<GDIINFO*>(gdiInfo),
                 devInfoSize, devInfo) == 0) {
    ReleasePdev(pdev);
    return nullptr;
  }
  return reinterpret_cast<DHPDEV>(pdev);
}

VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  TplxPdev* pdev = PdevOf(dhpdev);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  pdev->hdev = hdev;
}

VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  TplxPdev* pdev = PdevOf(dhpdev);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  ReleasePdev(pdev);
}

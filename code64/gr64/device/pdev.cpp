// The PDEV record: its checks and its release with its pool.
#include "gr64/device/pdev.h"

#include "context/context.h"
#include "gr64/device/memory_pool.h"
#include "library/context_open.h"

// Both conditions are needed: a monochrome colour process with dmColor 2, or dmColor 1 with
// another process, answers false.
bool IsMonochromePdev(const TplxPdev* pdev) {
  return pdev->colorProcess == kColorProcessMono && pdev->color == kDmColorMonochrome;
}

int IsValidPdev(const TplxPdev* pdev) {
  return pdev != nullptr && pdev->openingSignature == kPdevSignature && pdev->closingSignature == kPdevSignature
             ? 1
             : 0;
}

TplxPdev* PdevOf(DHPDEV dhpdev) { return reinterpret_cast<TplxPdev*>(dhpdev); }

TplxPdev* PdevOfSurface(const SURFOBJ* surface) { return surface != nullptr ? PdevOf(surface->dhpdev) : nullptr; }

void DestroyPdev(TplxPdev* pdev) {
  if (pdev == nullptr) return;
  PoolFree(pdev->pool, pdev->devmodeCopy);
  pdev->devmodeCopy = nullptr;
  pdev->module = nullptr;
  if (pdev->context != nullptr) {
    CloseSettingsContext(pdev->context);
    pdev->context = nullptr;
  }
  // This must come last: the PDEV is itself a block of this pool, so none of its fields may be
  // read after this call.
  DestroyMemoryPool(pdev->pool);
}

// Colour transforms of the PDEV.
#include "gr64/entry/icm.h"

#include "gr64/device/pdev.h"
#include "win/files.h"
#include "win/kernel.h"

// Deletes the transform before closing the profile it was built from and skips null handles. Both
// fields are then cleared, so a later release by a delete, a new create or the PDEV's own release
// finds nothing left to free.
void ReleaseColorTransform(TplxPdev* pdev) {
  if (pdev == nullptr) return;
  if (pdev->colorTransform != nullptr) DeleteColorTransform(pdev->colorTransform);
  if (pdev->colorProfile != nullptr) CloseColorProfile(pdev->colorProfile);
  pdev->colorTransform = nullptr;
  pdev->colorProfile = nullptr;
}

// The `from == to` return matters: releasing `to` first would otherwise free the very handles
// about to be moved. Clearing `from` afterwards leaves a single owner, so releasing both PDEVs
// frees each handle once.
void MoveColorTransform(TplxPdev* from, TplxPdev* to) {
  if (from == nullptr || to == nullptr || from == to) return;
  ReleaseColorTransform(to);
  to->colorTransform = from->colorTransform;
  to->colorProfile = from->colorProfile;
  from->colorTransform = nullptr;
  from->colorProfile = nullptr;
}

HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV dhpdev, LPLOGCOLORSPACEW colorSpace, PVOID /*sourceProfile*/,
                                           ULONG /*sourceSize*/, PVOID destinationProfile, ULONG destinationSize,
                                           PVOID /*targetProfile*/, ULONG /*targetSize*/, DWORD /*reserved*/) {
  TplxPdev* pdev = PdevOf(dhpdev);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The PDEV holds one transform, so the previous pair is released before the new profile is
  // opened. A create that fails therefore leaves none of the old handles behind.
  ReleaseColorTransform(pdev);
  PROFILE profile = {};
  profile.dwType = PROFILE_MEMBUFFER;
  profile.pProfileData = destinationProfile;
  profile.cbDataSize = destinationSize;
  pdev->colorProfile = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (pdev->colorProfile == nullptr) return nullptr;
  pdev->colorTransform = CreateColorTransformW(colorSpace, pdev->colorProfile, nullptr, BEST_MODE);
  return pdev->colorTransform;
}

BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE /*transform*/) {
  TplxPdev* pdev = PdevOf(dhpdev);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The handle the engine passes is not consulted; whatever the PDEV holds is released.
  ReleaseColorTransform(pdev);
  return TRUE;
}

// Least behaviour of the operations whose own modules come later.
#include "gr64/gr64_seams.h"

#include <cstring>

#include "gr64/memory_pool.h"
#include "gr64/pdev.h"

ClipCache* CreateClipCache(TplxPdev* pdev) {
  if (pdev == nullptr) return nullptr;
  auto* cache = static_cast<ClipCache*>(PoolAlloc(pdev->pool, sizeof(ClipCache)));
  if (cache != nullptr) std::memset(cache, 0, sizeof(ClipCache));
  return cache;
}

ClipCache* FreeClipCache(TplxPdev* pdev, ClipCache* cache) {
  if (pdev != nullptr) PoolFree(pdev->pool, cache);
  return nullptr;
}

void FreeDeviceFonts(TplxPdev* /*pdev*/, DeviceFontTable* /*table*/) {}

namespace {

int ExpandEmptyGroup(uint32_t* length) {
  if (length != nullptr) *length = 0;
  return 0;
}

}  // namespace

int ExpandJobStartCommands(SettingsContext* /*context*/, uint32_t /*size*/, BYTE* /*buffer*/, uint32_t* length) {
  return ExpandEmptyGroup(length);
}

int ExpandPageStartCommands(SettingsContext* /*context*/, uint32_t /*size*/, BYTE* /*buffer*/, uint32_t* length) {
  return ExpandEmptyGroup(length);
}

int ExpandPageEndCommands(SettingsContext* /*context*/, uint32_t /*size*/, BYTE* /*buffer*/, uint32_t* length) {
  return ExpandEmptyGroup(length);
}

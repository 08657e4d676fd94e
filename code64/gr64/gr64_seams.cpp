// Least behaviour of the operations whose own modules come later.
#include "gr64/gr64_seams.h"

#include <cstring>

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "gr64/memory_pool.h"
#include "gr64/pdev.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "win/spool.h"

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

void InvalidateClipCache(TplxPdev* pdev) {
  if (pdev != nullptr && pdev->clipCache != nullptr) pdev->clipCache->valid = 0;
}

void FreeDeviceFonts(TplxPdev* /*pdev*/, DeviceFontTable* /*table*/) {}

void ClearGlyphCache(TplxPdev* /*pdev*/) {}

const ControlRecord* FindCmmProfileControl(SettingsContext* /*context*/) { return nullptr; }

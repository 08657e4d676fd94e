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

BYTE* SetupClipping(TplxPdev* /*pdev*/, CLIPOBJ* /*clip*/) { return nullptr; }

BYTE* AllocPathBuffer(TplxPdev* /*pdev*/, uint32_t /*curves*/, uint32_t* size) {
  if (size != nullptr) *size = 0;
  return nullptr;
}

uint32_t CollectPathPoints(TplxPdev* /*pdev*/, PATHOBJ* /*path*/, uint32_t* closed, BYTE* /*buffer*/,
                           int32_t /*dx*/, int32_t /*dy*/) {
  if (closed != nullptr) *closed = 0;
  return 0;
}

BOOL DownloadGlyphText(TplxPdev* /*pdev*/, STROBJ* /*string*/, FONTOBJ* /*font*/, CLIPOBJ* /*clip*/,
                       IFIMETRICS* /*metrics*/, const XFORML* /*transform*/, const EmMetrics* /*em*/,
                       FontDescription* /*description*/) {
  return FALSE;
}

BOOL WriteGlyphText(TplxPdev* /*pdev*/, FONTOBJ* /*font*/, STROBJ* /*string*/, const EmMetrics* /*em*/,
                    int32_t /*ascent*/, int32_t /*descent*/, const XFORML* /*transform*/,
                    const FontDescription* /*description*/) {
  return FALSE;
}

void ClearGlyphCache(TplxPdev* /*pdev*/) {}

void ApplyJobControlSettings(SettingsContext* /*context*/, HANDLE /*printer*/, DWORD /*jobId*/) {}

const ControlRecord* FindCmmProfileControl(SettingsContext* /*context*/) { return nullptr; }

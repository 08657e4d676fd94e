// The glyph cache's buckets and generations.
#include "gr64/text/glyph_cache.h"

#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"

namespace {

// The mask stands for the modulus only because the bucket count, 1,024, is a power of two.
constexpr uint32_t kBucketMask = kGlyphCacheBuckets - 1;

}  // namespace

uint32_t HashGlyph(const TplxPdev* /*pdev*/, uint32_t fontId, uint16_t generation, uint16_t code) {
  // The sum is taken in 32 bits and then masked: font id 1000, generation 2 and code 65 give 1067
  // & 1023 = 43.
  return (fontId + generation + code) & kBucketMask;
}

GlyphCacheEntry* AddGlyphCacheEntry(TplxPdev* pdev, uint32_t bucket, uint32_t fontId, uint16_t generation,
                                    uint16_t code, uint8_t glyphMode) {
  if (pdev == nullptr || bucket >= kGlyphCacheBuckets) return nullptr;
  GlyphCacheSlab* slab = pdev->glyphSlabs;
  // A new slab is needed when there is none or the newest is full. It is pushed in front, so only
  // the newest slab ever has free entries.
  if (slab == nullptr || slab->used == kGlyphSlabEntries) {
    slab = static_cast<GlyphCacheSlab*>(PoolAlloc(pdev->pool, sizeof(GlyphCacheSlab)));
    if (slab == nullptr) return nullptr;
    slab->next = pdev->glyphSlabs;
    slab->used = 0;
    pdev->glyphSlabs = slab;
  }
  GlyphCacheEntry* entry = &slab->entries[slab->used++];
  *entry = GlyphCacheEntry{fontId, generation, code, nullptr, glyphMode};
  // Entries are appended at the tail, so each chain keeps insertion order. Adding does not look
  // for an equal entry first.
  GlyphCacheEntry* last = pdev->glyphBuckets[bucket];
  if (last == nullptr) {
    pdev->glyphBuckets[bucket] = entry;
    return entry;
  }
  while (last->next != nullptr) last = last->next;
  last->next = entry;
  return entry;
}

bool FindGlyphCacheEntry(const TplxPdev* pdev, uint32_t bucket, uint32_t fontId, uint16_t generation, uint16_t code,
                         uint8_t glyphMode) {
  if (pdev == nullptr || bucket >= kGlyphCacheBuckets) return false;
  for (const GlyphCacheEntry* e = pdev->glyphBuckets[bucket]; e != nullptr; e = e->next) {
    // All four fields must match: the same code in another glyph mode or generation counts as a
    // different glyph.
    if (e->fontId == fontId && e->generation == generation && e->code == code && e->glyphMode == glyphMode) {
      return true;
    }
  }
  return false;
}

int ClearGlyphCache(TplxPdev* pdev) {
  if (pdev == nullptr) return 1;
  // The bucket heads are cleared before the slabs are freed, so no chain is left pointing into
  // freed entries.
  for (GlyphCacheEntry*& head : pdev->glyphBuckets) head = nullptr;
  // Newest first: each slab is found near the pool's newest end.
  GlyphCacheSlab* slab = pdev->glyphSlabs;
  while (slab != nullptr) {
    GlyphCacheSlab* next = slab->next;
    PoolFree(pdev->pool, slab);
    slab = next;
  }
  pdev->glyphSlabs = nullptr;
  // The 16-bit generation also enters the hash, so after the cache is cleared the same glyph falls
  // into another bucket.
  ++pdev->glyphGeneration;
  return 1;
}

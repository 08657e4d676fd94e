// The glyph cache of a PDEV: which glyphs the printer already holds on the
// page, in 1,024 buckets of 20-byte entries. The entries are taken from
// slabs of the PDEV's pool, so that emptying the cache gives the pool back
// a few blocks, newest first, rather than walking it once an entry. Each
// emptying starts a new cache generation, so that a glyph sent before it
// is sent again after it.
#pragma once

#include <cstdint>

struct TplxPdev;

// One cached glyph: 20 bytes, packed to 4 so that the pointer does not pad
// it to 24 (its members are only ever reached through the entry).
#pragma pack(push, 4)
struct GlyphCacheEntry {
  uint32_t fontId;  // the FONTOBJ's iUniq
  uint16_t generation;
  uint16_t code;
  GlyphCacheEntry* next;  // the next entry of the bucket
  uint8_t glyphMode;      // 2 character text, 3 glyph-index text
};
#pragma pack(pop)
static_assert(sizeof(GlyphCacheEntry) == 20);

// Entries a slab holds.
constexpr uint32_t kGlyphSlabEntries = 64;

// A pool block of entries; the PDEV keeps its slabs newest first.
struct GlyphCacheSlab {
  GlyphCacheSlab* next;  // the next older slab
  uint32_t used;
  GlyphCacheEntry entries[kGlyphSlabEntries];
};

// The bucket of a glyph: (font id + generation + code) & 0x3FF.
uint32_t HashGlyph(const TplxPdev* pdev, uint32_t fontId, uint16_t generation, uint16_t code);
// Appends an entry for the glyph at the end of the bucket's chain. The
// entry (owned by the cache), or null for a bucket out of range or when
// a new slab is needed and the pool is exhausted.
GlyphCacheEntry* AddGlyphCacheEntry(TplxPdev* pdev, uint32_t bucket, uint32_t fontId, uint16_t generation,
                                    uint16_t code, uint8_t glyphMode);
// True when the bucket holds an entry with the same font id, generation,
// code and glyph mode; false for a bucket out of range.
bool FindGlyphCacheEntry(const TplxPdev* pdev, uint32_t bucket, uint32_t fontId, uint16_t generation, uint16_t code,
                         uint8_t glyphMode);
// Frees every slab of entries, empties the buckets and starts the next generation
// (16-bit, wrapping); 1.
int ClearGlyphCache(TplxPdev* pdev);

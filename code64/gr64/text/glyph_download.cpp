// Glyph download: the download font, the run form with the glyph cache and
// the per-glyph form.
#include "gr64/text/glyph_download.h"

#include <cstring>

#include "gr64/text/glyph_cache.h"
#include "gr64/text/glyph_compress.h"
#include "gr64/text/glyph_records.h"
#include "gr64/text/glyph_walk.h"
#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/text/text_math.h"
#include "gr64/text/text_records.h"
#include "items/byte_fields.h"
#include "win/kernel.h"

namespace {

constexpr char kEudcName[] = "EUDC";
// The printer's resident faces by their code-page-932 names: mincho,
// gothic, and their vertical forms.
constexpr const char* kResidentFaces[] = {"\x96\xBE\x92\xA9", "\xBA\xDE\xBC\xAF\xB8", "@\x96\xBE\x92\xA9",
                                          "@\xBA\xDE\xBC\xAF\xB8"};
constexpr uint16_t kFontRecordCurrent = 1;
constexpr int kSineShift = 14;
// A buffer is never smaller than this, so that an empty glyph still has one.
constexpr uint32_t kSmallestBuffer = 4;
// An entry of record 0x55.
constexpr size_t kEntryDx = 0;
constexpr size_t kEntryDy = 2;
constexpr size_t kEntryCode = 4;

bool IsResidentFace(const char* name) {
  for (const char* face : kResidentFaces) {
    if (std::strcmp(name, face) == 0) return true;
  }
  return false;
}

// A font whose glyphs the cache may hold: not the EUDC font, not mirrored,
// and with an id (the engine's id 0 means that the font must not be
// cached, and would make the glyphs of different fonts one).
bool IsCacheableFont(const FONTOBJ* font, const XFORML* transform, const FontDescription* d) {
  return std::strcmp(d->familyName, kEudcName) != 0 && std::strcmp(d->faceName, kEudcName) != 0 &&
         !IsMirroredFont(transform) && font->iUniq != 0;
}

uint8_t StringFlags(const STROBJ* string) {
  return (string->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0 ? kGlyphFlagIndex : kGlyphFlagCharacters;
}

uint8_t GlyphMode(const STROBJ* string) {
  return (string->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0 ? kGlyphModeIndex : kGlyphModeCharacters;
}

// The character code of a glyph: the string's character, or for text
// drawn by glyph index the glyph index.
uint16_t GlyphCode(const STROBJ* string, const GLYPHPOS* glyph, ULONG index) {
  if ((string->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0) return static_cast<uint16_t>(glyph->hg);
  return CharacterAt(string, index);
}

// A glyph's bitmap as the engine gives it.
struct GlyphImage {
  const GLYPHBITS* bits;
  uint32_t width;
  uint32_t height;
  uint32_t rowBytes;
  uint32_t rawSize;
  uint32_t bufferSize;  // the raw size rounded up to 4
};

enum class Bits { kNone, kGiven, kTooLarge };

// The glyph's bitmap; kNone when the engine gives none (or a negative
// size), kTooLarge when the records could not carry it.
Bits GetGlyphImage(FONTOBJ* font, const GLYPHPOS* glyph, GlyphImage* image) {
  HGLYPH handle = glyph->hg;
  GLYPHDATA* data = nullptr;
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&data)) == 0 || data == nullptr ||
      data->gdf.pgb == nullptr) {
    return Bits::kNone;
  }
  const GLYPHBITS* bits = data->gdf.pgb;
  if (bits->sizlBitmap.cx < 0 || bits->sizlBitmap.cy < 0) return Bits::kNone;
  const uint64_t rowBytes = (uint64_t{static_cast<uint32_t>(bits->sizlBitmap.cx)} + 7) / 8;
  const uint64_t raw = rowBytes * static_cast<uint32_t>(bits->sizlBitmap.cy);
  if (raw > kLargestGlyphBitmap) return Bits::kTooLarge;
  image->bits = bits;
  image->width = static_cast<uint32_t>(bits->sizlBitmap.cx);
  image->height = static_cast<uint32_t>(bits->sizlBitmap.cy);
  image->rowBytes = static_cast<uint32_t>(rowBytes);
  image->rawSize = static_cast<uint32_t>(raw);
  image->bufferSize = static_cast<uint32_t>((raw + 3) & ~uint64_t{3});
  return Bits::kGiven;
}

BYTE* AllocGlyphBuffer(TplxPdev* pdev, const GlyphImage& image) {
  return static_cast<BYTE*>(
      PoolAlloc(pdev->pool, image.bufferSize > kSmallestBuffer ? image.bufferSize : kSmallestBuffer));
}

// The glyph's data in the zeroed buffer: its code, or its raw rows when
// the code is empty or does not fit.
void CodeGlyph(TplxPdev* pdev, const GlyphImage& image, BYTE* buffer, uint32_t* length, uint8_t* compression) {
  std::memset(buffer, 0, image.bufferSize);
  const uint32_t used =
      CompressGlyphBitmap(pdev, image.bits->aj, buffer, image.bufferSize, image.height, image.rowBytes);
  if (used != 0) {
    *length = used;
    *compression = kGlyphCoded;
    return;
  }
  std::memcpy(buffer, image.bits->aj, image.rawSize);
  *length = image.rawSize;
  *compression = kGlyphRaw;
}

int32_t Wide32(int64_t v) { return static_cast<int32_t>(v); }

bool FitsInt16(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// The position of a glyph of the run: its own, or with fixed pitch the
// position of the first glyph of its batch plus the increment for each
// glyph after it, along x for horizontal text and along y otherwise.
POINTL RunPosition(const GlyphWalk& walk, const GLYPHPOS* glyph, ULONG index, bool fixed, const STROBJ* string) {
  ULONG firstIndex = 0;
  const GLYPHPOS* first = BatchFirstGlyph(&walk, &firstIndex);
  if (!fixed || first == nullptr || firstIndex == index) return glyph->ptl;
  const int64_t step = FixedAdvance(string) * static_cast<int64_t>(index - firstIndex);
  POINTL at = first->ptl;
  if ((string->flAccel & SO_HORIZONTAL) != 0) {
    at.x = Wide32(at.x + step);
  } else {
    at.y = Wide32(at.y + step);
  }
  return at;
}

// The run's entries and its first bitmap position; false when a distance
// does not fit an entry.
bool BuildRunEntries(FONTOBJ* font, STROBJ* string, BYTE* entries, uint32_t* count, POINTL* start) {
  const bool fixed = IsFixedPitch(string);
  GlyphWalk walk{};
  StartGlyphWalk(&walk, string);
  GLYPHPOS* glyph = nullptr;
  ULONG index = 0;
  POINTL previous{string->rclBkGround.left, string->rclBkGround.top};
  *start = previous;
  uint32_t n = 0;
  while (NextGlyph(&walk, &glyph, &index)) {
    BYTE* entry = entries + static_cast<size_t>(n) * kGlyphRunEntrySize;
    std::memset(entry, 0, kGlyphRunEntrySize);
    StoreU16(entry, kEntryCode, GlyphCode(string, glyph, index));
    GlyphImage image{};
    if (GetGlyphImage(font, glyph, &image) == Bits::kGiven) {
      const POINTL at = RunPosition(walk, glyph, index, fixed, string);
      const POINTL bitmap{Wide32(int64_t{at.x} + image.bits->ptlOrigin.x),
                          Wide32(int64_t{at.y} + image.bits->ptlOrigin.y)};
      if (n == 0) {
        *start = bitmap;
      } else {
        const int64_t dx = int64_t{bitmap.x} - previous.x;
        const int64_t dy = int64_t{bitmap.y} - previous.y;
        if (!FitsInt16(dx) || !FitsInt16(dy)) return false;
        StoreI16(entry, kEntryDx, static_cast<int16_t>(dx));
        StoreI16(entry, kEntryDy, static_cast<int16_t>(dy));
      }
      previous = bitmap;
    }
    ++n;
  }
  *count = n;
  return true;
}

}  // namespace

BOOL DownloadGlyphText(TplxPdev* pdev, STROBJ* string, FONTOBJ* font, CLIPOBJ* /*clip*/, IFIMETRICS* metrics,
                       const XFORML* transform, const EmMetrics* em, FontDescription* description) {
  if (pdev == nullptr || string == nullptr || font == nullptr || metrics == nullptr || transform == nullptr ||
      em == nullptr || description == nullptr) {
    return FALSE;
  }
  DescribeFont(string, font, metrics, transform, em, description);
  FontDescription& d = *description;
  d.kind = IsResidentFace(d.familyName) || IsResidentFace(d.faceName) ? kFontKindByCode : kFontKindDownload;
  // A font without an id is never taken for the one in force.
  if (pdev->fontRecordCurrent != 0 && font->iUniq != 0 && pdev->lastFontId == font->iUniq &&
      pdev->lastGlyphMode == d.glyphMode) {
    return TRUE;
  }
  const BYTE* record = d.kind == kFontKindByCode
                           ? EmitFontRecord(&pdev->stream, &d)
                           : EmitDownloadFontRecord(&pdev->stream, &d, font->iUniq, pdev->glyphGeneration);
  if (record == nullptr) return FALSE;
  pdev->lastFontId = font->iUniq;
  pdev->lastGlyphMode = d.glyphMode;
  pdev->fontRecordCurrent = kFontRecordCurrent;
  return TRUE;
}

BOOL WriteGlyphText(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* em, int32_t ascent, int32_t descent,
                    const XFORML* transform, const FontDescription* description) {
  if (pdev == nullptr || font == nullptr || string == nullptr || transform == nullptr || description == nullptr) {
    return FALSE;
  }
  if (string->cGlyphs == 0) return TRUE;
  const bool cacheable = IsCacheableFont(font, transform, description);
  if (cacheable && description->angle == 0 && (string->flAccel & SO_VERTICAL) == 0) {
    return WriteGlyphRun(pdev, font, string, em, ascent, descent, description);
  }
  return DownloadGlyphRun(pdev, font, string, em, ascent, descent, description, cacheable);
}

BOOL WriteGlyphRun(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* em, int32_t ascent, int32_t descent,
                   const FontDescription* description) {
  if (pdev == nullptr || font == nullptr || string == nullptr || description == nullptr) return FALSE;
  // A run counts its glyphs in 16 bits; a longer string goes glyph by glyph.
  if (string->cGlyphs > UINT16_MAX) return DownloadGlyphRun(pdev, font, string, em, ascent, descent, description, true);
  if (DownloadGlyphs(pdev, font, string, em, ascent, descent, description) == FALSE) {
    ClearGlyphCache(pdev);
    return DownloadGlyphRun(pdev, font, string, em, ascent, descent, description, false);
  }
  auto* entries = static_cast<BYTE*>(PoolAlloc(pdev->pool, size_t{string->cGlyphs} * kGlyphRunEntrySize));
  if (entries == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  uint32_t count = 0;
  POINTL start{};
  const bool fits = BuildRunEntries(font, string, entries, &count, &start);
  const BYTE* record = fits ? EmitGlyphRunRecord(&pdev->stream, StringFlags(string), &string->rclBkGround, start.x,
                                                 start.y, entries, count)
                            : nullptr;
  PoolFree(pdev->pool, entries);
  // Glyphs too far apart for the run's 16-bit distances are placed one by
  // one; the printer holds them already.
  if (!fits) return DownloadGlyphRun(pdev, font, string, em, ascent, descent, description, true);
  return record != nullptr ? TRUE : FALSE;
}

BOOL DownloadGlyphs(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* /*em*/, int32_t /*ascent*/,
                    int32_t /*descent*/, const FontDescription* /*description*/) {
  if (pdev == nullptr || font == nullptr || string == nullptr) return FALSE;
  const uint8_t flags = StringFlags(string);
  const uint8_t mode = GlyphMode(string);
  GlyphWalk walk{};
  StartGlyphWalk(&walk, string);
  GLYPHPOS* glyph = nullptr;
  ULONG index = 0;
  while (NextGlyph(&walk, &glyph, &index)) {
    GlyphImage image{};
    const Bits bits = GetGlyphImage(font, glyph, &image);
    if (bits == Bits::kNone) continue;
    if (bits == Bits::kTooLarge) return FALSE;
    const uint16_t code = GlyphCode(string, glyph, index);
    const uint32_t bucket = HashGlyph(pdev, font->iUniq, pdev->glyphGeneration, code);
    if (FindGlyphCacheEntry(pdev, bucket, font->iUniq, pdev->glyphGeneration, code, mode)) continue;
    BYTE* buffer = AllocGlyphBuffer(pdev, image);
    if (buffer == nullptr) return FALSE;
    uint32_t length = 0;
    uint8_t compression = kGlyphRaw;
    CodeGlyph(pdev, image, buffer, &length, &compression);
    const BYTE* record =
        EmitGlyphDownloadRecord(&pdev->stream, flags, image.width, image.height, code, buffer, length, compression);
    PoolFree(pdev->pool, buffer);
    if (record == nullptr) return FALSE;
    if (AddGlyphCacheEntry(pdev, bucket, font->iUniq, pdev->glyphGeneration, code, mode) == nullptr) return FALSE;
  }
  return TRUE;
}

BOOL DownloadGlyphRun(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* /*em*/, int32_t ascent,
                      int32_t /*descent*/, const FontDescription* description, bool cached) {
  if (pdev == nullptr || font == nullptr || string == nullptr || description == nullptr) return FALSE;
  const uint8_t flags = StringFlags(string);
  const uint8_t mode = GlyphMode(string);
  const int64_t upX = (int64_t{ascent} * SinDegrees(description->angle)) >> kSineShift;
  const int64_t upY = (int64_t{ascent} * CosDegrees(description->angle)) >> kSineShift;
  GlyphWalk walk{};
  StartGlyphWalk(&walk, string);
  GLYPHPOS* glyph = nullptr;
  ULONG index = 0;
  while (NextGlyph(&walk, &glyph, &index)) {
    GlyphImage image{};
    const Bits bits = GetGlyphImage(font, glyph, &image);
    if (bits == Bits::kNone) continue;
    if (bits == Bits::kTooLarge) return FALSE;
    GlyphPlacement place{};
    place.bitmap = POINTL{Wide32(int64_t{glyph->ptl.x} + image.bits->ptlOrigin.x),
                          Wide32(int64_t{glyph->ptl.y} + image.bits->ptlOrigin.y)};
    place.box = RECTL{place.bitmap.x, place.bitmap.y, Wide32(int64_t{place.bitmap.x} + image.width),
                      Wide32(int64_t{place.bitmap.y} + image.height)};
    place.cell = POINTL{Wide32(glyph->ptl.x - upX), Wide32(glyph->ptl.y - upY)};
    place.width = image.width;
    place.height = image.height;
    place.code = GlyphCode(string, glyph, index);
    const uint32_t bucket = HashGlyph(pdev, font->iUniq, pdev->glyphGeneration, place.code);
    if (cached && FindGlyphCacheEntry(pdev, bucket, font->iUniq, pdev->glyphGeneration, place.code, mode)) {
      // Only the record without a bitmap is marked: the printer draws it
      // from its cache.
      if (EmitGlyphBitmapRecord(&pdev->stream, kRecordGlyphCached, flags | kGlyphFlagCacheHit, &place, nullptr, 0,
                                kGlyphRaw) == nullptr) {
        return FALSE;
      }
      continue;
    }
    BYTE* buffer = AllocGlyphBuffer(pdev, image);
    if (buffer == nullptr) {
      ClearGlyphCache(pdev);
      buffer = AllocGlyphBuffer(pdev, image);
      if (buffer == nullptr) return FALSE;
    }
    uint32_t length = 0;
    uint8_t compression = kGlyphRaw;
    CodeGlyph(pdev, image, buffer, &length, &compression);
    const BYTE* record = EmitGlyphBitmapRecord(&pdev->stream, cached ? kRecordGlyphCached : kRecordGlyphBitmap, flags,
                                               &place, buffer, length, compression);
    PoolFree(pdev->pool, buffer);
    // A glyph that cannot be placed fails the string rather than vanish
    // from a call that reports success.
    if (record == nullptr) return FALSE;
    if (cached && AddGlyphCacheEntry(pdev, HashGlyph(pdev, font->iUniq, pdev->glyphGeneration, place.code), font->iUniq,
                                     pdev->glyphGeneration, place.code, mode) == nullptr) {
      ClearGlyphCache(pdev);
    }
  }
  return TRUE;
}

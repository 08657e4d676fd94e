// The glyphs of a string, from its positions or the engine's batches.
#include "gr64/text/glyph_walk.h"

// With the string's own positions, the whole string is one batch and more stays FALSE, so the
// engine is never asked for batches. Otherwise count 0 makes the first NextGlyph fetch a batch.
void StartGlyphWalk(GlyphWalk* walk, STROBJ* string) {
  *walk = GlyphWalk{string, nullptr, 0, 0, 0, FALSE};
  if (string->pgp != nullptr) {
    walk->batch = string->pgp;
    walk->count = string->cGlyphs;
    return;
  }
  STROBJ_vEnumStart(string);
  walk->more = TRUE;
}

bool NextGlyph(GlyphWalk* walk, GLYPHPOS** glyph, ULONG* index) {
  if (walk->index >= walk->string->cGlyphs) return false;
  while (walk->at >= walk->count) {
    if (walk->more == FALSE) return false;
    ULONG count = 0;
    GLYPHPOS* batch = nullptr;
    // The result only tells whether more batches follow; the batch returned with FALSE is still
    // used.
    walk->more = STROBJ_bEnum(walk->string, &count, &batch);
    if (batch == nullptr || count == 0) return false;
    walk->batch = batch;
    walk->count = count;
    walk->at = 0;
  }
  *glyph = &walk->batch[walk->at++];
  *index = walk->index++;
  return true;
}

GLYPHPOS* BatchFirstGlyph(const GlyphWalk* walk, ULONG* index) {
  if (walk->batch == nullptr || walk->at == 0) return nullptr;
  *index = walk->index - walk->at;
  return walk->batch;
}

WCHAR CharacterAt(const STROBJ* string, ULONG index) {
  return string->pwszOrg != nullptr && index < string->cGlyphs ? string->pwszOrg[index] : 0;
}

bool IsFixedPitch(const STROBJ* string) {
  return (string->flAccel & SO_FLAG_DEFAULT_PLACEMENT) != 0 && string->ulCharInc != 0;
}

int64_t FixedAdvance(const STROBJ* string) {
  const int64_t inc = string->ulCharInc;
  // With reversed text, each glyph lies one increment before the previous one.
  return (string->flAccel & SO_REVERSED) != 0 ? -inc : inc;
}

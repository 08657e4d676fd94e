// The glyphs of a string in order: from the string's own positions or from
// the engine's enumeration batches, with each glyph's index in the string,
// its character code and the fixed-pitch placement that text output and
// glyph download share.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

// A walk over the glyphs of a string.
struct GlyphWalk {
  STROBJ* string;
  GLYPHPOS* batch;
  ULONG count;  // glyphs in the batch
  ULONG at;     // the next glyph of the batch
  ULONG index;  // the next glyph of the string
  BOOL more;    // the engine has further batches
};

// Starts a walk at the string's first glyph (restarting the engine's
// enumeration when the string has no positions of its own).
void StartGlyphWalk(GlyphWalk* walk, STROBJ* string);
// The next glyph and its index in the string; false at the end (never
// more glyphs than the string counts).
bool NextGlyph(GlyphWalk* walk, GLYPHPOS** glyph, ULONG* index);
// The first glyph of the batch the walk's last glyph came from, and that
// glyph's index in the string; null before the first glyph.
GLYPHPOS* BatchFirstGlyph(const GlyphWalk* walk, ULONG* index);

// The character of the string at `index`; 0 past its end or without text.
WCHAR CharacterAt(const STROBJ* string, ULONG index);
// True for default placement with a character increment.
bool IsFixedPitch(const STROBJ* string);
// The signed fixed advance of the string: negative when reversed.
int64_t FixedAdvance(const STROBJ* string);

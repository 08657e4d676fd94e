// The glyph-download method of text output: the string's font opened by a
// download-font record (0x56), or, for the printer's four resident faces,
// by a font record (0x50) whose characters go as codes; then the glyphs
// themselves as bitmaps. Straight text in a cacheable font downloads each
// glyph once per page and cache generation (0x54) and places the string
// in one run record (0x55); other text places each glyph in its own record
// (0x53 for a cacheable font, 0x57 for the others).
#pragma once

#include <cstdint>

#include "gr64/text/font_text.h"
#include "win/ddi.h"
#include "win/types.h"

struct TplxPdev;

// Builds the description of the string's font (font kind 5, or 2 for a
// resident face by its code-page-932 name) and writes record 0x56 (or
// 0x50) when the font in force at the printer is another one. FALSE when
// an argument is missing or the record cannot be reserved.
BOOL DownloadGlyphText(TplxPdev* pdev, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, IFIMETRICS* metrics,
                       const XFORML* transform, const EmMetrics* em, FontDescription* description);
// Sends the string's glyphs of a font of kind 5: the run form for upright
// horizontal text in a cacheable font, else one record a glyph. FALSE when
// a glyph's record cannot be reserved or memory runs out for good.
BOOL WriteGlyphText(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* em, int32_t ascent, int32_t descent,
                    const XFORML* transform, const FontDescription* description);
// The run form: the glyphs the cache lacks as records 0x54, then one
// record 0x55 of the string's glyphs by their distances. When a glyph
// cannot be downloaded the cache is emptied and the string goes glyph by
// glyph without it. FALSE (ERROR_NOT_ENOUGH_MEMORY for the entries) when
// the run cannot be sent.
BOOL WriteGlyphRun(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* em, int32_t ascent, int32_t descent,
                   const FontDescription* description);
// Downloads each glyph with bits that the cache does not hold (record
// 0x54) and adds it to the cache. FALSE when a buffer, a record or a
// cache entry cannot be had.
BOOL DownloadGlyphs(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* em, int32_t ascent, int32_t descent,
                    const FontDescription* description);
// One record a glyph with bits: with `cached`, record 0x53, without its
// bitmap when the cache holds the glyph; otherwise record 0x57. FALSE when
// a record cannot be reserved or a glyph buffer cannot be had even after
// the cache was emptied.
BOOL DownloadGlyphRun(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* em, int32_t ascent,
                      int32_t descent, const FontDescription* description, bool cached);

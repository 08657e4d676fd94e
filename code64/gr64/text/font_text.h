// The font-text method of text output: the string's font described and
// named to the printer in font record 0x50 (with the font kind that says
// whether the printer draws the characters by code or the driver sends
// their outlines), then the characters as codes with advances (0x52), as
// one box a character (0x51) or as glyph outlines (0x51 with the outline
// flag).
#pragma once

#include <cstdint>

#include "gr64/text/text_records.h"
#include "win/ddi.h"
#include "win/types.h"

struct TplxPdev;

// The string's em square on the page in device pixels, and the internal
// leading, as DrvTextOut computes them from the font transform.
struct EmMetrics {
  uint16_t width;
  uint16_t height;
  uint16_t internalLeading;
};

// Fills the description with what both text methods send of the font:
// simulations, vertical, weight, character set, pitch and family, default
// character, em metrics, angle, the multibyte family and face names and
// the glyph mode. The font kind is left 0 for the method to choose.
void DescribeFont(const STROBJ* string, const FONTOBJ* font, const IFIMETRICS* metrics, const XFORML* transform,
                  const EmMetrics* em, FontDescription* description);
// True when the transform mirrors the font (eM11 and eM22, scaled by 5000,
// of opposite signs).
bool IsMirroredFont(const XFORML* transform);
// Builds the description of the string's font (simulations, vertical,
// weight, angle, names, font kind, glyph mode) and writes record 0x50 when
// the font in force at the printer is another one. FALSE when a name or
// metric is missing or the record cannot be reserved.
BOOL WriteFontText(TplxPdev* pdev, STROBJ* string, FONTOBJ* font, IFIMETRICS* metrics, const XFORML* transform,
                   const EmMetrics* em, FontDescription* description);
// Sends a string of font kind 2 by character codes: one record 0x52 for a
// fixed-pitch string or an upright string on one baseline, else one box a
// character. FALSE (ERROR_NOT_ENOUGH_MEMORY) when the pool is exhausted or
// a record cannot be reserved.
BOOL WriteFontTextCodes(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* em, int32_t ascent,
                        const FontDescription* description);
// One record 0x51 a character: its cell moved up from the baseline by the
// ascent along the angle, as large as the em square. The glyph positions
// are taken from `positions` (`count` of them) or, when null, from the
// string. FALSE when a record cannot be reserved.
BOOL WriteFontTextBox(TplxPdev* pdev, STROBJ* string, const EmMetrics* em, int32_t ascent,
                      const FontDescription* description, const POINTL* positions, uint32_t count);
// One outline record (0x51 with flag 1) a glyph, its points relative to
// the glyph's bounds. FALSE when the engine gives no outline, the point
// buffer cannot be had or a record cannot be reserved.
BOOL WriteFontTextPoints(TplxPdev* pdev, FONTOBJ* font, STROBJ* string);

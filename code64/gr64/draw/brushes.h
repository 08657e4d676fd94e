// Brush realisation: the engine's hatch and pattern brushes turned into
// the device's 32 x 32 pattern, either monochrome (1 bit a pixel, painted
// with two colours) or colour (24 bits a pixel), kept in the engine's
// realised-brush memory of the BRUSHOBJ.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct TplxPdev;

// Side of the device pattern in pixels, and the bytes of its two forms.
constexpr uint32_t kPatternSide = 32;
constexpr uint32_t kMonoPatternBytes = kPatternSide * kPatternSide / 8;
constexpr uint32_t kColorPatternBytes = kPatternSide * kPatternSide * 3;

// The engine's entry point: realises a hatch (style below HS_DDI_MAX) or
// the pattern surface into memory of BRUSHOBJ_pvAllocRbrush. FALSE for an
// invalid PDEV or a missing brush (ERROR_INVALID_PARAMETER), a pattern
// style without a pattern, a pattern whose fields do not describe its
// pixel memory, or no memory; nothing is allocated then.
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                              ULONG hatch);

// 1 when the 64 pixels of an 8 x 8 24-bit pattern (3 bytes each, in
// order) hold at most two colours, read with byte 0 in bits 16-23: the
// first pixel's colour in twoColors[0], the other (0 when there is none)
// in twoColors[1]. 0 for a third colour or any format but BMF_24BPP.
int CountPatternColors(const BYTE* pixels, ULONG format, uint32_t twoColors[2]);

// Resamples an 8 or 24-bit pattern that is not 8 x 8 through the engine
// into the colour form (kColorPatternBytes bytes, 32 rows of 96 bytes,
// turned over for a bottom-up pattern). 1 when done, 0 for an 8 x 8
// pattern or when the engine refuses (nothing is left behind).
int RealizePatternBrush(TplxPdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, BYTE* out);

// Device fonts: the engine's font queries, answered from the PDEV's
// device-font table. The device information reports no device fonts and
// the table stays empty, so text always arrives in engine fonts; the
// table, the glyph-set loading and the width rule are here for the engine
// entry points that consult them.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct TplxPdev;

constexpr uint32_t kDeviceFontMax = 4;
constexpr uint32_t kGlyphSetSlots = 6;
// Resource types of the metric blocks and glyph sets.
constexpr int kMetricResourceType = 258;
constexpr int kGlyphSetResourceType = 260;
// A font row without a glyph set.
constexpr int32_t kNoGlyphSet = -1;

// One device font: its glyph-set kind (0 to 3, or -1) and its metric block
// (u32 total size, u32 offset of the IFIMETRICS inside, then the metrics),
// a pool copy of a type-258 resource.
struct DeviceFontRow {
  int32_t glyphSetKind;
  BYTE* metrics;
};

struct DeviceFontTable {
  uint32_t count;  // at most kDeviceFontMax
  HANDLE module;   // where the resources are read from
  FD_GLYPHSET* glyphSets[kGlyphSetSlots];
  DeviceFontRow fonts[kDeviceFontMax];
};

// The metric block of device font `index` (1-based); null when the table
// is missing or the index is 0 or above the count.
BYTE* GetDeviceFont(const DeviceFontTable* table, uint32_t index);
// A copy of the IFIMETRICS of a metric block; 0 when the block does not
// hold one within its total size.
int ReadDeviceFontMetrics(const BYTE* block, IFIMETRICS* out);
// The advance of a character in font units: the average width for codes
// below 256, for 0x8640 and for codes whose high byte is 0x85; the widest
// increment otherwise.
int32_t GetDeviceCharAdvance(const IFIMETRICS* metrics, uint32_t code);
// The glyph set of device font `index`, loaded into its slot on first use;
// null when there is no such font, its kind has no set or loading fails.
// The set belongs to the table.
FD_GLYPHSET* GetGlyphSet(TplxPdev* pdev, DeviceFontTable* table, uint32_t index);
// A pool copy of the type-260 resource `id` of the module with each run's
// handle pointer set to its share of the handles behind the runs; null
// when the resource is missing or malformed or the pool is exhausted.
FD_GLYPHSET* LoadGlyphSetResource(TplxPdev* pdev, HANDLE module, int id);
// Gives the glyph sets (each once), the metric blocks and the table back
// to the pool; null is ignored.
void FreeDeviceFonts(TplxPdev* pdev, DeviceFontTable* table);

// ---- Entry points of the driver's function table.

// FO_HGLYPHS for every font; an invalid PDEV sets ERROR_INVALID_PARAMETER
// and answers 0.
ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* font);
// The IFIMETRICS of device font `face`, owned by the table; *id := 0.
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
// QFT_KERNPAIRS: a kerning list of only its all-zero end; QFT_GLYPHSET:
// the glyph set of device font `face`. *id := 0.
PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
// Glyph data and maximum extents of a font of the table; -1 otherwise.
LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* glyphData,
                               PVOID buffer, ULONG size);
// The 12.4 widths of `count` glyphs of a font of the table.
BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                                    ULONG count);

// Operations that the device's enabling and disabling, the document and
// page flow and the PJL expansion call and whose own modules come later:
// the clip cache of the clipping module, the device-font table, the glyph
// cache and the colour-profile control. Each has its real declaration and
// the least behaviour its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct PluginList;
struct PluginNameList;
struct SettingsContext;
struct TplxPdev;

// ---- Clip cache (clipping).

// The device's memory of the clip in force at the printer.
struct ClipCache {
  uint32_t valid;
  uint32_t clipId;
  BYTE* record;
  uint32_t kind;  // 0 no clip, 1 rectangle, 3 complex clip
  RECTL rectangle;
};

// An empty cache (valid 0, kind 0) from the PDEV's pool; null when the
// pool is exhausted.
ClipCache* CreateClipCache(TplxPdev* pdev);
// Gives the cache back to the pool; returns null, for the caller to store.
ClipCache* FreeClipCache(TplxPdev* pdev, ClipCache* cache);
// Forgets the clip in force at the printer, so that the next drawing sends
// its clip again; a PDEV without a cache is left alone.
void InvalidateClipCache(TplxPdev* pdev);

// ---- Device fonts.

struct DeviceFontTable;

// Frees the table's glyph sets, metric blocks and the table itself through
// the pool; null is ignored. For now the table is always empty (null).
void FreeDeviceFonts(TplxPdev* pdev, DeviceFontTable* table);

// ---- Glyph cache.

// Forgets the glyphs downloaded on the page. For now no glyph is ever
// cached: nothing to do.
void ClearGlyphCache(TplxPdev* pdev);


// ---- Colour-matching dialog.

struct ControlRecord;
// The control of the colour-profile path in the colour-matching dialog;
// for now none (null), as the rendering DLL binds no dialog.
const ControlRecord* FindCmmProfileControl(SettingsContext* context);

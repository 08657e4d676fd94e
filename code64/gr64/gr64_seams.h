// Operations that the device's enabling and disabling, the document and
// page flow and the PJL expansion call and whose own modules come later:
// the device-font table, the glyph cache and the colour-profile control.
// Each has its real declaration and the least behaviour its callers need
// until its module replaces it.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct PluginList;
struct PluginNameList;
struct SettingsContext;
struct TplxPdev;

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

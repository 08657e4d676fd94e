// Operations that the device's enabling and disabling, the document and
// page flow, the PJL expansion and text output call and whose own modules
// come later: the glyph download and glyph cache and the colour-profile
// control. Each has its real declaration and the least behaviour its
// callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct PluginList;
struct PluginNameList;
struct SettingsContext;
struct TplxPdev;

// ---- Glyph download.

struct EmMetrics;
struct FontDescription;

// The glyph-download method's font set-up and download-font record. For
// now the method is not served: FALSE.
BOOL DownloadGlyphText(TplxPdev* pdev, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, IFIMETRICS* metrics,
                       const XFORML* transform, const EmMetrics* em, FontDescription* description);
// Sends the string's glyphs as downloaded bitmaps. For now FALSE.
BOOL WriteGlyphText(TplxPdev* pdev, FONTOBJ* font, STROBJ* string, const EmMetrics* em, int32_t ascent,
                    int32_t descent, const XFORML* transform, const FontDescription* description);

// ---- Glyph cache.

// Forgets the glyphs downloaded on the page. For now no glyph is ever
// cached: nothing to do.
void ClearGlyphCache(TplxPdev* pdev);


// ---- Colour-matching dialog.

struct ControlRecord;
// The control of the colour-profile path in the colour-matching dialog;
// for now none (null), as the rendering DLL binds no dialog.
const ControlRecord* FindCmmProfileControl(SettingsContext* context);

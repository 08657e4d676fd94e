// Operations that the device's enabling and disabling, the document and
// page flow, the PJL expansion and text output call and whose own modules
// come later: the clip cache of the clipping module, the point data of
// paths, the glyph download and glyph cache, the job-control settings of a job and the colour-profile
// control. Each has its real declaration and the least
// behaviour its callers need until its module replaces it.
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

// What SetupClipping answers when the clip cannot be sent.
inline BYTE* const kClipFailed = reinterpret_cast<BYTE*>(~uintptr_t{0});
// Sends the call's clip unless the printer holds it already: the clip
// record, null when no clip is in force, kClipFailed on failure. For
// now no clip is sent (null).
BYTE* SetupClipping(TplxPdev* pdev, CLIPOBJ* clip);

// ---- Paths.

// A pool buffer for the point data of a path of `curves` curves (40 bytes
// a curve and 16 more), its size in *size; null when the pool is
// exhausted. For now always null (no outline can be collected).
BYTE* AllocPathBuffer(TplxPdev* pdev, uint32_t curves, uint32_t* size);
// Fills `buffer` with the path's point data (its word count, then the
// subpaths), each point moved by (dx, dy); *closed is set when a figure is
// closed. The bytes used, 0 when the path cannot be collected. For now 0.
uint32_t CollectPathPoints(TplxPdev* pdev, PATHOBJ* path, uint32_t* closed, BYTE* buffer, int32_t dx, int32_t dy);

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

// ---- Job control.

// Puts the job-control DLL's answers for the job into the settings. For
// now nothing is applied.
void ApplyJobControlSettings(SettingsContext* context, HANDLE printer, DWORD jobId);


// ---- Colour-matching dialog.

struct ControlRecord;
// The control of the colour-profile path in the colour-matching dialog;
// for now none (null), as the rendering DLL binds no dialog.
const ControlRecord* FindCmmProfileControl(SettingsContext* context);

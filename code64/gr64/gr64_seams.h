// Operations that the device's enabling and disabling, the document and
// page flow and the PJL expansion call and whose own modules come later:
// the clip cache of the clipping module, the device-font table, the glyph
// cache, the job-control settings of a job and the colour-profile
// control. Each has its real declaration and the least
// behaviour its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct PluginList;
struct RecordStream;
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

// ---- Job control.

// Puts the job-control DLL's answers for the job into the settings. For
// now nothing is applied.
void ApplyJobControlSettings(SettingsContext* context, HANDLE printer, DWORD jobId);


// ---- Colour-matching dialog.

struct ControlRecord;
// The control of the colour-profile path in the colour-matching dialog;
// for now none (null), as the rendering DLL binds no dialog.
const ControlRecord* FindCmmProfileControl(SettingsContext* context);

// ---- Clipping of drawing calls.

// The failure answer of SetupClipping.
inline BYTE* const kClipFailed = reinterpret_cast<BYTE*>(~uintptr_t{0});

// Puts the clip of a drawing call in force at the printer: kClipFailed
// when a clip record cannot be written, null when no clip is in force
// afterwards, else the clip record (new or cached). For now no clip is
// sent (null).
BYTE* SetupClipping(TplxPdev* pdev, CLIPOBJ* clip);
// Writes the clip region as span records bounded by the target rectangle;
// the last span record, or null. For now none is written (null), and the
// blit draws with the ordinary clip.
BYTE* WriteClipPath(RecordStream* stream, CLIPOBJ* clip, const RECTL* target);
// 0 when the curve-limit switch is set and the path has more than 5,000
// curves, else 1.
int CanSendClipPath(const TplxPdev* pdev, const PATHOBJ* path);

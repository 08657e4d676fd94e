// Operations that the device's enabling and disabling call and whose own
// modules come later: the clip cache of the clipping module, the
// device-font table and the command groups' PJL expansion. Each has its real declaration and the least behaviour
// its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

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

// ---- Device fonts.

struct DeviceFontTable;

// Frees the table's glyph sets, metric blocks and the table itself through
// the pool; null is ignored. For now the table is always empty (null).
void FreeDeviceFonts(TplxPdev* pdev, DeviceFontTable* table);

// ---- Command groups (PJL expansion).

// The measure-or-fill operations of the job-start, page-start and
// page-end command groups: with no buffer the text's length goes to
// `length`; with a buffer of `size` bytes the text is written there and
// its length given. Negative on failure. For now every group is empty:
// length 0, answer 0.
int ExpandJobStartCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);
int ExpandPageStartCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);
int ExpandPageEndCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);

// Operations that the device's enabling and disabling and the document and
// page flow call and whose own modules come later: the clip cache of the
// clipping module, the device-font table, the glyph cache, the command
// groups' PJL expansion, the job-control settings of a job, and the
// rendering DLL's own settings functions (bidi-valid refresh, filter
// chain). Each has its real declaration and the least behaviour its
// callers need until its module replaces it.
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

// ---- Job control.

// Puts the job-control DLL's answers for the job into the settings. For
// now nothing is applied.
void ApplyJobControlSettings(SettingsContext* context, HANDLE printer, DWORD jobId);

// ---- Settings functions of the rendering DLL.

// xdmBiDirect from the stored bidi flag: the printer data's BidiFlag bit 0
// when item 735 is 1 or the driver ini has no BidiFlag key for the
// printer, else the ini's BidiFlag. Runs no query and writes no file.
void RefreshBidiDataValid(SettingsContext* context);
// The chain of output modules the first filter opens: the install path of
// every entry of the list that has one (in list order), then
// `outputDllName`, then a null pointer; count = filters + 2. Every part is
// its own zero-filled block of the global heap; the caller frees it with
// FreePluginNameList. Null without a name or when memory runs out
// (nothing left allocated).
PluginNameList* BuildFilterChain(const PluginList* list, const char* outputDllName);

// ---- Command groups (PJL expansion).

// The measure-or-fill operations of the job-start, page-start and
// page-end command groups: with no buffer the text's length goes to
// `length`; with a buffer of `size` bytes the text is written there and
// its length given. Negative on failure. For now every group is empty:
// length 0, answer 0.
int ExpandJobStartCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);
int ExpandPageStartCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);
int ExpandPageEndCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);

// Operations that the device's enabling and disabling call and whose own
// modules come later: the settings-state merge of the settings library,
// the plug-in lists of the outside components, the clip cache of the
// clipping module and the device-font table. Each has its real
// declaration and the least behaviour its callers need until its module
// replaces it.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;
struct TplxPdev;

// ---- Settings state (settings library).

// Applies `devmode` (null: the context's own image again) to the context
// under `flags`; the caller's DEVMODE is only read. Without flag 0x8 or
// 0x2000000 nothing happens and the answer is 1. 0 when the context has no
// image, else 1. For now a DEVMODE of this driver's public and private
// sizes is copied over the image's DEVMODE as it stands; others change
// nothing.
int ApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags);

// ---- Plug-in lists (settings library, outside components).

// One plug-in of a list. Every string is a block of its own (FreeMem); the
// name and the install path may be null.
struct PluginEntry {
  char* id;
  char* name;
  char* installPath;
  uint32_t forceRaw;
  uint32_t perPrinter;
};

// `count` entries in the first slots of `entries`.
struct PluginList {
  uint32_t count;
  PluginEntry** entries;
};

// `count` IDs in the first slots of `names`.
struct PluginNameList {
  uint32_t count;
  char** names;
};

// The merged list of the kind for the plug-in folder (no trailing
// backslash; an empty folder has no plug-in file): null when neither
// source lists a plug-in, an argument is null or memory runs out. The
// caller frees it with FreePluginList. For now no plug-in is listed: null.
PluginList* ReadPluginList(const char* kind, const char* folder);
// Free a list with every entry and string, a name list with its names;
// null is allowed. Each returns 1.
int FreePluginList(PluginList* list);
int FreePluginNameList(PluginNameList* names);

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

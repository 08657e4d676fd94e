// Least behaviour of the operations whose own modules come later.
#include "gr64/gr64_seams.h"

#include <cstring>

#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "gr64/memory_pool.h"
#include "gr64/pdev.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "outside/plugin_list.h"

ClipCache* CreateClipCache(TplxPdev* pdev) {
  if (pdev == nullptr) return nullptr;
  auto* cache = static_cast<ClipCache*>(PoolAlloc(pdev->pool, sizeof(ClipCache)));
  if (cache != nullptr) std::memset(cache, 0, sizeof(ClipCache));
  return cache;
}

ClipCache* FreeClipCache(TplxPdev* pdev, ClipCache* cache) {
  if (pdev != nullptr) PoolFree(pdev->pool, cache);
  return nullptr;
}

void InvalidateClipCache(TplxPdev* pdev) {
  if (pdev != nullptr && pdev->clipCache != nullptr) pdev->clipCache->valid = 0;
}

void FreeDeviceFonts(TplxPdev* /*pdev*/, DeviceFontTable* /*table*/) {}

void ClearGlyphCache(TplxPdev* /*pdev*/) {}

void ApplyJobControlSettings(SettingsContext* /*context*/, HANDLE /*printer*/, DWORD /*jobId*/) {}

void RefreshBidiDataValid(SettingsContext* context) {
  if (context == nullptr) return;
  int valid = 0;
  if (GetItemValue(context, kItemServerClientMode) == 1 || HasBidiIniFlag(context) == 0) {
    valid = ReadBidiFlagOfPrinter(context->printer, context);
  } else {
    valid = IsBidiIniFlagSet(context);
  }
  if (valid != 0) {
    SetBidiDataValid(context);
  } else {
    ClearBidiDataValid(context);
  }
}

namespace {

// A zero-filled copy of the text from the global heap; null when memory
// runs out.
char* CopyChainText(const char* text) {
  size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(AllocZero(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

}  // namespace

PluginNameList* BuildFilterChain(const PluginList* list, const char* outputDllName) {
  if (outputDllName == nullptr) return nullptr;
  uint32_t filters = 0;
  if (list != nullptr && list->entries != nullptr) {
    for (uint32_t i = 0; i < list->count; ++i) {
      if (list->entries[i] != nullptr && list->entries[i]->installPath != nullptr) ++filters;
    }
  }
  auto* chain = static_cast<PluginNameList*>(AllocZero(sizeof(PluginNameList)));
  if (chain == nullptr) return nullptr;
  chain->names = static_cast<char**>(AllocZero((size_t{filters} + 2) * sizeof(char*)));
  if (chain->names == nullptr) {
    FreeMem(chain);
    return nullptr;
  }
  // The count covers every slot so far, so that a failure frees what was
  // stored through FreePluginNameList.
  chain->count = filters + 2;
  uint32_t slot = 0;
  for (uint32_t i = 0; filters != 0 && i < list->count; ++i) {
    const PluginEntry* entry = list->entries[i];
    if (entry == nullptr || entry->installPath == nullptr) continue;
    chain->names[slot] = CopyChainText(entry->installPath);
    if (chain->names[slot] == nullptr) {
      FreePluginNameList(chain);
      return nullptr;
    }
    ++slot;
  }
  chain->names[slot] = CopyChainText(outputDllName);
  if (chain->names[slot] == nullptr) {
    FreePluginNameList(chain);
    return nullptr;
  }
  return chain;
}

namespace {

int ExpandEmptyGroup(uint32_t* length) {
  if (length != nullptr) *length = 0;
  return 0;
}

}  // namespace

int ExpandJobStartCommands(SettingsContext* /*context*/, uint32_t /*size*/, BYTE* /*buffer*/, uint32_t* length) {
  return ExpandEmptyGroup(length);
}

int ExpandPageStartCommands(SettingsContext* /*context*/, uint32_t /*size*/, BYTE* /*buffer*/, uint32_t* length) {
  return ExpandEmptyGroup(length);
}

int ExpandPageEndCommands(SettingsContext* /*context*/, uint32_t /*size*/, BYTE* /*buffer*/, uint32_t* length) {
  return ExpandEmptyGroup(length);
}

// Least behaviour of the operations whose own modules come later.
#include "gr64/gr64_seams.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "gr64/memory_pool.h"
#include "gr64/pdev.h"
#include "items/settings_image.h"

namespace {

// Request flags that make a merge happen.
constexpr uint32_t kApplyRequestFlags = 0x8 | 0x2000000;

}  // namespace

int ApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags) {
  if ((flags & kApplyRequestFlags) == 0) return 1;
  if (context == nullptr || context->image == nullptr || IsImagePlaceholder(context->image)) return 0;
  if (devmode == nullptr) return 1;
  if (devmode->dmSize == GetPublicDevmodeSize() && devmode->dmDriverExtra == GetPrivateDevmodeSize()) {
    std::memcpy(context->image, devmode, GetDevmodeSize());
  }
  return 1;
}

PluginList* ReadPluginList(const char* /*kind*/, const char* /*folder*/) { return nullptr; }

int FreePluginList(PluginList* list) {
  if (list == nullptr) return 1;
  for (uint32_t i = 0; i < list->count; ++i) {
    PluginEntry* entry = list->entries[i];
    if (entry == nullptr) continue;
    FreeMem(entry->id);
    FreeMem(entry->name);
    FreeMem(entry->installPath);
    FreeMem(entry);
  }
  FreeMem(list->entries);
  FreeMem(list);
  return 1;
}

int FreePluginNameList(PluginNameList* names) {
  if (names == nullptr) return 1;
  for (uint32_t i = 0; i < names->count; ++i) FreeMem(names->names[i]);
  FreeMem(names->names);
  FreeMem(names);
  return 1;
}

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

void FreeDeviceFonts(TplxPdev* /*pdev*/, DeviceFontTable* /*table*/) {}

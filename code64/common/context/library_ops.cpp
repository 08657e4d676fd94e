// The table of replaceable operations.
#include "context/library_ops.h"

#include "bidi/bidi_cache.h"
#include "outside/resource_strings.h"
#include "devmode/default_settings.h"
#include "items/settings_image.h"

namespace {

constexpr LibraryOps kDefaultOps = {
    CreateDefaultSettings,
    LoadStoredSettingsOnOpen,
    FreeResourceDlls,
    WritePrivateHeaderNames,
};

LibraryOps gOps = kDefaultOps;

template <typename Fn>
Fn Pick(Fn given, Fn fallback) {
  return given != nullptr ? given : fallback;
}

}  // namespace

const LibraryOps* GetLibraryOps() { return &gOps; }

const LibraryOps* GetDefaultLibraryOps() { return &kDefaultOps; }

void SetLibraryOps(const LibraryOps* ops) {
  if (ops == nullptr) {
    gOps = kDefaultOps;
    return;
  }
  gOps.createDefaultSettings = Pick(ops->createDefaultSettings, kDefaultOps.createDefaultSettings);
  gOps.loadStoredSettingsOnOpen = Pick(ops->loadStoredSettingsOnOpen, kDefaultOps.loadStoredSettingsOnOpen);
  gOps.freeResourceDlls = Pick(ops->freeResourceDlls, kDefaultOps.freeResourceDlls);
  gOps.writePrivateHeaderNames = Pick(ops->writePrivateHeaderNames, kDefaultOps.writePrivateHeaderNames);
}

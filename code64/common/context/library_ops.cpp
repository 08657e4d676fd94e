// The table of replaceable operations.
#include "context/library_ops.h"

#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "description/description_papers.h"
#include "devmode/default_settings.h"
#include "devmode/devmode_merge.h"
#include "devmode/merge_completion.h"
#include "devmode/paper_geometry.h"
#include "devmode/settings_state.h"
#include "devmode/value_validation.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/settings_image.h"
#include "names/languages.h"
#include "outside/resource_strings.h"

namespace {

constexpr LibraryOps kDefaultOps = {
    CreateDefaultSettings,
    LoadStoredSettingsOnOpen,
    FreeResourceDlls,
    WritePrivateHeaderNames,
    CreateSettingsContext,
    ReleaseSettingsContext,
    ApplySettingsState,
    ReadSettingsFile,
    LoadUserMacroSettings,
    MergeDevmodeIntoItems,
    ApplyPaperSizeToDevmode,
    ApplyOutputPaperToItems,
    GetSpecialPaperSize,
    GetUserSlotPaperSize,
    StoreFreeSizeFromEditItems,
    StoreFreeSizeFromSourceEditItems,
    DecorateMediaName,
    CopyHelpLanguageCode,
    InitDerivedSettings,
    InitItemDefaults,
    CheckItemValue,
    QueryDeviceConfigSilently,
};

LibraryOps gOps = kDefaultOps;

template <typename Fn>
void Pick(Fn* slot, Fn given, Fn fallback) {
  *slot = given != nullptr ? given : fallback;
}

}  // namespace

const LibraryOps* GetLibraryOps() { return &gOps; }

const LibraryOps* GetDefaultLibraryOps() { return &kDefaultOps; }

void SetLibraryOps(const LibraryOps* ops) {
  if (ops == nullptr) {
    gOps = kDefaultOps;
    return;
  }
  const LibraryOps& d = kDefaultOps;
  Pick(&gOps.createDefaultSettings, ops->createDefaultSettings, d.createDefaultSettings);
  Pick(&gOps.loadStoredSettingsOnOpen, ops->loadStoredSettingsOnOpen, d.loadStoredSettingsOnOpen);
  Pick(&gOps.freeResourceDlls, ops->freeResourceDlls, d.freeResourceDlls);
  Pick(&gOps.writePrivateHeaderNames, ops->writePrivateHeaderNames, d.writePrivateHeaderNames);
  Pick(&gOps.createSettingsContext, ops->createSettingsContext, d.createSettingsContext);
  Pick(&gOps.releaseSettingsContext, ops->releaseSettingsContext, d.releaseSettingsContext);
  Pick(&gOps.applySettingsState, ops->applySettingsState, d.applySettingsState);
  Pick(&gOps.readSettingsFile, ops->readSettingsFile, d.readSettingsFile);
  Pick(&gOps.loadUserMacroSettings, ops->loadUserMacroSettings, d.loadUserMacroSettings);
  Pick(&gOps.mergeDevmodeIntoItems, ops->mergeDevmodeIntoItems, d.mergeDevmodeIntoItems);
  Pick(&gOps.applyPaperSizeToDevmode, ops->applyPaperSizeToDevmode, d.applyPaperSizeToDevmode);
  Pick(&gOps.applyOutputPaperToItems, ops->applyOutputPaperToItems, d.applyOutputPaperToItems);
  Pick(&gOps.getSpecialPaperSize, ops->getSpecialPaperSize, d.getSpecialPaperSize);
  Pick(&gOps.getUserSlotPaperSize, ops->getUserSlotPaperSize, d.getUserSlotPaperSize);
  Pick(&gOps.storeFreeSizeFromEditItems, ops->storeFreeSizeFromEditItems, d.storeFreeSizeFromEditItems);
  Pick(&gOps.storeFreeSizeFromSourceEditItems, ops->storeFreeSizeFromSourceEditItems,
       d.storeFreeSizeFromSourceEditItems);
  Pick(&gOps.decorateMediaName, ops->decorateMediaName, d.decorateMediaName);
  Pick(&gOps.copyHelpLanguageCode, ops->copyHelpLanguageCode, d.copyHelpLanguageCode);
  Pick(&gOps.initDerivedSettings, ops->initDerivedSettings, d.initDerivedSettings);
  Pick(&gOps.initItemDefaults, ops->initItemDefaults, d.initItemDefaults);
  Pick(&gOps.checkItemValue, ops->checkItemValue, d.checkItemValue);
  Pick(&gOps.queryDeviceConfigSilently, ops->queryDeviceConfigSilently, d.queryDeviceConfigSilently);
}

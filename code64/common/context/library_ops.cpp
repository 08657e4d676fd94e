// The table of replaceable operations in force, and its replacement by a
// DLL's build. It starts as the library's own rows (GetDefaultLibraryOps,
// named by the top of the library).
#include "context/library_ops.h"

namespace {

// The table lives in a function-local static, built on the first call by copying the library's
// defaults, and C++ runs that copy only once even when threads race to it. GetLibraryOps hands out
// its address, so a pointer taken earlier sees every later SetLibraryOps.
LibraryOps& InForce() {
  static LibraryOps ops = *GetDefaultLibraryOps();
  return ops;
}

// Stores `given` in the slot, or `fallback` when `given` is null. Fn is deduced from all three
// arguments, so a pointer of another signature fails to compile instead of being stored.
template <typename Fn>
void Pick(Fn* slot, Fn given, Fn fallback) {
  *slot = given != nullptr ? given : fallback;
}

}  // namespace

const LibraryOps* GetLibraryOps() { return &InForce(); }

void SetLibraryOps(const LibraryOps* ops) {
  // Null restores the whole table in one assignment, which undoes a DLL's slots all at once.
  if (ops == nullptr) {
    InForce() = *GetDefaultLibraryOps();
    return;
  }
  // The caller's table is only read during the call, because its pointers are copied into the
  // static table, so it need not outlive the call.
  const LibraryOps& d = *GetDefaultLibraryOps();
  LibraryOps& current = InForce();
  // A null slot gets the library's form, not whatever an earlier call left there, so calls do not
  // stack. For example, if one table sets only loadResString and a second sets only
  // readSettingsFile, the second call puts loadResString back to the default.
  Pick(&current.createDefaultSettings, ops->createDefaultSettings, d.createDefaultSettings);
  Pick(&current.loadStoredSettingsOnOpen, ops->loadStoredSettingsOnOpen, d.loadStoredSettingsOnOpen);
  Pick(&current.freeResourceDlls, ops->freeResourceDlls, d.freeResourceDlls);
  Pick(&current.writePrivateHeaderNames, ops->writePrivateHeaderNames, d.writePrivateHeaderNames);
  Pick(&current.createSettingsContext, ops->createSettingsContext, d.createSettingsContext);
  Pick(&current.releaseSettingsContext, ops->releaseSettingsContext, d.releaseSettingsContext);
  Pick(&current.applySettingsState, ops->applySettingsState, d.applySettingsState);
  Pick(&current.readSettingsFile, ops->readSettingsFile, d.readSettingsFile);
  Pick(&current.refreshPresetList, ops->refreshPresetList, d.refreshPresetList);
  Pick(&current.loadUserMacroSettings, ops->loadUserMacroSettings, d.loadUserMacroSettings);
  Pick(&current.mergeDevmodeIntoItems, ops->mergeDevmodeIntoItems, d.mergeDevmodeIntoItems);
  Pick(&current.applyPaperSizeToDevmode, ops->applyPaperSizeToDevmode, d.applyPaperSizeToDevmode);
  Pick(&current.applyOutputPaperToItems, ops->applyOutputPaperToItems, d.applyOutputPaperToItems);
  Pick(&current.getSpecialPaperSize, ops->getSpecialPaperSize, d.getSpecialPaperSize);
  Pick(&current.getUserSlotPaperSize, ops->getUserSlotPaperSize, d.getUserSlotPaperSize);
  Pick(&current.storeFreeSizeFromEditItems, ops->storeFreeSizeFromEditItems, d.storeFreeSizeFromEditItems);
  Pick(&current.storeFreeSizeFromSourceEditItems, ops->storeFreeSizeFromSourceEditItems,
       d.storeFreeSizeFromSourceEditItems);
  Pick(&current.decorateMediaName, ops->decorateMediaName, d.decorateMediaName);
  Pick(&current.copyHelpLanguageCode, ops->copyHelpLanguageCode, d.copyHelpLanguageCode);
  Pick(&current.runActionRules, ops->runActionRules, d.runActionRules);
  Pick(&current.evaluateCondition, ops->evaluateCondition, d.evaluateCondition);
  Pick(&current.evalModuleJudgeHook, ops->evalModuleJudgeHook, d.evalModuleJudgeHook);
  Pick(&current.adjustOutputResolution, ops->adjustOutputResolution, d.adjustOutputResolution);
  Pick(&current.loadResString, ops->loadResString, d.loadResString);
  Pick(&current.isPageRotated, ops->isPageRotated, d.isPageRotated);
  Pick(&current.initDerivedSettings, ops->initDerivedSettings, d.initDerivedSettings);
  Pick(&current.initItemDefaults, ops->initItemDefaults, d.initItemDefaults);
  Pick(&current.checkItemValue, ops->checkItemValue, d.checkItemValue);
  Pick(&current.queryDeviceConfigSilently, ops->queryDeviceConfigSilently, d.queryDeviceConfigSilently);
  Pick(&current.queryDeviceConfigIntoSettings, ops->queryDeviceConfigIntoSettings, d.queryDeviceConfigIntoSettings);
  Pick(&current.transferSettingsItems, ops->transferSettingsItems, d.transferSettingsItems);
  Pick(&current.loadStoredItemsOfBlock, ops->loadStoredItemsOfBlock, d.loadStoredItemsOfBlock);
  Pick(&current.loadAdminStoredData, ops->loadAdminStoredData, d.loadAdminStoredData);
  Pick(&current.writeItemRange, ops->writeItemRange, d.writeItemRange);
  Pick(&current.checkSettingFileHeader, ops->checkSettingFileHeader, d.checkSettingFileHeader);
  Pick(&current.checkLockedItemsInFile, ops->checkLockedItemsInFile, d.checkLockedItemsInFile);
  Pick(&current.refreshBidiState, ops->refreshBidiState, d.refreshBidiState);
  Pick(&current.loadPresetByKey, ops->loadPresetByKey, d.loadPresetByKey);
  Pick(&current.loadPresetByIndex, ops->loadPresetByIndex, d.loadPresetByIndex);
  Pick(&current.writeFontTablePairs, ops->writeFontTablePairs, d.writeFontTablePairs);
  // The show and close forms of the wait dialog are picked separately. A table that gives only one
  // of them therefore pairs it with the library's other, and that other form gets the window the
  // first one returned.
  Pick(&current.showBidiWaitDialog, ops->showBidiWaitDialog, d.showBidiWaitDialog);
  Pick(&current.closeBidiWaitDialog, ops->closeBidiWaitDialog, d.closeBidiWaitDialog);
  Pick(&current.getFeatureModuleTable, ops->getFeatureModuleTable, d.getFeatureModuleTable);
  Pick(&current.selectCmmEntry, ops->selectCmmEntry, d.selectCmmEntry);
  Pick(&current.isValidColorProfile, ops->isValidColorProfile, d.isValidColorProfile);
  Pick(&current.saveQualityByIndex, ops->saveQualityByIndex, d.saveQualityByIndex);
}

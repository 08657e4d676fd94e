// The trivial handlers of the feature-module table and the library feature
// switches. The table's rows and the judge-hook dispatch name handlers of
// every module (the lock module's among them) and are filled at the top of
// the library (library/feature_module_rows.cpp).
#include "modules/feature_modules.h"

int IsLibraryFeatureEnabled(SettingsContext*, uint32_t feature, uint32_t) {
  return static_cast<uint16_t>(feature) < kLibraryFeatureCount ? 1 : 0;
}

LRESULT NullModuleDialogProc(SettingsContext*, DialogRecord*, ControlRecord*, UINT, WPARAM, LPARAM, void*) {
  return 0;
}

int32_t DefaultModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }

int32_t DefaultModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }

int32_t EmptyModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }

int32_t PaperSizeModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }

// The static feature-module table, its trivial handlers, the judge-hook
// dispatch and the library feature switches.
#include "modules/feature_modules.h"

#include "admin/lock_module.h"
#include "modules/chapters.h"
#include "modules/color_matching.h"
#include "modules/custom_paper.h"
#include "modules/font_module.h"
#include "modules/general_module.h"
#include "modules/watermark_module.h"

namespace {

// Row order is fixed: the interface DLL attaches its feature dialogs by
// row, and the offer of every message follows it.
const FeatureModule kFeatureModules[kFeatureModuleCount] = {
    {0, nullptr, DefaultModuleEvent, NullModuleDialogProc, DefaultModuleNotify},
    {0, nullptr, WatermarkModuleEvent, NullModuleDialogProc, DefaultModuleNotify},
    {0, nullptr, ColorMatchModuleEvent, NullModuleDialogProc, ColorMatchModuleNotify},
    {0, nullptr, PaperSizeModuleEvent, NullModuleDialogProc, PaperSizeModuleNotify},
    {kChapterModulePrivateSize, nullptr, ChapterModuleEvent, NullModuleDialogProc, ChapterModuleNotify},
    {0, nullptr, DefaultModuleEvent, NullModuleDialogProc, EmptyModuleNotify},
    {0, nullptr, DefaultModuleEvent, NullModuleDialogProc, FontModuleNotify},
    {0, nullptr, DefaultModuleEvent, NullModuleDialogProc, EmptyModuleNotify},
    {0, nullptr, LockModuleEvent, NullModuleDialogProc, LockModuleNotify},
    {0, nullptr, GeneralModuleEvent, NullModuleDialogProc, GeneralModuleNotify},
};

}  // namespace

const FeatureModule* GetFeatureModuleTable(int* count) {
  if (count != nullptr) *count = kFeatureModuleCount;
  return kFeatureModules;
}

int32_t EvalModuleJudgeHook(SettingsContext* context, uint32_t id) {
  uint16_t item = static_cast<uint16_t>(id);
  if (item >= kCmmJudgeHookFirst && item <= kCmmJudgeHookLast) return EvalCmmJudgeHook(context, item);
  if (item >= kGeneralJudgeHookFirst && item <= kGeneralJudgeHookLast) return EvalGeneralJudgeHook(context, item);
  return 0;
}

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

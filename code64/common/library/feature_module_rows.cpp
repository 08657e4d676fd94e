// The rows of the feature-module table and the judge-hook dispatch: they
// name the handlers of every feature module, the lock module's among them,
// so they are filled here at the top of the library.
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


// The interface DLL's feature-module table. A row's dialog slot is the
// dialog handler of the feature dialogs of its family; families whose
// dialogs are not here yet keep the handler that handles nothing.
#include "ui64/entry/feature_module_table.h"

#include "modules/chapters.h"
#include "modules/color_matching.h"
#include "modules/custom_paper.h"
#include "modules/feature_modules.h"
#include "modules/font_module.h"
#include "modules/watermark_module.h"
#include "ui64/features/color_matching.h"
#include "ui64/features/covers_chapters.h"
#include "ui64/features/custom_paper.h"
#include "ui64/features/edit_tab.h"
#include "ui64/features/general_pages.h"
#include "ui64/features/limitations.h"
#include "ui64/features/printer_options.h"
#include "ui64/features/preset_dialogs.h"
#include "ui64/sheet/settings_summary.h"
#include "ui64/features/truetype_substitution.h"

namespace {

// Row order is the library's: events and notifications are offered in it,
// and so is every dialog message.
const FeatureModule kInterfaceModules[kFeatureModuleCount] = {
    {0, nullptr, DefaultModuleEvent, PresetDialogProc, PresetNotify},
    {0, nullptr, WatermarkModuleEvent, EditDialogProc, EditNotify},
    {0, nullptr, InterfaceColorMatchModuleEvent, ColorMatchDialogProc, ColorMatchModuleNotify},
    {0, nullptr, InterfacePaperSizeModuleEvent, PaperSizeDialogProc, PaperSizeModuleNotify},
    {kChapterModulePrivateSize, nullptr, InterfaceChapterModuleEvent, ChapterDialogProc, InterfaceChapterModuleNotify},
    {0, nullptr, DefaultModuleEvent, OptionsDialogProc, EmptyModuleNotify},
    {0, nullptr, DefaultModuleEvent, TrueTypeFontDialogProc, FontModuleNotify},
    {0, nullptr, DefaultModuleEvent, StatusDialogProc, EmptyModuleNotify},
    {0, nullptr, InterfaceLockModuleEvent, LimitDialogProc, InterfaceLockModuleNotify},
    {0, nullptr, InterfaceGeneralModuleEvent, JobTypeDialogProc, InterfaceGeneralModuleNotify},
};

}  // namespace

const FeatureModule* GetInterfaceFeatureModuleTable(int* count) {
  if (count != nullptr) *count = kFeatureModuleCount;
  return kInterfaceModules;
}

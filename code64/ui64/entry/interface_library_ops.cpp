// The interface build's table of replaceable operations and its form of
// the help language copy.
#include "ui64/entry/interface_library_ops.h"

#include <mutex>

#include "context/context.h"
#include "library/context_open.h"
#include "outside/resource_strings.h"
#include "context/library_ops.h"
#include "system/languages.h"
#include "ui64/features/color_matching.h"
#include "ui64/sheet/profile_dialog.h"
#include "ui64/sheet/constraint_focus.h"
#include "ui64/services/default_settings_install.h"
#include "ui64/services/font_tables.h"
#include "ui64/services/interface_bidi.h"
#include "ui64/entry/interface_context.h"
#include "ui64/services/interface_settings_files.h"
#include "ui64/services/settings_merge.h"
#include "ui64/services/help_loader.h"
#include "ui64/services/user_lists.h"
#include "ui64/services/value_checks.h"
#include "ui64/entry/feature_module_table.h"

namespace {

// The context kind of the property sheets' contexts.
constexpr uint16_t kSheetContextKind = 1;

// Every slot starts empty by value-initialisation, so any operation not assigned below keeps the
// library's own form. A new replaceable operation needs its slot filled here before the interface
// build uses its own form of it.
LibraryOps MakeInterfaceOps() {
  LibraryOps ops = {};
  ops.createSettingsContext = InterfaceCreateSettingsContext;
  ops.releaseSettingsContext = InterfaceReleaseSettingsContext;
  ops.copyHelpLanguageCode = InterfaceCopyHelpLanguageCode;
  ops.runActionRules = RunConditionActions;
  ops.applySettingsState = InterfaceApplySettingsState;
  ops.getSpecialPaperSize = InterfaceGetSpecialPaperSize;
  ops.loadUserMacroSettings = InterfaceLoadUserMacroSettings;
  ops.applyPaperSizeToDevmode = InterfaceApplyPaperSizeToDevmode;
  ops.writePrivateHeaderNames = InterfaceWritePrivateHeaderNames;
  ops.initDerivedSettings = InterfaceInitDerivedSettings;
  ops.initItemDefaults = InterfaceInitItemDefaults;
  ops.checkItemValue = InterfaceCheckItemValue;
  ops.queryDeviceConfigSilently = InterfaceQueryDeviceConfigSilently;
  ops.readSettingsFile = InterfaceReadSettingsFile;
  ops.refreshPresetList = InterfaceRefreshPresetList;
  ops.transferSettingsItems = InterfaceTransferSettingsItems;
  ops.checkSettingFileHeader = InterfaceCheckSettingFileHeader;
  ops.checkLockedItemsInFile = InterfaceCheckLockedItemsInFile;
  ops.refreshBidiState = InterfaceRefreshBidiState;
  ops.loadPresetByKey = InterfaceLoadPresetByKey;
  ops.loadPresetByIndex = InterfaceLoadPresetByIndex;
  ops.writeFontTablePairs = InterfaceWriteFontTablePairs;
  ops.showBidiWaitDialog = ShowBidiProgressDialog;
  ops.closeBidiWaitDialog = CloseBidiProgressDialog;
  ops.getFeatureModuleTable = GetInterfaceFeatureModuleTable;
  ops.decorateMediaName = InterfaceDecorateMediaName;
  ops.selectCmmEntry = InterfaceSelectCmmEntry;
  ops.isValidColorProfile = InterfaceIsValidColorProfile;
  ops.saveQualityByIndex = InterfaceSaveQualityByIndex;
  return ops;
}

// Set by the first UseInterfaceLibraryOps, so SetLibraryOps runs once per process, however many
// contexts are opened later.
std::once_flag gOpsInForce;

}  // namespace

// The function-local static is built on the first call, and C++ makes that initialisation
// thread-safe. The table then lives for the whole process, so the pointer given to SetLibraryOps
// stays valid after every later call.
const LibraryOps* GetInterfaceLibraryOps() {
  static const LibraryOps kOps = MakeInterfaceOps();
  return &kOps;
}

// With std::call_once, threads that call at the same moment wait while one thread runs the lambda,
// so none goes on to open a context before the table is in force. If SetLibraryOps throws, the
// flag stays unset and the next call tries again.
void UseInterfaceLibraryOps() {
  std::call_once(gOpsInForce, [] { SetLibraryOps(GetInterfaceLibraryOps()); });
}

WCHAR* InterfaceCopyHelpLanguageCode(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  // Kind 1 is kSheetContextKind, the property sheets' kind. Kind 0, for example, the kind of the
  // first-install contexts, takes GetHelpLanguageCode instead.
  const WCHAR* code = context->work->contextKind == kSheetContextKind ? GetHelpFileLanguageCode(context)
                                                                      : GetHelpLanguageCode(context);
  // The result is the copy held in the context's work area, not the code pointer itself.
  return CopyIntoLanguageBuffer(context, code);
}

void InterfaceDecorateMediaName(SettingsContext* context, uint16_t item, WCHAR* buffer, int size) {
  // kWhole passes the item's full name, so the only limit is `size`.
  DecorateMediaNameWith(context, item, buffer, size, MediaNameFit::kWhole);
}

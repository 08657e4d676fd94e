// The library's own rows of the table of replaceable operations: the form
// of each operation of the folder that owns it. This file sits at the top
// of the library because it names operations of every folder; the table in
// force and its replacement by a DLL are context/library_ops.cpp.
#include "context/library_ops.h"

#include "admin/admin_locks.h"
#include "admin/default_presets.h"
#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "description/description_papers.h"
#include "files/user_paper_sizes.h"
#include "devmode/default_settings.h"
#include "devmode/devmode_merge.h"
#include "devmode/merge_completion.h"
#include "devmode/paper_geometry.h"
#include "devmode/resolution_fit.h"
#include "devmode/settings_state.h"
#include "devmode/value_validation.h"
#include "files/printer_config_file.h"
#include "files/font_lists.h"
#include "files/settings_files.h"
#include "library/settings_file_io.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/settings_image.h"
#include "library/context_open.h"
#include "library/settings_apply.h"
#include "modules/color_matching.h"
#include "modules/feature_modules.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"
#include "rules/paper_rules.h"
#include "rules/rule_actions.h"
#include "system/languages.h"

namespace {

// Positional initialisation: each entry must sit at the index of its field in LibraryOps, or an
// operation would be called through the wrong slot.
constexpr LibraryOps kDefaultOps = {
    CreateDefaultSettings,
    LoadStoredSettingsOnOpen,
    FreeResourceDlls,
    WritePrivateHeaderNames,
    CreateSettingsContext,
    ReleaseSettingsContext,
    LibraryApplySettingsState,
    LibraryReadSettingsFile,
    LibrarySaveSettingsFile,
    LibraryRefreshPresetList,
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
    RunActionRules,
    EvaluateCondition,
    EvalModuleJudgeHook,
    AdjustOutputResolution,
    LoadResString,
    IsPageRotated,
    InitDerivedSettings,
    InitItemDefaults,
    CheckItemValue,
    QueryDeviceConfigSilently,
    QueryDeviceConfigIntoSettings,
    TransferSettingsItemsWorker,
    LoadStoredItemsOfBlockWorker,
    LoadAdminStoredData,
    WriteItemRangeWorker,
    LibraryCheckSettingFileHeader,
    LibraryCheckLockedItemsInFile,
    LibraryRefreshBidiState,
    LibraryLoadPresetByKey,
    LibraryLoadPresetByIndex,
    LibraryWriteFontTablePairs,
    LibraryShowBidiWaitDialog,
    LibraryCloseBidiWaitDialog,
    GetFeatureModuleTable,
    LibrarySelectCmmEntry,
    LibraryIsValidColorProfile,
    LibrarySaveQualityByIndex,
};

}  // namespace

// The same constant table on every call, never null; it holds only the library's own operations.
const LibraryOps* GetDefaultLibraryOps() { return &kDefaultOps; }

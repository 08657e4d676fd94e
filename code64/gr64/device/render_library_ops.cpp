// The rendering build's forms of the settings library's replaceable
// operations and the table that puts them in force. Each form runs the
// library's own steps and differs only where this DLL needs it.
#include "gr64/device/render_library_ops.h"

#include "bidi/bidi_cache.h"
#include "context/context.h"
#include "library/context_open.h"
#include "context/library_ops.h"
#include "devmode/default_settings.h"
#include "devmode/merge_completion.h"
#include "devmode/settings_state.h"
#include "library/settings_apply.h"
#include "files/settings_files.h"
#include "library/settings_file_io.h"
#include "gr64/device/render_paper.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "admin/admin_locks.h"
#include "modules/module_list.h"
#include "outside/resource_strings.h"
#include "system/printer_queries.h"

namespace {

// Item 179 values that name a user macro: quality entries 0-7, and 160
// (entry 128).
constexpr uint32_t kUserMacroFirst = 32;
constexpr uint32_t kUserMacroLast = 39;
constexpr uint32_t kUserMacroExtra = 160;

// The private part always follows a public part of full size.
BYTE* PrivatePartAtPublicSize(BYTE* devmode) { return devmode + GetPublicDevmodeSize(); }

const SettingsStateSteps kRenderSteps = {PrivatePartAtPublicSize, ApplyPrinterLocksAnySystem, false};

LibraryOps MakeRenderOps() {
  LibraryOps ops = {};
  ops.createDefaultSettings = RenderCreateDefaultSettings;
  ops.loadStoredSettingsOnOpen = RenderLoadStoredSettingsOnOpen;
  // The release and the resource modules are the library's: a released
  // context gives its resource modules back.
  ops.createSettingsContext = RenderCreateSettingsContext;
  ops.applySettingsState = RenderApplySettingsState;
  ops.readSettingsFile = RenderReadSettingsFile;
  ops.loadUserMacroSettings = RenderLoadUserMacroSettings;
  ops.mergeDevmodeIntoItems = RenderMergeDevmodeIntoItems;
  ops.applyPaperSizeToDevmode = RenderApplyPaperSizeToDevmode;
  ops.applyOutputPaperToItems = RenderApplyOutputPaperToItems;
  ops.getSpecialPaperSize = RenderGetSpecialPaperSize;
  ops.getUserSlotPaperSize = RenderGetUserSlotPaperSize;
  ops.storeFreeSizeFromEditItems = RenderStoreFreeSizeFromEditItems;
  ops.storeFreeSizeFromSourceEditItems = RenderStoreFreeSizeFromSourceEditItems;
  ops.decorateMediaName = RenderDecorateMediaName;
  return ops;
}

}  // namespace

const LibraryOps* GetRenderLibraryOps() {
  static const LibraryOps kOps = MakeRenderOps();
  return &kOps;
}

void UseRenderLibraryOps() { SetLibraryOps(GetRenderLibraryOps()); }

SettingsContext* RenderCreateSettingsContext(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                             uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info) {
  return CreateSettingsContextWith(printer, printer2, reserved, openFlags, openMode, subMode, info,
                                   DialogTableUse::kShared);
}

int RenderLoadStoredSettingsOnOpen(SettingsContext* context) {
  // The cached answers and the cache's section stay where they are.
  LoadStoredItemsAndBidiCache(context);
  return 1;
}

BYTE* RenderCreateDefaultSettings(SettingsContext* context, uint16_t kind) {
  return CreateDefaultSettingsWith(context, kind, StoredDevmodeDefaults::kLeaveBlock3);
}

int RenderApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags) {
  return ApplySettingsStateWith(context, devmode, flags, kRenderSteps);
}

int RenderReadSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  return ReadSettingsFileWith(printer, path, flags, context, AdjustModeInMerge::kAsRead);
}

int RenderLoadUserMacroSettings(SettingsContext* context) {
  if (context == nullptr || GetItemValue(context, kItemUseUserMacro) != 1) return 1;
  auto macro = static_cast<uint32_t>(GetItemValue(context, kItemUserPrintMacro));
  if ((macro < kUserMacroFirst || macro > kUserMacroLast) && macro != kUserMacroExtra) return 1;
  WCHAR key[kUserMacroKeyChars] = {};
  ReadUserMacroQualityFile(context, static_cast<int>(macro - kUserMacroFirst), key);
  return 1;
}

void RenderDecorateMediaName(SettingsContext* context, uint16_t item, WCHAR* buffer, int size) {
  DecorateMediaNameWith(context, item, buffer, size, MediaNameFit::kWhole);
}

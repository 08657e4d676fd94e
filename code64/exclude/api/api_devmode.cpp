// DEVMODE retrieval: the common frame, the four selectors, the reset of
// the retrieval state and the model's default-resolution need.
#include "api_devmode.h"

#include <cstring>

#include "api_items.h"
#include "api_printer.h"
#include "api_settings.h"
#include "exclude/support/api_versions.h"
#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "description/description_layout.h"
#include "description/description_options.h"
#include "description/description_query.h"
#include "admin/default_section.h"
#include "devmode/default_settings.h"
#include "devmode/devmode_writeback.h"
#include "devmode/resolution_fit.h"
#include "items/snapshots.h"
#include "files/font_lists.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "devmode/paper_selection.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "outside/print_notification.h"
#include "admin/default_presets.h"
#include "admin/locale_defaults.h"
#include "system/lock_bits.h"
#include "system/system_queries.h"
#include "exclude/support/tplx_api.h"
#include "win/spool.h"

namespace {

// Any one of these three bits sends GetApiDevmodeEx to GetApiDevmode. When several are set,
// GetApiDevmode takes stored first, then default, then current.
constexpr uint32_t kSelectorFlags = kApiDevmodeStored | kApiDevmodeDefault | kApiDevmodeCurrent;
// The stored, default and merge paths all pass this same mask to ReceiveJobValues.
constexpr uint32_t kJobValueMask = 0x789F;
constexpr uint32_t kChangeFreeSizeLoaded = 0x4000000;
// Both list refreshes need the API version and their flag. Notification items load from version
// 10, the preset list from version 11. User quality is applied only below version 6.
constexpr int32_t kNotificationMinVersion = 10;
constexpr int32_t kPresetListMinVersion = 11;
constexpr int32_t kUserQualityMaxVersion = 6;
constexpr int kStoredKindPrinterData = 1;
constexpr uint16_t kDefaultSettingsKind = 0;
constexpr uint32_t kSubModelLocalePaper = 1;
constexpr uint32_t kWritebackAll = 3;

// Four consecutive item ids starting at kItemPlaneCyan.
constexpr int kPlaneItemCount = 4;
// A user print macro from 32 to 39 selects a quality entry by macro minus 32. For example, macro
// 35 loads entry 3.
constexpr uint32_t kUserQualityFirst = 32;
constexpr uint32_t kUserQualityLast = 39;
constexpr uint32_t kApiUserMacro = 160;
constexpr int kApiQualityEntry = 128;

// Used only by NeedsDefaultResolution: machine 130, the memory sizes the CF-unit test selects
// between, and the resolution-both values it tests and sets.
constexpr uint32_t kMachineNeedingResolution = 130;
constexpr uint16_t kItemOutOptionSupportCFUnit = 293;
constexpr uint16_t kItemOutputOptionTypeCFUnit = 10063;
constexpr uint32_t kLargeMemory = 160;
constexpr uint32_t kSmallMemory = 32;
constexpr uint32_t kDefaultResolution = 600;
constexpr uint32_t kResolutionBothDefault = 3;
constexpr uint32_t kResolutionBothNeedingDefault = 4;

// Truncates the item's ULONG_PTR value to 32 bits before any comparison.
uint32_t ItemU32(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }

// A context without ApiState is left unchanged.
void ClearChapterLoaded(SettingsContext* context) {
  if (ApiState* state = GetApiState(context)) state->chapterLoaded = 0;
}

// Item 179 names user quality set 32 to 39: its four plane switches are
// taken, nothing else of the set.
void ApplyUserQuality(SettingsContext* context) {
  uint32_t macro = ItemU32(context, kItemUserPrintMacro);
  // The macro is used only with the use-macro item exactly 1 and the macro in 32..39. A macro of
  // 40, or use-macro 0, leaves the items unchanged.
  if (ItemU32(context, kItemUseUserMacro) != 1 || macro < kUserQualityFirst || macro > kUserQualityLast) return;
  ULONG_PTR planes[kPlaneItemCount] = {};
  // The planes must be read between push and pop. The pop drops everything the loaded set changed,
  // and the values are written back only after the pop so they survive it.
  PushSettingsSnapshot(context);
  LoadQualityByIndex(context, static_cast<int>(macro - kUserQualityFirst));
  for (int i = 0; i < kPlaneItemCount; ++i) planes[i] = GetItemValue(context, static_cast<uint16_t>(kItemPlaneCyan + i));
  PopSettingsSnapshot(context, 1);
  for (int i = 0; i < kPlaneItemCount; ++i) SetItemValue(context, static_cast<uint16_t>(kItemPlaneCyan + i), planes[i]);
}

// The common reset for every selector. The UI-mode item is cleared here, so GetApiDevmode and
// RetrieveMerged save it first and put it back afterwards.
void ResetRetrievalState(SettingsContext* context, uint32_t flags) {
  SetItemValue(context, kItemUIModeChange, 0);
  ClearPresentUiMode(context);
  ClearChangeBits(context, kChangeFreeSizeLoaded);
  // With the current bit set, the macro items are left untouched. Stored clears the user macro.
  // Default applies the user quality set below version 6.
  if ((flags & kApiDevmodeCurrent) == 0) {
    if ((flags & kApiDevmodeStored) != 0) {
      SetItemValue(context, kItemUseUserMacro, 0);
      SetItemValue(context, kItemUserPrintMacro, 0);
    } else if ((flags & kApiDevmodeDefault) != 0 && GetApiVersion() < kUserQualityMaxVersion) {
      ApplyUserQuality(context);
    }
  }
  // The paper selection is refreshed last, after every item change above.
  ApplyPaperSelection(context, kPaperSelectionRefresh);
}

void RunBidiRefresh(SettingsContext* context, uint32_t flags) {
  // The bidi cache and silent device query run only when the caller's flags ask for them.
  if ((flags & kApiDevmodeBidiRefresh) == 0) return;
  if (IsBidiIniFlagSet(context)) LoadBidiIniCache(context);
  QueryDeviceConfigSilently(context);
}

void RunListRefreshes(SettingsContext* context, uint32_t flags) {
  int32_t version = GetApiVersion();
  if (version >= kNotificationMinVersion && (flags & kApiDevmodeNotification) != 0)
    LoadPrintNotificationItems(context, 0);
  if (version >= kPresetListMinVersion && (flags & kApiDevmodePresetList) != 0) RefreshPresetList(context, 0);
}

void ResetMargins(SettingsContext* context) {
  ResetShiftMarginsIfUnsupported(context);
  if (ItemU32(context, kItemFuncSelectMargin) == 0) ResetMarginFunctions(context);
}

void SetOsKind(SettingsContext* context) {
  if (IsNt5OrLater()) {
    SetOsKindNt5(context);
  } else {
    SetOsKindNt4(context);
  }
}

// Flag 1: the description's defaults overlaid with the printer's stored
// items (or the locked defaults).
bool RetrieveStored(SettingsContext* context, uint32_t flags) {
  // The last error is cleared first; this path always reports success.
  SetApiLastError(context, kApiErrorNone);
  bool locked = IsDefaultLocked(context) != 0;
  // Locked defaults only refresh the default settings. They skip init, the reset, stored loading,
  // locale defaults and validation. The bidi and list refreshes run either way.
  if (locked) {
    RefreshDefaultSettings(context);
  } else {
    InitDefaultSettings(context);
    SetOsKind(context);
    ResetRetrievalState(context, flags);
    FreeSettingsFontLists(context);
    LoadStoredSettingsOnOpen(context);
  }
  RunBidiRefresh(context, flags);
  RunListRefreshes(context, flags);
  if (!locked) {
    // The printer-data items overlay the defaults, then job values and locale defaults follow.
    // Sub-model 1 then takes the locale's paper size over whatever the stored items set.
    LoadStoredItemsByKind(context->printer, kStoredKindPrinterData, context);
    ReceiveJobValues(context, kJobValueMask);
    SetLocaleDefaults(context);
    if (ModelNumber(context->model, kModelSubModel) == kSubModelLocalePaper)
      SetItemValue(context, kItemPaperSize, context->work->localeDefaults[kLocalePaper]);
    // A null input validates the image already in the context without merging a caller's DEVMODE.
    ValidateApiDevmode(context, nullptr);
  }
  return true;
}

// Flag 2: a new image from the printer's default DEVMODE or the
// description's defaults. False (image unchanged) when it cannot be built.
bool RetrieveDefault(SettingsContext* context, uint32_t flags) {
  SetApiLastError(context, kApiErrorNone);
  FreeSettingsFontLists(context);
  // The new image is built before the old one is freed. On failure the old image stays and
  // GetApiDevmode returns -1 without copying.
  BYTE* image = CreateDefaultSettings(context, kDefaultSettingsKind);
  if (image == nullptr) return false;
  // A placeholder image is replaced but not freed.
  if (!IsImagePlaceholder(context->image)) FreeMem(context->image);
  context->image = image;
  LoadStoredSettingsOnOpen(context);
  ResetRetrievalState(context, flags);
  RunBidiRefresh(context, flags);
  RunListRefreshes(context, flags);
  ResetMargins(context);
  ReceiveJobValues(context, kJobValueMask);
  // These two flags are stored in the image. IsTerminalServerContext and IsRestrictedTerminalUser
  // read them back.
  SetTerminalServerFlag(context, static_cast<uint8_t>(IsTerminalServerDriver(context->printer) != 0));
  SetAdministratorFlag(context, static_cast<uint8_t>(IsUserAdministrator() != 0));
  ValidateApiDevmode(context, nullptr);
  return true;
}

// The paper items applied; passes at 600 dpi or with both papers within
// their limits.
bool PassesPaperCheck(SettingsContext* context) {
  // The paper items are applied even when the 600 dpi test then passes without the limit checks.
  ApplyPaperItems(context);
  if (ItemU32(context, kItemPrintQuality) == kDefaultResolution) return true;
  return IsDstPaperWithinLimit(context) != 0 && IsScaledPaperWithinLimit(context) != 0;
}

bool NeedsDefaultResolution(SettingsContext* context) {
  // Only machine 130 can need the default resolution.
  if (ItemU32(context, kItemMachineId) != kMachineNeedingResolution) return false;
  // Both CF-unit items nonzero select 160 as the memory size, else 32. The threshold is used only
  // once the paper check has passed.
  bool cfUnit = ItemU32(context, kItemOutOptionSupportCFUnit) != 0 && ItemU32(context, kItemOutputOptionTypeCFUnit) != 0;
  uint32_t threshold = cfUnit ? kLargeMemory : kSmallMemory;
  // A failed paper check alone forces the default. Otherwise all four tests must hold, for example
  // duplex installed and on, memory exactly 160 with a CF unit, and resolution-both 4.
  if (!PassesPaperCheck(context)) return true;
  return IsDuplexUnitInstalled(context) != 0 && ItemU32(context, kItemDuplexOn) != 0 &&
         ItemU32(context, kItemPrinterMemory) == threshold &&
         ItemU32(context, kItemDstResolutionBoth) == kResolutionBothNeedingDefault;
}

// Flag 4: the handle's settings brought back into a valid state.
bool RetrieveCurrent(SettingsContext* context, uint32_t flags) {
  ResetRetrievalState(context, flags);
  RunListRefreshes(context, flags);
  // Kind 1 is a "Numeric" resolution item with a nonzero value.
  if (GetResolutionKind(context) == 1) ApplyResolutionBothActions(context);
  if (NeedsDefaultResolution(context)) {
    // Forcing 600 by 600 with resolution-both 3 changes only items. The writeback copies them into
    // the DEVMODE part of the image.
    SetItemValue(context, kItemDstResolutionW, kDefaultResolution);
    SetItemValue(context, kItemDstResolutionH, kDefaultResolution);
    SetItemValue(context, kItemDstResolutionBoth, kResolutionBothDefault);
    UpdateDevmodeFromItems(context->image, context, kWritebackAll);
  }
  ValidateApiDevmode(context, nullptr);
  // The user macro 160 is saved as quality entry 128 after validation, so the entry holds the
  // validated settings.
  if (ItemU32(context, kItemUseUserMacro) == 1 && ItemU32(context, kItemUserPrintMacro) == kApiUserMacro)
    SaveQualityByIndex(context, kApiQualityEntry);
  return true;
}

// Flag 8: the caller's DEVMODE validated and merged.
void RetrieveMerged(SettingsContext* context, const DEVMODEW* in) {
  // The caller's DEVMODE is merged first. The UI mode saved next is therefore the merged value,
  // which survives the reset and the second validation.
  ValidateApiDevmode(context, in);
  ULONG_PTR uiMode = GetItemValue(context, kItemUIModeChange);
  // The merge flag carries no selector bit, so the reset makes no macro change.
  ResetRetrievalState(context, kApiDevmodeMerge);
  ResetMargins(context);
  ReceiveJobValues(context, kJobValueMask);
  ValidateApiDevmode(context, nullptr);
  SetItemValue(context, kItemUIModeChange, uiMode);
}

// A null `out` copies nothing but still returns the size, which lets a caller ask for the buffer
// size first.
int32_t CopyDevmodeOut(SettingsContext* context, void* out) {
  uint32_t size = GetDevmodeSize();
  if (out != nullptr) std::memcpy(out, context->image, size);
  return static_cast<int32_t>(size);
}

bool HasImage(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr && context->image != nullptr &&
         !IsImagePlaceholder(context->image);
}

}  // namespace

int32_t GetApiDevmode(SettingsContext* context, uint32_t flags, void* out) {
  // This check runs before the printer opens, so a missing image sets no last error.
  if (!HasImage(context)) return -1;
  ApiPrinter printer = {};
  if (!OpenApiPrinter(context, &printer, nullptr)) {
    SetApiLastError(context, kApiErrorPrinter);
    return -1;
  }
  ULONG_PTR uiMode = GetItemValue(context, kItemUIModeChange);
  // The chapter-loaded mark is cleared before any retrieval, including one that then fails.
  ClearChapterLoaded(context);
  bool done = false;
  if ((flags & kApiDevmodeStored) != 0) {
    done = RetrieveStored(context, flags);
  } else if ((flags & kApiDevmodeDefault) != 0) {
    done = RetrieveDefault(context, flags);
  } else if ((flags & kApiDevmodeCurrent) != 0) {
    done = RetrieveCurrent(context, flags);
  } else {
    SetApiLastError(context, kApiErrorUnknownFlag);
  }
  // The result stays -1 for an unknown flag or a default image that cannot be built. The UI mode
  // is then left as the retrieval set it.
  int32_t result = -1;
  if (done) {
    SetItemValue(context, kItemUIModeChange, uiMode);
    result = CopyDevmodeOut(context, out);
  }
  // Closing puts the context's previous printer handles back on every path after a successful
  // open.
  CloseApiPrinter(context, &printer);
  return result;
}

int32_t GetApiDevmodeEx(SettingsContext* context, uint32_t flags, void* out, const void* in) {
  if (!HasImage(context)) return -1;
  // Any selector bit wins over the merge bit. Flags 8|4 run the current retrieval and ignore `in`.
  if ((flags & kSelectorFlags) != 0) return GetApiDevmode(context, flags, out);
  if (flags != kApiDevmodeMerge) {
    SetApiLastError(context, kApiErrorUnknownFlag);
    return -1;
  }
  ApiPrinter printer = {};
  if (!OpenApiPrinter(context, &printer, nullptr)) {
    SetApiLastError(context, kApiErrorPrinter);
    return -1;
  }
  ClearChapterLoaded(context);
  int32_t result = -1;
  // A null `in` is reported only after the printer opened, and the printer is still closed.
  if (in == nullptr) {
    SetApiLastError(context, kApiErrorNoInput);
  } else {
    RetrieveMerged(context, static_cast<const DEVMODEW*>(in));
    result = CopyDevmodeOut(context, out);
  }
  CloseApiPrinter(context, &printer);
  return result;
}

int32_t GetResolutionKind(SettingsContext* context) {
  // The node only has to exist. The type, options and value are then read for the item itself.
  if (context == nullptr || FindItemControlNode(kItemDstResolutionW, context) == nullptr) return -1;
  uint16_t type = GetItemUiType(kItemDstResolutionW, context);
  // A "PickOne" item answers 0 only with at least one option and an option list. With no options
  // it answers -1.
  if (type == kUiPickOne && CountItemOptions(kItemDstResolutionW, context) > 0 &&
      GetItemOptionList(kItemDstResolutionW, context, nullptr) != nullptr)
    return 0;
  // A "Numeric" item whose value is 0 answers -1.
  if (type == kUiNumeric && GetItemValue(context, kItemDstResolutionW) != 0) return 1;
  return -1;
}

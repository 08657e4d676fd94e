// Sheet apply and the DEVMODE output.
#include "ui64/sheet/sheet_apply.h"

#include <cstddef>
#include <cstring>

#include "admin/default_presets.h"
#include "context/context.h"
#include "context/library_mutex.h"
#include "devmode/devmode_writeback.h"
#include "devmode/saved_copy.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/settings_image.h"
#include "outside/job_control.h"
#include "rules/command_values.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/system_queries.h"
#include "ui64/services/compact_settings.h"
#include "ui64/services/context_accessors.h"
#include "ui64/services/default_settings_install.h"
#include "ui64/services/devmode_conversion.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/environment_checks.h"
#include "ui64/services/font_tables.h"
#include "ui64/services/installable_options.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/messages.h"
#include "ui64/services/toolbar_plugin.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/item_dialogs.h"
#include "win/compstui.h"
#include "win/spool.h"
#include "win/user.h"

namespace {

// The context flag of a DEVMODE request with the caller's flags.
constexpr uint32_t kFlagCallerDevmode = 0x2000000;
// The job-control requests of each step.
constexpr uint32_t kDocumentSheetRequests = 0x589e;
// The DEVMODE kinds of the writes from the items.
constexpr uint32_t kDevmodeFromSheet = 3;
constexpr uint32_t kDevmodeFromDocument = 4;
constexpr uint32_t kCallSrcDriver = 1;

bool HasWork(const SettingsContext* context) { return context != nullptr && context->work != nullptr; }

bool IsDeviceSheet(const SettingsContext* context) { return (context->work->sheetKind & kSheetKindDevice) != 0; }

bool WantsOutput(uint32_t fMode) { return (fMode & (DM_UPDATE | DM_COPY)) != 0; }

// Whether the public part of a DEVMODE holds the `bytes` bytes at
// `offset`: a caller's DEVMODE may be shorter than this driver's, and its
// buffer holds no more than its dmSize says.
bool PublicPartHolds(const BYTE* devmode, size_t offset, size_t bytes) {
  return offset + bytes <= LoadU16(devmode, kDmSizeOffset);
}

// dmFields and dmCollate of a DEVMODE's bytes; no fields for a DEVMODE
// too short to carry them.
uint32_t ReadFields(const BYTE* devmode) {
  if (!PublicPartHolds(devmode, offsetof(DEVMODEW, dmFields), sizeof(uint32_t))) return 0;
  uint32_t fields = 0;
  std::memcpy(&fields, devmode + offsetof(DEVMODEW, dmFields), sizeof fields);
  return fields;
}

// Nothing is written to a DEVMODE too short to carry the collate field.
void WriteCollate(BYTE* devmode, bool chosen, bool collate) {
  if (!PublicPartHolds(devmode, offsetof(DEVMODEW, dmCollate), sizeof(int16_t))) return;
  uint32_t fields = ReadFields(devmode);
  fields = chosen ? fields | DM_COLLATE : fields & ~DM_COLLATE;
  int16_t value = collate ? 1 : 0;
  std::memcpy(devmode + offsetof(DEVMODEW, dmFields), &fields, sizeof fields);
  std::memcpy(devmode + offsetof(DEVMODEW, dmCollate), &value, sizeof value);
}

// The collate field from the sort switch: DM_COLLATE and its value when
// collation can be chosen, cleared and 0 when it cannot.
void SetCollateFromSort(SettingsContext* context, BYTE* devmode, bool sortChoices) {
  if (sortChoices) {
    WriteCollate(devmode, true, (GetItemValue(context, kItemSortOn) & 0xffff) != 0);
  } else {
    WriteCollate(devmode, false, false);
  }
}

// Empties the device sheet's network-key field when it is shown.
void ClearNetworkKeyField(SettingsContext* context) {
  DialogRecord* dialog = FindDialog(context, kDeviceAuthDialogId);
  ControlRecord* control = dialog != nullptr ? FindControlByCtrlId(context, dialog, kNetworkKeyControlId) : nullptr;
  if (control != nullptr && control->window != nullptr) SetWindowTextW(control->window, u"");
}

// Tells the sheet's host the result; the device sheet first has the
// printer's directory entry updated.
void TellHost(SettingsContext* context) {
  ContextWorkArea* work = context->work;
  auto callback = reinterpret_cast<SheetPageCallback>(work->sheetPageCallback);
  if (callback == nullptr) return;
  if (IsDeviceSheet(context)) {
    PRINTER_INFO_7W info = {nullptr, DSPRINT_UPDATE};
    SetPrinterW(context->printer, 7, reinterpret_cast<LPBYTE>(&info), 0);
  } else if (!WantsOutput(work->documentFMode)) {
    return;
  }
  callback(work->sheetHandle, CPSFUNC_SET_RESULT, 0, 1);
}

}  // namespace

bool IsReadOnlySheet(const SettingsContext* context) {
  return HasWork(context) && IsDeviceSheet(context) && context->work->sheetWritable == 0;
}

int CommitDeviceSettings(SettingsContext* context) {
  if (!HasWork(context) || context->image == nullptr) return 1;
  uint8_t presentUiMode = GetPresentUIMode(context);
  context->work->sheetAppliedOnce = 1;
  int result = ApplyDeviceSettings(context);
  FreeSnapshotFontLists(context);
  SaveSettingsSnapshot(context);
  ReceiveJobControlValuesIfEnabled(context, kJobMaskAllItems);
  DmSetStatusByte(context->image, kItemPresentUIMode, presentUiMode);
  TellHost(context);
  return result;
}

int ApplyDeviceSettings(SettingsContext* context) {
  if (!HasWork(context) || context->image == nullptr) return 1;
  if (!IsDeviceSheet(context)) {
    SettleHandedBackPreset(context);
    StartJobControlIfEnabled(context);
    WriteJobControlValuesIfEnabled(context, kDocumentSheetRequests);
    // A user code typed in the sheet goes to the DLL before the DLL's code
    // is read back over it.
    WriteTypedUserCode(context);
    ReadJobControlValuesIfEnabled(context, kJobMaskUserCode);
    EndJobControlIfEnabled(context);
    return UpdateDevmodeAndSave(context, kDevmodeFromDocument);
  }
  SettleDeviceNetworkKey(context);
  RefreshPresetsAfterPackInstall(context, kPresetRefreshDeviceApply);
  return SaveDeviceSettings(context);
}

void SettleHandedBackPreset(SettingsContext* context) {
  if (!HasWork(context)) return;
  SettleCurrentPreset(context);
  // Told once, whenever it was found gone since the person chose it.
  if (TakeCurrentPresetGone(context)) ShowWarningMessage(context, nullptr, kMessagePresetGone);
}

void SettleDeviceNetworkKey(SettingsContext* context) {
  if (!HasWork(context)) return;
  StartJobControlIfEnabled(context);
  if ((CheckUserInfoStrings(context, kUserInfoNetworkKey) & kUserInfoNetworkKey) != 0) {
    WriteJobControlValuesIfEnabled(context, kJobMaskNetworkKey);
  } else {
    // Outside secure mode no network key is kept: the DLL gets it empty.
    SettingItem* row = FindItem(context, kItemAuthNetworkKey);
    if (row != nullptr) SetItemString(context, row, u"");
    WriteJobControlValuesIfEnabled(context, kJobMaskNetworkKey);
    context->work->textBuffer[0] = 0;
    ClearNetworkKeyField(context);
  }
  if (GetOptionById(context, kItemPrnFuncAuthMode) == 0) SetOptionById(context, kItemPrnFuncAuthSecureMode, 0);
  EndJobControlIfEnabled(context);
}

int SaveDeviceSettings(SettingsContext* context) {
  if (context == nullptr || context->image == nullptr) return 1;
  UpdateDevmodeFromItems(context->image, context, kDevmodeFromSheet);
  // One hold of the cross-process mutex for the printer-data writes (the
  // modules told above run outside it): the printer options go in as one
  // set with the other changed settings, never mixed with another
  // program's apply.
  ScopedGlobalMutex mutex(context);
  SaveFontTables(context->printer, context);
  SavePrinterOptionSet(context);
  return 1;
}

int SaveDevmodeAndFonts(SettingsContext* context, uint32_t mode) {
  if (context == nullptr || context->image == nullptr) return 1;
  UpdateDevmodeFromItems(context->image, context, mode);
  SaveFontTables(context->printer, context);
  return 1;
}

int RefreshDevmodeFromItems(SettingsContext* context) { return UpdateDevmodeAndSave(context, kDevmodeFromSheet); }

int UpdateDevmodeAndSave(SettingsContext* context, uint32_t mode) {
  if (context == nullptr || context->image == nullptr) return 1;
  UpdateDevmodeFromItems(context->image, context, mode);
  return SaveStoredItemsAfterOutput(context);
}

int SaveStoredItemsAfterOutput(SettingsContext* context) {
  if (context == nullptr) return 1;
  CompleteDevmodeOutput(context);
  SaveStoredItems(context->printer, context);
  return 1;
}

int CompleteDevmodeOutput(SettingsContext* context) {
  if (!HasWork(context) || context->image == nullptr) return 1;
  ContextWorkArea* work = context->work;
  uint32_t fMode = work->documentFMode;
  if (!WantsOutput(fMode)) return 1;
  if ((fMode & DM_COPY) != 0) BuildCapabilityBlock(context);
  SetJobControlItemDefaultsIfEnabled(context, kJobMaskAllItems);
  const auto* image = reinterpret_cast<const DEVMODEW*>(context->image);
  if ((fMode & DM_COPY) != 0 || (work->applyFlags & kFlagCallerDevmode) != 0) {
    CopyDevmodeChecked(image, work->devmodeIn, work->devmodeOut);
    SetOutputCollate(context, work->devmodeOut, work->devmodeIn, HasSortTypeChoices(context));
    return 1;
  }
  if (work->devmodeOut != nullptr) CopyDevmodeChecked(image, work->devmodeIn, work->devmodeOut);
  SetCollateFromSort(context, context->image, HasSortTypeChoices(context));
  return 1;
}

void SetOutputCollate(SettingsContext* context, DEVMODEW* output, const DEVMODEW* input, bool sortChoices) {
  if (context == nullptr || output == nullptr) return;
  if (sortChoices && input != nullptr) {
    bool callerCollate = (ReadFields(reinterpret_cast<const BYTE*>(input)) & DM_COLLATE) != 0;
    if (callerCollate && (IsWindows2000BeforeSp4() != 0 || GetItemValue(context, kItemCallSrc) != kCallSrcDriver)) {
      return;
    }
  }
  SetCollateFromSort(context, reinterpret_cast<BYTE*>(output), sortChoices);
}

namespace {

// The printer-data mark of the one-time preset refresh.
constexpr char16_t kPresetRefreshKey[] = u"PresetRefresh";
// The block of the items the document sheet's sub-dialog changes.
constexpr int kBlockTwo = 2;

void WriteBinaryMark(HANDLE printer, const WCHAR* name, uint32_t value) {
  SetPrinterDataW(printer, name, REG_BINARY, reinterpret_cast<LPBYTE>(&value), sizeof value);
}

}  // namespace

int RefreshPresetsAfterPackInstall(SettingsContext* context, int kind) {
  if (context == nullptr || context->work == nullptr) return 1;
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  const WCHAR* section = GetPresetSectionName(context);
  int packDone = ReadIniInt(section, kPackInstallDoneKey, 0, settingsFile) & 0xff;
  if (kind == kPresetRefreshDeviceSheet && packDone == 1) return 1;
  if (kind == kPresetRefreshDocumentSheet && (GetBiDirectFlag(context) == 1 || packDone == 1)) {
    kind = kPresetRefreshDeviceApply;
  }
  if ((ReadIniInt(section, kPresetRefreshKey, 0, settingsFile) & 0xff) != 0) return 1;
  bool terminalServer = IsTerminalServerDriver(context->printer) == 1;
  if (kind == kPresetRefreshDeviceApply) {
    // Silently.
  } else if (kind == kPresetRefreshDeviceSheet && !terminalServer) {
    ShowMessageStyled(context, nullptr, kMessagePresetsRefreshed, MB_ICONINFORMATION, MB_OK);
  } else if (kind == kPresetRefreshDocumentSheet && !terminalServer) {
    context->work->presetRefreshPrompt = 1;
    ShowMessageStyled(context, nullptr, kMessagePresetsRefreshed, MB_ICONINFORMATION, MB_OK);
    OpenItemDialog(context, kItemDialogSingle, kPresetRefreshDialogId, nullptr);
    context->work->presetRefreshPrompt = 0;
    if (context->work->ui.sheetOk != 1) return 1;
    SaveChangedItems(context->printer, context, kBlockTwo, 0);
  } else {
    return 1;
  }
  RefreshPresetList(context, 0);
  WriteIniString(section, kPresetRefreshKey, u"1", settingsFile);
  WriteBinaryMark(context->printer, kPresetRefreshKey, 1);
  return 1;
}

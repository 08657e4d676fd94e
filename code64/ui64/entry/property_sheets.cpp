// The document and device property-sheet callbacks.
#include "ui64/entry/property_sheets.h"

#include <cstring>

#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/model_functions.h"
#include "context/os_version.h"
#include "devmode/settings_state.h"
#include "files/printer_config_file.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "admin/locale_defaults.h"
#include "library/context_open.h"
#include "outside/job_control.h"
#include "outside/print_notification.h"
#include "system/system_queries.h"
#include "ui64/services/context_accessors.h"
#include "ui64/services/default_settings_install.h"
#include "ui64/services/driver_data.h"
#include "ui64/entry/driver_events.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/environment_checks.h"
#include "ui64/services/first_run.h"
#include "ui64/services/interface_bidi.h"
#include "ui64/services/install_files.h"
#include "ui64/entry/interface_context.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/interface_settings_files.h"
#include "ui64/entry/server_sync.h"
#include "ui64/sheet/sheet_apply.h"
#include "ui64/services/toolbar_plugin.h"
#include "ui64/services/value_checks.h"
#include "ui64/entry/entry_points.h"
#include "ui64/sheet/sheet_setup.h"
#include "win/driver_ui.h"
#include "win/spool.h"

namespace {

// Merge flags of the document sheet's INIT: a merge of the sheet's own,
// and with it the print-notification items the sheet has just loaded
// kept.
constexpr uint32_t kMergeDocumentSheet = 0x2000000;
constexpr uint32_t kMergeKeepNotification = 0x400000;
// The device sheet's merge: no DEVMODE, the stored items loaded.
constexpr uint32_t kMergeDeviceSheet = 0x400000A;
// Load flag of the print-notification items.
constexpr uint32_t kNotificationLoad = 1;
// The job-control command sent when no authentication user name is held.
constexpr uint32_t kJobCommandNoUserName = 9;
// Writing the settings file's printer configuration into the working
// folder's work file.
constexpr uint32_t kConfigFileToWorkFolder = 8;
// Header flags of the sheets: no Apply button, the title is a printer name.
constexpr WORD kSheetHeaderFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
constexpr LONG kHandled = 1;
constexpr LONG kRefused = -1;

// Whether the printer's bidirectional answers apply to the sheet: the
// extended flag is clear and the bidi flag, read where it lives, is set.
struct SheetBidiState {
  int exFlag;
  int bidiFlag;
  bool AnswersApply() const { return exFlag == 0 && bidiFlag == 1; }
};

SheetBidiState ReadSheetBidiState(SettingsContext* context) {
  SheetBidiState state = {};
  state.exFlag = ReadBidiExFlag(context);
  if (GetServerClientMode(context) != 1 && HasBidiIniFlag(context) != 0) {
    state.bidiFlag = IsBidiIniFlagSet(context);
  } else {
    state.bidiFlag = ReadBidiFlagOfPrinter(context->printer, context);
  }
  return state;
}

// A context for a sheet with everything a sheet works on; null when it
// cannot be opened or lacks its description (then closed again).
SettingsContext* OpenSheetContext(HANDLE printer) {
  SettingsContext* context = OpenPrinterContextEx(printer, printer, nullptr, 0, kModeSheets);
  if (context == nullptr) return nullptr;
  if (context->description == nullptr || context->work == nullptr || context->image == nullptr) {
    CloseSettingsContext(context);
    return nullptr;
  }
  return context;
}

void CloseSheetContext(PROPSHEETUI_INFO* info, SettingsContext* context) {
  if (info != nullptr) info->UserData = 0;
  CloseSettingsContext(context);
}

SettingsContext* ContextOf(const PROPSHEETUI_INFO* info) { return reinterpret_cast<SettingsContext*>(info->UserData); }

void SetStringItem(SettingsContext* context, uint16_t id, const WCHAR* text) {
  SettingItem* row = FindItem(context, id);
  if (row != nullptr) SetItemString(context, row, text);
}

// Tells compstui that the sheet's result is 1 (through the callback kept at
// INIT, which reaches the callback as SET_RESULT).
void ReportSheetResult(SettingsContext* context) {
  auto callback = reinterpret_cast<PFNCOMPROPSHEET>(context->work->sheetPageCallback);
  if (callback != nullptr && context->work->sheetHandle != nullptr) {
    callback(context->work->sheetHandle, CPSFUNC_SET_RESULT, 0, 1);
  }
}

void KeepSheetCallback(SettingsContext* context, const PROPSHEETUI_INFO* info) {
  SetSheetPageCallback(context, reinterpret_cast<SheetPageCallback>(info->pfnComPropSheet), info->hComPropSheet);
}

// The document sheet's preset refresh at INIT, for a caller allowed to
// change the printer: on Windows 2000 before service pack 4 when the duplex
// option reaches printer data, elsewhere when the call is the driver's own.
void RefreshPresetsForDocumentSheet(SettingsContext* context) {
  if (GetNoPermissionFlag(context) != 0) return;
  if (IsWindows2000BeforeSp4() != 0) {
    SettingItem* row = FindItem(context, kItemDuplexOption);
    if (row != nullptr && WriteItemToPrinterData(context->printer, context, row) != 0) {
      RefreshPresetsAfterPackInstall(context, kPresetRefreshDocumentSheet);
    }
  } else if (GetCallSrcFlag(context) == 1) {
    RefreshPresetsAfterPackInstall(context, kPresetRefreshDocumentSheet);
  }
}

// The header of either sheet: the caller's printer name as title (null
// for printer properties), this DLL's instance, the standard icon.
LONG FillInfoHeader(LPARAM lParam, LPWSTR title) {
  auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
  if (header == nullptr) return kRefused;
  header->Flags = kSheetHeaderFlags;
  header->pTitle = title;
  header->hInst = GetInterfaceModule();
  header->IconID = kSheetIconId;
  return kHandled;
}

LONG TakeSetResult(PROPSHEETUI_INFO* info, LPARAM lParam) {
  const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
  if (result == nullptr) return kRefused;
  info->Result = static_cast<ULONG_PTR>(result->Result);
  return kHandled;
}

// ---- Document sheet.

LONG InitDocumentSheet(PROPSHEETUI_INFO* info, const DOCUMENTPROPERTYHEADER* header) {
  HANDLE printer = header->hPrinter;
  uint32_t fMode = header->fMode;
  SettingsContext* context = OpenSheetContext(printer);
  if (context == nullptr) return kRefused;
  CheckStoredSettings(context);
  SaveClientInfo(context);
  if (HasModelFunction(kModelFunctionStatusServiceZm) != 0) SyncDataFromServer(context);
  RunSheetFirstRunStep(context);
  SetTerminalServerFlag(context, IsTerminalServerDriver(printer) != 0 ? 1 : 0);
  SetAdministratorFlag(context, IsAdministratorCtx(context) != 0 ? 1 : 0);
  uint32_t mergeFlags = kMergeDocumentSheet;
  if (GetPresentUIMode(context) == 0) {
    LoadPrintNotificationItems(context, kNotificationLoad);
    mergeFlags |= kMergeKeepNotification;
  }
  if (GetServerClientMode(context) != 1 && IsBidiIniFlagSet(context) != 0) LoadBidiIniCache(context);
  RefreshBidiState(context, 0);

  SheetBidiState bidi = ReadSheetBidiState(context);
  BYTE* cancelImage = nullptr;
  if (bidi.AnswersApply()) {
    ApplyBidiExInfo(context);
    cancelImage = static_cast<BYTE*>(AllocZero(GetSettingsImageSize()));
    if (cancelImage == nullptr) {
      CloseSettingsContext(context);
      return kRefused;
    }
  }
  SetCallSourceAndSystemKind(context, fMode);
  ClearPropertyType(context);
  SetNoPermission(context, (fMode & DM_NOPERMISSION) != 0);
  KeptStatusItems kept = SetCompanionToolFlags(context);
  RefreshPresetsForDocumentSheet(context);
  if (ApplySettingsState(context, header->pdmIn, fMode | mergeFlags) == 0) {
    FreeMem(cancelImage);
    CloseSettingsContext(context);
    return kRefused;
  }
  RestoreKeptStatusItems(context, kept);
  info->UserData = reinterpret_cast<ULONG_PTR>(context);

  if (SheetNeedsCom(context)) InitComForContext(context);
  SetLocaleDefaults(context);
  if (cancelImage != nullptr) {
    ApplyBidiExInfo(context);
    std::memcpy(cancelImage, context->image, GetSettingsImageSize());
  }
  ContextWorkArea* work = context->work;
  work->devmodeIn = header->pdmIn;
  work->devmodeOut = header->pdmOut;
  work->documentFMode = fMode;
  KeepSheetCallback(context, info);
  work->sheetAppliedOnce = 0;
  work->sheetKind = kSheetKindDocument;
  work->sheetCancelImage = cancelImage;
  AddPropertyPages(context, kDialogOnDocumentSheet);
  return kHandled;
}

// OK of the document sheet: the job-control values sent (the user code
// too when one was typed, which the read-back would otherwise lose), an
// authentication user name or password not filled in emptied, the user
// code read back.
void SettleDocumentJobValues(SettingsContext* context) {
  StartJobControlIfEnabled(context);
  WriteJobControlValuesIfEnabled(context, kJobMaskDocumentClose);
  WriteTypedUserCode(context);
  uint16_t filled = CheckUserInfoStrings(context, kUserInfoName | kUserInfoPassword);
  if ((filled & kUserInfoName) == 0) {
    SendJobControlCommand(context, kJobCommandNoUserName);
    SetStringItem(context, kItemAuthUserName, u"");
  }
  if ((filled & kUserInfoPassword) == 0) {
    SetStringItem(context, kItemAuthPassword, u"");
    WriteJobControlValuesIfEnabled(context, kJobMaskAuthPassword);
  }
  ReadJobControlValuesIfEnabled(context, kJobMaskUserCode);
  EndJobControlIfEnabled(context);
}

void SaveDeviceSetupIfOn(SettingsContext* context) {
  if (IsSaveDeviceSetupOn(context) == 0) return;
  CopyDefaultKstItems(context);
  WritePrinterConfigFile(nullptr, kConfigFileToWorkFolder, context);
}

LONG DestroyDocumentSheet(PROPSHEETUI_INFO* info, SettingsContext* context, const SheetBidiState& bidi) {
  ContextWorkArea* work = context->work;
  bool answersApply = bidi.AnswersApply();
  if (work->ui.sheetOk == 1) {
    SettleHandedBackPreset(context);
    SettleDocumentJobValues(context);
    if ((work->documentFMode & (DM_UPDATE | DM_COPY)) != 0) RefreshDevmodeFromItems(context);
    if (answersApply) SetBidiExFlag(context);
    SaveDeviceSetupIfOn(context);
    ReportSheetResult(context);
  } else if (IsNt5OrLater() != 0 && work->sheetAppliedOnce == 1) {
    // Applied already: what was committed stands.
    if (answersApply) SetBidiExFlag(context);
    ReportSheetResult(context);
  } else if (answersApply) {
    // The settings as they stood when the sheet opened, with the printer's
    // answers applied, are written back and saved.
    if (work->sheetCancelImage != nullptr) {
      std::memcpy(context->image, work->sheetCancelImage, GetSettingsImageSize());
    }
    RefreshDevmodeFromItems(context);
    SetBidiExFlag(context);
    ReportSheetResult(context);
  }
  FreeMem(work->sheetCancelImage);
  work->sheetCancelImage = nullptr;
  UninitComForContext(context);
  CloseSheetContext(info, context);
  return kHandled;
}

// ---- Device sheet.

LONG InitDeviceSheet(PROPSHEETUI_INFO* info, const DEVICEPROPERTYHEADER* header) {
  HANDLE printer = header->hPrinter;
  bool noPermission = (header->Flags & DPS_NOPERMISSION) != 0;
  SettingsContext* context = OpenSheetContext(printer);
  if (context == nullptr) return kRefused;
  CheckStoredSettings(context);
  SaveClientInfo(context);
  RunSheetFirstRunStep(context);
  SetTerminalServerFlag(context, IsTerminalServerDriver(printer) != 0 ? 1 : 0);
  SetAdministratorFlag(context, IsAdministratorCtx(context) != 0 ? 1 : 0);
  if (GetServerClientMode(context) != 1 && IsBidiIniFlagSet(context) != 0) LoadBidiIniCache(context);
  QueryBidiHookState(context, nullptr);
  SetSystemKind(context);
  SetCallSrcFlag(context);
  SetPropertyTypeFlag(context);
  SetNoPermission(context, noPermission);
  SetCompanionToolFlags(context);
  ReceiveJobControlValuesIfEnabled(context, kJobMaskNetworkKey);
  if (GetNoPermissionFlag(context) == 0 && GetBiDirectFlag(context) == 0) {
    RefreshPresetsAfterPackInstall(context, kPresetRefreshDeviceSheet);
  }
  if (ApplySettingsState(context, nullptr, kMergeDeviceSheet) == 0) {
    CloseSettingsContext(context);
    return kRefused;
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(context);
  return kHandled;
}

LONG CompleteDeviceSheet(PROPSHEETUI_INFO* info, const DEVICEPROPERTYHEADER* header, SettingsContext* context) {
  bool noPermission = (header->Flags & DPS_NOPERMISSION) != 0;
  if (SheetNeedsCom(context)) InitComForContext(context);
  SetLocaleDefaults(context);
  SetCallSrcFlag(context);
  SetPropertyTypeFlag(context);
  SetNoPermission(context, noPermission);
  ContextWorkArea* work = context->work;
  work->sheetWritable = noPermission ? 0 : 1;
  KeepSheetCallback(context, info);
  work->sheetAppliedOnce = 0;
  work->sheetKind = kSheetKindDevice;
  AddPropertyPages(context, kDialogOnDeviceSheet);
  if (HasModelFunction(kModelFunctionGroundPattern) != 0) LoadToolbarPlugin(context);
  return kHandled;
}

LONG DestroyDeviceSheet(PROPSHEETUI_INFO* info, SettingsContext* context) {
  if (HasModelFunction(kModelFunctionGroundPattern) != 0) UnloadToolbarPlugin(context);
  if (context->work->ui.sheetOk == 1) {
    // A read-only sheet's OK writes nothing (the caller may not change the
    // printer) and is no failure.
    if (!IsReadOnlySheet(context)) {
      SettleDeviceNetworkKey(context);
      SaveDeviceSettings(context);
      SaveDeviceSetupIfOn(context);
      RefreshPresetsAfterPackInstall(context, kPresetRefreshDeviceApply);
      if (RewriteBidiFlag(context) != 0) ClearBidiIniSection(context);
    }
    ReportSheetResult(context);
  }
  UninitComForContext(context);
  CloseSheetContext(info, context);
  return kHandled;
}

// The directory entry of the printer refreshed, as every device-sheet
// callback asks.
void UpdatePrinterDirectoryEntry(HANDLE printer) {
  PRINTER_INFO_7W publish = {nullptr, DSPRINT_UPDATE};
  SetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);
}

}  // namespace

LONG HandleDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info != nullptr ? info->lParamInit : lParam);
  if (header == nullptr) return kRefused;
  // The install check runs for the sheets and for requests that write a
  // DEVMODE; a sheet that is closing still closes its context.
  bool closing = info != nullptr && info->Reason == PROPSHEETUI_REASON_DESTROY;
  if (!closing && (info != nullptr || (header->fMode != 0 && header->pdmOut != nullptr)) &&
      CheckUserFirstUse(header->hPrinter) != 1) {
    return kRefused;
  }
  if (info == nullptr) return ApplyDocumentDevmodeNoPrompt(header);
  if (info->Reason == PROPSHEETUI_REASON_INIT) return InitDocumentSheet(info, header);

  SettingsContext* context = ContextOf(info);
  if (context == nullptr || context->work == nullptr) return kRefused;
  SheetBidiState bidi = ReadSheetBidiState(context);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return FillInfoHeader(lParam, header->pszPrinterName);
    case PROPSHEETUI_REASON_DESTROY:
      return DestroyDocumentSheet(info, context, bidi);
    case PROPSHEETUI_REASON_SET_RESULT:
      return TakeSetResult(info, lParam);
    case PROPSHEETUI_REASON_GET_ICON:
      return kRefused;
    default:
      return kHandled;
  }
}

LONG HandleDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info == nullptr) return kRefused;
  auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
  if (header == nullptr) return kRefused;
  if (info->Reason != PROPSHEETUI_REASON_DESTROY && CheckUserFirstUse(header->hPrinter) != 1) return kRefused;
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    if (InitDeviceSheet(info, header) != kHandled) return kRefused;
  }
  SettingsContext* context = ContextOf(info);
  if (context == nullptr || context->work == nullptr) return kRefused;
  UpdatePrinterDirectoryEntry(header->hPrinter);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return CompleteDeviceSheet(info, header, context);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return FillInfoHeader(lParam, header->pszPrinterName);
    case PROPSHEETUI_REASON_DESTROY:
      return DestroyDeviceSheet(info, context);
    case PROPSHEETUI_REASON_SET_RESULT:
      return TakeSetResult(info, lParam);
    case PROPSHEETUI_REASON_GET_ICON:
      return kRefused;
    default:
      return kHandled;
  }
}

// The handlers of the interface DLL's exports.
#include "ui64/entry/entry_points.h"

#include <vector>

#include "context/context.h"
#include "devmode/settings_state.h"
#include "items/settings_image.h"
#include "library/context_open.h"
#include "context/model_functions.h"
#include "bidi/bidi_session.h"
#include "system/printer_queries.h"
#include "ui64/services/driver_data.h"
#include "ui64/entry/driver_events.h"
#include "ui64/services/install_files.h"
#include "ui64/entry/interface_context.h"
#include "ui64/entry/interface_library_ops.h"
#include "ui64/entry/server_sync.h"
#include "ui64/sheet/sheet_apply.h"
#include "ui64/services/value_checks.h"
#include "ui64/entry/dll_exports.h"
#include "ui64/sheet/sheet_setup.h"
#include "win/loader.h"
#include "win/spool.h"

namespace {

// fMode of the advanced document properties.
constexpr DWORD kAdvancedFMode = DM_ADVANCED | DM_IN_PROMPT | DM_OUT_BUFFER;
// The no-prompt run's merge: the caller's DEVMODE, with its flags, taken as
// a DEVMODE request of this DLL and without the user-interface mark.
constexpr uint32_t kMergeNoPrompt = 0x22000008;
// Value of the "Permission" probe.
constexpr DWORD kPermissionProbe = 1;

// The module handle stored at process attach and returned by GetInterfaceModule; it stays null
// until DLL_PROCESS_ATTACH has run.
HINSTANCE gInterfaceModule = nullptr;

// A document-properties request as the sheet callback receives it.
DOCUMENTPROPERTYHEADER MakeDocumentHeader(HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                                          DWORD fMode) {
  // Zero-initialised, so every field not set below is empty; cbOut starts at 0 and
  // ApplyDocumentDevmodeNoPrompt later sets it to the DEVMODE size.
  DOCUMENTPROPERTYHEADER header = {};
  header.cbSize = sizeof(header);
  header.hPrinter = printer;
  header.pszPrinterName = deviceName;
  header.pdmIn = input;
  header.pdmOut = output;
  header.cbOut = 0;
  header.fMode = fMode;
  return header;
}

}  // namespace

BOOL HandleDllEntry(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    // With thread notifications switched off, only process attach and detach reach this function.
    DisableThreadLibraryCalls(module);
    gInterfaceModule = module;
    AttachSettingsLibrary();
    UseInterfaceLibraryOps();
  } else if (reason == DLL_PROCESS_DETACH) {
    // Cached contexts go before the descriptions they point to.
    DetachSettingsLibrary();
  }
  // Always TRUE, so loading the DLL never fails here.
  return TRUE;
}

HINSTANCE GetInterfaceModule() { return gInterfaceModule; }

LONG HandleDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                              DEVMODEW* input, DWORD fMode) {
  // A size query: an fMode of zero or no output buffer returns the DEVMODE byte count, with no
  // install check and no sheet.
  if (fMode == 0 || output == nullptr) return static_cast<LONG>(GetDevmodeSize());
  CheckUserFirstUse(printer);
  LONG result = RunDocumentProperties(window, printer, deviceName, output, input, fMode);
  // A positive result maps to kAnswerOk and zero to kAnswerCancel; negative failure codes pass
  // through unchanged.
  if (result > 0) return kAnswerOk;
  if (result == 0) return kAnswerCancel;
  return result;
}

LONG HandleAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                      DEVMODEW* input) {
  if (output == nullptr) return static_cast<LONG>(GetDevmodeSize());
  CheckUserFirstUse(printer);
  // The fixed mode includes DM_IN_PROMPT, so the sheet path runs; a cancel and a failure both come
  // back as 0.
  return RunDocumentProperties(window, printer, deviceName, output, input, kAdvancedFMode) > 0 ? 1 : 0;
}

LONG RunDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD fMode) {
  DOCUMENTPROPERTYHEADER header = MakeDocumentHeader(printer, deviceName, output, input, fMode);
  // Without DM_PROMPT no sheet is shown, and the caller's DEVMODE is merged straight into the
  // output.
  if ((fMode & DM_PROMPT) == 0) return ApplyDocumentDevmodeNoPrompt(&header);
  DWORD result = 0;
  // A sheet that could not be run reported nothing: that is a failure,
  // not a Cancel.
  if (CallCommonPropertySheetUI(window, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result) <
      0) {
    return kAnswerFailed;
  }
  return static_cast<LONG>(result);
}

BOOL ShowPrinterProperties(HWND window, HANDLE printer) {
  DEVICEPROPERTYHEADER header = {};
  header.cbSize = sizeof(header);
  header.Flags = 0;
  header.hPrinter = printer;
  // The printer's name, which the sheet's caption shows; a printer whose
  // name cannot be read opens with none.
  std::vector<BYTE> info;
  DWORD needed = 0;
  // The first call only reports the needed size; anything smaller than PRINTER_INFO_4W is treated
  // as no name.
  GetPrinterW(printer, 4, nullptr, 0, &needed);
  if (needed >= sizeof(PRINTER_INFO_4W)) {
    info.resize(needed);
    if (GetPrinterW(printer, 4, info.data(), needed, &needed) != 0) {
      // The name points into `info`, which lives until the function returns and so outlasts the
      // sheet call below.
      header.pszPrinterName = reinterpret_cast<PRINTER_INFO_4W*>(info.data())->pPrinterName;
    }
  }
  // If the probe value cannot be stored, the sheet opens with DPS_NOPERMISSION set.
  if (SetPermissionData(printer, &kPermissionProbe, sizeof kPermissionProbe) == 0) header.Flags |= DPS_NOPERMISSION;
  // Starts at 1, so a sheet that leaves the result untouched counts as success.
  DWORD result = 1;
  if (CallCommonPropertySheetUI(window, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result) < 0) {
    return FALSE;
  }
  return result != 0 ? TRUE : FALSE;
}

LONG CallCommonPropertySheetUI(HWND window, PFNPROPSHEETUI callback, LPARAM lParam, DWORD* result) {
  // compstui.dll is loaded for each call and freed once the sheet returns; a missing entry point
  // still frees it and gives kAnswerFailed.
  HMODULE compstui = LoadLibraryA("compstui.dll");
  if (compstui == nullptr) return kAnswerFailed;
  auto entry = reinterpret_cast<PFNCOMMONPROPERTYSHEETUIW>(GetProcAddress(compstui, "CommonPropertySheetUIW"));
  LONG answer = entry != nullptr ? entry(window, callback, lParam, result) : kAnswerFailed;
  FreeLibrary(compstui);
  return answer;
}

LONG ApplyDocumentDevmodeNoPrompt(DOCUMENTPROPERTYHEADER* header) {
  if (header == nullptr) return kAnswerFailed;
  // cbOut is set before the mode check, so a size query also reports the size through the header.
  const LONG devmodeSize = static_cast<LONG>(GetDevmodeSize());
  header->cbOut = static_cast<DWORD>(devmodeSize);
  uint32_t fMode = header->fMode;
  if (fMode == 0 || header->pdmOut == nullptr) return devmodeSize;
  HANDLE printer = header->hPrinter;
  SettingsContext* context =
      OpenDocumentContext(printer, printer, nullptr, kModeDocumentProperties, static_cast<int32_t>(fMode));
  if (context == nullptr) return kAnswerFailed;
  // A context lacking its description, work area or image is closed at once and counts as a
  // failure.
  if (context->description == nullptr || context->work == nullptr || context->image == nullptr) {
    CloseSettingsContext(context);
    return kAnswerFailed;
  }
  CheckStoredSettings(context);
  ContextWorkArea* work = context->work;
  // The caller's buffers and mode must be in the work area before SaveClientInfo and the steps
  // after it use the context.
  work->devmodeIn = header->pdmIn;
  work->devmodeOut = header->pdmOut;
  work->documentFMode = fMode;
  SaveClientInfo(context);
  // The server sync runs only when the model has the ZM status service function.
  if (HasModelFunction(kModelFunctionStatusServiceZm) != 0) SyncDataFromServer(context);

  SetCallSourceAndSystemKind(context, fMode);
  SetNoPermission(context, (fMode & DM_NOPERMISSION) != 0);
  if (IsRemotePrinter(context) != 0) {
    SetRemotePrinterStatus(context);
  } else {
    ClearRemotePrinterStatus(context);
  }
  // The status items are captured before the merge and put back after it succeeds, so merging the
  // caller's DEVMODE cannot replace them.
  KeptStatusItems kept = SetCompanionToolFlags(context);
  if ((fMode & DM_IN_BUFFER) != 0 && header->pdmIn != nullptr) {
    // On a failed merge the context is closed without restoring the kept items.
    if (ApplySettingsState(context, header->pdmIn, fMode | kMergeNoPrompt) == 0) {
      CloseSettingsContext(context);
      return kAnswerFailed;
    }
    RestoreKeptStatusItems(context, kept);
  }
  // The output DEVMODE is completed only for DM_UPDATE or DM_COPY; otherwise 1 is returned without
  // writing it.
  if ((fMode & (DM_UPDATE | DM_COPY)) != 0) CompleteDevmodeOutput(context);
  CloseSettingsContext(context);
  return 1;
}

// The interface DLL's settings contexts: open and release calls and the
// interface build's forms of context creation and release.
#include "ui64/entry/interface_context.h"

#include "context/context.h"
#include "context/library_ops.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "library/context_open.h"
#include "outside/job_control.h"
#include "ui64/services/driver_data.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/services/install_ini.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/entry/interface_library_ops.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Runs on a newly built context once its stored settings are loaded.
void AfterStoredSettings(SettingsContext* context) {
  if (context->work->contextKind == 0) CheckFirstInstall(context);
}

SettingsContext* Open(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags, uint32_t openMode,
                      int32_t subMode, const PRINTER_INFO_2W* info) {
  UseInterfaceLibraryOps();
  return GetLibraryOps()->createSettingsContext(printer, printer2, reserved, openFlags, openMode, subMode, info);
}

}  // namespace

SettingsContext* OpenPrinterContextEx(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                      uint32_t openMode) {
  return Open(printer, printer2, reserved, openFlags, openMode, 0, nullptr);
}

SettingsContext* OpenDocumentContext(HANDLE printer, HANDLE printer2, void* reserved, uint32_t openMode,
                                     int32_t subMode) {
  return Open(printer, printer2, reserved, 0, openMode, subMode, nullptr);
}

SettingsContext* OpenPrinterContextWithInfo(HANDLE printer, HANDLE printer2, void* reserved, uint32_t openMode,
                                            const PRINTER_INFO_2W* info) {
  return Open(printer, printer2, reserved, 0, openMode, 0, info);
}

void CloseSettingsContextEx(SettingsContext* context, uint16_t closeType) {
  GetLibraryOps()->releaseSettingsContext(context, closeType);
}

SettingsContext* InterfaceCreateSettingsContext(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                                uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info) {
  return CreateSettingsContextWithStep(printer, printer2, reserved, openFlags, openMode, subMode, info,
                                       DialogTableUse::kOwnCopy, AfterStoredSettings);
}

void InterfaceReleaseSettingsContext(SettingsContext* context, uint16_t closeType) {
  // A context parked in the cache keeps its brushes; the one freed loses
  // them just before its work area goes.
  ReleaseSettingsContextWith(context, closeType, DeleteDialogBrushes);
}

void CheckFirstInstall(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  const WCHAR* section = GetPresetSectionName(context);
  WCHAR iniPath[MAX_PATH] = {};
  BuildSystemIniPath(iniPath, MAX_PATH);
  if (IsDrvInstSet(iniPath, section) == 0) return;
  // The install handed the passwords and the network key to the
  // job-control DLL itself; they are not in printer data, and sending
  // them empty would wipe them there.
  ReloadJobControlItems(context, kJobMaskStoredDefaults);
  SendJobControlValuesIfEnabled(context, kJobMaskStoredDefaults);
  SettingItem* userCode = FindItem(context, kItemUserCode);
  if (userCode != nullptr && ReadItemDefault(context->printer, context, userCode) != 0) {
    SendJobControlValuesIfEnabled(context, kJobMaskUserCode);
  }
  SetDrvInstSet(iniPath, section, 0);
}

void DeleteDialogBrushes(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  ContextWorkArea* work = context->work;
  if (work->ui.buttonFaceBrush != nullptr) DeleteObject(work->ui.buttonFaceBrush);
  if (work->ui.whiteBrush != nullptr) DeleteObject(work->ui.whiteBrush);
  work->ui.buttonFaceBrush = nullptr;
  work->ui.whiteBrush = nullptr;
  // The What's This? menu of the last dialog goes with them.
  if (work->ui.whatsThisMenu != nullptr) DestroyMenu(work->ui.whatsThisMenu);
  work->ui.whatsThisMenu = nullptr;
  // So does a restore list of the preset refresh that no dialog consumed.
  delete[] work->ui.presetRestoreList;
  work->ui.presetRestoreList = nullptr;
  ForgetShownPresets(context);
}

void BeginSpoolerCall() { SetInSpoolerCallFlag(1); }

void EndSpoolerCall() { SetInSpoolerCallFlag(0); }

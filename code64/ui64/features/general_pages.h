// Feature module 9 of this DLL, the general module: its dialog slot hands
// every page message to GeneralPageHandler, which serves the job-type and
// authentication pages (job_type.h) and the module's other pages: the
// paper combos of the preset and basic tabs, the finishing tab's Default
// button, the initial-settings page, the tray names of the post-processing
// page, the two version pages, the hidden-functions and disk-limit dialogs
// and the margin page. Its event and notify handlers are this DLL's builds
// of the library's general module.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Pages served here besides those of job_type.h.
constexpr uint16_t kDialogPreset = 1001;
constexpr uint16_t kDialogBasic = 1002;
constexpr uint16_t kDialogFinish = 1004;
constexpr uint16_t kDialogInit = 1010;
constexpr uint16_t kDialogPrintPost = 1015;
constexpr uint16_t kDialogVersion = 1025;
constexpr uint16_t kDialogHiddenFunctions = 1065;   // XPD_IDD_DIALOG_HIDDEN_FUNC
constexpr uint16_t kDialogVersion2 = 4027;
constexpr uint16_t kDialogDiskLimit = 4029;         // XPD_IDD_DIALOG_DISKLIMIT
constexpr uint16_t kDialogPerfectBinding = 4035;   // its controls go to the margin handler

// Controls with a part of their own.
constexpr uint16_t kControlDiskLimit = 3110;        // XPD_IDC_DISKLIMIT_EDIT_DISKLIMIT
constexpr uint16_t kControlPrintArea = 2152;        // XPD_IDC_INIT_CHOICE_PRINTAREA
constexpr uint16_t kControlTrayName1 = 2193;        // XPD_IDC_PRINTPOST_EDIT_TRAYNAME1 (tray k: 2193 + 2 (k - 1))
constexpr uint16_t kControlVersionList = 3086;      // XPD_IDC_VERSION2_STATUS_LIST

// Messages and strings.
constexpr uint16_t kMessagePrintAreaChanged = 10056;
constexpr uint16_t kStringA4Fit = 10100;
constexpr uint16_t kStringLetterFit = 10101;

// Module events this build adds; it also answers the hidden-functions
// notification (kNotifyHiddenFunctions, sheet/dialog_procs.h).
constexpr uint16_t kEventQueryPrinterOptions = 250;
constexpr uint16_t kEventResolveLastCommand = 324;

// Row 9's dialog slot: GeneralPageHandler's answer.
LRESULT JobTypeDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam, void* privateBlock);
// The module's pages: 1 when the message is handled (a typed character or
// a paste swallowed, a button's own handling stopped, an OK refused), else
// 0. Pages it does not serve answer 0.
LRESULT GeneralPageHandler(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam);

// Row 9's event and notify handlers in this DLL: the library's codes, and
// events 250 (the printer's options asked, the job values read) and 324
// (the conflict of the last command's control shown again), notification
// 14 (the hidden-functions dialog).
int32_t InterfaceGeneralModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t InterfaceGeneralModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);

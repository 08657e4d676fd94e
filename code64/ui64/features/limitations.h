// Limitations and locks: feature module 8 of this DLL. Its dialog slot
// serves the limitation dialog, where an administrator sets the locks of
// a printer, and the limitation status page that lists them; its event
// and notify handlers are this DLL's builds of the library's lock module:
// they keep the library's answers and add the stamps' locked copies, the
// reset to the printer's defaults, the print-method capture and the lock
// markers removed from an exported settings set.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Module events this build adds: the locked copy of stamp 0 to 4 read
// (318 to 322), the reset to the printer's defaults (323).
constexpr uint16_t kEventLoadStampLockFirst = 318;
constexpr uint16_t kEventLoadStampLockLast = 322;
constexpr uint16_t kEventResetToPrinterDefaults = 323;
// It also answers event 326 (the document sheet's apply) and notifications
// 61 and 62 (the device sheet's apply, sheet/engine_commands.h), 63 and 64
// (the settings export, services/settings_export.h).

// The message asked before the locks are stored.
constexpr uint16_t kMessageConfirmLocks = 12034;

// The limitation dialog's messages: WM_INITDIALOG shows the locked values
// and the current custom setting's name and comment; the resolution and
// N-up check boxes and the Default button store and show their state; IDOK
// asks message 12034 and, on OK, takes the locked resolution and marks the
// lock data changed. 1 when handled (Cancel of the question keeps the
// dialog open), else 0.
LRESULT LimitationPageHandler(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                              WPARAM wParam, LPARAM lParam);
// The dialog slot of module 8: the limitation dialog goes to
// LimitationPageHandler; on the limitation status page WM_PAINT of the
// status list builds its summary (answer 0).
LRESULT LimitDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam, void* privateBlock);

// The texts of the locked source tray, print method, media type and
// colour, then ShowNupLockText, into the limitation dialog.
void ShowLockedValueTexts(SettingsContext* context, DialogRecord* dialog);
// The locked N-up text: with every kind locked, each N-up kind the
// description allows on a line of its own; else the locked kind's text.
void ShowNupLockText(SettingsContext* context, DialogRecord* dialog);
// The current custom setting's name and comment (items 946 and 947) from
// the settings ini; both emptied when no stored custom setting is chosen.
void LoadPresetTextsForLimitation(SettingsContext* context);

// Reads stamp n's locked copy (section "Stamp{n}{language}Lock" of the
// settings ini) into the emptied stamp items and selects stamp n. The
// context's printer name is put back afterwards.
void LoadStampLockSection(SettingsContext* context, int n);
// The printer's stored settings, keeping the bidi flag and the bidi
// function flags, with the stored items and all rules applied again.
void ResetToPrinterDefaults(SettingsContext* context);
// Remembers the print method as the locked one (item 689), except for
// print methods 2, 5 and 7.
void CapturePrintMethodLock(SettingsContext* context);
// Writes every stamp's settings into its locked copy, the settings as they
// were afterwards; and removes every stamp's locked copy.
void WriteStampLockSections(SettingsContext* context);
void DeleteStampLockSections(SettingsContext* context);
// Removes the lock markers of every set lock from the preset files (n.ksd)
// and, with the resolution lock, from the quality files (n.ksq, with the
// next set code) of the exported set whose main file is `file`. A name too
// short to hold the set code is left alone; `file` is not changed.
void ClearPresetLockMarkers(SettingsContext* context, const WCHAR* file);
void ClearQualityLockMarkers(SettingsContext* context, const WCHAR* file);

// Module 8's event and notify handlers in this DLL.
int32_t InterfaceLockModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t InterfaceLockModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);

// The commands the dialog engine answers itself (closing of sub-dialogs
// with their checks, help, What's This?, pressing the sheet's OK, storing
// the settings into a custom setting before OK), the store button of the
// sheet, and a page's PSN_APPLY with the sheet-level apply.
#pragma once

#include <cstdint>

#include "win/types.h"

struct DialogRecord;
struct SettingsContext;

// Change bits of the store commands.
constexpr uint32_t kChangeOfferStore = 0x80000000;       // the sheet offers command 11111
constexpr uint32_t kChangeOfferStoreNamed = 0x40000000;  // the sheet offers command 22222
constexpr uint32_t kChangeSheetHasStore = 0x800000;      // an OK must go through the store command
constexpr uint32_t kChangeFreeSizesLoaded = 0x4000000;

// String ids of the store buttons and the messages of these commands.
constexpr uint16_t kStringStore = 372;
constexpr uint16_t kStringStoreNamed = 373;
constexpr uint16_t kMessageNameInUse = 10024;
// The default custom setting (0) is never stored over.
constexpr uint16_t kMessageDefaultPresetKept = 10027;
constexpr uint16_t kMessageNameEmpty = 10031;
constexpr uint16_t kMessageOverwritePreset = 10032;
constexpr uint16_t kMessageFileUnusable = 10043;

// The save dialog of a custom setting.
constexpr uint16_t kDialogSavePreset = 1032;

// Module notifications of a closing command and of the sheet apply.
constexpr uint32_t kNotifyDialogClosed = 25;
constexpr uint32_t kNotifyDocumentApplied = 28;
constexpr uint32_t kNotifyLockApplyStart = 60;
constexpr uint32_t kNotifyLockApplying = 59;
constexpr uint32_t kNotifyLockDefaultSaved = 61;
constexpr uint32_t kNotifyLockDefaultOff = 62;
// The module event of a document apply.
constexpr uint16_t kEventDocumentApply = 326;

// The record of notification 25: the dialog, the closing control (null
// when none) and the command.
struct DialogClosedRecord {
  uint64_t dialog;
  uint64_t control;
  uint32_t command;
  uint32_t reserved;
};

// The engine's own command `command` (as the dialog procedure mapped it;
// LOWORD(wParam) is the id received): the dialog procedure's answer.
INT_PTR RunEngineCommand(SettingsContext* context, DialogRecord* dialog, HWND window, uint16_t command,
                         WPARAM wParam, LPARAM lParam);
// Widens the sheet's OK button and turns it, or a new button left of it,
// into the store commands the change word offers; marks that the sheet has
// a store button. The offer bits are consumed.
void SetupSheetExtraButton(SettingsContext* context, HWND sheet);
// PSN_APPLY on a page: the dialog's own rules, then on the sheet's first
// page the document or device apply; on a read-only sheet (IsReadOnlySheet)
// only the OK flag. The PSNRET_ answer for the sheet.
LRESULT ApplySheetPage(SettingsContext* context, DialogRecord* dialog, HWND page);
// Evaluates the dialog's own rules (those of its name key) with the OK
// flag set for the duration: 1 when they refuse (a rule refused or the OK
// flag was cleared meanwhile), else 0.
int DialogRulesRefuse(SettingsContext* context, DialogRecord* dialog);

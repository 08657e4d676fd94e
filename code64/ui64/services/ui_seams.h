// Operations of the interface DLL whose own modules are still to come:
// each has its real declaration and the least behaviour its callers need.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The printer's install stamp read with its own PRINTER_INFO_2: 1 with the
// install type in `type`. Answers 1 with install type 0 (a plain install)
// until the install stamps exist.
int ReadInstallStampForPrinter(HANDLE printer, uint16_t* type);
// The install check every entry point runs first: 1 when the printer's
// data is in shape. Answers 0 until the driver events exist.
int CheckInstallState(HANDLE printer, uint32_t flags, const PRINTER_INFO_2W* info);

// The language code of the driver's help file name as the property sheet
// uses it; "us" without a help file. Answers the settings library's help
// language code until the help services exist.
const WCHAR* GetHelpFileLanguageCode(SettingsContext* context);

// The dialog engine's refresh after a value change for a control's group
// kind. Kind 2 marks every item changed (change bit 0x10000000, so that
// every control is shown again); the paper selection of kinds 1, 3 and 4
// and the feature modules' kinds come with the dialog engine and do
// nothing yet.
void RefreshOptionGroup(SettingsContext* context, uint16_t kind);

// The driver language number of the help file name (the two letters
// before its extension); 1 without a help file. Answers the settings
// library's help language until the help services exist.
uint16_t GetHelpFileLanguageId(SettingsContext* context);

// The sub-dialog of a dialog record opened from the sheet (mode 4: modal
// to the sheet); the sheet's OK flag tells afterwards whether it ended
// with OK. Until the dialog engine exists no dialog is shown: the OK flag
// is left as the sheet set it, and the answer is 0.
int OpenItemDialog(SettingsContext* context, int mode, uint16_t dialogId, void* data);


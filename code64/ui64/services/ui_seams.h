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


// The sub-dialog of a dialog record opened from the sheet (mode 4: modal
// to the sheet); the sheet's OK flag tells afterwards whether it ended
// with OK. Until the sub-dialogs exist no dialog is shown: the call is
// recorded, and the answer is the one a host asked for with
// SetOpenItemDialogAnswer (0 when none), after its probe has run.
int OpenItemDialog(SettingsContext* context, int mode, uint16_t dialogId, void* data);

// One recorded call of OpenItemDialog.
struct OpenItemDialogCall {
  uint16_t dialogId;
  int mode;
};
// The calls recorded since the last ClearOpenItemDialogCalls; `count` gets
// their number.
const OpenItemDialogCall* GetOpenItemDialogCalls(int* count);
// Forgets the recorded calls, the answer and the probe.
void ClearOpenItemDialogCalls();
// The answer of the following calls, and a probe run inside each call
// (null for none), standing for what the user does in the dialog.
using OpenItemDialogProbe = void (*)(SettingsContext* context, uint16_t dialogId);
void SetOpenItemDialogAnswer(int answer, OpenItemDialogProbe probe);

// Kinds of ReadPresetText.
constexpr int kPresetTextName = 1;
constexpr int kPresetTextComment = 2;
// The "Name" (kind 1) or "Comment" (kind 2) of the custom setting whose
// key is the list control's text at `index`, into `buffer` (1,025
// characters). Leaves the buffer empty until the custom settings exist.
void ReadPresetText(SettingsContext* context, const ControlRecord* control, int index, int kind, WCHAR* buffer);

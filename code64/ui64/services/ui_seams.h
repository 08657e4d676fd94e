// Operations of the interface DLL whose own modules are still to come:
// each has its real declaration and the least behaviour its callers need.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;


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

// The settings summary of a page's status field: the text built from the
// current settings and set into the control's window. Sets nothing until
// the summary exists.
void BuildSettingsSummary(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);

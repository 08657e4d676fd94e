// The general module (row 9 of the feature-module table): the library's
// questions answered for the job type and general rules, the remembered
// colour modes restored or forgotten when a dialog closes, dialog entries
// hidden by the model's UI switches, the separation-sheet cycle kept in
// step with the copy count, the position-adjust clamps, judge hook 1447,
// and the free-text item test of the settings-file reader.
#pragma once

#include <cstdint>

struct SettingsContext;

// The record of notification 17: the settings state and the answer.
struct GeneralStateQuery {
  void* state;
  uint64_t answer;
};
// The record of notification 66: the dialog and the control.
struct GeneralControlRecord {
  uint64_t dialog;
  uint64_t control;
};

// Clamps the 16-bit signed value of the item to the position-adjust clamp
// rows of the item, in the columns of the user's unit system.
void ClampAdjustValue(SettingsContext* context, uint16_t item);
// When dmCopies is above 0: xdmSeparationSheetCycle = dmCopies.
void SyncSeparationCycle(SettingsContext* context);
// 1 when dmCopies < xdmSeparationSheetCycle (signed 16-bit), else 0.
int IsCopiesBelowCycle(SettingsContext* context);
// Value of a judge-hook item of the row (1447 to 1462): 1447 is
// IsCopiesBelowCycle, the others 0.
int32_t EvalGeneralJudgeHook(SettingsContext* context, uint16_t id);

// The row's handlers.
int32_t GeneralModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t GeneralModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);

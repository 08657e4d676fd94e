// The font module (row 6 of the feature-module table): the constraint
// state of the font-substitution control.
#pragma once

#include <cstdint>

struct SettingsContext;

// The record of notification 3: the control, the dialog and the keep flag.
struct FontControlStateRecord {
  uint64_t control;
  uint64_t dialog;
  uint64_t keep;
};

// Notification 3 for control 2384: when the call-source flag is 0 or the
// dialog is 4004, the control's constraint state (bits 2-3 of its state)
// becomes 1 and the keep flag 1. 1 for control 2384, else 0.
int32_t FontModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);

// Small services of the property sheets that live beside the user lists:
// a dialog event offered to the page handler and then the feature modules,
// the control image and button caption tables, and the window-procedure
// reset for one host application whose windows subclass the sheet's
// controls.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The built-in caption of a button (the caption table's marker).
constexpr uint16_t kBuiltInCaption = 65535;

// The page handler first; when it answers 0, the dialog handler of every
// feature-module row in row order, each with its private block, until one
// answers non-zero. The first non-zero answer; 0 when none.
LRESULT DispatchDialogEvent(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
// The image of the control's option: its greyed image when it has one and
// the control is disabled (state bits 2-3), else its normal image; 0 when
// the table has no row for the pair.
uint16_t LookupControlAltId(const ControlRecord* control, uint16_t optionValue);
// The table's extra column for the pair (0 in every row); 0 without one.
uint16_t LookupControlAliasExtra(uint16_t controlId, uint16_t optionValue);
// Clears the work area's caption word (the frame text id); then, for a
// control of the button caption table, stores its caption id there and
// returns it; else 0. ClearButtonCaption clears the word. The settings
// services' list calls them SelectPageCodeForItem and ClearPageCode.
uint16_t SelectButtonCaptionForItem(SettingsContext* context, uint16_t controlId);
void ClearButtonCaption(SettingsContext* context);
// With a top-level window of the class "CorelDRAW 8.0" or "CorelDRAW 9.0",
// gives every child of `parent` the window procedure of its class back;
// otherwise nothing. 1 when the children were walked.
int RestoreCorelDrawWindowProcs(SettingsContext* context, HWND parent);

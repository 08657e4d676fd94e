// The print-quality tab's user quality sets (page 1006): up to eight sets
// of colour-quality settings, each with a name and an icon, chosen in an
// owner-drawn list, switched on by a check box and saved through the save
// dialog; and the colour-matching module's commands that show, name and
// save the set in use.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The first icon of the sets (set n is 6137 + n) and of their greyed
// forms (6152 + n).
constexpr uint16_t kUserSetIcon = 6137;
constexpr uint16_t kUserSetGreyIcon = 6152;

// Page 1006's controls: the on/off box (2133), the owner-drawn list of
// the sets (2134) and the save button (2136). 1 when handled, else 0.
LRESULT UserQualityPageProc(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
// WM_MEASUREITEM of list 2134: the entry is twice the usual height. 1 when
// the control is that list, else 0.
LRESULT MeasureUserSetList(const ControlRecord* control, LPARAM lParam);
// The set that the chosen user quality (32-39) names selected in list 2134,
// loaded when user sets are on, and page 1006 refreshed.
void ShowSelectedUserSet(SettingsContext* context);
// The name of the set in use into the set-name item.
void LoadNameOfUserSetInUse(SettingsContext* context);
// With user sets on and a set chosen, the current settings saved into it.
void SaveUserSetInUse(SettingsContext* context);

// Controls and their control types: a control attached to its type when
// its dialog initialises (subclassed and filled), shown from its item, and
// the commands and messages addressed to it routed first to the dialog
// events (the page handler and the feature modules), then to its type.
#pragma once

#include <cstdint>

#include "ui64/sheet/control_types.h"
#include "win/types.h"
#include "win/user.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The step bar, whose left-button presses its own window handles.
constexpr uint16_t kControlTypeStepBar = 84;
// The preset list, whose right-button press is never routed.
constexpr uint16_t kControlPresetList = 2001;

// Attaches the control at its dialog's initialisation: offered first as
// WM_INITDIALOG (0, 0) to the dialog events, and when none handles it,
// subclassed with its type's window procedure (once: the old procedure is
// kept in the record, the record is the window's user data) and filled.
// The fill handler's answer; 0 when handled by an event or not filled.
LRESULT AttachItemControl(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Shows the item's value in the control: offered first as WM_PAINT (0, 0)
// to the dialog events, else the type's update handler.
void UpdateItemControl(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// The type's command handler; 0 without one.
LRESULT DispatchItemCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam);
// WM_COMMAND to the dialog events, else to the type when LOWORD(wParam) is
// the control's id; a non-zero answer posts WM_PAINT to the dialog.
LRESULT RouteItemCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                         LPARAM lParam);
// The type's message handler; 0 without one, and at once for a left-button
// press on a step bar.
LRESULT DispatchItemMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
// The message to the dialog events, else to the type. 0 without anything
// for a hidden control and for a right-button press on the preset list. A
// non-zero answer posts WM_PAINT to the dialog, except for WM_DRAWITEM and
// the list and scroll-bar colour messages.
LRESULT RouteItemMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);

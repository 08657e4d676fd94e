// Operations of the dialog engine whose own modules are still to come:
// each has its real declaration and the least behaviour the engine needs.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/gdi.h"
#include "win/user.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// ---- Pictures and the control types' painters.

// The step bar's painters, forward and mirrored. Each counts its calls
// and paints nothing yet.
void PaintStepScrollBarForward(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void PaintStepScrollBarMirrored(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
int StepBarPaintCount(int mirrored);

// ---- Edit handlers.

// Edit boxes and numeric edits. Do nothing yet and answer 0.
LRESULT FillEditItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void UpdateEditItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleEditCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                          LPARAM lParam);
LRESULT FillNumberItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void UpdateNumberItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleNumberCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam);
LRESULT HandleNumberMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);

// ---- Scroll, slider, tab, tree handlers.

// Scroll bars, step bars, sliders, tab controls and the settings tree. Do
// nothing yet and answer 0.
LRESULT FillVerticalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectVerticalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleVerticalScrollMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                    UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FillHorizontalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectHorizontalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectHorizontalScrollItemReversed(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleHorizontalScrollMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                      UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FillSliderItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectSliderItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleSliderMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
LRESULT FillTabItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleTabMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);
LRESULT FillTreeItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleTreeMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam);

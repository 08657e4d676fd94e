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

// Draws the picture item of the control into the DC (null: the control's
// own) and rectangle (null: its client area). Draws nothing yet.
void DrawPictureItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC dc,
                     const RECT* rect);
// The step bar's painters, forward and mirrored. Each counts its calls
// and paints nothing yet.
void PaintStepScrollBarForward(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void PaintStepScrollBarMirrored(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
int StepBarPaintCount(int mirrored);
// One step of a repeat button's target controls; 1. Counts its calls and
// steps nothing yet.
int StepLinkedItems(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
int StepLinkedItemsCount();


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

// ---- Button, label, picture handlers.

// Check boxes, radio buttons, painted captions, labels and pictures. Do
// nothing yet and answer 0; the caption procedure passes every message
// to the control's saved procedure.
LRESULT ToggleCheckBoxItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam);
void SetCheckBoxItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleCheckBoxCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                              LPARAM lParam);
LRESULT SelectRadioItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
void CheckRadioItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleRadioCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                           LPARAM lParam);
LRESULT FillStatusCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT FillCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleCaptionCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                             LPARAM lParam);
LRESULT DrawCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CaptionItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ShowItemText(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void ShowItemValueIcon(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void InvalidateItemControl(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);

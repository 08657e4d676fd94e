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
// One step of a repeat button's target controls; 1. Counts its calls and
// steps nothing yet.
int StepLinkedItems(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
int StepLinkedItemsCount();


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

// ---- The edit tab's margin dialog.

// The dialog slot's handler of the margin page (4035): 1 when it handled
// the control message. Until the edit tab's dialogs exist it handles
// nothing and answers 0.
LRESULT MarginDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);

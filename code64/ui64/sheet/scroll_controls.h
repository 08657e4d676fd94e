// The controls that set a number by position: vertical scroll bars (types
// 23 and 81; a type-23 bar sits beside the numeric edit it steps),
// horizontal scroll bars (82), the step bar (84: a horizontal bar the
// driver draws with a minus and a plus button and an optional track
// picture) and the slider (85). Each handler does nothing (fills answer 0)
// without a live setting item.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Ranges of bars and sliders without a Numeric record.
constexpr int32_t kVerticalBarMinimum = -100;
constexpr int32_t kVerticalBarMaximum = 100;
constexpr int32_t kHorizontalBarMinimum = 0;
constexpr int32_t kHorizontalBarMaximum = 200;
// Steps of a horizontal bar without an active step block.
constexpr int32_t kHorizontalLineStep = 1;
constexpr int32_t kHorizontalPageStep = 10;

// The step block of a scroll bar (extra block of kind 3): it counts only
// when its track picture is not 0.
struct ScrollStepBlock {
  int16_t lineStep;
  int16_t pageStep;
  uint16_t trackPicture;
};
// 1 with `block` filled when the control's step block is active, else 0.
int ReadScrollStepBlock(const ControlRecord* control, ScrollStepBlock* block);

// ---- Vertical bars (23, 81): up raises the value.

// The range (the record's, in user units for a length, -100..100 without
// one; a module may replace it with notification 46), then the value.
// Answers 0.
LRESULT FillVerticalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// The item's value as the bar's position; a greyed bar is disabled.
void SelectVerticalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// WM_VSCROLL from the bar: the new position clamped and stored without
// evaluating the rules, the partner field told to repaint, the sheet told
// of the change. 1 when handled, else 0.
LRESULT HandleVerticalScrollMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                    UINT message, WPARAM wParam, LPARAM lParam);

// ---- Horizontal bars (82) and step bars (84).

// The range (the record's, 0..200 without one) and both arrows enabled; a
// step bar loses its visual style (SetWindowTheme of UxTheme.DLL, loaded by
// name; a missing library changes nothing). Answers 1.
LRESULT FillHorizontalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// The item's value as the bar's position; a greyed bar is disabled.
void SelectHorizontalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// The step bar's: a mirrored bar (notification 58) shows the maximum less
// the value; then the bar is painted.
void SelectHorizontalScrollItemReversed(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// WM_HSCROLL from the bar: the new position clamped (mirrored back) and
// chosen through the value change, the dialog refreshed (1).
// WM_CTLCOLORSCROLLBAR of a step bar with a track picture: the null brush,
// so the track picture stays (1). WM_LBUTTONDOWN on a step bar's arrow
// (sent by the item control procedure with a holder record in place of
// the dialog): a pressed-button popup over the arrow, kept in the
// holder's window for the caller to destroy after the press (0).
LRESULT HandleHorizontalScrollMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                      UINT message, WPARAM wParam, LPARAM lParam);

// ---- The step bar's painting.

// Paints the step bar: its track picture, the minus and plus buttons
// (mirrored: plus on the left) and the thumb, drawn pressed while the bar
// has the focus. Nothing for an empty range or without a DC.
void PaintStepScrollBar(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, int mirrored);
void PaintStepScrollBarForward(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void PaintStepScrollBarMirrored(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Whether the feature modules say the bar of the control runs mirrored
// (right to left).
bool IsBarMirrored(SettingsContext* context, ControlRecord* control);
// The width of a step bar's arrow buttons in pixels.
int GetScrollArrowWidth();

// ---- The slider (85).

// The range in 16-bit halves (0..200 without a record), then the value.
// Answers 1.
LRESULT FillSliderItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectSliderItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// WM_HSCROLL from the slider: its position stored without evaluating the
// rules, greyed or not (1); else 0.
LRESULT HandleSliderMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);

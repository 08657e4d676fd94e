// The custom paper size dialogs of this DLL (feature module 3): the user
// paper sizes dialog with its ten named slots (1017), the custom size input
// of the source or output paper (1041) and the display unit dialog (1013),
// whose change of unit carries the custom size into the new unit without
// losing precision; the module's commands 200-205 and the size limits of
// the dialogs' length and width controls.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The dialogs this module serves.
constexpr uint16_t kDialogDisplayUnit = 1013;
constexpr uint16_t kDialogUserPaperSizes = 1017;
constexpr uint16_t kDialogCustomSizeInput = 1041;

// The module's commands (BroadcastModuleEvent).
constexpr uint16_t kEventBindSourcePaper = 200;
constexpr uint16_t kEventBindOutputPaper = 201;
constexpr uint16_t kEventLengthAtLeastWidth = 202;
constexpr uint16_t kEventSelectSourceSlot = 203;
constexpr uint16_t kEventSelectOutputSlot = 204;
constexpr uint16_t kEventStoreCurrentSlot = 205;

// The dialog slot of row 3: page 1013's unit change, page 1017 to
// FreeSizeDialogProc, page 1041 to FreeSizeInputProc; 0 for other pages.
LRESULT PaperSizeDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam, void* privateBlock);
// The user paper sizes dialog's control messages: 1 handled, else 0. A
// size typed outside the range of the slot's tray and feed becomes the
// nearer bound when its field is left; OK (no control) holds every slot's
// size to its range and answers 0, so that the engine closes the dialog.
LRESULT FreeSizeDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam);
// The custom size input dialog's control messages: 1 handled, else 0. A
// refresh of the size controls shows their range in the labels 2688
// (length, text 13273) and 2695 (width, 13275) of the template; OK (no
// control) holds the size to the range of the tray and feed chosen and
// answers 0, so that the engine closes the dialog.
LRESULT FreeSizeInputProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam);
// This DLL's event slot of row 3: commands 200-205 (answers 1), any other
// code 0.
int32_t InterfacePaperSizeModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);

// The display unit taken over when the unit dialog closes: with a custom
// paper entered as the source paper, its size goes from 1/1200 inch to
// 0.01 inch (inches) or back (millimetres). Nothing when the unit did not
// change.
void ApplyDisplayUnitChange(SettingsContext* context);

// 1 when the first shown length (isLength 1) or width spin control of
// dialog 1041 shows a Numeric node whose default equals `value` (1/1200
// inch); else 0.
int IsPaperSizeAtDefault(SettingsContext* context, int32_t value, int isLength);
// The size limits (1/1200 inch, rounded inwards to whole user units) of a
// length or width control of dialog 1017 or 1041 for that dialog's tray and
// orientation items: 1 when found, else 0 and the outs untouched.
int GetCustomSizeRangeForDialog(SettingsContext* context, const DialogRecord* dialog, const ControlRecord* control,
                                int32_t* minimum, int32_t* maximum);
// The spin range of a size control in user units: the dialog's custom-size
// range when it has one, else its Numeric node's range rounded inwards. 1,
// or 0 with the outs untouched when the control has neither.
int GetPaperSpinLimits(SettingsContext* context, const DialogRecord* dialog, const ControlRecord* control,
                       int32_t* minimum, int32_t* maximum);

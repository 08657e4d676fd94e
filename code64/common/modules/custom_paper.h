// The custom paper size module (row 3 of the feature-module table): the
// size ranges of custom paper by tray, feed orientation and unit system,
// the range of the custom-size dialog controls, and the inch-unit size
// items kept in step with the dialogs and the DEVMODE.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;
struct SizeRangeRow;

// The record of notifications 38 to 47, 51 and 55: the control record (the
// DEVMODE for 44 and 45, the dialog record for 47), the value or maximum
// (the changed item's description node for 47), the minimum and the range
// flag. Notification 44 reads only the first word, 45 only the first two.
struct PaperSizeNotifyRecord {
  uint64_t target;
  int64_t value;
  int64_t minimum;
  int64_t rangeFlag;
};

// The size-range table of the printer's model: null when the model
// size-range list is empty or the model is not found at a position of 1
// or more in the model list. The table is constant.
const SizeRangeRow* GetModelSizeRangeTable(SettingsContext* context);
// The custom-size limits (1/1200 inch) of a tray and feed orientation, for
// the length (isLength non-zero) or the width, in the columns of the
// user's unit system and narrowed to whole user units: 1 when a row was
// found, else 0 and the outs untouched.
int GetPaperSizeLimits(SettingsContext* context, int16_t tray, int16_t orientation, int32_t* maximum,
                       int32_t* minimum, int isLength);
// The tray and orientation items on which the custom-size range of the
// dialog `dialogId` rests: those of the stored user sizes (1017), or those
// of the custom-size input (1041) by the paper its tray list is bound to
// (source or output; item 1049 without the list). False, the outs
// untouched, for any other dialog.
bool GetCustomSizeItems(SettingsContext* context, uint64_t dialogId, uint16_t* trayItem, uint16_t* orientItem);
// The custom-size limits (1/1200 inch) of the length (isLength non-zero)
// or width for the tray and feed chosen in the dialog `dialogId` (its
// items by GetCustomSizeItems, the tray as the paper source names it, the
// feed 1 short edge or 2 long edge), as GetPaperSizeLimits gives them: 1
// when found, else 0 and the outs untouched.
int GetCustomSizeLimits(SettingsContext* context, uint64_t dialogId, int isLength, int32_t* maximum,
                        int32_t* minimum);
// The size range (1/1200 inch) of a length or width control of the
// custom-size dialogs, by the tray and orientation items of the context's
// current dialog: 1 when found, else 0 and the outs untouched.
int GetCustomSizeRange(SettingsContext* context, const ControlRecord* control, int32_t* maximum, int32_t* minimum);
// The range of a numeric control in user units, rounded inwards: the
// custom-size range for the size spin controls of dialogs 1017 and 1041,
// else the Numeric range of the control's item. 1, or 0 when the control
// has no range (the outs are then untouched).
int GetNumericRangeInUserUnits(SettingsContext* context, const ControlRecord* control, int32_t* minimum,
                               int32_t* maximum);
// The first of the dialog's three length (or width) spin controls that it
// has and that is shown (bits 0-1 of its state 0); null when none. The
// record belongs to the context's dialog table.
ControlRecord* FindPaperSizeSpinControl(SettingsContext* context, const DialogRecord* dialog, int isLength);
// Keeps the inch-unit length and width items (594, 595) inside the range
// of the custom-size dialog's shown spin controls.
void NormalizeInchPaperSize(SettingsContext* context);

// The row's notification handler.
int32_t PaperSizeModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);

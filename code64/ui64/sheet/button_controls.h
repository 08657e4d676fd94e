// The control types that are buttons or texts: check boxes, radio
// buttons, painted caption buttons (with the repeat stepping of other
// fields) and labels whose text shows the item's option.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// A caption button's two texts (extra block of kind 9: u16 kind, the two
// u16 string ids, the u32 line flag at offset 8): a line is drawn between
// the texts when the flag is set.
struct CaptionTextsBlock {
  uint16_t firstText;
  uint16_t secondText;
  uint32_t lineFlag;
};
// Reads the control's kind-9 block; 1 when it has one.
int ReadCaptionTextsBlock(const ControlRecord* control, CaptionTextsBlock* block);

// A row of a repeat button's linked fields: the control stepped and the
// step added to its item's option on each repeat.
struct LinkedItemRow {
  uint16_t controlId;
  uint16_t unused;
  int16_t increment;
};
// The extra block of kind 5 that makes a type-21 caption button a repeat
// button.
struct LinkedItemsBlock {
  uint16_t kind;
  int16_t rowCount;
  const LinkedItemRow* rows;
};

// ---- Check boxes (type 22): the item's option is the check state.

// Click: the item takes 1 when its option is 0, else 0 (ChangeItemValue,
// so the rules are evaluated); 1.
LRESULT ToggleCheckBoxItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam);
// Update: the button checked as the item's option says.
void SetCheckBoxItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// A command of the button (LOWORD(wParam) its id): when the button's state
// and the item disagree the item takes the opposite of its option; 1 then,
// else 0.
LRESULT HandleCheckBoxCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                              LPARAM lParam);

// ---- Radio buttons (type 41): each button's id is the option it stands
// for, compared with the option in 16 bits.

// Click: the item takes the button's id (ChangeItemValue); 1.
LRESULT SelectRadioItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
// Update: the button checked when the option is its id.
void CheckRadioItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// A command of the button: when it is checked while the option is another,
// or unchecked while the option is its id, the item takes its id; 1 then,
// else 0.
LRESULT HandleRadioCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                           LPARAM lParam);

// ---- Painted caption buttons (types 21 and 24, owner-drawn).

// Fill of type 21: the window text becomes the caption table's text of the
// control (none for an empty caption); 1.
LRESULT FillStatusCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Fill of type 24: with a kind-9 block the window text becomes both texts
// joined by a blank; 1.
LRESULT FillCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Any command of the button: the rule of its node that holds is shown and
// answered; when none holds, the node's actions run and its option group is
// refreshed (a dialog the actions name opens). 1.
LRESULT HandleCaptionCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                             LPARAM lParam);
// WM_MEASUREITEM (the control's client size) and WM_DRAWITEM of the
// button: the frame, its texts (the two texts of a kind-9 block, embossed
// when the window is disabled, or the caption table's text) and the
// pictures of its node's allowed options. 1 for those two messages, else 0.
LRESULT DrawCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
// The window procedure of the caption buttons: 0 for every message until
// the control record is the window's user data, then ItemControlProc.
LRESULT CALLBACK CaptionItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One step of a repeat button (a control with a kind-5 block): every linked
// control of the dialog with an item and a Numeric node has its option
// moved by the row's increment, held within the node's range, and stored
// without evaluating the rules. 1.
int StepLinkedItems(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);

// ---- Labels (types 1, 4, 5, 6, 44, 45, 46, 64, 65, 83, 101, 102 and the
// caption buttons' update).

// The window text becomes the text of each allowed option of the node in
// turn (the last one stays), with the item's option in place of its number
// directive. Nothing without a node.
void ShowItemText(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Writes `format` into `buffer` of `capacity` characters (terminator
// included): the first integer directive ('%' [flags -+ 0#] [width] [l]
// and d, i, u, x or X) shows `value` as it asks, "%%" shows "%", and every
// other character, other directives included, is copied as it stands. The
// text is cut at the buffer's end. The characters written; nothing for a
// null buffer or a capacity of 0.
size_t FormatLabelText(WCHAR* buffer, size_t capacity, const WCHAR* format, int64_t value);

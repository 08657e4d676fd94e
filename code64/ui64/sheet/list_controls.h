// The control types that offer a list of values: the list box (42), the
// drop-down combo box (43), the owner-drawn list of pictures (47), the
// owner-drawn combo box (48), the owner-drawn check list (49) and the icon
// list of custom settings (50). They fill the control from the allowed
// options of its description node (each entry keeps its option value as
// item data), show the item's option as the selection, hand a new choice
// to the value-change functions and paint owner-drawn entries. They keep
// no state of their own between calls.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Pictures of the check list's entries: unchecked, unchecked greyed,
// checked, checked greyed.
constexpr uint16_t kCheckPictureOff = 7001;
constexpr uint16_t kCheckPictureOffGreyed = 7002;
constexpr uint16_t kCheckPictureOn = 7003;
constexpr uint16_t kCheckPictureOnGreyed = 7004;

// ---- Fill handlers: each clears the control and adds one entry per
// allowed option in list order; an entry whose add fails gets no item
// data. Nothing (0) without a live setting item. All answer 0.

// Combo boxes (43, 48): the option texts, then SelectComboItem.
LRESULT FillComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// List box (42): the option texts; no selection is made.
LRESULT FillListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Owner-drawn lists (47, 49): empty texts, then SelectListItem.
LRESULT FillOwnerListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Icon list (50): the option texts (custom-setting keys) while the list
// holds fewer entries than the custom-setting count, read again before
// each entry; then SelectListItem. A list that holds these entries already
// is kept as it stands (top entry, selection, caret) and repainted.
LRESULT FillIconListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);

// ---- Update handlers: the entry whose item data is the item's option
// becomes the selection (left alone when it already is).

// Combo box (43): compared in 16 bits for 16-bit items, else in 32; no
// match clears the selection.
void SelectComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Owner-drawn combo box (48): as SelectComboItem, but only while the item
// is marked changed; no match leaves the user's selection.
void SelectOwnerComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// List boxes (42, and after the fills of 47, 49 and 50): compared in 32
// bits; no match clears the selection.
void SelectListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);

// ---- Command handlers.

// CBN_SELCHANGE of a combo box on the context's current dialog: a refused
// option shows its information box and selects the current value again;
// the current value evaluates the rules without storing; another value is
// stored through ChangeItemValue (notification 67 with the control record
// when the option changed).
// 1 when the change was handled, else 0.
LRESULT HandleComboCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                           LPARAM lParam);
// LBN_SELCHANGE of a list (42, 47, 49): the current value does nothing (0);
// a refused option shows its information box and selects the current value
// again (1); another is stored through ChangeItemValue (1).
LRESULT HandleListCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                          LPARAM lParam);
// LBN_SELCHANGE of the icon list: the chosen custom setting is loaded and
// its option stored, and the rules evaluated; a refusal restores the
// settings, beeps and loads entry 0 instead. The preset tab's list chooses
// the entry it showed at that place, found by file and name wherever it
// stands now (the list is filled again when it moved); gone meanwhile, the
// person is told (10026), the list is filled again and nothing changes.
// Refreshes the dialog; 1. Other notifications 0.
LRESULT HandleIconListCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                              LPARAM lParam);

// ---- Message handlers (owner drawing, list colours, check-list input).
// lParam of WM_DRAWITEM is the DRAWITEMSTRUCT.

// Owner-drawn combo box: the entry with its option picture (or, for a
// refused option, the refusal picture in grey); the hint of the entry
// while the list is dropped. 1 for WM_DRAWITEM, else 0.
LRESULT DrawComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam);
// List of pictures: its list colour and its entries (with flag 0x8000000
// the option's picture in the entry's picture cell and the option's name,
// when it has one, beside it; else the entry's text). 1 when handled.
LRESULT DrawOwnerListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam);
// Check list: its list colour (1), its entries (1), and a click or space
// that toggles the selected entry's item between 0 and 1 and marks the
// sheet changed (0: the dialog is not repainted).
LRESULT DrawPlainListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam);
// Icon list: each entry drawn with the settings of its custom setting
// (borrowed through a snapshot and given back): its name in a band at the
// bottom and the partner control's picture above. 1 for WM_DRAWITEM.
LRESULT DrawIconListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);

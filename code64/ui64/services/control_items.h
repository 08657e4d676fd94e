// Items bound to dialog controls: a page or control found by its window,
// the item a control edits read and written by option code or text, the
// options of a description node, whether a control is hidden or greyed
// under the description's conditions and whether that may have changed,
// and an item's value as display text. Nothing is kept between calls: the
// states live in the context's control records.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingItem;
struct SettingsContext;

// State word of a control record: the hidden state (bits 0-1) and the
// disabled state (bits 2-3); the other bits belong to the dialog engine.
constexpr uint32_t kControlHiddenMask = 0x3;
constexpr uint32_t kControlDisabledMask = 0xC;
constexpr uint32_t kControlDisabledShift = 2;

// The EMF-spool choice of the others page: hidden whenever it shows a node.
constexpr uint16_t kControlEmfSpoolChoice = 2478;

// The record of notification 3 (a feature module's answer on a control's
// disabled state): a module that answers sets `handled` and writes its
// state into the control's bits 2-3.
struct ControlStateQuery {
  uint64_t control;  // ControlRecord*
  uint64_t dialog;   // DialogRecord*
  uint64_t handled;
  uint64_t state;    // the control's disabled state before the question
  uint64_t controlId;
};
constexpr uint32_t kNotifyControlState = 3;

// One pair of the option-text table: an option code and the string id
// that shows it.
struct OptionTextPair {
  uint16_t optionCode;
  uint16_t stringId;
};
// The option-text table: 57 pairs read in order, then an end row of code
// 0 (58 rows in all); `count` gets the number of pairs.
const OptionTextPair* GetOptionTextTable(int* count);
// The string id that shows an option code: each pair whose code equals the
// current one replaces it, to the end of the table; a code no pair names
// is its own string id.
uint16_t MapOptionToStringId(uint16_t optionCode);

// The first dialog of the context, in table order, shown in `window`; null
// for none (also for a null window).
DialogRecord* FindPageByWindow(SettingsContext* context, HWND window);
// The first control shown in `window`, in the dialog when one is given,
// else in every dialog of the context in table order; null for none.
ControlRecord* FindControlByWindow(SettingsContext* context, DialogRecord* dialog, HWND window);
// The window of the dialog's control `controlId`: its record's window, else
// the dialog window's child of that id; null for none (also for a null
// dialog).
HWND FindControlWindowById(SettingsContext* context, DialogRecord* dialog, uint16_t controlId);

// The live row of the item the control edits: its bound item, else the
// item of its name key; null for none.
SettingItem* GetControlItemRow(SettingsContext* context, const ControlRecord* control);
// The option code of the control's item (GetItemOption); 0 without one.
ULONG_PTR GetControlItemOption(SettingsContext* context, const ControlRecord* control);
// Stores the option code into the control's item (SetItemOption: marked
// changed, notification bits raised). Nothing without an item.
void SetControlItemOption(SettingsContext* context, const ControlRecord* control, ULONG_PTR code);
// The text of the item of the first control with the id in any dialog of
// the context, copied into `buffer` (GetItemString: it holds the item's
// byte size in characters); null when no control or item has that id.
BYTE* GetOptionItemString(SettingsContext* context, uint16_t controlId, WCHAR* buffer);
// SetItemString on the item of that control; null when there is none.
BYTE* SetOptionItemString(SettingsContext* context, uint16_t controlId, const WCHAR* text);

// The option code of one option record of a node: the second slot's word
// for PickOne and PickMany, the first word for String, 0 for other types.
// With `conditions`, it gets the head of the node's per-option conditions
// when the code is not 0 and the node has them, else null.
uint16_t GetNodeOptionValue(const uint8_t* node, const uint8_t* option, const uint8_t** conditions);

// The hidden state of a control showing `node` with the control id: 0
// without a node; 1 for the EMF-spool choice; the node's first condition
// for the whole item when it holds; else, for lists, the first condition
// of the option the control id names.
uint32_t IsNodeOptionDisabled(SettingsContext* context, const uint8_t* node, uint16_t controlId);
// The disabled state of the control: a feature module's answer to
// notification 3, else (and without a node, the control's stored state)
// the node's second condition for the whole item or, for lists, for the
// control's option. The control's stored bits 2-3 are the same afterwards:
// the caller decides what to store.
uint32_t GetControlConstraintState(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// 1 when condition code reads an item (opcode-1 cells only) changed since
// the last snapshot, else 0.
int HasChangedItemInCondition(SettingsContext* context, const uint8_t* code);
// 1 when the control's disabled state must be computed and drawn again:
// it differs from GetControlConstraintState, or a second condition of the
// node (whole item or any option) reads a changed item; else 0. The
// settings services' list calls it UpdateControlConstraintState.
int NeedsDisabledStateRefresh(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// The same for the hidden state with IsNodeOptionDisabled and the first
// conditions.
int HasControlStateChanged(SettingsContext* context, ControlRecord* control);

// The display text of the item's current value into `buffer` of `length`
// characters: a list option's resource string ("%d is not string-ID" when
// it has none), a string item's text, On or Off (strings 370 and 371), a
// number with its unit (lengths in the user's units with one or two
// decimals, a comma for European languages), or for the stamp items the
// stamp kind's name and the chosen stamp's name. Always terminated when
// `length` is above 0.
void FormatItemValueText(SettingsContext* context, uint16_t itemId, WCHAR* buffer, int length);

// 1 once the print-notification DLL has been loaded in this process, else
// 0.
int IsPrintNotificationLoaded();

// A value the user chooses in a control: stored in the control's item and
// checked against the conflict rules of the control's description node. A
// conflict shows the rule's message; the answer either accepts the rule's
// consequences or puts the old value back. Dependent items, option groups
// and the current custom setting follow, and a dialog named by the rules
// opens once.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The number edit, whose conflict box waits until the user has left it.
constexpr uint16_t kControlTypeNumberEdit = 63;
// Module notifications: a change was refused (no record); the items
// depending on a node are about to be refreshed ({dialog, node}).
constexpr uint32_t kNotifyChangeRefused = 42;
constexpr uint32_t kNotifyDependentRefresh = 47;
// The option group kind that shows every control again.
constexpr uint16_t kGroupEverything = 2;
constexpr uint32_t kChangeEverything = 0x10000000;

// ApplyItemValue with store 1.
int ChangeItemValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value);
// With `store` 1 writes the option `value` into the control's item first;
// then evaluates the node's conflict rules. No rule: the node's actions
// run and its option group is refreshed. A rule: its message is shown and
// the answer decides (accepted, or refused with the old value back, the
// dialog told with UM_CONFLICTREFUSED). A number edit's message is posted
// to the dialog instead and settled by ResolvePostedConflict. 1 when the
// value was refused, else 0.
int ApplyItemValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value, int store);
// UM_SHOWCONFLICT's wParam: the control id in bits 0-15; bit 16 set when
// the value to put back on a refusal (the edit's item option when the
// field took the focus) travels in bits 32-63.
WPARAM MakeConflictPost(uint16_t controlId, bool restore, ULONG_PTR old);
// Settles a conflict posted for a number edit (UM_SHOWCONFLICT, `posted`
// its wParam): shows the rule's message and carries out the answer as
// ApplyItemValue would; a refusal puts back the value the message carries.
// 1 when refused, else 0.
int ResolvePostedConflict(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, const uint8_t* rule,
                          WPARAM posted);
// Remembers the item option of a number edit that reports EN_SETFOCUS in
// the WM_COMMAND's wParam.
void RememberEditFocusValue(SettingsContext* context, DialogRecord* dialog, WPARAM wParam);

// Shows the rule's message in a box owned by `owner`, captioned with the
// printer name, with the rule's buttons and icon: the button pressed; 0
// without a message-table row for the rule's message.
int ShowConflictMessage(SettingsContext* context, const uint8_t* rule, HWND owner);
// Shows the message of the node's rule that holds and carries out the
// answer; a dialog that the answer names is opened (Cancel there refreshes
// `dialog` fully). The button pressed; 0 when no rule holds.
int ResolveConflictByDialog(SettingsContext* context, DialogRecord* dialog, const uint8_t* node);
// Runs the node's own actions and refreshes the option group `kind`; a
// dialog that the actions name is opened unless a conflict of the same
// node has it open already. 1 when a dialog was opened, else 0.
int RefreshDependentItems(SettingsContext* context, DialogRecord* dialog, const uint8_t* node, int16_t kind);
// Refreshes an option group: 1, 3 and 4 apply the paper selection, 2 shows
// every control again, any other kind goes to the feature modules' event
// handlers as its code.
void RefreshOptionGroup(SettingsContext* context, uint16_t kind);
// Forgets the conflict whose dialog is open, when `force` is set or the
// message closes or applies a dialog (PSN_APPLY, PSN_RESET, commands 1, 2,
// 6, 7 and 8).
void ResetPendingConflict(SettingsContext* context, UINT message, WPARAM wParam, LPARAM lParam, int force);
// The click handler of the picture-cycling types: the control's item moves
// to the next option of its node that is not 0 and not disabled, wrapping
// to the start; stored without rule evaluation. 1 when a value was stored.
LRESULT AdvanceItemValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);

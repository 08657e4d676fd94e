// The dialog refresh: every control of a dialog brought in line with the
// item store and the description's rules (shown, hidden and greyed states,
// lock icons, refills, values), the current custom setting dropped when
// the settings leave it, and the keyboard focus kept on an enabled window.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Extra flags of a control record.
constexpr uint32_t kExtraFlagLockIcon = 0x1;       // the control can show the lock icon
constexpr uint32_t kExtraFlagNoRefillOnce = 0x2;   // the next state change does not refill it

// Control flags read by the refresh.
constexpr uint32_t kControlRefillBits = 0x11F0000;        // change-word bits that refill the control
constexpr uint32_t kControlUpdateWhenHidden = 0x80000000;

// The lock icon beside a control: its side in pixels and its distance to
// the control's left edge.
constexpr int kLockIconSize = 20;

// Brings the dialog's controls in line with the item store. `full` 1 takes
// every item as changed; 0 refreshes what changed and what Windows asks to
// be painted. Returns at once for no dialog, while a page initialises and
// inside another refresh. Consumes the items' change states and the
// context's modified flag.
void RefreshDialogItems(SettingsContext* context, DialogRecord* dialog, int full);

// Tells the property sheet around a page that its settings changed (the
// Apply button comes on); nothing for a page without a window or sheet.
void TellSheetChanged(DialogRecord* page);

// The lock icon of the control on the dialog window: the child whose user
// data is the control record and whose id is not the control's; null when
// it has none.
HWND FindLockIcon(HWND dialogWindow, const ControlRecord* control);

// A label of the template (a text without an id of its own) placed right
// before the control's window names that control: shows or hides it with
// the control, so that no label stands over the empty place of a hidden
// control. Nothing for a window without such a label.
void ShowLabelWith(HWND window, bool show);

// Binding of the data-described dialogs to the settings: at the first
// dialog of a context every control record gets its live setting item and
// its description node, and the engine's first-use state is made; and the
// change states of the items the dialogs read.
#pragma once

#include <cstdint>

struct DialogRecord;
struct SettingsContext;

// At every call: item 1010 (wdmUIStart) at option 0 becomes 1 without a
// change state, and the chapter table is made when the context has none
// (the modules are then asked for the hook flag). Once per context (while
// no control of the given dialog, or of the context's first dialog, has a
// node yet and the dialog brushes are not made): every
// control record of every dialog is bound (item and node of its name key;
// a coupled scroll bar takes its partner's node; home id = control id when
// 0), the change word cleared, the user paper list loaded, the cursors and
// brushes made, the current custom setting's name and comment, stamp and
// user quality set loaded, the current custom setting recorded by its
// file and name (RememberCurrentPreset), every change state cleared and a
// snapshot pushed.
void PrepareDialogItems(SettingsContext* context, DialogRecord* dialog);

// Options of item 37 (xdmPresetNo): custom setting n is 119 + n, 118 is
// none.
constexpr uint32_t kFirstPresetOption = 119;
constexpr uint32_t kNoPresetOption = 118;

// The current custom setting: n (0-15) when item 37 (xdmPresetNo) has the
// option 119 + n; -1 otherwise.
int GetCurrentPresetIndex(SettingsContext* context);

// 1 when some setting item of the context has a change state, else 0.
int IsAnyItemChanged(const SettingsContext* context);
// Clears the change state of every setting item.
void ResetChangeStates(SettingsContext* context);

// Availability of items, options and controls for the TPLXDrv requests,
// and the value and text lists of a "PickOne" item in the interface's
// terms (API values and option texts).
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Flags of IsControlEnabled, IsOptionSelectable and the list routines.
constexpr uint32_t kTestFirstCondition = 1;   // the option is disabled
constexpr uint32_t kTestSecondCondition = 2;  // the option's second condition holds

// The description node that governs the item: the node of its main
// control when that control's page or sheet is not constrained, else the
// item's active node; null when neither exists.
const uint8_t* FindItemControlNode(uint16_t item, SettingsContext* context);
// Stores in the control record of the item's main control the node of the
// control's name key; nothing without main control, dialog or control.
void AttachItemControlNode(uint16_t item, SettingsContext* context);
// 1 when the item has an active node, some dialog (or only `dialogId`)
// carries a control of the node's name key and option 0 is not disabled.
int IsItemAvailable(SettingsContext* context, uint16_t item);
int IsItemAvailableInDialog(SettingsContext* context, uint16_t item, uint16_t dialogId);
// 0 when the dialog or control is missing, the control has no rule key,
// or the condition the flags ask for holds (a missing rule group counts
// as holding); else 1.
int IsControlEnabled(SettingsContext* context, uint16_t dialogId, uint16_t controlId, uint32_t flags);
// 0 when the item is not in the description, has no governing node, or
// the option fails the tests the flags ask for; else 1.
int IsOptionSelectable(SettingsContext* context, uint16_t item, uint16_t option, uint32_t flags);
// The option code of the item's first option whose value-name row carries
// the API value; 0 when none (or an option without row comes first).
uint16_t FindOptionByApiValue(SettingsContext* context, uint16_t item, uint32_t apiValue);
// 1 when the item's first holding switch rule names a message of string
// `stringId`. With `trial` the item is set to `value` for the test and
// gets its previous value back when the answer is 1.
int IsSwitchMessageRaised(SettingsContext* context, uint16_t item, uint16_t stringId, ULONG_PTR value, int trial);
// The terminal-server flag of the settings image.
int IsTerminalServerContext(SettingsContext* context);
// A terminal-server context without the administrator flag.
int IsRestrictedTerminalUser(SettingsContext* context);

// The API values of the item's options (only options passing both
// conditions with flag 1), written to `out` when given; their number, or
// -1 for no active node, not "PickOne", an option without API value or
// nothing listed.
int32_t ListOptionApiValues(SettingsContext* context, uint16_t* out, uint16_t item, uint32_t flags);
int32_t ListAllOptionApiValues(SettingsContext* context, uint16_t* out, uint16_t item);
// As ListOptionApiValues, each listed option's text (the resource string
// of its option code, with its value appended) in the next slot of `step`
// characters of `out`.
int32_t ListOptionTexts(SettingsContext* context, WCHAR* out, int step, uint16_t item, uint32_t flags);
int32_t ListAllOptionTexts(SettingsContext* context, WCHAR* out, int step, uint16_t item);

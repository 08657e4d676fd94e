// The switch and action rules of the compiled description's rule groups:
// which message a switch list picks, and which items the action rules set
// (or which dialog they ask for).
#pragma once

#include <cstdint>

struct SettingsContext;

// Action entry kinds.
constexpr uint16_t kActionSetsItem = 0;
constexpr uint16_t kActionOpensDialog = 1;

// The message id of the first switch rule whose condition holds; 0 when
// none holds (a rule without condition never does) or the list is null.
uint16_t EvalSwitchRules(const uint8_t* list, SettingsContext* context);
// EvalSwitchRules on the switch list of the node's rule group; 0 without
// one.
uint16_t EvalNodeSwitch(const uint8_t* node, SettingsContext* context);

// The step of an item entry of an action rule: its item id and value.
using ActionItemStep = void (*)(SettingsContext* context, uint16_t id, int32_t value);

// Runs the action rules in order: a rule without condition applies; a rule
// whose condition is the same compiled code as the previous rule's is
// skipped when that code did not hold and evaluated again when it did. An
// applying rule hands the item entries in order to `itemStep` until an
// entry names a dialog, whose id ends the run and is returned. 0 after the
// last rule or for a null list.
uint16_t RunActionRulesWith(const uint8_t* list, SettingsContext* context, ActionItemStep itemStep);
// The library's form: each item entry sets its item (option codes, or a
// resource-string id for text items, SetItemOptionOrText).
uint16_t RunActionRules(const uint8_t* list, SettingsContext* context);
// The DLL's form of RunActionRules (the table of replaceable operations)
// on the first action list of the node's rule group; 0 without one.
uint16_t ApplyNodeActions(const uint8_t* node, SettingsContext* context);
// The DLL's form of RunActionRules on the first action list of the rule
// group with the name key; 0 when there is no such group. `reserved` is not read.
uint16_t ApplyRuleGroupActions(uint16_t nameKey, uint32_t reserved, SettingsContext* context);

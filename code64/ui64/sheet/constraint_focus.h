// The dialog engine's work on the description's conflict rules: the first
// rule that holds for a changed value, the user's answer carried out with
// its actions and the keyboard focus on the control it names, and the
// interface DLL's form of the action rules, in which item 1048 stands for
// a refresh of the dialog controls.
#pragma once

#include <cstdint>

struct SettingsContext;

// The action item that asks for a refresh of an option group.
constexpr uint16_t kItemBuiltInFunc = 1048;

// The first conflict rule of the list whose condition holds; null when
// none does or the list is null.
const uint8_t* FindMatchingCondition(const uint8_t* firstRule, SettingsContext* context);
// FocusConstraintControl for the rule and the answer; `node` is not read.
uint32_t FocusConditionControl(const uint8_t* node, const uint8_t* rule, uint16_t answerKey,
                               SettingsContext* context);
// Carries out the rule's answer entry with the key: runs its action rules,
// then gives the focus to the entry's control of the entry's dialog when
// the context has that dialog. Returns the actions' result in the low 16
// bits; 0 for a null rule or a key no entry has (nothing runs, the focus
// stays).
uint32_t FocusConstraintControl(const uint8_t* rule, uint16_t answerKey, SettingsContext* context);
// The interface form of the action rules (the table of replaceable
// operations holds it): the library's, except that an entry of item 1048
// refreshes the option group its value names instead of setting the item.
uint16_t RunConditionActions(const uint8_t* list, SettingsContext* context);

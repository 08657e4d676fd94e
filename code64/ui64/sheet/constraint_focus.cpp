// Conflict rules, answers and focus, and the interface form of the action
// rules.
#include "ui64/sheet/constraint_focus.h"

#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "rules/condition_eval.h"
#include "rules/rule_actions.h"
#include "ui64/sheet/value_change.h"
#include "win/user.h"

namespace {

// An item entry of the interface's action rules: item 1048 refreshes the
// option group of its value, every other item is set.
void InterfaceActionItem(SettingsContext* context, uint16_t id, int32_t value) {
  if (id == kItemBuiltInFunc) {
    RefreshOptionGroup(context, static_cast<uint16_t>(value));
    return;
  }
  SetItemOptionOrText(context, id, static_cast<uint32_t>(value));
}

const uint8_t* FindAnswerEntry(const uint8_t* rule, uint16_t answerKey) {
  for (const uint8_t* entry = LoadLink(rule, kSrAlertActions); entry != nullptr; entry = LoadLink(entry, kAaNext)) {
    if (LoadU16(entry, kAaNameKey) == answerKey) return entry;
  }
  return nullptr;
}

}  // namespace

const uint8_t* FindMatchingCondition(const uint8_t* firstRule, SettingsContext* context) {
  for (const uint8_t* rule = firstRule; rule != nullptr; rule = LoadLink(rule, kSrNext)) {
    if (EvaluateCondition(LoadLink(rule, kSrCondition), context) != 0) return rule;
  }
  return nullptr;
}

uint32_t FocusConditionControl(const uint8_t* /*node*/, const uint8_t* rule, uint16_t answerKey,
                               SettingsContext* context) {
  return FocusConstraintControl(rule, answerKey, context);
}

uint32_t FocusConstraintControl(const uint8_t* rule, uint16_t answerKey, SettingsContext* context) {
  if (rule == nullptr) return 0;
  const uint8_t* entry = FindAnswerEntry(rule, answerKey);
  if (entry == nullptr) return 0;
  uint16_t result = RunConditionActions(LoadLink(entry, kAaActions), context);
  const DialogRecord* dialog = FindDialog(context, LoadU16(entry, kAaDialog));
  if (dialog != nullptr && dialog->window != nullptr) {
    // A control the dialog lacks leaves the focus where it is.
    HWND control = GetDlgItem(dialog->window, LoadU16(entry, kAaControl));
    if (control != nullptr) SetFocus(control);
  }
  return result;
}

uint16_t RunConditionActions(const uint8_t* list, SettingsContext* context) {
  return RunActionRulesWith(list, context, InterfaceActionItem);
}

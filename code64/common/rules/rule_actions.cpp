// Switch and action rules.
#include "rules/rule_actions.h"

#include "context/library_ops.h"
#include "rules/condition_eval.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/items.h"

// Follows the kSrNext links from the head rule and stops at the first match, so an earlier rule
// shadows every later rule whose condition also holds. A rule without compiled condition code is
// passed over, never taken as a match.
uint16_t EvalSwitchRules(const uint8_t* list, SettingsContext* context) {
  for (const uint8_t* rule = list; rule != nullptr; rule = LoadLink(rule, kSrNext)) {
    const uint8_t* code = LoadLink(rule, kSrCondition);
    if (code != nullptr && EvaluateCondition(code, context) != 0) return LoadU16(rule, kSrMessage);
  }
  return 0;
}

uint16_t EvalNodeSwitch(const uint8_t* node, SettingsContext* context) {
  // A node without a condition block has no switch list, so it answers 0 just like a list in which
  // no rule held.
  const uint8_t* block = GetNodeConditionBlock(node);
  return block != nullptr ? EvalSwitchRules(GetBlockSwitchRules(block), context) : 0;
}

namespace {

// The signed action value is handed over as its bit pattern, so -1 arrives as 0xFFFFFFFF.
void SetActionItem(SettingsContext* context, uint16_t id, int32_t value) {
  SetItemOptionOrText(context, id, static_cast<uint32_t>(value));
}

}  // namespace

uint16_t RunActionRules(const uint8_t* list, SettingsContext* context) {
  return RunActionRulesWith(list, context, SetActionItem);
}

uint16_t RunActionRulesWith(const uint8_t* list, SettingsContext* context, ActionItemStep itemStep) {
  const uint8_t* previousCode = nullptr;
  bool previousHeld = false;
  for (const uint8_t* rule = list; rule != nullptr; rule = LoadLink(rule, kArNext)) {
    const uint8_t* code = LoadLink(rule, kArCondition);
    bool applies = true;
    if (code != nullptr) {
      // Rules naming one Judge share its code: a condition that did not
      // hold is not asked again.
      if (code == previousCode && !previousHeld) continue;
      applies = EvaluateCondition(code, context) != 0;
    }
    // The pair is not updated when a rule is skipped, so a whole run of consecutive rules sharing
    // code that failed is skipped on one evaluation. Code that held is evaluated again for the
    // next rule, since the items set in between may change its answer.
    previousCode = code;
    previousHeld = applies;
    if (!applies) continue;
    for (const uint8_t* entry = LoadLink(rule, kArEntries); entry != nullptr; entry = LoadLink(entry, kAeNext)) {
      uint16_t id = LoadU16(entry, kAeId);
      uint16_t kind = LoadU16(entry, kAeKind);
      // Items set by earlier entries stay set; entries after the dialog entry and all later rules
      // are not run. Entries of any other kind are ignored.
      if (kind == kActionOpensDialog) return id;
      if (kind == kActionSetsItem) itemStep(context, id, LoadI32(entry, kAeValue));
    }
  }
  return 0;
}

uint16_t ApplyNodeActions(const uint8_t* node, SettingsContext* context) {
  const uint8_t* block = GetNodeConditionBlock(node);
  // The call goes through the library's operation table, so a replaced runActionRules is the one
  // used here.
  return block != nullptr ? GetLibraryOps()->runActionRules(GetBlockActionRules(block), context) : 0;
}

uint16_t ApplyRuleGroupActions(uint16_t nameKey, uint32_t, SettingsContext* context) {
  const uint8_t* block = FindRuleGroup(nameKey, context);
  return block != nullptr ? GetLibraryOps()->runActionRules(GetBlockActionRules(block), context) : 0;
}

// Switch and action rules on the fixture description of
// evaluator_fixture.h:
// - A switch list answers the message of the first rule that holds, 0 when
//   none holds.
// - Action rules: an entry naming a dialog ends the run with the dialog id
//   after the entries before it were set, and no later rule runs.
// - Two rules on one Judge share its code: the second is skipped when the
//   first did not hold (the Judge's text item is read once) and evaluated
//   again when it held (read twice, and the first rule's change counts).
// - Absent nodes, groups and lists answer 0.
#include <gtest/gtest.h>

#include "description/description_query.h"
#include "support/evaluator_fixture.h"
#include "items/items.h"
#include "rules/rule_actions.h"

namespace {

using namespace evalfixture;

using RuleActionsTest = EvaluatorTest;

TEST_F(RuleActionsTest, SwitchAnswersTheFirstRuleThatHolds) {
  const uint8_t* orientation = FindItemNode(kOrientation, context_);
  SetItemValue(context_, kOrientation, 2);
  EXPECT_EQ(EvalNodeSwitch(orientation, context_), kMessageOrient);
  SetItemValue(context_, kScale, 999);  // the first rule holds as well
  EXPECT_EQ(EvalNodeSwitch(orientation, context_), kMessageScale);
  SetItemValue(context_, kScale, 100);
  SetItemValue(context_, kOrientation, 1);
  EXPECT_EQ(EvalNodeSwitch(orientation, context_), 0);
  EXPECT_EQ(EvalNodeSwitch(FindItemNode(kScale, context_), context_), 0);  // no group
  EXPECT_EQ(EvalSwitchRules(nullptr, context_), 0);
}

TEST_F(RuleActionsTest, ADialogEntryEndsTheRun) {
  SetItemValue(context_, kMedia, kMediaPlain);
  SetItemValue(context_, kMark, 0);
  SetItemValue(context_, kDuplex, 0);
  EXPECT_EQ(ApplyNodeActions(FindItemNode(kResolution, context_), context_), kFinishDialog);
  EXPECT_EQ(GetItemValue(context_, kMedia), kMediaThick);
  EXPECT_EQ(GetItemValue(context_, kMark), 0u);    // after the dialog entry
  EXPECT_EQ(GetItemValue(context_, kDuplex), 0u);  // a later rule
}

TEST_F(RuleActionsTest, RulesOnOneJudgeShareItsResult) {
  SetItemValue(context_, kMark, 0);
  SetItemString(context_, FindItem(context_, kText), u"");
  // Held: the first rule sets the scale to 50, the second asks again and
  // finds it no longer holds.
  SetItemValue(context_, kScale, 100);
  uint64_t before = standin::AllocationCount();
  EXPECT_EQ(ApplyRuleGroupActions(kMedia, 0, context_), 0);
  EXPECT_EQ(standin::AllocationCount() - before, 2u);
  EXPECT_EQ(GetItemValue(context_, kScale), 50u);
  EXPECT_EQ(GetItemValue(context_, kMark), 0u);
  // Did not hold: the second rule is skipped without asking.
  SetItemValue(context_, kScale, 120);
  before = standin::AllocationCount();
  EXPECT_EQ(ApplyRuleGroupActions(kMedia, 0, context_), 0);
  EXPECT_EQ(standin::AllocationCount() - before, 1u);
  EXPECT_EQ(GetItemValue(context_, kScale), 120u);
  EXPECT_EQ(GetItemValue(context_, kMark), 0u);
}

TEST_F(RuleActionsTest, AbsentPartsAnswerZero) {
  EXPECT_EQ(ApplyNodeActions(nullptr, context_), 0);
  EXPECT_EQ(ApplyNodeActions(FindItemNode(kScale, context_), context_), 0);
  EXPECT_EQ(ApplyRuleGroupActions(4242, 0, context_), 0);
  EXPECT_EQ(RunActionRules(nullptr, context_), 0);
}

}  // namespace

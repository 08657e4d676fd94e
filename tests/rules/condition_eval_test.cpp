// The condition evaluator and the option conditions, on the fixture
// description of evaluator_fixture.h:
// - Evaluator table: items pushed as option codes (item 7 through its
//   option map) or as plain values; unsigned comparison of a stored -1;
//   every operator; cells without effect; a missing item ends with 0; a
//   text item pushes its length, never reading past its field; judge items
//   come from the paper rules, judge-hook items of rows without hooks read
//   0.
// - Stack: after a normal run, an early stop, leftover values, an operator
//   short of values and 300 pushes the index is where it started, the
//   values of an enclosing evaluation stay untouched, and nothing outside
//   the 256 entries is written (sanitizer build); the push and pop
//   operations refuse a full or empty stack.
// - One evaluation reads an item once for repeated pushes, again after
//   another item came between (counted by the text item's scratch buffer).
// - The core judge item 1463 and its five inputs.
// - Option conditions: disabled options, second conditions, absent parts,
//   and the custom-media rule on a model with function 12 and flag 1; a
//   String node's 8-byte record, alone in its block, is never read as an
//   option (sanitizer build).
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "rules/condition_eval.h"
#include "support/evaluator_fixture.h"
#include "items/items.h"
#include "context/model_functions.h"

namespace {

using namespace evalfixture;

constexpr uint16_t kNoItem = 1700;

struct Cell {
  uint16_t opcode;
  uint16_t operand;
};

std::vector<uint8_t> Code(std::initializer_list<Cell> cells) {
  std::vector<uint8_t> bytes;
  for (const Cell& cell : cells) {
    const uint8_t raw[4] = {static_cast<uint8_t>(cell.opcode), static_cast<uint8_t>(cell.opcode >> 8),
                            static_cast<uint8_t>(cell.operand), static_cast<uint8_t>(cell.operand >> 8)};
    bytes.insert(bytes.end(), raw, raw + 4);
  }
  return bytes;
}

class ConditionEvalTest : public EvaluatorTest {
 protected:
  uint32_t Eval(const std::vector<uint8_t>& code) { return EvaluateCondition(code.data(), context_); }
  void SetText(const char16_t* text) { SetItemString(context_, FindItem(context_, kText), text); }
  uint64_t AllocationsOf(const std::vector<uint8_t>& code) {
    uint64_t before = standin::AllocationCount();
    Eval(code);
    return standin::AllocationCount() - before;
  }
};

TEST_F(ConditionEvalTest, EvaluatorTable) {
  struct Case {
    const char* name;
    uint16_t item;
    ULONG_PTR value;
    std::vector<uint8_t> code;
    uint32_t expected;
  };
  const Case cases[] = {
      {"plain item holding 2 equals 2", kResolution, 2, Code({{1, kResolution}, {2, 2}, {3, 1}, {3, 10}}), 1},
      {"plain item holding 3 is not 2", kResolution, 3, Code({{1, kResolution}, {2, 2}, {3, 1}, {3, 10}}), 0},
      {"mapped item pushes its option code", kOrientation, 1, Code({{1, kOrientation}, {2, 2026}, {3, 1}, {3, 10}}), 1},
      {"mapped item never pushes its value", kOrientation, 2, Code({{1, kOrientation}, {2, 2}, {3, 1}, {3, 10}}), 0},
      {"0 is not above -1 unsigned", kResolution, 0xFFFF, Code({{2, 0}, {1, kResolution}, {3, 6}, {3, 10}}), 0},
      {"-1 is above 0 unsigned", kResolution, 0xFFFF, Code({{1, kResolution}, {2, 0}, {3, 6}, {3, 10}}), 1},
      {"a lone constant is the result", 0, 0, Code({{2, 5}, {3, 10}}), 5},
      {"a lone item is its value", kResolution, 0xFFFF, Code({{1, kResolution}, {3, 10}}), 0xFFFFFFFFu},
      {"opcodes 0 and 4 and operator 11 do nothing", 0, 0, Code({{2, 5}, {0, 7}, {4, 9}, {3, 11}, {3, 0}, {3, 10}}), 5},
      {"!= of 3 and 5", 0, 0, Code({{2, 3}, {2, 5}, {3, 2}, {3, 10}}), 1},
      {"&& of 3 and 0", 0, 0, Code({{2, 3}, {2, 0}, {3, 3}, {3, 10}}), 0},
      {"&& of 3 and 5", 0, 0, Code({{2, 3}, {2, 5}, {3, 3}, {3, 10}}), 1},
      {"|| of 0 and 0", 0, 0, Code({{2, 0}, {2, 0}, {3, 4}, {3, 10}}), 0},
      {"|| of 0 and 5", 0, 0, Code({{2, 0}, {2, 5}, {3, 4}, {3, 10}}), 1},
      {"! of 0", 0, 0, Code({{2, 0}, {3, 5}, {3, 10}}), 1},
      {"! of 7", 0, 0, Code({{2, 7}, {3, 5}, {3, 10}}), 0},
      {"3 < 5", 0, 0, Code({{2, 3}, {2, 5}, {3, 7}, {3, 10}}), 1},
      {"5 >= 5", 0, 0, Code({{2, 5}, {2, 5}, {3, 8}, {3, 10}}), 1},
      {"6 <= 5", 0, 0, Code({{2, 6}, {2, 5}, {3, 9}, {3, 10}}), 0},
      {"a missing item ends with 0", 0, 0, Code({{2, 1}, {1, kNoItem}, {3, 4}, {3, 10}}), 0},
      {"item 0 ends with 0", 0, 0, Code({{2, 1}, {1, 0}, {3, 10}}), 0},
      {"judge item 840: landscape is rotated", kOrientation, 2, Code({{1, 840}, {3, 10}}), 1},
      {"judge item 840: portrait is not", kOrientation, 1, Code({{1, 840}, {3, 10}}), 0},
      {"judge item without a rule reads 0", 0, 0, Code({{1, 900}, {2, 0}, {3, 1}, {3, 10}}), 1},
      {"judge hook 1303 reads 0", 0, 0, Code({{1, 1303}, {2, 0}, {3, 1}, {3, 10}}), 1},
      {"judge hook 1460 reads 0", 0, 0, Code({{1, 1460}, {3, 10}}), 0},
      {"an operator short of values ends with 0", 0, 0, Code({{2, 1}, {3, 1}, {3, 10}}), 0},
      {"an end with nothing to pop gives 0", 0, 0, Code({{3, 10}}), 0},
  };
  for (const Case& c : cases) {
    if (c.item != 0) SetItemValue(context_, c.item, c.value);
    EXPECT_EQ(Eval(c.code), c.expected) << c.name;
  }
  EXPECT_EQ(EvaluateCondition(nullptr, context_), 0u);
}

TEST_F(ConditionEvalTest, TextItemsPushTheirLengthWithinTheirField) {
  std::vector<uint8_t> code = Code({{1, kText}, {3, 10}});
  SetText(u"HELLO");
  EXPECT_EQ(Eval(code), 5u);
  SetText(u"");
  EXPECT_EQ(Eval(code), 0u);
  // A field filled to its last byte has no terminator: the read stops at
  // the field's end, one character short of it.
  BYTE* field = GetItemAddress(context_, FindItem(context_, kText));
  std::memset(field, 'x', 33);
  EXPECT_EQ(Eval(code), 32u);
}

TEST_F(ConditionEvalTest, TheStackIndexEndsWhereItStarted) {
  std::vector<std::vector<uint8_t>> codes = {
      Code({{2, 1}, {2, 1}, {3, 1}, {3, 10}}),         // normal
      Code({{2, 1}, {2, 2}, {1, kNoItem}, {3, 10}}),   // early stop
      Code({{2, 1}, {2, 2}, {2, 3}, {3, 10}}),         // values left behind
      Code({{2, 1}, {3, 1}, {3, 1}, {3, 10}}),         // operators short of values
  };
  std::vector<Cell> many(300, Cell{2, 9});
  many.push_back({3, 10});
  std::vector<uint8_t> tooMany;
  for (const Cell& cell : many) {
    std::vector<uint8_t> one = Code({cell});
    tooMany.insert(tooMany.end(), one.begin(), one.end());
  }
  codes.push_back(tooMany);

  // Values of an enclosing evaluation lie below.
  ContextWorkArea* work = context_->work;
  ASSERT_EQ(EvalStackPush(context_, 0xAAAA), 1);
  ASSERT_EQ(EvalStackPush(context_, 0xBBBB), 1);
  for (size_t i = 0; i < codes.size(); ++i) {
    Eval(codes[i]);
    EXPECT_EQ(work->stackTop, 2) << i;
  }
  EXPECT_EQ(Eval(tooMany), 0u);
  EXPECT_EQ(work->stack[0], 0xAAAAu);
  EXPECT_EQ(work->stack[1], 0xBBBBu);
  uint32_t value = 0;
  ASSERT_EQ(EvalStackPop(context_, &value), 1);
  EXPECT_EQ(value, 0xBBBBu);
  ASSERT_EQ(EvalStackPop(context_, &value), 1);
  EXPECT_EQ(EvalStackPop(context_, &value), 0);
  EXPECT_EQ(work->stackTop, 0);
}

TEST_F(ConditionEvalTest, PushAndPopStayInsideTheStack) {
  for (int i = 0; i < kEvalStackEntries; ++i) ASSERT_EQ(EvalStackPush(context_, i), 1) << i;
  EXPECT_EQ(EvalStackPush(context_, 1), 0);
  EXPECT_EQ(context_->work->stackTop, kEvalStackEntries);
  uint32_t value = 0;
  for (int i = kEvalStackEntries - 1; i >= 0; --i) {
    ASSERT_EQ(EvalStackPop(context_, &value), 1);
    EXPECT_EQ(value, static_cast<uint32_t>(i));
  }
  EXPECT_EQ(EvalStackPop(context_, &value), 0);
  // A context whose stack is gone evaluates nothing.
  DestroyEvalStack(context_);
  EXPECT_EQ(EvalStackPush(context_, 1), 0);
  EXPECT_EQ(EvaluateCondition(Code({{2, 5}, {3, 10}}).data(), context_), 0u);
  EXPECT_EQ(CreateEvalStack(context_), 0);
  EXPECT_EQ(EvaluateCondition(Code({{2, 5}, {3, 10}}).data(), context_), 5u);
}

TEST_F(ConditionEvalTest, RepeatedPushesReadAnItemOnce) {
  SetText(u"AB");
  EXPECT_EQ(AllocationsOf(Code({{1, kText}, {1, kText}, {3, 1}, {3, 10}})), 1u);
  EXPECT_EQ(AllocationsOf(Code({{1, kText}, {1, kScale}, {1, kText}, {3, 1}, {3, 1}, {3, 10}})), 2u);
  // Each evaluation reads afresh.
  EXPECT_EQ(AllocationsOf(Code({{1, kText}, {3, 10}})), 1u);
  SetText(u"ABC");
  EXPECT_EQ(Eval(Code({{1, kText}, {3, 10}})), 3u);
}

TEST_F(ConditionEvalTest, CoreJudgeItem1463) {
  struct Input {
    uint16_t item;
    ULONG_PTR on;
    ULONG_PTR off;
  };
  const Input inputs[] = {
      {348, 0x100, 0xFF}, {243, 0, 1}, {725, 0x2, 0x3}, {601, 1, 0x100}, {726, 1, 0},
  };
  for (const Input& input : inputs) SetItemValue(context_, input.item, input.on);
  EXPECT_EQ(EvalJudgeHookCoreItem(context_, 1463), 1u);
  EXPECT_EQ(Eval(Code({{1, 1463}, {3, 10}})), 1u);
  EXPECT_EQ(EvalJudgeHookCoreItem(context_, 1464), 0u);
  EXPECT_EQ(EvalJudgeHookCoreItem(context_, 1494), 0u);
  for (const Input& input : inputs) {
    SetItemValue(context_, input.item, input.off);
    EXPECT_EQ(EvalJudgeHookCoreItem(context_, 1463), 0u) << input.item;
    SetItemValue(context_, input.item, input.on);
  }
}

TEST_F(ConditionEvalTest, OptionConditionsAndAbsentParts) {
  const uint8_t* resolution = FindItemNode(kResolution, context_);
  const uint8_t* block = GetNodeConditionBlock(resolution);
  ASSERT_NE(block, nullptr);
  for (ULONG_PTR orientation : {1, 2}) {
    SetItemValue(context_, kOrientation, orientation);
    uint32_t landscape = orientation == 2 ? 1 : 0;
    EXPECT_EQ(IsOptionDisabled(resolution, 1200, context_), landscape);
    EXPECT_EQ(IsOptionDisabled(resolution, 600, context_), 0u);
    EXPECT_EQ(IsOptionSecondConditionTrue(resolution, 600, context_), landscape);
    EXPECT_EQ(IsOptionSecondConditionTrue(resolution, 1200, context_), 0u);
    EXPECT_EQ(EvalItemCondition(kResolution, 1200, context_), static_cast<int32_t>(landscape));
    // The item-level conditions of item 1590 (first Landscape, second
    // never).
    EXPECT_EQ(EvalRuleFirstCondition(1590, 0, context_), static_cast<int32_t>(landscape));
    EXPECT_EQ(EvalRuleSecondCondition(1590, 0, context_), 0);
  }
  // No record for the option: 0, or 1 for the "or true" form.
  EXPECT_EQ(EvalOptionCondition(block, 999, context_), 0u);
  EXPECT_EQ(EvalOptionConditionOrTrue(block, 999, context_), 1u);
  EXPECT_EQ(EvalOptionSecondCondition(block, 999, context_), 0u);
  // A group without item-level code answers 0 for option 0 in every form.
  EXPECT_EQ(EvalOptionConditionOrTrue(block, 0, context_), 0u);
  // No block, no node, no group.
  EXPECT_EQ(EvalOptionCondition(nullptr, 1200, context_), 0u);
  EXPECT_EQ(EvalOptionConditionOrTrue(nullptr, 1200, context_), 1u);
  EXPECT_EQ(IsOptionDisabled(nullptr, 1200, context_), 0u);
  EXPECT_EQ(EvalItemCondition(kScale, 0, context_), -1);    // node without a group
  EXPECT_EQ(EvalItemCondition(9, 0, context_), -1);         // no node
  EXPECT_EQ(EvalRuleFirstCondition(4242, 0, context_), -1);
  EXPECT_EQ(EvalRuleSecondCondition(4242, 0, context_), -1);
}

// The custom-media rule needs model function 12 and model flag 1, which
// no model of this build has.
class CustomMediaTest : public ConditionEvalTest {
 protected:
  void SetUp() override {
    ConditionEvalTest::SetUp();
    ownValues_ = context_->valueNames;
    ownDialogs_ = context_->dialogs;
    context_->valueNames = &kValueTable;
    context_->dialogs = &kDialogTable;
    media_ = FindItemNode(kMedia, context_);
    ASSERT_NE(media_, nullptr);
  }
  void TearDown() override {
    OverrideModelFunction(12, -1);
    if (context_ != nullptr) {
      context_->valueNames = ownValues_;
      context_->dialogs = ownDialogs_;
    }
    ConditionEvalTest::TearDown();
  }
  void EnableRule() {
    OverrideModelFunction(12, 1);
    context_->work->modelFlags = 1;
  }
  uint32_t Custom3Disabled() { return IsOptionDisabled(media_, kMediaCustom3, context_); }

  const ValueNameTable* ownValues_ = nullptr;
  DialogTable* ownDialogs_ = nullptr;
  const uint8_t* media_ = nullptr;
};

TEST_F(CustomMediaTest, TooFewStoredMediaDisableTheSlot) {
  SetItemValue(context_, kOrientation, 1);
  SetItemValue(context_, kCustomMediaCount, 2);
  EXPECT_EQ(Custom3Disabled(), 0u);  // its own condition, the rule off
  EnableRule();
  EXPECT_EQ(Custom3Disabled(), 1u);
  SetItemValue(context_, kLockMedia, 1);  // the lock bit turns the rule off
  EXPECT_EQ(Custom3Disabled(), 0u);
  SetItemValue(context_, kLockMedia, 0);
  // Options without a custom-media row keep their own answer.
  EXPECT_EQ(IsOptionDisabled(media_, kMediaPlainCode, context_), 0u);
  EXPECT_EQ(IsOptionDisabled(media_, 13711, context_), 1u);  // slot 4, no record
}

TEST_F(CustomMediaTest, EnoughStoredMediaFollowTheBaseMedia) {
  EnableRule();
  SetItemValue(context_, kCustomMediaCount, 3);
  SetItemValue(context_, kCustomMedia3Base, kMediaThick);
  SetItemValue(context_, kOrientation, 2);
  EXPECT_EQ(Custom3Disabled(), 1u);  // thick media is disabled in landscape
  SetItemValue(context_, kOrientation, 1);
  EXPECT_EQ(Custom3Disabled(), 0u);
  const uint8_t* block = GetNodeConditionBlock(media_);
  EXPECT_EQ(GetCustomMediaBaseCondition(context_, block, kCustomMedia3Base),
            GetOptionFirstCondition(FindOptionConditions(block, kMediaThickCode)));
  // A base value with no value name has no condition: the slot's own.
  SetItemValue(context_, kCustomMedia3Base, 77);
  EXPECT_EQ(GetCustomMediaBaseCondition(context_, block, kCustomMedia3Base), nullptr);
  SetItemValue(context_, kOrientation, 2);
  EXPECT_EQ(Custom3Disabled(), 0u);
}

TEST_F(CustomMediaTest, AStringNodeHoldsNoOptionCode) {
  // A control and a rule group of the text item, whose value name of 7 is
  // "S_DEFAULT".
  ControlRecord controls[] = {{kText, 2101, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr}};
  DialogRecord dialogs[] = {{1006, 0, 0, "XPD_IDD_TEXT", 0, controls, 0, 1, nullptr, 0}};
  DialogTable table = {1, dialogs};
  context_->dialogs = &table;
  uint8_t group[kConditionBlockSize] = {};
  StoreU16(group, kCbNameKey, kText);
  SetItemValue(context_, kCustomMedia3Base, kStringDefault);
  // The node's 8-byte record moved into a block of its own, so that a read
  // past its end is caught.
  auto* node = const_cast<uint8_t*>(FindItemNode(kText, context_));
  ASSERT_NE(node, nullptr);
  uint8_t* own = LoadLink(node, kNodeOptions);
  ASSERT_NE(own, nullptr);
  auto* record = static_cast<uint8_t*>(AllocZero(kStringRecordSize));
  ASSERT_NE(record, nullptr);
  std::memcpy(record, own, kStringRecordSize);
  StoreLink(node, kNodeOptions, record);
  EXPECT_EQ(GetCustomMediaBaseCondition(context_, group, kCustomMedia3Base), nullptr);
  StoreLink(node, kNodeOptions, own);
  FreeMem(record);
}

}  // namespace

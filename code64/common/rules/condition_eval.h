// The condition evaluator: condition code of the compiled description run
// on the context's stack of 256 entries over the current settings, the
// computed core judge items, and the option conditions built on it (is an
// option disabled, does its second condition hold, with the custom-media
// rule).
#pragma once

#include <cstdint>

struct SettingsContext;

// Opcodes and operators of condition code.
constexpr uint16_t kCondPushItem = 1;
constexpr uint16_t kCondPushConstant = 2;
constexpr uint16_t kCondOperator = 3;
constexpr uint16_t kCondOpEqual = 1;
constexpr uint16_t kCondOpNotEqual = 2;
constexpr uint16_t kCondOpAnd = 3;
constexpr uint16_t kCondOpOr = 4;
constexpr uint16_t kCondOpNot = 5;
constexpr uint16_t kCondOpGreater = 6;
constexpr uint16_t kCondOpLess = 7;
constexpr uint16_t kCondOpGreaterEqual = 8;
constexpr uint16_t kCondOpLessEqual = 9;
constexpr uint16_t kCondOpEnd = 10;

// Ranges of computed condition items.
constexpr uint16_t kJudgeItemFirst = 744;
constexpr uint16_t kJudgeItemLast = 935;
// Judge-hook items: sixteen for each row of the feature-module table,
// answered by the module of the row.
constexpr uint16_t kJudgeHookFirst = 1303;
constexpr uint16_t kJudgeHookLast = 1462;
constexpr uint16_t kJudgeHooksPerRow = 16;
constexpr uint16_t kJudgeHookCoreFirst = 1463;
constexpr uint16_t kJudgeHookCoreLast = 1494;

// Allocates the context's stack and sets its index to 0: 0, or -1 when the
// allocation fails (the context is then not opened). DestroyEvalStack
// frees it.
int CreateEvalStack(SettingsContext* context);
void DestroyEvalStack(SettingsContext* context);
// Push and pop on the context's stack, bounded to its 256 entries: 1 when
// done, 0 on a full (push) or empty (pop) stack or without a stack.
int EvalStackPush(SettingsContext* context, uint32_t value);
int EvalStackPop(SettingsContext* context, uint32_t* value);

// Runs condition code (cells of u16 opcode and u16 operand ending with
// {3, 10}) and returns the value its end cell pops; 0 for null code, for an
// item cell naming no setting item, and when a push finds the stack full or
// a pop finds no value of this evaluation. The stack index is back where it
// started on every return.
uint32_t EvaluateCondition(const uint8_t* code, SettingsContext* context);

// Value of the computed items 1463 to 1494: 1463 is 1 when the preview,
// front-function and installation items allow it (see the source), every
// other id 0.
uint32_t EvalJudgeHookCoreItem(SettingsContext* context, uint16_t id);

// First condition of the option (option 0: of the whole rule group), with
// the custom-media rule; 0 when the block or the condition is absent.
uint32_t EvalOptionCondition(const uint8_t* block, uint16_t optionCode, SettingsContext* context);
// The same without the custom-media rule, and 1 when the block or the
// option's record is absent.
uint32_t EvalOptionConditionOrTrue(const uint8_t* block, uint16_t optionCode, SettingsContext* context);
// Second condition of the option; 0 when absent.
uint32_t EvalOptionSecondCondition(const uint8_t* block, uint16_t optionCode, SettingsContext* context);
// EvalOptionCondition and EvalOptionSecondCondition on a node's rule
// group; 0 for a null node.
uint32_t IsOptionDisabled(const uint8_t* node, uint16_t optionCode, SettingsContext* context);
uint32_t IsOptionSecondConditionTrue(const uint8_t* node, uint16_t optionCode, SettingsContext* context);
// The stored values (value-name rows) of the enabled options of a
// "PickOne" item, appended to `out` when given; their number, or -1 when
// none was appended, the node is missing or not "PickOne", or an option
// has no usable value-name row (entries may have been written by then).
// Callers size `out` by a counting call first.
int32_t ListItemOptionValues(SettingsContext* context, int32_t* out, uint16_t id);
// EvalOptionConditionOrTrue on the rule group of the item's node; -1 when
// the item has no node or the node no rule group.
int32_t EvalItemCondition(uint16_t id, uint16_t optionCode, SettingsContext* context);
// First or second condition of the rule group with the name key for an
// option; -1 when there is no such group.
int32_t EvalRuleFirstCondition(uint16_t nameKey, uint16_t optionCode, SettingsContext* context);
int32_t EvalRuleSecondCondition(uint16_t nameKey, uint16_t optionCode, SettingsContext* context);
// The first condition of the option that the base-media item currently
// selects, found through the control and the description node of the
// block's name key; null when any step finds nothing.
const uint8_t* GetCustomMediaBaseCondition(SettingsContext* context, const uint8_t* block, uint16_t baseItem);

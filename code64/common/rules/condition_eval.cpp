// The condition evaluator and the option conditions.
#include "rules/condition_eval.h"

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "context/library_ops.h"
#include "items/item_table.h"
#include "items/items.h"
#include "context/library_memory.h"
#include "context/model_functions.h"
#include "items/name_tables.h"
#include "rules/paper_rules.h"
#include "items/settings_image.h"
#include "items/item_ids.h"

namespace {

// The custom-media rule acts only on models with this function and flag.
constexpr uint32_t kModelFunctionCustomMedia = 12;
constexpr uint32_t kModelFlagCustomMedia = 1;

// Inputs of the core judge item 1463.
constexpr uint32_t kFrontFuncPreview = 0x100;

// For value types listed here, the condition value is the text's length in characters, not the
// stored option.
bool IsTextValueType(uint32_t type) {
  switch (type) {
    case 7:
    case 8:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
      return true;
    default:
      return false;
  }
}

// Length in characters of a text item, read into a scratch buffer of as
// many characters as the field has bytes, so the read never passes the
// field; 0 when the buffer cannot be allocated.
uint32_t TextItemLength(SettingsContext* context, const SettingItem* row) {
  uint32_t size = ItemSize(row->typeWord);
  ScopedMem scratch(AllocZero(static_cast<size_t>(size) * sizeof(WCHAR)));
  auto* buffer = static_cast<WCHAR*>(scratch.get());
  if (buffer == nullptr) return 0;
  if (GetItemString(context, row, buffer) == nullptr) return 0;
  // Counting stops at the first NUL or after `size` characters, so an unterminated text still
  // gives a bounded length.
  uint32_t length = 0;
  while (length < size && buffer[length] != 0) ++length;
  return length;
}

// The value an item cell pushes.
uint32_t ConditionItemValue(SettingsContext* context, const SettingItem* row) {
  uint16_t id = row->id;
  // Ids are dispatched by range in this order: judge items go to EvalConditionItem, hook items to
  // the library's module hook and core hook items to EvalJudgeHookCoreItem. Any other item pushes
  // its text length for a text type, or else its current option.
  if (id >= kFirstJudgeItem && id <= kLastJudgeItem) return static_cast<uint32_t>(EvalConditionItem(context, id));
  if (id >= kJudgeHookFirst && id <= kJudgeHookLast) {
    return static_cast<uint32_t>(GetLibraryOps()->evalModuleJudgeHook(context, id));
  }
  if (id >= kJudgeHookCoreFirst && id <= kJudgeHookCoreLast) return EvalJudgeHookCoreItem(context, id);
  if (IsTextValueType(ItemValueType(row->typeWord))) return TextItemLength(context, row);
  return static_cast<uint32_t>(GetItemOption(context, row));
}

// Each case yields 1 or 0. The default covers every other code as less-or-equal; Apply reaches it
// only for codes inside its range that are not listed above.
uint32_t ApplyBinary(uint16_t op, uint32_t left, uint32_t right) {
  switch (op) {
    case kCondOpEqual:
      return left == right;
    case kCondOpNotEqual:
      return left != right;
    case kCondOpAnd:
      return left != 0 && right != 0;
    case kCondOpOr:
      return left != 0 || right != 0;
    case kCondOpGreater:
      return left > right;
    case kCondOpLess:
      return left < right;
    case kCondOpGreaterEqual:
      return left >= right;
    default:
      return left <= right;
  }
}

// One evaluation: its values sit above `base`, which a pop never passes,
// so an evaluation nested inside a computed item leaves the outer one's
// values alone.
class Evaluation {
 public:
  // The base is the stack top on entry. The destructor restores it, so a run that stops early on a
  // failed push, pop or lookup leaves nothing behind on the stack.
  Evaluation(SettingsContext* context) : context_(context), work_(context->work), base_(work_->stackTop) {}
  ~Evaluation() { work_->stackTop = base_; }

  uint32_t Run(const uint8_t* code) {
    // The loop leaves only through a return: either the end operator or a failed push, pop or item
    // lookup. Cells of any other opcode are passed over.
    for (size_t cell = 0;; ++cell) {
      uint16_t opcode = CellOpcode(code, cell);
      uint16_t operand = CellOperand(code, cell);
      // Pushing item 5 (value 2), then constant 2, then operator Equal and End leaves 2, 2 on the
      // stack, then 1, and End pops 1 as the result.
      if (opcode == kCondPushConstant) {
        if (!Push(operand)) return 0;
      } else if (opcode == kCondPushItem) {
        uint32_t value = 0;
        if (!ItemValue(operand, &value) || !Push(value)) return 0;
      } else if (opcode == kCondOperator) {
        uint32_t result = 0;
        // End pops the top as the result, or gives 0 when nothing lies above the base.
        if (operand == kCondOpEnd) return Pop(&result) ? result : 0;
        if (!Apply(operand)) return 0;
      }
    }
  }

 private:
  bool Push(uint32_t value) {
    // The bound is the whole shared stack, not the base, so nested evaluations share its
    // kEvalStackEntries entries.
    if (work_->stackTop < 0 || work_->stackTop >= kEvalStackEntries) return false;
    work_->stack[work_->stackTop++] = value;
    return true;
  }
  bool Pop(uint32_t* value) {
    // Popping stops at the base, so an expression can never consume values pushed by an outer
    // evaluation.
    if (work_->stackTop <= base_) return false;
    *value = work_->stack[--work_->stackTop];
    return true;
  }
  // A repeated push of the last item read takes its value again.
  bool ItemValue(uint16_t id, uint32_t* value) {
    // Only the most recent item is cached: pushes of A, A read A once, while A, B, A read A twice.
    if (haveLast_ && id == lastId_) {
      *value = lastValue_;
      return true;
    }
    const SettingItem* row = FindItem(context_, id);
    // An unknown item id fails the whole evaluation, which then gives 0.
    if (row == nullptr) return false;
    *value = ConditionItemValue(context_, row);
    haveLast_ = true;
    lastId_ = id;
    lastValue_ = *value;
    return true;
  }
  // Operators outside 1 to 9 change nothing.
  bool Apply(uint16_t op) {
    uint32_t right = 0;
    uint32_t left = 0;
    // NOT pops one value and pushes 1 when it was 0, else 0.
    if (op == kCondOpNot) return Pop(&right) && Push(right == 0);
    if (op < kCondOpEqual || op > kCondOpLessEqual) return true;
    // The right operand is popped first. With pushes 3 then 5, Less gives 3 < 5 = 1.
    return Pop(&right) && Pop(&left) && Push(ApplyBinary(op, left, right));
  }

  SettingsContext* context_;
  ContextWorkArea* work_;
  int16_t base_;
  bool haveLast_ = false;
  uint16_t lastId_ = 0;
  uint32_t lastValue_ = 0;
};

// Both model function 12 and model flag 1 of the context are needed.
bool HasCustomMediaRule(SettingsContext* context) {
  return HasModelFunction(kModelFunctionCustomMedia) != 0 &&
         HasModelFlag(context, kModelFlagCustomMedia) != 0;
}

bool TooFewCustomMedia(SettingsContext* context, const CustomMediaItemRow* row) {
  // The custom-media count is cut to 16 bits before the comparison; count 2 against row number 3
  // gives true.
  return static_cast<uint16_t>(GetItemValue(context, kItemCustomMediaCount)) < row->number;
}

// Option code of the row of (item id, name key, stored value) in a value
// table; false when there is none.
bool FindOptionOfValue(const ValueNameTable* table, uint16_t itemId, uint16_t nameKey, uint32_t value,
                       uint16_t* code) {
  if (table == nullptr) return false;
  // The first matching row wins, and its stored value is compared as unsigned.
  for (uint16_t i = 0; i < table->count; ++i) {
    const ValueNameEntry& entry = table->rows[i];
    if (entry.itemId == itemId && entry.nameKey == nameKey && static_cast<uint32_t>(entry.value) == value) {
      *code = static_cast<uint16_t>(entry.code);
      return true;
    }
  }
  return false;
}

}  // namespace

// The top is reset to 0 on every call, but the array is allocated only when none exists yet. Gives
// 0 with a stack, and -1 without a context, work area or memory.
int CreateEvalStack(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return -1;
  ContextWorkArea* work = context->work;
  work->stackTop = 0;
  if (work->stack == nullptr) {
    work->stack = static_cast<uint32_t*>(AllocZero(kEvalStackEntries * sizeof(uint32_t)));
  }
  return work->stack != nullptr ? 0 : -1;
}

void DestroyEvalStack(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  // Clearing the pointer lets a later CreateEvalStack allocate again; until then EvaluateCondition
  // gives 0.
  FreeMem(context->work->stack);
  context->work->stack = nullptr;
  context->work->stackTop = 0;
}

int EvalStackPush(SettingsContext* context, uint32_t value) {
  if (context == nullptr || context->work == nullptr || context->work->stack == nullptr) return 0;
  ContextWorkArea* work = context->work;
  // Pushes over the whole stack from entry 0, with no evaluation base; 0 when the stack is full.
  if (work->stackTop < 0 || work->stackTop >= kEvalStackEntries) return 0;
  work->stack[work->stackTop++] = value;
  return 1;
}

int EvalStackPop(SettingsContext* context, uint32_t* value) {
  if (context == nullptr || context->work == nullptr || context->work->stack == nullptr || value == nullptr) return 0;
  ContextWorkArea* work = context->work;
  if (work->stackTop <= 0 || work->stackTop > kEvalStackEntries) return 0;
  *value = work->stack[--work->stackTop];
  return 1;
}

uint32_t EvaluateCondition(const uint8_t* code, SettingsContext* context) {
  // Without a stack every condition evaluates to 0, so CreateEvalStack must run first.
  if (code == nullptr || context == nullptr || context->work == nullptr || context->work->stack == nullptr) return 0;
  Evaluation evaluation(context);
  return evaluation.Run(code);
}

uint32_t EvalJudgeHookCoreItem(SettingsContext* context, uint16_t id) {
  // Only the first core hook id is computed; every other id of the core range gives 0.
  if (id != kJudgeHookCoreFirst) return 0;
  // Preview needs the 0x100 bit of the front function, an API-use flag of 0, bit 0 of the batch
  // merger clear, and non-zero low bytes in both preview print and BR installed.
  bool preview = (GetItemValue(context, kItemFrontFunc) & kFrontFuncPreview) != 0 &&
                 GetItemValue(context, kItemApiUseFlag) == 0 &&
                 (GetItemValue(context, kItemBatchMerger) & 0x1) == 0 &&
                 (GetItemValue(context, kItemPreviewPrint) & 0xFF) != 0 &&
                 (GetItemValue(context, kItemBRInstalled) & 0xFF) != 0;
  return preview ? 1 : 0;
}

uint32_t EvalOptionCondition(const uint8_t* block, uint16_t optionCode, SettingsContext* context) {
  if (block == nullptr) return 0;
  // Option code 0 stands for the block itself: its first condition is evaluated, with no
  // custom-media rule.
  if (optionCode == 0) return EvaluateCondition(GetBlockFirstCondition(block), context);
  const uint8_t* record = FindOptionConditions(block, optionCode);
  if (record != nullptr) {
    const uint8_t* code = GetOptionFirstCondition(record);
    uint32_t result = EvaluateCondition(code, context);
    // A true result stands as it is; a false one is looked at again only under the custom-media
    // rule.
    if (result != 0 || !HasCustomMediaRule(context)) return result;
    const CustomMediaItemRow* row = FindCustomMediaRow(optionCode);
    // With no custom-media row for the option, or with the media type locked, the false result
    // stands.
    if (row == nullptr || GetItemValue(context, kItemLockMediaType) != 0) return result;
    // An option numbered beyond the current custom media count is disabled outright with 1.
    if (TooFewCustomMedia(context, row)) return 1;
    // Otherwise the option takes the condition of the option for the base media type currently
    // set, and keeps its false result when no such condition is found.
    const uint8_t* base = GetCustomMediaBaseCondition(context, block, row->baseTypeItem);
    return base != nullptr ? EvaluateCondition(base, context) : result;
  }
  // An option without its own record is disabled only under the custom-media rule, through the
  // same count and base-type tests.
  if (!HasCustomMediaRule(context)) return 0;
  const CustomMediaItemRow* row = FindCustomMediaRow(optionCode);
  if (row == nullptr) return 0;
  if (TooFewCustomMedia(context, row)) return 1;
  return EvaluateCondition(GetCustomMediaBaseCondition(context, block, row->baseTypeItem), context);
}

uint32_t EvalOptionConditionOrTrue(const uint8_t* block, uint16_t optionCode, SettingsContext* context) {
  if (block == nullptr) return 1;
  if (optionCode == 0) return EvaluateCondition(GetBlockFirstCondition(block), context);
  const uint8_t* record = FindOptionConditions(block, optionCode);
  // Unlike EvalOptionCondition, a missing block or option record counts as true, and no
  // custom-media rule applies.
  if (record == nullptr) return 1;
  return EvaluateCondition(GetOptionFirstCondition(record), context);
}

uint32_t EvalOptionSecondCondition(const uint8_t* block, uint16_t optionCode, SettingsContext* context) {
  if (block == nullptr) return 0;
  if (optionCode == 0) return EvaluateCondition(GetBlockSecondCondition(block), context);
  return EvaluateCondition(GetOptionSecondCondition(FindOptionConditions(block, optionCode)), context);
}

uint32_t IsOptionDisabled(const uint8_t* node, uint16_t optionCode, SettingsContext* context) {
  if (node == nullptr) return 0;
  // The node's condition block goes through EvalOptionCondition, so a non-zero result means the
  // option is disabled.
  return EvalOptionCondition(GetNodeConditionBlock(node), optionCode, context);
}

uint32_t IsOptionSecondConditionTrue(const uint8_t* node, uint16_t optionCode, SettingsContext* context) {
  if (node == nullptr) return 0;
  return EvalOptionSecondCondition(GetNodeConditionBlock(node), optionCode, context);
}

int32_t ListItemOptionValues(SettingsContext* context, int32_t* out, uint16_t id) {
  if (context == nullptr) return -1;
  const uint8_t* node = FindActiveItemNode(id, context);
  // Only PickOne nodes of the active tree are listed; a missing node or any other type gives -1.
  if (node == nullptr || BaseType(GetNodeRawUiType(node)) != kUiPickOne) return -1;
  NameTables tables = GetContextNameTables(context);
  int32_t count = CountListNodes(GetNodeOptions(node));
  int32_t listed = 0;
  const uint8_t* option = GetNodeOptions(node);
  for (int32_t i = 0; i < count && option != nullptr; ++i, option = GetNextOption(option)) {
    uint16_t code = GetOptionCode(option);
    const ValueNameEntry* name = FindValueName(&tables, id, code);
    // An option with no value-name row, or with a flag of 0, ends the whole listing with -1, even
    // after values were written to `out`.
    if (name == nullptr || name->flag == 0) return -1;
    if (IsOptionDisabled(node, code, context) != 0) continue;
    // Only enabled options are written and counted, so `out` needs room for every option; a null
    // `out` only counts.
    if (out != nullptr) out[listed] = static_cast<int32_t>(name->value);
    ++listed;
  }
  // No enabled option gives -1, the same result as an error.
  return listed > 0 ? listed : -1;
}

int32_t EvalItemCondition(uint16_t id, uint16_t optionCode, SettingsContext* context) {
  const uint8_t* block = GetNodeConditionBlock(FindItemNode(id, context));
  // -1 when no condition block is found for the item; otherwise the or-true result, 0 or 1.
  if (block == nullptr) return -1;
  return static_cast<int32_t>(EvalOptionConditionOrTrue(block, optionCode, context));
}

int32_t EvalRuleFirstCondition(uint16_t nameKey, uint16_t optionCode, SettingsContext* context) {
  const uint8_t* block = FindRuleGroup(nameKey, context);
  // -1 when no rule group has the name key; otherwise the option's first condition, with the
  // custom-media rule.
  if (block == nullptr) return -1;
  return static_cast<int32_t>(EvalOptionCondition(block, optionCode, context));
}

int32_t EvalRuleSecondCondition(uint16_t nameKey, uint16_t optionCode, SettingsContext* context) {
  const uint8_t* block = FindRuleGroup(nameKey, context);
  if (block == nullptr) return -1;
  return static_cast<int32_t>(EvalOptionSecondCondition(block, optionCode, context));
}

const uint8_t* GetCustomMediaBaseCondition(SettingsContext* context, const uint8_t* block, uint16_t baseItem) {
  if (context == nullptr || block == nullptr) return nullptr;
  NameTables tables = GetContextNameTables(context);
  // The block's name key leads to a control record, and its name key to the node whose options map
  // stored values to option codes.
  const ControlRecord* control = FindControlByNameKey(&tables, nullptr, GetBlockNameKey(block));
  if (control == nullptr) return nullptr;
  const uint8_t* node = FindNodeByNameKey(control->nameKey, context);
  const uint8_t* option = GetNodeOptions(node);
  if (option == nullptr) return nullptr;

  uint32_t value = static_cast<uint32_t>(GetItemValue(context, baseItem));
  uint16_t itemId = GetNodeItemId(node);
  uint16_t nameKey = GetNodeNameKey(node);
  uint16_t code = 0;
  // The base item's current value is searched first in the value table and then in the resource
  // table, both by the node's item id and name key.
  if (!FindOptionOfValue(tables.values, itemId, nameKey, value, &code) &&
      !FindOptionOfValue(tables.resources, itemId, nameKey, value, &code)) {
    return nullptr;
  }
  // Only option records hold a code: a Boolean, Numeric or String node's
  // value record has none (a String record ends before where a code would
  // stand). Only the list types walk past their first option.
  uint16_t kind = GetNodeRawUiType(node) & static_cast<uint16_t>(~kUiModifierBits);
  // A node with neither list bit has no option codes, so no condition is returned.
  if ((kind & (kUiPickOne | kUiPickMany)) == 0) return nullptr;
  // Only a kind that is exactly PickOne or PickMany walks the options; a kind carrying both bits
  // compares its first option only.
  bool walk = kind == kUiPickOne || kind == kUiPickMany;
  for (; option != nullptr; option = walk ? GetNextOption(option) : nullptr) {
    if (GetOptionCode(option) == code) {
      // Returns the first condition of the matching option's record in the node's own condition
      // block.
      return GetOptionFirstCondition(FindOptionConditions(GetNodeConditionBlock(node), code));
    }
  }
  return nullptr;
}

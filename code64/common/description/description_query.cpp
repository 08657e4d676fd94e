// Item nodes, defaults, options, rule groups and custom-media rows of a
// compiled printer description.
#include "description/description_query.h"

#include "context/context.h"
#include "context/library_ops.h"
#include "description/description_writer.h"
#include "description/description_layout.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/item_ids.h"

namespace {

// Value that item 1049 (the free-size type) is given while the node of items 340 or 341 is chosen.
// The item's old value is put back afterwards.
constexpr ULONG_PTR kFreeSizeTypeForSelection = 1;

// Flag bits for SelectItemNode. Bit 1 tests a rule group's first condition and bit 2 its second;
// both may be set, and a node is passed over when either tested condition holds.
constexpr uint32_t kSelectFirstCondition = 1;
constexpr uint32_t kSelectSecondCondition = 2;

// True when one of the conditions that `flags` names holds for the node's
// rule group. The condition evaluator sits above the description, so it is
// reached through the table of operations.
bool TestedConditionHolds(const uint8_t* node, SettingsContext* context, uint32_t flags) {
  // A node without a rule group has no condition that can hold, so the caller keeps it.
  const uint8_t* block = GetNodeConditionBlock(node);
  if (block == nullptr) return false;
  auto evaluate = GetLibraryOps()->evaluateCondition;
  // A non-zero result from the evaluator counts as holding. Once the first condition holds, the
  // second is not evaluated.
  if ((flags & kSelectFirstCondition) && evaluate(GetBlockFirstCondition(block), context) != 0) return true;
  if ((flags & kSelectSecondCondition) && evaluate(GetBlockSecondCondition(block), context) != 0) return true;
  return false;
}

// The head of the item list sits at kHdrItemList in the header. A null header gives an empty walk.
const uint8_t* FirstNode(const uint8_t* header) { return header ? LoadLink(header, kHdrItemList) : nullptr; }

}  // namespace

// Id 0 never matches. An id with a direct slot is answered from the slot alone; any other id is
// found by walking the item list, where the first node with that id wins.
const uint8_t* FindImageItemNode(const uint8_t* header, uint16_t id) {
  if (!header || id == 0) return nullptr;
  size_t slot = DescItemSlotOffset(id);
  // The slot's link is the answer even when it is null; the list is not searched then.
  if (slot != 0) return LoadLink(header, slot);
  for (const uint8_t* node = FirstNode(header); node; node = LoadLink(node, kNodeNext)) {
    if (LoadU16(node, kNodeItemId) == id) return node;
  }
  return nullptr;
}

int32_t GetImageItemDefault(uint16_t id, const uint8_t* header) {
  return GetNodeDefault(FindImageItemNode(header, id));
}

int32_t GetNodeDefault(const uint8_t* node) {
  if (!node) return 0;
  const uint8_t* record = LoadLink(node, kNodeOptions);
  if (!record) return 0;
  // Only the low byte of the UI type chooses how the record is read, so the modifier bits in the
  // high byte do not change the default.
  switch (LoadU16(node, kNodeUiType) & 0xFF) {
    case kUiPickOne: {
      // For a list item the default is a signed 16-bit index into the option list. For example,
      // index 2 walks two links and returns the third option's code. A negative index, or one past
      // the end of the list, gives 0.
      int index = LoadI16(node, kNodeDefault);
      if (index < 0) return 0;
      const uint8_t* option = record;
      for (; option && index > 0; --index) option = LoadLink(option, kOptNext);
      return option ? static_cast<int32_t>(LoadU64(option, kOptCode)) : 0;
    }
    case kUiBoolean:
      // The Boolean and option-code fields are 64-bit in the record and are cut to 32 bits here.
      return static_cast<int32_t>(LoadI64(record, kBoolDefault));
    case kUiNumeric:
      return LoadI32(record, kNumDefault);
    case kUiString:
      return LoadU16(record, kStrDefault);
    default:
      return 0;
  }
}

const uint8_t* GetDescriptionHeader(const SettingsContext* context) {
  if (context == nullptr) return nullptr;
  return DescriptionBytes(context->description);
}

const uint8_t* FindItemNode(uint16_t id, const SettingsContext* context) {
  return FindImageItemNode(GetDescriptionHeader(context), id);
}

const uint8_t* FindActiveItemNode(uint16_t id, SettingsContext* context) {
  if (id != kItemPaperFreeSizeWidth && id != kItemPaperFreeSizeLength) return FindItemNode(id, context);
  // The old value is read before the write so it can be restored. The restore must come after
  // SelectItemNode, because the condition evaluator reads the item while SelectItemNode runs.
  ULONG_PTR saved = GetItemValue(context, kItemInputFreeSizeType);
  SetItemValue(context, kItemInputFreeSizeType, kFreeSizeTypeForSelection);
  const uint8_t* node = SelectItemNode(id, context, kSelectFirstCondition);
  SetItemValue(context, kItemInputFreeSizeType, saved);
  return node;
}

const uint8_t* SelectItemNode(uint16_t id, SettingsContext* context, uint32_t flags) {
  const uint8_t* node = FindItemNode(id, context);
  // With a missing node or no flags, the direct node is returned without any test.
  if (!node || flags == 0) return node;
  if (!TestedConditionHolds(node, context, flags)) return node;
  for (const uint8_t* other = FirstNode(GetDescriptionHeader(context)); other; other = LoadLink(other, kNodeNext)) {
    // Only nodes with the same id and linked key 0 are alternatives; linked nodes are never chosen
    // here.
    if (GetNodeItemId(other) != id || GetNodeLinkedKey(other) != 0) continue;
    if (!TestedConditionHolds(other, context, flags)) return other;
  }
  // Reached when the tested condition holds for every candidate.
  return nullptr;
}

const uint8_t* FindActiveItemNodeByRow(SettingsContext* context, uint32_t row) {
  // A null context, a null item table or a row at or past the count gives null before any lookup.
  if (context == nullptr || context->items == nullptr || row >= context->items->count) return nullptr;
  return FindActiveItemNode(context->items->rows[row].id, context);
}

const uint8_t* GetItemConditionBlock(uint16_t id, SettingsContext* context) {
  return GetNodeConditionBlock(FindActiveItemNode(id, context));
}

uint16_t GetItemUiType(uint16_t id, SettingsContext* context) {
  return BaseType(GetItemRawUiType(id, context));
}

uint16_t GetItemRawUiType(uint16_t id, SettingsContext* context) {
  return GetNodeRawUiType(FindActiveItemNode(id, context));
}

int32_t GetItemDefault(uint16_t id, SettingsContext* context) {
  return GetNodeDefault(FindActiveItemNode(id, context));
}

const uint8_t* GetItemOptionList(uint16_t id, SettingsContext* context, int16_t* defaultIndex) {
  const uint8_t* node = FindActiveItemNode(id, context);
  if (!node) return nullptr;
  // This tests the kUiPickOne bit rather than comparing the low byte. The node's options are
  // returned whatever its type.
  if (defaultIndex && (GetNodeRawUiType(node) & kUiPickOne)) *defaultIndex = LoadI16(node, kNodeDefault);
  return GetNodeOptions(node);
}

int32_t CountItemOptions(uint16_t id, SettingsContext* context) {
  const uint8_t* node = FindActiveItemNode(id, context);
  if (!node) return -1;
  // Value types hold a single record rather than a list, so they count 0. Every other type,
  // unknown ones included, counts its option list, and a missing list counts 0.
  switch (GetNodeRawUiType(node) & 0xFF) {
    case kUiBoolean:
    case kUiNumeric:
    case kUiString:
      return 0;
    default:
      return CountListNodes(GetNodeOptions(node));
  }
}

const uint8_t* GetNodeConditionBlock(const uint8_t* node) { return node ? LoadLink(node, kNodeRuleGroup) : nullptr; }
const uint8_t* GetNodeOptions(const uint8_t* node) { return node ? LoadLink(node, kNodeOptions) : nullptr; }
uint16_t GetNodeItemId(const uint8_t* node) { return node ? LoadU16(node, kNodeItemId) : 0; }
uint16_t GetNodeNameKey(const uint8_t* node) { return node ? LoadU16(node, kNodeNameKey) : 0; }
uint16_t GetNodeLinkedKey(const uint8_t* node) { return node ? LoadU16(node, kNodeLinkedKey) : 0; }
uint16_t GetNodeRawUiType(const uint8_t* node) { return node ? LoadU16(node, kNodeUiType) : 0; }
const uint8_t* GetNextOption(const uint8_t* option) { return option ? LoadLink(option, kOptNext) : nullptr; }
uint16_t GetOptionCode(const uint8_t* option) {
  return option ? static_cast<uint16_t>(LoadU64(option, kOptCode)) : 0;
}

namespace {

const uint8_t* FindListedOption(const uint8_t* node, ULONG_PTR code) {
  // An option's code is compared as 16 bits, so a larger code could never match; the walk is
  // skipped.
  if (code > 0xFFFF) return nullptr;
  for (const uint8_t* option = GetNodeOptions(node); option != nullptr; option = GetNextOption(option)) {
    if (GetOptionCode(option) == code) return option;
  }
  return nullptr;
}

}  // namespace

const uint8_t* FindDescribedOption(SettingsContext* context, const SettingItem* row, const uint8_t* node,
                                   ULONG_PTR code) {
  if (node == nullptr) return nullptr;
  if (const uint8_t* option = FindListedOption(node, code)) return option;
  if (row == nullptr) return nullptr;
  // The code is mapped to the item's value and back through the other option list. When that
  // mapping returns the value unchanged, no second code is tried and the answer is null.
  ULONG_PTR value = MapOptionToValue(context, row, code);
  ULONG_PTR other = MapValueToOtherOption(context, row, value);
  return other != value ? FindListedOption(node, other) : nullptr;
}

int32_t CountListNodes(const uint8_t* list) {
  int32_t count = 0;
  // The link is read at offset 0, so this counts only lists whose next link is the record's first
  // field.
  for (const uint8_t* node = list; node; node = LoadLink(node, 0)) ++count;
  return count;
}

const uint8_t* FindNodeByNameKey(uint16_t nameKey, const SettingsContext* context) {
  // Only the item list is walked, not the direct slots. The first match wins, so later nodes with
  // the same name key are never returned.
  for (const uint8_t* node = FirstNode(GetDescriptionHeader(context)); node; node = LoadLink(node, kNodeNext)) {
    if (GetNodeNameKey(node) == nameKey) return node;
  }
  return nullptr;
}

const uint8_t* FindRuleGroup(uint16_t nameKey, const SettingsContext* context) {
  const uint8_t* header = GetDescriptionHeader(context);
  if (!header) return nullptr;
  // Rule groups form their own list, headed at kHdrRuleGroups and linked through kCbNext, apart
  // from the item list.
  for (const uint8_t* block = LoadLink(header, kHdrRuleGroups); block; block = LoadLink(block, kCbNext)) {
    if (LoadU16(block, kCbNameKey) == nameKey) return block;
  }
  return nullptr;
}

const uint8_t* FindOptionConditions(const uint8_t* block, uint16_t optionCode) {
  if (!block) return nullptr;
  for (const uint8_t* entry = LoadLink(block, kCbOptions); entry; entry = LoadLink(entry, kOcNext)) {
    if (LoadU16(entry, kOcCode) == optionCode) return entry;
  }
  return nullptr;
}

const uint8_t* GetBlockFirstCondition(const uint8_t* block) { return block ? LoadLink(block, kCbFirst) : nullptr; }
const uint8_t* GetBlockSecondCondition(const uint8_t* block) { return block ? LoadLink(block, kCbSecond) : nullptr; }
const uint8_t* GetBlockSwitchRules(const uint8_t* block) { return block ? LoadLink(block, kCbSwitches) : nullptr; }
const uint8_t* GetBlockActionRules(const uint8_t* block) { return block ? LoadLink(block, kCbActions) : nullptr; }
uint16_t GetBlockNameKey(const uint8_t* block) { return block ? LoadU16(block, kCbNameKey) : 0; }
const uint8_t* GetOptionFirstCondition(const uint8_t* optionConditions) {
  return optionConditions ? LoadLink(optionConditions, kOcFirst) : nullptr;
}
const uint8_t* GetOptionSecondCondition(const uint8_t* optionConditions) {
  return optionConditions ? LoadLink(optionConditions, kOcSecond) : nullptr;
}

const CustomMediaItemRow* FindCustomMediaRow(uint16_t optionCode) {
  // The table ends at a row whose number is 0, and that row is never matched. The table pointer is
  // read without a null check.
  for (const CustomMediaItemRow* row = GetCustomMediaItemTable(); row->number != 0; ++row) {
    if (row->optionCode == optionCode) return row;
  }
  return nullptr;
}

// Items in the description, their enabled option values and the duplex
// unit.
#include "description/description_options.h"

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "rules/condition_eval.h"

int IsItemInDescription(SettingsContext* context, uint32_t /*reserved*/, uint16_t id) {
  const uint8_t* node = FindActiveItemNode(id, context);
  return node != nullptr && (GetNodeRawUiType(node) & kUiTypeUnknown) == 0 ? 1 : 0;
}

int32_t ListItemOptionValues(SettingsContext* context, int32_t* out, uint16_t id) {
  if (context == nullptr) return -1;
  const uint8_t* node = FindActiveItemNode(id, context);
  if (node == nullptr || BaseType(GetNodeRawUiType(node)) != kUiPickOne) return -1;
  NameTables tables = {context->itemNames, context->valueNames, context->resourceSymbols, context->messages, 0,
                       nullptr};
  int32_t count = CountListNodes(GetNodeOptions(node));
  int32_t listed = 0;
  const uint8_t* option = GetNodeOptions(node);
  for (int32_t i = 0; i < count && option != nullptr; ++i, option = GetNextOption(option)) {
    uint16_t code = GetOptionCode(option);
    const ValueNameEntry* name = FindValueName(&tables, id, code);
    if (name == nullptr || name->flag == 0) return -1;
    if (IsOptionDisabled(node, code, context) != 0) continue;
    if (out != nullptr) out[listed] = static_cast<int32_t>(name->value);
    ++listed;
  }
  return listed > 0 ? listed : -1;
}

int IsDuplexUnitInstalled(SettingsContext* context) {
  return GetItemValue(context, kItemDuplexOption) != 0 ? 1 : 0;
}

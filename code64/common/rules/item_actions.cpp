// Action rules of the items' description nodes.
#include "rules/item_actions.h"

#include "context/context.h"
#include "description/description_query.h"
#include "items/item_table.h"
#include "rules/rule_actions.h"

uint16_t ApplyItemActions(SettingsContext* context, uint16_t id) {
  // A null context or an id of 0 returns 0 before any node lookup.
  if (context == nullptr || id == 0) return 0;
  const uint8_t* node = FindActiveItemNode(id, context);
  return node != nullptr ? ApplyNodeActions(node, context) : 0;
}

int ApplyAllItemActions(SettingsContext* context) {
  if (context == nullptr || context->items == nullptr || context->items->rows == nullptr) return 0;
  SettingItemTable* table = context->items;
  // The dialog id each item returns is dropped, so an action that stops one item's run does not
  // end the loop over the remaining items.
  for (uint16_t i = 0; i < table->count; ++i) ApplyItemActions(context, table->rows[i].id);
  return table->count;
}

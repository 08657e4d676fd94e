// Items in the description and the duplex unit.
#include "description/description_options.h"

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/items.h"

int IsItemInDescription(SettingsContext* context, uint32_t /*reserved*/, uint16_t id) {
  const uint8_t* node = FindActiveItemNode(id, context);
  // A node whose raw type carries the TypeUnknown bit gives 0, even when found; for example,
  // "PickMany|TypeUnknown" is stored as 0x2002.
  return node != nullptr && (GetNodeRawUiType(node) & kUiTypeUnknown) == 0 ? 1 : 0;
}

int IsDuplexUnitInstalled(SettingsContext* context) {
  return GetItemValue(context, kItemDuplexOption) != 0 ? 1 : 0;
}

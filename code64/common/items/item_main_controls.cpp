// Lookup in the item main-control table.
#include "items/item_main_controls.h"

const ItemMainControl* FindItemMainControl(uint16_t itemId) {
  const ItemMainControl* rows = GetItemMainControlTable();
  uint16_t count = GetItemMainControlCount();
  // A linear scan bounded by the count, since the table has no end row; the first matching row is
  // returned.
  for (uint16_t i = 0; i < count; ++i) {
    if (rows[i].itemId == itemId) return &rows[i];
  }
  return nullptr;
}

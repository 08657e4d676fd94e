// Lookups over the static name tables.
#include "name_tables.h"

#include "item_table.h"

const ItemNameEntry* FindItemNameByKey(uint16_t nameKey) {
  const ItemNameTable* table = GetItemNameTable();
  for (uint16_t i = 0; i < table->count; ++i) {
    if (table->rows[i].nameKey == nameKey) return &table->rows[i];
  }
  return nullptr;
}

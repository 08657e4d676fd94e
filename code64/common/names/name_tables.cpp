// Lookups over the static name, message and dialog tables.
#include "names/name_tables.h"

#include <cstring>

#include "items/item_table.h"

namespace {

// A null table set stands for the template tables, so every public lookup below accepts null.
const NameTables* Resolve(const NameTables* tables) { return tables ? tables : GetTemplateNameTables(); }

// Null on either side never matches, so a null symbol finds no row instead of reaching strcmp.
bool SameSymbol(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

const ValueNameEntry* FindInValues(const ValueNameTable* table, uint16_t itemId, uint16_t code) {
  if (!table) return nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    const ValueNameEntry& row = table->rows[i];
    // The row's code is cut to 16 bits before comparing, so only its low half has to equal the
    // caller's code.
    if (row.itemId == itemId && static_cast<uint16_t>(row.code) == code) return &row;
  }
  return nullptr;
}

const ValueNameEntry* FindInValuesByName(const ValueNameTable* table, const char* symbol) {
  if (!table) return nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    if (SameSymbol(table->rows[i].symbol, symbol)) return &table->rows[i];
  }
  return nullptr;
}

// With a dialog, only that dialog's controls are searched. Without one, each dialog of the
// resolved set is searched in table order and the first match wins.
template <typename Match>
const ControlRecord* FindControl(const NameTables* tables, const DialogRecord* dialog, Match match) {
  if (dialog) {
    for (int i = 0; i < dialog->controlCount; ++i) {
      if (match(dialog->controls[i])) return &dialog->controls[i];
    }
    return nullptr;
  }
  const NameTables* t = Resolve(tables);
  for (uint16_t d = 0; d < t->dialogCount; ++d) {
    // The recursive call always passes a dialog, so it takes the first branch and recursion stops
    // at one level.
    const ControlRecord* found = FindControl(tables, &t->dialogs[d], match);
    if (found) return found;
  }
  return nullptr;
}

}  // namespace

const NameTables* GetTemplateNameTables() {
  // Built once, on the first call, from the item, value, resource-symbol and message tables and
  // the dialog template table; later calls return the same object.
  static const NameTables tables = [] {
    const DialogTemplateTable* dialogs = GetDialogTemplateTable();
    return NameTables{GetItemNameTable(), GetValueNameTable(), GetResourceSymbolTable(), GetMessageTable(),
                      dialogs->count, dialogs->rows};
  }();
  return &tables;
}

// Searches the template tables.
const ItemNameEntry* FindItemNameByKey(uint16_t nameKey) { return FindItemNameByKey(nullptr, nameKey); }

const ItemNameEntry* FindItemNameByKey(const NameTables* tables, uint16_t nameKey) {
  const ItemNameTable* table = Resolve(tables)->items;
  if (!table) return nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    if (table->rows[i].nameKey == nameKey) return &table->rows[i];
  }
  return nullptr;
}

const ItemNameEntry* FindItemNameByName(const NameTables* tables, const char* symbol) {
  const ItemNameTable* table = Resolve(tables)->items;
  // A missing item table or a null symbol finds nothing.
  if (!table || !symbol) return nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    if (SameSymbol(table->rows[i].symbol, symbol)) return &table->rows[i];
  }
  return nullptr;
}

const ValueNameEntry* FindValueName(const NameTables* tables, uint16_t itemId, uint16_t code) {
  const NameTables* t = Resolve(tables);
  const ValueNameEntry* row = FindInValues(t->values, itemId, code);
  // The value table is searched before the resource table, so a value row hides a resource row
  // with the same item and code.
  return row ? row : FindInValues(t->resources, itemId, code);
}

const ValueNameEntry* FindValueNameByName(const NameTables* tables, const char* symbol) {
  if (!symbol) return nullptr;
  const NameTables* t = Resolve(tables);
  const ValueNameEntry* row = FindInValuesByName(t->values, symbol);
  // Same order as FindValueName: a value row of that symbol wins over a resource row.
  return row ? row : FindInValuesByName(t->resources, symbol);
}

const DialogRecord* FindDialog(const NameTables* tables, uint16_t dialogId) {
  const NameTables* t = Resolve(tables);
  for (uint16_t d = 0; d < t->dialogCount; ++d) {
    // Returns the first dialog with that id; a later duplicate is never reached.
    if (t->dialogs[d].dialogId == dialogId) return &t->dialogs[d];
  }
  return nullptr;
}

const DialogRecord* FindDialogByName(const NameTables* tables, const char* symbol) {
  const NameTables* t = Resolve(tables);
  for (uint16_t d = 0; d < t->dialogCount; ++d) {
    if (SameSymbol(t->dialogs[d].symbol, symbol)) return &t->dialogs[d];
  }
  return nullptr;
}

// An index outside 0 to controlCount - 1, or a null dialog, gives null.
const ControlRecord* GetDialogControl(const DialogRecord* dialog, int index) {
  if (!dialog || index < 0 || index >= dialog->controlCount) return nullptr;
  return &dialog->controls[index];
}

const ControlRecord* FindControlByCtrlId(const NameTables* tables, const DialogRecord* dialog, uint16_t controlId) {
  return FindControl(tables, dialog, [&](const ControlRecord& c) { return c.controlId == controlId; });
}

const ControlRecord* FindControlByNameKey(const NameTables* tables, const DialogRecord* dialog, uint16_t nameKey) {
  return FindControl(tables, dialog, [&](const ControlRecord& c) { return c.nameKey == nameKey; });
}

const ControlRecord* FindControlByName(const NameTables* tables, const DialogRecord* dialog, const char* symbol) {
  // The symbol is first turned into a name key through the item table, so a control is found only
  // if its item has a named row; the first such row decides the key.
  const ItemNameEntry* row = FindItemNameByName(tables, symbol);
  if (!row) return nullptr;
  return FindControlByNameKey(tables, dialog, row->nameKey);
}

int GetMessageCount(const NameTables* tables) {
  const MessageTable* table = Resolve(tables)->messages;
  // No message table reads as zero messages.
  return table ? table->count : 0;
}

const MessageEntry* GetMessageEntry(const NameTables* tables, int index) {
  const MessageTable* table = Resolve(tables)->messages;
  // Same bounds rule as GetDialogControl: null outside 0 to count - 1.
  if (!table || index < 0 || index >= table->count) return nullptr;
  return &table->rows[index];
}

const MessageEntry* FindMessage(const NameTables* tables, uint16_t messageId) {
  const MessageTable* table = Resolve(tables)->messages;
  if (!table) return nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    // Linear search; the first row with the id wins.
    if (table->rows[i].messageId == messageId) return &table->rows[i];
  }
  return nullptr;
}

const MessageEntry* FindMessageByName(const NameTables* tables, const char* symbol) {
  const MessageTable* table = Resolve(tables)->messages;
  if (!table || !symbol) return nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    if (SameSymbol(table->rows[i].symbol, symbol)) return &table->rows[i];
  }
  return nullptr;
}

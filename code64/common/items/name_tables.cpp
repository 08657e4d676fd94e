// Lookups over the static name, message and dialog tables.
#include "items/name_tables.h"

#include <cstring>

#include "context/context.h"
#include "items/item_table.h"

namespace {

// A null table set stands for the template tables, so every lookup below that takes `tables` may
// be given null.
const NameTables* Resolve(const NameTables* tables) { return tables ? tables : GetTemplateNameTables(); }

// A null on either side never matches, not even another null, so rows without a symbol cannot be
// found by name.
bool SameSymbol(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Hashes the symbol's bytes one at a time, folding each into the running value with an XOR and
// then a multiply. The result only chooses a start slot; equality is always settled by comparing
// the symbols.
uint32_t HashSymbol(const char* text) {
  uint32_t hash = 2166136261u;
  for (const char* p = text; *p != 0; ++p) {
    hash ^= static_cast<uint8_t>(*p);
    hash *= 16777619u;
  }
  return hash;
}

// Mixes all 32 bits of a numeric key so that neighbouring ids, such as consecutive message ids,
// start their probes in scattered slots instead of a run of adjacent ones.
uint32_t HashKey(uint32_t key) {
  key ^= key >> 16;
  key *= 0x7FEB352Du;
  key ^= key >> 15;
  key *= 0x846CA68Bu;
  key ^= key >> 16;
  return key;
}

// An index of the rows of one of the static tables by a key: open
// addressing over row numbers plus 1 (0 is a free slot), built once over
// the rows in table order and keeping the first row of each key, so that
// a lookup answers what a scan from the first row answers. A table with
// more rows than half the slots is not indexed (lookups then scan).
template <uint32_t Slots>
class RowIndex {
  // With a power-of-two size, `& (Slots - 1)` works as the modulo, both for the start slot and for
  // wrapping the probe.
  static_assert((Slots & (Slots - 1)) == 0, "a power of two");

 public:
  // `hash(row)` gives a row's hash, `same(a, b)` whether two rows have the
  // same key; rows for which `indexed(row)` is false are left out.
  template <typename Hash, typename Same, typename Indexed>
  RowIndex(uint32_t count, Hash hash, Same same, Indexed indexed) {
    // Leaving at most half the slots filled keeps free slots, so every probe in Find ends. Row
    // numbers plus 1 also stay within 16 bits. Example: with 8192 slots, up to 4096 rows are
    // indexed, and a 4097-row table is left unready.
    if (count * 2 > Slots) return;
    for (uint32_t row = 0; row < count; ++row) {
      if (!indexed(row)) continue;
      uint32_t i = hash(row) & (Slots - 1);
      while (slots_[i] != 0 && !same(slots_[i] - 1u, row)) i = (i + 1) & (Slots - 1);
      // When the slot already holds a row with this key, that earlier row stays, so later
      // duplicates are never returned.
      if (slots_[i] == 0) slots_[i] = static_cast<uint16_t>(row + 1);
    }
    ready_ = true;
  }
  bool ready() const { return ready_; }
  // The first row of the key whose hash is `hash` and which `match` takes;
  // -1 when there is none.
  template <typename Match>
  int Find(uint32_t hash, Match match) const {
    // `match` must compare the key itself, because rows with other keys can lie on the same probe
    // chain. The walk ends at the first free slot, which means the key is absent.
    for (uint32_t i = hash & (Slots - 1);; i = (i + 1) & (Slots - 1)) {
      if (slots_[i] == 0) return -1;
      if (match(slots_[i] - 1u)) return slots_[i] - 1;
    }
  }

 private:
  // All slots start at 0 (free), and `ready_` stays false unless the build loop runs to its end.
  uint16_t slots_[Slots] = {};
  bool ready_ = false;
};

// Slots of the indexes: at least twice the rows of the generated tables.
constexpr uint32_t kItemSlots = 8192;
// The value-name and resource-symbol indexes take tables of up to 512 rows each; message and
// dialog indexes take up to 128 rows.
constexpr uint32_t kValueSlots = 1024;
constexpr uint32_t kSmallSlots = 256;

// Each index of the static tables is built at its first use (a function
// static: its construction runs once, other threads wait for it).
template <uint32_t Slots, typename Row>
RowIndex<Slots> SymbolIndexOf(const Row* rows, uint32_t count) {
  // Rows whose symbol is null are left out of a symbol index, so a name lookup can never land on
  // them.
  return RowIndex<Slots>(
      count, [&](uint32_t r) { return HashSymbol(rows[r].symbol); },
      [&](uint32_t a, uint32_t b) { return std::strcmp(rows[a].symbol, rows[b].symbol) == 0; },
      [&](uint32_t r) { return rows[r].symbol != nullptr; });
}

// A key index takes every row, and `key` gives the number compared, for example a message id or a
// packed item-and-code key.
template <uint32_t Slots, typename Row, typename Key>
RowIndex<Slots> KeyIndexOf(const Row* rows, uint32_t count, Key key) {
  return RowIndex<Slots>(
      count, [&](uint32_t r) { return HashKey(key(rows[r])); },
      [&](uint32_t a, uint32_t b) { return key(rows[a]) == key(rows[b]); }, [](uint32_t) { return true; });
}

// The item id goes in the high half and the code in the low half. Example: item 3 with code 5
// gives 0x00030005.
uint32_t ValueKey(uint16_t itemId, uint16_t code) { return (static_cast<uint32_t>(itemId) << 16) | code; }
// Only the low 16 bits of the row's code count, the same bits FindInValues compares.
uint32_t ValueKeyOf(const ValueNameEntry& row) { return ValueKey(row.itemId, static_cast<uint16_t>(row.code)); }

const RowIndex<kItemSlots>& ItemNameIndex() {
  // Built once, over the generated item-name table, at the first name lookup against that table.
  static const RowIndex<kItemSlots> index = SymbolIndexOf<kItemSlots>(GetItemNameTable()->rows, GetItemNameTable()->count);
  return index;
}
const RowIndex<kItemSlots>& ItemKeyIndex() {
  static const RowIndex<kItemSlots> index = KeyIndexOf<kItemSlots>(
      GetItemNameTable()->rows, GetItemNameTable()->count, [](const ItemNameEntry& row) { return row.nameKey; });
  return index;
}
const RowIndex<kValueSlots>& ValueNameIndex(bool resources) {
  // Both statics of this function are built on its first call, whichever of the two tables was
  // asked for.
  static const RowIndex<kValueSlots> values =
      SymbolIndexOf<kValueSlots>(GetValueNameTable()->rows, GetValueNameTable()->count);
  static const RowIndex<kValueSlots> symbols =
      SymbolIndexOf<kValueSlots>(GetResourceSymbolTable()->rows, GetResourceSymbolTable()->count);
  return resources ? symbols : values;
}
const RowIndex<kValueSlots>& ValueCodeIndex(bool resources) {
  static const RowIndex<kValueSlots> values =
      KeyIndexOf<kValueSlots>(GetValueNameTable()->rows, GetValueNameTable()->count, ValueKeyOf);
  static const RowIndex<kValueSlots> symbols =
      KeyIndexOf<kValueSlots>(GetResourceSymbolTable()->rows, GetResourceSymbolTable()->count, ValueKeyOf);
  return resources ? symbols : values;
}
const RowIndex<kSmallSlots>& MessageNameIndex() {
  static const RowIndex<kSmallSlots> index = SymbolIndexOf<kSmallSlots>(GetMessageTable()->rows, GetMessageTable()->count);
  return index;
}
const RowIndex<kSmallSlots>& MessageIdIndex() {
  static const RowIndex<kSmallSlots> index = KeyIndexOf<kSmallSlots>(
      GetMessageTable()->rows, GetMessageTable()->count, [](const MessageEntry& row) { return row.messageId; });
  return index;
}
const RowIndex<kSmallSlots>& DialogNameIndex() {
  static const RowIndex<kSmallSlots> index =
      SymbolIndexOf<kSmallSlots>(GetDialogTemplateTable()->rows, GetDialogTemplateTable()->count);
  return index;
}
const RowIndex<kSmallSlots>& DialogIdIndex() {
  static const RowIndex<kSmallSlots> index = KeyIndexOf<kSmallSlots>(
      GetDialogTemplateTable()->rows, GetDialogTemplateTable()->count, [](const DialogRecord& row) { return row.dialogId; });
  return index;
}

// The row of a static table through its index; `scan` answers for any
// other table (the tables of compiler tests) and for a table too large to
// index.
template <uint32_t Slots, typename Row, typename Match, typename Scan>
const Row* Indexed(const RowIndex<Slots>& index, const Row* rows, uint32_t hash, Match match, Scan scan) {
  // An unready index means the table was too large to index, so the answer comes from a scan,
  // which gives the same first matching row.
  if (!index.ready()) return scan();
  int row = index.Find(hash, [&](uint32_t r) { return match(rows[r]); });
  // Find returns -1 when nothing matches, so -1 turns into null here; a non-negative result is a
  // row of `rows`.
  return row < 0 ? nullptr : &rows[row];
}

// Linear scan in table order; the first row with the item id and the low 16 bits of the code wins.
const ValueNameEntry* FindInValues(const ValueNameTable* table, uint16_t itemId, uint16_t code) {
  if (!table) return nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    const ValueNameEntry& row = table->rows[i];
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

// The value-name or resource-symbol row of an id and code, or of a symbol.
const ValueNameEntry* FindValueRow(const ValueNameTable* table, bool resources, uint16_t itemId, uint16_t code) {
  if (!table) return nullptr;
  // Only the generated table of each kind has an index. Any other table, such as the one a context
  // carries, is scanned.
  const ValueNameTable* fixed = resources ? GetResourceSymbolTable() : GetValueNameTable();
  if (table != fixed) return FindInValues(table, itemId, code);
  uint32_t key = ValueKey(itemId, code);
  return Indexed(
      ValueCodeIndex(resources), table->rows, HashKey(key), [&](const ValueNameEntry& row) { return ValueKeyOf(row) == key; },
      [&] { return FindInValues(table, itemId, code); });
}

const ValueNameEntry* FindValueRowByName(const ValueNameTable* table, bool resources, const char* symbol) {
  if (!table) return nullptr;
  const ValueNameTable* fixed = resources ? GetResourceSymbolTable() : GetValueNameTable();
  if (table != fixed) return FindInValuesByName(table, symbol);
  return Indexed(
      ValueNameIndex(resources), table->rows, HashSymbol(symbol),
      [&](const ValueNameEntry& row) { return SameSymbol(row.symbol, symbol); },
      [&] { return FindInValuesByName(table, symbol); });
}

// With a dialog, only its controls are searched. With null, every dialog of the resolved tables is
// searched in order, and the first matching control of any dialog is returned.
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
    const ControlRecord* found = FindControl(tables, &t->dialogs[d], match);
    if (found) return found;
  }
  return nullptr;
}

}  // namespace

// Gathers the generated tables into one set, once. Its dialogs are kept as rows plus count rather
// than a table pointer.
const NameTables* GetTemplateNameTables() {
  static const NameTables tables = [] {
    const DialogTemplateTable* dialogs = GetDialogTemplateTable();
    return NameTables{GetItemNameTable(), GetValueNameTable(), GetResourceSymbolTable(), GetMessageTable(),
                      dialogs->count, dialogs->rows};
  }();
  return &tables;
}

// Uses the template tables.
const ItemNameEntry* FindItemNameByKey(uint16_t nameKey) { return FindItemNameByKey(nullptr, nameKey); }

const ItemNameEntry* FindItemNameByKey(const NameTables* tables, uint16_t nameKey) {
  const ItemNameTable* table = Resolve(tables)->items;
  if (!table) return nullptr;
  auto scan = [&]() -> const ItemNameEntry* {
    for (uint16_t i = 0; i < table->count; ++i) {
      if (table->rows[i].nameKey == nameKey) return &table->rows[i];
    }
    return nullptr;
  };
  // The index was built over the generated table's rows, so it only serves lookups against that
  // very table.
  if (table != GetItemNameTable()) return scan();
  return Indexed(
      ItemKeyIndex(), table->rows, HashKey(nameKey), [&](const ItemNameEntry& row) { return row.nameKey == nameKey; },
      scan);
}

const ItemNameEntry* FindItemNameByName(const NameTables* tables, const char* symbol) {
  const ItemNameTable* table = Resolve(tables)->items;
  if (!table || !symbol) return nullptr;
  auto scan = [&]() -> const ItemNameEntry* {
    for (uint16_t i = 0; i < table->count; ++i) {
      if (SameSymbol(table->rows[i].symbol, symbol)) return &table->rows[i];
    }
    return nullptr;
  };
  if (table != GetItemNameTable()) return scan();
  return Indexed(
      ItemNameIndex(), table->rows, HashSymbol(symbol),
      [&](const ItemNameEntry& row) { return SameSymbol(row.symbol, symbol); }, scan);
}

const ValueNameEntry* FindValueName(const NameTables* tables, uint16_t itemId, uint16_t code) {
  const NameTables* t = Resolve(tables);
  // The value-name table is tried first; the resource-symbol table answers only when it holds no
  // row for the id and code.
  const ValueNameEntry* row = FindValueRow(t->values, false, itemId, code);
  return row ? row : FindValueRow(t->resources, true, itemId, code);
}

const ValueNameEntry* FindValueNameByName(const NameTables* tables, const char* symbol) {
  if (!symbol) return nullptr;
  const NameTables* t = Resolve(tables);
  const ValueNameEntry* row = FindValueRowByName(t->values, false, symbol);
  return row ? row : FindValueRowByName(t->resources, true, symbol);
}

const DialogRecord* FindDialog(const NameTables* tables, uint16_t dialogId) {
  const NameTables* t = Resolve(tables);
  auto scan = [&]() -> const DialogRecord* {
    for (uint16_t d = 0; d < t->dialogCount; ++d) {
      if (t->dialogs[d].dialogId == dialogId) return &t->dialogs[d];
    }
    return nullptr;
  };
  const DialogTemplateTable* fixed = GetDialogTemplateTable();
  // NameTables holds the dialogs as rows and count, so both must equal the generated table's
  // before its index may be used.
  if (t->dialogs != fixed->rows || t->dialogCount != fixed->count) return scan();
  return Indexed(
      DialogIdIndex(), t->dialogs, HashKey(dialogId), [&](const DialogRecord& row) { return row.dialogId == dialogId; },
      scan);
}

const DialogRecord* FindDialogByName(const NameTables* tables, const char* symbol) {
  const NameTables* t = Resolve(tables);
  auto scan = [&]() -> const DialogRecord* {
    for (uint16_t d = 0; d < t->dialogCount; ++d) {
      if (SameSymbol(t->dialogs[d].symbol, symbol)) return &t->dialogs[d];
    }
    return nullptr;
  };
  const DialogTemplateTable* fixed = GetDialogTemplateTable();
  // A null symbol takes the scan, which finds nothing because SameSymbol rejects null.
  if (!symbol || t->dialogs != fixed->rows || t->dialogCount != fixed->count) return scan();
  return Indexed(
      DialogNameIndex(), t->dialogs, HashSymbol(symbol),
      [&](const DialogRecord& row) { return SameSymbol(row.symbol, symbol); }, scan);
}

const ControlRecord* GetDialogControl(const DialogRecord* dialog, int index) {
  // An index outside 0 to controlCount - 1 gives null rather than reading past the controls.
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
  // The symbol is first turned into a name key through the item-name table; a symbol with no
  // item-name row finds no control.
  const ItemNameEntry* row = FindItemNameByName(tables, symbol);
  if (!row) return nullptr;
  return FindControlByNameKey(tables, dialog, row->nameKey);
}

// A missing message table counts as 0 messages.
int GetMessageCount(const NameTables* tables) {
  const MessageTable* table = Resolve(tables)->messages;
  return table ? table->count : 0;
}

const MessageEntry* GetMessageEntry(const NameTables* tables, int index) {
  const MessageTable* table = Resolve(tables)->messages;
  if (!table || index < 0 || index >= table->count) return nullptr;
  return &table->rows[index];
}

const MessageEntry* FindMessage(const NameTables* tables, uint16_t messageId) {
  const MessageTable* table = Resolve(tables)->messages;
  if (!table) return nullptr;
  auto scan = [&]() -> const MessageEntry* {
    for (uint16_t i = 0; i < table->count; ++i) {
      if (table->rows[i].messageId == messageId) return &table->rows[i];
    }
    return nullptr;
  };
  if (table != GetMessageTable()) return scan();
  return Indexed(
      MessageIdIndex(), table->rows, HashKey(messageId),
      [&](const MessageEntry& row) { return row.messageId == messageId; }, scan);
}

const MessageEntry* FindMessageByName(const NameTables* tables, const char* symbol) {
  const MessageTable* table = Resolve(tables)->messages;
  if (!table || !symbol) return nullptr;
  auto scan = [&]() -> const MessageEntry* {
    for (uint16_t i = 0; i < table->count; ++i) {
      if (SameSymbol(table->rows[i].symbol, symbol)) return &table->rows[i];
    }
    return nullptr;
  };
  if (table != GetMessageTable()) return scan();
  return Indexed(
      MessageNameIndex(), table->rows, HashSymbol(symbol),
      [&](const MessageEntry& row) { return SameSymbol(row.symbol, symbol); }, scan);
}

NameTables GetContextNameTables(const SettingsContext* context) {
  // A null context gives a copy of the template set.
  if (context == nullptr) return *GetTemplateNameTables();
  // The context's own tables are used as they stand, so any of them may be null. The lookups above
  // then give null, and a missing dialog table leaves count 0 and no rows.
  NameTables tables = {context->itemNames, context->valueNames, context->resourceSymbols, context->messages, 0,
                       nullptr};
  if (context->dialogs != nullptr) {
    tables.dialogCount = context->dialogs->count;
    tables.dialogs = context->dialogs->rows;
  }
  return tables;
}

// The context owns its dialog table, so the records found in it may be
// handed out for writing.
DialogRecord* FindDialog(SettingsContext* context, uint16_t dialogId) {
  // Without its own dialog table a context finds nothing. These overloads never fall back to the
  // template dialogs, whose records are not the context's to write.
  if (context == nullptr || context->dialogs == nullptr) return nullptr;
  NameTables tables = GetContextNameTables(context);
  return const_cast<DialogRecord*>(FindDialog(&tables, dialogId));
}

ControlRecord* FindControlByCtrlId(SettingsContext* context, const DialogRecord* dialog, uint16_t controlId) {
  if (context == nullptr || context->dialogs == nullptr) return nullptr;
  NameTables tables = GetContextNameTables(context);
  return const_cast<ControlRecord*>(FindControlByCtrlId(&tables, dialog, controlId));
}

ControlRecord* FindControlByNameKey(SettingsContext* context, const DialogRecord* dialog, uint16_t nameKey) {
  if (context == nullptr || context->dialogs == nullptr) return nullptr;
  NameTables tables = GetContextNameTables(context);
  return const_cast<ControlRecord*>(FindControlByNameKey(&tables, dialog, nameKey));
}

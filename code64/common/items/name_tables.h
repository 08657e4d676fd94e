// Records of the static name, message and dialog tables through which the
// driver's data file names items, options, dialogs, controls and messages,
// and the lookups of this library over them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// A row of the item-name table.
struct ItemNameEntry {
  uint16_t itemId;  // 0 when the name belongs to no setting item
  uint16_t nameKey;
  uint32_t zero;
  const char* symbol;
};

// A row of the value-name table and of the resource-symbol table.
struct ValueNameEntry {
  uint16_t itemId;
  uint16_t nameKey;
  uint32_t code;
  uint32_t flag;
  uint32_t pad;
  const char* symbol;
  uint64_t value;
};

// A row of the message table.
struct MessageEntry {
  uint16_t messageId;
  uint16_t stringId;
  uint32_t zero;
  const char* symbol;
  uint64_t reserved;
};

// A control of a data-described dialog. The library reads the name key and
// the control id; the rest belongs to the interface DLL's dialog engine.
// The static rows come from the dialog source (data/resources/dialogs.src),
// which also gives the dialog templates of the UI resource modules.
struct ControlRecord {
  uint16_t nameKey = 0;
  uint16_t controlId = 0;
  uint16_t controlType = 0;
  uint16_t stringId = 0;   // the control's own text in its template (0: none)
  uint16_t messageId = 0;  // information text shown when a value is refused
  uint32_t flags = 0;
  const void* valueList = nullptr;
  // The context's live setting item of the name key: bound by the dialog
  // engine (null in the static rows).
  SettingItem* item = nullptr;
  void* windowProc = nullptr;
  HWND window = nullptr;
  uint32_t state = 0;
  void* extra = nullptr;
  // The description node the control shows: bound by the dialog engine,
  // and by the constraint DLL for the controls it attaches.
  const uint8_t* node = nullptr;
  // Whether an administrator lock can hold the control (0: never), and the
  // lock item that does when the description gives no lock condition.
  uint16_t lockable = 0;
  uint16_t lockItem = 0;
  // The control that stands for this one (0 until binding makes it the
  // control id), its help context id, hint string id and the string id
  // shown while an administrator lock holds it.
  uint16_t homeId = 0;
  uint16_t helpId = 0;
  uint16_t hintId = 0;
  uint16_t lockedMessageId = 0;
  // The control whose node a coupled scroll bar takes, and the kind of
  // option group the control refreshes.
  int16_t partnerId = 0;
  int16_t groupKind = 0;
  // The dialog engine's extra flags: bit 0, the control's information box
  // shows its locked message; others whether the control can show the lock
  // icon and a refill held back once. A second message word is dropped
  // together with the locked message.
  uint32_t extraFlags = 0;
  uint16_t lockedMessageNext = 0;
};

// A data-described dialog with its controls.
struct DialogRecord {
  uint16_t dialogId;
  uint16_t nameKey;
  uint16_t flags;
  const char* symbol;
  uint32_t helpId;
  ControlRecord* controls;
  uint16_t reserved;
  int16_t controlCount;
  HWND window;
  uint32_t state;
};

struct ItemNameTable {
  uint16_t count;
  const ItemNameEntry* rows;
};

struct ValueNameTable {
  uint16_t count;
  const ValueNameEntry* rows;
};

struct MessageTable {
  uint16_t count;
  const MessageEntry* rows;
};

// The template's dialog table points at constant records; a context owns a
// copy whose records and controls it may change.
struct DialogTable {
  uint16_t count;
  DialogRecord* rows;
};

struct DialogTemplateTable {
  uint16_t count;
  const DialogRecord* rows;
};

// First row of the static item-name table with the name key; null when
// there is none.
const ItemNameEntry* FindItemNameByKey(uint16_t nameKey);

// The five tables a lookup works on: the static template's, or a context's
// set whose dialog records are its own copy. Compiler tests pass small
// tables of their own.
struct NameTables {
  const ItemNameTable* items;
  const ValueNameTable* values;
  const ValueNameTable* resources;
  const MessageTable* messages;
  uint16_t dialogCount;
  const DialogRecord* dialogs;
};

// The static tables compiled into the library.
const NameTables* GetTemplateNameTables();

// Lookups: a linear scan from the first row, the first match wins; ids and
// keys compare as 16-bit values, symbols exactly. A null set means the
// template. Each returns a row of the set, or null when none matches.
const ItemNameEntry* FindItemNameByKey(const NameTables* tables, uint16_t nameKey);
const ItemNameEntry* FindItemNameByName(const NameTables* tables, const char* symbol);
// Row of the value-name table, else of the resource-symbol table, with the
// item id and the low 16 bits of its option code equal to code.
const ValueNameEntry* FindValueName(const NameTables* tables, uint16_t itemId, uint16_t code);
// Row of the value-name table, else of the resource-symbol table, with the
// symbol.
const ValueNameEntry* FindValueNameByName(const NameTables* tables, const char* symbol);
const DialogRecord* FindDialog(const NameTables* tables, uint16_t dialogId);
const DialogRecord* FindDialogByName(const NameTables* tables, const char* symbol);
// The control at index, null for a null dialog or an index not below its
// control count.
const ControlRecord* GetDialogControl(const DialogRecord* dialog, int index);
// First control with the control id (or name key) in the dialog, or with
// no dialog in every dialog of the set in table order.
const ControlRecord* FindControlByCtrlId(const NameTables* tables, const DialogRecord* dialog, uint16_t controlId);
const ControlRecord* FindControlByNameKey(const NameTables* tables, const DialogRecord* dialog, uint16_t nameKey);
// The control of the item-name row of symbol; null when the symbol is not
// in the item-name table.
const ControlRecord* FindControlByName(const NameTables* tables, const DialogRecord* dialog, const char* symbol);
int GetMessageCount(const NameTables* tables);
// The message row at index; null past the count.
const MessageEntry* GetMessageEntry(const NameTables* tables, int index);
const MessageEntry* FindMessage(const NameTables* tables, uint16_t messageId);
const MessageEntry* FindMessageByName(const NameTables* tables, const char* symbol);

// The context's set: the template's item, value and message tables with
// the context's own copy of the dialog table (no dialogs when it has none).
// A null context gives the template's set.
NameTables GetContextNameTables(const SettingsContext* context);
// Lookups in the context's own dialog table, whose records the context
// owns and may change (control state). Null when none matches, and for a
// null context or one without a dialog table.
DialogRecord* FindDialog(SettingsContext* context, uint16_t dialogId);
ControlRecord* FindControlByCtrlId(SettingsContext* context, const DialogRecord* dialog, uint16_t controlId);
ControlRecord* FindControlByNameKey(SettingsContext* context, const DialogRecord* dialog, uint16_t nameKey);
// A literal null names the template's set, as a null set does.
inline const DialogRecord* FindDialog(std::nullptr_t, uint16_t dialogId) {
  return FindDialog(static_cast<const NameTables*>(nullptr), dialogId);
}
inline const ControlRecord* FindControlByCtrlId(std::nullptr_t, const DialogRecord* dialog, uint16_t controlId) {
  return FindControlByCtrlId(static_cast<const NameTables*>(nullptr), dialog, controlId);
}
inline const ControlRecord* FindControlByNameKey(std::nullptr_t, const DialogRecord* dialog, uint16_t nameKey) {
  return FindControlByNameKey(static_cast<const NameTables*>(nullptr), dialog, nameKey);
}

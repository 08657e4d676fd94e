// The static item table compiled into the library (2042 rows with their
// option maps), and the records of item rows: template rows, the live rows
// each settings context owns, and the fields of the type word.
#pragma once

#include <cstdint>

#include "items/name_tables.h"
#include "win/types.h"

// One pair of an option map: a stored value and the option code the
// description and the dialogs speak in.
struct OptionMapEntry {
  uint32_t value;
  uint16_t code;
  // On the end entry of a first list: 1 when a second list follows it.
  uint16_t reserved;
};

// Option code that ends a list, and the code of a value with no option.
constexpr uint16_t kOptionListEnd = 0;
constexpr uint16_t kNoOption = 0xffff;

// A row of the static item table.
struct SettingItemTemplate {
  uint16_t id;
  uint16_t nameKey;
  uint32_t typeWord;
  uint32_t offset;
  uint32_t storageClass;
  const WCHAR* section;
  const WCHAR* key;
  const OptionMapEntry* optionMap;
  uint32_t special;
  uint32_t stateGroup;
  const WCHAR* keyName;
};

struct ItemTemplateTable {
  uint16_t count;
  const SettingItemTemplate* rows;
};

// The part of a live row that the open moves out of the template row.
struct SettingItemExtra {
  const OptionMapEntry* optionMap;
  const WCHAR* keyName;
};

// A live row of a context's item table.
struct SettingItem {
  uint16_t id;
  uint16_t nameKey;
  uint32_t typeWord;
  uint32_t offset;
  uint32_t storageClass;
  const WCHAR* section;
  const WCHAR* key;
  uint32_t special;
  uint32_t stateGroup;
  SettingItemExtra* extra;
  uint64_t notifyMask;
};

struct SettingItemTable {
  uint16_t count;
  SettingItem* rows;
  // The rows' SettingItemExtra records, one block for the table.
  SettingItemExtra* extras;
};

// Type word: data block in bits 30-31, value type in bits 24-29, byte size
// in bits 0-15.
constexpr uint32_t MakeTypeWord(uint32_t block, uint32_t valueType, uint32_t size) {
  return (block << 30) | (valueType << 24) | size;
}
constexpr uint32_t ItemBlock(uint32_t typeWord) { return typeWord >> 30; }
constexpr uint32_t ItemValueType(uint32_t typeWord) { return (typeWord >> 24) & 0x3f; }
constexpr uint32_t ItemSize(uint32_t typeWord) { return typeWord & 0xffff; }

// Value types.
constexpr uint32_t kTypeS8 = 1;
constexpr uint32_t kTypeS16 = 2;
constexpr uint32_t kTypeI32 = 3;
constexpr uint32_t kTypeU8 = 4;
constexpr uint32_t kTypeU16 = 5;
constexpr uint32_t kTypeU32 = 6;
constexpr uint32_t kTypePassword = 7;
constexpr uint32_t kTypeAnsiText = 10;
constexpr uint32_t kTypeWideText = 11;
constexpr uint32_t kTypeFirstBit = 16;  // 16 + n: bit n of the field
constexpr uint32_t kTypeLastBit = 47;

// Storage classes.
constexpr uint32_t kStorageDerived = 0;
constexpr uint32_t kStorageStored = 1;
constexpr uint32_t kStorageJob = 2;

// State and group word.
constexpr uint32_t kStateWriteMask = 0x3;
constexpr uint32_t kStateWritten = 0x1;
constexpr uint32_t kGroupPreset = 0x4;
constexpr uint32_t kGroupQuality = 0x10;
constexpr uint32_t kGroupStamp = 0x40;
constexpr uint32_t kTemplateStateMask = 0x3ff;

// Static tables of this module (generated data).

// The template item table: 2042 rows sorted by id, 1-1600 then 10001-10442.
const ItemTemplateTable* GetItemTemplateTable();

// The static name tables and the dialog table template (empty until the
// data file's names are generated).
const ItemNameTable* GetItemNameTable();
const ValueNameTable* GetValueNameTable();
const ValueNameTable* GetResourceSymbolTable();
const MessageTable* GetMessageTable();
const DialogTemplateTable* GetDialogTemplateTable();

// Constant value lists: the static allowed values of each setting item
// (the ground truth when the description is silent), the numbered lists of
// values and item ids that other modules use as filters, and the binding
// item list. Read-only and shared by every context and thread.
#pragma once

#include <cstdint>

struct SettingsContext;

// A row of the static value lists: the item and its allowed values in
// increasing order. The table ends with a row whose item id is 0.
struct StaticValueList {
  uint16_t itemId;
  uint32_t count;
  const int32_t* values;
};

// A row of the numbered lists; `unused` holds 65535 and is never read.
struct NamedValueList {
  uint16_t unused;
  uint32_t count;
  const int32_t* values;
};

// Rows of the numbered-list table, its end row included; lists 0 to 12
// are usable.
constexpr uint32_t kNamedValueListRows = 14;
constexpr uint32_t kUsableNamedValueLists = 13;

// Numbered lists by what they hold.
constexpr uint32_t kListDuplexGroup1 = 0;
constexpr uint32_t kListDuplexGroup2 = 1;
constexpr uint32_t kListFontItems = 2;
constexpr uint32_t kListSettingsFileExcluded = 3;
constexpr uint32_t kListPresetExcluded = 4;
constexpr uint32_t kListExtensionExcluded = 5;
constexpr uint32_t kListInputOptionItems = 6;
constexpr uint32_t kListOutputOptionItems = 7;
constexpr uint32_t kListTrayFieldItems = 8;
constexpr uint32_t kListDuplex18And19 = 9;
constexpr uint32_t kListDuplex21And22 = 10;
constexpr uint32_t kListDuplex17 = 11;
constexpr uint32_t kListDuplex20 = 12;

// The value of the binding item list that splits its two parts.
constexpr int32_t kBindingListSplit = 1027;

// Generated tables: the static value lists (273 rows and the end row) and
// the numbered lists (14 rows, the last all zero).
const StaticValueList* GetStaticValueLists();
const NamedValueList* GetNamedValueListTable();

// The static value-list row of the item (first row with that 16-bit id),
// or null when the item has none.
const StaticValueList* FindValueListOfItem(uint16_t itemId);
// 1 when the value is among the row's values (compared as 32-bit
// numbers); 0 when not or for a null row.
int IsValueInValueList(const StaticValueList* row, uint32_t value);
// 1 when the value is in the item's static list; 0 when not or when the
// item has no list.
int IsValueAllowedForItem(uint16_t itemId, uint32_t value);

// The numbered-list table; `count` (when given) receives 14, the rows
// including the end row.
const NamedValueList* GetNamedValueLists(uint32_t* count);
// List n for n from 0 to 12; null from 13 on.
const NamedValueList* GetValueListByIndex(uint32_t n);
// 1 when the value is in list n; 0 otherwise or for n from 13 on.
int IsValueInNamedList(uint32_t n, uint32_t value);

// The binding item list: item ids in two parts split by 1027, ended by 0.
// Empty in this library.
const int32_t* GetBindingItemList();

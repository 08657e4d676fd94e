// Lookups in the constant value lists and the binding item list.
#include "items/value_lists.h"

namespace {

// The binding item list holds only its end value in this library.
constexpr int32_t kBindingItems[] = {0};

// Entries are compared as uint32_t, so an entry of -1 matches the value 0xFFFFFFFF.
bool ListHolds(const int32_t* values, uint32_t count, uint32_t value) {
  for (uint32_t i = 0; i < count; ++i) {
    if (static_cast<uint32_t>(values[i]) == value) return true;
  }
  return false;
}

}  // namespace

const StaticValueList* FindValueListOfItem(uint16_t itemId) {
  // The scan stops at the row with item id 0 before comparing it, so looking up id 0 always
  // returns null.
  for (const StaticValueList* row = GetStaticValueLists(); row->itemId != 0; ++row) {
    if (row->itemId == itemId) return row;
  }
  return nullptr;
}

int IsValueInValueList(const StaticValueList* row, uint32_t value) {
  if (row == nullptr || row->values == nullptr) return 0;
  return ListHolds(row->values, row->count, value) ? 1 : 0;
}

int IsValueAllowedForItem(uint16_t itemId, uint32_t value) {
  return IsValueInValueList(FindValueListOfItem(itemId), value);
}

const NamedValueList* GetNamedValueLists(uint32_t* count) {
  // The count reported is kNamedValueListRows, while GetValueListByIndex accepts only indexes
  // below kUsableNamedValueLists.
  if (count != nullptr) *count = kNamedValueListRows;
  return GetNamedValueListTable();
}

const NamedValueList* GetValueListByIndex(uint32_t n) {
  if (n >= kUsableNamedValueLists) return nullptr;
  return &GetNamedValueListTable()[n];
}

int IsValueInNamedList(uint32_t n, uint32_t value) {
  const NamedValueList* list = GetValueListByIndex(n);
  // A null list or a list without values counts as not holding the value.
  if (list == nullptr || list->values == nullptr) return 0;
  return ListHolds(list->values, list->count, value) ? 1 : 0;
}

const int32_t* GetBindingItemList() { return kBindingItems; }

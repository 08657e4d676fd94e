// Putting a setting item back to the default of its description node.
#include "devmode/item_defaults.h"

#include "description/description_query.h"
#include "items/items.h"

namespace {

bool IsNumberType(uint32_t code) {
  return (code >= kTypeS8 && code <= kTypeU32) || (code >= kTypeFirstBit && code <= kTypeLastBit);
}

// The text types that the item functions store as texts.
bool IsTextType(uint32_t code) {
  return code == kTypePassword || code == 8 || code == kTypeAnsiText || code == kTypeWideText ||
         (code >= 13 && code <= 15);
}

}  // namespace

uint32_t ResetItemToDefault(SettingsContext* context, SettingItem* row) {
  if (context == nullptr || row == nullptr) return 0;
  ULONG_PTR value = static_cast<uint32_t>(GetItemDefault(row->id, context));
  uint32_t code = ItemValueType(row->typeWord);
  // A default is a number or, for a text, a string id: it must never reach
  // a field that the write would fill from an address.
  if (IsTextType(code)) return SetItemOptionOrText(context, row->id, value);
  if (!IsNumberType(code)) return 0;
  return SetItemOption(context, row, value);
}

// Device option table lookups, finisher codes, the finisher kind items and
// the default texts of xdmOther.
#include "rules/device_code_maps.h"

#include <algorithm>
#include <cstring>

#include "items/items.h"
#include "context/library_memory.h"
#include "items/item_ids.h"

namespace {

// Device codes that name a finisher in a device function answer.
constexpr uint32_t kFinisherCodes[] = {132, 133, 134, 142, 137, 138, 12, 145};

// The finisher kind item each finisher code selects while the base finisher
// item is set.
struct FinisherKind {
  uint32_t code;
  uint16_t itemId;
};
// Code 0, used when no finisher code was reported, selects the no-punch item. The finisher codes
// 133, 137, 138 and 145 have no row here, so they set no kind item.
constexpr FinisherKind kFinisherKinds[] = {
    {0, kItemFinisherNoPunch}, {132, kItemFinisherNa},   {12, kItemFinisherEu2},
    {142, kItemFinisherEu4},   {134, kItemFinisherNe4},
};

// Item 242 holds the driver type. Only type 1 lets SyncSeparatorFinisher write the kind items, and
// GetDefaultOtherText reads only its low byte.
constexpr uint16_t kDriverTypeItem = 242;
constexpr uint32_t kDriverTypeSeparator = 1;

constexpr char kOtherTextType0[] = "e7038d0007d02560";
constexpr char kOtherTextOther[] = "e7028d0007d02560";

}  // namespace

uint32_t LookupDeviceCode(int32_t code, const DeviceCodeMapEntry* map) {
  if (map == nullptr) return 0;
  // The scan stops at the first row whose value is 0, so the end row is recognised by its value
  // alone. When several rows share a code, the earliest one is returned.
  for (const DeviceCodeMapEntry* row = map; row->value != 0; ++row) {
    if (row->code == code) return row->value;
  }
  return 0;
}

const DeviceCodeMapEntry* GetTrayCodeMap(int n) {
  const DeviceCodeMapEntry* model = nullptr;
  const DeviceCodeMapEntry* general = nullptr;
  switch (n) {
    case 1: model = GetModelDeviceCodeMap1(), general = GetDeviceCodeMap1(); break;
    case 2: model = GetModelDeviceCodeMap2(), general = GetDeviceCodeMap2(); break;
    case 3: model = GetModelDeviceCodeMap3(), general = GetDeviceCodeMap3(); break;
    case 4: model = GetModelDeviceCodeMap4(), general = GetDeviceCodeMap4(); break;
    case 5: model = GetModelDeviceCodeMap5(), general = GetDeviceCodeMap5(); break;
    case 6: model = GetModelDeviceCodeMap6(), general = GetDeviceCodeMap6(); break;
    default: return nullptr;
  }
  // A model map whose first row is already the end row counts as empty, so the general map of the
  // same number is returned instead.
  return model != nullptr && model->value != 0 ? model : general;
}

const DeviceOptionEntry* GetOptionCodeTable(uint32_t /*modelCode*/) { return GetDeviceOptionTable(); }

int IsBidiOptionItem(uint32_t code) {
  for (uint32_t finisher : kFinisherCodes) {
    if (finisher == code) return 1;
  }
  return 0;
}

void SyncSeparatorFinisher(uint32_t code, SettingsContext* context) {
  if (context == nullptr) return;
  // For any driver type other than 1 the function returns before writing anything, so the base
  // item is also left unchanged.
  if (GetItemValue(context, kDriverTypeItem) != kDriverTypeSeparator) return;
  if (GetItemValue(context, kItemFinisherBase) != 0) {
    const FinisherKind* chosen = nullptr;
    // Each code appears in the table at most once, so at most one row matches. For example, code
    // 142 picks the EU 4-hole row, and the loop below writes 1 to that item and 0 to the other
    // four.
    for (const FinisherKind& kind : kFinisherKinds) {
      if (kind.code == code) chosen = &kind;
    }
    // A finisher code without a row, such as 133, changes no kind item, but the base item is still
    // cleared below.
    if (chosen != nullptr) {
      for (const FinisherKind& kind : kFinisherKinds) {
        SetItemValue(context, kind.itemId, &kind == chosen ? 1 : 0);
      }
    }
  }
  // This clear runs for driver type 1 in every case, whether or not the base item was set and
  // whether or not a kind matched.
  SetItemValue(context, kItemFinisherBase, 0);
}

void IgnoreBidiOption() {}

const char* GetDefaultOtherText(uint32_t driverType) {
  // Example: driver type 0x100 has low byte 0 and gets the type-0 text, while 0x101 gets the other
  // text.
  return (driverType & 0xff) == 0 ? kOtherTextType0 : kOtherTextOther;
}

void SetOtherTextByDriverType(SettingsContext* context) {
  if (context == nullptr) return;
  const char* text = GetDefaultOtherText(static_cast<uint32_t>(GetItemValue(context, kDriverTypeItem)));
  const SettingItem* row = FindItem(context, kItemOther);
  if (text == nullptr || row == nullptr) return;
  // The buffer has the field's own size. A text longer than size - 1 characters is cut to fit
  // rather than rejected.
  size_t size = ItemSize(row->typeWord);
  ScopedMem buffer(AllocZero(size));
  if (buffer.get() == nullptr) return;
  // The field keeps a terminator when the text is shorter than it.
  std::memcpy(buffer.get(), text, std::min(std::strlen(text), size - 1));
  // The item's value becomes the address of the buffer.
  SetItemValue(context, kItemOther, reinterpret_cast<ULONG_PTR>(buffer.get()));
}

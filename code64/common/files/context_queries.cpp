// Small queries on a context's items and feature modules.
#include "files/context_queries.h"

#include "items/items.h"
#include "modules/model_functions.h"
#include "modules/module_list.h"

namespace {

constexpr uint16_t kItemCustomFuncFirst = 1505;  // wdmCustomFunc0
constexpr uint16_t kItemCustomFuncLast = 1536;   // wdmCustomFunc31
constexpr uint32_t kModelFunction15 = 15;
constexpr uint32_t kNotifyHookFlag = 12;

}  // namespace

ULONG_PTR GetCustomFuncItemValue(SettingsContext* context, uint16_t id) {
  if (context == nullptr || id < kItemCustomFuncFirst || id > kItemCustomFuncLast) return 0;
  return GetItemValue(context, id);
}

int IsModelFunction15On(SettingsContext* /*context*/) { return HasModelFunction(kModelFunction15); }

uint32_t SetDeviceOptionItem(uint32_t /*kind*/, uint16_t item, ULONG_PTR value, SettingsContext* context) {
  if (context == nullptr) return 0;
  return SetItemValue(context, item, value);
}

uint32_t QueryHookFlag(SettingsContext* context) {
  uint32_t flag = 1;
  if (context != nullptr) BroadcastModuleNotify(context, kNotifyHookFlag, &flag);
  return flag;
}

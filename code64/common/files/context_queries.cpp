// Small queries on a context's items and feature modules.
#include "files/context_queries.h"

#include "context/context.h"
#include "description/description_query.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "modules/module_list.h"
#include "rules/condition_eval.h"
#include "system/printer_names.h"

namespace {

// Inclusive bounds of the ids that GetCustomFuncItemValue answers, 32 items in all.
constexpr uint16_t kItemCustomFuncFirst = 1505;  // wdmCustomFunc0
constexpr uint16_t kItemCustomFuncLast = 1536;   // wdmCustomFunc31
constexpr uint32_t kModelFunction15 = 15;
// Notification code that QueryHookFlag broadcasts to the modules, with a pointer to its flag word.
constexpr uint32_t kNotifyHookFlag = 12;

constexpr uint16_t kListTypePickOne = 1;
constexpr uint16_t kListTypePickMany = 2;

constexpr char16_t kModelsSection[] = u"Models";
// Buffer size given to ReadIniString for the model key: at most 32 characters plus the terminator.
constexpr uint32_t kModelKeyChars = 33;

}  // namespace

const uint8_t* GetItemNode(SettingsContext* context, uint16_t key) {
  // A null context gives null without any lookup.
  if (context == nullptr) return nullptr;
  return FindNodeByNameKey(key, context);
}

uint32_t IsItemIdConstrained(SettingsContext* context, uint16_t key) {
  if (key == 0) return 0;
  const uint8_t* node = GetItemNode(context, key);
  if (node == nullptr) return 0;
  return IsOptionDisabled(node, 0, context);
}

const uint8_t* GetNextOptionNode(const uint8_t* itemNode, const uint8_t* optionNode) {
  if (itemNode == nullptr || optionNode == nullptr) return nullptr;
  // Only the low byte of the raw UI type is compared, so modifier bits in the high byte do not
  // stop a PickOne or PickMany item from being walked.
  uint16_t kind = GetNodeRawUiType(itemNode) & 0xff;
  if (kind != kListTypePickOne && kind != kListTypePickMany) return nullptr;
  return GetNextOption(optionNode);
}

ULONG_PTR GetCustomFuncItemValue(SettingsContext* context, uint16_t id) {
  // An id outside 1505 to 1536 gives 0, which a caller cannot tell apart from a stored value of 0.
  if (context == nullptr || id < kItemCustomFuncFirst || id > kItemCustomFuncLast) return 0;
  return GetItemValue(context, id);
}

int IsModelFunction15On(SettingsContext* /*context*/) { return HasModelFunction(kModelFunction15); }

uint32_t SetDeviceOptionItem(uint32_t /*kind*/, uint16_t item, ULONG_PTR value, SettingsContext* context) {
  if (context == nullptr) return 0;
  return SetItemValue(context, item, value);
}

uint32_t QueryHookFlag(SettingsContext* context) {
  // The answer is a full record word; the chapter module writes all of it.
  uint64_t flag = 1;
  if (context != nullptr) BroadcastModuleNotify(context, kNotifyHookFlag, &flag);
  return static_cast<uint32_t>(flag);
}

WCHAR* ReadModelList(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  WCHAR* key = context->work->modelKey;
  // The key is cleared first, so every early return leaves the work area's model key empty.
  key[0] = 0;
  const WCHAR* driver = GetDriverName(context);
  const WCHAR* ini = GetDriverIniFilePath(context);
  // A missing or empty driver name, or an empty ini path, returns null before the ini file is
  // read.
  if (driver == nullptr || driver[0] == 0 || ini[0] == 0) return nullptr;
  // The empty default leaves the key empty when the driver has no entry, which turns into the null
  // result below.
  ReadIniString(kModelsSection, driver, u"", key, kModelKeyChars, ini);
  return key[0] != 0 ? key : nullptr;
}

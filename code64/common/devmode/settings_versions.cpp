// Settings versions and their conversion.
#include "devmode/settings_versions.h"

#include "context/context.h"
#include "context/model.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/name_tables.h"
#include "rules/rule_actions.h"

namespace {

constexpr uint32_t kVersionsPerMajor = 100;
// Majors up to this one are of an older generation of images.
constexpr uint32_t kLastOldMajor = 2;
constexpr char kConvertRulesSymbol[] = "XPD_ConvertDevmode";

uint32_t DriverPrivateVersion(const ModelRecord* model) { return ModelNumber(model, kModelPrivVersion); }

// Name key of the conversion rules: the key of their row in the context's
// item-name table when the description has a rule group under it; 0 when
// either is missing, since without the group no step could convert
// anything.
uint16_t ConvertRulesKey(const SettingsContext* context) {
  NameTables tables = {context->itemNames, nullptr, nullptr, nullptr, 0, nullptr};
  const ItemNameEntry* row = FindItemNameByName(&tables, kConvertRulesSymbol);
  if (row == nullptr || row->nameKey == 0) return 0;
  return FindRuleGroup(row->nameKey, context) != nullptr ? row->nameKey : 0;
}

}  // namespace

int CompareVersionNumbers(uint32_t a, uint32_t b) {
  uint32_t majorA = a / kVersionsPerMajor;
  uint32_t majorB = b / kVersionsPerMajor;
  if (majorA <= kLastOldMajor && majorB <= kLastOldMajor) return kVersionOtherMajor;
  if (majorA == majorB) return a % kVersionsPerMajor < b % kVersionsPerMajor ? kVersionOlderMinor : kVersionNotOlder;
  return majorA > majorB ? kVersionNotOlder : kVersionOtherMajor;
}

int CompareDevmodeVersion(const BYTE* image) {
  if (image == nullptr) return -1;
  return CompareVersionNumbers(GetDevmodePrivVersion(image), DriverPrivateVersion(GetModelRecord()));
}

int UpgradeDevmode(const BYTE* image, SettingsContext* context) {
  if (context == nullptr || CompareDevmodeVersion(image) != kVersionOlderMinor) return 0;
  int result = RunDevmodeConversion(GetDevmodePrivVersion(image), DriverPrivateVersion(GetModelRecord()), context);
  BYTE* own = GetSettingsImage(context);
  if (own != nullptr && !IsImagePlaceholder(own)) {
    const ModelRecord* model = context->model != nullptr ? context->model : GetModelRecord();
    StoreU32(own, kPrivVersionOffset, DriverPrivateVersion(model));
  }
  return result;
}

int RunDevmodeConversion(uint32_t from, uint32_t to, SettingsContext* context) {
  if (context == nullptr) return 0;
  uint16_t key = ConvertRulesKey(context);
  if (key == 0) return 0;
  // step > from stops a run that would wrap past the largest number.
  for (uint32_t step = from + 1; step > from && step <= to; ++step) {
    SetItemValue(context, kItemConvertVersion, step);
    ApplyRuleGroupActions(key, 0, context);
    if (GetItemValue(context, kItemConvertVersion) >= to || step == to) break;
  }
  return 1;
}

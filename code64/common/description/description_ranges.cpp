// Numeric ranges, maximum copies, custom paper limits and extents.
#include "description/description_ranges.h"

#include <algorithm>

#include "context/context.h"
#include "context/model.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/units.h"

namespace {

// Row of item 12 in the item table (0-based).
constexpr uint32_t kCopiesRow = 11;

int32_t ModelLimit(const SettingsContext* context, int field) {
  // A null context gives 0, so every custom limit and extent reads 0 without a context.
  return context != nullptr ? static_cast<int32_t>(ModelNumber(context->model, field)) : 0;
}

// A custom limit pair in 1/1200 inch held to whole 0.1 mm inside it: the
// minimum rounded up, the maximum rounded down.
void LimitsInTenthMm(int32_t rawMin, int32_t rawMax, int32_t* low, int32_t* high) {
  // Each limit is converted to 0.1 mm and back to check it. A minimum that comes back below the
  // raw value is raised by one step; for example, if raw 1000 became 211 and 211 converted back
  // below 1000, the minimum would be 212. A maximum that comes back above the raw value is lowered
  // by one step; the max > 0 test keeps the unsigned value from wrapping below zero.
  uint32_t min = DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(rawMin), kInternalDpi);
  if (static_cast<int32_t>(UserToDeviceUnits(kUnitTenthMm, min, kInternalDpi)) < rawMin) ++min;
  uint32_t max = DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(rawMax), kInternalDpi);
  if (static_cast<int32_t>(UserToDeviceUnits(kUnitTenthMm, max, kInternalDpi)) > rawMax && max > 0) --max;
  *low = static_cast<int32_t>(min);
  *high = static_cast<int32_t>(max);
}

// The range of one item of a pair when one of its outs is given: false
// when it is looked at and has none.
bool PairItemRange(SettingsContext* context, uint16_t id, const int32_t* minimumOut, const int32_t* maximumOut,
                   int32_t* minimum, int32_t* maximum) {
  // An item whose outs are both null is not read, so a pair can succeed while that item has no
  // node.
  if (minimumOut == nullptr && maximumOut == nullptr) return true;
  return GetNodeNumericRange(FindActiveItemNode(id, context), minimum, maximum) == 1;
}

int GetPairRange(SettingsContext* context, uint16_t first, uint16_t second, int32_t* minimum1, int32_t* maximum1,
                 int32_t* minimum2, int32_t* maximum2) {
  if (minimum1 == nullptr && maximum1 == nullptr && minimum2 == nullptr && maximum2 == nullptr) return 0;
  // Results are gathered locally, so no out is written unless every looked-at item has a range.
  int32_t range[4] = {};
  if (!PairItemRange(context, first, minimum1, maximum1, &range[0], &range[1]) ||
      !PairItemRange(context, second, minimum2, maximum2, &range[2], &range[3])) {
    return 0;
  }
  if (minimum1 != nullptr) *minimum1 = range[0];
  if (maximum1 != nullptr) *maximum1 = range[1];
  if (minimum2 != nullptr) *minimum2 = range[2];
  if (maximum2 != nullptr) *maximum2 = range[3];
  return 1;
}

}  // namespace

int GetNodeNumericRange(const uint8_t* node, int32_t* minimum, int32_t* maximum) {
  // BaseType drops the modifier bits, so a "Numeric" node with modifiers still yields its range.
  if (node == nullptr || BaseType(GetNodeRawUiType(node)) != kUiNumeric) return 0;
  const uint8_t* record = GetNodeOptions(node);
  if (record == nullptr) return 0;
  if (minimum != nullptr) *minimum = LoadI32(record, kNumMinimum);
  if (maximum != nullptr) *maximum = LoadI32(record, kNumMaximum);
  return 1;
}

int GetCustomPaperLimitsRaw(SettingsContext* context, int32_t* minimum, int32_t* maximum) {
  // All four limits are written or none. `minimum` and `maximum` are two-element arrays of {width,
  // length}.
  if (context == nullptr || minimum == nullptr || maximum == nullptr) return 0;
  minimum[0] = GetMinCustomWidth(context);
  minimum[1] = GetMinCustomLength(context);
  maximum[0] = GetMaxCustomWidth(context);
  maximum[1] = GetMaxCustomLength(context);
  return 1;
}

int32_t GetMinCustomWidth(SettingsContext* context) { return ModelLimit(context, kModelMinCustomWidth); }
int32_t GetMaxCustomWidth(SettingsContext* context) { return ModelLimit(context, kModelMaxCustomWidth); }
int32_t GetMinCustomLength(SettingsContext* context) { return ModelLimit(context, kModelMinCustomLength); }
int32_t GetMaxCustomLength(SettingsContext* context) { return ModelLimit(context, kModelMaxCustomLength); }

int ComputePaperExtentLong(SettingsContext* context, int32_t* extent, int flag) {
  if (context == nullptr || extent == nullptr) return 0;
  int32_t minWidth = GetMinCustomWidth(context);
  int32_t maxWidth = GetMaxCustomWidth(context);
  int32_t minLength = GetMinCustomLength(context);
  int32_t maxLength = GetMaxCustomLength(context);
  uint32_t width = static_cast<uint32_t>(flag != 0 ? maxWidth : minWidth);
  uint32_t length = static_cast<uint32_t>(flag != 0 ? maxLength : minLength);
  int32_t w = static_cast<int32_t>(DeviceToUserUnits(kUnitTenthMm, width, kInternalDpi));
  int32_t l = static_cast<int32_t>(DeviceToUserUnits(kUnitTenthMm, length, kInternalDpi));
  // The limits of items 937 and 938 are taken in 0.1 mm, the unit of the
  // extents, so metric and inch users get the same answer.
  int32_t low = 0;
  int32_t high = 0;
  LimitsInTenthMm(minWidth, maxWidth, &low, &high);
  // std::max keeps std::clamp's lower bound from exceeding its upper one. That case arises when
  // the minimum, rounded up, passes the maximum, rounded down, for limits closer together than one
  // 0.1 mm step.
  extent[0] = std::clamp(w, low, std::max(low, high));
  LimitsInTenthMm(minLength, maxLength, &low, &high);
  extent[1] = std::clamp(l, low, std::max(low, high));
  return 1;
}

int32_t GetMaxCopies(SettingsContext* context) {
  int32_t maximum = 0;
  // The copies node is found by its row in the item table, not by its id. The model's value is
  // used when that node is missing, not "Numeric" or has no value record.
  if (GetNodeNumericRange(FindActiveItemNodeByRow(context, kCopiesRow), nullptr, &maximum) == 1) return maximum;
  return ModelLimit(context, kModelMaxCopies);
}

int GetItemRange(SettingsContext* context, uint16_t id, int32_t* minimum, int32_t* maximum) {
  // With no outs the node is not looked up at all.
  if (minimum == nullptr && maximum == nullptr) return 0;
  return GetNodeNumericRange(FindActiveItemNode(id, context), minimum, maximum);
}

int GetScaleRange(SettingsContext* context, int16_t* minimum, int16_t* maximum) {
  if (minimum == nullptr && maximum == nullptr) return 0;
  int32_t low[2] = {};
  int32_t high[2] = {};
  // Both items must have ranges before anything is written. Index 0 holds item 89 and index 1 item
  // 90.
  if (GetNodeNumericRange(FindActiveItemNode(kItemScaleH, context), &low[0], &high[0]) != 1 ||
      GetNodeNumericRange(FindActiveItemNode(kItemScaleV, context), &low[1], &high[1]) != 1) {
    return 0;
  }
  for (int i = 0; i < 2; ++i) {
    // The 32-bit range values are narrowed to 16 bits here.
    if (minimum != nullptr) minimum[i] = static_cast<int16_t>(low[i]);
    if (maximum != nullptr) maximum[i] = static_cast<int16_t>(high[i]);
  }
  return 1;
}

int GetBindingMarginRange(SettingsContext* context, int32_t* minimum1, int32_t* maximum1, int32_t* minimum2,
                          int32_t* maximum2) {
  // The odd-page margin item comes first and the even-page item second.
  return GetPairRange(context, kItemMarginOdd, kItemMarginEven, minimum1, maximum1, minimum2, maximum2);
}

int GetShiftMarginRange(SettingsContext* context, int32_t* minimum1, int32_t* maximum1, int32_t* minimum2,
                        int32_t* maximum2) {
  return GetPairRange(context, kItemShiftMarginX, kItemShiftMarginY, minimum1, maximum1, minimum2, maximum2);
}

int GetCreepMarginRange(SettingsContext* context, int32_t* minimum1, int32_t* maximum1, int32_t* minimum2,
                        int32_t* maximum2) {
  return GetPairRange(context, kItemCreepMarginInside, kItemCreepMarginOutside, minimum1, maximum1, minimum2,
                      maximum2);
}

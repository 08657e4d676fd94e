// Unit conversions. Products are formed in 64 bits from the split
// c x (a / b) + c x (a mod b) / b, so no step can overflow; the results
// are cut to 32 bits as the callers store them.
#include "items/units.h"

#include "context/context.h"
#include "items/items.h"
#include "context/model.h"
#include "items/name_tables.h"
#include "items/item_ids.h"

namespace {

constexpr uint32_t kTenthMmPerInch = 254;

// a x c / b without overflow; b is not 0.
uint64_t SplitMulDiv(uint64_t a, uint64_t b, uint64_t c) { return c * (a / b) + c * (a % b) / b; }

int64_t SignedSplitMulDiv(int64_t a, int64_t b, int64_t c) { return c * (a / b) + c * (a % b) / b; }

// Device value in 1/1200 inch to user units by the unit flag.
uint32_t DotsToUser(uint32_t unitFlag, uint32_t dots) {
  return (unitFlag & kUnitTenthMm) ? DotsToTenthMmUnsigned(dots, kInternalDpi)
                                   : DotsToHundredthInch(dots, kInternalDpi);
}

// User value to 1/1200 inch by the unit flag, truncated, not cut to 32
// bits (210.0 mm is 9921.26, so 9921).
uint64_t UserToDots64(uint32_t unitFlag, uint32_t user) {
  if (unitFlag & kUnitTenthMm) return SplitMulDiv(user, kTenthMmPerInch, kInternalDpi);
  return static_cast<uint64_t>(user) * (kInternalDpi / 100);
}

bool HasUnitBit(uint32_t unitFlag) { return (unitFlag & (kUnitTenthMm | kUnitHundredthInch)) != 0; }

uint32_t UserUnitFlag(const SettingsContext* context) {
  return IsMetricUnits(context) ? kUnitTenthMm : kUnitHundredthInch;
}

}  // namespace

void RangeToUserUnits(SettingsContext* context, int32_t rawMin, int32_t rawMax, int32_t* minimum,
                      int32_t* maximum) {
  int32_t high = GetItemInUserUnits(context, 0, rawMax);
  if (SetItemFromUserUnits(context, 0, high) > rawMax) --high;
  int32_t low = GetItemInUserUnits(context, 0, rawMin);
  if (SetItemFromUserUnits(context, 0, low) < rawMin) ++low;
  *minimum = low;
  *maximum = high;
}

uint32_t DotsToTenthMmUnsigned(uint32_t a, uint32_t dpi) {
  if (dpi == 0) return 0;
  return static_cast<uint32_t>(SplitMulDiv(a, dpi, kTenthMmPerInch));
}

int32_t DotsToTenthMm(int32_t a, int32_t dpi) {
  if (dpi == 0) return 0;
  return static_cast<int32_t>(SignedSplitMulDiv(a, dpi, kTenthMmPerInch));
}

uint32_t TenthMmToDotsUnsigned(uint32_t a, uint32_t dpi) {
  return static_cast<uint32_t>(SplitMulDiv(a, kTenthMmPerInch, dpi));
}

int32_t TenthMmToDots(int32_t a, int32_t dpi) {
  return static_cast<int32_t>(SignedSplitMulDiv(a, kTenthMmPerInch, dpi));
}

uint32_t DotsToHundredthInch(uint32_t a, uint32_t dpi) {
  uint32_t perHundredth = dpi / 100;
  if (perHundredth == 0) return 0;
  return a / perHundredth;
}

uint32_t HundredthInchToDots(uint32_t a, uint32_t dpi) { return a * (dpi / 100); }

uint32_t MulDivUnsigned(uint32_t a, uint32_t b, uint32_t c) {
  if (b == 0 || c == 0) return 0;
  return static_cast<uint32_t>(SplitMulDiv(a, b, c));
}

int32_t MulDivOrMinusOne(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  return static_cast<int32_t>(static_cast<int64_t>(a) * b / c);
}

uint32_t UserToDeviceUnits(uint32_t unitFlag, uint32_t value, uint32_t dpi) {
  if (!HasUnitBit(unitFlag)) return 0;
  uint32_t flag = (unitFlag & kUnitTenthMm) ? kUnitTenthMm : kUnitHundredthInch;
  // The largest even 1/1200 inch (a whole dot at 600 dpi) that does not
  // convert back above the value: 210.0 mm is 9921.26, so 9920.
  auto n = static_cast<uint32_t>(UserToDots64(flag, value));
  while (n > 0 && (DotsToUser(flag, n) > value || (n & 1u) != 0)) --n;
  return MulDivUnsigned(n, kInternalDpi, dpi);
}

uint32_t DeviceToUserUnits(uint32_t unitFlag, uint32_t value, uint32_t dpi) {
  if (!HasUnitBit(unitFlag)) return 0;
  uint32_t flag = (unitFlag & kUnitTenthMm) ? kUnitTenthMm : kUnitHundredthInch;
  uint32_t dots = MulDivUnsigned(value, dpi, kInternalDpi);
  uint32_t user = DotsToUser(flag, dots);
  // Each user unit is several device units, so this ends within a step or
  // two of the start.
  while (user < 0xFFFFFFFFu) {
    if (UserToDots64(flag, user) >= dots) return user;
    ++user;
  }
  return user;
}

int32_t HoldLengthInShownRange(SettingsContext* context, int32_t value, int32_t minimum, int32_t maximum) {
  if (minimum > maximum) return value;
  int32_t shown = GetItemInUserUnits(context, 0, value);
  if (shown < minimum) return SetItemFromUserUnits(context, 0, minimum);
  if (shown > maximum) return SetItemFromUserUnits(context, 0, maximum);
  if (IsMetricUnits(context)) return value;
  // 0.01 inch is twelve 1/1200 inch: a length up to eleven below the
  // minimum's value still shows as the minimum, and the range shown does
  // not hold it.
  int32_t low = SetItemFromUserUnits(context, 0, minimum);
  int32_t high = SetItemFromUserUnits(context, 0, maximum);
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int IsMetricUnits(const SettingsContext* context) { return GetItemValue(context, kItemDspUnit) == 0 ? 1 : 0; }

int32_t GetItemInUserUnits(SettingsContext* context, uint16_t id, int32_t value) {
  int32_t raw = id != 0 ? static_cast<int32_t>(GetOptionById(context, id)) : value;
  uint32_t magnitude = raw < 0 ? 0u - static_cast<uint32_t>(raw) : static_cast<uint32_t>(raw);
  uint32_t user = DeviceToUserUnits(UserUnitFlag(context), magnitude, kInternalDpi);
  return raw < 0 ? -static_cast<int32_t>(user) : static_cast<int32_t>(user);
}

int32_t SetItemFromUserUnits(SettingsContext* context, uint16_t id, int32_t value) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  uint32_t dots = UserToDeviceUnits(UserUnitFlag(context), magnitude, kInternalDpi);
  int32_t result = value < 0 ? -static_cast<int32_t>(dots) : static_cast<int32_t>(dots);
  if (id != 0) SetOptionById(context, id, static_cast<ULONG_PTR>(static_cast<uint32_t>(result)));
  return result;
}

int GetCustomPaperLimits(SettingsContext* context, uint16_t id, int32_t* minimum, int32_t* maximum) {
  if (context == nullptr || minimum == nullptr || maximum == nullptr) return 0;
  int minField;
  int maxField;
  if (id == kItemFreeSizeWidth) {
    minField = kModelMinCustomWidth;
    maxField = kModelMaxCustomWidth;
  } else if (id == kItemFreeSizeLength) {
    minField = kModelMinCustomLength;
    maxField = kModelMaxCustomLength;
  } else {
    return 0;
  }
  RangeToUserUnits(context, static_cast<int32_t>(ModelNumber(context->model, minField)),
                   static_cast<int32_t>(ModelNumber(context->model, maxField)), minimum, maximum);
  return 1;
}

// Lengths between the internal unit (1/1200 inch, or any device unit of a
// given resolution) and the user's units (0.1 mm or 0.01 inch), computed
// so that 32-bit values never overflow on the way.
#pragma once

#include <cstdint>

struct SettingsContext;

// Unit flags of the user-unit conversions; bit 0 wins when both are set.
constexpr uint32_t kUnitTenthMm = 0x1;
constexpr uint32_t kUnitHundredthInch = 0x2;

// The internal resolution: lengths in items are held in 1/1200 inch.
constexpr uint32_t kInternalDpi = 1200;

// a x 254 / dpi (device units to 0.1 mm); 0 when dpi is 0.
uint32_t DotsToTenthMmUnsigned(uint32_t a, uint32_t dpi);
int32_t DotsToTenthMm(int32_t a, int32_t dpi);
// a x dpi / 254 (0.1 mm to device units).
uint32_t TenthMmToDotsUnsigned(uint32_t a, uint32_t dpi);
int32_t TenthMmToDots(int32_t a, int32_t dpi);
// a / (dpi / 100) (device units to 0.01 inch); 0 when dpi / 100 is 0.
uint32_t DotsToHundredthInch(uint32_t a, uint32_t dpi);
// a x (dpi / 100) (0.01 inch to device units).
uint32_t HundredthInchToDots(uint32_t a, uint32_t dpi);
// a x c / b; 0 when b or c is 0.
uint32_t MulDivUnsigned(uint32_t a, uint32_t b, uint32_t c);
// a x b / c in signed arithmetic; -1 when c is 0.
int32_t MulDivOrMinusOne(int32_t a, int32_t b, int32_t c);

// A user value to device units of resolution dpi: the largest even number
// of 1/1200 inch that does not convert back above the value, scaled to
// dpi. 0 for a unit flag without bit 0 or 1.
uint32_t UserToDeviceUnits(uint32_t unitFlag, uint32_t value, uint32_t dpi);
// A device value of resolution dpi to user units: the smallest user value
// whose conversion back reaches it. 0 for a unit flag without bit 0 or 1.
uint32_t DeviceToUserUnits(uint32_t unitFlag, uint32_t value, uint32_t dpi);

// A range in 1/1200 inch to user units, rounded inwards: the maximum down
// and the minimum up to whole user units inside the range.
void RangeToUserUnits(SettingsContext* context, int32_t rawMin, int32_t rawMax, int32_t* minimum,
                      int32_t* maximum);
// A length (1/1200 inch) held to a range shown in whole user units: one
// that shows below `minimum` or above `maximum` becomes that bound as
// typing it stores it (SetItemFromUserUnits). In inches a length is also
// held when it lies below the minimum's or above the maximum's own value
// though it shows as that bound (a length shows rounded up to 0.01 inch),
// so the length kept is never one the range shown leaves out. In 0.1 mm a
// length that shows as the bound is kept as it is. Returns the length held.
int32_t HoldLengthInShownRange(SettingsContext* context, int32_t value, int32_t minimum, int32_t maximum);
// 1 when the user works in 0.1 mm (item 171 is 0), else 0.
int IsMetricUnits(const SettingsContext* context);
// The item's option value (or `value` when id is 0), in 1/1200 inch, in
// the user's units; the sign is kept.
int32_t GetItemInUserUnits(SettingsContext* context, uint16_t id, int32_t value);
// A value in the user's units converted to 1/1200 inch (sign kept); stored
// with SetOptionById when id is not 0. Returns the converted value.
int32_t SetItemFromUserUnits(SettingsContext* context, uint16_t id, int32_t value);
// The model's custom paper limits of item 937 (width) or 938 (length) in
// user units, rounded inwards: 1; 0 for other items or null outs.
int GetCustomPaperLimits(SettingsContext* context, uint16_t id, int32_t* minimum, int32_t* maximum);

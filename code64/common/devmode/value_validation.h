// Judging a value of a setting item against the compiled description: is
// it one of the item's options, is that option disabled by the item's
// rules, is a number in range; the validity answers of the library and the
// repairs that put a valid value back.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// Answers of CheckItemValue.
constexpr int kCheckRefused = 0;
constexpr int kCheckAllowed = 1;
constexpr int kCheckOptionDisabled = 4;
constexpr int kCheckSecondCondition = 5;

// Answers of the validity functions.
constexpr int kValueInvalid = 0;
constexpr int kValueValid = 1;
constexpr int kValueNoNameKey = 2;
constexpr int kValueNoNode = 3;

// Request flags (ContextWorkArea::applyFlags) that steer the repairs.
constexpr uint32_t kRequestKeepDisabledValue = 0x80000;
constexpr uint32_t kRequestClampScale = 0x40000000;

// The check of value V for item `id` against `node` (its UI type without
// the modifier bits): 0 refused, 1 allowed, 4 the option is disabled, 5
// allowed and the option's second condition holds. List types map V
// through the row's option map first and then apply the per-item rules
// (the N-up rule for item 92, which may write items 91 and 92; the linked
// switches of 94, 120, 121, 511 and 522; 200-215 for 133 and 982-984);
// item 179 with 160 and item 134 with 255 are always allowed.
int CheckItemValue(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context, const uint8_t* node);
// CheckItemValue without the two always-allowed values.
int CheckItemValueAsDescribed(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context,
                              const uint8_t* node);
// The table's check (GetLibraryOps) with the item's active node.
int CheckItemValueById(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context);

// 1 valid, 0 not, 2 no item row or no name key, 3 no active node or a
// "TypeUnknown" node; writes nothing but the N-up rule's items.
int IsItemValueValid(uint16_t id, ULONG_PTR value, SettingsContext* context);
// As IsItemValueValid, but a refused value is repaired and the answer is
// 1: the preset item turns option codes into preset numbers and writes
// option code 0 only for a number it cannot keep; any other item keeps a
// disabled option under request flag 0x80000, a custom paper size (items
// 340, 341, 344, 345) just outside its range that reads as the bound's own
// tenth of a millimetre is held to the bound, the scales (items 89 and 90)
// are clamped under 0x40000000, any other value is reset to its default.
int ValidateItemValue(uint16_t id, ULONG_PTR value, SettingsContext* context);
// As IsItemValueValid from the range check alone.
int IsNumericValueValid(uint16_t id, ULONG_PTR value, SettingsContext* context);
// 1 unless the node is "Numeric" and the value lies outside its range
// (signed, ends included); 0 for a "Numeric" node without value record.
int CheckNumericItemValue(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context,
                          const uint8_t* node);

// 1, 0, 2 or 3 as IsItemValueValid, from CheckSelectableValue.
int IsValueSelectable(uint16_t id, ULONG_PTR value, SettingsContext* context);
// As IsValueSelectable; a value that cannot be chosen is judged by the
// option map for a mapped "PickOne" or "PickMany" item (1 when the map
// holds it, 0 when not, nothing written), else repaired as by
// ValidateItemValue without its flags, with the answer 1.
int ValidateSelectableValue(uint16_t id, ULONG_PTR value, SettingsContext* context);
// 1 when the value can be chosen now on the item's active node: the type
// rules of CheckItemValue without the per-item rules, the second condition
// and the two always-allowed values; else 0.
int CheckSelectableValue(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context);

// 1 for 0 and 1.
int IsBooleanValue(ULONG_PTR value);
// 1 when the node has a value record whose range (signed, ends included)
// holds the value.
int IsInNumericRange(const uint8_t* node, ULONG_PTR value);
// Items 89 and 90 with a "Numeric" node are clamped into its range (a
// value already inside is reset); any other item is reset to its default.
void ClampScaleOrReset(SettingsContext* context, SettingItem* row, uint16_t id, ULONG_PTR value);

// The N-up post kind of an N-up type (1 for 1-3, 2, 3, 4, 9 for
// 32769-32771, 10 for 161-164, 11 for 129-130, else 0); also written to
// `kind` when given.
uint32_t GetNupPostKindOfType(uint32_t type, uint32_t* kind);

// Rules for the public DEVMODE fields and the small paper, stamp and macro
// questions.
#include "devmode/field_rules.h"

#include "devmode/value_validation.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/value_lists.h"

namespace {

// A field held as a signed 16-bit number.
int32_t Short(ULONG_PTR value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }
// A field held as a 32-bit number.
int32_t Long(ULONG_PTR value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
// The value as the item functions pass it: sign-extended to 32 bits.
ULONG_PTR AsItemValue(int32_t value) { return static_cast<uint32_t>(value); }

// Both bounds are inclusive.
bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The value reaches the item's static list as its 32-bit pattern, so -2 is looked up as
// 0xFFFFFFFE.
bool InList(uint16_t id, int32_t v) { return IsValueAllowedForItem(id, static_cast<uint32_t>(v)) != 0; }

// The description's answer, or the fixed rule when it cannot answer.
int AskedOrBuiltIn(int answer, int builtIn) {
  // Only the two cannot-answer results fall through to the fixed rule; any other answer but valid
  // gives 0 even where the fixed rule would accept, such as a refused 2 for orientation.
  if (answer == kValueNoNameKey || answer == kValueNoNode) return builtIn;
  return answer == kValueValid ? 1 : 0;
}

}  // namespace

int IsDefaultSourceValid(ULONG_PTR value, SettingsContext* context) {
  // Only the low 16 bits count, sign-extended: 0x1FFFF becomes -1 and is asked as 0xFFFFFFFF,
  // while the fixed rule gets the raw value and narrows it itself.
  int32_t v = Short(value);
  return AskedOrBuiltIn(IsValueSelectable(kItemSelectedTray, AsItemValue(v), context),
                        IsDefaultSourceBuiltIn(value, context));
}

int IsOrientationValid(ULONG_PTR value, SettingsContext* context) {
  int32_t v = Short(value);
  return AskedOrBuiltIn(ValidateSelectableValue(kItemOrientation, AsItemValue(v), context),
                        IsOrientationBuiltIn(value, context));
}

int IsPaperSizeValid(ULONG_PTR value, SettingsContext* context) {
  // There is no fallback: when the description has no key or no node for item 8, the size is
  // refused.
  return IsValueSelectable(kItemPaperSize, AsItemValue(Short(value)), context) == kValueValid ? 1 : 0;
}

int IsPrintQualityValid(ULONG_PTR value, SettingsContext* context) {
  return AskedOrBuiltIn(IsValueSelectable(kItemPrintQuality, AsItemValue(Short(value)), context),
                        IsPrintQualityBuiltIn(value, context));
}

int IsDmDuplexValid(ULONG_PTR value, SettingsContext* context) {
  return AskedOrBuiltIn(IsValueSelectable(kItemDuplex, AsItemValue(Short(value)), context),
                        IsDuplexBuiltIn(value, context));
}

int IsColorValid(ULONG_PTR value, SettingsContext* context) {
  // The fallback is the orientation rule, so without a description answer only 1 and 2 pass.
  return AskedOrBuiltIn(IsValueSelectable(kItemColor, AsItemValue(Short(value)), context),
                        IsOrientationBuiltIn(value, context));
}

int IsTTOptionValid(ULONG_PTR value, SettingsContext* context) {
  return AskedOrBuiltIn(IsValueSelectable(kItemTTOption, AsItemValue(Short(value)), context),
                        IsTTOptionBuiltIn(value, context));
}

int IsIcmMethodValid(ULONG_PTR value, SettingsContext* context) {
  // The ICM, media and dither values are passed whole, without the 16-bit narrowing, and their
  // fixed rules read them as 32-bit numbers.
  return AskedOrBuiltIn(IsValueSelectable(kItemIcmMethod, value, context), IsIcmMethodBuiltIn(value, context));
}

int IsIcmIntentValid(ULONG_PTR value, SettingsContext* context) {
  return AskedOrBuiltIn(IsValueSelectable(kItemIcmIntent, value, context), IsIcmIntentBuiltIn(value, context));
}

int IsMediaTypeValid(ULONG_PTR value, SettingsContext* context) {
  return AskedOrBuiltIn(IsValueSelectable(kItemDmMediaType, value, context), IsMediaTypeBuiltIn(value, context));
}

int IsDitherTypeValid(ULONG_PTR value, SettingsContext* context) {
  return AskedOrBuiltIn(IsValueSelectable(kItemDmDitherType, value, context), IsDitherTypeBuiltIn(value, context));
}

int IsDefaultSourceBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) {
  int32_t v = Short(value);
  // The value passes by range or by list: 16 passes only when item 13's list has it, and a
  // negative value such as -1 passes the same way or not at all.
  return InRange(v, 1, 15) || InList(kItemSelectedTray, v) ? 1 : 0;
}

int IsOrientationBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) { return InRange(Short(value), 1, 2) ? 1 : 0; }

int IsPaperSizeBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) {
  int32_t v = Short(value);
  // 118 is the top of the fixed range; 119 passes only through item 8's list.
  return InRange(v, 1, 118) || InList(kItemPaperSize, v) ? 1 : 0;
}

int IsPrintQualityBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) {
  // There is no range here: a quality is valid under the fixed rule only through item 14's static
  // list.
  return InList(kItemPrintQuality, Short(value)) ? 1 : 0;
}

int IsDuplexBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) { return InRange(Short(value), 1, 3) ? 1 : 0; }

int IsTTOptionBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) { return InRange(Short(value), 1, 4) ? 1 : 0; }

int IsIcmMethodBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) {
  int32_t v = Long(value);
  return InRange(v, 1, 4) || InList(kItemIcmMethod, v) ? 1 : 0;
}

int IsIcmIntentBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) {
  int32_t v = Long(value);
  return InRange(v, 1, 2) || InList(kItemIcmIntent, v) ? 1 : 0;
}

int IsMediaTypeBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) {
  int32_t v = Long(value);
  return InRange(v, 1, 3) || InList(kItemDmMediaType, v) ? 1 : 0;
}

int IsDitherTypeBuiltIn(ULONG_PTR value, SettingsContext* /*context*/) {
  int32_t v = Long(value);
  // 10 is accepted alongside 1 to 4.
  return InRange(v, 1, 4) || v == 10 || InList(kItemDmDitherType, v) ? 1 : 0;
}

// For fields that have no rule; the value is ignored.
int IsAnyValueValid(ULONG_PTR /*value*/, SettingsContext* /*context*/) { return 1; }

// The value is read as 32 bits, so a 16-bit field must be sign-extended first: 0xFFFFFFFE gives -2
// and returns 1, while 0xFFFE gives 65534 and returns 0.
int IsDmresValue(ULONG_PTR value) { return InRange(Long(value), -4, -1) ? 1 : 0; }


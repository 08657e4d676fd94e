// Value checks against the description, the validity answers and the
// repairs.
#include "devmode/value_validation.h"

#include "context/context.h"
#include "context/library_ops.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "description/description_ranges.h"
#include "devmode/item_defaults.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/units.h"
#include "rules/condition_eval.h"

namespace {

// The preset item speaks in option codes 119 (preset 0) to 134 (preset
// 15) and 118 (no preset); it stores preset numbers, 255 for none.
constexpr ULONG_PTR kPresetFirstCode = 119;
constexpr ULONG_PTR kPresetLastCode = 134;
constexpr ULONG_PTR kPresetNoneCode = 118;
constexpr uint32_t kPresetNone = 255;
constexpr uint32_t kPresetLastNumber = 127;

// Item 133 and 982-984 accept these values whatever their options' rules.
constexpr ULONG_PTR kColorMatchFileFirst = 200;
constexpr ULONG_PTR kColorMatchFileLast = 215;
constexpr ULONG_PTR kUserMacroAlways = 160;
constexpr ULONG_PTR kColorModeAlways = 255;

// N-up post kinds and the N-up types the rule writes.
constexpr uint32_t kPostKindPlain = 1;
constexpr uint32_t kPostKindBooklet = 10;
constexpr uint32_t kPostKindPoster = 11;
constexpr ULONG_PTR kNupPortrait = 1;
constexpr ULONG_PTR kNupLandscape = 3;
constexpr ULONG_PTR kNupBookletPortrait = 161;
constexpr ULONG_PTR kNupBookletLandscape = 163;
constexpr ULONG_PTR kNupPosterPortrait = 129;
constexpr ULONG_PTR kNupPosterLandscape = 130;
constexpr ULONG_PTR kOrientationPortrait = 1;

bool IsListType(uint16_t type) {
  return type == kUiPickOne || type == kUiPickMany || type == kUiPickPage || type == kUiPickSlot;
}

uint16_t NodeType(const uint8_t* node) { return node != nullptr ? BaseType(GetNodeRawUiType(node)) : 0; }

bool HasOptionMap(const SettingItem* row) {
  return row != nullptr && row->extra != nullptr && row->extra->optionMap != nullptr;
}

uint32_t RequestFlags(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr ? context->work->applyFlags : 0;
}

bool IsAlwaysAllowed(uint16_t id, ULONG_PTR value) {
  return (id == kItemUserPrintMacro && value == kUserMacroAlways) || (id == kItemColorMode && value == kColorModeAlways);
}

// The option code of a list value: false when the item's option map holds
// no option for it. `mapped` is the code the map gave (0 without a map).
bool MapListValue(SettingsContext* context, const SettingItem* row, ULONG_PTR value, ULONG_PTR* code,
                  ULONG_PTR* mapped) {
  *code = value;
  *mapped = 0;
  if (!HasOptionMap(row)) return true;
  ULONG_PTR option = MapValueToOption(context, row, value);
  if (option == value && IsValueInOptionMap(context, row, value) == 0) return false;
  *code = option;
  *mapped = option;
  return true;
}

// The switch item of a linked-switch item; 0 for other items.
uint16_t LinkedSwitchOf(uint16_t id) {
  switch (id) {
    case kItemDuplexType:
      return kItemDuplexOn;
    case kItemPunchType:
      return kItemPunchOn;
    case kItemStapleType:
      return kItemStapleOn;
    case kItemFoldType:
      return kItemFoldOn;
    case kItemCopyProtectTileMask:
      return kItemCopyProtectMaskOn;
    default:
      return 0;
  }
}

// The switch is active when its node's item-level conditions both do not
// hold and its value is on.
bool IsSwitchActive(uint16_t switchId, SettingsContext* context) {
  const uint8_t* node = FindActiveItemNode(switchId, context);
  if (node == nullptr) return false;
  if (IsOptionDisabled(node, 0, context) != 0 || IsOptionSecondConditionTrue(node, 0, context) != 0) return false;
  return GetItemValue(context, switchId) != 0;
}

bool IsColorMatchItem(uint16_t id) {
  return id == kItemColorMatchingMode || (id >= kItemColorMatchingText && id <= kItemColorMatchingImage);
}

// P = 2, 3, 4 or 9 and the other kinds' fall-through: the post kind
// follows the type, and a plain type also sets the N-up type.
void FollowPostKind(SettingsContext* context, uint32_t kind, ULONG_PTR plainType) {
  if (kind != 0) SetItemValue(context, kItemNupPostKind, kind);
  if (kind == kPostKindPlain) SetItemValue(context, kItemNupType, plainType);
}

// Keeps the N-up post kind (item 91) and the N-up type (item 92) in step
// while N-up is on.
void ApplyNupRule(SettingsContext* context, const uint8_t* node, ULONG_PTR value, uint16_t code) {
  if (!IsSwitchActive(kItemNupOn, context)) return;
  uint32_t postKind = static_cast<uint32_t>(GetItemValue(context, kItemNupPostKind));
  uint32_t kind = GetNupPostKindOfType(static_cast<uint32_t>(value), nullptr);
  bool portrait = GetItemValue(context, kItemOrientation) == kOrientationPortrait;
  ULONG_PTR plainType = portrait ? kNupPortrait : kNupLandscape;
  bool disabled = IsOptionDisabled(node, code, context) != 0;
  switch (postKind) {
    case kPostKindPlain:
      if (kind == kPostKindPlain) {
        if (disabled) SetItemValue(context, kItemNupType, plainType);
      } else if (kind != 0) {
        SetItemValue(context, kItemNupPostKind, kind);
      }
      return;
    case 2:
    case 3:
    case 4:
    case 9:
      if (kind != postKind) FollowPostKind(context, kind, plainType);
      return;
    case kPostKindBooklet:
      if (kind != kPostKindBooklet) {
        FollowPostKind(context, kind, plainType);
      } else if (disabled) {
        SetItemValue(context, kItemNupType, portrait ? kNupBookletPortrait : kNupBookletLandscape);
      }
      return;
    case kPostKindPoster:
      if (kind != kPostKindPoster) {
        FollowPostKind(context, kind, plainType);
      } else if (disabled) {
        SetItemValue(context, kItemNupType, portrait ? kNupPosterPortrait : kNupPosterLandscape);
      }
      return;
    default:
      return;
  }
}

// The default rule of a listed option: disabled, second condition, else
// allowed.
int DefaultOptionRule(SettingsContext* context, const uint8_t* node, uint16_t code) {
  if (IsOptionDisabled(node, code, context) != 0) return kCheckOptionDisabled;
  if (IsOptionSecondConditionTrue(node, code, context) != 0) return kCheckSecondCondition;
  return kCheckAllowed;
}

int CheckListValue(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context, const uint8_t* node) {
  ULONG_PTR code = 0;
  ULONG_PTR mapped = 0;
  if (!MapListValue(context, row, value, &code, &mapped)) return kCheckRefused;
  if (GetNodeOptions(node) == nullptr) return mapped != 0 ? kCheckAllowed : kCheckRefused;
  const uint8_t* described = FindDescribedOption(context, row, node, code);
  if (described == nullptr) return kCheckRefused;
  uint16_t option = GetOptionCode(described);
  if (id == kItemNupType) {
    ApplyNupRule(context, node, value, option);
    return kCheckAllowed;
  }
  if (uint16_t switchId = LinkedSwitchOf(id); switchId != 0) {
    bool refused = IsSwitchActive(switchId, context) && IsOptionDisabled(node, option, context) != 0;
    return refused ? kCheckOptionDisabled : kCheckAllowed;
  }
  if (IsColorMatchItem(id) && value >= kColorMatchFileFirst && value <= kColorMatchFileLast) return kCheckAllowed;
  return DefaultOptionRule(context, node, option);
}

// The row, the name key and the active node of a validity question: the
// answer 2 or 3 when the description cannot judge, else 0 and `node`.
int FindJudgedNode(uint16_t id, SettingsContext* context, SettingItem** row, const uint8_t** node) {
  *row = FindItem(context, id);
  if (*row == nullptr || (*row)->nameKey == 0) return kValueNoNameKey;
  *node = FindActiveItemNode(id, context);
  if (*node == nullptr || (GetNodeRawUiType(*node) & kUiTypeUnknown) != 0) return kValueNoNode;
  return 0;
}

// Puts a valid preset back: option codes become preset numbers; option
// code 0 only for a number that is no preset and not "none".
void RepairPresetNo(SettingsContext* context, ULONG_PTR value) {
  uint32_t number = static_cast<uint32_t>(value);
  if (value >= kPresetFirstCode && value <= kPresetLastCode) {
    number = static_cast<uint32_t>(value - kPresetFirstCode);
  } else if (value == kPresetNoneCode) {
    number = kPresetNone;
  }
  if (number <= kPresetLastNumber || (number & 0xFF) == kPresetNone) return;
  SetOptionById(context, kItemPresetNo, 0);
}

// The custom paper sizes: their lengths may have been stored at the
// nearest 1/1200 inch instead of the largest even unit not above the
// millimetres typed (305 mm as 14409, where the range ends at 14408).
bool IsCustomSizeItem(uint16_t id) {
  return id == kItemPaperFreeSizeWidth || id == kItemPaperFreeSizeLength || id == kItemPrintFreeSizeWidth ||
         id == kItemPrintFreeSizeLength;
}

bool IsSameTenthMm(int32_t a, int32_t b) {
  if (a < 0 || b < 0) return false;
  return DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(a), kInternalDpi) ==
         DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(b), kInternalDpi);
}

// A custom size just outside its Numeric range that reads as the bound's
// own tenth of a millimetre is the size the bound stands for: it is held
// to the bound instead of being reset. True when it was.
bool HoldCustomSizeAtBound(SettingsContext* context, SettingItem* row, uint16_t id, ULONG_PTR value,
                           const uint8_t* node) {
  int32_t minimum = 0;
  int32_t maximum = 0;
  if (!IsCustomSizeItem(id) || GetNodeNumericRange(node, &minimum, &maximum) != 1) return false;
  int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value));
  int32_t bound = v > maximum ? maximum : minimum;
  if ((v > maximum || v < minimum) && IsSameTenthMm(v, bound)) {
    SetItemOption(context, row, static_cast<uint32_t>(bound));
    return true;
  }
  return false;
}

}  // namespace

int CheckItemValue(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context, const uint8_t* node) {
  if (IsAlwaysAllowed(id, value)) return kCheckAllowed;
  return CheckItemValueAsDescribed(row, id, value, context, node);
}

int CheckItemValueAsDescribed(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context,
                              const uint8_t* node) {
  uint16_t type = NodeType(node);
  if (IsListType(type)) return CheckListValue(row, id, value, context, node);
  if (type == kUiBoolean) return IsBooleanValue(value);
  if (type == kUiNumeric) return IsInNumericRange(node, value);
  return kCheckAllowed;
}

int CheckItemValueById(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context) {
  return GetLibraryOps()->checkItemValue(row, id, value, context, FindActiveItemNode(id, context));
}

int IsItemValueValid(uint16_t id, ULONG_PTR value, SettingsContext* context) {
  SettingItem* row = nullptr;
  const uint8_t* node = nullptr;
  if (int answer = FindJudgedNode(id, context, &row, &node); answer != 0) return answer;
  int check = GetLibraryOps()->checkItemValue(row, id, value, context, node);
  return check == kCheckAllowed || check == kCheckSecondCondition ? kValueValid : kValueInvalid;
}

int ValidateItemValue(uint16_t id, ULONG_PTR value, SettingsContext* context) {
  SettingItem* row = nullptr;
  const uint8_t* node = nullptr;
  if (int answer = FindJudgedNode(id, context, &row, &node); answer != 0) return answer;
  int check = GetLibraryOps()->checkItemValue(row, id, value, context, node);
  if (check == kCheckAllowed || check == kCheckSecondCondition) return kValueValid;
  if (id == kItemPresetNo) {
    RepairPresetNo(context, value);
    return kValueValid;
  }
  uint32_t flags = RequestFlags(context);
  if (check == kCheckOptionDisabled && (flags & kRequestKeepDisabledValue) != 0) return kValueValid;
  if (HoldCustomSizeAtBound(context, row, id, value, node)) return kValueValid;
  if ((flags & kRequestClampScale) != 0) {
    ClampScaleOrReset(context, row, id, value);
  } else {
    ResetItemToDefault(context, row);
  }
  return kValueValid;
}

int IsNumericValueValid(uint16_t id, ULONG_PTR value, SettingsContext* context) {
  SettingItem* row = nullptr;
  const uint8_t* node = nullptr;
  if (int answer = FindJudgedNode(id, context, &row, &node); answer != 0) return answer;
  return CheckNumericItemValue(row, id, value, context, node) == 1 ? kValueValid : kValueInvalid;
}

int CheckNumericItemValue(SettingItem* /*row*/, uint16_t /*id*/, ULONG_PTR value, SettingsContext* /*context*/,
                          const uint8_t* node) {
  if (NodeType(node) != kUiNumeric) return 1;
  return IsInNumericRange(node, value);
}

int IsValueSelectable(uint16_t id, ULONG_PTR value, SettingsContext* context) {
  SettingItem* row = nullptr;
  const uint8_t* node = nullptr;
  if (int answer = FindJudgedNode(id, context, &row, &node); answer != 0) return answer;
  return CheckSelectableValue(row, id, value, context) == 1 ? kValueValid : kValueInvalid;
}

int ValidateSelectableValue(uint16_t id, ULONG_PTR value, SettingsContext* context) {
  SettingItem* row = nullptr;
  const uint8_t* node = nullptr;
  if (int answer = FindJudgedNode(id, context, &row, &node); answer != 0) return answer;
  if (CheckSelectableValue(row, id, value, context) == 1) return kValueValid;
  if (HasOptionMap(row) && (GetNodeRawUiType(node) & (kUiPickOne | kUiPickMany)) != 0) {
    return IsValueInOptionMap(context, row, value) != 0 ? kValueValid : kValueInvalid;
  }
  if (id == kItemPresetNo) {
    RepairPresetNo(context, value);
  } else {
    ResetItemToDefault(context, row);
  }
  return kValueValid;
}

int CheckSelectableValue(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context) {
  const uint8_t* node = FindActiveItemNode(id, context);
  uint16_t type = NodeType(node);
  if (type == kUiBoolean) return IsBooleanValue(value);
  if (type == kUiNumeric) return IsInNumericRange(node, value);
  if (!IsListType(type)) return 1;
  ULONG_PTR code = 0;
  ULONG_PTR mapped = 0;
  if (!MapListValue(context, row, value, &code, &mapped)) return 0;
  if (GetNodeOptions(node) == nullptr) return mapped != 0 ? 1 : 0;
  const uint8_t* described = FindDescribedOption(context, row, node, code);
  if (described == nullptr) return 0;
  return IsOptionDisabled(node, GetOptionCode(described), context) != 0 ? 0 : 1;
}

int IsBooleanValue(ULONG_PTR value) { return value == 0 || value == 1 ? 1 : 0; }

int IsInNumericRange(const uint8_t* node, ULONG_PTR value) {
  int32_t minimum = 0;
  int32_t maximum = 0;
  if (GetNodeNumericRange(node, &minimum, &maximum) != 1) return 0;
  int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value));
  return v >= minimum && v <= maximum ? 1 : 0;
}

void ClampScaleOrReset(SettingsContext* context, SettingItem* row, uint16_t id, ULONG_PTR value) {
  int32_t minimum = 0;
  int32_t maximum = 0;
  if ((id == kItemScaleH || id == kItemScaleV) &&
      GetNodeNumericRange(FindActiveItemNode(id, context), &minimum, &maximum) == 1) {
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value));
    if (v < minimum) {
      SetItemOption(context, row, static_cast<uint32_t>(minimum));
      return;
    }
    if (v > maximum) {
      SetItemOption(context, row, static_cast<uint32_t>(maximum));
      return;
    }
  }
  ResetItemToDefault(context, row);
}

uint32_t GetNupPostKindOfType(uint32_t type, uint32_t* kind) {
  uint32_t postKind = 0;
  switch (type) {
    case 1: case 2: case 3:
      postKind = 1;
      break;
    case 33: case 34: case 37: case 38:
      postKind = 2;
      break;
    case 65: case 66: case 69: case 70:
      postKind = 3;
      break;
    case 97: case 98: case 101: case 102:
      postKind = 4;
      break;
    case 129: case 130:
      postKind = kPostKindPoster;
      break;
    case 161: case 162: case 163: case 164:
      postKind = kPostKindBooklet;
      break;
    case 32769: case 32770: case 32771:
      postKind = 9;
      break;
    default:
      break;
  }
  if (kind != nullptr) *kind = postKind;
  return postKind;
}

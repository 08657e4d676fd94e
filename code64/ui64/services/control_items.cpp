// Items bound to dialog controls.
#include "ui64/services/control_items.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/items.h"
#include "items/units.h"
#include "modules/module_list.h"
#include "system/languages.h"
#include "items/name_tables.h"
#include "outside/print_notification.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"
#include "ui64/services/bounded_format.h"
#include "items/item_ids.h"
#include "win/user.h"

namespace {

// Option code -> string id, read in this order to the end row (code 0).
constexpr OptionTextPair kOptionTexts[] = {
    {2284, 261},    {2285, 262},    {2286, 263},    {2431, 1012},   {2435, 1013},   {2436, 1014},
    {2447, 1018},   {2448, 1019},   {2747, 1130},   {2746, 1131},   {2745, 1132},   {2856, 1143},
    {2857, 1144},   {2122, 60401},  {2126, 60402},  {2127, 60403},  {2128, 60404},  {2481, 491},
    {2565, 60405},  {2883, 13014},  {2131, 60407},  {2132, 60405},  {2026, 13479},  {2027, 13480},
    {2701, 13463},  {2702, 13464},  {2514, 13467},  {2515, 13468},  {3087, 13469},  {3088, 13470},
    {2669, 92},     {2670, 13471},  {2671, 13472},  {2672, 92},     {2673, 13471},  {2674, 13473},
    {2184, 13474},  {2186, 13475},  {2185, 13476},  {2840, 13463},  {2841, 13464},  {3053, 13477},
    {3055, 13478},  {3197, 13537},  {3169, 13493},  {3170, 13494},  {3171, 13495},  {2001, 13376},
    {3217, 13644},  {3218, 13645},  {3219, 13646},  {3220, 13647},  {3221, 13648},  {3222, 13649},
    {3224, 13650},  {3226, 13651},  {3228, 13652},  {0, 0},
};
// The end row is left out of the count, so 58 rows give 57 pairs.
constexpr int kOptionTextCount = sizeof kOptionTexts / sizeof kOptionTexts[0] - 1;

// UI types by the low byte of a node's type word.
constexpr int kUiLowPickOne = 1;
// The UI type constants are single bits but are compared for equality with the low byte, so a node
// whose low byte has more than one bit set matches none of them.
constexpr int kUiLowPickMany = 2;
constexpr int kUiLowBoolean = 4;
constexpr int kUiLowNumeric = 8;
constexpr int kUiLowString = 16;

// Strings and items of the display texts.
constexpr uint32_t kStringOn = 370;
constexpr uint32_t kStringOff = 371;
constexpr uint32_t kStringNoStamp = 96;
constexpr uint16_t kControlTextStampName = 2310;
constexpr uint16_t kControlImageStampName = 2339;
constexpr uint16_t kControlOverlayName = 2584;
constexpr uint32_t kStampText = 1;
constexpr uint32_t kStampImage = 2;
constexpr uint32_t kStampOverlay = 3;
// The stamp kinds' names are the program's own, not the resource DLL's.
constexpr const WCHAR* kStampKindNames[] = {u"文字ｽﾀﾝﾌﾟ", u"ｲﾒｰｼﾞｽﾀﾝﾌﾟ", u"合成"};

// Condition code: the item-reading opcode and the end cell.
constexpr uint16_t kEndOperand = 10;

// The low byte is read as a signed char: a byte above 0x7F becomes negative and falls to the last
// branches of FormatItemValueText.
int UiLowType(const uint8_t* node) { return static_cast<int8_t>(GetNodeRawUiType(node) & 0xFF); }

bool IsListType(int type) { return type == kUiLowPickOne || type == kUiLowPickMany; }

uint32_t DisabledBits(const ControlRecord* control) {
  // Moves bits 2-3 down, so the result is 0 to 3 and can be compared with a condition's answer.
  return (control->state & kControlDisabledMask) >> kControlDisabledShift;
}

const uint8_t* OptionConditionList(const uint8_t* block) {
  // A null block, as from a node without conditions, gives an empty list, so BlockNamesChangedItem
  // only checks the whole item's condition.
  return block != nullptr ? LoadLink(block, kCbOptions) : nullptr;
}

// Whether the whole item's condition or any option's, chosen by
// `conditionOf`, reads a changed item.
template <typename ConditionOf>
int BlockNamesChangedItem(SettingsContext* context, const uint8_t* block, const uint8_t* wholeItem,
                          ConditionOf conditionOf) {
  // The whole item is checked first; each option record's condition is then checked in list order,
  // and the first changed item found ends the walk.
  if (HasChangedItemInCondition(context, wholeItem) != 0) return 1;
  for (const uint8_t* option = OptionConditionList(block); option != nullptr; option = LoadLink(option, kOcNext)) {
    if (HasChangedItemInCondition(context, conditionOf(option)) != 0) return 1;
  }
  return 0;
}

// Copies `text` into the caller's buffer, cut to its length.
void CopyText(WCHAR* buffer, int length, const std::u16string& text) {
  // At most length - 1 characters are copied, which leaves room for the terminator: with length 5,
  // "12.34" is stored as "12.3". The length must be at least 1.
  size_t n = std::min(text.size(), static_cast<size_t>(length - 1));
  text.copy(buffer, n);
  buffer[n] = 0;
}

// Widens each byte on its own, so only ASCII text such as digits and signs comes through
// unchanged.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A length in the user's units with one (0.1 mm) or two (0.01 inch)
// decimals: the quotient and the remainder of the magnitude, and a minus
// sign for a negative value, also when its integer part is 0.
std::u16string UserLengthText(SettingsContext* context, bool negative, uint64_t magnitude) {
  // Metric values are in tenths and inch values in hundredths: 125 gives "12.5" in metric, and 105
  // gives quotient 1 and remainder 5 in inches.
  uint64_t scale = IsMetricUnits(context) != 0 ? 10 : 100;
  std::string fraction = std::to_string(magnitude % scale);
  // Pads a one-digit hundredths remainder, so 105 reads "1.05" and not "1.5".
  if (scale == 100 && fraction.size() < 2) fraction.insert(0, 1, '0');
  // The sign is added separately because the quotient drops it: -5 tenths gives quotient 0, and
  // with the sign the text is "-0.5".
  return Widen((negative ? "-" : "") + std::to_string(magnitude / scale) + "." + fraction);
}

std::u16string ResourceText(SettingsContext* context, uint32_t stringId, int length) {
  // The buffer is zero-filled and one character longer than `length`, so the string stays
  // terminated even when the load writes nothing.
  std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
  LoadResString(context, stringId, text.data(), length, 1);
  return std::u16string(text.data());
}

// A string item's text through a buffer of the item's own size.
std::u16string ItemText(SettingsContext* context, SettingItem* row) {
  if (row == nullptr) return u"";
  // ItemSize gives the item's size from its type word; the spare character keeps the text
  // terminated.
  std::vector<WCHAR> text(ItemSize(row->typeWord) + 1, 0);
  if (GetItemString(context, row, text.data()) == nullptr) return u"";
  return std::u16string(text.data());
}

std::u16string NumericText(SettingsContext* context, const uint8_t* node, const SettingItem* row, ULONG_PTR value,
                           int length) {
  uint32_t format = row != nullptr ? row->stateGroup : 0;
  std::u16string text;
  // Only a length-formatted value is converted to user units; the other values are printed as they
  // are stored.
  int32_t user = (format & kStateLengthFormat) != 0 ? GetItemInUserUnits(context, 0, static_cast<int32_t>(value)) : 0;
  if ((format & kStateLengthFormat) != 0 && (format & kStateSignedLength) == 0) {
    // An unsigned length reuses the user-unit value's bits as a uint32_t, so no sign is shown.
    text = UserLengthText(context, false, static_cast<uint32_t>(user));
  } else if ((format & kStateLengthFormat) != 0) {
    // A signed length passes its magnitude and sign separately, so UserLengthText can show a minus
    // sign before a 0 integer part.
    text = UserLengthText(context, user < 0, static_cast<uint64_t>(std::llabs(static_cast<int64_t>(user))));
  } else {
    text = Widen(std::to_string(static_cast<int32_t>(value)));
  }
  // For European languages the separator is swapped in a terminated copy, because
  // LocalizeDecimalSeparator works on a plain WCHAR string.
  if (IsEuropeanLanguage(context) != 0) {
    std::vector<WCHAR> localized(text.begin(), text.end());
    localized.push_back(0);
    LocalizeDecimalSeparator(localized.data());
    text = localized.data();
  }
  const uint8_t* record = GetNodeOptions(node);
  // The node's option record names a string id at kNumLeading; that resource text (the unit) is
  // appended after the number.
  if (record != nullptr) text += ResourceText(context, LoadU16(record, kNumLeading), length);
  return text;
}

std::u16string StampText(SettingsContext* context, uint16_t itemId, ULONG_PTR value, int length) {
  if (itemId == kItemWmKind) {
    // The kind values 1-3 index the three names directly, so value 2 gives the image stamp's name;
    // any other value shows the no-stamp string.
    if (value >= kStampText && value <= kStampOverlay) return kStampKindNames[value - 1];
    return ResourceText(context, kStringNoStamp, length);
  }
  uint16_t control = 0;
  // For the stamp id, the current stamp kind chooses the control whose item holds the chosen
  // stamp's name.
  switch (GetOptionById(context, kItemWmKind)) {
    case kStampText: control = kControlTextStampName; break;
    case kStampImage: control = kControlImageStampName; break;
    case kStampOverlay: control = kControlOverlayName; break;
    default: return ResourceText(context, kStringNoStamp, length);
  }
  // A null dialog makes the search cover every dialog; if no control or item is found, ItemText
  // gives an empty string.
  ControlRecord* record = FindControlByCtrlId(context, nullptr, control);
  return ItemText(context, GetControlItemRow(context, record));
}

}  // namespace

const OptionTextPair* GetOptionTextTable(int* count) {
  // A null `count` is allowed, and then only the table is returned.
  if (count != nullptr) *count = kOptionTextCount;
  return kOptionTexts;
}

uint16_t MapOptionToStringId(uint16_t optionCode) {
  uint16_t code = optionCode;
  for (const OptionTextPair* pair = kOptionTexts; pair->optionCode != 0; ++pair) {
    // There is no early exit: a replaced code keeps being compared with the later pairs, so a
    // string id that equals a later option code would be mapped again. For example, 2284 becomes
    // 261 and stays 261.
    if (pair->optionCode == code) code = pair->stringId;
  }
  return code;
}

DialogRecord* FindPageByWindow(SettingsContext* context, HWND window) {
  if (context == nullptr || context->dialogs == nullptr || window == nullptr) return nullptr;
  // The first row whose window matches wins, so the earliest of several dialogs sharing a window
  // is returned.
  for (uint16_t i = 0; i < context->dialogs->count; ++i) {
    if (context->dialogs->rows[i].window == window) return &context->dialogs->rows[i];
  }
  return nullptr;
}

HWND FindControlWindowById(SettingsContext* context, DialogRecord* dialog, uint16_t controlId) {
  if (dialog == nullptr) return nullptr;
  ControlRecord* control = FindControlByCtrlId(context, dialog, controlId);
  // A record without a window falls back to the dialog window's child of that id, which finds
  // controls the engine has not bound to a record.
  if (control != nullptr && control->window != nullptr) return control->window;
  return dialog->window != nullptr ? GetDlgItem(dialog->window, controlId) : nullptr;
}

ControlRecord* FindControlByWindow(SettingsContext* context, DialogRecord* dialog, HWND window) {
  if (window == nullptr) return nullptr;
  auto search = [window](DialogRecord* d) -> ControlRecord* {
    // A dialog with no control array is searched as empty and not read.
    for (int16_t i = 0; d->controls != nullptr && i < d->controlCount; ++i) {
      if (d->controls[i].window == window) return &d->controls[i];
    }
    return nullptr;
  };
  if (dialog != nullptr) return search(dialog);
  if (context == nullptr || context->dialogs == nullptr) return nullptr;
  for (uint16_t i = 0; i < context->dialogs->count; ++i) {
    if (ControlRecord* found = search(&context->dialogs->rows[i])) return found;
  }
  return nullptr;
}

SettingItem* GetControlItemRow(SettingsContext* context, const ControlRecord* control) {
  if (context == nullptr || control == nullptr) return nullptr;
  // The bound item is looked up again by id, so the result is the context's current row for that
  // item.
  if (control->item != nullptr) return FindItem(context, control->item->id);
  return FindItemByKey(context, control->nameKey);
}

ULONG_PTR GetControlItemOption(SettingsContext* context, const ControlRecord* control) {
  SettingItem* row = GetControlItemRow(context, control);
  return row != nullptr ? GetItemOption(context, row) : 0;
}

void SetControlItemOption(SettingsContext* context, const ControlRecord* control, ULONG_PTR code) {
  SettingItem* row = GetControlItemRow(context, control);
  if (row != nullptr) SetItemOption(context, row, code);
}

BYTE* GetOptionItemString(SettingsContext* context, uint16_t controlId, WCHAR* buffer) {
  SettingItem* row = GetControlItemRow(context, FindControlByCtrlId(context, nullptr, controlId));
  return row != nullptr ? GetItemString(context, row, buffer) : nullptr;
}

BYTE* SetOptionItemString(SettingsContext* context, uint16_t controlId, const WCHAR* text) {
  SettingItem* row = GetControlItemRow(context, FindControlByCtrlId(context, nullptr, controlId));
  return row != nullptr ? SetItemString(context, row, text) : nullptr;
}

uint16_t GetNodeOptionValue(const uint8_t* node, const uint8_t* option, const uint8_t** conditions) {
  int type = node != nullptr ? UiLowType(node) : 0;
  uint16_t code = 0;
  // For list types the code is read from the option record's kOptCode slot; for String it is the
  // record's first word.
  if (option != nullptr && IsListType(type)) code = LoadU16(option, kOptCode);
  if (option != nullptr && type == kUiLowString) code = LoadU16(option, 0);
  if (conditions == nullptr) return code;
  *conditions = code != 0 ? OptionConditionList(GetNodeConditionBlock(node)) : nullptr;
  return code;
}

uint32_t IsNodeOptionDisabled(SettingsContext* context, const uint8_t* node, uint16_t controlId) {
  if (node == nullptr) return 0;
  // This check comes before any condition is read, so the EMF-spool choice is hidden whatever the
  // description says.
  if (controlId == kControlEmfSpoolChoice) return 1;
  uint32_t whole = IsOptionDisabled(node, 0, context);
  if (whole != 0) return whole;
  // A whole-item answer other than 0 is returned first; only list types then ask about the option
  // that the control id names.
  return IsListType(UiLowType(node)) ? IsOptionDisabled(node, controlId, context) : 0;
}

uint32_t GetControlConstraintState(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (control == nullptr) return 0;
  // The stored disabled bits are kept so they can be written back after the modules have answered.
  uint32_t remembered = control->state & kControlDisabledMask;
  ControlStateQuery query = {reinterpret_cast<uint64_t>(control), reinterpret_cast<uint64_t>(dialog), 0,
                             remembered >> kControlDisabledShift, control->controlId};
  // A feature module may take over the answer: it sets `handled` and writes its state into the
  // control's bits 2-3, which DisabledBits then reads.
  BroadcastModuleNotify(context, kNotifyControlState, &query);
  uint32_t answer = 0;
  if (query.handled != 0 || control->node == nullptr) {
    // DisabledBits reads the bits here, before they are restored, so a module's write is what gets
    // returned.
    answer = DisabledBits(control);
  } else {
    answer = IsOptionSecondConditionTrue(control->node, 0, context);
    if (answer == 0 && IsListType(UiLowType(control->node))) {
      answer = IsOptionSecondConditionTrue(control->node, control->controlId, context);
    }
  }
  // A module's write is undone: the caller stores the state it decides on.
  control->state = (control->state & ~kControlDisabledMask) | remembered;
  return answer;
}

int HasChangedItemInCondition(SettingsContext* context, const uint8_t* code) {
  if (code == nullptr) return 0;
  // The walk has no bound other than the end cell, so the code must end with an operator cell of
  // operand 10.
  for (size_t i = 0;; ++i) {
    uint16_t opcode = CellOpcode(code, i);
    uint16_t operand = CellOperand(code, i);
    if (opcode == kOpOperator && operand == kEndOperand) return 0;
    if (opcode != kOpPushItem) continue;
    const SettingItem* row = FindItem(context, operand);
    // Only items whose write state equals kStateWritten count; an id with no item row is skipped.
    if (row != nullptr && (row->stateGroup & kStateWriteMask) == kStateWritten) return 1;
  }
}

int NeedsDisabledStateRefresh(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (control == nullptr) return 0;
  // Each call also sends notification 3 again through GetControlConstraintState.
  if (DisabledBits(control) != GetControlConstraintState(context, dialog, control)) return 1;
  const uint8_t* block = GetNodeConditionBlock(control->node);
  if (block == nullptr) return 0;
  return BlockNamesChangedItem(context, block, GetBlockSecondCondition(block), GetOptionSecondCondition);
}

int HasControlStateChanged(SettingsContext* context, ControlRecord* control) {
  if (control == nullptr) return 0;
  // The hidden bits are compared with the computed state; a value other than 0 or 1 from the
  // conditions also counts as a change.
  if ((control->state & kControlHiddenMask) != IsNodeOptionDisabled(context, control->node, control->controlId)) {
    return 1;
  }
  const uint8_t* block = GetNodeConditionBlock(control->node);
  if (block == nullptr) return 0;
  return BlockNamesChangedItem(context, block, GetBlockFirstCondition(block), GetOptionFirstCondition);
}

void FormatItemValueText(SettingsContext* context, uint16_t itemId, WCHAR* buffer, int length) {
  if (buffer == nullptr || length <= 0) return;
  // The buffer is emptied first, so each path that produces no text still leaves an empty string.
  buffer[0] = 0;
  const uint8_t* node = FindItemNode(itemId, context);
  SettingItem* row = nullptr;
  // GetOptionById also returns the item's row through `row`, which the string, stamp and bit
  // branches need.
  ULONG_PTR value = GetOptionById(context, itemId, &row);
  int type = node != nullptr ? UiLowType(node) : 0;
  std::u16string text;
  if (IsListType(type)) {
    uint16_t stringId = MapOptionToStringId(static_cast<uint16_t>(value));
    text = ResourceText(context, stringId, length);
    // A list option with no resource text shows its string id, for example "261 is not string-ID".
    if (text.empty()) text = Widen(std::to_string(stringId) + " is not string-ID");
    if (text.find(u'%') != std::u16string::npos) {
      // An option text with a number in it ("%d dpi") shows the option's
      // own value there.
      std::vector<WCHAR> formatted(static_cast<size_t>(length) + 1, 0);
      const uint16_t number = static_cast<uint16_t>(value);
      // Only the value's low 16 bits fill the number, and the output stays within `length`
      // characters.
      FormatBounded(formatted.data(), formatted.size(), text.c_str(), {nullptr, 0, &number, 1});
      text = formatted.data();
    }
  } else if (type == kUiLowString) {
    text = ItemText(context, row);
  } else if (type == kUiLowBoolean) {
    text = ResourceText(context, value != 0 ? kStringOn : kStringOff, length);
  } else if (type == kUiLowNumeric) {
    text = NumericText(context, node, row, value, length);
  } else if (row != nullptr && (itemId == kItemWmKind || itemId == kItemWmId)) {
    text = StampText(context, itemId, value, length);
  } else if (row != nullptr && ItemValueType(row->typeWord) >= kTypeFirstBit) {
    // A one-bit switch the description does not list reads as on or off.
    text = ResourceText(context, value != 0 ? kStringOn : kStringOff, length);
  } else if (row != nullptr && !IsNumberItem(row)) {
    // The value of a text item is its address: the text is shown. A
    // password or a block shows nothing.
    uint32_t valueType = ItemValueType(row->typeWord);
    // Other text-like value types leave the text empty.
    if (valueType == kTypeAnsiText || valueType == kTypeWideText) text = ItemText(context, row);
  } else {
    // Other values print as a signed 32-bit decimal, so a raw 0xFFFFFFFF shows as "-1".
    text = Widen(std::to_string(static_cast<int32_t>(value)));
  }
  CopyText(buffer, length, text);
}

// Reports the state of the print-notification DLL.
int IsPrintNotificationLoaded() { return IsPrintNotificationDllLoaded(); }

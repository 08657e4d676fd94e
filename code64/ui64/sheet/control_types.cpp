// The control-type table and the rules the control types share.
#include "ui64/sheet/control_types.h"

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/byte_fields.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/button_controls.h"
#include "ui64/sheet/edit_controls.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/list_controls.h"
#include "ui64/sheet/picture_items.h"
#include "ui64/sheet/pictures.h"
#include "ui64/sheet/scroll_controls.h"
#include "ui64/sheet/tab_tree_controls.h"
#include "ui64/sheet/value_change.h"

namespace {

// The value kind is the low byte of a node's UI type.
constexpr uint16_t kValueKindMask = 0xFF;
// Fields of the refusal block (kind 4): u16 kind, u32 flag, u16 picture.
constexpr size_t kRefusalFlagOffset = 4;
constexpr size_t kRefusalPictureOffset = 8;

// The 34 types in their stored order; the search runs over every row, so
// the table has no end row.
constexpr ControlType kControlTypes[kControlTypeCount] = {
    {1, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {2, AdvanceItemValue, nullptr, InvalidateItemControl, nullptr, nullptr, ItemControlProc},
    {3, AdvanceItemValue, nullptr, ShowItemValueIcon, nullptr, nullptr, ItemControlProc},
    {4, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {5, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {6, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {21, nullptr, FillStatusCaptionItem, ShowItemText, HandleCaptionCommand, DrawCaptionItem, CaptionItemProc},
    {24, nullptr, FillCaptionItem, ShowItemText, HandleCaptionCommand, DrawCaptionItem, CaptionItemProc},
    {22, ToggleCheckBoxItem, nullptr, SetCheckBoxItem, HandleCheckBoxCommand, nullptr, ItemControlProc},
    {41, SelectRadioItem, nullptr, CheckRadioItem, HandleRadioCommand, nullptr, ItemControlProc},
    {42, nullptr, FillListItem, SelectListItem, HandleListCommand, nullptr, ItemControlProc},
    {43, nullptr, FillComboItem, SelectComboItem, HandleComboCommand, nullptr, ItemControlProc},
    {44, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {45, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {46, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {47, nullptr, FillOwnerListItem, nullptr, HandleListCommand, DrawOwnerListItem, ItemControlProc},
    {48, nullptr, FillComboItem, SelectOwnerComboItem, HandleComboCommand, DrawComboItem, ItemControlProc},
    {49, nullptr, FillOwnerListItem, nullptr, HandleListCommand, DrawPlainListItem, ItemControlProc},
    {50, nullptr, FillIconListItem, nullptr, HandleIconListCommand, DrawIconListItem, ItemControlProc},
    {61, nullptr, FillEditItem, UpdateEditItem, HandleEditCommand, nullptr, ItemControlProc},
    {62, nullptr, FillEditItem, UpdateEditItem, HandleEditCommand, nullptr, ItemControlProc},
    {63, nullptr, FillNumberItem, UpdateNumberItem, HandleNumberCommand, HandleNumberMessage, ItemControlProc},
    {23, nullptr, FillVerticalScrollItem, SelectVerticalScrollItem, nullptr, HandleVerticalScrollMessage,
     ItemControlProc},
    {64, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {65, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {81, nullptr, FillVerticalScrollItem, SelectVerticalScrollItem, nullptr, HandleVerticalScrollMessage,
     ItemControlProc},
    {82, nullptr, FillHorizontalScrollItem, SelectHorizontalScrollItem, nullptr, HandleHorizontalScrollMessage,
     ItemControlProc},
    {83, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {84, nullptr, FillHorizontalScrollItem, SelectHorizontalScrollItemReversed, nullptr, HandleHorizontalScrollMessage,
     ItemControlProc},
    {85, nullptr, FillSliderItem, SelectSliderItem, nullptr, HandleSliderMessage, ItemControlProc},
    {101, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {102, nullptr, nullptr, ShowItemText, nullptr, nullptr, ItemControlProc},
    {104, nullptr, FillTabItem, nullptr, nullptr, HandleTabMessage, ItemControlProc},
    {105, nullptr, FillTreeItem, nullptr, nullptr, HandleTreeMessage, ItemControlProc},
};

}  // namespace

const ControlType* GetControlTypeTable() { return kControlTypes; }

const ControlType* FindControlType(uint16_t code) {
  for (const ControlType& row : kControlTypes) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// ---- Value records.

uint16_t GetNodeValueKind(const uint8_t* node) {
  // The value kind is the low byte of the raw UI type, so the higher bits never change the kind: a
  // raw type of 0x0308 gives 8 (Numeric).
  return static_cast<uint16_t>(GetNodeRawUiType(node) & kValueKindMask);
}

int ReadNumericValueRecord(const uint8_t* node, NumericValueRecord* record) {
  // A null record answers 0 and nothing is written. Otherwise the record is zeroed before the kind
  // check, so every 0 answer leaves zeros rather than old values.
  if (record == nullptr) return 0;
  *record = {};
  const uint8_t* stored = GetNodeOptions(node);
  if (GetNodeValueKind(node) != kUiNumeric || stored == nullptr) return 0;
  // The fields sit at fixed offsets in the node's option block. Scale is read signed, and the
  // three limits are signed 32-bit values.
  record->unitStringId = LoadU16(stored, kNumLeading);
  record->digitLimit = LoadU16(stored, kNumFirst);
  record->scale = LoadI16(stored, kNumFifth);
  record->page = LoadU16(stored, kNumSixth);
  record->defaultValue = LoadI32(stored, kNumDefault);
  record->minimum = LoadI32(stored, kNumMinimum);
  record->maximum = LoadI32(stored, kNumMaximum);
  return 1;
}

int ReadStringValueRecord(const uint8_t* node, StringValueRecord* record) {
  // Same pattern as the Numeric reader: null record answers 0, any other failure leaves the record
  // zeroed.
  if (record == nullptr) return 0;
  *record = {};
  const uint8_t* stored = GetNodeOptions(node);
  if (GetNodeValueKind(node) != kUiString || stored == nullptr) return 0;
  record->singleValue = LoadU16(stored, kStrDefault);
  record->maxLength = LoadU16(stored, kStrMaxLength);
  record->charKinds = LoadU16(stored, kStrCharKind);
  record->displayKind = LoadU16(stored, kStrDisplay);
  return 1;
}

// ---- Shared rules.

int ListNodeValues(SettingsContext* context, const uint8_t* node, uint16_t* values, int capacity) {
  if (node == nullptr) return 0;
  int count = 0;
  // Disabled values are neither written nor counted. Enabled values are counted even past
  // `capacity`, so a first call with null and 0 gives the size for a second call.
  auto take = [&](uint16_t value) {
    if (IsOptionDisabled(node, value, context) != 0) return;
    if (values != nullptr && count < capacity) values[count] = value;
    ++count;
  };
  // Only lists have more than one option; a String node's one "option" is
  // its value record.
  uint16_t kind = GetNodeValueKind(node);
  // For any kind other than PickOne and PickMany, only the first option is looked at. The loop
  // breaks after it.
  bool list = kind == kUiPickOne || kind == kUiPickMany;
  for (const uint8_t* option = GetNodeOptions(node); option != nullptr; option = GetNextOption(option)) {
    uint16_t value = GetNodeOptionValue(node, option, nullptr);
    // A value of 0 ends the list. With option values 5, 0, 7 only 5 is taken, and 7 is never
    // reached.
    if (value == 0) break;
    take(value);
    if (!list) break;
  }
  return count;
}

const WCHAR* LoadOptionText(SettingsContext* context, uint16_t value) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  WCHAR* buffer = context->work->ui.textBuffer;
  // The shared buffer is emptied first, so a load that writes nothing still answers an empty
  // string. The previous caller's text is lost either way.
  buffer[0] = 0;
  LoadResString(context, value, buffer, kTextBufferChars, 1);
  return buffer;
}

ULONG_PTR GetCurrentControlValue(SettingsContext* context, const ControlRecord* control) {
  // A missing context, control or item all answer 0. So 0 cannot tell "no item" from an item whose
  // option is 0.
  if (context == nullptr || control == nullptr || control->item == nullptr) return 0;
  return GetItemOption(context, control->item);
}

bool IsComboEntryValue(const ControlRecord* control, ULONG_PTR entryData, ULONG_PTR value) {
  // A null control or item gives type 0, which falls through to the 32-bit comparison.
  uint32_t type = control != nullptr && control->item != nullptr ? ItemValueType(control->item->typeWord) : 0;
  // For 16-bit item types only the low 16 bits count. Entry data 0xFFFF matches a value of
  // 0xFFFFFFFF, whatever the upper bits hold.
  if (type == kTypeS16 || type == kTypeU16) return static_cast<uint16_t>(entryData) == static_cast<uint16_t>(value);
  return static_cast<uint32_t>(entryData) == static_cast<uint32_t>(value);
}

int ChooseControlValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value) {
  if (control == nullptr) return 0;
  // Choosing the value the item already holds does not store it again. It calls ApplyItemValue
  // with zero arguments instead. In both branches the callee's answer is returned unchanged.
  if (value == GetCurrentControlValue(context, control)) return ApplyItemValue(context, dialog, control, 0, 0);
  return ChangeItemValue(context, dialog, control, value);
}

int ReadRefusalBlock(const ControlRecord* control, RefusalBlock* block) {
  if (block == nullptr) return 0;
  *block = {};
  // The block is looked up by kind 4 among the control's extra blocks. Without one, the zeroed
  // block and 0 are the answer.
  const auto* stored = static_cast<const uint8_t*>(GetItemExtraBlock(control, kExtraBlockRefusal));
  if (stored == nullptr) return 0;
  block->flag = LoadU32(stored, kRefusalFlagOffset);
  block->pictureId = LoadU16(stored, kRefusalPictureOffset);
  return 1;
}

bool IsValueRefused(SettingsContext* context, const ControlRecord* control, uint16_t value) {
  // A control without a message id never refuses. The cheap checks come first; the condition on
  // the node is evaluated only when the block's flag is set.
  if (control == nullptr || control->messageId == 0) return false;
  RefusalBlock block;
  if (ReadRefusalBlock(control, &block) == 0 || block.flag == 0) return false;
  return IsOptionSecondConditionTrue(control->node, value, context) != 0;
}

uint16_t GetRefusalPicture(const ControlRecord* control) {
  // Unlike IsValueRefused, this does not look at the message id. Only the block and its flag
  // decide.
  RefusalBlock block;
  if (ReadRefusalBlock(control, &block) == 0 || block.flag == 0) return 0;
  return block.pictureId;
}

int ShowRefusalMessage(SettingsContext* context, const ControlRecord* control) {
  if (context == nullptr || control == nullptr || control->messageId == 0) return 0;
  // The text is zero-filled, so a failed load shows an empty box, not garbage.
  WCHAR text[kTextBufferChars] = {};
  LoadResString(context, control->messageId, text, kTextBufferChars, 1);
  return MessageBoxW(control->window, text, u"Information", MB_ICONINFORMATION);
}

OwnerEntryColors PickOwnerEntryColors(bool greyed, bool selected) {
  // Greyed takes precedence over selection: a selected entry in a disabled control still gets the
  // button-face background.
  if (greyed) return {COLOR_BTNFACE, COLOR_GRAYTEXT};
  if (selected) return {COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
  return {COLOR_WINDOW, COLOR_MENUTEXT};
}

LRESULT DrawOwnerEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                       const DRAWITEMSTRUCT* item, const WCHAR* text, uint16_t pictureId, bool greyText) {
  // Both the record and its DC are needed, since every drawing call below goes through item->hDC.
  if (control == nullptr || item == nullptr || item->hDC == nullptr) return 0;
  HDC dc = item->hDC;
  // Only full draws and selection changes paint the entry. A focus-only action falls through to
  // the focus rectangle alone.
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
    bool greyed = (control->state & kControlDisabledMask) != 0;
    OwnerEntryColors colors = PickOwnerEntryColors(greyed, (item->itemState & ODS_SELECTED) != 0);
    COLORREF oldBackground = SetBkColor(dc, GetSysColor(colors.background));
    // greyText overrides only the text colour. The background still follows the greyed and
    // selected state.
    SetTextColor(dc, GetSysColor(greyText ? COLOR_GRAYTEXT : colors.text));
    RECT area = item->rcItem;
    int height = area.bottom - area.top;
    if (pictureId != 0) {
      // The picture square is as wide as the entry is high. For an entry from left 0 with height
      // 16, the square spans 0-16 and the text starts at 16.
      RECT square = {area.left, area.top, area.left + height, area.bottom};
      // The square takes the entry's background before the picture goes
      // over it.
      ExtTextOutW(dc, square.left, square.top, ETO_OPAQUE, &square, u"", 0, nullptr);
      // ComposePreview draws the picture into the square. Its trailing zero arguments are passed
      // as they stand.
      ComposePreview(context, dialog, control, dc, &square, 0, 0, pictureId, 0, 0);
      area.left += height;
    }
    const WCHAR* shown = text != nullptr ? text : u"";
    int length = 0;
    while (shown[length] != 0) ++length;
    SIZE extent = {};
    GetTextExtentPoint32W(dc, shown, length, &extent);
    // Vertical centring: with height 20 and a text height of 14, the text starts 3 pixels below
    // the top.
    int y = area.top + (height - extent.cy) / 2;
    // ETO_OPAQUE fills the rest of the area with the background colour, and ETO_CLIPPED keeps long
    // text inside it.
    ExtTextOutW(dc, area.left, y, ETO_CLIPPED | ETO_OPAQUE, &area, shown, static_cast<UINT>(length), nullptr);
    // The text colour is reset to COLOR_MENUTEXT, not to the colour that was in the DC before.
    // Only the background colour is restored from its saved value.
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    SetBkColor(dc, oldBackground);
  }
  // DrawFocusRect draws by XOR, so drawing it a second time at the same place removes it.
  if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item->rcItem);
  return 1;
}

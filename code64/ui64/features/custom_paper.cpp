// The custom paper size dialogs: the display unit change, the user paper
// sizes dialog and its slot list, the custom size input dialog, the
// module's commands and the size limits of the dialogs' controls.
#include "ui64/features/custom_paper.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "context/context.h"
#include "files/context_queries.h"
#include "files/settings_lists.h"
#include "items/constant_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/units.h"
#include "modules/custom_paper.h"
#include "outside/resource_strings.h"
#include "ui64/services/control_items.h"
#include "ui64/services/user_lists.h"
#include "ui64/services/value_checks.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Items of the custom sizes that the library names nowhere else.
constexpr uint16_t kItemConvertedDspUnit = 1149;    // wdmDspUnit
constexpr uint16_t kItemPaperFreeSizeOrient2 = 1195;  // wdmPaperFreeSizeOrient2
constexpr uint16_t kItemPrintFreeSizeOrient2 = 1197;  // wdmPrintFreeSizeOrient2

// Controls of the user paper sizes dialog.
constexpr uint16_t kControlSlotTray = 2217;
constexpr uint16_t kControlSlotDefault = 2227;
constexpr uint16_t kControlSlotList = 2364;
constexpr uint16_t kSlotEdits[] = {2220, 2224, 2365, 2392, 2394, 2398, 2400};
constexpr uint16_t kSlotSpins[] = {2221, 2225, 2393, 2395, 2399, 2401};
constexpr uint16_t kSlotLengthControls[] = {2220, 2221, 2392, 2393, 2400, 2401};
constexpr uint16_t kSlotWidthControls[] = {2224, 2225, 2394, 2395, 2398, 2399};

// Controls of the custom size input dialog: the length and width edits
// and their spins, in the order of the binding table.
constexpr uint16_t kInputLengthControls[] = {2682, 2683, 2684, 2685, 2686, 2687};
constexpr uint16_t kInputWidthControls[] = {2689, 2690, 2691, 2692, 2693, 2694};
constexpr uint16_t kInputTray = 2697;
constexpr uint16_t kInputOrientRadios[] = {2701, 2702};
constexpr uint16_t kInputOrient2Radios[] = {3073, 3074};
constexpr uint16_t kInputDefault = 2704;
// The labels of the input dialog's length and width that show the range of
// the tray and feed chosen, and the range texts they take.
constexpr uint16_t kInputLengthRangeLabel = 2688;
constexpr uint16_t kInputWidthRangeLabel = 2695;
constexpr uint16_t kStringLengthRange = 13273;
constexpr uint16_t kStringWidthRange = 13275;

// The first resource string of the slot names: slot n is 109 + n.
constexpr uint16_t kFirstSlotName = 109;
constexpr uint32_t kUnitTenthMmFlag = 1;
constexpr uint32_t kDeviceDpi = 1200;

bool IsCommandFrom(const ControlRecord* control, UINT message, WPARAM wParam) {
  return message == WM_COMMAND && LOWORD(wParam) == control->controlId;
}

bool IsEditNotification(WPARAM wParam) { return HIWORD(wParam) == EN_KILLFOCUS || HIWORD(wParam) == EN_CHANGE; }

bool IsScrollFrom(const ControlRecord* control, UINT message, LPARAM lParam) {
  return message == WM_VSCROLL && control->window != nullptr && reinterpret_cast<HWND>(lParam) == control->window;
}

// The source paper's custom size is what the input dialog edits.
bool IsSourceInput(SettingsContext* context) { return GetItemValue(context, kItemInputFreeSizeType) == 1; }

bool IsInchInputOpen(SettingsContext* context) {
  return IsCustomPaperInInches(context) != 0 && IsSourceInput(context);
}

int SlotCount(SettingsContext* context) { return GetFreeSizeCount(context); }

bool IsSlot(SettingsContext* context, int slot) { return slot >= 0 && slot < SlotCount(context); }

int& CurrentSlot(SettingsContext* context) { return context->work->ui.freeSizeSlot; }

LRESULT SendToControl(const ControlRecord* control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (control == nullptr || control->window == nullptr) return LB_ERR;
  return SendMessageW(control->window, message, wParam, lParam);
}

void InvalidateControl(const ControlRecord* control) {
  if (control != nullptr && control->window != nullptr) InvalidateRect(control->window, nullptr, TRUE);
}

// After an edit or a spin changed the edited slot: the slot list shows the
// current slot again, the edit items go into it and the list is repainted.
void StoreIntoCurrentSlot(SettingsContext* context, DialogRecord* dialog) {
  ControlRecord* list = FindControlByCtrlId(context, dialog, kControlSlotList);
  int slot = CurrentSlot(context);
  if (!IsSlot(context, slot)) return;
  SendToControl(list, LB_SETCURSEL, static_cast<WPARAM>(slot), 0);
  StoreFreeSizeFromEditItems(context, slot);
  InvalidateControl(list);
}

// ---- Holding sizes to the range of their tray and feed.

// The first record of the dialog among the ids: the length or width that
// the dialog's range asks for.
const ControlRecord* FirstRecordOf(SettingsContext* context, const DialogRecord* dialog, const uint16_t* ids,
                                   size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ControlRecord* control = FindControlByCtrlId(context, dialog, ids[i]);
    if (control != nullptr && control->item != nullptr) return control;
  }
  return nullptr;
}

// The control's item held to the control's range in the user's unit
// (HoldLengthInShownRange): a value outside the range the labels show
// becomes the nearer bound as typing it stores it. True when the item
// changed.
bool HoldSizeInRange(SettingsContext* context, const DialogRecord* dialog, const ControlRecord* control) {
  if (control == nullptr || control->item == nullptr) return false;
  int32_t minimum = 0;
  int32_t maximum = 0;
  if (!GetPaperSpinLimits(context, dialog, control, &minimum, &maximum) || minimum > maximum) return false;
  uint16_t id = control->item->id;
  auto value = static_cast<int32_t>(GetOptionById(context, id));
  int32_t held = HoldLengthInShownRange(context, value, minimum, maximum);
  if (held == value) return false;
  SetOptionById(context, id, static_cast<ULONG_PTR>(static_cast<uint32_t>(held)));
  return true;
}

// The length and width being edited, held to the range of the dialog's
// tray and feed; true when either changed.
bool HoldEditedSize(SettingsContext* context, const DialogRecord* dialog, const uint16_t* lengths, size_t lengthCount,
                    const uint16_t* widths, size_t widthCount) {
  bool length = HoldSizeInRange(context, dialog, FirstRecordOf(context, dialog, lengths, lengthCount));
  bool width = HoldSizeInRange(context, dialog, FirstRecordOf(context, dialog, widths, widthCount));
  return length || width;
}

// OK of the user paper sizes: every slot's size held to the range of its
// own tray and feed, as the slot list keeps them; the current slot stays in
// the edit items.
void HoldEverySlotInRange(SettingsContext* context, const DialogRecord* dialog) {
  int current = CurrentSlot(context);
  if (IsSlot(context, current)) StoreFreeSizeFromEditItems(context, current);
  int count = SlotCount(context);
  for (int i = 0; i < count; ++i) {
    CopyFreeSizeToEditItems(context, static_cast<uint32_t>(i));
    if (HoldEditedSize(context, dialog, kSlotLengthControls, std::size(kSlotLengthControls), kSlotWidthControls,
                       std::size(kSlotWidthControls))) {
      StoreFreeSizeFromEditItems(context, i);
    }
  }
  if (IsSlot(context, current)) CopyFreeSizeToEditItems(context, static_cast<uint32_t>(current));
}

// OK of the custom size input: the size held to the range of the tray and
// feed chosen, in inches too when those are what the dialog edits.
void HoldInputSizeInRange(SettingsContext* context, const DialogRecord* dialog) {
  HoldEditedSize(context, dialog, kInputLengthControls, std::size(kInputLengthControls), kInputWidthControls,
                 std::size(kInputWidthControls));
  if (IsInchInputOpen(context)) NormalizeInchPaperSize(context);
}

// A range label of the input dialog shows its text with the range of the
// tray and feed chosen (the text's decoration reads them).
void ShowRangeLabel(SettingsContext* context, const DialogRecord* dialog, uint16_t labelId, uint16_t stringId) {
  HWND label = dialog->window != nullptr ? GetDlgItem(dialog->window, labelId) : nullptr;
  if (label == nullptr) return;
  WCHAR text[kTextBufferChars] = {};
  WCHAR shown[kTextBufferChars] = {};
  LoadResString(context, stringId, text, kTextBufferChars, 1);
  GetWindowTextW(label, shown, kTextBufferChars);
  if (std::u16string_view(text) != std::u16string_view(shown)) SetWindowTextW(label, text);
}

// ---- Slot list 2364.

LRESULT InitSlotList(SettingsContext* context, DialogRecord* dialog, ControlRecord* list) {
  int count = SlotCount(context);
  if (SendToControl(list, LB_GETCOUNT, 0, 0) != count) {
    SendToControl(list, LB_RESETCONTENT, 0, 0);
    WCHAR name[kTextBufferChars] = {};
    for (int i = 0; i < count; ++i) {
      auto stringId = static_cast<uint16_t>(kFirstSlotName + i);
      LoadResString(context, stringId, name, kTextBufferChars, 0);
      LRESULT index = SendToControl(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      if (index >= 0) SendToControl(list, LB_SETITEMDATA, static_cast<WPARAM>(index), stringId);
    }
  }
  CurrentSlot(context) = 0;
  SendToControl(list, LB_SETCURSEL, 0, 0);
  CopyFreeSizeToEditItems(context, 0);
  DispatchItemCommand(context, dialog, list, MAKEWPARAM(list->controlId, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list->window));
  return 1;
}

// The current slot is drawn highlighted, whatever the list's selection.
LRESULT DrawSlotEntry(SettingsContext* context, ControlRecord* list, const DRAWITEMSTRUCT* item) {
  if (item == nullptr || item->hDC == nullptr) return 1;
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 && item->itemData != 0) {
    HDC dc = item->hDC;
    bool greyed = (list->state & kControlDisabledMask) != 0 ||
                  (list->window != nullptr && IsWindowEnabled(list->window) == FALSE);
    bool current = static_cast<int>(item->itemData) - kFirstSlotName == CurrentSlot(context);
    int background = greyed ? COLOR_BTNFACE : (current ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    int textColor = greyed ? COLOR_GRAYTEXT : (current ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    COLORREF oldBackground = SetBkColor(dc, GetSysColor(background));
    COLORREF oldText = SetTextColor(dc, GetSysColor(textColor));
    WCHAR name[kTextBufferChars] = {};
    LoadResString(context, static_cast<uint32_t>(item->itemData), name, kTextBufferChars, 0);
    int length = 0;
    while (name[length] != 0) ++length;
    SIZE extent = {};
    GetTextExtentPoint32W(dc, name, length, &extent);
    RECT area = item->rcItem;
    int y = area.top + (area.bottom - area.top - extent.cy) / 2;
    ExtTextOutW(dc, area.left, y, ETO_CLIPPED | ETO_OPAQUE, &area, name, static_cast<UINT>(length), nullptr);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBackground);
  }
  if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) {
    DrawFocusRect(item->hDC, &item->rcItem);
  }
  return 1;
}

LRESULT OnSlotListCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* list, WPARAM wParam,
                          LPARAM lParam) {
  switch (HIWORD(wParam)) {
    case LBN_SELCHANGE: {
      DispatchItemCommand(context, dialog, list, wParam, lParam);
      if (IsSlot(context, CurrentSlot(context))) StoreFreeSizeFromEditItems(context, CurrentSlot(context));
      LRESULT chosen = SendToControl(list, LB_GETCURSEL, 0, 0);
      if (chosen >= 0 && IsSlot(context, static_cast<int>(chosen))) {
        CurrentSlot(context) = static_cast<int>(chosen);
        CopyFreeSizeToEditItems(context, static_cast<uint32_t>(chosen));
        DispatchItemCommand(context, dialog, list, wParam, lParam);
        InvalidateControl(list);
        RefreshDialogItems(context, dialog, 0);
      }
      return 1;
    }
    case LBN_SETFOCUS:
      // A click on the page settles the focus on the current slot.
      if (IsSlot(context, CurrentSlot(context))) {
        SendToControl(list, LB_SETCURSEL, static_cast<WPARAM>(CurrentSlot(context)), 0);
        if (dialog->window != nullptr) {
          SendMessageW(dialog->window, WM_LBUTTONDOWN, 0, 0);
          SendMessageW(dialog->window, WM_LBUTTONUP, 0, 0);
        }
      }
      return 1;
    case LBN_KILLFOCUS:
      return 1;
    default:
      return 0;
  }
}

// Default: every slot takes the description's defaults.
LRESULT ResetAllSlots(SettingsContext* context, DialogRecord* dialog, ControlRecord* button, WPARAM wParam,
                      LPARAM lParam) {
  LoadFreeSizeTable(context);
  int count = SlotCount(context);
  for (int i = 0; i < count; ++i) {
    CopyFreeSizeToEditItems(context, static_cast<uint32_t>(i));
    DispatchItemCommand(context, dialog, button, wParam, lParam);
    CurrentSlot(context) = i;
    StoreFreeSizeFromEditItems(context, i);
  }
  ControlRecord* list = FindControlByCtrlId(context, dialog, kControlSlotList);
  SendToControl(list, LB_SETCURSEL, 0, 0);
  CurrentSlot(context) = 0;
  CopyFreeSizeToEditItems(context, 0);
  InvalidateControl(list);
  RefreshDialogItems(context, dialog, 0);
  return 1;
}

// ---- The unit change.

// A length of the source paper in 0.01 inch: its direct conversion when it
// is the description's default, else rounded up to 0.1 mm first and then
// truncated to 0.01 inch, within the dimension's spin range.
int32_t ToHundredthInch(SettingsContext* context, int32_t raw, int isLength) {
  if (IsPaperSizeAtDefault(context, raw, isLength)) return GetItemInUserUnits(context, 0, raw);
  uint32_t magnitude = raw < 0 ? 0u : static_cast<uint32_t>(raw);
  auto inch = static_cast<int32_t>(
      ConvertTenthMmToHundredthInch(DeviceToUserUnits(kUnitTenthMmFlag, magnitude, kDeviceDpi)));
  DialogRecord* input = FindDialog(context, kDialogCustomSizeInput);
  const ControlRecord* spin = FindPaperSizeSpinControl(context, input, isLength);
  int32_t minimum = 0;
  int32_t maximum = 0;
  if (spin != nullptr && GetPaperSpinLimits(context, input, spin, &minimum, &maximum)) {
    if (inch > maximum) inch = maximum;
    if (inch < minimum) inch = minimum;
  }
  return inch;
}

// Back from 0.01 inch to 1/1200 inch through 0.1 mm rounded up; a default
// length stays as it is.
int32_t FromHundredthInch(SettingsContext* context, int32_t raw, int32_t inch, int isLength) {
  if (IsPaperSizeAtDefault(context, raw, isLength)) return raw;
  uint32_t magnitude = inch < 0 ? 0u : static_cast<uint32_t>(inch);
  int32_t value = SetItemFromUserUnits(context, 0, static_cast<int32_t>(ConvertHundredthInchToTenthMm(magnitude)));
  DialogRecord* input = FindDialog(context, kDialogCustomSizeInput);
  const ControlRecord* spin = FindPaperSizeSpinControl(context, input, isLength);
  int32_t minimum = 0;
  int32_t maximum = 0;
  if (spin != nullptr && GetPaperSpinLimits(context, input, spin, &minimum, &maximum)) {
    int32_t high = SetItemFromUserUnits(context, 0, maximum);
    int32_t low = SetItemFromUserUnits(context, 0, minimum);
    if (value > high) value = high;
    if (value < low) value = low;
  }
  return value;
}

// ---- Commands 200 and 201.

struct InputBinding {
  const uint16_t* controls;
  size_t count;
  uint16_t sourceItem;
  uint16_t outputItem;
};

const InputBinding kInputBindings[] = {
    {kInputLengthControls, std::size(kInputLengthControls), kItemPaperFreeSizeLength, kItemPrintFreeSizeLength},
    {kInputWidthControls, std::size(kInputWidthControls), kItemPaperFreeSizeWidth, kItemPrintFreeSizeWidth},
    {&kInputTray, 1, kItemPaperFreeSizeTray, kItemPrintFreeSizeTray},
    {kInputOrientRadios, std::size(kInputOrientRadios), kItemPaperFreeSizeOrient, kItemPrintFreeSizeOrient},
    {kInputOrient2Radios, std::size(kInputOrient2Radios), kItemPaperFreeSizeOrient2, kItemPrintFreeSizeOrient2},
};

// Every record of the control in any dialog takes the item and its node.
void BindControlEverywhere(SettingsContext* context, uint16_t controlId, uint16_t itemId) {
  SettingItem* item = FindItem(context, itemId);
  DialogTable* dialogs = context->dialogs;
  if (item == nullptr || dialogs == nullptr || dialogs->rows == nullptr) return;
  const uint8_t* node = context->description != nullptr ? GetItemNode(context, item->nameKey) : nullptr;
  for (uint16_t d = 0; d < dialogs->count; ++d) {
    DialogRecord& dialog = dialogs->rows[d];
    for (int i = 0; dialog.controls != nullptr && i < dialog.controlCount; ++i) {
      ControlRecord& control = dialog.controls[i];
      if (control.controlId != controlId) continue;
      control.item = item;
      control.nameKey = item->nameKey;
      control.node = node;
    }
  }
}

void BindInputControls(SettingsContext* context, bool source) {
  for (const InputBinding& binding : kInputBindings) {
    for (size_t i = 0; i < binding.count; ++i) {
      BindControlEverywhere(context, binding.controls[i], source ? binding.sourceItem : binding.outputItem);
    }
  }
}

// Swaps two stored values when the first (the length) is below the
// second; true when it did.
bool SwapWhenShorter(SettingsContext* context, uint16_t lengthItem, uint16_t widthItem) {
  auto length = static_cast<int32_t>(GetItemValue(context, lengthItem));
  auto width = static_cast<int32_t>(GetItemValue(context, widthItem));
  if (length >= width) return false;
  SetItemValue(context, lengthItem, static_cast<ULONG_PTR>(static_cast<uint32_t>(width)));
  SetItemValue(context, widthItem, static_cast<ULONG_PTR>(static_cast<uint32_t>(length)));
  return true;
}

void MakeLengthAtLeastWidth(SettingsContext* context) {
  if (SwapWhenShorter(context, kItemFreeSizeLength, kItemFreeSizeWidth) && IsSlot(context, CurrentSlot(context))) {
    StoreFreeSizeFromEditItems(context, CurrentSlot(context));
  }
  SwapWhenShorter(context, kItemPaperFreeSizeLength, kItemPaperFreeSizeWidth);
  SwapWhenShorter(context, kItemPrintFreeSizeLength, kItemPrintFreeSizeWidth);
  if (IsInchInputOpen(context)) SwapWhenShorter(context, kItemPaperInchLength, kItemPaperInchWidth);
}

}  // namespace

void ApplyDisplayUnitChange(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  ULONG_PTR unit = GetItemValue(context, kItemDspUnit);
  if ((GetItemValue(context, kItemConvertedDspUnit) & 0xFF) == (unit & 0xFF)) return;
  SetItemValue(context, kItemConvertedDspUnit, unit);
  if (!IsSourceInput(context)) return;
  if (IsCustomPaperInInches(context)) {
    auto length = static_cast<int32_t>(GetItemValue(context, kItemPaperFreeSizeLength));
    auto width = static_cast<int32_t>(GetItemValue(context, kItemPaperFreeSizeWidth));
    SetItemValue(context, kItemPaperInchLength, static_cast<uint32_t>(ToHundredthInch(context, length, 1)));
    SetItemValue(context, kItemPaperInchWidth, static_cast<uint32_t>(ToHundredthInch(context, width, 0)));
  } else if (IsMetricCustomPaper(context)) {
    auto length = static_cast<int32_t>(GetItemValue(context, kItemPaperFreeSizeLength));
    auto width = static_cast<int32_t>(GetItemValue(context, kItemPaperFreeSizeWidth));
    auto inchLength = static_cast<int32_t>(GetItemValue(context, kItemPaperInchLength));
    auto inchWidth = static_cast<int32_t>(GetItemValue(context, kItemPaperInchWidth));
    SetItemValue(context, kItemPaperFreeSizeLength,
                 static_cast<uint32_t>(FromHundredthInch(context, length, inchLength, 1)));
    SetItemValue(context, kItemPaperFreeSizeWidth,
                 static_cast<uint32_t>(FromHundredthInch(context, width, inchWidth, 0)));
  }
}

int IsPaperSizeAtDefault(SettingsContext* context, int32_t value, int isLength) {
  if (context == nullptr) return 0;
  DialogRecord* input = FindDialog(context, kDialogCustomSizeInput);
  const ControlRecord* spin = FindPaperSizeSpinControl(context, input, isLength);
  NumericValueRecord record = {};
  if (spin == nullptr || !ReadNumericValueRecord(spin->node, &record)) return 0;
  return record.defaultValue == value ? 1 : 0;
}

int GetCustomSizeRangeForDialog(SettingsContext* context, const DialogRecord* dialog, const ControlRecord* control,
                                int32_t* minimum, int32_t* maximum) {
  if (context == nullptr || dialog == nullptr || control == nullptr || minimum == nullptr || maximum == nullptr) {
    return 0;
  }
  uint16_t id = control->controlId;
  int isLength = 0;
  if (IsOneOf(id, kSlotLengthControls) || IsOneOf(id, kInputLengthControls)) {
    isLength = 1;
  } else if (!IsOneOf(id, kSlotWidthControls) && !IsOneOf(id, kInputWidthControls)) {
    return 0;
  }
  return GetCustomSizeLimits(context, dialog->dialogId, isLength, maximum, minimum);
}

int GetPaperSpinLimits(SettingsContext* context, const DialogRecord* dialog, const ControlRecord* control,
                       int32_t* minimum, int32_t* maximum) {
  if (context == nullptr || control == nullptr || minimum == nullptr || maximum == nullptr) return 0;
  int32_t rawMin = 0;
  int32_t rawMax = 0;
  if (GetCustomSizeRangeForDialog(context, dialog, control, &rawMin, &rawMax)) {
    *minimum = GetItemInUserUnits(context, 0, rawMin);
    *maximum = GetItemInUserUnits(context, 0, rawMax);
    return 1;
  }
  NumericValueRecord record = {};
  if (!ReadNumericValueRecord(control->node, &record)) return 0;
  // Both ends rounded inwards: a user value that converts back beyond the
  // node's range is one step too far.
  int32_t high = GetItemInUserUnits(context, 0, record.maximum);
  if (SetItemFromUserUnits(context, 0, high) > record.maximum) --high;
  int32_t low = GetItemInUserUnits(context, 0, record.minimum);
  if (SetItemFromUserUnits(context, 0, low) < record.minimum) ++low;
  *minimum = low;
  *maximum = high;
  return 1;
}

LRESULT FreeSizeDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return 0;
  if (control == nullptr) {
    // OK: the engine closes the dialog and saves the slots after this.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) HoldEverySlotInRange(context, dialog);
    return 0;
  }
  uint16_t id = control->controlId;
  if (id == kControlSlotList) {
    switch (message) {
      case WM_INITDIALOG:
        return InitSlotList(context, dialog, control);
      case WM_DRAWITEM:
        return DrawSlotEntry(context, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      case WM_COMMAND:
        return LOWORD(wParam) == id ? OnSlotListCommand(context, dialog, control, wParam, lParam) : 0;
      default:
        return 0;
    }
  }
  if (IsOneOf(id, kSlotEdits)) {
    if (!IsCommandFrom(control, message, wParam) || !IsEditNotification(wParam)) return 0;
    DispatchItemCommand(context, dialog, control, wParam, lParam);
    // A size typed outside the range of the slot's tray and feed becomes
    // the nearer bound once the field is left.
    if (HIWORD(wParam) == EN_KILLFOCUS && (IsOneOf(id, kSlotLengthControls) || IsOneOf(id, kSlotWidthControls))) {
      HoldSizeInRange(context, dialog, control);
    }
    StoreIntoCurrentSlot(context, dialog);
    return 1;
  }
  if (IsOneOf(id, kSlotSpins)) {
    if (!IsScrollFrom(control, message, lParam)) return 0;
    DispatchItemMessage(context, dialog, control, message, wParam, lParam);
    StoreIntoCurrentSlot(context, dialog);
    return 1;
  }
  if (id == kControlSlotTray && IsCommandFrom(control, message, wParam)) {
    // The engine applies the new tray after this answer.
    LRESULT chosen = SendToControl(FindControlByCtrlId(context, dialog, kControlSlotList), LB_GETCURSEL, 0, 0);
    if (chosen >= 0 && IsSlot(context, static_cast<int>(chosen))) {
      StoreFreeSizeFromEditItems(context, static_cast<int>(chosen));
    }
    return 0;
  }
  if (id == kControlSlotDefault && IsCommandFrom(control, message, wParam)) {
    return ResetAllSlots(context, dialog, control, wParam, lParam);
  }
  return 0;
}

LRESULT FreeSizeInputProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam) {
  if (context == nullptr || dialog == nullptr) return 0;
  if (control == nullptr) {
    // OK: the engine closes the dialog after this.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) HoldInputSizeInRange(context, dialog);
    return 0;
  }
  uint16_t id = control->controlId;
  if (message == WM_PAINT) {
    // A refresh of the size controls shows their range as it stands now.
    if (IsOneOf(id, kInputLengthControls)) ShowRangeLabel(context, dialog, kInputLengthRangeLabel, kStringLengthRange);
    if (IsOneOf(id, kInputWidthControls)) ShowRangeLabel(context, dialog, kInputWidthRangeLabel, kStringWidthRange);
    return 0;
  }
  if (IsOneOf(id, kInputLengthControls) || IsOneOf(id, kInputWidthControls)) {
    if (IsCommandFrom(control, message, wParam) && IsEditNotification(wParam)) {
      DispatchItemCommand(context, dialog, control, wParam, lParam);
      return 1;
    }
    if (IsScrollFrom(control, message, lParam)) {
      DispatchItemMessage(context, dialog, control, message, wParam, lParam);
      return 1;
    }
    return 0;
  }
  bool sizeSetting = id == kInputTray || id == kInputDefault || IsOneOf(id, kInputOrientRadios);
  if (!sizeSetting || !IsCommandFrom(control, message, wParam) || !IsInchInputOpen(context)) return 0;
  // The tray or orientation changes the limits the inch values must keep.
  DispatchItemCommand(context, dialog, control, wParam, lParam);
  NormalizeInchPaperSize(context);
  return 1;
}

LRESULT PaperSizeDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam, void* /*privateBlock*/) {
  if (context == nullptr || dialog == nullptr) return 0;
  switch (dialog->dialogId) {
    case kDialogDisplayUnit:
      // The engine closes the dialog after this: the answer stays 0.
      if (control == nullptr && message == WM_COMMAND && LOWORD(wParam) == IDOK) ApplyDisplayUnitChange(context);
      return 0;
    case kDialogUserPaperSizes:
      return FreeSizeDialogProc(context, dialog, control, message, wParam, lParam);
    case kDialogCustomSizeInput:
      return FreeSizeInputProc(context, dialog, control, message, wParam, lParam);
    default:
      return 0;
  }
}

int32_t InterfacePaperSizeModuleEvent(SettingsContext* context, uint16_t code, void* /*privateBlock*/) {
  if (code < kEventBindSourcePaper || code > kEventStoreCurrentSlot) return 0;
  if (context == nullptr || context->work == nullptr) return 1;
  switch (code) {
    case kEventBindSourcePaper:
    case kEventBindOutputPaper:
      BindInputControls(context, code == kEventBindSourcePaper);
      break;
    case kEventLengthAtLeastWidth:
      MakeLengthAtLeastWidth(context);
      break;
    case kEventSelectSourceSlot:
      SelectFreeSizePaper(context, static_cast<uint32_t>(GetItemValue(context, kItemPaperSize)), kFreeSizeSelectTray);
      break;
    case kEventSelectOutputSlot:
      SelectFreeSizePaper(context, static_cast<uint32_t>(GetItemValue(context, kItemOutPaperSize)),
                          kFreeSizeSelectTray);
      break;
    default:  // kEventStoreCurrentSlot
      if (IsSlot(context, CurrentSlot(context))) StoreFreeSizeFromEditItems(context, CurrentSlot(context));
      break;
  }
  return 1;
}

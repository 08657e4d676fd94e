// The user quality sets of the print-quality tab.
#include "ui64/features/user_quality.h"

#include "context/context.h"
#include "context/module_broadcast.h"
#include "files/settings_lists.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/snapshots.h"
#include "items/text_convert.h"
#include "outside/resource_strings.h"
#include "ui64/services/control_items.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/value_change.h"
#include "win/user.h"
#include "items/item_ids.h"

namespace {

// After the save dialog, this item's option is read as the icon of the chosen slot.
constexpr uint16_t kItemUserSetType = 949;    // wdmUserSetType

constexpr uint16_t kDialogPrintQuality = 1006;
constexpr uint16_t kControlUseUserSet = 2133;
constexpr uint16_t kControlUserSets = 2134;
constexpr uint16_t kControlSaveUserSet = 2136;

// Stored values 32-39 of xdmUserPrintMacro are sets 0-7; icon option d of
// the save dialog is slot d - 6137 and list option d - 6002.
constexpr ULONG_PTR kFirstSetValue = 32;
// A set's number, its list index and its entry's itemID are the same, 0–7.
constexpr int kSetCount = 8;
constexpr uint32_t kListOptionFromIcon = 6002;
constexpr uint32_t kNotifyColorModes = 36;
constexpr uint16_t kGroupPaper = 1;

// For example, 35 gives set 3, while 31 or 40 give -1.
int SetOfValue(ULONG_PTR value) {
  return value >= kFirstSetValue && value < kFirstSetValue + kSetCount ? static_cast<int>(value - kFirstSetValue) : -1;
}

// Gives LB_ERR for a missing record or window, which callers treat like having no selection.
LRESULT Send(const ControlRecord* control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (control == nullptr || control->window == nullptr) return LB_ERR;
  return SendMessageW(control->window, message, wParam, lParam);
}

// Always looks up the list on the print-quality page, whichever page the caller is on.
ControlRecord* SetList(SettingsContext* context) {
  return FindControlByCtrlId(context, FindDialog(context, kDialogPrintQuality), kControlUserSets);
}

int SelectedSet(SettingsContext* context) {
  LRESULT selected = Send(SetList(context), LB_GETCURSEL, 0, 0);
  // No selection (LB_ERR) or an index past 7 gives -1.
  return selected >= 0 && selected < kSetCount ? static_cast<int>(selected) : -1;
}

LRESULT OnUseUserSet(SettingsContext* context, DialogRecord* page, ControlRecord* box, WPARAM wParam, LPARAM lParam) {
  bool ticked = Send(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  bool inUse = GetItemValue(context, kItemUseUserMacro) == 1;
  // Acts only when the box differs from the stored value, so a click that changes nothing is
  // ignored.
  if (ticked == inUse) return 1;
  if (ticked) {
    int set = SelectedSet(context);
    // With no set selected nothing is loaded, but the box's command is still dispatched.
    if (set >= 0) LoadQualityByIndex(context, set);
  } else {
    // The items of the quality type chosen in the radio group come back:
    // the radio's id is the option of xdmPrintMacro.
    auto radioId = static_cast<uint16_t>(GetOptionById(context, kItemPrintMacro));
    ControlRecord* radio = FindControlByCtrlId(context, page, radioId);
    if (radio != nullptr) RefreshDependentItems(context, page, radio->node, radio->groupKind);
  }
  DispatchItemCommand(context, page, box, wParam, lParam);
  // In both branches the box's command is dispatched and the other modules are notified
  // afterwards.
  BroadcastModuleNotify(context, kNotifyColorModes, nullptr);
  return 1;
}

// The set's name: the set is loaded inside a snapshot that is given back,
// so painting leaves the settings as they were.
void SetName(SettingsContext* context, int set, WCHAR* name, int size) {
  name[0] = 0;
  SettingItem* item = FindItem(context, kItemUserSetName);
  if (item == nullptr) return;
  PushSettingsSnapshot(context);
  LoadQualityByIndex(context, set);
  WCHAR text[kTextBufferChars] = {};
  GetItemString(context, item, text);
  PopSettingsSnapshot(context, 1);
  int at = 0;
  // The name is cut to size - 1 characters and always terminated.
  for (; text[at] != 0 && at < size - 1; ++at) name[at] = text[at];
  name[at] = 0;
}

LRESULT DrawUserSet(SettingsContext* context, DialogRecord* page, ControlRecord* list, LPARAM lParam) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (item == nullptr) return 1;
  // Entries without item data, or actions without drawing or selection, are not painted; only a
  // focus change draws the focus rectangle.
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0 || item->itemData == 0) {
    if ((item->itemAction & ODA_FOCUS) != 0 && item->hDC != nullptr) DrawFocusRect(item->hDC, &item->rcItem);
    return 1;
  }
  bool greyed = (list->state & kControlDisabledMask) != 0 ||
                (list->window != nullptr && IsWindowEnabled(list->window) == FALSE);
  int set = static_cast<int>(item->itemID);
  WCHAR name[kTextBufferChars] = {};
  if (set >= 0 && set < kSetCount) SetName(context, set, name, kTextBufferChars);
  // A set nobody has named yet (every set of a new printer) shows the
  // name of its slot, as the save dialog's icon list names it.
  if (name[0] == 0 && set >= 0 && set < kSetCount) {
    CopyWideText(name, kTextBufferChars, LoadOptionText(context, static_cast<uint16_t>(kUserSetIcon + set)));
  }
  // Greyed entries take their icon from the grey series, and each series is offset by itemID.
  auto icon = static_cast<uint16_t>((greyed ? kUserSetGreyIcon : kUserSetIcon) + item->itemID);
  return DrawOwnerEntry(context, page, list, item, name, icon, greyed);
}

LRESULT OnSetChosen(SettingsContext* context, DialogRecord* page, ControlRecord* list) {
  LRESULT selected = Send(list, LB_GETCURSEL, 0, 0);
  // Only a selection within 0–7 loads a set.
  if (selected < 0 || selected >= kSetCount) return 1;
  LoadQualityByIndex(context, static_cast<int>(selected));
  // The entry's item data becomes the list item's option; this is skipped when the lookup fails.
  LRESULT data = Send(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
  if (list->item != nullptr && data != LB_ERR) {
    SetOptionById(context, list->item->id, static_cast<ULONG_PTR>(data));
    ApplyItemValue(context, page, list, static_cast<ULONG_PTR>(data), 0);
  }
  RefreshDependentItems(context, page, list->node, list->groupKind);
  BroadcastModuleNotify(context, kNotifyColorModes, nullptr);
  return 1;
}

LRESULT OnSaveUserSet(SettingsContext* context, DialogRecord* page, ControlRecord* button, WPARAM wParam,
                      LPARAM lParam) {
  int set = SelectedSet(context);
  if (set < 0) return 1;
  LoadQualityByIndex(context, set);
  // Cleared before the dispatch, so only a nonzero value set during it lets the save go on;
  // otherwise nothing is saved.
  context->work->ui.sheetOk = 0;
  DispatchItemCommand(context, page, button, wParam, lParam);
  if (context->work->ui.sheetOk == 0) return 1;
  RefreshOptionGroup(context, kGroupPaper);
  auto icon = static_cast<uint32_t>(GetOptionById(context, kItemUserSetType));
  // An icon outside the eight slot icons ends the save. For example, kUserSetIcon + 2 means slot
  // 2.
  if (icon < kUserSetIcon || icon >= kUserSetIcon + kSetCount) return 1;
  int slot = static_cast<int>(icon - kUserSetIcon);
  ControlRecord* list = SetList(context);
  // The list item's option is derived from the icon by subtracting kListOptionFromIcon.
  if (list != nullptr && list->item != nullptr) SetOptionById(context, list->item->id, icon - kListOptionFromIcon);
  InterfaceSaveQualityByIndex(context, slot);
  if (list != nullptr && list->window != nullptr) InvalidateRect(list->window, nullptr, TRUE);
  return 1;
}

}  // namespace

LRESULT UserQualityPageProc(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam) {
  if (context == nullptr || context->work == nullptr || page == nullptr || control == nullptr) return 0;
  // The page offers a command to each of its controls in turn: only the
  // control it comes from takes it.
  if (message == WM_COMMAND && LOWORD(wParam) != control->controlId) return 0;
  switch (control->controlId) {
    case kControlUseUserSet:
      if (message == WM_COMMAND) return OnUseUserSet(context, page, control, wParam, lParam);
      return 0;
    case kControlUserSets:
      if (message == WM_DRAWITEM) return DrawUserSet(context, page, control, lParam);
      if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) return OnSetChosen(context, page, control);
      return 0;
    case kControlSaveUserSet:
      if (message == WM_COMMAND) return OnSaveUserSet(context, page, control, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

LRESULT MeasureUserSetList(const ControlRecord* control, LPARAM lParam) {
  auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  if (control == nullptr || control->controlId != kControlUserSets || measure == nullptr) return 0;
  // Doubles the default height for list 2134 only; other controls get 0 and keep their measure.
  measure->itemHeight *= 2;
  return 1;
}

void ShowSelectedUserSet(SettingsContext* context) {
  DialogRecord* page = FindDialog(context, kDialogPrintQuality);
  // For example, a stored value of 32 selects set 0; values outside 32–39 change nothing.
  int set = SetOfValue(GetItemValue(context, kItemUserPrintMacro));
  if (page == nullptr || set < 0) return;
  Send(SetList(context), LB_SETCURSEL, static_cast<WPARAM>(set), 0);
  // The set's settings are loaded only while user sets are in use; the selection is shown either
  // way.
  if (GetItemValue(context, kItemUseUserMacro) == 1) LoadQualityByIndex(context, set);
  RefreshDialogItems(context, page, 0);
}

void LoadNameOfUserSetInUse(SettingsContext* context) {
  int set = GetUserMacroIndex(context);
  // -1 means no user set is in use, and the name item is left unchanged.
  if (set == -1) return;
  SettingItem* item = FindItem(context, kItemUserSetName);
  if (item == nullptr) return;
  WCHAR name[kTextBufferChars] = {};
  SetName(context, set, name, kTextBufferChars);
  SetItemString(context, item, name);
}

void SaveUserSetInUse(SettingsContext* context) {
  // Nothing is saved unless user sets are in use and the stored value maps to a set 0–7.
  if (GetItemValue(context, kItemUseUserMacro) != 1) return;
  int set = SetOfValue(GetItemValue(context, kItemUserPrintMacro));
  if (set >= 0) InterfaceSaveQualityByIndex(context, set);
}

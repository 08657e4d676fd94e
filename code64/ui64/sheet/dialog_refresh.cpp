// The dialog refresh.
#include "ui64/sheet/dialog_refresh.h"

#include <cstring>
#include <iterator>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "modules/preset_cache.h"
#include "ui64/services/control_items.h"
#include "ui64/services/edit_state.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/page_support.h"
#include "ui64/sheet/sheet_apply.h"
#include "win/commctrl.h"
#include "win/strings.h"
#include "win/user.h"

namespace {

// The id of a template's labels (IDC_STATIC).
constexpr uint16_t kTemplateLabelId = 0xFFFF;

// Dialogs and controls the refresh treats apart.
constexpr uint16_t kDialogPresetMaintenance = 1007;  // keeps the custom setting it edits
constexpr uint16_t kDialogOptions = 1011;
constexpr uint16_t kDialogPresetStore = 1032;
constexpr uint16_t kDialogCustomSize = 1017;
constexpr uint16_t kDialogCustomSize2 = 1041;
constexpr uint16_t kDialogDiskLimit = 4024;
constexpr uint16_t kDialogLimitNup = 4031;
constexpr uint16_t kControlPresetKeepsItem = 2146;
constexpr uint16_t kControlStampDelete = 2406;  // refreshed at every pass
constexpr uint16_t kControlNeverDisabled = 2164;
constexpr uint16_t kControlCancel = IDCANCEL;

// Items whose change does not leave the current custom setting.
constexpr uint16_t kItemsKeepingPreset[] = {kItemPresetName, kItemUIModeChange, kItemLogCode, kItemChapterNum};


// Control types.
constexpr uint16_t kTypeCoupledScroll = 23;
constexpr uint16_t kTypeListFirst = 42;
constexpr uint16_t kTypeListLast = 49;
constexpr uint16_t kTypeCheckList = 47;
constexpr uint16_t kTypeIconList = 50;
constexpr uint16_t kTypeTab = 104;

// Words of the extra blocks that name related items.
constexpr size_t kColorAdjustFirstWord = 3;
constexpr size_t kColorAdjustItems = 6;
constexpr size_t kStampSampleFirstWord = 1;
constexpr size_t kStampSampleItems = 14;

// Related items by dialog.
constexpr uint16_t kCustomSizeItems[] = {939, 940, 342, 343, 346, 347, 1199, 1200, 1195, 1196, 1197, 1198};
constexpr uint16_t kDiskLimitItems[] = {604, 605, 606};
constexpr uint16_t kCopyProtectFirst = 512;
constexpr uint16_t kCopyProtectLast = 529;
constexpr uint16_t kCopyProtectNotRelated = 521;

// State word fields.
constexpr uint32_t kShownMask = 0x3;
constexpr uint32_t kStateHidden = 1;
constexpr uint32_t kEnableShift = 2;
constexpr uint32_t kEnableMask = 0xC;
constexpr uint32_t kStateGreyed = 1;

uint32_t ChangeStateOf(const SettingsContext* context, uint16_t id) {
  const SettingItem* row = FindItem(context, id);
  return row != nullptr ? (row->stateGroup & kStateWriteMask) : 0;
}

bool AnyChanged(const SettingsContext* context, const uint16_t* ids, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (ChangeStateOf(context, ids[i]) != 0) return true;
  }
  return false;
}

uint16_t ExtraKind(const ControlRecord& control) {
  if (control.extra == nullptr) return 0;
  uint16_t kind = 0;
  std::memcpy(&kind, control.extra, sizeof(kind));
  return kind;
}

uint16_t ExtraWord(const ControlRecord& control, size_t index) {
  uint16_t word = 0;
  std::memcpy(&word, static_cast<const uint8_t*>(control.extra) + index * sizeof(uint16_t), sizeof(word));
  return word;
}

bool AnyExtraItemChanged(const SettingsContext* context, const ControlRecord& control, size_t first, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (ChangeStateOf(context, ExtraWord(control, first + i)) != 0) return true;
  }
  return false;
}

// Whether an item that the control shows besides its own changed.
bool RelatedItemChanged(SettingsContext* context, const DialogRecord* dialog, const ControlRecord& control) {
  uint16_t kind = ExtraKind(control);
  if (kind == kExtraBlockColorAdjust) {
    if (AnyExtraItemChanged(context, control, kColorAdjustFirstWord, kColorAdjustItems)) return true;
  } else if (kind == kExtraBlockStampSample) {
    if (ChangeStateOf(context, kItemFuncSelectWaterMark) != 0) return true;
    if (GetItemValue(context, kItemFuncSelectWaterMark) != 0 &&
        AnyExtraItemChanged(context, control, kStampSampleFirstWord, kStampSampleItems)) {
      return true;
    }
  }
  if (GetItemValue(context, kItemCopyProtect) != 0) {
    for (uint16_t id = kCopyProtectFirst; id <= kCopyProtectLast; ++id) {
      if (id != kCopyProtectNotRelated && ChangeStateOf(context, id) != 0) return true;
    }
  }
  switch (dialog->dialogId) {
    case kDialogCustomSize:
    case kDialogCustomSize2:
      return AnyChanged(context, kCustomSizeItems, std::size(kCustomSizeItems));
    case kDialogDiskLimit:
      return AnyChanged(context, kDiskLimitItems, std::size(kDiskLimitItems));
    case kDialogLimitNup:
      return ChangeStateOf(context, kItemLockNupAll) != 0;
    default:
      return false;
  }
}

bool IsPresetKeepingItem(const SettingItem& row, const SettingItem* boundTo2146) {
  if (&row == boundTo2146) return true;
  for (uint16_t id : kItemsKeepingPreset) {
    if (row.id == id) return true;
  }
  return false;
}

// A change of any setting but a few leaves the current custom setting:
// item 37 goes back to none and the custom setting's name and comment are
// emptied.
void TrackCustomSetting(SettingsContext* context, const DialogRecord* dialog) {
  if (dialog->dialogId == kDialogPresetMaintenance || dialog->dialogId == kDialogPresetStore) return;
  if (GetCurrentPresetIndex(context) < 0) return;
  if (GetItemValue(context, kItemPresentUIMode) != 0 || ChangeStateOf(context, kItemPresetNo) != 0) return;
  if (dialog->dialogId == kDialogOptions) {
    HWND parent = dialog->window != nullptr ? GetParent(dialog->window) : nullptr;
    if (parent == nullptr || FindPageByWindow(context, parent) == nullptr) return;
  }
  if (context->items == nullptr || context->items->rows == nullptr) return;
  const ControlRecord* keeper = FindControlByCtrlId(context, nullptr, kControlPresetKeepsItem);
  const SettingItem* boundTo2146 = keeper != nullptr ? keeper->item : nullptr;
  for (uint16_t i = 0; i < context->items->count; ++i) {
    const SettingItem& row = context->items->rows[i];
    if ((row.stateGroup & kStateWriteMask) == 0 || IsPresetKeepingItem(row, boundTo2146)) continue;
    SetOptionById(context, kItemPresetNo, kNoPresetOption);
    RefreshPresetCombos(context);
    LoadPresetByIndex(context, -1);
    return;
  }
}

// Whether a change other than of dmCopies asks the icon lists to be drawn
// again.
bool ChangeAsksRedraw(const SettingsContext* context) {
  if (context->items == nullptr || context->items->rows == nullptr) return false;
  for (uint16_t i = 0; i < context->items->count; ++i) {
    const SettingItem& row = context->items->rows[i];
    if (row.id != kItemCopies && (row.stateGroup & kStateWriteMask) == 1) return true;
  }
  return false;
}

// The tab-page rows of a kind-6 block: u16 kind, i16 page count, the rows'
// address; each row u16 string id, i16 control count, the ids' address.
constexpr size_t kTabPageCount = 2;
constexpr size_t kTabPageRows = 8;
constexpr size_t kTabRowCount = 2;
constexpr size_t kTabRowIds = 8;
constexpr size_t kTabRowSize = 16;

const uint8_t* LoadAddress(const uint8_t* base, size_t offset) {
  const uint8_t* address = nullptr;
  std::memcpy(&address, base + offset, sizeof(address));
  return address;
}

int16_t LoadI16At(const uint8_t* base, size_t offset) {
  int16_t value = 0;
  std::memcpy(&value, base + offset, sizeof(value));
  return value;
}

// Where the control id stands on the tab control's pages: 1 on the
// selected page, 0 only on other pages, -1 on no page (or no tab window).
int TabPageVisibility(const ControlRecord& tab, uint16_t controlId) {
  const auto* block = static_cast<const uint8_t*>(tab.extra);
  int16_t pages = LoadI16At(block, kTabPageCount);
  const uint8_t* rows = LoadAddress(block, kTabPageRows);
  if (rows == nullptr || tab.window == nullptr) return -1;
  LRESULT selected = SendMessageW(tab.window, TCM_GETCURSEL, 0, 0);
  int found = -1;
  for (int16_t page = 0; page < pages; ++page) {
    const uint8_t* row = rows + page * kTabRowSize;
    int16_t count = LoadI16At(row, kTabRowCount);
    const uint8_t* ids = LoadAddress(row, kTabRowIds);
    for (int16_t i = 0; ids != nullptr && i < count; ++i) {
      uint16_t id = 0;
      std::memcpy(&id, ids + i * sizeof(uint16_t), sizeof(id));
      if (id != controlId) continue;
      if (page == selected) return 1;
      found = 0;
    }
  }
  return found;
}

const ControlRecord* FindTabControl(const DialogRecord* dialog) {
  for (int i = 0; i < dialog->controlCount; ++i) {
    if (dialog->controls[i].controlType == kTypeTab) return &dialog->controls[i];
  }
  return nullptr;
}

// The lock icon is a STATIC whose procedure the picture procedure
// replaces; the control record is its user data.
void CreateLockIcon(HWND dialogWindow, ControlRecord* control) {
  HWND icon = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | SS_BITMAP, 0, 0,
                              kLockIconSize, kLockIconSize, dialogWindow, nullptr, nullptr, nullptr);
  AttachLockIconProc(icon, control);
}

void SetLockIcon(HWND dialogWindow, ControlRecord* control, bool wanted) {
  if (dialogWindow == nullptr) return;
  HWND icon = FindLockIcon(dialogWindow, control);
  if (wanted && icon == nullptr) CreateLockIcon(dialogWindow, control);
  if (!wanted && icon != nullptr) DestroyWindow(icon);
}

// 20 pixels left of the control, at its top (or 20 above its bottom when
// it is no higher than the icon), right after it in z-order.
void PlaceLockIcon(HWND dialogWindow, const ControlRecord& control) {
  HWND icon = FindLockIcon(dialogWindow, &control);
  if (icon == nullptr) return;
  RECT rect = {};
  GetWindowRect(control.window, &rect);
  POINT place = {rect.left - kLockIconSize, rect.top};
  if (rect.bottom - rect.top <= kLockIconSize) place.y = rect.bottom - kLockIconSize;
  ScreenToClient(dialogWindow, &place);
  if (place.x < 0) place.x = 0;
  if (place.y < 0) place.y = 0;
  SetWindowPos(icon, control.window, place.x, place.y, kLockIconSize, kLockIconSize, SWP_NOACTIVATE);
}

// Items 728, 732 and 727: an NT system, no right to change the printer and
// the caller flag: the controls' lock messages are dropped for good.
bool MessagesDroppedForGood(SettingsContext* context) {
  ULONG_PTR os = GetItemValue(context, kItemOSKind);
  return (os == 1 || os == 2) && GetItemValue(context, kItemNoPermission) == 1 &&
         GetItemValue(context, kItemCallSrc) == 1;
}

// Steps h and i: the window's enabled state and the lock icon.
void RefreshEnableAndLock(SettingsContext* context, DialogRecord* dialog, ControlRecord& control) {
  HWND window = control.window;
  uint32_t enable = (control.state & kEnableMask) >> kEnableShift;
  bool shown = (control.state & kShownMask) == 0;
  bool enabled = enable == 0;
  bool hasMessage = control.messageId != 0 || (control.extraFlags & kExtraFlagLockIcon) != 0;
  BOOL windowEnabled = IsWindowEnabled(window);
  bool disagree = (windowEnabled && enable == kStateGreyed) || (!windowEnabled && enable == 0);
  if (disagree) {
    // The installable-options list stays enabled whatever its state says,
    // except on a sheet that may change nothing.
    if (enabled || control.controlId != kControlNeverDisabled || IsReadOnlySheet(context)) {
      EnableWindow(window, enabled ? TRUE : FALSE);
    }
    if (control.controlType == kTypeCoupledScroll) {
      EnableScrollBar(window, SB_CTL, enabled ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    }
    if (control.controlType == kTypeCheckList || control.controlType == kTypeIconList) {
      InvalidateRect(window, nullptr, TRUE);
    }
    if ((control.messageId != 0 || control.lockedMessageId != 0) && shown) {
      if (MessagesDroppedForGood(context)) {
        control.messageId = 0;
        control.lockedMessageId = 0;
        control.lockedMessageNext = 0;
      } else {
        bool wanted = (!enabled && hasMessage) || IsControlLocked(context, &control) == 1;
        SetLockIcon(dialog->window, &control, wanted);
      }
    }
  } else if (IsControlLocked(context, &control) == 1) {
    SetLockIcon(dialog->window, &control, true);
  } else if (enabled || !hasMessage) {
    SetLockIcon(dialog->window, &control, false);
  }
  // The icon goes with its control: a hidden control leaves no icon behind
  // (on another tab page, say).
  if ((control.state & kShownMask) == kStateHidden) SetLockIcon(dialog->window, &control, false);
  PlaceLockIcon(dialog->window, control);
}

// One control: its window, refill, shown and enabled states, lock icon,
// visibility and value.
void RefreshControl(SettingsContext* context, DialogRecord* dialog, ControlRecord& control, int full, bool redraw,
                    const ControlRecord* tab) {
  if (control.window == nullptr && dialog->window != nullptr) {
    control.window = GetDlgItem(dialog->window, control.controlId);
  }
  HWND window = control.window;
  if (window == nullptr) return;
  if ((full != 0 || redraw) && control.controlType == kTypeIconList && (control.state & kShownMask) == 0) {
    InvalidateRect(window, nullptr, FALSE);
  }

  uint32_t refill = control.flags & kControlRefillBits;
  if ((GetChangeBits(context) & refill) != 0) {
    AttachItemControl(context, dialog, &control);
    ClearChangeBits(context, refill);
  } else if (NeedsDisabledStateRefresh(context, dialog, &control) == 1 ||
             HasControlStateChanged(context, &control) == 1) {
    bool list = control.controlType >= kTypeListFirst && control.controlType <= kTypeListLast;
    if (list && (control.flags & kControlFlagPresetCombo) == 0 && (control.extraFlags & kExtraFlagNoRefillOnce) == 0) {
      AttachItemControl(context, dialog, &control);
    }
  } else if (full == 0 && (control.item == nullptr || (control.item->stateGroup & kStateWriteMask) == 0)) {
    if (control.controlId != kControlStampDelete && !RelatedItemChanged(context, dialog, control) &&
        GetUpdateRect(window, nullptr, FALSE) == FALSE) {
      return;
    }
  }
  control.extraFlags &= ~kExtraFlagNoRefillOnce;

  if (control.node != nullptr) {
    uint32_t shown = IsNodeOptionDisabled(context, control.node, control.controlId) & kShownMask;
    control.state = (control.state & ~kShownMask) | shown;
  }
  // A control only on tab pages that are not selected stays hidden. One
  // without a node (a button, a tree) takes its shown state from the tab
  // pages alone, so that it follows the selected page too.
  int onTab = -1;
  if (tab != nullptr && ExtraKind(*tab) == kExtraBlockTabPages) onTab = TabPageVisibility(*tab, control.controlId);
  if (onTab == 0 && (control.node == nullptr || (control.state & kShownMask) == 0)) {
    control.state = (control.state & ~kShownMask) | kStateHidden;
  } else if (onTab == 1 && control.node == nullptr) {
    control.state &= ~kShownMask;
  }
  if (context->work->ui.mandatoryDialog != 0 && dialog->dialogId == kDialogOptions &&
      control.controlId == kControlCancel) {
    control.state = (control.state & ~kShownMask) | kStateHidden;
  }
  // A sheet opened without the right to change the printer shows every
  // control greyed: it can be read, not changed.
  uint32_t enable = kStateGreyed;
  if ((control.state & kShownMask) != kStateHidden && !IsReadOnlySheet(context)) {
    enable = GetControlConstraintState(context, dialog, &control) & 3;
  }
  control.state = (control.state & ~kEnableMask) | (enable << kEnableShift);

  RefreshEnableAndLock(context, dialog, control);

  uint32_t shown = control.state & kShownMask;
  bool visible = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown == 0 && !visible) ShowWindow(window, SW_SHOW);
  if (shown == kStateHidden && visible) ShowWindow(window, SW_HIDE);
  ShowLabelWith(window, shown != kStateHidden);

  if (shown == 0 || (control.flags & kControlUpdateWhenHidden) != 0) {
    if (control.controlType != kTypeCoupledScroll || enable != kStateGreyed) {
      UpdateItemControl(context, dialog, &control);
    }
  }
}

bool IsControlOfDialog(const DialogRecord* dialog, LONG_PTR data) {
  for (int i = 0; i < dialog->controlCount; ++i) {
    if (reinterpret_cast<LONG_PTR>(&dialog->controls[i]) == data) return true;
  }
  return false;
}

// The lock icons are drawn again once every control is in place.
void InvalidateLockIcons(const DialogRecord* dialog) {
  if (dialog->window == nullptr) return;
  for (HWND child = GetWindow(dialog->window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    LONG_PTR data = GetWindowLongPtrW(child, GWLP_USERDATA);
    if (data == 0 || !IsControlOfDialog(dialog, data)) continue;
    if (reinterpret_cast<const ControlRecord*>(data)->window != child) InvalidateRect(child, nullptr, TRUE);
  }
}

// A focus that the refresh disabled moves to the next enabled window in
// z-order, wrapping once to the first.
void KeepFocusOnEnabledWindow(HWND focus) {
  int wraps = 0;
  for (HWND window = focus; window != nullptr;) {
    if (IsWindowEnabled(window)) {
      if (window != focus) SetFocus(window);
      return;
    }
    HWND next = GetWindow(window, GW_HWNDNEXT);
    if (next == nullptr) {
      if (++wraps > 1) return;
      next = GetWindow(window, GW_HWNDFIRST);
    }
    if (next == focus) return;
    window = next;
  }
}

}  // namespace

void ShowLabelWith(HWND window, bool show) {
  HWND label = GetWindow(window, GW_HWNDPREV);
  if (label == nullptr || static_cast<uint16_t>(GetDlgCtrlID(label)) != kTemplateLabelId) return;
  WCHAR className[8] = {};
  if (GetClassNameW(label, className, 8) != 6 || lstrcmpiW(className, u"Static") != 0) return;
  bool visible = (GetWindowLongW(label, GWL_STYLE) & WS_VISIBLE) != 0;
  if (visible != show) ShowWindow(label, show ? SW_SHOW : SW_HIDE);
}

HWND FindLockIcon(HWND dialogWindow, const ControlRecord* control) {
  if (dialogWindow == nullptr || control == nullptr) return nullptr;
  for (HWND child = GetWindow(dialogWindow, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongPtrW(child, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control) &&
        GetDlgCtrlID(child) != control->controlId) {
      return child;
    }
  }
  return nullptr;
}

void RefreshDialogItems(SettingsContext* context, DialogRecord* dialog, int full) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return;
  DialogUiState& ui = context->work->ui;
  if (ui.pageInitialising != 0 || ui.refreshGuard != 0) return;
  ui.refreshGuard = 1;
  HWND focus = GetFocus();

  TrackCustomSetting(context, dialog);
  bool redraw = context->work->modified != 0;
  context->work->modified = 0;
  if (!ChangeAsksRedraw(context)) redraw = false;
  if (ChangeStateOf(context, kItemOrientation) != 0) RefreshStampPositionLists(context);
  if (full != 0 && context->items != nullptr && context->items->rows != nullptr) {
    for (uint16_t i = 0; i < context->items->count; ++i) {
      SettingItem& row = context->items->rows[i];
      row.stateGroup = (row.stateGroup & ~kStateWriteMask) | 1;
    }
  }

  const ControlRecord* tab = FindTabControl(dialog);
  for (int i = 0; i < dialog->controlCount; ++i) RefreshControl(context, dialog, dialog->controls[i], full, redraw, tab);

  ResetChangeStates(context);
  InvalidateLockIcons(dialog);
  KeepFocusOnEnabledWindow(focus);
  ui.refreshGuard = 0;
}

void TellSheetChanged(DialogRecord* page) {
  if (page->window != nullptr && GetParent(page->window) != nullptr) {
    SendMessageW(GetParent(page->window), PSM_CHANGED, reinterpret_cast<WPARAM>(page->window), 0);
  }
}

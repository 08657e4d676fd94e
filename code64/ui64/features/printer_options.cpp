// The printer-options page: the option list and its switching rules, the
// tray list with its four columns, and the tray fields below it.
#include "ui64/features/printer_options.h"

#include "context/context.h"
#include "context/module_broadcast.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "modules/chapters.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"
#include "ui64/services/control_items.h"
#include "ui64/services/installable_options.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/pictures.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Controls of the page and the items that mirror them.
constexpr uint16_t kControlOptionList = 2164;
// The tray list: a four-column list view whose entries carry a tray value as their item data; its
// selection picks the tray whose fields are shown below it.
constexpr uint16_t kControlTrayList = 2166;
constexpr uint16_t kControlTrayPaper = 2168;
constexpr uint16_t kControlTrayMedia = 2170;
// The two orientation controls. kItemTrayOrient holds one of these two control ids as its option,
// not a 0 or 1.
constexpr uint16_t kControlOrientFirst = 2173;
constexpr uint16_t kControlOrientSecond = 2175;
constexpr uint16_t kControlTrayLock = 2551;
// A command here is dispatched, then the option list is repainted and the tray list is emptied and
// handed back for filling.
constexpr uint16_t kControlDefault = 2176;

// These items are used only when a control has no bound item (see ControlOption and
// SetControlOption), or for items no control carries.
constexpr uint16_t kItemOptionList = 1589;
constexpr uint16_t kItemTrayList = 1590;
constexpr uint16_t kItemTrayPaper = 1591;
constexpr uint16_t kItemTrayMedia = 1592;
// Holds kControlOrientFirst or kControlOrientSecond; OnOrientation turns it into the tray's 0 or
// 1.
constexpr uint16_t kItemTrayOrient = 1593;
constexpr uint16_t kItemTrayLock = 1596;

// The five items of tray k are kItemFirstTrayFitted, kItemTrayOrient0,
// kItemTray1Paper, kItemTray1Media and kItemTrayLock0, plus k.
constexpr uint32_t kTrayCount = 32;

constexpr uint16_t kItemRemoteOutput = 10062;    // xdmOutputOptionTypeRemote
// Options that need the remote output unit although no table row says so.
constexpr uint16_t kFirstRemoteOption = 285;
// The range is inclusive. Such a key is greyed only when it has no table row and the remote output
// option is 0.
constexpr uint16_t kLastRemoteOption = 288;

// The option list's pictures: off, off greyed, on, on greyed; the tray
// list's feed directions; the column headers.
constexpr uint16_t kPictureOptionOff = 7001;
// DrawOptionEntry picks one of the four pictures by whether the row is on and whether the entry is
// greyed.
constexpr uint16_t kPictureOptionOffGreyed = 7002;
constexpr uint16_t kPictureOptionOn = 7003;
constexpr uint16_t kPictureOptionOnGreyed = 7004;
// Column 2 of the tray list shows one of these two pictures, chosen by comparing the tray's
// orientation with the machine's feed.
constexpr uint16_t kPictureFeedShort = 6193;
constexpr uint16_t kPictureFeedLong = 6194;
// The headers are consecutive string ids: column i takes kFirstColumnHeader + i, so 6001 to 6004
// for the four columns.
constexpr uint16_t kFirstColumnHeader = 6001;
constexpr int kColumnCount = 4;

// The tray list's option before the fill chooses a tray.
constexpr ULONG_PTR kTrayListStartOption = 2;
// The option list's command after a click: the list's own id is not sent.
constexpr WPARAM kOptionClickCommand = 0x10000;
// A WM_CHAR of this character on the option list switches the option, just as a left-button
// release does.
constexpr WCHAR kSpace = u' ';

// Looks the window up by id, so nothing happens when the page has no window for that control; the
// whole area is marked for erasing.
void Invalidate(SettingsContext* context, DialogRecord* page, uint16_t controlId) {
  HWND window = FindControlWindowById(context, page, controlId);
  if (window != nullptr) InvalidateRect(window, nullptr, TRUE);
}

// Either the record's state bits or a disabled window make the control count as disabled. A
// control with no window is judged by its state bits alone.
bool IsDisabled(const ControlRecord* control) {
  if ((control->state & kControlDisabledMask) != 0) return true;
  return control->window != nullptr && IsWindowEnabled(control->window) == FALSE;
}

// A control's option: its bound item's, else the item the page gives it.
ULONG_PTR ControlOption(SettingsContext* context, const ControlRecord* control, uint16_t itemId) {
  // A bound item wins; the page's item id is used when the control is null or unbound.
  if (control != nullptr && control->item != nullptr) return GetControlItemOption(context, control);
  return GetOptionById(context, itemId);
}

void SetControlOption(SettingsContext* context, const ControlRecord* control, uint16_t itemId, ULONG_PTR option) {
  if (control != nullptr && control->item != nullptr) {
    SetControlItemOption(context, control, option);
  } else {
    SetOptionById(context, itemId, option);
  }
}

// The tray index of the tray the tray list shows.
uint32_t CurrentTrayIndex(SettingsContext* context, DialogRecord* page) {
  // Reads the list's option as a tray value and maps it to a tray index. An index of kTrayCount or
  // more falls back to tray 0, so the per-tray ids (first id + k) stay within the 32 trays; e.g.
  // an index of 40 reads tray 0.
  ControlRecord* list = FindControlByCtrlId(context, page, kControlTrayList);
  uint32_t k = GetTrayKindOfValue(static_cast<uint16_t>(ControlOption(context, list, kItemTrayList)));
  return k < kTrayCount ? k : 0;
}

// ---- The installable-options table.

bool IsRowOn(SettingsContext* context, const InstallableOptionRow& row) {
  // The row is on only when its item holds onValue and, if secondItem is nonzero, the second item
  // holds secondValue. Options are cast to int32 to compare with the table's signed values.
  if (static_cast<int32_t>(GetOptionById(context, row.item)) != row.onValue) return false;
  return row.secondItem == 0 || static_cast<int32_t>(GetOptionById(context, row.secondItem)) == row.secondValue;
}

// Whether every pair of the row's condition holds (the option is greyed).
bool IsRowConditionTrue(SettingsContext* context, const InstallableOptionRow& row) {
  // A null or empty condition list never greys the option. Otherwise every pair up to the
  // terminating item 0 must match.
  if (row.condition == nullptr || row.condition->item == 0) return false;
  for (const OptionItemValue* pair = row.condition; pair->item != 0; ++pair) {
    if (static_cast<int32_t>(GetOptionById(context, pair->item)) != pair->value) return false;
  }
  return true;
}

// Applies a list of item/value pairs that ends at item 0; a null list writes nothing. The value
// passes through uint32, so -1 is stored as 0xFFFFFFFF and is not sign-extended.
void SetPairs(SettingsContext* context, const OptionItemValue* pair) {
  for (; pair != nullptr && pair->item != 0; ++pair) {
    SetOptionById(context, pair->item, static_cast<ULONG_PTR>(static_cast<uint32_t>(pair->value)));
  }
}

// Writes only the row's on values; the caller applies the row's onList itself when it is needed.
void SwitchRowOn(SettingsContext* context, const InstallableOptionRow& row) {
  SetOptionById(context, row.item, static_cast<ULONG_PTR>(static_cast<uint32_t>(row.onValue)));
  if (row.secondItem != 0) {
    SetOptionById(context, row.secondItem, static_cast<ULONG_PTR>(static_cast<uint32_t>(row.secondValue)));
  }
}

// Turns the row's refill and repaint markers into the flag bits that ApplyOptionGroups gathers.
uint32_t RowFlags(const InstallableOptionRow& row) {
  return (row.refillTrays != 0 ? kOptionRefillTrays : 0u) | (row.repaint != 0 ? kOptionRepaintList : 0u);
}

// ---- The tray list.

// The option, feed orientation and lock of tray k into the fields below
// the list.
void ShowTrayFields(SettingsContext* context, DialogRecord* page, uint32_t k) {
  // Copies tray k's stored values into the shared field items below the list. Each per-tray item
  // is its first tray's id plus k.
  SetControlOption(context, FindControlByCtrlId(context, page, kControlTrayPaper), kItemTrayPaper,
                   GetOptionById(context, static_cast<uint16_t>(kItemTray1Paper + k)));
  SetControlOption(context, FindControlByCtrlId(context, page, kControlTrayMedia), kItemTrayMedia,
                   GetOptionById(context, static_cast<uint16_t>(kItemTray1Media + k)));
  // A nonzero per-tray orientation selects the second control. The shared item takes that
  // control's id, so the radio pair shows the tray's state.
  bool second = GetItemValue(context, static_cast<uint16_t>(kItemTrayOrient0 + k)) != 0;
  SetOptionById(context, kItemTrayOrient, second ? kControlOrientSecond : kControlOrientFirst);
  SetControlOption(context, FindControlByCtrlId(context, page, kControlTrayLock), kItemTrayLock,
                   GetOptionById(context, static_cast<uint16_t>(kItemTrayLock0 + k)));
}

// Four equal columns, each a quarter of the client width with the remainder dropped; a 403-pixel
// client gives four 100-pixel columns.
void InsertColumns(SettingsContext* context, HWND list) {
  RECT client = {};
  GetClientRect(list, &client);
  WCHAR header[kTextBufferChars] = {};
  for (int i = 0; i < kColumnCount; ++i) {
    LoadResString(context, static_cast<uint32_t>(kFirstColumnHeader + i), header, kTextBufferChars, 0);
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.cx = (client.right - client.left) / kColumnCount;
    column.pszText = header;
    column.iSubItem = i;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
}

// Appends at the end, using the current item count as the index. The tray value is both the string
// id of the entry's text and the lParam that OnTrayChanged and DrawTrayEntry read back.
void InsertTray(SettingsContext* context, HWND list, uint16_t value, bool selected) {
  WCHAR text[kTextBufferChars] = {};
  LoadResString(context, value, text, kTextBufferChars, 0);
  LVITEMW entry = {};
  entry.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  entry.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  entry.pszText = text;
  entry.lParam = value;
  entry.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  entry.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
}

// Lists the trays the description offers: a disabled tray is left out and
// becomes unavailable, a listed one available; the first listed becomes
// the list's option.
LRESULT FillTrayList(SettingsContext* context, DialogRecord* page, ControlRecord* control) {
  HWND list = control->window;
  InsertColumns(context, list);
  // Set before the loop so the first listed tray replaces it. When no tray is listed, the option
  // stays kTrayListStartOption.
  SetControlOption(context, control, kItemTrayList, kTrayListStartOption);
  const uint8_t* node = control->node;
  bool first = true;
  for (const uint8_t* option = GetNodeOptions(node); option != nullptr; option = GetNextOption(option)) {
    uint16_t value = GetNodeOptionValue(node, option, nullptr);
    // A value of 0 ends the description's options.
    if (value == 0) break;
    uint32_t k = GetTrayKindOfValue(value);
    // Values that map to no tray index are skipped without touching any availability item.
    if (k >= kTrayCount) continue;
    auto available = static_cast<uint16_t>(kItemFirstTrayFitted + k);
    // A disabled tray's availability item is written only when it is 1, and the tray gets no
    // entry.
    if (IsOptionDisabled(node, value, context) == 1) {
      if (GetItemValue(context, available) == 1) SetItemValue(context, available, 0);
      continue;
    }
    // Only the first listed tray sets the option. Its entry is then the one inserted selected; a
    // later entry is selected only if it repeats that value.
    if (first) SetControlOption(context, control, kItemTrayList, value);
    first = false;
    InsertTray(context, list, value, ControlOption(context, control, kItemTrayList) == value);
    if (GetItemValue(context, available) == 0) SetItemValue(context, available, 1);
  }
  // The fields below now show the tray just chosen, or tray 0 when the start option maps to no
  // tray.
  ShowTrayFields(context, page, CurrentTrayIndex(context, page));
  return 1;
}

// Removes every entry and then calls AttachItemControl for the list. With the count at 0,
// OnTrayList's check no longer stops a fill on its next WM_INITDIALOG.
void RefillTrayList(SettingsContext* context, DialogRecord* page) {
  ControlRecord* list = FindControlByCtrlId(context, page, kControlTrayList);
  if (list == nullptr || list->window == nullptr) return;
  SendMessageW(list->window, LVM_DELETEALLITEMS, 0, 0);
  AttachItemControl(context, page, list);
}

LRESULT OnTrayChanged(SettingsContext* context, DialogRecord* page, ControlRecord* control, const NMLISTVIEW* change) {
  // The hooks are told of every item change, before the filtering below.
  NotifyHooksEvent11(context);
  // Only changes that set the selection count; a deselection notice returns 1 and does nothing
  // else.
  if (change == nullptr || (change->uNewState & LVIS_SELECTED) == 0) return 1;
  auto value = static_cast<ULONG_PTR>(change->lParam);
  // Reselecting the tray already chosen changes nothing.
  if (value == ControlOption(context, control, kItemTrayList)) return 1;
  SetControlOption(context, control, kItemTrayList, value);
  ShowTrayFields(context, page, CurrentTrayIndex(context, page));
  RefreshDialogItems(context, page, 0);
  return 1;
}

// The text of a tray field: the option that the field's option map gives
// for the tray's stored value.
void LoadFieldText(SettingsContext* context, uint16_t fieldItem, uint16_t trayItem, WCHAR* text) {
  // With no item row for the field, the tray's raw stored value is used directly as the string id.
  SettingItem* row = FindItem(context, fieldItem);
  ULONG_PTR option = row != nullptr ? MapValueToOption(context, row, GetItemValue(context, trayItem))
                                    : GetItemValue(context, trayItem);
  LoadResString(context, static_cast<uint32_t>(option), text, kTextBufferChars, 0);
}

// The text is centred vertically: in a 20-pixel cell with 14-pixel text, y is top + 3. The opaque,
// clipped output fills the whole cell with the background colour.
void DrawCellText(HDC dc, const RECT& cell, const WCHAR* text) {
  int length = 0;
  while (text[length] != 0) ++length;
  SIZE extent = {};
  GetTextExtentPoint32W(dc, text, length, &extent);
  int y = cell.top + (cell.bottom - cell.top - extent.cy) / 2;
  ExtTextOutW(dc, cell.left, y, ETO_CLIPPED | ETO_OPAQUE, &cell, text, static_cast<UINT>(length), nullptr);
}

LRESULT DrawTrayEntry(SettingsContext* context, DialogRecord* page, ControlRecord* control,
                      const DRAWITEMSTRUCT* item) {
  // Answers 1 even when it draws nothing.
  if (item == nullptr || item->hDC == nullptr || control->window == nullptr) return 1;
  HDC dc = item->hDC;
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  OwnerEntryColors colors = PickOwnerEntryColors(IsDisabled(control), selected);
  COLORREF oldBackground = SetBkColor(dc, GetSysColor(colors.background));
  COLORREF oldText = SetTextColor(dc, GetSysColor(colors.text));
  WCHAR text[kTextBufferChars] = {};
  LVITEMW entry = {};
  entry.mask = LVIF_TEXT | LVIF_PARAM;
  entry.iItem = static_cast<int>(item->itemID);
  entry.pszText = text;
  entry.cchTextMax = kTextBufferChars;
  // Reads the entry's text and its lParam. The lParam gives the tray index, with 0 used when it
  // maps to no tray.
  SendMessageW(control->window, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
  uint32_t k = GetTrayKindOfValue(static_cast<uint16_t>(entry.lParam));
  if (k >= kTrayCount) k = 0;
  RECT cell = item->rcItem;
  // Each column's width is read from the list view as it is now, not taken from the quarter set at
  // insertion. The cell advances left to right.
  for (int column = 0; column < kColumnCount; ++column) {
    int width = static_cast<int>(SendMessageW(control->window, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    cell.right = cell.left + width;
    WCHAR field[kTextBufferChars] = {};
    switch (column) {
      case 0:
        DrawCellText(dc, cell, text);
        break;
      case 1:
        LoadFieldText(context, kItemTrayPaper, static_cast<uint16_t>(kItemTray1Paper + k), field);
        DrawCellText(dc, cell, field);
        break;
      case 2: {
        // The feed picture: the other direction when the tray's feed
        // differs from the machine's.
        bool turned = GetItemValue(context, static_cast<uint16_t>(kItemTrayOrient0 + k)) != 0;
        bool machineLong = GetItemValue(context, kItemMachineTypeFeed) == 1;
        // An empty opaque output first fills the cell, so the picture is drawn over the background
        // colour.
        ExtTextOutW(dc, cell.left, cell.top, ETO_OPAQUE, &cell, u"", 0, nullptr);
        // Machine long feed and tray not turned gives the long picture; turning the tray gives the
        // short one. With a short machine feed, a turned tray shows long.
        ComposePreview(context, page, control, dc, &cell, 0, 0, turned != machineLong ? kPictureFeedLong : kPictureFeedShort,
                       0, 0);
        break;
      }
      default:
        LoadFieldText(context, kItemTrayMedia, static_cast<uint16_t>(kItemTray1Media + k), field);
        DrawCellText(dc, cell, field);
        break;
    }
    cell.left = cell.right;
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBackground);
  // The focus rectangle covers the whole entry, not a single cell.
  if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item->rcItem);
  return 1;
}

LRESULT OnTrayList(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                   LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Filled once; a refresh of the page leaves the filled list alone.
      if (control->window == nullptr || context->work->ui.refreshGuard != 0) return 0;
      // A list that already has entries is not filled again.
      if (SendMessageW(control->window, LVM_GETITEMCOUNT, 0, 0) != 0) return 0;
      // Options read from the printer that exclude one another are settled
      // before the trays they offer are listed.
      SettleInstalledOptions(context);
      return FillTrayList(context, page, control);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only item-changed notices are handled; other notices answer 0.
      if (header == nullptr || header->code != LVN_ITEMCHANGED) return 0;
      return OnTrayChanged(context, page, control, reinterpret_cast<const NMLISTVIEW*>(lParam));
    }
    case WM_DRAWITEM:
      return DrawTrayEntry(context, page, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_COMMAND:
      // Commands from the list are consumed with no action.
      return 1;
    default:
      return 0;
  }
}

// ---- The option list.

// A click or a space on the option list switches the selected option; the
// list's own click handling follows (the answer is 0).
LRESULT OnOptionClick(SettingsContext* context, DialogRecord* page, ControlRecord* control) {
  // LB_ERR when there is no window or no selection, and then the key is 0.
  LRESULT selected = control->window != nullptr ? SendMessageW(control->window, LB_GETCURSEL, 0, 0) : LB_ERR;
  auto key = static_cast<uint16_t>(
      selected >= 0 ? SendMessageW(control->window, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0) : 0);
  // A key of 0, or a key with no table row, switches nothing, but the steps after the if still
  // run.
  const InstallableOptionRow* row = key != 0 ? FindOptionRow(key, 0) : nullptr;
  // A disabled list or a true condition (a greyed entry) leaves the options unchanged.
  if (row != nullptr && !IsDisabled(control) && !IsRowConditionTrue(context, *row)) {
    if (!IsRowOn(context, *row)) {
      SwitchRowOn(context, *row);
      SetPairs(context, row->onList);
    } else {
      // Turning off writes 1 - onValue: an onValue of 1 stores 0, an onValue of 0 stores 1. The
      // second item is left as it is.
      SetOptionById(context, row->item, static_cast<ULONG_PTR>(static_cast<uint32_t>(1 - row->onValue)));
      SetPairs(context, row->offList);
    }
    // The group rules may switch other rows on. Their flags and this row's own markers together
    // decide the repaint and refill.
    uint32_t flags = ApplyOptionGroups(context, row);
    if (row->repaint != 0 || (flags & kOptionRepaintList) != 0) Invalidate(context, page, kControlOptionList);
    if (row->refillTrays != 0 || (flags & kOptionRefillTrays) != 0) RefillTrayList(context, page);
  }
  // The list's option is reset to 0 after every click, whether or not anything was switched.
  SetControlOption(context, control, kItemOptionList, 0);
  DispatchItemCommand(context, page, control, kOptionClickCommand, 0);
  TellSheetChanged(page);
  RefreshDialogItems(context, page, 0);
  return 0;
}

LRESULT DrawOptionEntry(SettingsContext* context, DialogRecord* page, ControlRecord* control,
                        const DRAWITEMSTRUCT* item) {
  if (item == nullptr || item->hDC == nullptr) return 1;
  HDC dc = item->hDC;
  // Content is drawn only for draw-entire or select actions on entries with nonzero data; a
  // focus-only action draws just the focus rectangle.
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 && item->itemData != 0) {
    auto key = static_cast<uint16_t>(item->itemData);
    bool greyed = IsDisabled(control);
    bool on = false;
    const InstallableOptionRow* row = FindOptionRow(key, 0);
    if (row != nullptr) {
      greyed = greyed || IsRowConditionTrue(context, *row);
      on = IsRowOn(context, *row);
    } else if (key >= kFirstRemoteOption && key <= kLastRemoteOption && GetOptionById(context, kItemRemoteOutput) == 0) {
      greyed = true;
    }
    RECT area = item->rcItem;
    COLORREF oldBackground = SetBkColor(dc, GetSysColor(greyed ? COLOR_BTNFACE : COLOR_WINDOW));
    COLORREF oldText = SetTextColor(dc, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    // Clears the whole entry to the background colour before the text and picture are drawn.
    ExtTextOutW(dc, area.left, area.top, ETO_OPAQUE, &area, u"", 0, nullptr);
    WCHAR text[kTextBufferChars] = {};
    LoadResString(context, key, text, kTextBufferChars, 0);
    int length = 0;
    while (text[length] != 0) ++length;
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text, length, &extent);
    RECT textArea = area;
    // The text is indented by twice its height to leave room for the box; with 16-pixel text it
    // starts 32 pixels in.
    textArea.left += 2 * extent.cy;
    int y = area.top + (area.bottom - area.top - extent.cy) / 2;
    ExtTextOutW(dc, textArea.left, y, ETO_CLIPPED | ETO_OPAQUE, &textArea, text, static_cast<UINT>(length), nullptr);
    uint16_t picture = on ? (greyed ? kPictureOptionOnGreyed : kPictureOptionOn)
                          : (greyed ? kPictureOptionOffGreyed : kPictureOptionOff);
    // Laid over the entry as drawn: its key colour lets the entry's
    // background show around the box.
    ComposePreview(context, page, control, dc, &area, 0, 0, picture, kPictureOverlay, 0);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBackground);
  }
  if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item->rcItem);
  return 1;
}

// ---- The fields below the tray list.

LRESULT OnTrayField(SettingsContext* context, DialogRecord* page, ControlRecord* control, WPARAM wParam,
                    LPARAM lParam, uint16_t fieldItem, uint16_t firstTrayItem) {
  // Dispatched first so the field's own item takes the new value. That value is then copied to
  // tray k's item; e.g. paper on tray 3 writes kItemTray1Paper + 3.
  DispatchItemCommand(context, page, control, wParam, lParam);
  uint32_t k = CurrentTrayIndex(context, page);
  SetOptionById(context, static_cast<uint16_t>(firstTrayItem + k), ControlOption(context, control, fieldItem));
  // Repainted so the tray list's columns show the new value.
  Invalidate(context, page, kControlTrayList);
  return 1;
}

LRESULT OnOrientation(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam) {
  // On WM_PAINT nothing is dispatched. The pass only brings the tray's stored orientation into
  // line with the shared item.
  bool command = message == WM_COMMAND;
  if (command) DispatchItemCommand(context, page, control, wParam, lParam);
  uint32_t k = CurrentTrayIndex(context, page);
  // The first control's id gives 0; any other value gives 1.
  ULONG_PTR value = GetOptionById(context, kItemTrayOrient) == kControlOrientFirst ? 0 : 1;
  auto trayOrient = static_cast<uint16_t>(kItemTrayOrient0 + k);
  // Written when it differs, and always on a command, so the list is repainted after every click.
  if (GetItemValue(context, trayOrient) != value || command) {
    SetItemValue(context, trayOrient, value);
    Invalidate(context, page, kControlTrayList);
  }
  // A paint pass answers 0 and skips the change notice and the refresh.
  if (!command) return 0;
  TellSheetChanged(page);
  RefreshDialogItems(context, page, 1);
  return 1;
}

LRESULT OnDefault(SettingsContext* context, DialogRecord* page, ControlRecord* control, WPARAM wParam,
                  LPARAM lParam) {
  // After the dispatch, the option list is repainted and the tray list refilled, because the
  // dispatched command can change both.
  DispatchItemCommand(context, page, control, wParam, lParam);
  TellSheetChanged(page);
  Invalidate(context, page, kControlOptionList);
  RefillTrayList(context, page);
  RefreshDialogItems(context, page, 1);
  return 1;
}

// A command must carry the control's id in its low word, and a notice must carry it in idFrom.
// Every other message is accepted for the given control.
bool IsFromControl(const ControlRecord* control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) return LOWORD(wParam) == control->controlId;
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    return header != nullptr && header->idFrom == control->controlId;
  }
  return true;
}

}  // namespace

// Scans the table for modelCode until a row whose stringId is 0 and returns the first match. It
// returns null when the table is missing or the key is absent.
const InstallableOptionRow* FindOptionRow(uint16_t key, uint32_t modelCode) {
  for (const InstallableOptionRow* row = GetKeyedRecordTableA(modelCode); row != nullptr && row->stringId != 0;
       ++row) {
    if (row->stringId == key) return row;
  }
  return nullptr;
}

// For each row that is on and has a group list, at least one member of the group must be on. If
// none is, the first member is switched on, or the second when the first is missing or is the row
// just toggled. E.g. with A on and group {B, C}, turning B off switches C on.
uint32_t ApplyOptionGroups(SettingsContext* context, const InstallableOptionRow* toggled) {
  uint32_t flags = 0;
  if (context == nullptr) return flags;
  // Walks the table of model code 0, the same table FindOptionRow is asked for here.
  for (const InstallableOptionRow* row = GetKeyedRecordTableA(0); row != nullptr && row->stringId != 0; ++row) {
    if (row->groupList == nullptr || row->groupList[0] == 0 || !IsRowOn(context, *row)) continue;
    bool anyOn = false;
    // The scan stops at the first member found on.
    for (const uint16_t* key = row->groupList; *key != 0 && !anyOn; ++key) {
      const InstallableOptionRow* member = FindOptionRow(*key, 0);
      anyOn = member != nullptr && IsRowOn(context, *member);
    }
    if (anyOn) continue;
    const InstallableOptionRow* chosen = FindOptionRow(row->groupList[0], 0);
    // The second member is tried only when the list has one; otherwise a toggled first member is
    // switched back on.
    if ((chosen == nullptr || chosen == toggled) && row->groupList[1] != 0) chosen = FindOptionRow(row->groupList[1], 0);
    if (chosen == nullptr) continue;
    // Only the chosen row's on values are written; its onList is not applied.
    SwitchRowOn(context, *chosen);
    flags |= RowFlags(*chosen);
  }
  return flags;
}

LRESULT OptionsPageHandler(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam) {
  // Every pointer is required; a missing one answers 0.
  if (context == nullptr || context->work == nullptr || page == nullptr || control == nullptr) return 0;
  // Drops commands and notices that carry another control's id.
  if (!IsFromControl(control, message, wParam, lParam)) return 0;
  switch (control->controlId) {
    case kControlOptionList:
      // A left-button release or a space switches the option; WM_DRAWITEM draws the entries.
      if (message == WM_LBUTTONUP || (message == WM_CHAR && wParam == kSpace)) {
        return OnOptionClick(context, page, control);
      }
      if (message == WM_DRAWITEM) return DrawOptionEntry(context, page, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 0;
    case kControlTrayList:
      return OnTrayList(context, page, control, message, lParam);
    case kControlTrayPaper:
    case kControlTrayMedia:
      // Only a selection change in either combo is stored into the current tray.
      if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE) return 0;
      return control->controlId == kControlTrayPaper
                 ? OnTrayField(context, page, control, wParam, lParam, kItemTrayPaper, kItemTray1Paper)
                 : OnTrayField(context, page, control, wParam, lParam, kItemTrayMedia, kItemTray1Media);
    case kControlTrayLock:
      if (message != WM_COMMAND) return 0;
      return OnTrayField(context, page, control, wParam, lParam, kItemTrayLock, kItemTrayLock0);
    case kControlOrientFirst:
    case kControlOrientSecond:
      // Commands store the choice; paint passes keep the tray's value in line with the shared
      // item.
      if (message != WM_COMMAND && message != WM_PAINT) return 0;
      return OnOrientation(context, page, control, message, wParam, lParam);
    case kControlDefault:
      return message == WM_COMMAND ? OnDefault(context, page, control, wParam, lParam) : 0;
    default:
      return 0;
  }
}

LRESULT OptionsDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam, void* /*privateBlock*/) {
  // Only the printer-options page is handled here.
  if (context == nullptr || dialog == nullptr || dialog->dialogId != kDialogPrinterOptions) return 0;
  // A notice that arrives without a control is matched by idFrom. When no control has that id,
  // control stays null and the handler answers 0.
  if (control == nullptr && message == WM_NOTIFY && lParam != 0) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    control = FindControlByCtrlId(context, dialog, static_cast<uint16_t>(header->idFrom));
  }
  return OptionsPageHandler(context, dialog, control, message, wParam, lParam);
}

// List boxes, combo boxes, the owner-drawn lists and the icon list of
// custom settings.
#include "ui64/sheet/list_controls.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "context/context.h"
#include "context/module_broadcast.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/snapshots.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/services/control_items.h"
#include "ui64/services/dialog_tables.h"
#include "ui64/services/messages.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/picture_items.h"
#include "ui64/sheet/pictures.h"
#include "ui64/sheet/value_change.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Drawing flags of the picture service: a picture into a given square, and
// a picture composed over a list entry's own background.
constexpr uint32_t kPictureInSquare = kPictureOverlay;
constexpr uint32_t kPictureOverEntry = kPictureOverlay | 0x8;
// The options that an icon-list entry keeps from the current settings
// while it is drawn selected.
constexpr uint16_t kKeptWhileDrawn[] = {kItemSelectedTray, kItemMediaType, kItemOutputTrayId, kItemColor,
                                        kItemXdmColor};
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
// The room between a picture list entry's picture cell and its name.
constexpr LONG kNameGap = 4;
// The sound of a refused custom setting.
constexpr UINT kSimpleBeep = 0xFFFFFFFF;

bool IsGreyed(const ControlRecord* control) { return (control->state & kControlDisabledMask) != 0; }

bool HasLiveItem(const SettingsContext* context, const ControlRecord* control) {
  return context != nullptr && context->work != nullptr && control != nullptr && control->item != nullptr;
}

// ---- Entries of list and combo boxes, through one set of messages.

struct ListMessages {
  UINT reset, add, setData, getData, getCount, getSel, setSel, getTextLen, getText;
  LRESULT failure;
};
constexpr ListMessages kListBox = {LB_RESETCONTENT, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA, LB_GETCOUNT,
                                   LB_GETCURSEL,    LB_SETCURSEL, LB_GETTEXTLEN,  LB_GETTEXT,     LB_ERR};
constexpr ListMessages kComboBox = {CB_RESETCONTENT, CB_ADDSTRING, CB_SETITEMDATA,  CB_GETITEMDATA, CB_GETCOUNT,
                                    CB_GETCURSEL,    CB_SETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT,   CB_ERR};

LRESULT Send(const ControlRecord* control, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(control->window, message, wParam, lParam);
}

// Adds an entry with the text and gives it the value as item data; an
// entry whose add fails gets none.
void AddEntry(const ControlRecord* control, const ListMessages& m, const WCHAR* text, uint16_t value) {
  LRESULT index = Send(control, m.add, 0, reinterpret_cast<LPARAM>(text));
  if (index == m.failure || index < 0) return;
  Send(control, m.setData, static_cast<WPARAM>(index), static_cast<LPARAM>(value));
}

ULONG_PTR EntryData(const ControlRecord* control, const ListMessages& m, int index) {
  LRESULT data = Send(control, m.getData, static_cast<WPARAM>(index), 0);
  return data == m.failure ? 0 : static_cast<ULONG_PTR>(data);
}

int EntryCount(const ControlRecord* control, const ListMessages& m) {
  LRESULT count = Send(control, m.getCount, 0, 0);
  return count < 0 ? 0 : static_cast<int>(count);
}

// The entry's text into `buffer` of `size` characters; empty when the
// entry has no text, keeps none (an owner-drawn list without strings) or
// does not fit.
void EntryText(const ControlRecord* control, const ListMessages& m, int index, WCHAR* buffer, int size) {
  buffer[0] = 0;
  LONG_PTR style = GetWindowLongPtrW(control->window, GWL_STYLE);
  bool list = &m == &kListBox;
  bool ownerDrawn = (style & (list ? LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE
                                   : CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  if (ownerDrawn && (style & (list ? LBS_HASSTRINGS : CBS_HASSTRINGS)) == 0) return;
  LRESULT length = Send(control, m.getTextLen, static_cast<WPARAM>(index), 0);
  if (length < 0 || length >= size) return;
  LRESULT copied = Send(control, m.getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  if (copied < 0 || copied >= size) copied = 0;
  buffer[copied] = 0;
}

// Fills the control with one entry per allowed option while `more` allows
// another; texts are the option texts unless `emptyTexts`.
template <typename More>
void FillEntries(SettingsContext* context, const ControlRecord* control, const ListMessages& m, bool emptyTexts,
                 More more) {
  Send(control, m.reset, 0, 0);
  int count = ListNodeValues(context, control->node, nullptr, 0);
  if (count <= 0) return;
  std::unique_ptr<uint16_t[]> values(new (std::nothrow) uint16_t[count]);
  if (values == nullptr) return;  // out of memory: the control stays empty
  count = ListNodeValues(context, control->node, values.get(), count);
  for (int i = 0; i < count && more(); ++i) {
    const WCHAR* text = emptyTexts ? u"" : LoadOptionText(context, values[i]);
    AddEntry(control, m, text != nullptr ? text : u"", values[i]);
  }
}

// Whether the control holds, as item data in order, the first `limit`
// allowed options (all of them when there are fewer): the entries
// FillEntries would put in. False without options or memory to read them.
bool HoldsNodeEntries(SettingsContext* context, const ControlRecord* control, const ListMessages& m, int limit) {
  int count = ListNodeValues(context, control->node, nullptr, 0);
  if (count <= 0) return false;
  std::unique_ptr<uint16_t[]> values(new (std::nothrow) uint16_t[count]);
  if (values == nullptr) return false;
  count = std::min(ListNodeValues(context, control->node, values.get(), count), limit);
  if (count <= 0 || EntryCount(control, m) != count) return false;
  for (int i = 0; i < count; ++i) {
    if (EntryData(control, m, i) != values[i]) return false;
  }
  return true;
}

// The first entry whose item data matches the value; -1 for none.
template <typename Matches>
int FindEntry(const ControlRecord* control, const ListMessages& m, Matches matches) {
  int count = EntryCount(control, m);
  for (int i = 0; i < count; ++i) {
    if (matches(EntryData(control, m, i))) return i;
  }
  return -1;
}

// Makes the entry the selection unless it already is; -1 clears it.
void Select(const ControlRecord* control, const ListMessages& m, int index) {
  if (index >= 0 && Send(control, m.getSel, 0, 0) == index) return;
  Send(control, m.setSel, static_cast<WPARAM>(index), 0);
}

// The combo box's search for its item's option.
int FindComboEntry(SettingsContext* context, const ControlRecord* control) {
  ULONG_PTR value = GetControlItemOption(context, control);
  return FindEntry(control, kComboBox, [&](ULONG_PTR data) { return IsComboEntryValue(control, data, value); });
}

// ---- Owner drawing.

// The colours of an owner-drawn entry: greyed, selected or plain.
COLORREF EntryBackground(const ControlRecord* control, UINT itemState) {
  if (IsGreyed(control)) return GetSysColor(COLOR_BTNFACE);
  if ((itemState & ODS_SELECTED) != 0) return GetSysColor(COLOR_HIGHLIGHT);
  return GetSysColor(COLOR_WINDOW);
}

COLORREF EntryTextColor(const ControlRecord* control, UINT itemState) {
  if (IsGreyed(control)) return GetSysColor(COLOR_GRAYTEXT);
  if ((itemState & ODS_SELECTED) != 0) return GetSysColor(COLOR_HIGHLIGHTTEXT);
  return GetSysColor(COLOR_MENUTEXT);
}

bool DrawsEntry(const DRAWITEMSTRUCT* item) { return (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0; }

void DrawFocusIfAsked(const DRAWITEMSTRUCT* item) {
  if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) {
    DrawFocusRect(item->hDC, &item->rcItem);
  }
}

LONG EntryHeight(const RECT& rect) { return rect.bottom - rect.top; }

// The text clipped and opaque from x, centred vertically in the entry.
void DrawEntryText(HDC dc, const RECT& rect, LONG x, const WCHAR* text) {
  int length = 0;
  while (text[length] != 0) ++length;
  SIZE extent = {};
  GetTextExtentPoint32W(dc, text, length, &extent);
  LONG y = rect.top + (EntryHeight(rect) - extent.cy) / 2;
  ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &rect, text, static_cast<UINT>(length), nullptr);
}

// The square of the entry's height at its left edge.
RECT LeftSquare(const RECT& rect) {
  RECT square = rect;
  square.right = rect.left + EntryHeight(rect);
  return square;
}

// Draws a picture into the square with the entry's DC as the paint DC.
void DrawPictureInSquare(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC dc,
                         const RECT& rect, uint16_t picture) {
  DialogUiState& ui = context->work->ui;
  HDC saved = ui.paintDc;
  ui.paintDc = dc;
  RECT square = LeftSquare(rect);
  DrawPreview(context, dialog, control, nullptr, &square, picture, kPictureInSquare, 0);
  ui.paintDc = saved;
}

// Text and picture of an owner-drawn entry: a refused option in grey with
// its refusal picture; else the option's picture from the option-picture
// table when `usePictureTable`; the text after the picture when there is
// one.
void DrawTextEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                   const DRAWITEMSTRUCT* item, const WCHAR* text, bool usePictureTable) {
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  uint16_t picture =
      IsValueRefused(context, control, static_cast<uint16_t>(item->itemData)) ? GetRefusalPicture(control) : 0;
  COLORREF color = EntryTextColor(control, item->itemState);
  if (picture != 0) {
    color = GetSysColor(COLOR_GRAYTEXT);
  } else if (usePictureTable) {
    picture = LookupControlAltId(control, static_cast<uint16_t>(item->itemData));
  }
  SetTextColor(dc, color);
  DrawEntryText(dc, rect, picture != 0 ? rect.left + EntryHeight(rect) : rect.left, text);
  if (picture != 0) DrawPictureInSquare(context, dialog, control, dc, rect, picture);
}

// The width of a picture list's picture cell: the list-cell table's, else
// a square of the entry's height.
LONG PictureCellWidth(const ControlRecord* control, const RECT& rect) {
  const ListCellSizeRow* cell = FindListCellSize(control->controlId);
  if (cell != nullptr && static_cast<int16_t>(cell->cellWidth) > 0) return static_cast<int16_t>(cell->cellWidth);
  return EntryHeight(rect);
}

// The brush of a list's WM_CTLCOLORLISTBOX, stored as the dialog's answer.
LRESULT AnswerListColor(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, LPARAM lParam) {
  if (reinterpret_cast<HWND>(lParam) != control->window || dialog == nullptr || dialog->window == nullptr) return 0;
  HBRUSH brush = IsGreyed(control) ? context->work->ui.buttonFaceBrush
                                   : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(brush));
  return 1;
}

const DRAWITEMSTRUCT* DrawItemOf(UINT message, LPARAM lParam) {
  if (message != WM_DRAWITEM) return nullptr;
  return reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
}

// Entry `index` of a check list's item-id array; 0 past the array's end
// (its first zero id) and without an array.
uint16_t CheckListItemId(const ControlRecord* control, UINT index) {
  const auto* ids = static_cast<const uint8_t*>(control->extra);
  if (ids == nullptr) return 0;
  for (UINT i = 0;; ++i) {
    uint16_t id = 0;
    std::memcpy(&id, ids + static_cast<size_t>(i) * sizeof id, sizeof id);
    if (id == 0) return 0;
    if (i == index) return id;
  }
}

void MarkSheetChanged(const DialogRecord* dialog) {
  if (dialog == nullptr || dialog->window == nullptr) return;
  HWND sheet = GetParent(dialog->window);
  if (sheet != nullptr) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
}

// A click or space on the check list: the selected entry's item toggles
// between 0 and 1; the sheet is marked changed in every case.
LRESULT ToggleCheckEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  LRESULT selected = Send(control, LB_GETCURSEL, 0, 0);
  if (selected >= 0 && control->extra != nullptr && !IsGreyed(control)) {
    uint16_t id = CheckListItemId(control, static_cast<UINT>(selected));
    if (id != 0) {
      SetOptionById(context, id, GetOptionById(context, id) == 0 ? 1 : 0);
      InvalidateRect(control->window, nullptr, FALSE);
    }
  }
  MarkSheetChanged(dialog);
  return 0;
}

// Loads the custom setting of entry `index` and stores its option into the
// control's item.
void LoadIconListEntry(SettingsContext* context, ControlRecord* control, int index) {
  WCHAR key[kTextBufferChars];
  EntryText(control, kListBox, index, key, kTextBufferChars);
  LoadPresetByKey(context, key);
  SetItemOption(context, control->item, EntryData(control, kListBox, index));
}

// The height of a line of text in the DC's font.
LONG TextHeight(HDC dc) {
  SIZE extent = {};
  GetTextExtentPoint32W(dc, u"Ag", 2, &extent);
  return extent.cy;
}

}  // namespace

// ---- Fills.

LRESULT FillComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return 0;
  FillEntries(context, control, kComboBox, false, [] { return true; });
  SelectComboItem(context, dialog, control);
  return 0;
}

LRESULT FillListItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return 0;
  FillEntries(context, control, kListBox, false, [] { return true; });
  return 0;
}

LRESULT FillOwnerListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return 0;
  FillEntries(context, control, kListBox, true, [] { return true; });
  SelectListItem(context, dialog, control);
  return 0;
}

LRESULT FillIconListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return 0;
  // A list of several columns shows one cell a column: its columns are as
  // wide as the list-cell table's cells.
  const ListCellSizeRow* cell = FindListCellSize(control->controlId);
  if (cell != nullptr && static_cast<int16_t>(cell->cellWidth) > 0 && control->window != nullptr &&
      (GetWindowLongPtrW(control->window, GWL_STYLE) & LBS_MULTICOLUMN) != 0) {
    SendMessageW(control->window, LB_SETCOLUMNWIDTH, cell->cellWidth, 0);
  }
  // The maintenance dialog's list shows the list as its dialog last read
  // it: the dialog's actions find the entries it shows by that read, and
  // another program's change shows at the dialog's next read.
  int shown = control->controlId == kControlMaintenanceList ? CountShownPresets(context) : -1;
  auto count = [&] { return shown >= 0 ? shown : ReadPresetCount(context); };
  if (control->window != nullptr && HoldsNodeEntries(context, control, kListBox, count())) {
    // The same entries: the list stays as the person sees it (top entry,
    // selection, caret), so that a click already on its way, such as the
    // one whose focus change wrote a field and brought this fill, lands
    // on the entry it was aimed at. The names are drawn from the settings
    // file at each paint: repainted, a renamed entry shows its new name.
    InvalidateRect(control->window, nullptr, TRUE);
  } else {
    // The count is read again before each entry: a fill can run while the
    // custom settings are being rewritten.
    FillEntries(context, control, kListBox, false, [&] { return EntryCount(control, kListBox) < count(); });
  }
  SelectListItem(context, dialog, control);
  return 0;
}

// ---- Updates.

void SelectComboItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return;
  Select(control, kComboBox, FindComboEntry(context, control));
}

void SelectOwnerComboItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return;
  // An item nobody changed keeps the entry the user left selected.
  if ((control->item->stateGroup & kStateWriteMask) == 0) return;
  int index = FindComboEntry(context, control);
  if (index >= 0) Select(control, kComboBox, index);
}

void SelectListItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return;
  // Entries and item compare by the value their options stand for: the
  // entries carry the description's codes, which on a turned page are not
  // the codes the item's value maps to.
  SettingItem* row = GetControlItemRow(context, control);
  ULONG_PTR value = MapOptionToValue(context, row, GetControlItemOption(context, control));
  Select(control, kListBox,
         FindEntry(control, kListBox, [&](ULONG_PTR data) { return MapOptionToValue(context, row, data) == value; }));
}

// ---- Commands.

LRESULT HandleComboCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                           LPARAM /*lParam*/) {
  if (HIWORD(wParam) != CBN_SELCHANGE || !HasLiveItem(context, control) || dialog == nullptr) return 0;
  if (context->dialogId != dialog->dialogId) return 0;
  ULONG_PTR old = GetControlItemOption(context, control);
  LRESULT selected = Send(control, CB_GETCURSEL, 0, 0);
  if (selected < 0) return 0;
  ULONG_PTR value = EntryData(control, kComboBox, static_cast<int>(selected));
  if (IsValueRefused(context, control, static_cast<uint16_t>(value))) {
    ShowRefusalMessage(context, control);
    int back = FindEntry(control, kComboBox, [&](ULONG_PTR data) { return IsComboEntryValue(control, data, old); });
    Send(control, CB_SETCURSEL, static_cast<WPARAM>(back), 0);
    return 1;
  }
  if (IsComboEntryValue(control, value, old)) {
    // Choosing the current value again evaluates its rules once more.
    ApplyItemValue(context, dialog, control, 0, 0);
    return 1;
  }
  ChangeItemValue(context, dialog, control, value);
  if (GetControlItemOption(context, control) != old) {
    // The control record itself is the notification's parameter: the
    // general module marks the record it is given.
    BroadcastModuleNotify(context, kNotifyComboChanged, control);
  }
  return 1;
}

LRESULT HandleListCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                          LPARAM /*lParam*/) {
  if (HIWORD(wParam) != LBN_SELCHANGE || !HasLiveItem(context, control)) return 0;
  LRESULT selected = Send(control, LB_GETCURSEL, 0, 0);
  if (selected < 0) return 0;
  ULONG_PTR old = GetControlItemOption(context, control);
  ULONG_PTR value = EntryData(control, kListBox, static_cast<int>(selected));
  // Unlike the combo box, the list does not evaluate the rules again for
  // the value it already has.
  if (value == old) return 0;
  if (IsValueRefused(context, control, static_cast<uint16_t>(value))) {
    ShowRefusalMessage(context, control);
    int back = FindEntry(control, kListBox, [&](ULONG_PTR data) { return data == old; });
    Send(control, LB_SETCURSEL, static_cast<WPARAM>(back), 0);
    return 1;
  }
  ChangeItemValue(context, dialog, control, value);
  return 1;
}

LRESULT HandleIconListCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                              LPARAM /*lParam*/) {
  if (HIWORD(wParam) != LBN_SELCHANGE || !HasLiveItem(context, control)) return 0;
  LRESULT selected = Send(control, LB_GETCURSEL, 0, 0);
  if (selected < 0) return 0;
  ManagePresetCache(context, nullptr, kPresetCacheFree);
  PushSettingsSnapshot(context);
  // The entry the list showed at the click, wherever it stands now: other
  // programs may have changed the list since it was filled.
  int now = LoadTabPreset(context, control, static_cast<int>(selected));
  if (now == kTabPresetGone) {
    PopSettingsSnapshot(context, 1);
    ShowWarningMessage(context, dialog->window, kMessagePresetGone);
    AttachItemControl(context, dialog, control);
    RefreshDialogItems(context, dialog, 1);
    return 1;
  }
  if (now == kTabPresetNotShown) {
    LoadIconListEntry(context, control, static_cast<int>(selected));
  } else if (now != selected) {
    // Moved: the list is filled as it stands, the entry selected there.
    AttachItemControl(context, dialog, control);
  }
  if (ApplyItemValue(context, dialog, control, 0, 0) == 1) {
    // Refused: the settings from before the choice, then the first entry.
    PopSettingsSnapshot(context, 1);
    MessageBeep(kSimpleBeep);
    LoadIconListEntry(context, control, 0);
    if (GetItemValue(context, kItemHiddenFunc13) != 0 || GetItemValue(context, kItemHiddenFunc14) != 0) {
      RefreshDependentItems(context, dialog, control->node, control->groupKind);
    }
    SelectListItem(context, dialog, control);
  } else {
    PopSettingsSnapshot(context, 0);
  }
  RefreshDialogItems(context, dialog, 1);
  return 1;
}

// ---- Owner drawing.

LRESULT DrawComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                      WPARAM /*wParam*/, LPARAM lParam) {
  const DRAWITEMSTRUCT* item = DrawItemOf(message, lParam);
  if (item == nullptr || context == nullptr || context->work == nullptr || control == nullptr) return 0;
  HDC dc = item->hDC;
  if (DrawsEntry(item) && static_cast<int>(item->itemID) >= 0) {
    WCHAR* text = context->work->ui.textBuffer;
    text[0] = 0;
    COLORREF oldBack = SetBkColor(dc, EntryBackground(control, item->itemState));
    if ((item->itemState & ODS_SELECTED) != 0 && Send(control, CB_GETDROPPEDSTATE, 0, 0) != 0 && dialog != nullptr) {
      // The hint of the highlighted entry, beside the dropped list.
      RECT combo = {};
      GetWindowRect(control->window, &combo);
      POINT at = {combo.right, item->rcItem.top + combo.bottom};
      ScreenToClient(dialog->window, &at);
      ShowItemHint(context, control, dialog->window, at.x, at.y, static_cast<int>(item->itemID));
    }
    EntryText(control, kComboBox, static_cast<int>(item->itemID), text, kTextBufferChars);
    DrawTextEntry(context, dialog, control, item, text, true);
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    SetBkColor(dc, oldBack);
  }
  DrawFocusIfAsked(item);
  return 1;
}

LRESULT DrawOwnerListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM /*wParam*/, LPARAM lParam) {
  if (context == nullptr || context->work == nullptr || control == nullptr) return 0;
  if (message == WM_CTLCOLORLISTBOX) return AnswerListColor(context, dialog, control, lParam);
  const DRAWITEMSTRUCT* item = DrawItemOf(message, lParam);
  if (item == nullptr || !DrawsEntry(item) || item->itemData == 0) return 0;
  HDC dc = item->hDC;
  COLORREF back = EntryBackground(control, item->itemState);
  HBRUSH brush = CreateSolidBrush(back);
  if (brush != nullptr) {
    FillRect(dc, &item->rcItem, brush);
    DeleteObject(brush);
  }
  if ((control->flags & kControlFlagPictureList) != 0) {
    // The option's name, where it has one, beside its picture: pictures
    // alone do not tell every option apart (two page orders of one page
    // count look alike at a glance). Drawn first, as the text fills the
    // entry's background.
    const WCHAR* name = LoadOptionText(context, static_cast<uint16_t>(item->itemData));
    if (name != nullptr && name[0] != 0) {
      COLORREF oldBack = SetBkColor(dc, back);
      COLORREF oldText = SetTextColor(dc, EntryTextColor(control, item->itemState));
      DrawEntryText(dc, item->rcItem, item->rcItem.left + PictureCellWidth(control, item->rcItem) + kNameGap, name);
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBack);
    }
    // The picture sits at the entry's own top-left corner: the composer
    // places it relative to the rectangle it is given.
    PictureUiState& pictures = context->work->pictures;
    COLORREF saved = pictures.backgroundColor;
    pictures.backgroundColor = back;
    ComposePreview(context, dialog, control, dc, &item->rcItem, 0, 0, static_cast<uint16_t>(item->itemData),
                   kPictureOverEntry, 0);
    pictures.backgroundColor = saved;
  } else {
    WCHAR text[kTextBufferChars];
    EntryText(control, kListBox, static_cast<int>(item->itemID), text, kTextBufferChars);
    COLORREF oldBack = SetBkColor(dc, back);
    DrawTextEntry(context, dialog, control, item, text, false);
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    SetBkColor(dc, oldBack);
  }
  DrawFocusIfAsked(item);
  return 1;
}

LRESULT DrawPlainListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam) {
  if (context == nullptr || context->work == nullptr || control == nullptr) return 0;
  if (message == WM_CTLCOLORLISTBOX) return AnswerListColor(context, dialog, control, lParam);
  if (message == WM_LBUTTONUP || (message == WM_CHAR && wParam == VK_SPACE)) {
    return ToggleCheckEntry(context, dialog, control);
  }
  const DRAWITEMSTRUCT* item = DrawItemOf(message, lParam);
  if (item == nullptr || item->CtlID != control->controlId || !DrawsEntry(item) || item->itemData == 0) return 0;
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  uint16_t id = CheckListItemId(control, item->itemID);
  bool checked = id != 0 && GetOptionById(context, id) != 0;
  bool greyed = IsGreyed(control) ||
                (control->node != nullptr &&
                 IsOptionSecondConditionTrue(control->node, static_cast<uint16_t>(item->itemData), context) != 0);
  // A selection is not highlighted: the check picture shows the state.
  COLORREF oldBack = SetBkColor(dc, GetSysColor(greyed ? COLOR_BTNFACE : COLOR_WINDOW));
  COLORREF oldText = SetTextColor(dc, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  const WCHAR* text = LoadOptionText(context, static_cast<uint16_t>(item->itemData));
  DrawEntryText(dc, rect, rect.left + 2 * TextHeight(dc), text != nullptr ? text : u"");
  uint16_t picture = checked ? (greyed ? kCheckPictureOnGreyed : kCheckPictureOn)
                             : (greyed ? kCheckPictureOffGreyed : kCheckPictureOff);
  ComposePreview(context, dialog, control, dc, &rect, 0, 0, picture, kPictureInSquare, 0);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  DrawFocusIfAsked(item);
  return 1;
}

LRESULT DrawIconListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM /*wParam*/, LPARAM lParam) {
  const DRAWITEMSTRUCT* item = DrawItemOf(message, lParam);
  if (item == nullptr || context == nullptr || context->work == nullptr || control == nullptr) return 0;
  if (!DrawsEntry(item)) {
    DrawFocusIfAsked(item);
    return 1;
  }
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  bool selected = (item->itemState & ODS_SELECTED) != 0;

  // The entry's own custom setting, borrowed for the drawing; a selected
  // entry keeps the paper source, media, output tray and colour in use.
  PushSettingsSnapshot(context);
  WCHAR key[kTextBufferChars];
  EntryText(control, kListBox, static_cast<int>(item->itemID), key, kTextBufferChars);
  ULONG_PTR kept[std::size(kKeptWhileDrawn)];
  for (size_t i = 0; i < std::size(kKeptWhileDrawn); ++i) kept[i] = GetOptionById(context, kKeptWhileDrawn[i]);
  // Drawn again at every paint: a custom setting whose file cannot be read
  // is told of once, when it is chosen, not at each paint.
  uint8_t quiet = context->work->ui.quietPresetLoad;
  context->work->ui.quietPresetLoad = 1;
  LoadPresetByKey(context, key);
  context->work->ui.quietPresetLoad = quiet;
  if (selected && item->itemAction != ODA_SELECT) {
    for (size_t i = 0; i < std::size(kKeptWhileDrawn); ++i) SetOptionById(context, kKeptWhileDrawn[i], kept[i]);
  }
  RefreshDependentItems(context, dialog, control->node, control->groupKind);

  if (item->itemData != 0) {
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    COLORREF back = IsGreyed(control) ? face : selected ? highlight : kWhite;
    PictureUiState& pictures = context->work->pictures;
    COLORREF savedPictureBack = pictures.backgroundColor;
    pictures.backgroundColor = back;
    WCHAR name[kTextBufferChars];
    ReadPresetText(context, control, static_cast<int>(item->itemID), kPresetTextName, name);
    COLORREF color = back == highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : back == face ? GetSysColor(COLOR_GRAYTEXT)
                                                                                         : kBlack;
    HGDIOBJ oldFont = nullptr;
    auto font = reinterpret_cast<HGDIOBJ>(
        dialog != nullptr && dialog->window != nullptr ? SendMessageW(dialog->window, WM_GETFONT, 0, 0) : 0);
    if (font != nullptr) oldFont = SelectObject(dc, font);
    RECT band = rect;
    band.top = rect.bottom - (TextHeight(dc) + 4);
    if (band.top < rect.top) band.top = rect.top;
    HBRUSH brush = CreateSolidBrush(back);
    if (brush != nullptr) {
      FillRect(dc, &band, brush);
      DeleteObject(brush);
    }
    COLORREF oldText = SetTextColor(dc, color);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, name, -1, &band, DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    RECT picture = rect;
    picture.bottom = band.top;
    ControlRecord* partner =
        control->partnerId != 0 ? FindControlByCtrlId(context, nullptr, static_cast<uint16_t>(control->partnerId))
                                : nullptr;
    if (partner != nullptr) DrawPictureItem(context, dialog, partner, dc, &picture);
    pictures.backgroundColor = savedPictureBack;
  }

  PopSettingsSnapshot(context, 1);
  DrawFocusIfAsked(item);
  return 1;
}

// The TrueType substitution pages: the rows of installed TrueType families
// with their printer fonts, the list of printer fonts, and the table the
// rows make stored in the settings.
#include "ui64/features/truetype_substitution.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "items/name_tables.h"
#include "ui64/services/control_items.h"
#include "ui64/services/font_tables.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// A table row: the wide face and the wide printer font, 32 characters each.
constexpr int kPairNameChars = 32;
// Each stored pair is 32 wide characters of face followed by 32 of printer font, so 2 × 32 × 2 =
// 128 bytes; SaveFontSubstitutions sizes and steps through its table by this amount.
constexpr size_t kPairBytes = 2 * kPairNameChars * sizeof(WCHAR);
// Checked against HIWORD of WM_COMMAND's wParam: only a selection change does anything in OnRows
// and OnDevices.
constexpr WORD kListSelChange = 1;  // LBN_SELCHANGE
// Names beginning with this character are left out of both the family enumeration and the
// printer-font list.
constexpr WCHAR kVerticalMark = u'@';

// Counts characters up to the terminating zero, so `text` must be terminated.
int Length(const WCHAR* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Compares whole texts by length and characters: case counts, and a text that is only a prefix of
// the other is not equal.
bool SameText(const WCHAR* a, const WCHAR* b) { return std::u16string_view(a) == std::u16string_view(b); }

// Either a disabled bit in the control's record or a disabled window is enough to count as greyed;
// with neither record nor window found the answer is false.
bool IsGreyed(SettingsContext* context, DialogRecord* page, uint16_t controlId) {
  ControlRecord* control = FindControlByCtrlId(context, page, controlId);
  if (control != nullptr && (control->state & kControlDisabledMask) != 0) return true;
  HWND window = FindControlWindowById(context, page, controlId);
  return window != nullptr && IsWindowEnabled(window) == FALSE;
}

// The text of entry `index` of a list into `text` (kRowChars); false for
// no entry or one too long to be a row.
bool ListText(HWND list, LRESULT index, WCHAR* text) {
  // Cleared first so that a caller ignoring a false answer still reads an empty text.
  text[0] = 0;
  if (list == nullptr || index < 0) return false;
  LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // LB_GETTEXTLEN leaves out the terminator, so at most kRowChars - 1 characters fit; LB_ERR for a
  // bad index is negative and is turned away here too.
  if (length < 0 || length >= kRowChars) return false;
  return SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) != LB_ERR;
}

// The face part of a row: its first 32 characters, trailing blanks removed.
void FacePart(const WCHAR* row, WCHAR* face) {
  // A row from BuildSubstitutionRow has the face padded to 31 characters followed by a blank, so
  // its first 32 are all face and blanks. For example, "Arial" plus 27 blanks trims to "Arial".
  int n = 0;
  for (; n < kRowFaceKeyChars && row[n] != 0; ++n) face[n] = row[n];
  while (n > 0 && face[n - 1] == u' ') --n;
  // `face` needs room for kRowFaceKeyChars + 1 characters.
  face[n] = 0;
}

const WCHAR* DevicePart(const WCHAR* row) {
  // A built row is at least 34 characters long, so a row with no printer font yields the empty
  // text at its end; shorter texts also yield empty text.
  return Length(row) >= kRowDeviceOffset ? row + kRowDeviceOffset : u"";
}

void ShowSelectedFace(SettingsContext* context, DialogRecord* page, const WCHAR* row) {
  WCHAR face[kRowFaceKeyChars + 1] = {};
  FacePart(row, face);
  // Each of the two face controls found on the page gets the text; a control that is not found is
  // skipped.
  for (uint16_t id : {kControlTrueTypeFace, kControlUserTrueTypeFace}) {
    HWND window = FindControlWindowById(context, page, id);
    if (window != nullptr) SetWindowTextW(window, face);
  }
}

// Selects the printer font of the selected row in list 2384.
void ShowRowDevice(SettingsContext* context, DialogRecord* page, const WCHAR* row) {
  HWND devices = FindControlWindowById(context, page, kControlDeviceFonts);
  if (devices == nullptr) return;
  const WCHAR* device = DevicePart(row);
  auto count = static_cast<int>(SendMessageW(devices, LB_GETCOUNT, 0, 0));
  WCHAR text[kRowChars] = {};
  for (int i = 0; i < count; ++i) {
    // An entry matches only on its whole text, and the first match is the one selected.
    if (!ListText(devices, i, text) || !SameText(text, device)) continue;
    SendMessageW(devices, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // When the list is greyed, it is also scrolled so that the match becomes the top entry.
    if (IsGreyed(context, page, kControlDeviceFonts)) SendMessageW(devices, LB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
    return;
  }
}

LRESULT FillRows(SettingsContext* context, DialogRecord* page, ControlRecord* control) {
  HWND list = control->window;
  // Redraw stays off while the list is emptied and refilled; it is switched back on and the list
  // invalidated once filling ends.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  WCHAR row[kRowChars] = {};
  // The callback writes each row into this one buffer before adding it. After the enumeration the
  // buffer is reused for the text of entry 0.
  FontFaceTarget target = {context, control, row};
  HDC dc = GetDC(nullptr);
  if (dc != nullptr) {
    // A null face name enumerates one font per family, and AddFontFace adds one row per TrueType
    // family. With no screen DC the list stays empty.
    EnumFontFamiliesW(dc, nullptr, AddFontFace, reinterpret_cast<LPARAM>(&target));
    ReleaseDC(nullptr, dc);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // Entry 0 is selected and its face shown; on an empty list ListText clears `row`, so the face
  // controls become empty.
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  ListText(list, 0, row);
  ShowSelectedFace(context, page, row);
  HWND devices = FindControlWindowById(context, page, kControlDeviceFonts);
  if (devices != nullptr) {
    SendMessageW(devices, LB_SETTOPINDEX, 0, 0);
    // -1 clears the printer-font selection, because no row's font is shown until a row is picked.
    SendMessageW(devices, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  InvalidateRect(list, nullptr, TRUE);
  return 1;
}

LRESULT FillDevices(SettingsContext* context, ControlRecord* control) {
  HWND list = control->window;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  int count = GetFontListCount(context);
  WCHAR name[kRowChars] = {};
  for (int n = 0; n < count; ++n) {
    GetFontListName(context, n, name, kRowChars);
    // Skipped names leave gaps, so an entry's index in this list need not equal its index in the
    // font list.
    if (name[0] == kVerticalMark) continue;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  return 1;
}

// A printer font chosen: the selected row takes it and the table is stored.
LRESULT OnDeviceChosen(SettingsContext* context, DialogRecord* page, ControlRecord* control) {
  // Without a selected row (LB_GETCURSEL gives LB_ERR) nothing changes and nothing is stored.
  HWND rows = FindControlWindowById(context, page, kControlTrueTypeRows);
  if (rows == nullptr) return 1;
  LRESULT index = SendMessageW(rows, LB_GETCURSEL, 0, 0);
  WCHAR row[kRowChars] = {};
  if (index < 0 || !ListText(rows, index, row)) return 1;
  WCHAR device[kRowChars] = {};
  // With no printer font selected, LB_GETCURSEL's LB_ERR makes ListText fail.
  if (!ListText(control->window, SendMessageW(control->window, LB_GETCURSEL, 0, 0), device)) return 1;
  WCHAR face[kRowFaceKeyChars + 1] = {};
  FacePart(row, face);
  // The face is copied out first because `row` is overwritten with the new text.
  BuildSubstitutionRow(face, device, row);
  // The new text goes in at the same index, and the old row, pushed one place down, is deleted;
  // the row keeps its position and stays selected.
  SendMessageW(rows, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(row));
  SendMessageW(rows, LB_DELETESTRING, static_cast<WPARAM>(index + 1), 0);
  SendMessageW(rows, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // Each change stores the whole table from the list's rows, not just the changed row.
  SaveFontSubstitutions(context, rows);
  TellSheetChanged(page);
  return 1;
}

// Centres the text vertically. For example, an area from 0 to 20 with text 14 high gives y = 3.
// Output is clipped to the area.
void DrawText(HDC dc, const RECT& area, const WCHAR* text, int length) {
  SIZE extent = {};
  GetTextExtentPoint32W(dc, text, length, &extent);
  int y = area.top + (area.bottom - area.top - extent.cy) / 2;
  ExtTextOutW(dc, area.left, y, ETO_CLIPPED, &area, text, static_cast<UINT>(length), nullptr);
}

// Both lists draw their entries: the rows with the face on the left, a
// line before the middle and the printer font from the middle, with a line
// under each row; the printer fonts with their name only.
LRESULT DrawEntry(SettingsContext* context, DialogRecord* page, ControlRecord* control, const DRAWITEMSTRUCT* item) {
  // The answer is 1 (handled) even when nothing can be drawn.
  if (item == nullptr || item->hDC == nullptr || control->window == nullptr) return 1;
  HDC dc = item->hDC;
  // A focus-only action paints nothing here; only the focus rectangle below is drawn.
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
    bool greyed = IsGreyed(context, page, control->controlId);
    OwnerEntryColors colors = PickOwnerEntryColors(greyed, (item->itemState & ODS_SELECTED) != 0);
    COLORREF oldBackground = SetBkColor(dc, GetSysColor(colors.background));
    COLORREF oldText = SetTextColor(dc, GetSysColor(colors.text));
    RECT area = item->rcItem;
    // An empty opaque ExtTextOutW fills the whole entry with the background colour before any
    // text.
    ExtTextOutW(dc, area.left, area.top, ETO_OPAQUE, &area, u"", 0, nullptr);
    WCHAR row[kRowChars] = {};
    // itemID is -1 for an empty list; the casts keep it negative, so ListText fails and `row`
    // stays empty.
    ListText(control->window, static_cast<LRESULT>(static_cast<int>(item->itemID)), row);
    // At most the first 32 characters are drawn as the face; this limit also applies to entries of
    // the printer-font list.
    int faceLength = Length(row) < kRowFaceKeyChars ? Length(row) : kRowFaceKeyChars;
    // For example, an area from 0 to 200 gives middle 100: the face goes in 0–99, the divider at x
    // = 99, and the printer font from 100.
    int middle = area.left + (area.right - area.left) / 2;
    if (control->controlId == kControlTrueTypeRows) {
      RECT left = area;
      left.right = middle - 1;
      DrawText(dc, left, row, faceLength);
      MoveToEx(dc, middle - 1, area.top, nullptr);
      LineTo(dc, middle - 1, area.bottom);
      RECT right = area;
      right.left = middle;
      const WCHAR* device = DevicePart(row);
      DrawText(dc, right, device, Length(device));
      MoveToEx(dc, area.left, area.bottom - 1, nullptr);
      LineTo(dc, area.right, area.bottom - 1);
    } else {
      DrawText(dc, area, row, faceLength);
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBackground);
  }
  if ((item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item->rcItem);
  return 1;
}

LRESULT OnRows(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message, WPARAM wParam,
               LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return FillRows(context, page, control);
    case WM_COMMAND: {
      // Other notifications are claimed (1) but do nothing.
      if (HIWORD(wParam) != kListSelChange) return 1;
      WCHAR row[kRowChars] = {};
      ListText(control->window, SendMessageW(control->window, LB_GETCURSEL, 0, 0), row);
      ShowSelectedFace(context, page, row);
      ShowRowDevice(context, page, row);
      return 1;
    }
    case WM_DRAWITEM:
      return DrawEntry(context, page, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    default:
      return 0;
  }
}

LRESULT OnDevices(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message, WPARAM wParam,
                  LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return FillDevices(context, control);
    case WM_COMMAND:
      // Only a selection change reaches OnDeviceChosen; other notifications are claimed without
      // action.
      return HIWORD(wParam) == kListSelChange ? OnDeviceChosen(context, page, control) : 1;
    case WM_DRAWITEM:
      return DrawEntry(context, page, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    default:
      return 0;
  }
}

// Default: the printer's own table again, the rows filled from it.
LRESULT OnDefault(SettingsContext* context, DialogRecord* page) {
  SetFontSubstitutionTable(context, 0, nullptr);
  ControlRecord* rows = FindControlByCtrlId(context, page, kControlTrueTypeRows);
  // The rows are attached again only when the list's window exists.
  if (rows != nullptr && rows->window != nullptr) AttachItemControl(context, page, rows);
  TellSheetChanged(page);
  RefreshDialogItems(context, page, 1);
  return 1;
}

}  // namespace

LRESULT TrueTypeFontDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                               WPARAM wParam, LPARAM lParam, void* /*privateBlock*/) {
  // 0 lets other dialog slots answer for a null dialog or a page other than 1009 and 4004.
  if (dialog == nullptr) return 0;
  if (dialog->dialogId != kDialogTrueType && dialog->dialogId != kDialogUserTrueType) return 0;
  return TrueTypePageHandler(context, dialog, control, message, wParam, lParam);
}

LRESULT TrueTypePageHandler(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam) {
  // Every handler below sends messages to the control's window, so a record without one is not
  // handled.
  if (context == nullptr || page == nullptr || control == nullptr || control->window == nullptr) return 0;
  // Commands are offered to every control record of the page; only the sender's record takes them.
  if (message == WM_COMMAND && LOWORD(wParam) != control->controlId) return 0;
  switch (control->controlId) {
    case kControlTrueTypeRows:
      return OnRows(context, page, control, message, wParam, lParam);
    case kControlDeviceFonts:
      return OnDevices(context, page, control, message, wParam, lParam);
    case kControlTrueTypeDefault:
      return message == WM_COMMAND ? OnDefault(context, page) : 0;
    default:
      return 0;
  }
}

void BuildSubstitutionRow(const WCHAR* face, const WCHAR* device, WCHAR* row) {
  int n = 0;
  // The face is cut at 31 characters and padded with blanks to 31, then " > " puts the printer
  // font at 34. For example, "Arial" and "Courier" give "Arial", 26 blanks, " > Courier": 41
  // characters.
  for (; n < kRowFaceChars && face != nullptr && face[n] != 0; ++n) row[n] = face[n];
  for (; n < kRowFaceChars; ++n) row[n] = u' ';
  row[n++] = u' ';
  row[n++] = u'>';
  row[n++] = u' ';
  // The printer font is cut so that the terminator fits in kRowChars: at most 93 characters. A
  // null `device` leaves the part after " > " empty.
  for (int i = 0; device != nullptr && device[i] != 0 && n < kRowChars - 1; ++i) row[n++] = device[i];
  row[n] = 0;
}

int CALLBACK AddFontFace(const LOGFONTW* font, const TEXTMETRICW* /*metric*/, DWORD fontType, LPARAM lParam) {
  auto* target = reinterpret_cast<FontFaceTarget*>(lParam);
  if (font == nullptr || target == nullptr || target->control == nullptr || target->control->window == nullptr) {
    return 1;
  }
  // Non-TrueType families and names beginning with the mark are skipped, but enumeration
  // continues.
  if ((fontType & TRUETYPE_FONTTYPE) == 0 || font->lfFaceName[0] == kVerticalMark) return 1;
  HWND window = target->control->window;
  if (target->control->controlId == kControlTrueTypeRows) {
    if (target->row == nullptr) return 1;
    WCHAR device[kRowChars] = {};
    FindSubstituteFontName(target->context, font->lfFaceName, device, kRowChars);
    BuildSubstitutionRow(font->lfFaceName, device, target->row);
    SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(target->row));
    return 1;
  }
  // Any control other than list 2385 is treated as a combo box. Each entry's item data is its
  // index at the time it is added.
  LRESULT index = SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
  if (index >= 0) SendMessageW(window, CB_SETITEMDATA, static_cast<WPARAM>(index), index);
  return 1;
}

int SaveFontSubstitutions(SettingsContext* context, HWND list) {
  if (context == nullptr || list == nullptr) return 0;
  WCHAR none[kRowChars] = {};
  // A row whose printer font equals font 0's name counts as having no substitution and is not
  // stored.
  GetFontListName(context, 0, none, kRowChars);
  auto rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  WCHAR row[kRowChars] = {};
  uint32_t count = 0;
  for (int i = 0; i < rows; ++i) {
    // A first pass counts the rows to be stored so that the table can be sized before a second
    // pass fills it.
    if (ListText(list, i, row) && !SameText(DevicePart(row), none)) ++count;
  }
  // With no substitution left the table is stored empty: a block with no
  // rows, so that the printer's own table is not taken back in its place.
  auto* table = static_cast<BYTE*>(AllocZero(count != 0 ? count * kPairBytes : kPairBytes));
  if (table == nullptr) return 0;
  uint32_t filled = 0;
  // `filled` is capped at `count`, so writes stay within the block even if the rows differ between
  // the passes.
  for (int i = 0; i < rows && filled < count; ++i) {
    if (!ListText(list, i, row) || SameText(DevicePart(row), none)) continue;
    WCHAR face[kPairNameChars] = {};
    WCHAR device[kPairNameChars] = {};
    WCHAR key[kRowFaceKeyChars + 1] = {};
    FacePart(row, key);
    // Each name gets at most 31 characters, so its 32-character slot always ends in a zero.
    for (int n = 0; n < kPairNameChars - 1 && key[n] != 0; ++n) face[n] = key[n];
    const WCHAR* name = DevicePart(row);
    for (int n = 0; n < kPairNameChars - 1 && name[n] != 0; ++n) device[n] = name[n];
    BYTE* pair = table + static_cast<size_t>(filled) * kPairBytes;
    std::memcpy(pair, face, sizeof face);
    std::memcpy(pair + sizeof face, device, sizeof device);
    ++filled;
  }
  int answer = SetFontSubstitutionTable(context, filled, table);
  // The block is freed here only when SetFontSubstitutionTable answers 0.
  if (answer == 0) FreeMem(table);
  return answer;
}

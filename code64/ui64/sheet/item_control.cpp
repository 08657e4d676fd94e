// The item control procedure, the hint popup, the lock icon and the
// context help of the engine's controls.
#include "ui64/sheet/item_control.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "context/context.h"
#include "context/module_broadcast.h"
#include "description/description_layout.h"
#include "items/byte_fields.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/paper_values.h"
#include "items/snapshots.h"
#include "items/units.h"
#include "modules/custom_paper.h"
#include "outside/resource_strings.h"
#include "rules/command_values.h"
#include "rules/condition_eval.h"
#include "system/languages.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/help_topics.h"
#include "ui64/services/control_items.h"
#include "ui64/services/dialog_tables.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/help_loader.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/button_controls.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/edit_controls.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/pictures.h"
#include "ui64/sheet/picture_items.h"
#include "ui64/sheet/scroll_controls.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/printdc.h"
#include "win/strings.h"
#include "win/user.h"
#include "items/item_ids.h"

namespace {

// Control types this procedure treats apart.
constexpr uint16_t kTypeLabel = 1;
constexpr uint16_t kTypePicture = 2;
constexpr uint16_t kTypeIcon = 3;
// Types 1 to 4, kTypeLabel through kTypeLabelLast, form a range. OnNcHitTest answers HTCLIENT for
// all of them without the saved procedure. A context menu on type 4 sends WinHelp the dialog
// window instead of the label.
constexpr uint16_t kTypeLabelLast = 4;
constexpr uint16_t kTypeCombo = 43;
constexpr uint16_t kTypePictureList = 47;
// Both combo types hint per entry. IsComboType makes ShowItemHint key the hint on the entry index,
// and HintText reads the entry's alias string or its list text.
constexpr uint16_t kTypeOwnerCombo = 48;
constexpr uint16_t kTypeCheckList = 49;
constexpr uint16_t kTypeIconList = 50;
// Text edits filter typed characters (TextEditRefuses) and pastes (PasteRefused) against the
// item's byte size and its character kinds.
constexpr uint16_t kTypeTextEdit = 61;
// Number edits filter keys through IsNumberKeyAllowed, pass their focus loss to the item
// dispatcher, and step with the up and down arrows.
constexpr uint16_t kTypeNumberEdit = 63;
// PointInLaterControl skips a tab later in the record array, so a tab never counts as covering an
// earlier control.
constexpr uint16_t kTypeTab = 104;
// The picture-list control that is never clickable, and the picture whose
// background this procedure erases like a list.
constexpr uint16_t kControlPlainPictureList = 2164;
// This picture also stays out of the option-picture hit test in OnNcHitTest.
constexpr uint16_t kControlErasedPicture = 2039;
// The hint popup's padding around its text, and the text's inset.
constexpr int kHintPadX = 8;
// These are added to the measured text, so text of 100 by 26 pixels gets a popup of 108 by 32.
constexpr int kHintPadY = 6;
constexpr int kHintTextInset = 2;
// The hint of a control without an own string sits this far below it.
constexpr int kHintBelow = 4;
// The dark shadow of 3-D edges (black in the default scheme).
constexpr int kColorDarkShadow = 21;
// Step pictures of the arrow frame, and their choice bits.
constexpr uint16_t kArrowPictureSmall = 220;
// ArrowPicture maps the two-bit values 1, 2 and 3 to these pictures; 0 means no arrow.
constexpr uint16_t kArrowPictureMiddle = 221;
constexpr uint16_t kArrowPictureLarge = 222;


// Process-wide: the STATIC class's procedure saved at the first lock icon,
// and the lock icon that last took the focus.
WNDPROC gStaticProc = nullptr;
// WM_SETFOCUS of a lock icon sets this and nothing clears it. WM_PAINT draws the focus rectangle
// only when the painting icon is this window and still holds the focus.
HWND gFocusedLockIcon = nullptr;
// This is the cursor a lock icon replaced with the hand when the pointer came in. WM_MOUSEMOVE
// outside the icon restores it and clears it.
HCURSOR gLockSavedCursor = nullptr;

bool IsComboType(uint16_t type) { return type == kTypeCombo || type == kTypeOwnerCombo; }
// Only picture controls with one of the two printer-picture ids qualify. The right-hand one has
// its areas measured from its right edge (see PicturePoint).
bool IsPrinterPicture(const ControlRecord* control) {
  return control->controlType == kTypePicture &&
         (control->controlId == kControlPrinterPicture || control->controlId == kControlPrinterPictureRight);
}
// Both tests read the record's state bits, not the window's visibility or enabled state.
bool IsHidden(const ControlRecord* control) { return (control->state & kControlHiddenMask) != 0; }
bool IsGreyed(const ControlRecord* control) { return (control->state & kControlDisabledMask) != 0; }

// Posts WM_PAINT straight to the window's queue rather than invalidating. A null window is
// ignored, so callers may pass a control that has no window.
void PostPaint(HWND window) {
  if (window != nullptr) PostMessageW(window, WM_PAINT, 0, 0);
}

// Every unhandled message ends here, in the window procedure saved in the record. DefWindowProcW
// answers when the record or its saved procedure is missing.
LRESULT CallSaved(const ControlRecord* control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (control == nullptr || control->windowProc == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return CallWindowProcW(reinterpret_cast<WNDPROC>(control->windowProc), window, message, wParam, lParam);
}

// Gives screen coordinates when the parent is null. Otherwise MapWindowPoints converts both
// corners of the RECT, read as two POINTs, into the parent's client coordinates.
RECT WindowRectIn(HWND parent, HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  if (parent != nullptr) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The test is inclusive on all four edges, unlike the half-open tests elsewhere here, so a point
// on the right or bottom border still counts.
bool ContainsInclusive(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// Each word goes through int16_t, so points left of or above the primary screen stay negative: a
// low word of 0xFFF6 gives x = -10.
POINT ClientPoint(LPARAM lParam) {
  return {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

// The first option record of a list node; null when the node has none.
const uint8_t* FirstOption(const ControlRecord* control) {
  // Only pick-one and pick-many nodes have options. The low byte of the node's base UI type
  // decides, and the options come from the node's options link.
  if (control->node == nullptr) return nullptr;
  uint16_t kind = BaseType(LoadU16(control->node, kNodeUiType)) & 0xFF;
  if (kind != kUiPickOne && kind != kUiPickMany) return nullptr;
  return LoadLink(control->node, kNodeOptions);
}

// ---- The hint popup.

// The text of the hint the control shows at (x, y) for the entry, into
// `text`; (x, y) move to the hinted cell's centre for an icon list. False
// when the control has no hint there.
bool HintText(SettingsContext* context, ControlRecord* control, HWND window, int* x, int* y, int entry,
              std::u16string* text) {
  // All three sources write into the shared UI text buffer, and the result is copied into `text`
  // before anything else can overwrite it. The order decides which source is used: an own hint
  // string wins over combo entries and icon-list cells.
  WCHAR* buffer = context->work->ui.textBuffer;
  buffer[0] = 0;
  if (control->hintId != 0) {
    LoadResString(context, control->hintId, buffer, kTextBufferChars, 0);
  } else if (IsComboType(control->controlType) && entry >= 0) {
    // The entry's item data is looked up as an alias of this control. A nonzero alias is a string
    // id; otherwise the entry's own list text is shown. CB_ERR skips the lookup.
    LRESULT data = SendMessageW(control->window, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0);
    uint16_t alias = data != CB_ERR ? LookupControlAliasExtra(control->controlId, static_cast<uint16_t>(data)) : 0;
    if (alias != 0) {
      LoadResString(context, alias, buffer, kTextBufferChars, 0);
    } else {
      LRESULT length = SendMessageW(control->window, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0);
      // The length is checked before CB_GETLBTEXT so that the text and its terminator fit the
      // buffer. An error or an overlong entry gives no hint.
      if (length < 0 || length >= static_cast<LRESULT>(kTextBufferChars)) return false;
      SendMessageW(control->window, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(buffer));
    }
  } else if (control->controlType == kTypeIconList) {
    const ListCellSizeRow* cell = FindListCellSize(control->controlId);
    // Only the first row of cells hints: the point must lie within one cell height of the list's
    // top. A missing size row or a zero cell width gives no hint.
    if (cell == nullptr || cell->cellWidth == 0 || control->window == nullptr) return false;
    RECT rect = WindowRectIn(window, control->window);
    if (*x < rect.left || *y < rect.top || *y >= rect.top + cell->cellHeight) return false;
    // Take a list at left 10 with cells 40 wide. Then x = 95 gives column 2; with top index 5 the
    // hinted entry is 7, and the hint moves to x = 10 + 80 + 20 = 110.
    int column = (*x - rect.left) / cell->cellWidth;
    LRESULT top = SendMessageW(control->window, LB_GETTOPINDEX, 0, 0);
    LRESULT count = SendMessageW(control->window, LB_GETCOUNT, 0, 0);
    int index = static_cast<int>(top) + column;
    // A negative top index, or a column past the last entry, gives no hint.
    if (top < 0 || index >= count) return false;
    *x = rect.left + column * cell->cellWidth + cell->cellWidth / 2;
    *y = rect.top + cell->cellHeight / 2;
    // The preset comment is read between a push of a settings snapshot and its pop, so the two
    // calls always pair.
    PushSettingsSnapshot(context);
    ReadPresetText(context, control, index, kPresetTextComment, buffer);
    PopSettingsSnapshot(context, 1);
  } else {
    return false;
  }
  text->assign(buffer);
  // A custom-setting comment keeps its line breaks as the two characters
  // backslash and n.
  for (size_t at = text->find(u"\\n"); at != std::u16string::npos; at = text->find(u"\\n", at + 2)) {
    // The search resumes two characters after each replacement, past the inserted CR LF. The
    // stored text A, backslash, n, B becomes A, CR LF, B.
    text->replace(at, 2, u"\r\n");
  }
  // A source that yields an empty string shows no hint.
  return !text->empty();
}

// The text's size in the font: the widest line and the line height times
// the lines (split at LF or CR).
SIZE MeasureHint(HWND window, const std::u16string& text) {
  // Measures in a memory DC compatible with the screen, with the window's WM_GETFONT font
  // selected. The old font is restored before the DC is deleted.
  SIZE total = {0, 0};
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (dc == nullptr) return total;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  size_t start = 0;
  // A CR LF pair counts as one break, and so does a lone CR or LF. So "ab", CR LF, "cd" is two
  // lines: as wide as the wider line and two line heights tall.
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    SIZE line = {0, 0};
    // MeasureItemText supplies the line height. GetTextExtentPoint32W then replaces the size for a
    // non-empty line, while an empty line keeps that height with width 0, so blank lines still add
    // height.
    MeasureItemText(dc, text.c_str() + start, &line);
    if (end > start) GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(end - start), &line);
    else line.cx = 0;
    total.cx = std::max(total.cx, line.cx);
    total.cy += line.cy;
    if (end >= text.size()) break;
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
  }
  if (old != nullptr) SelectObject(dc, old);
  DeleteDC(dc);
  return total;
}

// The screen less the taskbar on whichever side it lies.
RECT HintWorkArea() {
  // Uses the primary screen's size and finds the taskbar by its window class; the bar's side is
  // judged against the screen's midpoint. On 1920 by 1080, a bar whose top is 1040 makes the
  // bottom 1040, and a bar whose bottom is 40 moves the top to 40.
  RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
  RECT bar = {};
  if (taskbar == nullptr || !GetWindowRect(taskbar, &bar)) return area;
  int halfX = area.right / 2;
  int halfY = area.bottom / 2;
  if (bar.left > halfX) area.right = bar.left;
  else if (bar.right < halfX) area.left = bar.right;
  if (bar.top > halfY) area.bottom = bar.top;
  else if (bar.bottom < halfY) area.top = bar.bottom;
  return area;
}

// ---- Picture hit tests.

bool AreaRowCounts(SettingsContext* context, uint16_t gateItem, uint16_t secondGate, int32_t secondOption) {
  // A row counts when its first gate item, if any, has option 1 and its second gate item, if any,
  // has exactly the row's option. A gate id of 0 skips that test.
  if (gateItem != 0 && GetOptionById(context, gateItem) != 1) return false;
  if (secondGate != 0 && static_cast<int32_t>(GetOptionById(context, secondGate)) != secondOption) return false;
  return true;
}

// Every shift whose item has option 1 moves the area, and the moves add up: active shifts with dx
// 5 and dx -2 move it 3 to the right. The list ends at item id 0, and a null list leaves the area
// as it is.
RECT ShiftedArea(SettingsContext* context, const RECT& area, const AreaShift* shifts) {
  RECT rect = area;
  for (const AreaShift* shift = shifts; shift != nullptr && shift->item != 0; ++shift) {
    if (GetOptionById(context, shift->item) != 1) continue;
    rect.left += shift->dx;
    rect.right += shift->dx;
    rect.top += shift->dy;
    rect.bottom += shift->dy;
  }
  return rect;
}

// Rows measured from the right edge have left > right and negative x.
bool AreaHolds(const RECT& rect, POINT point) {
  // The y test is half-open. For a right-measured row with left -10 and right -60, x = -30 hits,
  // because -30 >= -60 and -30 < -10. A non-negative x is tested as a normal row.
  if (point.y < rect.top || point.y >= rect.bottom) return false;
  if (point.x >= 0) return point.x >= rect.left && point.x < rect.right;
  return point.x >= rect.right && point.x < rect.left;
}

// The point relative to the printer picture's top left corner (top right
// for the right-hand picture, whose areas are measured from that edge).
POINT PicturePoint(const ControlRecord* control, HWND dialogWindow, POINT screen) {
  // Only the screen point and the picture's screen rectangle are used. A picture whose right edge
  // is at 500 turns screen x = 470 into -30, which matches the negative rows of AreaHolds.
  RECT rect = WindowRectIn(nullptr, control->window);
  (void)dialogWindow;
  int originX = control->controlId == kControlPrinterPictureRight ? rect.right : rect.left;
  return {screen.x - originX, screen.y - rect.top};
}

// A combo of the dialog that is there and enabled.
ControlRecord* EnabledCombo(SettingsContext* context, DialogRecord* dialog, uint16_t controlId) {
  // The test uses the record, not the window: the record must have a window and be neither hidden
  // nor greyed by its state bits.
  ControlRecord* combo = FindControlByCtrlId(context, dialog, controlId);
  if (combo == nullptr || combo->window == nullptr || IsHidden(combo) || IsGreyed(combo)) return nullptr;
  return combo;
}

// Area hits of the printer picture at the picture-relative point: the tray
// row, else the output row; its value in `value`, its area in `area`.
bool HitPrinterPicture(SettingsContext* context, DialogRecord* dialog, POINT point, uint16_t* value, RECT* area,
                       bool* tray) {
  // The tray row is tried first, so where tray and output areas overlap, the tray wins. Each kind
  // is tried only while its combo can take the choice, and `area` keeps the rectangle of the last
  // row examined.
  if (EnabledCombo(context, dialog, kControlTrayCombo) != nullptr) {
    const PictureAreaRow* row = HitTestPictureArea(context, area, point, GetControlTableA(0, 0));
    if (row != nullptr) {
      *value = row->value;
      *tray = true;
      return true;
    }
  }
  if (EnabledCombo(context, dialog, kControlOutputCombo) != nullptr) {
    const ConditionalAreaRow* row = HitTestPictureAreaEx(context, area, point, GetControlTableC(0, 0));
    if (row != nullptr) {
      *value = row->value;
      *tray = false;
      return true;
    }
  }
  return false;
}

// The option pictures of a picture control: whether one of the node's
// options that can be chosen lies under the control-relative point.
bool HitOptionPicture(SettingsContext* context, const ControlRecord* control, POINT point) {
  // Options with value 0, options disabled for the node, and options whose second condition is
  // true are skipped. For the rest, every draw-table row with that picture id is tested half-open;
  // the draw table ends at picture id 0.
  for (const uint8_t* option = FirstOption(control); option != nullptr; option = LoadLink(option, kOptNext)) {
    uint16_t value = GetNodeOptionValue(control->node, option, nullptr);
    if (value == 0) continue;
    if (IsOptionDisabled(control->node, value, context) != 0) continue;
    if (IsOptionSecondConditionTrue(control->node, value, context) != 0) continue;
    for (const ControlDrawRow* row = GetControlDrawTable(); row != nullptr && row->pictureId != 0; ++row) {
      if (row->pictureId != value) continue;
      if (point.x >= row->x && point.x < row->x + row->width && point.y >= row->y && point.y < row->y + row->height) {
        return true;
      }
    }
  }
  return false;
}

// The control standing for a partner id: the control with that id in any
// dialog, else the first shown and enabled control of a dialog whose name
// key is the partner id.
ControlRecord* PartnerControl(SettingsContext* context, const ControlRecord* control) {
  // The partner id is first searched as a control id in all dialogs (the null dialog argument).
  // Only when no control has that id are dialogs with that name key searched, in name-table order.
  ControlRecord* partner = FindControlByCtrlId(context, nullptr, static_cast<uint16_t>(control->partnerId));
  if (partner != nullptr) return partner;
  const NameTables tables = GetContextNameTables(context);
  for (int d = 0; d < tables.dialogCount; ++d) {
    DialogRecord* dialog = FindDialog(context, tables.dialogs[d].dialogId);
    if (dialog == nullptr || dialog->nameKey != static_cast<uint16_t>(control->partnerId)) continue;
    for (int i = 0; i < dialog->controlCount; ++i) {
      ControlRecord& candidate = dialog->controls[i];
      if (!IsHidden(&candidate) && !IsGreyed(&candidate)) return &candidate;
    }
  }
  return nullptr;
}

// The click target of a control with a partner id: the partner itself,
// else the next shown and enabled control after the current choice among
// the controls of the dialogs whose name key is the partner id.
ControlRecord* ClickTarget(SettingsContext* context, ControlRecord* control, DialogRecord** targetDialog) {
  // The dialog that holds a direct partner is found by checking whether the record lies inside
  // that dialog's control array. When no dialog holds it, *targetDialog keeps the caller's value.
  ControlRecord* partner = FindControlByCtrlId(context, nullptr, static_cast<uint16_t>(control->partnerId));
  if (partner != nullptr) {
    const NameTables tables = GetContextNameTables(context);
    for (int d = 0; d < tables.dialogCount; ++d) {
      DialogRecord* dialog = FindDialog(context, tables.dialogs[d].dialogId);
      if (dialog != nullptr && partner >= dialog->controls && partner < dialog->controls + dialog->controlCount) {
        *targetDialog = dialog;
      }
    }
    return partner;
  }
  const NameTables tables = GetContextNameTables(context);
  ControlRecord* first = nullptr;
  DialogRecord* firstDialog = nullptr;
  bool afterCurrent = false;
  for (int d = 0; d < tables.dialogCount; ++d) {
    DialogRecord* dialog = FindDialog(context, tables.dialogs[d].dialogId);
    if (dialog == nullptr || dialog->nameKey != static_cast<uint16_t>(control->partnerId)) continue;
    for (int i = 0; i < dialog->controlCount; ++i) {
      ControlRecord& candidate = dialog->controls[i];
      // A candidate whose control id equals its item's option is the current choice. The first
      // usable candidate after it is returned; if none follows, the first usable one overall is.
      // With A, B (current), C hidden and D, the target is D; with D current, it is A. The search
      // spans every dialog with the name key.
      ULONG_PTR current = GetControlItemOption(context, &candidate);
      bool usable = !IsHidden(&candidate) && !IsGreyed(&candidate);
      if (candidate.controlId == current) {
        afterCurrent = true;
        continue;
      }
      if (!usable) continue;
      if (afterCurrent) {
        *targetDialog = dialog;
        return &candidate;
      }
      if (first == nullptr) {
        first = &candidate;
        firstDialog = dialog;
      }
    }
  }
  *targetDialog = firstDialog;
  return first;
}

// ---- Key filters.

// The control characters an edit turns into commands, not text: select
// all, copy, paste, cut and undo. The typing filters let them through;
// what a paste brings in is checked when it arrives (WM_PASTE).
constexpr WCHAR kCtrlA = 0x01;
constexpr WCHAR kCtrlC = 0x03;
constexpr WCHAR kCtrlV = 0x16;
constexpr WCHAR kCtrlX = 0x18;
constexpr WCHAR kCtrlZ = 0x1A;

// WM_CHAR lets these through before any filter runs, so the shortcuts work even in edits that
// refuse letters.
bool IsEditCommandKey(WCHAR c) { return c == kCtrlA || c == kCtrlC || c == kCtrlV || c == kCtrlX || c == kCtrlZ; }

// The clipboard's text as a single-line edit takes it: up to the first
// line break, through the ANSI code page. Empty without text.
std::u16string PastedLine(HWND window) {
  // CF_TEXT is read as ANSI bytes and converted with CP_ACP in two calls: the first measures and
  // the second fills the sized string. A failed OpenClipboard, or no text, gives an empty line.
  std::u16string line;
  if (OpenClipboard(window) == FALSE) return line;
  HANDLE data = GetClipboardData(CF_TEXT);
  const char* bytes = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
  if (bytes != nullptr) {
    // The block may lack its terminator: its size bounds the scan. No
    // trail byte of a double-byte character is a CR, LF or 0.
    size_t size = GlobalSize(data);
    size_t length = 0;
    while (length < size && bytes[length] != 0 && bytes[length] != '\r' && bytes[length] != '\n') ++length;
    // A length beyond the range of int is not converted and gives an empty line.
    int count = length <= static_cast<size_t>(std::numeric_limits<int>::max()) ? static_cast<int>(length) : 0;
    int chars = count > 0 ? MultiByteToWideChar(CP_ACP, 0, bytes, count, nullptr, 0) : 0;
    if (chars > 0) {
      line.resize(static_cast<size_t>(chars));
      MultiByteToWideChar(CP_ACP, 0, bytes, count, reinterpret_cast<LPWSTR>(line.data()), chars);
    }
    GlobalUnlock(data);
  }
  // The clipboard is closed on every path after a successful open, whether or not it held text.
  CloseClipboard();
  return line;
}

// A paste into a number edit goes through the key filter: refused when a
// character of the pasted line would be refused as typed.
bool NumberPasteRefused(SettingsContext* context, ControlRecord* control, HWND window) {
  // Characters below space are refused too. The check runs with the adjustment edit item set,
  // exactly as in WM_CHAR. An empty clipboard line is never refused.
  std::u16string line = PastedLine(window);
  SetAdjustmentEditItem(context, control);
  bool refused = false;
  for (WCHAR c : line) {
    if (c < u' ' || IsNumberKeyAllowed(context, control, c) == 0) {
      refused = true;
      break;
    }
  }
  ClearAdjustmentEditItem(context);
  return refused;
}

// The window text without its selection, as 8-bit bytes.
int EditBytesWithoutSelection(HWND window) {
  // Counts what the text would be once a typed character replaces the selection: "abcdef" with
  // "cd" selected counts 4 bytes. In a double-byte code page, a double-byte character counts 2.
  // EM_GETSEL fills start and end through the pointers passed.
  int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (start < end && end <= text.size()) text.erase(start, end - start);
  if (text.empty()) return 0;
  return WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
}

bool IsLetterOrDigit(WCHAR c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// 1 when the text edit swallows the character: letters and digits only
// for such nodes, and never more than the item's size less 1 bytes.
bool TextEditRefuses(SettingsContext* context, ControlRecord* control, HWND window, WCHAR c) {
  // A control without an item or a string record refuses nothing. The limit leaves one byte of the
  // item's size. With size 16, an edit holding 15 bytes and no selection would reach 16 > 15, so
  // the key is refused.
  SettingItem* item = GetControlItemRow(context, control);
  StringValueRecord record = {};
  if (item == nullptr || ReadStringValueRecord(control->node, &record) == 0) return false;
  // With the ASCII restriction, anything that is not a letter or digit is refused. Backspace
  // always passes and is never counted against the limit.
  if ((record.charKinds & kStringCharAscii) != 0 && !IsLetterOrDigit(c) && c != VK_BACK) return true;
  if (c == VK_BACK) return false;
  int limit = static_cast<int>(ItemSize(item->typeWord)) - 1;
  // A character with no ANSI form counts as one byte.
  int charBytes = WideCharToMultiByte(CP_ACP, 0, &c, 1, nullptr, 0, nullptr, nullptr);
  return EditBytesWithoutSelection(window) + std::max(charBytes, 1) > limit;
}

bool PasteRefused(SettingsContext* context, ControlRecord* control, HWND window) {
  // A paste is judged on the clipboard's first line and the edit's current text.
  SettingItem* item = GetControlItemRow(context, control);
  StringValueRecord record = {};
  if (item == nullptr || ReadStringValueRecord(control->node, &record) == 0) return false;
  // Letters and digits only, as typed.
  if ((record.charKinds & kStringCharAscii) != 0) {
    for (WCHAR c : PastedLine(window)) {
      if (!IsLetterOrDigit(c)) return true;
    }
  }
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // With a selection, the length test is skipped. Without one, a paste is refused once the text
  // already fills the limit. With size 16, 15 bytes refuse any paste and 14 bytes allow it.
  if (start != end) return false;
  int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(window, text.data(), length + 1);
  int bytes = length == 0 ? 0
                          : WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
  return bytes >= static_cast<int>(ItemSize(item->typeWord)) - 1;
}

// VK_UP and VK_DOWN on a number edit: one step, clamped; 1 when handled.
bool StepNumberEdit(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window, bool up) {
  // The current value is read from the item. A control without an item or a numeric record is not
  // handled, and the key goes on to the saved procedure.
  SettingItem* item = GetControlItemRow(context, control);
  NumericValueRecord record = {};
  if (item == nullptr || ReadNumericValueRecord(control->node, &record) == 0) return false;
  int32_t value = static_cast<int32_t>(GetItemOption(context, item));
  int32_t minimum = record.minimum;
  int32_t maximum = record.maximum;
  int32_t step = 1;
  // For lengths in user units, one step is the item value of one user unit, at least 1. The range
  // then comes from GetCustomSizeRange, which fills maximum before minimum.
  if ((control->flags & kControlFlagLengthInUnits) != 0) {
    step = std::max(SetItemFromUserUnits(context, 0, 1), 1);
    GetCustomSizeRange(context, control, &maximum, &minimum);
  }
  // The sum is 64-bit so value plus step cannot overflow. With range 0 to 100 and step 5, 98 steps
  // up to 100; another up press at 100 changes nothing but still reports the key as handled.
  int64_t next = static_cast<int64_t>(value) + (up ? step : -step);
  if (up && next > maximum) {
    if (value >= maximum) return true;
    next = maximum;
  }
  if (!up && next < minimum) {
    if (value <= minimum) return true;
    next = minimum;
  }
  // Modules are told the control and the new value before the item takes it.
  ControlNotifyRecord record55 = {reinterpret_cast<uint64_t>(control), next};
  BroadcastModuleNotify(context, kNotifyArrowStep, &record55);
  SetItemOption(context, item, static_cast<ULONG_PTR>(static_cast<int32_t>(next)));
  // Both the edit and its dialog get a posted paint so the new value shows.
  PostPaint(window);
  PostPaint(dialog->window);
  return true;
}

// ---- The step bar.

// 1 when the control-relative x lies over an arrow that cannot step
// further (the left at the minimum, the right at the maximum).
bool StepBarArrowAtLimit(SettingsContext* context, ControlRecord* control, HWND window, int x) {
  // The arrow width is the system's horizontal scroll-arrow width. x in [0, width) is the left
  // arrow and x in [right - width, right) the right arrow. Without an item or a numeric record, no
  // arrow is at its limit.
  SettingItem* item = GetControlItemRow(context, control);
  NumericValueRecord record = {};
  if (item == nullptr || ReadNumericValueRecord(control->node, &record) == 0) return false;
  int32_t minimum = record.minimum;
  int32_t maximum = record.maximum;
  int32_t value = static_cast<int32_t>(GetItemOption(context, item));
  if (IsBarMirrored(context, control)) {
    int rangeMin = 0;
    int rangeMax = 0;
    SendMessageW(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&rangeMin), reinterpret_cast<LPARAM>(&rangeMax));
    // A mirrored bar compares its value reversed within the scroll range: with range 0 to 100, a
    // value of 30 compares as 70.
    value = std::clamp(rangeMax - value, std::min(rangeMin, rangeMax), std::max(rangeMin, rangeMax));
  }
  RECT client = {};
  GetClientRect(window, &client);
  int arrow = GetSystemMetrics(SM_CXHSCROLL);
  if (x >= 0 && x < arrow && value <= minimum) return true;
  if (x >= client.right - arrow && x < client.right && value >= maximum) return true;
  return false;
}

// ---- WM_NCHITTEST.

bool PointInForeignChild(DialogRecord* dialog, POINT screen) {
  // Looks at visible children of the dialog that belong to none of its control records. A point
  // inside one belongs to that child, so the control leaves the hit test to its saved procedure.
  for (HWND child = GetWindow(dialog->window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    bool isControl = false;
    for (int i = 0; i < dialog->controlCount && !isControl; ++i) isControl = dialog->controls[i].window == child;
    if (isControl || !IsWindowVisible(child)) continue;
    RECT rect = WindowRectIn(nullptr, child);
    if (screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom) return true;
  }
  return false;
}

bool PointInLaterControl(DialogRecord* dialog, const ControlRecord* control, POINT screen) {
  // Only records after this one in the array are checked, skipping tabs, windowless records and
  // hidden records; the rectangle test is inclusive.
  for (const ControlRecord* later = control + 1; later < dialog->controls + dialog->controlCount; ++later) {
    if (later->controlType == kTypeTab || later->window == nullptr || IsHidden(later)) continue;
    if (ContainsInclusive(WindowRectIn(nullptr, later->window), screen)) return true;
  }
  return false;
}

void SetHandCursor(DialogUiState& ui) {
  // Does nothing while the hand or pressed cursor already shows, so savedCursor keeps the cursor
  // from before the hover. If SetCursor returns null, the arrow is kept for the restore.
  HCURSOR current = GetCursor();
  if (current != nullptr && (current == ui.handCursor || current == ui.pressedCursor)) return;
  ui.savedCursor = SetCursor(ui.handCursor);
  if (ui.savedCursor == nullptr) ui.savedCursor = LoadCursorW(nullptr, IDC_ARROW);
}

void RestoreCursor(DialogUiState& ui) {
  // Restores only once, because savedCursor is cleared. OnRelease reads a null savedCursor as the
  // pointer not hovering anything clickable.
  if (ui.savedCursor == nullptr) return;
  SetCursor(ui.savedCursor);
  ui.savedCursor = nullptr;
}

LRESULT OnNcHitTest(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window,
                    WPARAM wParam, LPARAM lParam) {
  // Runs on every WM_NCHITTEST: it decides the cursor, places and refreshes the hint, then answers
  // the hit code.
  DialogUiState& ui = context->work->ui;
  POINT screen = ClientPoint(lParam);
  // A point over a child the dialog does not know, or over a later control overlapping this one,
  // goes straight to the saved procedure with no cursor or hint change.
  if (PointInForeignChild(dialog, screen) || PointInLaterControl(dialog, control, screen)) {
    return CallSaved(control, window, WM_NCHITTEST, wParam, lParam);
  }
  bool clickable = false;
  bool pictureHit = false;
  POINT hint = {};
  uint16_t type = control->controlType;
  // Only pictures, icons, icon lists and picture lists other than the plain one can be clickable,
  // and only while shown and not greyed.
  bool candidate = type == kTypePicture || type == kTypeIcon || type == kTypeIconList ||
                   (type == kTypePictureList && control->controlId != kControlPlainPictureList);
  if (!IsHidden(control) && !IsGreyed(control) && candidate) {
    // Lists are clickable anywhere. Pictures and icons are clickable only where a hit below finds
    // an area or an option.
    clickable = type == kTypePictureList || type == kTypeIconList;
    if (IsPrinterPicture(control)) {
      // hintId is reset on every test and set to the hit area's value, so a printer picture hints
      // with the string of the area under the pointer.
      control->hintId = 0;
      POINT point = PicturePoint(control, dialog->window, screen);
      RECT area = {};
      uint16_t value = 0;
      bool tray = false;
      if (HitPrinterPicture(context, dialog, point, &value, &area, &tray)) {
        RECT rect = WindowRectIn(dialog->window, control->window);
        control->hintId = value;
        // The hint goes at the area's right edge and top, in dialog coordinates. For the
        // right-hand picture, area.left is the row's larger, less negative edge: a row from -60 to
        // -10 on a picture whose right is 500 puts it at 490.
        hint.x = control->controlId == kControlPrinterPictureRight ? area.left + rect.right : area.right + rect.left;
        hint.y = area.top + rect.top;
        clickable = true;
        pictureHit = true;
      }
    } else if (control->item != nullptr && FirstOption(control) != nullptr && control->partnerId != 0 &&
               control->controlId != 0 && control->controlId != kControlErasedPicture) {
      // Option pictures are tested only for records with an item, options, a partner id and a
      // nonzero id other than the erased picture.
      RECT rect = WindowRectIn(nullptr, control->window);
      if (HitOptionPicture(context, control, {screen.x - rect.left, screen.y - rect.top})) clickable = true;
    }
    // A picture that stands for a partner stops being clickable while that partner is hidden or
    // greyed.
    if (clickable && type == kTypePicture && control->partnerId != 0) {
      ControlRecord* partner = PartnerControl(context, control);
      if (partner != nullptr && (IsHidden(partner) || IsGreyed(partner))) clickable = false;
    }
  }
  if (clickable) SetHandCursor(ui);
  else RestoreCursor(ui);

  if (!pictureHit) {
    // The default hint sits at the control's left, kHintBelow pixels under its bottom. Over an
    // icon list's first row of cells, it moves to the hovered column's centre at the pointer's
    // height.
    RECT rect = WindowRectIn(dialog->window, control->window);
    hint = {rect.left, rect.bottom + kHintBelow};
    const ListCellSizeRow* cell = type == kTypeIconList ? FindListCellSize(control->controlId) : nullptr;
    POINT local = screen;
    ScreenToClient(dialog->window, &local);
    if (cell != nullptr && cell->cellWidth != 0 && local.y >= rect.top && local.y < rect.top + cell->cellHeight &&
        local.x >= rect.left) {
      int column = (local.x - rect.left) / cell->cellWidth;
      hint = {rect.left + column * cell->cellWidth + cell->cellWidth / 2, local.y};
    }
  }
  // This is called on every hit test; ShowItemHint returns at once while the same control and key
  // are already hinted.
  UpdateItemHint(context, control, dialog->window, hint.x, hint.y);

  // Label types answer HTCLIENT without calling the saved procedure.
  if (type >= kTypeLabel && type <= kTypeLabelLast) return HTCLIENT;
  if (type == kControlTypeStepBar) {
    RECT rect = WindowRectIn(nullptr, window);
    // An arrow that cannot step further answers HTERROR. The press then arrives as a non-client
    // message instead of reaching the bar as WM_LBUTTONDOWN.
    if (StepBarArrowAtLimit(context, control, window, screen.x - rect.left)) return HTERROR;
  }
  return CallSaved(control, window, WM_NCHITTEST, wParam, lParam);
}

// ---- Presses and releases.

// The repeat loop of a held repeat button: steps at once, then once a
// tick after the delay while the pointer stays on the button; its own stop
// message ends it.
void RunRepeatLoop(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window,
                   bool byKey) {
  // Runs only for controls with a linked-items block. It starts from the UM_REPEATCLICK that
  // OnPress posts, after the saved procedure has handled the press.
  StepLinkedItems(context, dialog, control);
  PostPaint(dialog->window);
  SetTimer(window, kRepeatTimerId, kRepeatTickMs, nullptr);
  int delay = kRepeatDelayTicks;
  bool inside = true;
  MSG message = {};
  for (;;) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Nothing queued: wait for the next message as a loop of the
      // system would.
      if (!GetMessageW(&message, nullptr, 0, 0)) break;
    }
    // OnRelease posts UM_REPEATCLICK to this window on release, which ends the loop. A WM_QUIT
    // taken by GetMessageW ends it too.
    if (message.hwnd == window && message.message == UM_REPEATCLICK) break;
    // By mouse, the pointer must stay on the button. WM_MOUSEMOVE points are client points of the
    // message's window, so they are turned into screen points first. By key, inside stays true.
    if (message.message == WM_MOUSEMOVE && !byKey) {
      POINT point = ClientPoint(message.lParam);
      if (message.hwnd != nullptr) ClientToScreen(message.hwnd, &point);
      inside = WindowFromPoint(point) == window;
    }
    // The repeat timer's own ticks are consumed here and never dispatched. With a delay of 3, the
    // first three ticks only count down; the fourth and every later tick steps while the pointer
    // is inside.
    if (message.hwnd == window && message.message == WM_TIMER && message.wParam == kRepeatTimerId) {
      if (delay > 0) {
        --delay;
      } else if (inside) {
        StepLinkedItems(context, dialog, control);
        PostPaint(dialog->window);
      }
      continue;
    }
    // Every other message is dispatched as a normal loop would, so painting and other windows keep
    // running while the button is held.
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer(window, kRepeatTimerId);
}

// A release on a printer picture: the tray or output area under the point
// chosen in its combo. 0 when handled, -1 to go on to default processing.
LRESULT ReleaseOnPrinterPicture(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                POINT screen) {
  // The tray area acts only while the tray combo is usable. The output area is tested afterwards,
  // even after a tray hit.
  POINT point = PicturePoint(control, dialog->window, screen);
  RECT area = {};
  if (EnabledCombo(context, dialog, kControlTrayCombo) != nullptr) {
    const PictureAreaRow* row = HitTestPictureArea(context, &area, point, GetControlTableA(0, 0));
    if (row != nullptr) {
      // With the source tray locked, only the locked tray's area can be chosen. The lock item's
      // value is mapped to a tray option, and any other area answers -1.
      if (GetOptionById(context, kItemLockSourceTray) != 0) {
        ULONG_PTR locked = MapValueToOption(context, FindItem(context, kItemSelectedTray),
                                            GetItemValue(context, kItemLock001Info));
        if (locked != row->value) return -1;
      }
      SelectComboEntryByData(context, dialog, kControlTrayCombo, row->value);
      PostPaint(dialog->window);
      // PSM_CHANGED to the parent property sheet marks the page as changed.
      SendMessageW(GetParent(dialog->window), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
    }
  }
  // Without a usable output combo, the release still counts as handled (0), whether or not a tray
  // was chosen.
  if (EnabledCombo(context, dialog, kControlOutputCombo) == nullptr) return 0;
  const ConditionalAreaRow* row = HitTestPictureAreaEx(context, &area, point, GetControlTableC(0, 0));
  if (row != nullptr) {
    SelectComboEntryByData(context, dialog, kControlOutputCombo, row->value);
    PostPaint(dialog->window);
    SendMessageW(GetParent(dialog->window), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
  }
  return 0;
}

LRESULT OnRelease(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window,
                  UINT message, WPARAM wParam, LPARAM lParam) {
  // A release first ends any repeat loop through UM_REPEATCLICK, then turns the pressed cursor
  // back into the hand.
  DialogUiState& ui = context->work->ui;
  PostMessageW(window, UM_REPEATCLICK, 0, 0);
  if (GetCursor() == ui.pressedCursor && ui.pressedCursor != nullptr) SetCursor(ui.handCursor);
  uint16_t type = control->controlType;
  // The check list also receives the release through the item dispatcher before the checks below.
  if (type == kTypeCheckList) DispatchItemMessage(context, dialog, control, message, wParam, lParam);
  if (type == kControlTypeStepBar && (IsHidden(control) || IsGreyed(control))) return 0;
  // Types other than pictures and icons act only while this procedure's hover cursor is saved,
  // that is, while the pointer was over something clickable.
  if (type != kTypePicture && type != kTypeIcon && ui.savedCursor == nullptr) {
    return CallSaved(control, window, message, wParam, lParam);
  }
  POINT screen = ClientPoint(lParam);
  // A key release has no pointer, so the window's top-left corner stands in for it and always
  // counts as inside.
  if (message == WM_KEYUP) {
    RECT rect = WindowRectIn(nullptr, window);
    screen = {rect.left, rect.top};
  } else {
    ClientToScreen(window, &screen);
  }
  // A release outside the window, after the pointer left while pressed, is not a click.
  if (!ContainsInclusive(WindowRectIn(nullptr, window), screen)) {
    return CallSaved(control, window, message, wParam, lParam);
  }
  if (IsPrinterPicture(control)) {
    LRESULT answer = ReleaseOnPrinterPicture(context, dialog, control, screen);
    return answer == 0 ? 0 : CallSaved(control, window, message, wParam, lParam);
  }
  ControlRecord* target = control;
  DialogRecord* targetDialog = dialog;
  // Controls with a partner id pass the click to the partner, or to the next choice among the
  // named dialogs (see ClickTarget). A missing or unusable target leaves the release to the saved
  // procedure.
  if (control->partnerId != 0) {
    target = ClickTarget(context, control, &targetDialog);
    if (target == nullptr || IsHidden(target) || IsGreyed(target)) {
      return CallSaved(control, window, message, wParam, lParam);
    }
  }
  const ControlType* targetType = FindControlType(target->controlType);
  // The target type's click handler decides: a nonzero answer means the click was taken, and the
  // focus moves to the target's window.
  if (targetType != nullptr && targetType->click != nullptr &&
      targetType->click(context, targetDialog, target, message, wParam, lParam) != 0) {
    if (target->window != nullptr) SetFocus(target->window);
    PostPaint(dialog->window);
    return 0;
  }
  return CallSaved(control, window, message, wParam, lParam);
}

LRESULT OnPress(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window, UINT message,
                WPARAM wParam, LPARAM lParam) {
  // A button with linked items posts its press message as wParam, so the repeat loop starts after
  // the saved procedure handles the press. WM_KEYDOWN as wParam marks a press by key.
  if (GetItemExtraBlock(control, kExtraBlockLinkedItems) != nullptr) {
    PostMessageW(window, UM_REPEATCLICK, message, 0);
    return CallSaved(control, window, message, wParam, lParam);
  }
  // Types other than the step bar get the press unchanged; a hidden or greyed step bar swallows
  // it.
  if (control->controlType != kControlTypeStepBar) return CallSaved(control, window, message, wParam, lParam);
  if (IsHidden(control) || IsGreyed(control)) return 0;
  POINT point = ClientPoint(lParam);
  RECT client = {};
  GetClientRect(window, &client);
  bool inside = point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
  if (!inside) return CallSaved(control, window, message, wParam, lParam);
  // A press on an arrow at its limit is swallowed here as well.
  if (StepBarArrowAtLimit(context, control, window, point.x)) return 0;
  HideHintWindow(context);
  // The scroll handler may make a window of its own on the temporary
  // record while the bar's tracking loop runs; it goes with the loop.
  DialogRecord scratch = *dialog;
  scratch.window = nullptr;
  const ControlType* type = FindControlType(kControlTypeStepBar);
  if (type != nullptr && type->message != nullptr) type->message(context, &scratch, control, message, wParam, lParam);
  LRESULT answer = CallSaved(control, window, message, wParam, lParam);
  // The window is destroyed only when the handler set one on the copy and it is not the dialog's
  // own.
  if (scratch.window != nullptr && scratch.window != dialog->window) DestroyWindow(scratch.window);
  return answer;
}

// ---- Painting.

void ExcludeEarlierSiblings(HWND window, HDC dc) {
  // Visible siblings earlier in the GW_HWNDPREV chain are cut out of the clip region, in
  // coordinates relative to the control's window rectangle. A sibling that covers the whole
  // control is skipped, since excluding it would clip away everything.
  RECT own = WindowRectIn(nullptr, window);
  for (HWND sibling = GetWindow(window, GW_HWNDPREV); sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDPREV)) {
    if (!IsWindowVisible(sibling)) continue;
    RECT rect = WindowRectIn(nullptr, sibling);
    if (rect.left <= own.left && rect.top <= own.top && rect.right >= own.right && rect.bottom >= own.bottom) continue;
    ExcludeClipRect(dc, rect.left - own.left, rect.top - own.top, rect.right - own.left, rect.bottom - own.top);
  }
}

// paintDc makes GetItemDC hand the BeginPaint DC to the drawing routines and makes ReleaseItemDC
// leave it alone. It is cleared before EndPaint.
void OnPaint(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window) {
  PAINTSTRUCT paint = {};
  HDC dc = BeginPaint(window, &paint);
  if (dc != nullptr) {
    ExcludeEarlierSiblings(window, dc);
    DialogUiState& ui = context->work->ui;
    ui.paintDc = dc;
    // Only pictures and step bars reach here. Pictures draw through DrawPictureItem, and step bars
    // are drawn mirrored or forward.
    if (control->controlType == kTypePicture) {
      DrawPictureItem(context, dialog, control, nullptr, nullptr);
    } else if (IsBarMirrored(context, control)) {
      PaintStepScrollBarMirrored(context, dialog, control);
    } else {
      PaintStepScrollBarForward(context, dialog, control);
    }
    ui.paintDc = nullptr;
  }
  EndPaint(window, &paint);
}

// Greyed controls get the button-face brush, picture lists the stock white brush, and the rest the
// UI's white brush, with stock white when that is missing. Returning 1 tells the system the
// background is erased.
LRESULT OnEraseBackground(SettingsContext* context, ControlRecord* control, HWND window, HDC dc) {
  RECT client = {};
  GetClientRect(window, &client);
  DialogUiState& ui = context->work->ui;
  HBRUSH brush = IsGreyed(control) ? ui.buttonFaceBrush
                 : control->controlType == kTypePictureList ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))
                                                            : ui.whiteBrush;
  if (brush == nullptr) brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &client, brush);
  return 1;
}

// Icon lists, picture lists, the erased picture and pictures with id 0 erase their own background;
// every other type goes to the saved procedure.
bool ErasesOwnBackground(const ControlRecord* control) {
  switch (control->controlType) {
    case kTypeIconList:
    case kTypePictureList:
      return true;
    case kTypePicture:
      return control->controlId == kControlErasedPicture || control->controlId == 0;
    default:
      return false;
  }
}

// ---- The lock icon.

ControlRecord* LockIconRecord(HWND window) {
  // Reads the record that AttachLockIconProc stored; LockIconContext takes the context from the
  // parent dialog's DWLP_USER value.
  return reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

SettingsContext* LockIconContext(HWND window) {
  HWND parent = GetParent(window);
  return parent != nullptr ? reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(parent, DWLP_USER)) : nullptr;
}

// Before any lock icon is attached there is no saved STATIC procedure, so DefWindowProcW answers.
LRESULT CallStatic(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gStaticProc == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return CallWindowProcW(gStaticProc, window, message, wParam, lParam);
}

// The locked message is chosen when the control is flagged or IsControlLocked returns 1; otherwise
// its normal message. The box is owned by the dialog and captioned with the printer name.
void ExplainLock(SettingsContext* context, ControlRecord* control, HWND window) {
  // A control flagged for the lock icon explains itself as locked too.
  bool locked = (control->extraFlags & kExtraFlagLockIcon) != 0 || IsControlLocked(context, control) == 1;
  uint16_t messageId = locked ? control->lockedMessageId : control->messageId;
  WCHAR* text = context->work->ui.textBuffer;
  LoadResString(context, messageId, text, kTextBufferChars, 0);
  MessageBoxW(GetParent(window), text, context->work->printerName, MB_OK | MB_ICONINFORMATION);
}

// ---- Context help.

// HTML Help's command that opens a topic.
constexpr UINT kHtmlHelpDisplayTopic = 0;

}  // namespace

// ==== The item control procedure.

LRESULT CALLBACK ItemControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The control record lives in the window's GWLP_USERDATA; without it the message is dropped (0).
  // Without a context or a known page for the parent, the saved procedure answers. A dialog event
  // dispatcher that returns 1 takes the message first.
  auto* control = reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (control == nullptr) return 0;
  HWND parent = GetParent(window);
  auto* context = parent != nullptr ? reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(parent, DWLP_USER))
                                    : nullptr;
  DialogRecord* dialog = context != nullptr && context->work != nullptr ? FindPageByWindow(context, parent) : nullptr;
  if (dialog == nullptr) return CallSaved(control, window, message, wParam, lParam);
  if (DispatchDialogEvent(context, dialog, control, message, wParam, lParam) == 1) return 0;
  DialogUiState& ui = context->work->ui;
  uint16_t type = control->controlType;

  switch (message) {
    case WM_CHAR: {
      WCHAR c = static_cast<WCHAR>(wParam);
      // The check list sees every character, command keys included.
      if (type == kTypeCheckList) DispatchItemMessage(context, dialog, control, message, wParam, lParam);
      if (IsEditCommandKey(c)) break;
      // The number test runs with the adjustment edit item set before it and cleared after it. A
      // refused key returns 0 and never reaches the edit.
      if (type == kTypeNumberEdit) {
        SetAdjustmentEditItem(context, control);
        bool allowed = IsNumberKeyAllowed(context, control, c) != 0;
        ClearAdjustmentEditItem(context);
        if (!allowed) return 0;
      }
      if (type == kTypeTextEdit && TextEditRefuses(context, control, window, c)) return 0;
      break;
    }
    case WM_PASTE:
      if (type == kTypeTextEdit && PasteRefused(context, control, window)) return 0;
      if (type == kTypeNumberEdit && NumberPasteRefused(context, control, window)) return 0;
      break;
    case WM_KILLFOCUS:
      // Leaving a number edit passes the focus loss to the item dispatcher. A step bar invalidates
      // its whole client area without erasing it.
      if (type == kTypeNumberEdit) DispatchItemMessage(context, dialog, control, message, wParam, lParam);
      if (type == kControlTypeStepBar) InvalidateRect(window, nullptr, FALSE);
      break;
    case WM_PAINT:
      // Pictures and step bars paint themselves entirely; the saved procedure never paints them.
      if (type == kTypePicture || type == kControlTypeStepBar) {
        OnPaint(context, dialog, control, window);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      if (ErasesOwnBackground(control)) return OnEraseBackground(context, control, window, reinterpret_cast<HDC>(wParam));
      break;
    case WM_SETCURSOR: {
      HCURSOR current = GetCursor();
      // While the hand or pressed cursor shows, returning 1 stops the saved procedure from setting
      // another cursor over it.
      if (current != nullptr && (current == ui.handCursor || current == ui.pressedCursor)) return 1;
      break;
    }
    case WM_NCHITTEST:
      return OnNcHitTest(context, dialog, control, window, wParam, lParam);
    case WM_KEYDOWN:
      // Space on a linked-items button acts as a press and shows the pressed cursor; its WM_KEYUP
      // below acts as the release.
      if (wParam == VK_SPACE && GetItemExtraBlock(control, kExtraBlockLinkedItems) != nullptr) {
        if (GetCursor() == ui.handCursor && ui.handCursor != nullptr) SetCursor(ui.pressedCursor);
        return OnPress(context, dialog, control, window, message, wParam, lParam);
      }
      // Up and down step a number edit unless the control's flag forbids it. A step that is not
      // handled goes on to the saved procedure.
      if ((wParam == VK_UP || wParam == VK_DOWN) && type == kTypeNumberEdit &&
          (control->flags & kControlFlagNoArrowStep) == 0) {
        if (StepNumberEdit(context, dialog, control, window, wParam == VK_UP)) return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (GetCursor() == ui.handCursor && ui.handCursor != nullptr) SetCursor(ui.pressedCursor);
      return OnPress(context, dialog, control, window, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
      return OnPress(context, dialog, control, window, message, wParam, lParam);
    case UM_REPEATCLICK:
      // Only OnPress posts a nonzero wParam. The wParam-0 message from a release with no loop
      // running is swallowed here.
      if (wParam != 0 && GetItemExtraBlock(control, kExtraBlockLinkedItems) != nullptr) {
        RunRepeatLoop(context, dialog, control, window, wParam == WM_KEYDOWN);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && GetItemExtraBlock(control, kExtraBlockLinkedItems) != nullptr) {
        return OnRelease(context, dialog, control, window, message, wParam, lParam);
      }
      break;
    case WM_LBUTTONUP:
      return OnRelease(context, dialog, control, window, message, wParam, lParam);
    case WM_RBUTTONDOWN:
      // A right press while the left button is held posts a left release, which ends the click and
      // any repeat loop.
      if ((wParam & MK_LBUTTON) != 0) {
        PostMessageW(window, WM_LBUTTONUP, wParam, lParam);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      // Dragging with the left button down turns the hand cursor into the pressed one.
      if ((wParam & MK_LBUTTON) != 0 && ui.handCursor != nullptr && GetCursor() == ui.handCursor) {
        SetCursor(ui.pressedCursor);
      }
      break;
    default:
      break;
  }
  return CallSaved(control, window, message, wParam, lParam);
}

// Digits and backspace always pass. The decimal separator is ',' in European languages and '.'
// otherwise, and it is taken only by fields with decimals: with one decimal in a European
// language, "12,5" types and '.' is refused. '-' also passes while a size item is pending.
int IsNumberKeyAllowed(SettingsContext* context, const ControlRecord* control, WCHAR character) {
  if ((character >= u'0' && character <= u'9') || character == VK_BACK) return 1;
  WCHAR separator = IsEuropeanLanguage(context) != 0 ? u',' : u'.';
  if (character == separator && NumberFieldDecimals(context, control) > 0) return 1;
  if (character == u'-' && GetPendingSizeItem(context) != 0) return 1;
  // A field whose range reaches below zero (the colour adjustments) takes
  // its sign.
  NumericValueRecord record = {};
  if (character == u'-' && control != nullptr && ReadNumericValueRecord(control->node, &record) != 0 &&
      record.minimum < 0) {
    return 1;
  }
  return 0;
}

// ==== The lock icon.

void AttachLockIconProc(HWND window, ControlRecord* control) {
  // The record goes into GWLP_USERDATA before the procedure is swapped, so the first message to
  // PictureItemProc finds it. Only the first procedure replaced is kept, process-wide, and every
  // lock icon falls back to it.
  if (window == nullptr) return;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PictureItemProc)));
  if (gStaticProc == nullptr && previous != &PictureItemProc) gStaticProc = previous;
}

LRESULT CALLBACK PictureItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // ready needs the record, the context and its work data. Messages that need them fall through to
  // the saved STATIC procedure when not ready.
  ControlRecord* control = LockIconRecord(window);
  SettingsContext* context = LockIconContext(window);
  bool ready = control != nullptr && context != nullptr && context->work != nullptr;
  DialogUiState* ui = ready ? &context->work->ui : nullptr;
  switch (message) {
    case WM_NCPAINT:
      // No non-client painting happens, so the icon has no drawn border.
      return 0;
    case WM_SETFOCUS:
      gFocusedLockIcon = window;
      break;
    case WM_KILLFOCUS: {
      RECT rect = WindowRectIn(GetParent(window), window);
      // Invalidating and erasing the icon's area in the parent clears the focus rectangle drawn on
      // it.
      InvalidateRect(GetParent(window), &rect, TRUE);
      break;
    }
    case WM_PAINT: {
      if (!ready) break;
      PAINTSTRUCT paint = {};
      BeginPaint(window, &paint);
      DialogRecord* dialog = FindDialog(context, static_cast<uint16_t>(context->dialogId));
      RECT client = {};
      GetClientRect(window, &client);
      // The lock picture is drawn over the client area, with the dialog found from the context's
      // current dialog id.
      DrawPreview(context, dialog, control, window, &client, kLockIconPicture, 0, 0);
      if (window == gFocusedLockIcon && GetFocus() == window) {
        // The focus rectangle is drawn through a separate window DC, only while this icon is the
        // recorded one and holds the focus.
        HDC dc = GetDC(window);
        DrawFocusRect(dc, &client);
        ReleaseDC(window, dc);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCHITTEST: {
      if (!ready) break;
      POINT point = ClientPoint(lParam);
      // lParam is a screen point. Only a point inside the icon sets the hand cursor, saving the
      // previous cursor once. It also captures the mouse so that a WM_MOUSEMOVE outside can undo
      // the change.
      if (!ContainsInclusive(WindowRectIn(nullptr, window), point)) break;
      HCURSOR current = GetCursor();
      if (current != ui->handCursor && current != ui->pressedCursor) gLockSavedCursor = SetCursor(ui->handCursor);
      if (GetCapture() != window) SetCapture(window);
      return HTCLIENT;
    }
    case WM_MOUSEMOVE: {
      POINT point = ClientPoint(lParam);
      RECT client = {};
      GetClientRect(window, &client);
      // Leaving the client area releases the capture and restores the saved cursor; moves inside
      // are swallowed by answering 1.
      if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom) {
        if (GetCapture() == window) ReleaseCapture();
        if (gLockSavedCursor != nullptr) SetCursor(gLockSavedCursor);
        gLockSavedCursor = nullptr;
        break;
      }
      return 1;
    }
    case WM_LBUTTONDOWN:
      if (ready && GetCursor() == ui->handCursor) SetCursor(ui->pressedCursor);
      break;
    case WM_KEYUP:
      // A space release falls through to the button release, so the keyboard shows the explanation
      // too.
      if (wParam != VK_SPACE) break;
      [[fallthrough]];
    case WM_LBUTTONUP:
      if (!ready) break;
      if (GetCursor() == ui->pressedCursor) SetCursor(ui->handCursor);
      if (GetCapture() == window) ReleaseCapture();
      // A release explains the lock in a message box and is not passed on.
      ExplainLock(context, control, window);
      return 0;
    default:
      break;
  }
  return CallStatic(window, message, wParam, lParam);
}

// ==== The hint popup.

void ShowItemHint(SettingsContext* context, ControlRecord* control, HWND window, int x, int y, int entry) {
  // The key tells one control's hints apart: x for most controls, y for the printer picture, and
  // the entry index for combos. An entry of -1 takes the current selection.
  if (context == nullptr || context->work == nullptr) return;
  DialogUiState& ui = context->work->ui;
  int key = x;
  if (control != nullptr) {
    if (IsPrinterPicture(control)) key = y;
    if (IsComboType(control->controlType)) {
      if (entry == -1 && control->window != nullptr) {
        entry = static_cast<int>(SendMessageW(control->window, CB_GETCURSEL, 0, 0));
      }
      if (entry >= 0) key = entry;
    }
    // With the same control and key already hinted there is nothing to do, so repeated hit tests
    // do not rebuild the popup.
    if (ui.hintWindow != nullptr && ui.hintedControlId == control->controlId && ui.hintKey == key) return;
  } else if (ui.hintWindow != nullptr && ui.hintTimer != 0) {
    return;
  }
  HideHintWindow(context);
  if (control == nullptr || window == nullptr) return;
  bool comboEntry = IsComboType(control->controlType) && entry >= 0;
  // Only controls with a hint string, combo entries and icon lists can show a hint.
  if (control->hintId == 0 && !comboEntry && control->controlType != kTypeIconList) return;

  std::u16string text;
  if (!HintText(context, control, window, &x, &y, entry, &text)) return;
  SIZE size = MeasureHint(window, text);
  // Text with no width shows nothing.
  if (size.cx <= 0) return;
  int width = size.cx + kHintPadX;
  int height = size.cy + kHintPadY;

  POINT at = {x, y};
  ClientToScreen(window, &at);
  RECT area = HintWorkArea();
  // The popup is kept inside the work area, with margins. On a work area ending at 1880, a
  // 120-pixel popup wanted at 1800 moves to 1880 - 120 - kHintRightMargin, but never left of the
  // area's start plus the margin.
  if (at.x + width + kHintRightMargin > area.right) {
    at.x = std::max(area.right - width - kHintRightMargin, area.left + kHintRightMargin);
  }
  if (at.y + height + kHintBottomMargin > area.bottom) {
    at.y = std::max(area.bottom - height - kHintBottomMargin, area.top + kHintBottomMargin);
  }
  // A STATIC popup owned by `window` and created without WS_VISIBLE. It stays hidden until
  // ShowHintWindow shows it, and the delay timer is set on the owner.
  HWND hint = CreateWindowExW(0, u"STATIC", text.c_str(), WS_POPUP | WS_BORDER, at.x, at.y, width, height, window,
                              nullptr, LoadResourceDll(context), nullptr);
  if (hint == nullptr) return;
  // The popup takes the owner's font, the same one MeasureHint measured with.
  SendMessageW(hint, WM_SETFONT, static_cast<WPARAM>(SendMessageW(window, WM_GETFONT, 0, 0)), FALSE);
  ui.hintWindow = hint;
  ui.hintedControlId = control->controlId;
  ui.hintKey = key;
  ui.hintedWindow = control->window;
  // A nonzero hintTimer marks a hint not yet shown; HideHintWindow kills the timer on the owner.
  ui.hintTimer = SetTimer(window, kHintTimerId, kHintDelayMs, nullptr);
}

void UpdateItemHint(SettingsContext* context, ControlRecord* control, HWND window, int x, int y) {
  // Hit tests pass entry -1, so a combo hints its current selection.
  ShowItemHint(context, control, window, x, y, -1);
}

void HideHintWindow(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  DialogUiState& ui = context->work->ui;
  // The owner is read before the popup is destroyed, because the timer was set on it and it is
  // repainted when a shown hint goes.
  HWND owner = ui.hintWindow != nullptr ? GetWindow(ui.hintWindow, GW_OWNER) : nullptr;
  // The hint counts as showing only when its timer is already gone and the popup is visible.
  bool wasShowing = ui.hintWindow != nullptr && ui.hintTimer == 0 && IsWindowVisible(ui.hintWindow);
  if (ui.hintTimer != 0) KillTimer(owner, ui.hintTimer);
  ui.hintTimer = 0;
  if (ui.hintWindow != nullptr) DestroyWindow(ui.hintWindow);
  ui.hintWindow = nullptr;
  ui.hintedControlId = 0;
  ui.hintKey = 0;
  if (wasShowing) PostPaint(owner);
}

void ShowHintWindow(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->ui.hintWindow == nullptr) return;
  // Shown without activation, so the focus stays in the dialog, then painted at once.
  ShowWindow(context->work->ui.hintWindow, SW_SHOWNOACTIVATE);
  PaintItemHint(context);
}

void PaintItemHint(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  HWND hint = context->work->ui.hintWindow;
  // Nothing is painted while the popup is hidden.
  if (hint == nullptr || !IsWindowVisible(hint)) return;
  HDC dc = GetDC(hint);
  if (dc == nullptr) return;
  RECT client = {};
  GetClientRect(hint, &client);
  // Filled with kHintBackground and drawn in black text (COLORREF 0). The text is inset
  // kHintTextInset on each side, with tabs expanded and '&' shown as is.
  HBRUSH brush = CreateSolidBrush(kHintBackground);
  if (brush != nullptr) {
    FillRect(dc, &client, brush);
    DeleteObject(brush);
  }
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(hint, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0);
  int length = GetWindowTextLengthW(hint);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(hint, text.data(), length + 1);
  RECT inner = {client.left + kHintTextInset, client.top + kHintTextInset, client.right - kHintTextInset,
                client.bottom - kHintTextInset};
  DrawTextW(dc, text.c_str(), length, &inner, DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(hint, dc);
  // Validating the whole client area removes the pending update, so the STATIC class's own
  // WM_PAINT does not draw over this text.
  ValidateRect(hint, nullptr);
}

// ==== Context help.

void ShowItemContextHelp(HWND dialogWindow, HWND controlWindow, UINT message) {
  // Needs the context from the dialog's DWLP_USER and a shown control record for the window. With
  // HTML Help, the control's help id must have a topic in the help map, or nothing opens.
  if (dialogWindow == nullptr || controlWindow == nullptr) return;
  auto* context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(dialogWindow, DWLP_USER));
  if (context == nullptr || context->work == nullptr) return;
  DialogRecord* dialog = FindPageByWindow(context, dialogWindow);
  ControlRecord* control = dialog != nullptr ? FindControlByWindow(context, dialog, controlWindow) : nullptr;
  if (control == nullptr || IsHidden(control)) return;
  if (UsesHtmlHelp(context)) {
    const WCHAR* topic = control->helpId != 0 ? FindHelpTopic(control->helpId) : nullptr;
    if (topic == nullptr) return;
    CallHtmlHelp(dialogWindow, BuildHelpFilePath(context), kHtmlHelpDisplayTopic, reinterpret_cast<ULONG_PTR>(topic));
    return;
  }
  // WinHelp takes (control id, help id) pairs ended by a zero pair; it
  // reads them during the call.
  static DWORD pairs[4];
  pairs[0] = control->controlId;
  pairs[1] = control->helpId;
  pairs[2] = 0;
  pairs[3] = 0;
  // WM_HELP uses HELP_WM_HELP and any other message HELP_CONTEXTMENU. A context menu on a type-4
  // label goes to the dialog window instead of the label.
  UINT command = message == WM_HELP ? HELP_WM_HELP : HELP_CONTEXTMENU;
  HWND target = message == WM_CONTEXTMENU && control->controlType == kTypeLabelLast ? dialogWindow : controlWindow;
  WinHelpW(target, BuildHelpFilePath(context), command, reinterpret_cast<ULONG_PTR>(pairs));
}

void ShowContextHelp(SettingsContext* context, DialogRecord* dialog, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam) {
  if (context == nullptr || context->work == nullptr) return;
  // WM_HELP names the control's window in HELPINFO's hItemHandle.
  if (message == WM_HELP) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    if (info != nullptr) ShowItemContextHelp(window, static_cast<HWND>(info->hItemHandle), WM_HELP);
    return;
  }
  if (message != WM_CONTEXTMENU) return;
  HWND target = reinterpret_cast<HWND>(wParam);
  // Without HTML Help, a context menu goes straight to WinHelp. With it, a What's This menu pops
  // up, and the chosen control's window is kept in whatsThisWindow.
  if (!UsesHtmlHelp(context)) {
    ShowItemContextHelp(window, target, WM_CONTEXTMENU);
    return;
  }
  DialogUiState& ui = context->work->ui;
  // The point from lParam serves both the point search on the dialog's background and the menu's
  // position.
  POINT screen = ClientPoint(lParam);
  ControlRecord* control = nullptr;
  if (target == window && dialog != nullptr) {
    // On the dialog's own background: the control under the point, unless
    // it keeps the right button for its hidden functions.
    control = FindItemAtPoint(dialog, screen.x, screen.y);
    if (control != nullptr && (control->flags & kControlHiddenFunctions) != 0) control = nullptr;
  } else if (dialog != nullptr) {
    control = FindControlByWindow(context, dialog, target);
  }
  // No menu opens for a missing, windowless or hidden control, for one without a help id, or when
  // the UI has no What's This menu.
  if (control == nullptr || control->window == nullptr || IsHidden(control) || control->helpId == 0) return;
  if (ui.whatsThisMenu == nullptr) return;
  ui.whatsThisWindow = control->window;
  TrackPopupMenu(ui.whatsThisMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, window, nullptr);
}

// ==== Hit tests and combo selection.

const PictureAreaRow* HitTestPictureArea(SettingsContext* context, RECT* area, POINT point,
                                         const PictureAreaRow* table) {
  // Rows are tried in table order, and the first that counts and holds the point wins; the table
  // ends at value 0. `area` receives each examined row's shifted rectangle, so after a miss it
  // holds the last counted row's.
  for (const PictureAreaRow* row = table; row != nullptr && row->value != 0; ++row) {
    if (!AreaRowCounts(context, row->gateItem, row->secondGateItem, row->secondOption)) continue;
    RECT rect = ShiftedArea(context, row->area, row->shifts);
    if (area != nullptr) *area = rect;
    if (AreaHolds(rect, point)) return row;
  }
  return nullptr;
}

const ConditionalAreaRow* HitTestPictureAreaEx(SettingsContext* context, RECT* area, POINT point,
                                               const ConditionalAreaRow* table) {
  for (const ConditionalAreaRow* row = table; row != nullptr && row->value != 0; ++row) {
    if (!AreaRowCounts(context, row->gateItem, row->secondGateItem, row->secondOption)) continue;
    // Besides the gates, a row with conditions counts only when CheckCommandConditions accepts
    // them.
    if (row->conditions != nullptr && CheckCommandConditions(context, *row->conditions) == 0) continue;
    RECT rect = ShiftedArea(context, row->area, row->shifts);
    if (area != nullptr) *area = rect;
    if (AreaHolds(rect, point)) return row;
  }
  return nullptr;
}

LRESULT SelectComboEntryByData(SettingsContext* context, DialogRecord* dialog, uint16_t controlId, uint32_t value) {
  // The first entry whose item data equals the value is selected, and CBN_SELCHANGE is dispatched
  // as if the user chose it; the dispatch's result is answered. No matching entry answers the
  // entry count, and a missing control or window answers 0.
  ControlRecord* control = FindControlByCtrlId(context, dialog, controlId);
  if (control == nullptr || control->window == nullptr) return 0;
  LRESULT count = SendMessageW(control->window, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<uint32_t>(SendMessageW(control->window, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != value) {
      continue;
    }
    SendMessageW(control->window, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    return DispatchItemCommand(context, dialog, control, MAKEWPARAM(controlId, CBN_SELCHANGE), 0);
  }
  return count;
}

// ==== Drawing routines.

HDC GetItemDC(SettingsContext* context, HWND window) {
  // During OnPaint the BeginPaint DC is handed out. Otherwise a fresh window DC is returned,
  // clipped to the client area.
  if (context != nullptr && context->work != nullptr && context->work->ui.paintDc != nullptr) {
    return context->work->ui.paintDc;
  }
  HDC dc = GetDC(window);
  if (dc == nullptr) return nullptr;
  RECT client = {};
  GetClientRect(window, &client);
  IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
  return dc;
}

void ReleaseItemDC(SettingsContext* context, HWND window, HDC dc) {
  if (dc == nullptr) return;
  // The paint DC belongs to BeginPaint and is released by EndPaint, not here.
  if (context != nullptr && context->work != nullptr && dc == context->work->ui.paintDc) return;
  ReleaseDC(window, dc);
}

void MeasureItemText(HDC dc, const WCHAR* text, SIZE* size) {
  // With text, gives its full extent up to the terminator. With null text, gives the font's
  // average character width and its height.
  if (size == nullptr) return;
  *size = {0, 0};
  if (text != nullptr) {
    int length = 0;
    while (text[length] != 0) ++length;
    GetTextExtentPoint32W(dc, text, length, size);
    return;
  }
  TEXTMETRICW metrics = {};
  if (GetTextMetricsW(dc, &metrics)) *size = {metrics.tmAveCharWidth, metrics.tmHeight};
}

void FillItemRect(HDC dc, const RECT* rect, COLORREF color) {
  // Pen and brush share the colour, so Rectangle fills the whole rectangle including its border
  // line; both are deselected and deleted afterwards.
  if (dc == nullptr || rect == nullptr) return;
  HBRUSH brush = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldBrush = brush != nullptr ? SelectObject(dc, brush) : nullptr;
  HGDIOBJ oldPen = pen != nullptr ? SelectObject(dc, pen) : nullptr;
  Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (oldPen != nullptr) SelectObject(dc, oldPen);
  if (oldBrush != nullptr) SelectObject(dc, oldBrush);
  if (pen != nullptr) DeleteObject(pen);
  if (brush != nullptr) DeleteObject(brush);
}

namespace {

void Shrink(RECT* r, int dx, int dy) {
  // Negative amounts grow the rectangle instead.
  r->left += dx;
  r->right -= dx;
  r->top += dy;
  r->bottom -= dy;
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
  // LineTo leaves out the end point, so each line stops one pixel short of (x2, y2).
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  if (pen == nullptr) return;
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// One ring of a 3-D edge: top and left in one colour, bottom and right in
// the other.
void EdgeRing(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // The right and bottom lines run at right - 1 and bottom - 1, inside the rectangle.
  Line(dc, r.left, r.bottom - 1, r.left, r.top, topLeft);
  Line(dc, r.left, r.top, r.right - 1, r.top, topLeft);
  Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, bottomRight);
  Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, bottomRight);
}

// Any value outside 1 to 3, including 0, gives no picture.
uint16_t ArrowPicture(uint32_t bits) {
  switch (bits) {
    case 1: return kArrowPictureSmall;
    case 2: return kArrowPictureMiddle;
    case 3: return kArrowPictureLarge;
    default: return 0;
  }
}

void Triangle(HDC dc, const RECT& r, bool left) {
  // The half-height h is a third of the shorter side, at least 2. A 30 by 21 rectangle gives 7: a
  // left arrow's tip lies 3 pixels left of the centre and its base spans cy - 7 to cy + 7. The
  // arrow is a path filled in the menu text colour.
  int h = std::max<int>(2, std::min<int>(r.bottom - r.top, r.right - r.left) / 3);
  int cx = (r.left + r.right) / 2;
  int cy = (r.top + r.bottom) / 2;
  COLORREF color = GetSysColor(COLOR_MENUTEXT);
  HBRUSH brush = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldBrush = brush != nullptr ? SelectObject(dc, brush) : nullptr;
  HGDIOBJ oldPen = pen != nullptr ? SelectObject(dc, pen) : nullptr;
  BeginPath(dc);
  int tip = left ? cx - h / 2 : cx + h / 2;
  int back = left ? cx + h / 2 : cx - h / 2;
  MoveToEx(dc, tip, cy, nullptr);
  LineTo(dc, back, cy - h);
  LineTo(dc, back, cy + h);
  LineTo(dc, tip, cy);
  EndPath(dc);
  FillPath(dc);
  if (oldPen != nullptr) SelectObject(dc, oldPen);
  if (oldBrush != nullptr) SelectObject(dc, oldBrush);
  if (pen != nullptr) DeleteObject(pen);
  if (brush != nullptr) DeleteObject(brush);
}

}  // namespace

// Returns 0 without a context, work data, DC or rectangle. Otherwise it fills the button face with
// the current pen, shrinks a focused frame by 1, and draws by the low nibble of style: 2 is a
// double 3-D edge and 4 is arrow pictures. Answers the caption's measured width, 0 when no text is
// drawn.
int DrawItemFrame(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window, HDC dc,
                  const RECT* rect, uint32_t style, int pressed, int focused) {
  if (context == nullptr || context->work == nullptr || dc == nullptr || rect == nullptr) return 0;
  RECT r = *rect;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  HBRUSH brush = CreateSolidBrush(face);
  HGDIOBJ oldBrush = brush != nullptr ? SelectObject(dc, brush) : nullptr;
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  if (oldBrush != nullptr) SelectObject(dc, oldBrush);
  if (brush != nullptr) DeleteObject(brush);
  if (focused) Shrink(&r, 1, 1);
  COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF dark = GetSysColor(kColorDarkShadow);
  if ((style & 0xF) == 2) {
    RECT inner = r;
    Shrink(&inner, 1, 1);
    // A pressed frame has shadow and face outside and dark and highlight inside. A raised one has
    // highlight and dark outside and face and shadow inside.
    if (pressed) {
      EdgeRing(dc, r, shadow, face);
      EdgeRing(dc, inner, dark, highlight);
    } else {
      EdgeRing(dc, r, highlight, dark);
      EdgeRing(dc, inner, face, shadow);
    }
    Shrink(&r, 1, 1);
  } else if ((style & 0xF) == 4) {
    int midX = (r.left + r.right) / 2;
    int quarter = (r.bottom - r.top) / 4;
    // Bits 4 and 5 pick the left arrow in the usual order, and bits 6 and 7 pick the right one
    // reversed. Style 0x54 gives a small left and a large right arrow, each drawn in the top and
    // bottom quarter of its half.
    uint16_t leftPicture = ArrowPicture((style >> 4) & 0x3);
    // The right half counts the other way: 0x40 is the large arrow.
    uint32_t rightBits = (style >> 6) & 0x3;
    uint16_t rightPicture = rightBits != 0 ? ArrowPicture(4 - rightBits) : 0;
    if (leftPicture != 0) {
      RECT upper = {r.left, r.top, midX, r.top + quarter};
      RECT lower = {r.left, r.bottom - quarter, midX, r.bottom};
      ComposePreview(context, dialog, control, dc, &upper, 0, 0, leftPicture, 0, 0);
      ComposePreview(context, dialog, control, dc, &lower, 0, 0, leftPicture, 0, 0);
    }
    if (rightPicture != 0) {
      RECT upper = {midX, r.top, r.right, r.top + quarter};
      RECT lower = {midX, r.bottom - quarter, r.right, r.bottom};
      ComposePreview(context, dialog, control, dc, &upper, 0, 0, rightPicture, 0, 0);
      ComposePreview(context, dialog, control, dc, &lower, 0, 0, rightPicture, 0, 0);
    }
    // The text area then lies 4 pixels in from the sides and 2 from the top and bottom.
    Shrink(&r, 4, 2);
  }
  int textWidth = 0;
  if (window != nullptr) {
    // The caption's string id comes from the UI state, not from the control record.
    uint16_t id = context->work->ui.frameTextId;
    std::u16string text;
    UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    WCHAR* buffer = context->work->ui.textBuffer;
    // kBuiltInCaption loads nothing and, unlike id 0, never falls back to the window text, so such
    // a frame is drawn without text.
    if (id != 0 && id != kBuiltInCaption) {
      LoadResString(context, id, buffer, kTextBufferChars, 0);
      text = buffer;
    }
    if (id == 0 || (id != kBuiltInCaption && text.empty())) {
      // A button without a caption string (or whose string the resources
      // lack) shows the caption its template gave it: its window text,
      // with its mnemonic; "..." when it has none.
      int length = GetWindowTextW(window, buffer, kTextBufferChars);
      if (length > 0) {
        text.assign(buffer, static_cast<size_t>(length));
        format &= ~static_cast<UINT>(DT_NOPREFIX);
      } else {
        text = u"...";
      }
    }
    // The captions "<" and ">" are drawn as triangles, not as text, and leave the answered width
    // at 0.
    if (text == u"<" || text == u">") {
      Triangle(dc, r, text == u"<");
    } else if (!text.empty()) {
      HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
      HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
      // Measured as shown: a mnemonic's "&" takes no room.
      std::u16string shown;
      for (size_t i = 0; i < text.size(); ++i) {
        if ((format & DT_NOPREFIX) == 0 && text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
      }
      SIZE size = {};
      GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
      textWidth = size.cx;
      RECT box = r;
      // The line count is estimated from the single-line width. 150 pixels of text in a 100-pixel
      // box makes 2 lines; with 13-pixel lines in a 40-pixel box, the text starts (40 - 26) / 2 =
      // 7 pixels down.
      int lines = size.cx > 0 && r.right > r.left ? 1 + size.cx / std::max<int>(1, r.right - r.left) : 1;
      int top = r.top + std::max<int>(0, ((r.bottom - r.top) - lines * size.cy) / 2);
      box.top = top;
      SetBkMode(dc, TRANSPARENT);
      // Disabled text is drawn first as a white copy one pixel down and to the right, then in the
      // grey-text colour on top.
      if (!IsWindowEnabled(window)) {
        RECT offset = {box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
        SetTextColor(dc, 0xFFFFFF);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &offset, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      } else {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      }
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
      if (old != nullptr) SelectObject(dc, old);
    }
  }
  if (focused) {
    // The focus rectangle goes 2 more pixels inside the area left for the text.
    Shrink(&r, 2, 2);
    DrawFocusRect(dc, &r);
  }
  return textWidth;
}

// ==== Small accessors.

uint16_t GetNotifyCode(WPARAM wParam) { return HIWORD(wParam); }

// The first argument is never read; answers 1 when the two handles are equal.
int IsSameWindow(void* /*ignored*/, HWND a, HWND b) { return a == b ? 1 : 0; }

// The block's first 16 bits name its kind and are copied with memcpy, so the block need not be
// aligned. Answers null when there is no block or its kind differs.
const void* GetItemExtraBlock(const ControlRecord* control, uint16_t kind) {
  if (control == nullptr || control->extra == nullptr) return nullptr;
  uint16_t stored = 0;
  std::memcpy(&stored, control->extra, sizeof stored);
  return stored == kind ? control->extra : nullptr;
}

// Answers the height unchanged; the DC is not read.
int ScaleFontHeight(HDC /*dc*/, int height) { return height; }

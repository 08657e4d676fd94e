// The tab control and the settings tree.
#include "ui64/sheet/tab_tree_controls.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "context/context.h"
#include "items/name_tables.h"
#include "outside/resource_strings.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_control.h"
#include "win/commctrl.h"
#include "win/strings.h"
#include "win/user.h"

namespace {

// The page block (kind 6): u16 kind, i16 page count, a pointer to the page
// rows at 8; each row: u16 string id, i16 control count, a pointer to the
// control ids at 8.
constexpr size_t kTabPageCountOffset = 2;
constexpr size_t kTabPageRowsOffset = 8;
constexpr size_t kTabRowCountOffset = 2;
constexpr size_t kTabRowIdsOffset = 8;
// Rows are 16 bytes apart: page i's row starts at the rows pointer plus i * 16, so page 3 starts
// 48 bytes in.
constexpr size_t kTabRowSize = 16;
// The child text of the tree: a name, a full-width colon and the value.
constexpr char16_t kValueSeparator = u'\uFF1A';
// Holds the terminator too: AppendNarrow writes nothing once `length` reaches size - 1.
constexpr int kTreeTextChars = 300;

// Null when the control has no page block (kind 6); every tab function checks this before reading
// the block.
const uint8_t* PageBlock(const ControlRecord* control) {
  return static_cast<const uint8_t*>(GetItemExtraBlock(control, kExtraBlockTabPages));
}

// Reads a field through memcpy, so block fields at any offset can be read whatever their
// alignment.
template <typename T>
T LoadAt(const uint8_t* base, size_t offset) {
  T value{};
  std::memcpy(&value, base + offset, sizeof(value));
  return value;
}

// Shows or hides the dialog's child with the control id.
bool ShowControl(DialogRecord* dialog, uint16_t id, int show) {
  // False when the dialog has no child with this id, so ShowTabPage counts only controls that
  // exist; the control's label is shown or hidden with it.
  HWND window = GetDlgItem(dialog->window, id);
  if (window == nullptr) return false;
  ShowWindow(window, show);
  ShowLabelWith(window, show != SW_HIDE);
  return true;
}

// Appends the 8-bit text to `out` (of `size` characters) from `length` on;
// the new length.
int AppendNarrow(WCHAR* out, int size, int length, const char* text) {
  // MultiByteToWideChar with length -1 counts the terminator, hence written - 1: appending "abc"
  // at length 5 writes 4 characters and answers 8. When the piece does not fit, the call fails and
  // the whole piece is dropped, leaving the text cut back to `length`.
  if (text == nullptr || length >= size - 1) return length;
  int written = MultiByteToWideChar(CP_ACP, 0, text, -1, out + length, size - length);
  if (written <= 0) {
    out[length] = 0;
    return length;
  }
  return length + written - 1;
}

// Appends after the parent's last child with the context as item data; a null handle on failure
// lets FillTreeItem skip that dialog's children.
HTREEITEM InsertTreeEntry(HWND tree, HTREEITEM parent, WCHAR* text, SettingsContext* context) {
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = text;
  insert.item.lParam = reinterpret_cast<LPARAM>(context);
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The child text of a control: its name and value, or "none".
void ControlEntryText(SettingsContext* context, const ControlRecord* control, WCHAR* text, int size) {
  // A name "Copies" with value 3 gives "Copies：3"; the separator is added only while there is
  // room, and a number that no longer fits is dropped.
  const ItemNameEntry* name = FindItemNameByKey(control->nameKey);
  if (name == nullptr) {
    const char16_t none[] = u"none";
    std::memcpy(text, none, sizeof(none));
    return;
  }
  int length = AppendNarrow(text, size, 0, name->symbol);
  char number[16] = {};
  std::snprintf(number, sizeof(number), "%d", static_cast<int>(GetCurrentControlValue(context, control)));
  if (length < size - 1) {
    text[length++] = kValueSeparator;
    text[length] = 0;
  }
  AppendNarrow(text, size, length, number);
}

}  // namespace

// A missing block, a null rows pointer or a count of zero or less all give 0 pages.
int GetTabPageCount(const ControlRecord* control) {
  const uint8_t* block = PageBlock(control);
  if (block == nullptr || LoadAt<const uint8_t*>(block, kTabPageRowsOffset) == nullptr) return 0;
  int16_t count = LoadAt<int16_t>(block, kTabPageCountOffset);
  return count > 0 ? count : 0;
}

// The page is cleared before the index is checked, so a refused index leaves zeros; the check
// against GetTabPageCount keeps the row read inside the block.
int ReadTabPage(const ControlRecord* control, int index, TabPage* page) {
  if (page == nullptr) return 0;
  *page = {};
  if (index < 0 || index >= GetTabPageCount(control)) return 0;
  const uint8_t* row = LoadAt<const uint8_t*>(PageBlock(control), kTabPageRowsOffset) + index * kTabRowSize;
  page->stringId = LoadAt<uint16_t>(row, 0);
  page->ids = LoadAt<const uint16_t*>(row, kTabRowIdsOffset);
  int16_t count = LoadAt<int16_t>(row, kTabRowCountOffset);
  // A null ids pointer forces count 0, so callers looping over `count` never read through it.
  page->count = page->ids != nullptr && count > 0 ? count : 0;
  return 1;
}

// The page texts share the context's text buffer, emptied and reloaded before each insert. Tab i
// is inserted at position i, so a tab's position equals its page index, which HandleTabMessage
// relies on.
LRESULT FillTabItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (context == nullptr || context->work == nullptr || control == nullptr || PageBlock(control) == nullptr) return 0;
  WCHAR* text = context->work->ui.textBuffer;
  int pages = GetTabPageCount(control);
  for (int i = 0; i < pages; ++i) {
    TabPage page = {};
    ReadTabPage(control, i, &page);
    text[0] = 0;
    LoadResString(context, page.stringId, text, kTextBufferChars, 1);
    TCITEMW item = {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.lParam = reinterpret_cast<LPARAM>(context);
    SendMessageW(control->window, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  ShowTabPage(dialog, control, 0);
  return 0;
}

LRESULT HandleTabMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM /*wParam*/, LPARAM lParam) {
  if (message != WM_NOTIFY || control == nullptr || lParam == 0) return 0;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code != TCN_SELCHANGE || header->hwndFrom != control->window) return 0;
  // TCM_GETCURSEL answers -1 when no tab is selected; ShowTabPage then hides every page's controls
  // and shows none.
  ShowTabPage(dialog, control, static_cast<int>(SendMessageW(control->window, TCM_GETCURSEL, 0, 0)));
  // The page's controls were greyed and left unfilled while their tab was
  // not selected: the refresh gives them their rules' states and values
  // (and hides again those their rules hide).
  if (context != nullptr) RefreshDialogItems(context, dialog, 1);
  return 0;
}

// Other pages are hidden before page `index` is shown, so a control listed both on `index` and on
// another page ends up visible.
int ShowTabPage(DialogRecord* dialog, ControlRecord* control, int index) {
  if (dialog == nullptr || control == nullptr || PageBlock(control) == nullptr) return 0;
  int pages = GetTabPageCount(control);
  for (int i = 0; i < pages; ++i) {
    if (i == index) continue;
    TabPage page = {};
    ReadTabPage(control, i, &page);
    for (int k = 0; k < page.count; ++k) ShowControl(dialog, page.ids[k], SW_HIDE);
  }
  int shown = 0;
  TabPage page = {};
  if (ReadTabPage(control, index, &page) != 0) {
    for (int k = 0; k < page.count; ++k) {
      if (ShowControl(dialog, page.ids[k], SW_SHOW)) ++shown;
    }
  }
  return shown;
}

LRESULT FillTreeItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (context == nullptr || context->work == nullptr || control == nullptr || control->window == nullptr) return 0;
  HWND tree = control->window;
  // Deleting from the root empties the tree first, so a repeated fill does not add the entries
  // twice; without a dialog table the tree is left empty.
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  DialogTable* dialogs = context->dialogs;
  if (dialogs == nullptr || dialogs->rows == nullptr) return 0;
  WCHAR text[kTreeTextChars] = {};
  for (uint16_t d = 0; d < dialogs->count; ++d) {
    const DialogRecord& record = dialogs->rows[d];
    // Emptied first because AppendNarrow writes nothing for a null symbol, which would otherwise
    // leave the previous entry's text.
    text[0] = 0;
    AppendNarrow(text, kTreeTextChars, 0, record.symbol);
    HTREEITEM parent = InsertTreeEntry(tree, TVI_ROOT, text, context);
    if (parent == nullptr) continue;
    for (int i = 0; record.controls != nullptr && i < record.controlCount; ++i) {
      text[0] = 0;
      ControlEntryText(context, &record.controls[i], text, kTreeTextChars);
      InsertTreeEntry(tree, parent, text, context);
    }
  }
  return 0;
}

// The tree is display only: every message answers 0.
LRESULT HandleTreeMessage(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                          UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

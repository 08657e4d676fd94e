// The list box, the combo box and the combo box's dropped list.
//
// A list box with WS_VSCROLL shows its own vertical bar while its entries
// do not fit, a multi-column one with WS_HSCROLL a horizontal bar over its
// columns (user_controls.h); both scroll by their bars, the wheel and the
// keys as Windows' do.
//
// Both controls keep their entries (a text, or only item data in an
// owner-drawn control without LBS_HASSTRINGS/CBS_HASSTRINGS) and one
// selection. Programmatic messages never notify. A list box selects on the
// press and sends LBN_SELCHANGE on the release (LBS_NOTIFY); a combo box
// drops its list (a "ComboLBox" popup under it, which holds the mouse
// while it is shown) on a press, its highlight follows the pointer, and a
// release on an entry chooses it: the list closes, then CBN_CLOSEUP,
// CBN_SELCHANGE and CBN_SELENDOK; a press outside cancels
// (CBN_SELENDCANCEL). Owner-drawn controls measure their entries when made
// (WM_MEASUREITEM) and are drawn entry by entry through WM_DRAWITEM to
// their parent, with the entry's item data.
#include <algorithm>
#include <climits>
#include <cstring>

#include "user_controls.h"

namespace standin::user {
namespace {

struct Entry {
  std::u16string text;
  ULONG_PTR data = 0;
};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

int CompareNoCase(const std::u16string& a, const std::u16string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = Lower(a[i]);
    char16_t y = Lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// The entries and selection shared by both controls, with the messages
// whose results they share (LB_ERR and CB_ERR are both -1).
struct EntryList {
  std::vector<Entry> entries;
  int sel = -1;

  int Count() const { return static_cast<int>(entries.size()); }
  bool Valid(WPARAM index) const { return static_cast<int>(index) >= 0 && static_cast<int>(index) < Count(); }

  // Adds at index (-1: the end; sorted: by text); the index, or -1.
  int Insert(int index, bool hasStrings, bool sorted, LPARAM value) {
    Entry e;
    if (hasStrings) {
      if (value == 0) return -1;
      e.text = TextOf(reinterpret_cast<LPCWSTR>(value));
    } else {
      e.data = static_cast<ULONG_PTR>(value);
    }
    if (sorted && hasStrings) {
      index = 0;
      while (index < Count() && CompareNoCase(entries[static_cast<size_t>(index)].text, e.text) <= 0) ++index;
    } else if (index < 0) {
      index = Count();
    } else if (index > Count()) {
      return -1;
    }
    entries.insert(entries.begin() + index, std::move(e));
    if (sel >= index) ++sel;
    return index;
  }

  int Delete(WPARAM index) {
    if (!Valid(index)) return -1;
    int i = static_cast<int>(index);
    entries.erase(entries.begin() + i);
    if (sel == i) {
      sel = -1;
    } else if (sel > i) {
      --sel;
    }
    return Count();
  }

  // LB_GETTEXT/CB_GETLBTEXT: the text and its length, or the item data of
  // an entry without text.
  LRESULT CopyText(WPARAM index, LPARAM buffer, bool hasStrings) const {
    if (!Valid(index) || buffer == 0) return -1;
    const Entry& e = entries[index];
    if (!hasStrings) {
      std::memcpy(reinterpret_cast<void*>(buffer), &e.data, sizeof e.data);
      return sizeof e.data;
    }
    std::memcpy(reinterpret_cast<void*>(buffer), e.text.c_str(), (e.text.size() + 1) * sizeof(char16_t));
    return static_cast<LRESULT>(e.text.size());
  }

  LRESULT TextLength(WPARAM index, bool hasStrings) const {
    if (!Valid(index)) return -1;
    return hasStrings ? static_cast<LRESULT>(entries[index].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
  }

  // LB_FINDSTRING and friends: the first entry after start (wrapping)
  // whose text begins with (or, exact, equals) the text, any case; item
  // data equal to the value for entries without text.
  int Find(WPARAM start, LPARAM value, bool exact, bool hasStrings) const {
    int n = Count();
    if (n == 0) return -1;
    int from = Valid(start) ? static_cast<int>(start) + 1 : 0;
    std::u16string text = hasStrings && value != 0 ? TextOf(reinterpret_cast<LPCWSTR>(value)) : u"";
    for (int k = 0; k < n; ++k) {
      const Entry& e = entries[static_cast<size_t>((from + k) % n)];
      bool match = hasStrings ? (exact ? CompareNoCase(e.text, text) == 0 : StartsWithNoCase(e.text, text))
                              : e.data == static_cast<ULONG_PTR>(value);
      if (match) return (from + k) % n;
    }
    return -1;
  }

  // The entry after the current one whose text starts with the character.
  int FindByChar(char16_t c) const {
    std::u16string prefix(1, c);
    return Find(static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(prefix.c_str()), false, true);
  }
};

// The new selection of a navigation key, or -1 for another key.
int KeyTarget(WPARAM key, int sel, int count, int page) {
  if (count == 0) return -1;
  int target = sel;
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      target = sel < 0 ? 0 : sel - 1;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      target = sel + 1;
      break;
    case VK_PRIOR:
      target = sel - std::max(1, page - 1);
      break;
    case VK_NEXT:
      target = sel + std::max(1, page - 1);
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = count - 1;
      break;
    default:
      return -1;
  }
  return std::clamp(target, 0, count - 1);
}

// An entry's text; a selected entry on the selection colour.
void DrawEntryText(HDC dc, const RECT& r, const std::u16string& text, bool selected, bool enabled) {
  if (selected) FillSysColor(dc, r, COLOR_HIGHLIGHT);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT box{r.left + 2, r.top, r.right, r.bottom};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// ---- List box.

struct ListBoxModel : ControlModel {
  EntryList list;
  int top = 0;
  int caret = 0;
  int itemHeight = kEntryHeight;
  int columnWidth = 0;
  bool pressedOnEntry = false;
  int wheel = 0;  // wheel distance not yet a notch
};

// Lines a notch of the wheel scrolls (the system's default).
constexpr int kWheelLines = 3;

bool ListHasStrings(HWND hwnd) {
  DWORD style = StyleOf(hwnd);
  return !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
}

bool ListOwnerDraw(HWND hwnd) { return (StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }

int ListRows(HWND hwnd, const ListBoxModel& m) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::max(1, static_cast<int>(client.bottom) / std::max(1, m.itemHeight));
}

int ColumnWidth(HWND hwnd, const ListBoxModel& m) {
  if (m.columnWidth > 0) return m.columnWidth;
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::max(1, static_cast<int>(client.right));
}

bool MultiColumn(HWND hwnd) { return (StyleOf(hwnd) & LBS_MULTICOLUMN) != 0; }

RECT EntryRect(HWND hwnd, const ListBoxModel& m, int index) {
  RECT client{};
  GetClientRect(hwnd, &client);
  int rel = index - m.top;
  if (!MultiColumn(hwnd)) {
    return {0, rel * m.itemHeight, client.right, (rel + 1) * m.itemHeight};
  }
  int rows = ListRows(hwnd, m);
  int width = ColumnWidth(hwnd, m);
  int col = rel >= 0 ? rel / rows : -1 - (-rel - 1) / rows;
  int row = rel - col * rows;
  return {col * width, row * m.itemHeight, (col + 1) * width, (row + 1) * m.itemHeight};
}

bool EntryVisible(HWND hwnd, const ListBoxModel& m, int index) {
  if (index < m.top || index >= m.list.Count()) return false;
  RECT client{};
  GetClientRect(hwnd, &client);
  RECT r = EntryRect(hwnd, m, index);
  return r.top < client.bottom && r.left < client.right;
}

int EntryAt(HWND hwnd, const ListBoxModel& m, POINT pt) {
  if (pt.y < 0 || pt.x < 0) return -1;
  int row = pt.y / std::max(1, m.itemHeight);
  int index = m.top + row;
  if (MultiColumn(hwnd)) {
    int rows = ListRows(hwnd, m);
    if (row >= rows) return -1;
    index = m.top + (pt.x / ColumnWidth(hwnd, m)) * rows + row;
  }
  return index < m.list.Count() ? index : -1;
}

// Scrolls so that the entry is shown: the top entry (or column) moves
// only as far as needed.
void EnsureVisible(HWND hwnd, ListBoxModel& m, int index) {
  if (index < 0 || index >= m.list.Count()) return;
  int rows = ListRows(hwnd, m);
  if (MultiColumn(hwnd)) {
    RECT client{};
    GetClientRect(hwnd, &client);
    int columns = std::max(1, static_cast<int>(client.right) / ColumnWidth(hwnd, m));
    int perPage = rows * columns;
    if (index < m.top) m.top = (index / rows) * rows;
    if (index >= m.top + perPage) m.top = (index / rows - columns + 1) * rows;
  } else {
    if (index < m.top) m.top = index;
    if (index >= m.top + rows) m.top = index - rows + 1;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

UINT ListEntryState(HWND hwnd, const ListBoxModel& m, int index) {
  UINT state = WindowItemState(hwnd, false);
  if (index == m.list.sel) state |= ODS_SELECTED;
  if (index == m.caret && GetFocus() == hwnd) state |= ODS_FOCUS;
  return state;
}

// Draws the entries whose state changed at once, as Windows does (an
// owner-drawn list through ODA_SELECT); other lists are repainted.
void ShowListEntries(HWND hwnd, const ListBoxModel& m, std::initializer_list<int> indexes, UINT action) {
  if (!ListOwnerDraw(hwnd)) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  HDC dc = GetDC(hwnd);
  SelectControlFont(hwnd, dc);
  for (int i : indexes) {
    if (!EntryVisible(hwnd, m, i)) continue;
    const Entry& e = m.list.entries[static_cast<size_t>(i)];
    DrawItem(hwnd, ODT_LISTBOX, static_cast<UINT>(i), action, ListEntryState(hwnd, m, i), dc, EntryRect(hwnd, m, i),
             e.data);
  }
  if (dc != nullptr) ReleaseDC(hwnd, dc);
}

void SelectEntry(HWND hwnd, ListBoxModel& m, int index) {
  int old = m.list.sel;
  m.list.sel = index;
  if (index >= 0) m.caret = index;
  if (old != index) ShowListEntries(hwnd, m, {old, index}, ODA_SELECT);
}

void PaintList(HWND hwnd, const ListBoxModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  SelectControlFont(hwnd, dc);
  RECT client{};
  GetClientRect(hwnd, &client);
  HBRUSH brush = ControlBrush(hwnd, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
  if (dc != nullptr) FillRect(dc, &client, brush);
  bool owner = ListOwnerDraw(hwnd);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  for (int i = m.top; i < m.list.Count(); ++i) {
    if (!EntryVisible(hwnd, m, i)) break;
    const Entry& e = m.list.entries[static_cast<size_t>(i)];
    RECT r = EntryRect(hwnd, m, i);
    if (owner) {
      DrawItem(hwnd, ODT_LISTBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, ListEntryState(hwnd, m, i), dc, r, e.data);
    } else if (dc != nullptr) {
      DrawEntryText(dc, r, e.text, i == m.list.sel, enabled);
      if (i == m.caret && GetFocus() == hwnd) DrawFocusRect(dc, &r);
    }
  }
  EndPaint(hwnd, &ps);
}

// The list's own bar: with WS_VSCROLL, a vertical bar shown while the
// entries do not fit (or greyed with LBS_DISABLENOSCROLL), its position
// the top entry. A multi-column list scrolls across: with WS_HSCROLL a
// horizontal bar over its columns, its page the columns shown whole.
void SyncListBar(HWND hwnd, const ListBoxModel& m) {
  DWORD style = StyleOf(hwnd);
  bool keep = (style & LBS_DISABLENOSCROLL) != 0;
  if (!MultiColumn(hwnd)) {
    SetOwnScrollBar(hwnd, false, false, 0, 1, 0, false);
    SetOwnScrollBar(hwnd, true, (style & WS_VSCROLL) != 0, m.list.Count(), ListRows(hwnd, m), m.top, keep);
    return;
  }
  SetOwnScrollBar(hwnd, true, false, 0, 1, 0, false);
  int rows = ListRows(hwnd, m);
  RECT client{};
  GetClientRect(hwnd, &client);
  int columns = (m.list.Count() + rows - 1) / rows;
  int shown = std::max(1, static_cast<int>(client.right) / ColumnWidth(hwnd, m));
  SetOwnScrollBar(hwnd, false, (style & WS_HSCROLL) != 0, columns, shown, m.top / rows, keep);
}

// A selection made by the user: LBN_SELCHANGE with LBS_NOTIFY.
void UserSelect(HWND hwnd, ListBoxModel& m, int index) {
  SelectEntry(hwnd, m, index);
  EnsureVisible(hwnd, m, index);
  if (StyleOf(hwnd) & LBS_NOTIFY) NotifyCommand(hwnd, LBN_SELCHANGE);
}

LRESULT ListMessage(HWND hwnd, ListBoxModel& m, UINT message, WPARAM wParam, LPARAM lParam) {
  bool strings = ListHasStrings(hwnd);
  bool single = !(StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      bool add = message == LB_ADDSTRING;
      int index = m.list.Insert(add ? -1 : static_cast<int>(wParam), strings, add && (StyleOf(hwnd) & LBS_SORT), lParam);
      if (index >= 0) InvalidateRect(hwnd, nullptr, TRUE);
      return index >= 0 ? index : LB_ERR;
    }
    case LB_DELETESTRING: {
      int left = m.list.Delete(wParam);
      if (left < 0) return LB_ERR;
      m.caret = std::min(m.caret, std::max(0, left - 1));
      m.top = std::min(m.top, std::max(0, left - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return left;
    }
    case LB_RESETCONTENT:
      m.list.entries.clear();
      m.list.sel = -1;
      m.top = m.caret = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT:
      return m.list.Count();
    case LB_SETCURSEL: {
      if (!single) return LB_ERR;
      if (static_cast<int>(wParam) == -1) {
        SelectEntry(hwnd, m, -1);
        return LB_ERR;
      }
      if (!m.list.Valid(wParam)) return LB_ERR;
      SelectEntry(hwnd, m, static_cast<int>(wParam));
      EnsureVisible(hwnd, m, static_cast<int>(wParam));
      return static_cast<LRESULT>(wParam);
    }
    case LB_GETCURSEL:
      return single ? m.list.sel : m.caret;
    case LB_GETSEL:
      if (!m.list.Valid(wParam)) return LB_ERR;
      return static_cast<int>(wParam) == m.list.sel ? 1 : 0;
    case LB_SETSEL:
      return LB_ERR;  // single-selection lists only
    case LB_GETTEXT:
      return m.list.CopyText(wParam, lParam, strings);
    case LB_GETTEXTLEN:
      return m.list.TextLength(wParam, strings);
    case LB_GETITEMDATA:
      if (!m.list.Valid(wParam)) return LB_ERR;
      return static_cast<LRESULT>(m.list.entries[wParam].data);
    case LB_SETITEMDATA:
      if (!m.list.Valid(wParam)) return LB_ERR;
      m.list.entries[wParam].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return m.list.Find(wParam, lParam, message == LB_FINDSTRINGEXACT, strings);
    case LB_SELECTSTRING: {
      int found = m.list.Find(wParam, lParam, false, strings);
      if (found >= 0) {
        SelectEntry(hwnd, m, found);
        EnsureVisible(hwnd, m, found);
      }
      return found;
    }
    case LB_GETTOPINDEX:
      return m.top;
    case LB_SETTOPINDEX: {
      if (!m.list.Valid(wParam) && !(wParam == 0 && m.list.Count() == 0)) return LB_ERR;
      int top = static_cast<int>(wParam);
      // A list never scrolls past its last full page: a single-column list
      // past its last rows, a multi-column one past its last columns that
      // fill the width.
      if (!MultiColumn(hwnd)) top = std::min(top, std::max(0, m.list.Count() - ListRows(hwnd, m)));
      if (MultiColumn(hwnd)) {
        int rows = ListRows(hwnd, m);
        RECT client{};
        GetClientRect(hwnd, &client);
        int shown = std::max(1, static_cast<int>(client.right) / ColumnWidth(hwnd, m));
        int columns = (m.list.Count() + rows - 1) / rows;
        top = std::min(top / rows, std::max(0, columns - shown)) * rows;
      }
      m.top = top;
      InvalidateRect(hwnd, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_GETITEMRECT:
      if (!m.list.Valid(wParam) && !(wParam == 0 && m.list.Count() == 0)) return LB_ERR;
      if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = EntryRect(hwnd, m, static_cast<int>(wParam));
      return 1;
    case LB_ITEMFROMPOINT: {
      POINT pt = MousePoint(lParam);
      int index = EntryAt(hwnd, m, pt);
      if (index >= 0) return MAKELONG(index, 0);
      return MAKELONG(std::max(0, m.list.Count() - 1), 1);
    }
    case LB_GETITEMHEIGHT:
      return m.itemHeight;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      m.itemHeight = LOWORD(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return LB_OKAY;
    case LB_SETCOLUMNWIDTH:
      m.columnWidth = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCARETINDEX:
      return m.caret;
    case LB_SETCARETINDEX:
      if (!m.list.Valid(wParam)) return LB_ERR;
      m.caret = static_cast<int>(wParam);
      return LB_OKAY;
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

// ---- Combo box.

struct ComboModel : ControlModel {
  EntryList list;
  int hot = -1;
  int listTop = 0;
  int itemHeight = kEntryHeight;
  int fieldHeight = kEntryHeight;
  int droppedHeight = 0;
  int minVisible = 30;
  HWND dropped = nullptr;  // the dropped list while shown
  int droppedRows = 0;     // the rows the dropped list shows while shown
  bool focus = false;
  bool barPressed = false;  // the dropped list's bar is being pressed
  int wheel = 0;            // wheel distance not yet a notch
};

bool ComboHasStrings(HWND hwnd) {
  DWORD style = StyleOf(hwnd);
  return !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
}

bool ComboOwnerDraw(HWND hwnd) { return (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

bool IsDropped(const ComboModel& m) { return m.dropped != nullptr && IsWindow(m.dropped); }

// The combo's text is the selected entry's.
void ShowSelection(HWND hwnd, ComboModel& m) {
  std::u16string text;
  if (m.list.sel >= 0 && ComboHasStrings(hwnd)) text = m.list.entries[static_cast<size_t>(m.list.sel)].text;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (Window* w = Find(s, hwnd, false)) w->text = text;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The rows a dropped list asks for: as many as the height the combo was
// made with holds, and at least the combo's least visible count (30 unless
// CB_SETMINVISIBLE says otherwise), never more than its entries.
int WantedRows(const ComboModel& m) {
  int room = m.droppedHeight - (m.fieldHeight + 6) - 2;
  int rows = std::max(room / std::max(1, m.itemHeight), m.minVisible);
  return std::max(1, std::min(rows, m.list.Count()));
}

// The rows the dropped list shows (those it was dropped with, which the
// screen may have cut), or would show.
int DroppedRows(const ComboModel& m) {
  if (m.dropped != nullptr && m.droppedRows > 0) return std::max(1, std::min(m.droppedRows, m.list.Count()));
  return WantedRows(m);
}

// The dropped list's own bar: shown while its entries do not fit, its
// position the top entry.
void SyncDroppedBar(const ComboModel& m) {
  if (IsDropped(m)) SetOwnScrollBar(m.dropped, true, true, m.list.Count(), DroppedRows(m), m.listTop, false);
}

// Scrolls the dropped list to show `top` first, held between the first
// entry and the last page.
void ScrollDropped(ComboModel& m, int top) {
  int to = std::clamp(top, 0, std::max(0, m.list.Count() - DroppedRows(m)));
  if (to != m.listTop) {
    m.listTop = to;
    if (IsDropped(m)) InvalidateRect(m.dropped, nullptr, TRUE);
  }
  SyncDroppedBar(m);
}

RECT DroppedEntryRect(const ComboModel& m, HWND list, int index) {
  RECT client{};
  GetClientRect(list, &client);
  int rel = index - m.listTop;
  return {0, rel * m.itemHeight, client.right, (rel + 1) * m.itemHeight};
}

UINT DroppedEntryState(HWND combo, const ComboModel& m, int index) {
  return WindowItemState(combo, false) | (index == m.hot ? ODS_SELECTED : 0);
}

void ShowHotChange(HWND combo, ComboModel& m, int old) {
  HWND list = m.dropped;
  if (!IsDropped(m)) return;
  if (!ComboOwnerDraw(combo)) {
    InvalidateRect(list, nullptr, FALSE);
    return;
  }
  int rows = DroppedRows(m);
  HDC dc = GetDC(list);
  SelectControlFont(combo, dc);
  for (int i : {old, m.hot}) {
    if (i < m.listTop || i >= m.listTop + rows || i >= m.list.Count()) continue;
    DrawItem(combo, ODT_COMBOBOX, static_cast<UINT>(i), ODA_SELECT, DroppedEntryState(combo, m, i), dc,
             DroppedEntryRect(m, list, i), m.list.entries[static_cast<size_t>(i)].data);
  }
  if (dc != nullptr) ReleaseDC(list, dc);
}

void SetHot(HWND combo, ComboModel& m, int index) {
  if (index == m.hot) return;
  int old = m.hot;
  m.hot = index;
  int rows = DroppedRows(m);
  if (index >= 0 && (index < m.listTop || index >= m.listTop + rows)) {
    ScrollDropped(m, index < m.listTop ? index : index - rows + 1);
    return;
  }
  ShowHotChange(combo, m, old);
}

void DropDown(HWND combo, ComboModel& m) {
  if (IsDropped(m)) return;
  NotifyCommand(combo, CBN_DROPDOWN);
  if (!IsWindow(combo) || IsDropped(m)) return;
  RECT r{};
  GetWindowRect(combo, &r);
  m.hot = m.list.sel;
  // Below the field while the rows fit above the screen's bottom edge;
  // else above it when there is more room there; the rows cut to the room.
  int rows = WantedRows(m);
  int item = std::max(1, m.itemHeight);
  int below = (GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(r.bottom) - 2) / item;
  int above = (static_cast<int>(r.top) - 2) / item;
  bool up = rows > below && above > below;
  rows = std::max(1, std::min(rows, up ? above : below));
  m.droppedRows = rows;
  m.listTop = m.hot >= rows ? m.hot - rows + 1 : 0;
  int height = rows * item + 2;
  DWORD style = WS_POPUP | WS_BORDER | (m.list.Count() > rows ? WS_VSCROLL : 0);
  HWND list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"ComboLBox", u"", style, r.left,
                              up ? r.top - height : r.bottom, r.right - r.left, height, GetAncestor(combo, GA_ROOT),
                              nullptr, nullptr, combo);
  if (list == nullptr) return;
  m.dropped = list;
  SyncDroppedBar(m);
  ShowWindow(list, SW_SHOWNA);
  SetCapture(list);
  InvalidateRect(combo, nullptr, FALSE);
}

// Closes the dropped list; chosen: the highlighted entry becomes the
// selection, as the user chose it.
void CloseUp(HWND combo, ComboModel& m, bool chosen) {
  if (m.dropped == nullptr) return;
  HWND list = m.dropped;
  m.dropped = nullptr;
  m.droppedRows = 0;
  if (GetCapture() == list) ReleaseCapture();
  if (IsWindow(list)) DestroyWindow(list);
  bool choose = chosen && m.hot >= 0 && m.hot < m.list.Count();
  if (choose) {
    m.list.sel = m.hot;
    ShowSelection(combo, m);
  }
  InvalidateRect(combo, nullptr, FALSE);
  NotifyCommand(combo, CBN_CLOSEUP);
  if (!IsWindow(combo)) return;
  if (choose) {
    NotifyCommand(combo, CBN_SELCHANGE);
    if (IsWindow(combo)) NotifyCommand(combo, CBN_SELENDOK);
  } else {
    NotifyCommand(combo, CBN_SELENDCANCEL);
  }
}

// The closed combo box as Windows draws a drop-down list: a sunken edge,
// the field filled with the control's brush (WM_CTLCOLOREDIT, or
// WM_CTLCOLORSTATIC while disabled) and then the selection drawn in it
// (by the owner for an owner-drawn combo, even without a selection),
// highlighted while the combo has the focus and is closed, and the drop
// button with its arrow at the right.
void PaintCombo(HWND hwnd, const ComboModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  SelectControlFont(hwnd, dc);
  RECT client{};
  GetClientRect(hwnd, &client);
  int arrow = GetSystemMetrics(SM_CXVSCROLL);
  RECT field{2, 2, std::max<LONG>(2, client.right - arrow - 2), client.bottom - 2};
  RECT button{field.right, 2, std::max<LONG>(field.right, client.right - 2), client.bottom - 2};
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  bool focusShown = m.focus && !IsDropped(m);
  if (dc != nullptr) {
    FillRect(dc, &client, ControlBrush(hwnd, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                       enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawSunkenEdge(dc, client);
  }
  if (ComboOwnerDraw(hwnd)) {
    UINT state = ODS_COMBOBOXEDIT | WindowItemState(hwnd, false) | (focusShown ? ODS_SELECTED | ODS_FOCUS : 0);
    ULONG_PTR data = m.list.sel >= 0 ? m.list.entries[static_cast<size_t>(m.list.sel)].data : 0;
    DrawItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(m.list.sel), ODA_DRAWENTIRE, state, dc, field, data);
  } else if (dc != nullptr) {
    std::u16string text = m.list.sel >= 0 ? m.list.entries[static_cast<size_t>(m.list.sel)].text : u"";
    DrawEntryText(dc, field, text, focusShown, enabled);
    if (focusShown) DrawFocusRect(dc, &field);
  }
  DrawArrowButton(dc, button, Arrow::kDown, enabled, IsDropped(m));
  EndPaint(hwnd, &ps);
}

void PaintDropped(HWND list, HWND combo, const ComboModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(list, &ps);
  SelectControlFont(combo, dc);
  RECT client{};
  GetClientRect(list, &client);
  HWND parent = GetParent(combo);
  LRESULT brush = 0;
  if (parent != nullptr) {
    brush = SendMessageW(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list));
  }
  if (dc != nullptr) {
    FillRect(dc, &client, brush != 0 ? reinterpret_cast<HBRUSH>(brush) : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  int rows = DroppedRows(m);
  for (int i = m.listTop; i < m.list.Count() && i < m.listTop + rows; ++i) {
    const Entry& e = m.list.entries[static_cast<size_t>(i)];
    RECT r = DroppedEntryRect(m, list, i);
    if (ComboOwnerDraw(combo)) {
      DrawItem(combo, ODT_COMBOBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, DroppedEntryState(combo, m, i), dc, r, e.data);
    } else if (dc != nullptr) {
      DrawEntryText(dc, r, e.text, i == m.hot, true);
    }
  }
  EndPaint(list, &ps);
}

// A selection made by the user with the keyboard while the list is closed.
void ComboUserSelect(HWND hwnd, ComboModel& m, int index) {
  if (index < 0 || index == m.list.sel) return;
  m.list.sel = index;
  ShowSelection(hwnd, m);
  NotifyCommand(hwnd, CBN_SELCHANGE);
}

LRESULT ComboMessage(HWND hwnd, ComboModel& m, UINT message, WPARAM wParam, LPARAM lParam) {
  bool strings = ComboHasStrings(hwnd);
  switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      bool add = message == CB_ADDSTRING;
      int index = m.list.Insert(add ? -1 : static_cast<int>(wParam), strings, add && (StyleOf(hwnd) & CBS_SORT), lParam);
      if (index >= 0 && m.hot >= index) ++m.hot;
      if (index >= 0 && IsDropped(m)) {
        InvalidateRect(m.dropped, nullptr, TRUE);
        SyncDroppedBar(m);
      }
      return index >= 0 ? index : CB_ERR;
    }
    case CB_DELETESTRING: {
      int sel = m.list.sel;
      int left = m.list.Delete(wParam);
      if (left < 0) return CB_ERR;
      if (m.hot >= left) m.hot = left - 1;
      if (sel != m.list.sel) ShowSelection(hwnd, m);
      if (IsDropped(m)) {
        InvalidateRect(m.dropped, nullptr, TRUE);
        ScrollDropped(m, m.listTop);
      }
      return left;
    }
    case CB_RESETCONTENT:
      m.list.entries.clear();
      m.list.sel = m.hot = -1;
      m.listTop = 0;
      ShowSelection(hwnd, m);
      if (IsDropped(m)) {
        InvalidateRect(m.dropped, nullptr, TRUE);
        ScrollDropped(m, m.listTop);
      }
      return CB_OKAY;
    case CB_GETCOUNT:
      return m.list.Count();
    case CB_SETCURSEL: {
      // An index out of range (also -1) clears the selection.
      int index = m.list.Valid(wParam) ? static_cast<int>(wParam) : -1;
      m.list.sel = index;
      if (IsDropped(m)) SetHot(hwnd, m, index);
      ShowSelection(hwnd, m);
      return index >= 0 ? index : CB_ERR;
    }
    case CB_GETCURSEL:
      return m.list.sel;
    case CB_GETLBTEXT:
      return m.list.CopyText(wParam, lParam, strings);
    case CB_GETLBTEXTLEN:
      return m.list.TextLength(wParam, strings);
    case CB_GETITEMDATA:
      if (!m.list.Valid(wParam)) return CB_ERR;
      return static_cast<LRESULT>(m.list.entries[wParam].data);
    case CB_SETITEMDATA:
      if (!m.list.Valid(wParam)) return CB_ERR;
      m.list.entries[wParam].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      return m.list.Find(wParam, lParam, message == CB_FINDSTRINGEXACT, strings);
    case CB_SELECTSTRING: {
      int found = m.list.Find(wParam, lParam, false, strings);
      if (found >= 0) {
        m.list.sel = found;
        ShowSelection(hwnd, m);
      }
      return found;
    }
    case CB_SHOWDROPDOWN:
      if (wParam != 0) {
        DropDown(hwnd, m);
      } else {
        CloseUp(hwnd, m, false);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return IsDropped(m) ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (lParam == 0) return CB_ERR;
      RECT r{};
      GetWindowRect(hwnd, &r);
      r.bottom = r.top + std::max<LONG>(m.droppedHeight, r.bottom - r.top);
      *reinterpret_cast<RECT*>(lParam) = r;
      return TRUE;
    }
    case CB_GETITEMHEIGHT:
      return static_cast<int>(wParam) == -1 ? m.fieldHeight : m.itemHeight;
    case CB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return CB_ERR;
      if (static_cast<int>(wParam) == -1) {
        m.fieldHeight = LOWORD(lParam);
      } else {
        m.itemHeight = LOWORD(lParam);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_SETMINVISIBLE:
      if (static_cast<int>(wParam) <= 0) return FALSE;
      m.minVisible = static_cast<int>(wParam);
      return TRUE;
    case CB_GETMINVISIBLE:
      return m.minVisible;
    case CB_LIMITTEXT:
    case CB_GETEDITSEL:
    case CB_SETEDITSEL:
      return CB_ERR;  // a drop-down list has no edit field
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

LRESULT ListBoxMessage(HWND hwnd, const std::shared_ptr<ListBoxModel>& m, UINT message, WPARAM wParam,
                       LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (ListOwnerDraw(hwnd)) m->itemHeight = MeasureItem(hwnd, ODT_LISTBOX, 0, 0, kEntryHeight);
      return 0;
    case WM_SETFONT: {
      // Entries not drawn by the owner are a line of the font high.
      LRESULT done = DefWindowProcW(hwnd, message, wParam, lParam);
      if (!ListOwnerDraw(hwnd)) m->itemHeight = FontLineHeight(hwnd);
      return done;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      unsigned modal = ModalRuns();
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Gone, a modal window took the input meanwhile (a message of the
      // window that lost the focus, which took the release too), or that
      // window took the focus back (a field whose exit refused what was
      // typed): the press selects nothing.
      if (!IsWindow(hwnd) || ModalRuns() != modal || GetFocus() != hwnd) return 0;
      SetCapture(hwnd);
      int index = EntryAt(hwnd, *m, MousePoint(lParam));
      m->pressedOnEntry = index >= 0;
      if (index >= 0) SelectEntry(hwnd, *m, index);
      if (message == WM_LBUTTONDBLCLK && index >= 0 && (StyleOf(hwnd) & LBS_NOTIFY)) NotifyCommand(hwnd, LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd && (wParam & MK_LBUTTON)) {
        int index = EntryAt(hwnd, *m, MousePoint(lParam));
        if (index >= 0) {
          SelectEntry(hwnd, *m, index);
          m->pressedOnEntry = true;
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() != hwnd) return 0;
      ReleaseCapture();
      if (m->pressedOnEntry && (StyleOf(hwnd) & LBS_NOTIFY)) NotifyCommand(hwnd, LBN_SELCHANGE);
      m->pressedOnEntry = false;
      return 0;
    case WM_KEYDOWN: {
      int target = KeyTarget(wParam, m->list.sel, m->list.Count(), ListRows(hwnd, *m));
      if (target >= 0 && target != m->list.sel) UserSelect(hwnd, *m, target);
      return 0;
    }
    case WM_CHAR: {
      char16_t c = static_cast<char16_t>(wParam);
      if (c > u' ' && ListHasStrings(hwnd)) {
        int found = m->list.FindByChar(c);
        if (found >= 0 && found != m->list.sel) UserSelect(hwnd, *m, found);
      }
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // A multi-column list moves by columns: a line is a column, a page
      // the columns shown whole.
      int step = MultiColumn(hwnd) ? ListRows(hwnd, *m) : 1;
      int page = ListRows(hwnd, *m);
      if (MultiColumn(hwnd)) {
        RECT client{};
        GetClientRect(hwnd, &client);
        page = step * std::max(1, static_cast<int>(client.right) / ColumnWidth(hwnd, *m));
      }
      int thumb = MultiColumn(hwnd) ? HIWORD(wParam) * step : HIWORD(wParam);
      int top = ScrollCodeTarget(LOWORD(wParam), m->top, step, page, m->list.Count(), thumb);
      if (top == INT_MIN) return 0;
      ListMessage(hwnd, *m, LB_SETTOPINDEX, static_cast<WPARAM>(std::clamp(top, 0, std::max(0, m->list.Count() - 1))), 0);
      return 0;
    }
    case WM_SETFOCUS:
      ShowListEntries(hwnd, *m, {m->caret}, ODA_FOCUS);
      NotifyCommand(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      ShowListEntries(hwnd, *m, {m->caret}, ODA_FOCUS);
      NotifyCommand(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_MOUSEWHEEL: {
      // Each notch scrolls three lines (a page when fewer fit), a column
      // of a multi-column list.
      int notches = TakeWheelNotches(&m->wheel, wParam);
      if (notches == 0) return 0;
      int rows = ListRows(hwnd, *m);
      int lines = MultiColumn(hwnd) ? rows : std::min(kWheelLines, rows);
      int top = std::clamp(m->top - notches * lines, 0, std::max(0, m->list.Count() - 1));
      ListMessage(hwnd, *m, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
      return 0;
    }
    case WM_PAINT:
      PaintList(hwnd, *m);
      PaintOwnScrollBar(hwnd);
      return 0;
    default:
      return ListMessage(hwnd, *m, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ListBoxModel> m = ModelOf<ListBoxModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT answer = ListBoxMessage(hwnd, m, message, wParam, lParam);
  // Entries, the top entry or the entries' height may have changed: the
  // bar follows.
  if (MayMoveOwnBar(message)) {
    SyncListBar(hwnd, *m);
  }
  return answer;
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ComboModel> m = ModelOf<ComboModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      // The window is the closed field; its height as made is the height
      // with the list dropped.
      RECT r{};
      GetWindowRect(hwnd, &r);
      m->droppedHeight = r.bottom - r.top;
      if (ComboOwnerDraw(hwnd)) {
        m->fieldHeight = MeasureItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(-1), 0, kEntryHeight);
        m->itemHeight = MeasureItem(hwnd, ODT_COMBOBOX, 0, 0, kEntryHeight);
      }
      SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, m->fieldHeight + 6,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      return 0;
    }
    case WM_SETFONT: {
      // The dropped list's entries not drawn by the owner are a line of
      // the font high.
      LRESULT done = DefWindowProcW(hwnd, message, wParam, lParam);
      if (!ComboOwnerDraw(hwnd)) m->itemHeight = FontLineHeight(hwnd);
      return done;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (IsDropped(*m) ? DLGC_WANTALLKEYS : 0);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      if (IsDropped(*m)) {
        CloseUp(hwnd, *m, false);
      } else {
        DropDown(hwnd, *m);
      }
      return 0;
    case WM_KEYDOWN:
      if (IsDropped(*m)) {
        if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_F4) {
          CloseUp(hwnd, *m, wParam != VK_ESCAPE);
        } else {
          int target = KeyTarget(wParam, m->hot, m->list.Count(), DroppedRows(*m));
          if (target >= 0) SetHot(hwnd, *m, target);
        }
      } else if (wParam == VK_F4 || (wParam == VK_DOWN && (GetKeyState(VK_MENU) & 0x8000))) {
        DropDown(hwnd, *m);
      } else {
        ComboUserSelect(hwnd, *m, KeyTarget(wParam, m->list.sel, m->list.Count(), DroppedRows(*m)));
      }
      return 0;
    case WM_CHAR: {
      char16_t c = static_cast<char16_t>(wParam);
      if (c > u' ' && ComboHasStrings(hwnd) && !IsDropped(*m)) ComboUserSelect(hwnd, *m, m->list.FindByChar(c));
      return 0;
    }
    case WM_SETFOCUS:
      m->focus = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyCommand(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      m->focus = false;
      CloseUp(hwnd, *m, false);
      if (!IsWindow(hwnd)) return 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyCommand(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_DESTROY:
      if (IsDropped(*m)) DestroyWindow(m->dropped);
      m->dropped = nullptr;
      return 0;
    case WM_ENABLE:
      if (wParam == FALSE) CloseUp(hwnd, *m, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintCombo(hwnd, *m);
      return 0;
    default:
      return ComboMessage(hwnd, *m, message, wParam, lParam);
  }
}

LRESULT CALLBACK ComboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return TRUE;
  }
  HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  std::shared_ptr<ComboModel> m = combo != nullptr ? ModelOf<ComboModel>(combo) : nullptr;
  if (m == nullptr || m->dropped != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  RECT client{};
  GetClientRect(hwnd, &client);
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
      POINT pt = MousePoint(lParam);
      if (InRect(client, pt)) {
        int index = m->listTop + pt.y / std::max(1, m->itemHeight);
        if (index < m->list.Count()) SetHot(combo, *m, index);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press on the list's bar scrolls it, the list staying dropped; a
      // press elsewhere outside the list cancels; inside, the release
      // chooses.
      POINT pt = MousePoint(lParam);
      RECT bar{client.right, 0, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
      if (m->list.Count() > DroppedRows(*m) && InRect(bar, pt)) {
        m->barPressed = true;
        TrackOwnScrollBar(hwnd, true, pt);
        m->barPressed = false;
        if (IsDropped(*m) && m->dropped == hwnd && GetCapture() != hwnd) SetCapture(hwnd);
        return 0;
      }
      if (!InRect(client, pt)) CloseUp(combo, *m, false);
      return 0;
    }
    case WM_VSCROLL: {
      int top = ScrollCodeTarget(LOWORD(wParam), m->listTop, 1, DroppedRows(*m), m->list.Count(), HIWORD(wParam));
      if (top != INT_MIN) ScrollDropped(*m, top);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Each notch scrolls three entries (a page when fewer show).
      int notches = TakeWheelNotches(&m->wheel, wParam);
      if (notches != 0) ScrollDropped(*m, m->listTop - notches * std::min(kWheelLines, DroppedRows(*m)));
      return 0;
    }
    case WM_LBUTTONUP: {
      POINT pt = MousePoint(lParam);
      if (InRect(client, pt)) {
        int index = m->listTop + pt.y / std::max(1, m->itemHeight);
        if (index < m->list.Count()) {
          SetHot(combo, *m, index);
          CloseUp(combo, *m, true);
        }
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // The bar's press holds the capture for itself and gives it back.
      if (reinterpret_cast<HWND>(lParam) != hwnd && !m->barPressed) CloseUp(combo, *m, false);
      return 0;
    case WM_PAINT:
      PaintDropped(hwnd, combo, *m);
      PaintOwnScrollBar(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND DroppedListOf(HWND combo) {
  std::shared_ptr<ComboModel> m = ModelOf<ComboModel>(combo);
  return m != nullptr && IsDropped(*m) ? m->dropped : nullptr;
}

bool DroppedEntryCentre(HWND combo, int index, POINT* clientPoint) {
  std::shared_ptr<ComboModel> m = ModelOf<ComboModel>(combo);
  if (m == nullptr || !IsDropped(*m) || index < 0 || index >= m->list.Count()) return false;
  int rows = DroppedRows(*m);
  if (index < m->listTop || index >= m->listTop + rows) ScrollDropped(*m, index < m->listTop ? index : index - rows + 1);
  RECT r = DroppedEntryRect(*m, m->dropped, index);
  *clientPoint = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return true;
}

bool ListEntryCentre(HWND listbox, int index, POINT* clientPoint) {
  std::shared_ptr<ListBoxModel> m = ModelOf<ListBoxModel>(listbox);
  if (m == nullptr || index < 0 || index >= m->list.Count()) return false;
  if (!EntryVisible(listbox, *m, index)) EnsureVisible(listbox, *m, index);
  RECT r = EntryRect(listbox, *m, index);
  *clientPoint = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return true;
}

}  // namespace standin::user

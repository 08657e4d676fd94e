// The tab control, the tree view and the list view.
//
// A click on a tab sends TCN_SELCHANGING (a non-zero answer keeps the old
// tab) and TCN_SELCHANGE; TCM_SETCURSEL never notifies. The tree view
// keeps its items and answers what the driver asks of it. The list view
// (report view, optionally owner-drawn) sends LVN_ITEMCHANGING and
// LVN_ITEMCHANGED for every state change of an item, programmatic ones
// included, and draws each visible row through WM_DRAWITEM when it is
// owner-drawn.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "user_controls.h"

namespace standin::user {
namespace {

// A tab: its text in the control's font with blanks either side and above
// and below, at least kTabMinWidth wide and kTabHeight high.
constexpr int kTabHeight = 20;
constexpr int kTabMinWidth = 40;
constexpr int kTabPaddingX = 6;
constexpr int kTabPaddingY = 3;
// The tabs' row starts this far below the control's top; the selected tab
// stands out of the row by as much on its three sides.
constexpr int kTabRaise = 2;
// The frame round the display area below the tabs.
constexpr int kTabFrame = 4;
// This is the height of the list view's header row; HeaderHeight uses 0 instead under
// LVS_NOCOLUMNHEADER.
constexpr int kHeaderHeight = 20;

// Copies text into a caller's buffer of cch characters, cut to fit.
void CopyOut(const std::u16string& text, LPWSTR buffer, int cch) {
  // Nothing is written for a null buffer or for no room. Otherwise at most cch - 1 characters are
  // copied and then a terminator, so "Hello" in a buffer of 4 becomes "Hel".
  if (buffer == nullptr || cch <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(cch - 1));
  std::memcpy(buffer, text.data(), n * sizeof(char16_t));
  buffer[n] = 0;
}

// A caller's text, or empty for none or the callback marker (-1).
std::u16string TextIn(LPCWSTR text) {
  if (text == nullptr || reinterpret_cast<intptr_t>(text) == -1) return u"";
  return TextOf(text);
}

// A row's or cell's text; a selected one on the selection colour.
void DrawLabel(HDC dc, const RECT& r, const std::u16string& text, bool selected) {
  // The text starts 2 pixels in from the rectangle's left, on one line centred vertically, and
  // DT_NOPREFIX shows an ampersand as itself. An unselected label leaves the background as it is.
  if (selected) FillSysColor(dc, r, COLOR_HIGHLIGHT);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT box{r.left + 2, r.top, r.right, r.bottom};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// ---- Tab control.

struct Tab {
  std::u16string text;
  LPARAM param = 0;
};

struct TabModel : ControlModel {
  std::vector<Tab> tabs;
  // sel and focus are -1 while there is no tab, and every change made here sets focus to the same
  // value as sel.
  int sel = -1;
  int focus = -1;
};

// The tabs' widths and the row's height, measured in the control's font.
struct TabRow {
  std::vector<int> widths;
  int height = kTabHeight;
};

TabRow MeasureTabs(HWND hwnd, const TabModel& m) {
  TabRow row;
  // Measures in a memory DC holding the control's font. The row is at least kTabHeight high: a
  // font 13 pixels high gives 13 + 6 + 1 = 20. Each tab is its text's width plus 12, at least
  // kTabMinWidth, so a 30-pixel text gives 42. Without a DC or a measurement, a tab takes the
  // minimum width.
  HDC dc = CreateCompatibleDC(nullptr);
  auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = dc != nullptr && font != nullptr ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm{};
  if (dc != nullptr && GetTextMetricsW(dc, &tm)) {
    row.height = std::max(kTabHeight, static_cast<int>(tm.tmHeight) + 2 * kTabPaddingY + 1);
  }
  for (const Tab& tab : m.tabs) {
    SIZE extent{};
    if (dc == nullptr || !GetTextExtentPoint32W(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &extent)) {
      extent.cx = 0;
    }
    row.widths.push_back(std::max(kTabMinWidth, static_cast<int>(extent.cx) + 2 * kTabPaddingX));
  }
  // The old font goes back into the DC before the DC is deleted.
  if (old != nullptr) SelectObject(dc, old);
  if (dc != nullptr) DeleteDC(dc);
  return row;
}

RECT TabRectIn(const TabRow& row, int index) {
  // Tabs sit side by side in index order from x = kTabRaise. With widths 54 and 40, tab 1 is {56,
  // 2, 96, 2 + height}. index must be below the number of widths.
  int x = kTabRaise;
  for (int i = 0; i < index; ++i) x += row.widths[static_cast<size_t>(i)];
  return {x, kTabRaise, x + row.widths[static_cast<size_t>(index)], kTabRaise + row.height};
}

// Measures afresh on each call, so a change of font or text shows in the next hit test or
// rectangle asked for.
RECT TabRect(HWND hwnd, const TabModel& m, int index) { return TabRectIn(MeasureTabs(hwnd, m), index); }

bool TabValid(const TabModel& m, WPARAM index) {
  // The index is read as an int, so (WPARAM)-1 is refused rather than taken as a huge position.
  return static_cast<int>(index) >= 0 && static_cast<int>(index) < static_cast<int>(m.tabs.size());
}

// A tab chosen by the user: TCN_SELCHANGING may refuse, TCN_SELCHANGE
// follows the change.
void UserChooseTab(HWND hwnd, TabModel& m, int index) {
  // Choosing the tab that is already selected sends nothing.
  if (index == m.sel) return;
  NMHDR header{};
  // The parent may destroy the control while answering, so nothing is changed once it is gone.
  if (NotifyParent(hwnd, &header, TCN_SELCHANGING) != 0 || !IsWindow(hwnd)) return;
  m.sel = m.focus = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  NMHDR changed{};
  NotifyParent(hwnd, &changed, TCN_SELCHANGE);
}

// Keeps the DC off the visible siblings above the window in the z-order,
// as WS_CLIPSIBLINGS does: the pages of a tab control lie over it as its
// siblings, and painting the tab control must not cover what they drew.
void ExcludeSiblingsAbove(HWND hwnd, HDC dc) {
  // GW_HWNDPREV walks up the z-order, so only siblings drawn over this window are cut out, and
  // hidden ones leave their area paintable.
  for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above != nullptr; above = GetWindow(above, GW_HWNDPREV)) {
    if (!IsWindowVisible(above)) continue;
    RECT r{};
    GetWindowRect(above, &r);  // screen coordinates, made the tab control's client ones
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
}

// One tab's raised sides: light along its left and top, dark down its
// right; its bottom opens onto the display area.
void DrawTabEdges(HDC dc, const RECT& r) {
  // With r = {2, 2, 56, 22}, the light left edge is column 2 and the light top edge is row 2 from
  // x 3 to 54. The shadow is column 54 and the dark edge column 55, both from y 3 down.
  RECT left{r.left, r.top + 1, r.left + 1, r.bottom};
  RECT top{r.left + 1, r.top, r.right - 1, r.top + 1};
  RECT shadow{r.right - 2, r.top + 1, r.right - 1, r.bottom};
  RECT dark{r.right - 1, r.top + 1, r.right, r.bottom};
  FillSysColor(dc, left, COLOR_BTNHIGHLIGHT);
  FillSysColor(dc, top, COLOR_BTNHIGHLIGHT);
  FillSysColor(dc, shadow, COLOR_BTNSHADOW);
  FillSysColor(dc, dark, COLOR_3DDKSHADOW);
}

// The tabs as Windows draws them: the raised display area below the row,
// each tab raised with its text centred in the control's font, the
// selected one standing out of the row over the display area's edge, with
// the focus rectangle while the control has the focus.
void PaintTabs(HWND hwnd, const TabModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  SelectControlFont(hwnd, dc);
  if (dc != nullptr) {
    // The siblings are cut out before the fill, so the background does not cover pages lying over
    // the control.
    ExcludeSiblingsAbove(hwnd, dc);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillSysColor(dc, client, COLOR_BTNFACE);
    TabRow row = MeasureTabs(hwnd, m);
    // The display area begins right under the tab row, at kTabRaise plus the row's height.
    RECT page{client.left, kTabRaise + row.height, client.right, client.bottom};
    DrawRaisedEdge(dc, page);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    for (int i = 0; i < static_cast<int>(m.tabs.size()); ++i) {
      RECT r = TabRectIn(row, i);
      // The selected tab grows by kTabRaise to the left, up and to the right, and by one pixel
      // down over the display area's top edge: {2, 2, 56, 22} becomes {0, 0, 58, 23}.
      if (i == m.sel) r = {r.left - kTabRaise, r.top - kTabRaise, r.right + kTabRaise, r.bottom + 1};
      FillSysColor(dc, r, COLOR_BTNFACE);
      DrawTabEdges(dc, r);
      const std::u16string& text = m.tabs[static_cast<size_t>(i)].text;
      RECT label{r.left + 1, r.top + 1, r.right - 2, r.bottom};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      // Only the selected tab gets the focus rectangle, and only while the control holds the
      // focus.
      if (i == m.sel && GetFocus() == hwnd) {
        RECT focus{label.left + 2, label.top + 2, label.right - 2, label.bottom - 2};
        DrawFocusRect(dc, &focus);
      }
    }
  }
  EndPaint(hwnd, &ps);
}

bool ReadTabItem(const TCITEMW* item, Tab* tab) {
  // Only the fields named in the mask change. A null item fails, which TCM_INSERTITEMW turns into
  // -1.
  if (item == nullptr) return false;
  if (item->mask & TCIF_TEXT) tab->text = TextIn(item->pszText);
  if (item->mask & TCIF_PARAM) tab->param = item->lParam;
  return true;
}

// ---- Tree view.

struct TreeNode {
  uintptr_t parent = 0;  // 0: a top-level item
  std::u16string text;
  LPARAM param = 0;
  UINT state = 0;
  // The ids of the child items, in display order.
  std::vector<uintptr_t> children;
};

struct TreeModel : ControlModel {
  // Holds every live item by id. A child's id also appears in its parent's children, and a
  // top-level item's id in roots.
  std::map<uintptr_t, TreeNode> nodes;
  std::vector<uintptr_t> roots;
  // Ids count up from 0x1000 and are not reused, so a deleted item's handle names no later item
  // and 0 stays free to mean none.
  uintptr_t next = 0x1000;
  // This is 0 while no item is selected.
  uintptr_t selected = 0;
};

// An item's handle is only its id cast to a pointer type.
uintptr_t Id(HTREEITEM item) { return reinterpret_cast<uintptr_t>(item); }
HTREEITEM Handle(uintptr_t id) { return reinterpret_cast<HTREEITEM>(id); }

std::vector<uintptr_t>& SiblingsOf(TreeModel& m, uintptr_t parent) {
  // parent must be 0 or a live id, since operator[] would otherwise add an empty node for it.
  return parent == 0 ? m.roots : m.nodes[parent].children;
}

void DeleteSubtree(TreeModel& m, uintptr_t id) {
  // Removes the item and every descendant from nodes, clearing the selection if the selected item
  // is among them. The item's entry in its parent's list is left for the caller to remove.
  auto it = m.nodes.find(id);
  if (it == m.nodes.end()) return;
  std::vector<uintptr_t> children = it->second.children;
  for (uintptr_t c : children) DeleteSubtree(m, c);
  if (m.selected == id) m.selected = 0;
  m.nodes.erase(id);
}

LRESULT TreeInsert(TreeModel& m, const TVINSERTSTRUCTW* in) {
  // Fails with 0 for a null request or for a parent that is no live item; both TVI_ROOT and null
  // mean top level.
  if (in == nullptr) return 0;
  uintptr_t parent = in->hParent == nullptr || in->hParent == TVI_ROOT ? 0 : Id(in->hParent);
  if (parent != 0 && m.nodes.count(parent) == 0) return 0;
  TreeNode node;
  node.parent = parent;
  const TVITEMW& item = in->item;
  if (item.mask & TVIF_TEXT) node.text = TextIn(item.pszText);
  if (item.mask & TVIF_PARAM) node.param = item.lParam;
  // Only the state bits named by stateMask are kept.
  if (item.mask & TVIF_STATE) node.state = item.state & item.stateMask;
  uintptr_t id = m.next++;
  std::vector<uintptr_t>& siblings = SiblingsOf(m, parent);
  size_t at = siblings.size();
  if (in->hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (in->hInsertAfter == TVI_SORT) {
    at = 0;
    while (at < siblings.size() && m.nodes[siblings[at]].text <= node.text) ++at;
  } else if (in->hInsertAfter != TVI_LAST) {
    auto found = std::find(siblings.begin(), siblings.end(), Id(in->hInsertAfter));
    if (found != siblings.end()) at = static_cast<size_t>(found - siblings.begin()) + 1;
  }
  siblings.insert(siblings.begin() + static_cast<ptrdiff_t>(at), id);
  m.nodes[id] = std::move(node);
  return reinterpret_cast<LRESULT>(Handle(id));
}

LRESULT TreeNext(TreeModel& m, WPARAM flag, HTREEITEM item) {
  uintptr_t id = Id(item);
  // Finds the item's neighbour step places along its own sibling list, or 0 at either end or for
  // an unknown item.
  auto sibling = [&](int step) -> uintptr_t {
    auto it = m.nodes.find(id);
    if (it == m.nodes.end()) return 0;
    std::vector<uintptr_t>& list = SiblingsOf(m, it->second.parent);
    auto at = std::find(list.begin(), list.end(), id);
    ptrdiff_t k = (at - list.begin()) + step;
    return k >= 0 && k < static_cast<ptrdiff_t>(list.size()) ? list[static_cast<size_t>(k)] : 0;
  };
  uintptr_t found = 0;
  switch (flag) {
    case TVGN_ROOT:
      found = m.roots.empty() ? 0 : m.roots.front();
      break;
    case TVGN_NEXT:
      found = sibling(1);
      break;
    case TVGN_PREVIOUS:
      found = sibling(-1);
      break;
    case TVGN_PARENT:
      // A top-level item's parent is 0, which becomes a null handle.
      found = m.nodes.count(id) ? m.nodes[id].parent : 0;
      break;
    case TVGN_CHILD:
      if (item == nullptr || item == TVI_ROOT) {
        found = m.roots.empty() ? 0 : m.roots.front();
      } else if (m.nodes.count(id) && !m.nodes[id].children.empty()) {
        found = m.nodes[id].children.front();
      }
      break;
    case TVGN_CARET:
      found = m.selected;
      break;
    // Flags not handled here give a null handle.
    default:
      break;
  }
  return reinterpret_cast<LRESULT>(Handle(found));
}

void PaintTree(HWND hwnd, TreeModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  SelectControlFont(hwnd, dc);
  if (dc != nullptr) {
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    int y = 0;
    std::vector<std::pair<uintptr_t, int>> stack;
    // Roots and children are pushed in reverse so they pop in order, giving a depth-first listing:
    // each item, then its children, indented 16 pixels per level. Every item is drawn whatever its
    // expansion, and drawing stops at the client's bottom.
    for (auto it = m.roots.rbegin(); it != m.roots.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty() && y < client.bottom) {
      auto [id, depth] = stack.back();
      stack.pop_back();
      const TreeNode& node = m.nodes[id];
      RECT r{depth * 16, y, client.right, y + kEntryHeight};
      DrawLabel(dc, r, node.text, id == m.selected);
      y += kEntryHeight;
      for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back({*it, depth + 1});
    }
  }
  EndPaint(hwnd, &ps);
}

// ---- List view.

struct Column {
  std::u16string text;
  // This width is used when a column is inserted without LVCF_WIDTH.
  int width = 60;
};

struct Row {
  // Index 0 is the item's own text. The list may be shorter than the columns, and missing cells
  // read as empty.
  std::vector<std::u16string> texts;  // per column
  LPARAM param = 0;
  UINT state = 0;
};

struct ListViewModel : ControlModel {
  std::vector<Column> columns;
  std::vector<Row> rows;
  // The index of the first row shown below the header.
  int top = 0;
  // Each row's height; an owner-drawn report view asks its parent for it at creation.
  int rowHeight = kEntryHeight;
  // This is only stored and returned; nothing here draws or behaves by it.
  DWORD exStyle = 0;
  int wheel = 0;  // wheel distance not yet a notch
};

// Lines a notch of the wheel scrolls (the system's default).
constexpr int kWheelLines = 3;

bool RowValid(const ListViewModel& m, WPARAM index) {
  // The index is read as an int, as TabValid does, so (WPARAM)-1 is refused.
  return static_cast<int>(index) >= 0 && static_cast<int>(index) < static_cast<int>(m.rows.size());
}

int HeaderHeight(HWND hwnd) { return (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : kHeaderHeight; }

RECT RowRect(HWND hwnd, const ListViewModel& m, int index) {
  RECT client{};
  GetClientRect(hwnd, &client);
  int width = 0;
  for (const Column& c : m.columns) width += c.width;
  // Rows stack under the header from the first row shown, so rows above it get negative
  // coordinates. A header of 20, row height 16, top 2 and index 5 give y 68 to 84.
  int top = HeaderHeight(hwnd) + (index - m.top) * m.rowHeight;
  // The width is the columns' total or the client width, whichever is larger.
  return {0, top, std::max<LONG>(width, client.right), top + m.rowHeight};
}

int RowsPerPage(HWND hwnd, const ListViewModel& m) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // Counts whole rows only, and at least one. A client 100 high with a 20-pixel header and
  // 16-pixel rows holds 5.
  return std::max(1, (static_cast<int>(client.bottom) - HeaderHeight(hwnd)) / std::max(1, m.rowHeight));
}

void EnsureRowVisible(HWND hwnd, ListViewModel& m, int index) {
  // Scrolls only as far as needed to show the row: with 5 rows per page, top 0 and index 7, top
  // becomes 3. A row already shown leaves top alone, but the control is repainted either way.
  int page = RowsPerPage(hwnd, m);
  if (index < m.top) m.top = index;
  if (index >= m.top + page) m.top = index - page + 1;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The first row shown moved to `top`, never past the last full page.
void ScrollRowsTo(HWND hwnd, ListViewModel& m, int top) {
  int count = static_cast<int>(m.rows.size());
  // With 12 rows and 5 per page, the first row shown stays within 0 to 7; with fewer rows than a
  // page, it stays at 0.
  top = std::clamp(top, 0, std::max(0, count - RowsPerPage(hwnd, m)));
  if (top == m.top) return;
  m.top = top;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The list view's own vertical bar: shown while the rows do not fit
// (never with LVS_NOSCROLL), its position the first row shown.
void SyncListViewBar(HWND hwnd, const ListViewModel& m) {
  bool wanted = (StyleOf(hwnd) & LVS_NOSCROLL) == 0;
  SetOwnScrollBar(hwnd, true, wanted, static_cast<int>(m.rows.size()), RowsPerPage(hwnd, m), m.top, false);
}

// The row a navigation key moves the focus to, or -1 for another key:
// Page Down to the last row shown, then a page further; Page Up alike.
int RowKeyTarget(HWND hwnd, const ListViewModel& m, WPARAM key, int at) {
  int count = static_cast<int>(m.rows.size());
  int page = RowsPerPage(hwnd, m);
  // The last row shown, or the last row when the page is not full.
  int bottom = std::min(count - 1, m.top + page - 1);
  int target = -1;
  switch (key) {
    case VK_UP:
      target = at - 1;
      break;
    case VK_DOWN:
      target = at + 1;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = count - 1;
      break;
    case VK_NEXT:
      // Page Down from top 0 with 5 rows per page goes from row 2 to 4, then from 4 to 8, which is
      // then clamped to the last row.
      target = at < bottom ? bottom : at + std::max(1, page - 1);
      break;
    case VK_PRIOR:
      target = at > m.top ? m.top : at - std::max(1, page - 1);
      break;
    default:
      return -1;
  }
  // The list must not be empty, or the clamp's bounds cross; WM_KEYDOWN returns before calling for
  // an empty list. With no focused row (at = -1), both Up and Down reach row 0.
  return std::clamp(target, 0, count - 1);
}

// One item's state change with its notifications: LVN_ITEMCHANGING (a
// non-zero answer refuses it), then the change, then LVN_ITEMCHANGED.
bool ChangeRowState(HWND hwnd, ListViewModel& m, int index, UINT state) {
  UINT old = m.rows[static_cast<size_t>(index)].state;
  // When the state is unchanged there are no notifications, and the answer is success.
  if (old == state) return true;
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.uNewState = state;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = m.rows[static_cast<size_t>(index)].param;
  if (NotifyParent(hwnd, &nm.hdr, LVN_ITEMCHANGING) != 0) return false;
  // The parent may have removed rows while answering, so the index is checked again before it is
  // written.
  if (!RowValid(m, static_cast<WPARAM>(index))) return false;
  m.rows[static_cast<size_t>(index)].state = state;
  InvalidateRect(hwnd, nullptr, FALSE);
  NMLISTVIEW done = nm;
  // The header is blanked for the second notification, while the item fields stay those of the
  // first.
  done.hdr = NMHDR{};
  NotifyParent(hwnd, &done.hdr, LVN_ITEMCHANGED);
  return true;
}

// Sets the masked state bits of an item; one item only holds the focus,
// and a single-selection list only one selection: the others lose them
// first, each with its own notifications.
bool SetRowState(HWND hwnd, ListViewModel& m, int index, UINT state, UINT mask) {
  // Only the masked bits change: an item holding LVIS_SELECTED, given LVIS_FOCUSED under mask
  // LVIS_FOCUSED, ends up with both.
  UINT wanted = (m.rows[static_cast<size_t>(index)].state & ~mask) | (state & mask);
  UINT taken = 0;
  if (wanted & mask & LVIS_FOCUSED) taken |= LVIS_FOCUSED;
  // taken holds the bits set here that no other item may keep: the focus always, and the selection
  // under LVS_SINGLESEL.
  if ((wanted & mask & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL)) taken |= LVIS_SELECTED;
  if (taken != 0) {
    for (int i = 0; i < static_cast<int>(m.rows.size()); ++i) {
      if (i == index || !(m.rows[static_cast<size_t>(i)].state & taken)) continue;
      ChangeRowState(hwnd, m, i, m.rows[static_cast<size_t>(i)].state & ~taken);
      // Stops with false when the control is destroyed, or when the index passes the end of the
      // rows during another item's notifications.
      if (!IsWindow(hwnd) || !RowValid(m, static_cast<WPARAM>(index))) return false;
    }
  }
  // index must be a valid row on entry, and the callers check it.
  return ChangeRowState(hwnd, m, index, wanted);
}

// A row chosen by the user: every other row loses its selection and the
// row takes the selection and the focus.
void UserChooseRow(HWND hwnd, ListViewModel& m, int index) {
  // Other selections are cleared here so that multi-selection lists lose them too, which
  // SetRowState alone would not do.
  for (int i = 0; i < static_cast<int>(m.rows.size()); ++i) {
    if (i == index || !(m.rows[static_cast<size_t>(i)].state & LVIS_SELECTED)) continue;
    ChangeRowState(hwnd, m, i, m.rows[static_cast<size_t>(i)].state & ~LVIS_SELECTED);
    if (!IsWindow(hwnd) || !RowValid(m, static_cast<WPARAM>(index))) return;
  }
  SetRowState(hwnd, m, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (IsWindow(hwnd) && RowValid(m, static_cast<WPARAM>(index))) EnsureRowVisible(hwnd, m, index);
}

// Gives -1 when no row holds the focus.
int FocusedRow(const ListViewModel& m) {
  for (int i = 0; i < static_cast<int>(m.rows.size()); ++i) {
    if (m.rows[static_cast<size_t>(i)].state & LVIS_FOCUSED) return i;
  }
  return -1;
}

void PaintListView(HWND hwnd, const ListViewModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  SelectControlFont(hwnd, dc);
  RECT client{};
  GetClientRect(hwnd, &client);
  if (dc != nullptr) FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Owner drawing needs both LVS_OWNERDRAWFIXED and report view; otherwise the control draws the
  // cells itself.
  bool owner = (StyleOf(hwnd) & LVS_OWNERDRAWFIXED) && (StyleOf(hwnd) & LVS_TYPEMASK) == LVS_REPORT;
  bool focused = GetFocus() == hwnd;
  if (dc != nullptr && HeaderHeight(hwnd) > 0) {
    int x = 0;
    for (const Column& c : m.columns) {
      // A header item: a raised button face with the column's text.
      RECT r{x, 0, x + c.width, kHeaderHeight};
      FillSysColor(dc, r, COLOR_BTNFACE);
      DrawRaisedEdge(dc, r);
      DrawLabel(dc, r, c.text, false);
      x += c.width;
    }
  }
  int page = RowsPerPage(hwnd, m);
  // Only the rows from the first one shown through one page are drawn.
  for (int i = m.top; i < static_cast<int>(m.rows.size()) && i < m.top + page; ++i) {
    const Row& row = m.rows[static_cast<size_t>(i)];
    RECT r = RowRect(hwnd, m, i);
    if (owner) {
      UINT state = WindowItemState(hwnd, false);
      if (row.state & LVIS_SELECTED) state |= ODS_SELECTED;
      // An owner-drawn row gets ODS_FOCUS only while the control itself has the focus.
      if ((row.state & LVIS_FOCUSED) && focused) state |= ODS_FOCUS;
      DrawItem(hwnd, ODT_LISTVIEW, static_cast<UINT>(i), ODA_DRAWENTIRE, state, dc, r, static_cast<ULONG_PTR>(row.param));
    } else if (dc != nullptr) {
      int x = 0;
      // One cell is drawn per column. With no columns, one cell covers the whole row, so the item
      // text still shows.
      for (size_t c = 0; c < m.columns.size() || c == 0; ++c) {
        int width = c < m.columns.size() ? m.columns[c].width : r.right;
        RECT cell{x, r.top, x + width, r.bottom};
        DrawLabel(dc, cell, c < row.texts.size() ? row.texts[c] : u"", (row.state & LVIS_SELECTED) != 0);
        x += width;
      }
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT ListViewMessage(HWND hwnd, ListViewModel& m, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_INSERTCOLUMNW: {
      const auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
      // A negative index fails with -1, and an index past the end appends.
      if (col == nullptr || static_cast<int>(wParam) < 0) return -1;
      Column c;
      if (col->mask & LVCF_TEXT) c.text = TextIn(col->pszText);
      if (col->mask & LVCF_WIDTH) c.width = col->cx;
      size_t at = std::min(static_cast<size_t>(wParam), m.columns.size());
      m.columns.insert(m.columns.begin() + static_cast<ptrdiff_t>(at), std::move(c));
      for (Row& r : m.rows) {
        // Cells move right only for a column inserted after the first and within a row's texts;
        // inserting at 0 leaves the item text at index 0.
        if (at > 0 && at <= r.texts.size()) r.texts.insert(r.texts.begin() + static_cast<ptrdiff_t>(at), u"");
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(at);
    }
    case LVM_SETCOLUMNWIDTH:
      if (wParam >= m.columns.size()) return FALSE;
      // The low word is read as a signed 16-bit width, so 0xFFFF is stored as -1.
      m.columns[wParam].width = static_cast<int16_t>(LOWORD(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return wParam < m.columns.size() ? m.columns[wParam].width : 0;
    case LVM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      // Only subitem 0 makes an item, and a position past the end appends. Of a given state, only
      // the selected and focused bits are kept.
      if (item == nullptr || item->iItem < 0 || item->iSubItem != 0) return -1;
      Row row;
      row.texts.push_back((item->mask & LVIF_TEXT) ? TextIn(item->pszText) : u"");
      if (item->mask & LVIF_PARAM) row.param = item->lParam;
      if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED);
      int at = std::min(item->iItem, static_cast<int>(m.rows.size()));
      m.rows.insert(m.rows.begin() + at, std::move(row));
      InvalidateRect(hwnd, nullptr, TRUE);
      NMLISTVIEW nm{};
      nm.iItem = at;
      nm.lParam = m.rows[static_cast<size_t>(at)].param;
      // The parent hears of the item only after it is in place, with its final position.
      NotifyParent(hwnd, &nm.hdr, LVN_INSERTITEM);
      return at;
    }
    case LVM_DELETEITEM: {
      if (!RowValid(m, wParam)) return FALSE;
      NMLISTVIEW nm{};
      nm.iItem = static_cast<int>(wParam);
      nm.lParam = m.rows[wParam].param;
      // LVN_DELETEITEM goes out while the row still exists; the parent may change the rows
      // meanwhile, hence the second check.
      NotifyParent(hwnd, &nm.hdr, LVN_DELETEITEM);
      if (!RowValid(m, wParam)) return FALSE;
      m.rows.erase(m.rows.begin() + static_cast<ptrdiff_t>(wParam));
      // Keeps the first row shown no later than the last row.
      m.top = std::min(m.top, std::max(0, static_cast<int>(m.rows.size()) - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_DELETEALLITEMS: {
      NMLISTVIEW all{};
      all.iItem = -1;
      // A parent that answers TRUE wants no LVN_DELETEITEM for each item.
      bool each = NotifyParent(hwnd, &all.hdr, LVN_DELETEALLITEMS) == 0;
      // The rows leave the model before any LVN_DELETEITEM, so a parent that asks during those
      // notifications sees an empty list. The notifications stop if the control is destroyed.
      std::vector<Row> rows = std::move(m.rows);
      m.rows.clear();
      m.top = 0;
      if (each) {
        for (size_t i = 0; i < rows.size() && IsWindow(hwnd); ++i) {
          NMLISTVIEW nm{};
          nm.iItem = static_cast<int>(i);
          nm.lParam = rows[i].param;
          NotifyParent(hwnd, &nm.hdr, LVN_DELETEITEM);
        }
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(m.rows.size());
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (item == nullptr) return FALSE;
      // Index -1 applies the masked bits to every row, each with its own notifications, but does
      // not make the focus or single selection exclusive.
      if (static_cast<int>(wParam) == -1) {
        for (int i = 0; i < static_cast<int>(m.rows.size()); ++i) {
          if (!IsWindow(hwnd)) break;
          ChangeRowState(hwnd, m, i, (m.rows[static_cast<size_t>(i)].state & ~item->stateMask) |
                                         (item->state & item->stateMask));
        }
        return TRUE;
      }
      if (!RowValid(m, wParam)) return FALSE;
      return SetRowState(hwnd, m, static_cast<int>(wParam), item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
      // lParam is the mask of the state bits asked for.
      return RowValid(m, wParam) ? static_cast<LRESULT>(m.rows[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETITEMW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (item == nullptr || !RowValid(m, static_cast<WPARAM>(item->iItem)) || item->iSubItem < 0) return FALSE;
      const Row& row = m.rows[static_cast<size_t>(item->iItem)];
      if (item->mask & LVIF_TEXT) {
        size_t sub = static_cast<size_t>(item->iSubItem);
        // A subitem beyond the row's texts reads as empty.
        CopyOut(sub < row.texts.size() ? row.texts[sub] : u"", item->pszText, item->cchTextMax);
      }
      if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
      if (item->mask & LVIF_PARAM) item->lParam = row.param;
      return TRUE;
    }
    case LVM_SETITEMW: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (item == nullptr || !RowValid(m, static_cast<WPARAM>(item->iItem)) || item->iSubItem < 0) return FALSE;
      Row& row = m.rows[static_cast<size_t>(item->iItem)];
      if (item->mask & LVIF_TEXT) {
        size_t sub = static_cast<size_t>(item->iSubItem);
        if (row.texts.size() <= sub) row.texts.resize(sub + 1);
        row.texts[sub] = TextIn(item->pszText);
      }
      // lParam belongs to the item, so only a request for subitem 0 sets it.
      if ((item->mask & LVIF_PARAM) && item->iSubItem == 0) row.param = item->lParam;
      InvalidateRect(hwnd, nullptr, FALSE);
      // A state change is made last, after the text and lParam, and its outcome becomes the
      // answer.
      if (item->mask & LVIF_STATE) return SetRowState(hwnd, m, item->iItem, item->state, item->stateMask) ? TRUE : FALSE;
      return TRUE;
    }
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (item == nullptr || !RowValid(m, wParam) || item->iSubItem < 0) return 0;
      const Row& row = m.rows[wParam];
      size_t sub = static_cast<size_t>(item->iSubItem);
      std::u16string text = sub < row.texts.size() ? row.texts[sub] : u"";
      CopyOut(text, item->pszText, item->cchTextMax);
      // Answers the number of characters copied: "Hello" into a buffer of 4 gives 3, and no buffer
      // gives 0.
      return item->pszText != nullptr && item->cchTextMax > 0
                 ? static_cast<LRESULT>(std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1)))
                 : 0;
    }
    case LVM_SETITEMTEXTW: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (item == nullptr || !RowValid(m, wParam) || item->iSubItem < 0) return FALSE;
      Row& row = m.rows[wParam];
      size_t sub = static_cast<size_t>(item->iSubItem);
      if (row.texts.size() <= sub) row.texts.resize(sub + 1);
      row.texts[sub] = TextIn(item->pszText);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case LVM_GETNEXTITEM: {
      UINT flags = LOWORD(lParam);
      // Searches forward from the row after wParam, so -1 starts at row 0. There is no wrap, and
      // flags without LVNI_SELECTED or LVNI_FOCUSED match the next row.
      for (int i = static_cast<int>(wParam) + 1; i < static_cast<int>(m.rows.size()); ++i) {
        UINT state = m.rows[static_cast<size_t>(i)].state;
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
        return i;
      }
      return -1;
    }
    case LVM_GETITEMRECT:
      if (!RowValid(m, wParam) || lParam == 0) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = RowRect(hwnd, m, static_cast<int>(wParam));
      return TRUE;
    case LVM_ENSUREVISIBLE:
      if (!RowValid(m, wParam)) return FALSE;
      EnsureRowVisible(hwnd, m, static_cast<int>(wParam));
      return TRUE;
    case LVM_GETTOPINDEX:
      return m.top;
    case LVM_GETCOUNTPERPAGE:
      return RowsPerPage(hwnd, m);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = m.exStyle;
      // A zero mask means all bits, and the old style is the answer.
      DWORD mask = wParam != 0 ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      m.exStyle = (m.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return m.exStyle;
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<TabModel> m = ModelOf<TabModel>(hwnd);
  // A window without a model is handled as a plain window.
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
      POINT pt = MousePoint(lParam);
      for (int i = 0; i < static_cast<int>(m->tabs.size()); ++i) {
        // The hit test uses each tab's rectangle as it is before the selected one is raised.
        if (!InRect(TabRect(hwnd, *m, i), pt)) continue;
        // Focus comes first, and since a focus change may destroy the control, that is checked
        // before the choice. A click on the selected tab only takes the focus.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (IsWindow(hwnd)) UserChooseTab(hwnd, *m, i);
        break;
      }
      return 0;
    }
    case WM_KEYDOWN: {
      int count = static_cast<int>(m->tabs.size());
      if (count == 0) return 0;
      // The arrow keys move one tab, stopping at either end, with the same notifications as a
      // click.
      if (wParam == VK_LEFT && m->sel > 0) UserChooseTab(hwnd, *m, m->sel - 1);
      if (wParam == VK_RIGHT && m->sel + 1 < count) UserChooseTab(hwnd, *m, m->sel + 1);
      return 0;
    }
    case TCM_INSERTITEMW: {
      Tab tab;
      if (static_cast<int>(wParam) < 0 || !ReadTabItem(reinterpret_cast<const TCITEMW*>(lParam), &tab)) return -1;
      int at = std::min(static_cast<int>(wParam), static_cast<int>(m->tabs.size()));
      m->tabs.insert(m->tabs.begin() + at, std::move(tab));
      // The first tab becomes the selection; later ones keep it on its tab.
      if (m->sel < 0) {
        m->sel = m->focus = 0;
      } else if (m->sel >= at) {
        ++m->sel;
        m->focus = m->sel;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case TCM_SETITEMW:
      if (!TabValid(*m, wParam)) return FALSE;
      ReadTabItem(reinterpret_cast<const TCITEMW*>(lParam), &m->tabs[wParam]);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (!TabValid(*m, wParam) || item == nullptr) return FALSE;
      if (item->mask & TCIF_TEXT) CopyOut(m->tabs[wParam].text, item->pszText, item->cchTextMax);
      if (item->mask & TCIF_PARAM) item->lParam = m->tabs[wParam].param;
      return TRUE;
    }
    case TCM_DELETEITEM: {
      if (!TabValid(*m, wParam)) return FALSE;
      int i = static_cast<int>(wParam);
      m->tabs.erase(m->tabs.begin() + i);
      // Removing the selected tab leaves none selected, and removing one before it moves the index
      // back by one.
      if (m->sel == i) {
        m->sel = -1;
      } else if (m->sel > i) {
        --m->sel;
      }
      m->focus = m->sel;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      m->tabs.clear();
      m->sel = m->focus = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(m->tabs.size());
    case TCM_GETCURSEL:
      return m->sel;
    case TCM_SETCURSEL: {
      // Sets the selection without notifying, and answers the previous selection, or -1 for an
      // invalid index.
      if (!TabValid(*m, wParam)) return -1;
      int old = m->sel;
      m->sel = m->focus = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return m->focus;
    case TCM_SETCURFOCUS:
      // This goes through UserChooseTab, so it notifies and the parent may refuse it.
      if (TabValid(*m, wParam)) UserChooseTab(hwnd, *m, static_cast<int>(wParam));
      return 0;
    case TCM_GETITEMRECT:
      if (!TabValid(*m, wParam) || lParam == 0) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = TabRect(hwnd, *m, static_cast<int>(wParam));
      return TRUE;
    case TCM_ADJUSTRECT: {
      // The display area is the window less the tab row (its height in
      // the control's font) and the frame.
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r == nullptr) return 0;
      // A non-zero wParam turns a display area into the window rectangle, and zero does the
      // reverse. With a 20-pixel row, {0, 0, 200, 150} shrinks to {4, 26, 196, 146}.
      int grow = wParam != 0 ? 1 : -1;
      int row = kTabRaise + MeasureTabs(hwnd, *m).height;
      r->left -= grow * kTabFrame;
      r->right += grow * kTabFrame;
      r->top -= grow * (row + kTabFrame);
      r->bottom += grow * kTabFrame;
      return 0;
    }
    case WM_PAINT:
      PaintTabs(hwnd, *m);
      return 0;
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<TreeModel> m = ModelOf<TreeModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TVM_INSERTITEMW: {
      LRESULT item = TreeInsert(*m, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
      if (item != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return item;
    }
    case TVM_DELETEITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lParam);
      // A null or TVI_ROOT item clears the whole tree.
      if (item == nullptr || item == TVI_ROOT) {
        m->nodes.clear();
        m->roots.clear();
        m->selected = 0;
      } else {
        auto it = m->nodes.find(Id(item));
        if (it == m->nodes.end()) return FALSE;
        std::vector<uintptr_t>& siblings = SiblingsOf(*m, it->second.parent);
        // The item leaves its parent's list before its subtree is removed.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), Id(item)), siblings.end());
        DeleteSubtree(*m, Id(item));
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TVM_GETCOUNT:
      // Counts every item at every level.
      return static_cast<LRESULT>(m->nodes.size());
    case TVM_GETNEXTITEM:
      return TreeNext(*m, wParam, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SELECTITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lParam);
      // A null item clears the selection. The change notifies no one, and wParam is not read.
      if (item != nullptr && m->nodes.count(Id(item)) == 0) return FALSE;
      m->selected = Id(item);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case TVM_EXPAND:
      // Changes nothing; the answer only tells whether the item exists.
      return m->nodes.count(Id(reinterpret_cast<HTREEITEM>(lParam))) != 0 ? TRUE : FALSE;
    case TVM_GETITEMW: {
      auto* item = reinterpret_cast<TVITEMW*>(lParam);
      if (item == nullptr) return FALSE;
      auto it = m->nodes.find(Id(item->hItem));
      if (it == m->nodes.end()) return FALSE;
      if (item->mask & TVIF_TEXT) CopyOut(it->second.text, item->pszText, item->cchTextMax);
      if (item->mask & TVIF_PARAM) item->lParam = it->second.param;
      if (item->mask & TVIF_STATE) item->state = it->second.state & item->stateMask;
      // cChildren is 1 for any number of children and 0 for none.
      if (item->mask & TVIF_CHILDREN) item->cChildren = it->second.children.empty() ? 0 : 1;
      return TRUE;
    }
    case WM_PAINT:
      PaintTree(hwnd, *m);
      return 0;
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

namespace {

LRESULT ListViewHandle(HWND hwnd, const std::shared_ptr<ListViewModel>& m, UINT message, WPARAM wParam,
                       LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if ((StyleOf(hwnd) & LVS_OWNERDRAWFIXED) && (StyleOf(hwnd) & LVS_TYPEMASK) == LVS_REPORT) {
        // The row height is asked of the parent once, at creation; otherwise it stays
        // kEntryHeight.
        m->rowHeight = MeasureItem(hwnd, ODT_LISTVIEW, 0, 0, kEntryHeight);
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Focus comes first; if the control is destroyed meanwhile, nothing else happens.
      if (!IsWindow(hwnd)) return 0;
      POINT pt = MousePoint(lParam);
      if (pt.y < HeaderHeight(hwnd)) return 0;
      // Finds the row under the point: header 20, row height 16, top 3 and y 60 give 3 + 40 / 16 =
      // 5. A double click acts as a click, and a point below the last row chooses nothing.
      int index = m->top + (pt.y - HeaderHeight(hwnd)) / std::max(1, m->rowHeight);
      if (RowValid(*m, static_cast<WPARAM>(index))) UserChooseRow(hwnd, *m, index);
      return 0;
    }
    case WM_KEYDOWN: {
      if (m->rows.empty()) return 0;
      // Keys move from the focused row; keys other than navigation give -1 and are ignored.
      int target = RowKeyTarget(hwnd, *m, wParam, FocusedRow(*m));
      if (target >= 0) UserChooseRow(hwnd, *m, target);
      return 0;
    }
    case WM_VSCROLL: {
      int page = RowsPerPage(hwnd, *m);
      int top = ScrollCodeTarget(LOWORD(wParam), m->top, 1, page, static_cast<int>(m->rows.size()), HIWORD(wParam));
      // INT_MIN from ScrollCodeTarget means the code moves nothing.
      if (top == INT_MIN) return 0;
      ScrollRowsTo(hwnd, *m, top);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Each notch scrolls three rows (a page when fewer fit).
      int notches = TakeWheelNotches(&m->wheel, wParam);
      // A positive notch count moves the first row shown up, and each notch moves it by at most a
      // page.
      if (notches != 0) ScrollRowsTo(hwnd, *m, m->top - notches * std::min(kWheelLines, RowsPerPage(hwnd, *m)));
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The control is repainted so that owner-drawn rows show or drop ODS_FOCUS as the control's
      // focus changes.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      PaintListView(hwnd, *m);
      // The bar is painted after the rows, so it lies over them.
      PaintOwnScrollBar(hwnd);
      return 0;
    default:
      return ListViewMessage(hwnd, *m, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ListViewModel> m = ModelOf<ListViewModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT answer = ListViewHandle(hwnd, m, message, wParam, lParam);
  // Rows or the first row shown may have changed: the bar follows.
  if (MayMoveOwnBar(message)) {
    SyncListViewBar(hwnd, *m);
  }
  return answer;
}

bool ListViewRowCentre(HWND listView, int index, POINT* clientPoint) {
  std::shared_ptr<ListViewModel> m = ModelOf<ListViewModel>(listView);
  if (m == nullptr || !RowValid(*m, static_cast<WPARAM>(index))) return false;
  // A row outside the page is scrolled into view first, so the point lies on a shown row.
  if (index < m->top || index >= m->top + RowsPerPage(listView, *m)) EnsureRowVisible(listView, *m, index);
  RECT r = RowRect(listView, *m, index);
  RECT client{};
  GetClientRect(listView, &client);
  *clientPoint = {std::min<LONG>((r.left + r.right) / 2, client.right / 2), (r.top + r.bottom) / 2};
  return true;
}

}  // namespace standin::user

// The tab control and the settings tree:
// - Tabs: a hand-made page block of three pages gives three tabs with their
//   texts; page 0 shows at once; selecting tab 2 (TCN_SELCHANGE) hides the
//   controls of tabs 1 and 3 and shows those of tab 2, and controls on no
//   page keep their state; no selection shows none; a tab control without
//   a page block changes nothing.
// - Tree: each dialog record of the sample context is a top-level entry
//   with its symbol, each control a child with its name and value after a
//   full-width colon, or "none" when its name key has no name.
#include "ui64/sheet/tab_tree_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "items/name_tables.h"
#include "outside/resource_strings.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/control_types.h"
#include "win/commctrl.h"
#include "win/windows.h"

namespace tab_tree_controls_test {

// The page block in its stored form: kind, page count and a pointer to the
// rows; each row a string id, a count and a pointer to the ids.
struct alignas(8) PageRow {
  uint16_t stringId;
  int16_t count;
  uint32_t pad;
  const uint16_t* ids;
};
struct alignas(8) PageBlock {
  uint16_t kind;
  int16_t count;
  uint32_t pad;
  const PageRow* rows;
};
static_assert(sizeof(PageRow) == 16 && sizeof(PageBlock) == 16);

constexpr uint16_t kPage1[] = {11, 12};
constexpr uint16_t kPage2[] = {21};
constexpr uint16_t kPage3[] = {31, 32};
constexpr uint16_t kTexts[] = {31001, 31006, 31008};  // texts of the UI module
const PageRow kRows[] = {{kTexts[0], 2, 0, kPage1}, {kTexts[1], 1, 0, kPage2}, {kTexts[2], 2, 0, kPage3}};
const PageBlock kBlock = {kExtraBlockTabPages, 3, 0, kRows};

class TabTreeControls : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    dialog_.dialogId = 1005;
    dialog_.window = Frame();
  }
  HWND Child(uint16_t id, bool visible = true) {
    return CreateWindowExW(0, u"Static", u"", WS_CHILD | (visible ? WS_VISIBLE : 0), 0, 0, 10, 10, Frame(),
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  }
  // The child's own visible style (the frame itself is never shown).
  bool Shown(uint16_t id) {
    return (GetWindowLongPtrW(GetDlgItem(Frame(), id), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  ControlRecord MakeTab(const void* block) {
    ControlRecord tab;
    tab.controlId = 100;
    tab.controlType = 104;
    tab.extra = const_cast<void*>(block);
    tab.window = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, Frame(),
                                 reinterpret_cast<HMENU>(100), nullptr, nullptr);
    EXPECT_NE(tab.window, nullptr);
    return tab;
  }
  std::u16string TabText(HWND tab, int index) {
    WCHAR text[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
  }

  DialogRecord dialog_ = {};
};

TEST_F(TabTreeControls, SelectingATabShowsOnlyItsControls) {
  for (uint16_t id : {11, 12, 21, 31, 32, 98}) Child(id);
  Child(99, false);  // on no page and hidden
  ControlRecord tab = MakeTab(&kBlock);
  EXPECT_EQ(FillTabItem(context_, &dialog_, &tab), 0);
  ASSERT_EQ(SendMessageW(tab.window, TCM_GETITEMCOUNT, 0, 0), 3);
  for (int i = 0; i < 3; ++i) {
    WCHAR expected[64] = {};
    LoadResString(context_, kTexts[i], expected, 64, 1);
    EXPECT_EQ(TabText(tab.window, i), std::u16string(expected)) << i;
  }
  EXPECT_TRUE(Shown(11) && Shown(12));
  EXPECT_FALSE(Shown(21) || Shown(31) || Shown(32));

  SendMessageW(tab.window, TCM_SETCURSEL, 1, 0);
  NMHDR header = {tab.window, 100, TCN_SELCHANGE};
  EXPECT_EQ(HandleTabMessage(context_, &dialog_, &tab, WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&header)), 0);
  EXPECT_TRUE(Shown(21));
  EXPECT_FALSE(Shown(11) || Shown(12) || Shown(31) || Shown(32));
  EXPECT_TRUE(Shown(98));
  EXPECT_FALSE(Shown(99));

  EXPECT_EQ(ShowTabPage(&dialog_, &tab, -1), 0);
  for (uint16_t id : {11, 12, 21, 31, 32}) EXPECT_FALSE(Shown(id)) << id;
  EXPECT_EQ(ShowTabPage(&dialog_, &tab, 2), 2);
  EXPECT_TRUE(Shown(31) && Shown(32));
}

TEST_F(TabTreeControls, TabControlWithoutPageBlockChangesNothing) {
  Child(11);
  const uint16_t otherKind[8] = {kExtraBlockScrollSteps, 1, 10, 0};
  ControlRecord tab = MakeTab(otherKind);
  EXPECT_EQ(FillTabItem(context_, &dialog_, &tab), 0);
  EXPECT_EQ(SendMessageW(tab.window, TCM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(ShowTabPage(&dialog_, &tab, -1), 0);
  EXPECT_TRUE(Shown(11));
}

// The text of a tree entry.
std::u16string EntryText(HWND tree, HTREEITEM entry) {
  WCHAR text[300] = {};
  TVITEMW item = {};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = entry;
  item.pszText = text;
  item.cchTextMax = 300;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}

HTREEITEM Next(HWND tree, UINT code, HTREEITEM from) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
}

std::u16string Wide(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

TEST_F(TabTreeControls, TreeListsEveryDialogAndControl) {
  DialogTable* dialogs = context_->dialogs;
  ASSERT_NE(dialogs, nullptr);
  ASSERT_GT(dialogs->count, 1);
  // A control whose name key has no name.
  ControlRecord& first = dialogs->rows[0].controls[0];
  uint16_t keptKey = first.nameKey;
  first.nameKey = 0xFFF0;
  ASSERT_EQ(FindItemNameByKey(first.nameKey), nullptr);

  ControlRecord tree;
  tree.controlType = 105;
  tree.window = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, Frame(), nullptr,
                                nullptr, nullptr);
  // A second fill starts afresh.
  FillTreeItem(context_, &dialog_, &tree);
  EXPECT_EQ(FillTreeItem(context_, &dialog_, &tree), 0);

  HTREEITEM top = Next(tree.window, TVGN_ROOT, nullptr);
  for (uint16_t d = 0; d < dialogs->count; ++d) {
    const DialogRecord& record = dialogs->rows[d];
    ASSERT_NE(top, nullptr) << d;
    EXPECT_EQ(EntryText(tree.window, top), Wide(record.symbol)) << d;
    HTREEITEM child = Next(tree.window, TVGN_CHILD, top);
    for (int i = 0; i < record.controlCount; ++i) {
      const ControlRecord& control = record.controls[i];
      ASSERT_NE(child, nullptr) << record.symbol << " " << i;
      const ItemNameEntry* name = FindItemNameByKey(control.nameKey);
      std::u16string expected = u"none";
      if (name != nullptr) {
        std::string value = std::to_string(static_cast<int>(GetCurrentControlValue(context_, &control)));
        expected = Wide(name->symbol) + u"\uFF1A" + Wide(value.c_str());
      }
      EXPECT_EQ(EntryText(tree.window, child), expected) << record.symbol << " " << i;
      child = Next(tree.window, TVGN_NEXT, child);
    }
    EXPECT_EQ(child, nullptr) << record.symbol;
    top = Next(tree.window, TVGN_NEXT, top);
  }
  EXPECT_EQ(top, nullptr);
  EXPECT_EQ(EntryText(tree.window, Next(tree.window, TVGN_CHILD, Next(tree.window, TVGN_ROOT, nullptr))), u"none");
  EXPECT_EQ(HandleTreeMessage(context_, &dialog_, &tree, WM_LBUTTONDOWN, 0, 0), 0);
  first.nameKey = keptKey;
}

}  // namespace tab_tree_controls_test

// The sample's utility page (dialog 1045), whose tools stand on the three
// pages of a tab control:
// - Rows: the generated dialog rows hold the blocks the handlers read: the
//   tab control's three pages with their texts and controls, the repeat
//   buttons' links (+10 and -10 on both scale fields), the caption button's
//   two texts and the step bar's steps and track picture; every page and
//   link names a control of the dialog.
// - Tabs and tree on the engine: the page opens on the first tab (its
//   controls shown, the others' hidden, the status button on no page kept);
//   choosing the third tab shows only the tree, which lists every dialog.
// - Buttons and labels on the engine: a repeat step moves both scale fields
//   by ten and stops at their range; the caption button shows its two texts;
//   the resolution label shows "<n> dpi" with the item's value; a click on
//   the log-code check box changes its item; the orientation's icon item
//   shows another icon for each orientation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/items.h"
#include "items/name_tables.h"
#include "outside/resource_strings.h"
#include "standin/display.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/button_controls.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/picture_items.h"
#include "ui64/sheet/scroll_controls.h"
#include "ui64/sheet/tab_tree_controls.h"
#include "win/commctrl.h"
#include "win/windows.h"

namespace utility_page_test {

constexpr uint16_t kUtilityPage = 1045;
constexpr uint16_t kTab = 3401;
constexpr uint16_t kScaleH = 3402;
constexpr uint16_t kStepBar = 3403;
constexpr uint16_t kScaleV = 3404;
constexpr uint16_t kLarger = 3405;
constexpr uint16_t kSmaller = 3406;
constexpr uint16_t kLogCodeCheck = 3407;
constexpr uint16_t kCaption = 3408;
constexpr uint16_t kQualityLabel = 3409;
constexpr uint16_t kOrientationIcon = 3410;
constexpr uint16_t kTree = 3411;
constexpr uint16_t kStatusButton = 2801;
constexpr uint16_t kItemScaleType = 87;
constexpr uint16_t kScaleZoom = 62;  // option code of XDMSCALE_ZOOM
constexpr uint16_t kScalePaper = 61;  // option code of XDMSCALE_PAPER
constexpr uint16_t kItemScaleOn = 55;  // xdmFuncSelectScale
constexpr uint16_t kItemScaleH = 89;
constexpr uint16_t kItemScaleV = 90;
constexpr uint16_t kItemPrintQuality = 14;
constexpr uint16_t kItemLogCodeUse = 10002;
constexpr uint16_t kItemOrientation = 7;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

ControlRecord* StaticControl(const DialogRecord& dialog, uint16_t id) {
  for (int i = 0; i < dialog.controlCount; ++i) {
    if (dialog.controls[i].controlId == id) return &dialog.controls[i];
  }
  return nullptr;
}

const DialogRecord* StaticDialog(uint16_t id) {
  const DialogTemplateTable* table = GetDialogTemplateTable();
  for (uint16_t i = 0; i < table->count; ++i) {
    if (table->rows[i].dialogId == id) return &table->rows[i];
  }
  return nullptr;
}

TEST(UtilityPageRows, GeneratedBlocksReadAsTheirHandlersExpect) {
  const DialogRecord* dialog = StaticDialog(kUtilityPage);
  ASSERT_NE(dialog, nullptr);

  struct PageCase {
    uint16_t text;
    std::vector<uint16_t> ids;
  } pages[] = {{32000, {kScaleH, kStepBar, kScaleV, kLarger, kSmaller}},
               {32001, {kLogCodeCheck, kCaption, kQualityLabel, 3410}},
               {32002, {kTree}}};
  const ControlRecord* tab = StaticControl(*dialog, kTab);
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(GetTabPageCount(tab), 3);
  for (int p = 0; p < 3; ++p) {
    TabPage page;
    ASSERT_EQ(ReadTabPage(tab, p, &page), 1);
    EXPECT_EQ(page.stringId, pages[p].text) << p;
    ASSERT_EQ(page.count, static_cast<int16_t>(pages[p].ids.size())) << p;
    EXPECT_EQ(std::vector<uint16_t>(page.ids, page.ids + page.count), pages[p].ids) << p;
  }
  TabPage none;
  EXPECT_EQ(ReadTabPage(tab, 3, &none), 0);

  struct LinkCase {
    uint16_t button;
    int16_t step;
  } links[] = {{kLarger, 10}, {kSmaller, -10}};
  for (const LinkCase& c : links) {
    const ControlRecord* button = StaticControl(*dialog, c.button);
    ASSERT_NE(button, nullptr);
    const void* stored = GetItemExtraBlock(button, kExtraBlockLinkedItems);
    ASSERT_NE(stored, nullptr) << c.button;
    LinkedItemsBlock block;
    std::memcpy(&block, stored, sizeof block);
    ASSERT_EQ(block.rowCount, 2);
    EXPECT_EQ(block.rows[0].controlId, kScaleH);
    EXPECT_EQ(block.rows[1].controlId, kScaleV);
    EXPECT_EQ(block.rows[0].increment, c.step);
    EXPECT_EQ(block.rows[1].increment, c.step);
  }

  CaptionTextsBlock texts;
  ASSERT_EQ(ReadCaptionTextsBlock(StaticControl(*dialog, kCaption), &texts), 1);
  EXPECT_EQ(texts.firstText, 32006);
  EXPECT_EQ(texts.secondText, 32007);
  EXPECT_EQ(texts.lineFlag, 1u);

  ScrollStepBlock steps;
  ASSERT_EQ(ReadScrollStepBlock(StaticControl(*dialog, kStepBar), &steps), 1);
  EXPECT_EQ(steps.lineStep, 1);
  EXPECT_EQ(steps.pageStep, 10);
  EXPECT_EQ(steps.trackPicture, 7955);
}

class UtilityPage : public dialogengine::DialogEngineTest {
 protected:
  HWND Open() {
    HWND page = OpenPage(kUtilityPage);
    RunPosted(page);
    return page;
  }
  static bool Shown(HWND page, uint16_t id) {
    return (GetWindowLongPtrW(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  std::u16string Text(uint16_t id) {
    WCHAR text[256] = {};
    LoadResString(context_, id, text, 256, 1);
    return text;
  }
  static std::u16string WindowText(HWND window) {
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
  }
};

TEST_F(UtilityPage, TabsShowOnePageAtATimeAndTheTreeListsEveryDialog) {
  // The scale fields show while the pages are scaled.
  SetItemValue(context_, kItemScaleOn, 1);
  SetOptionById(context_, kItemScaleType, kScaleZoom);
  HWND page = Open();
  HWND tab = GetDlgItem(page, kTab);
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  for (int i = 0; i < 3; ++i) {
    WCHAR text[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(text), Text(static_cast<uint16_t>(32000 + i))) << i;
  }
  for (uint16_t id : {kScaleH, kStepBar, kScaleV, kLarger, kSmaller}) EXPECT_TRUE(Shown(page, id)) << id;
  for (uint16_t id : {kLogCodeCheck, kCaption, kQualityLabel, kTree}) EXPECT_FALSE(Shown(page, id)) << id;
  EXPECT_TRUE(Shown(page, kStatusButton));

  SendMessageW(tab, TCM_SETCURSEL, 2, 0);
  NMHDR header = {tab, kTab, TCN_SELCHANGE};
  SendMessageW(page, WM_NOTIFY, kTab, reinterpret_cast<LPARAM>(&header));
  // A refresh of the page keeps to the selected tab, for controls with a
  // description node and without (the caption button, the tree).
  for (int refresh = 0; refresh < 2; ++refresh) {
    EXPECT_TRUE(Shown(page, kTree)) << refresh;
    for (uint16_t id : {kScaleH, kStepBar, kLogCodeCheck, kCaption, kLarger}) {
      EXPECT_FALSE(Shown(page, id)) << id << " " << refresh;
    }
    EXPECT_TRUE(Shown(page, kStatusButton));
    RefreshDialogItems(context_, Dialog(kUtilityPage), 1);
  }

  HWND tree = GetDlgItem(page, kTree);
  int entries = 0;
  for (auto entry = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); entry != nullptr;
       entry = reinterpret_cast<HTREEITEM>(
           SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(entry)))) {
    ++entries;
  }
  EXPECT_EQ(entries, context_->dialogs->count);
}

// The scale fields, their labels and the buttons that step them are
// hidden while the pages are not scaled, shown while they are, and take
// typing and steps only at the zoom scale (at the paper scale the papers
// give the percentages).
TEST_F(UtilityPage, ScaleFieldsShowWhileScaledAndTakeTypingAtTheZoomScale) {
  struct Case {
    const char* name;
    int scaleOn;
    uint16_t scaleType;
    bool shown;
    bool enabled;
  } cases[] = {
      {"not scaled", 0, kScaleZoom, false, false},
      {"scaled to the paper", 1, kScalePaper, true, false},
      {"zoomed", 1, kScaleZoom, true, true},
  };
  for (const Case& c : cases) {
    SetItemValue(context_, kItemScaleOn, static_cast<ULONG_PTR>(c.scaleOn));
    SetOptionById(context_, kItemScaleType, c.scaleType);
    HWND page = Open();
    ASSERT_NE(page, nullptr) << c.name;
    for (uint16_t id : {kScaleH, kScaleV, kLarger, kSmaller}) {
      HWND window = GetDlgItem(page, id);
      EXPECT_EQ(Shown(page, id), c.shown) << c.name << " " << id;
      if (c.shown) EXPECT_EQ(IsWindowEnabled(window) != FALSE, c.enabled) << c.name << " " << id;
    }
    for (uint16_t id : {kScaleH, kScaleV}) {
      HWND label = GetWindow(GetDlgItem(page, id), GW_HWNDPREV);
      ASSERT_NE(label, nullptr) << c.name << " " << id;
      EXPECT_EQ(static_cast<uint16_t>(GetDlgCtrlID(label)), 0xFFFF) << c.name << " " << id;
      EXPECT_EQ((GetWindowLongW(label, GWL_STYLE) & WS_VISIBLE) != 0, c.shown) << c.name << " label of " << id;
    }
    DestroyWindow(page);
  }
}

TEST_F(UtilityPage, RepeatButtonsStepBothScalesWithinTheirRange) {
  HWND page = Open();
  ASSERT_NE(page, nullptr);
  DialogRecord* dialog = Dialog(kUtilityPage);
  ControlRecord* larger = Control(kUtilityPage, kLarger);
  ControlRecord* smaller = Control(kUtilityPage, kSmaller);
  ASSERT_NE(larger, nullptr);
  ASSERT_NE(smaller, nullptr);
  struct Case {
    ControlRecord* button;
    ULONG_PTR h, v;
    ULONG_PTR expectedH, expectedV;
  } cases[] = {{larger, 100, 100, 110, 110}, {larger, 395, 100, 400, 110}, {smaller, 25, 400, 20, 390}};
  for (const Case& c : cases) {
    SetOptionById(context_, kItemScaleH, c.h);
    SetOptionById(context_, kItemScaleV, c.v);
    EXPECT_EQ(StepLinkedItems(context_, dialog, c.button), 1);
    EXPECT_EQ(GetOptionById(context_, kItemScaleH), c.expectedH) << c.h;
    EXPECT_EQ(GetOptionById(context_, kItemScaleV), c.expectedV) << c.v;
  }
}

TEST_F(UtilityPage, CaptionLabelAndCheckBoxShowTheirItems) {
  HWND page = Open();
  EXPECT_EQ(WindowText(GetDlgItem(page, kCaption)), Text(32006) + u" " + Text(32007));

  ControlRecord* label = Control(kUtilityPage, kQualityLabel);
  ASSERT_NE(label, nullptr);
  for (ULONG_PTR quality : {600u, 1200u}) {
    SetOptionById(context_, kItemPrintQuality, quality);
    ShowItemText(context_, Dialog(kUtilityPage), label);
    EXPECT_EQ(WindowText(label->window), Wide(std::to_string(quality)) + u" dpi");
  }

  HWND check = GetDlgItem(page, kLogCodeCheck);
  ULONG_PTR before = GetOptionById(context_, kItemLogCodeUse);
  EXPECT_EQ(static_cast<ULONG_PTR>(SendMessageW(check, BM_GETCHECK, 0, 0)), before);
  SendMessageW(check, BM_SETCHECK, before != 0 ? BST_UNCHECKED : BST_CHECKED, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kLogCodeCheck, BN_CLICKED), reinterpret_cast<LPARAM>(check));
  RunPosted(page);
  EXPECT_EQ(GetOptionById(context_, kItemLogCodeUse), before != 0 ? 0u : 1u);

  ControlRecord* icon = Control(kUtilityPage, kOrientationIcon);
  ASSERT_NE(icon, nullptr);
  COLORREF shown[2] = {};
  for (ULONG_PTR orientation : {1u, 2u}) {
    SetItemValue(context_, kItemOrientation, orientation);
    ShowItemValueIcon(context_, Dialog(kUtilityPage), icon);
    shown[orientation - 1] = standin::WindowClientPixels(icon->window).At(8, 8);
  }
  EXPECT_NE(shown[0], shown[1]);
}

}  // namespace utility_page_test

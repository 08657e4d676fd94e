// The list and combo-box control types on the sample's others page
// (1005: sort list 2117, output-tray combo 2118 and its owner-drawn twin
// 2121, binding pictures 2119, check list 2123) and the custom-settings
// page's icon list 2001:
// - Fills: allowed options in node order with the option values as item
//   data; an option disabled by its first condition is absent even when
//   current (no selection then); a node without options and a control
//   without an item give nothing; a list box is filled but not selected.
// - Selections: 16-bit items match their entry in 16 bits, others in 32;
//   an owner-drawn combo whose item did not change keeps the user's entry.
// - Choices: a refused option shows "Information" with the control's text,
//   the old entry comes back and the item stays; choosing the current value
//   again does nothing in a list box and runs the rules in a combo box; a
//   changed option is announced with the control record.
// - Owner drawing, checked by the pixels the picture service leaves (each
//   picture's place compared with the same picture drawn alone) and by the
//   hint window itself: refusal and option pictures, the hint of a dropped
//   combo, the list of pictures, the check list's pictures and its toggle.
// - The icon list: only Count entries; a refill with the entries it holds
//   keeps its top entry, selection and caret and repaints it, one with
//   other entries fills it anew; a custom setting the rules refuse gives
//   the settings back, beeps and loads entry 0; each entry is drawn with
//   its custom setting's settings borrowed and given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context/context.h"

#include "files/context_queries.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "standin/display.h"
#include "standin/loader.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/dialog_engine_fixture.h"
#include "support/sample_presets.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/services/resource_pictures.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/list_controls.h"
#include "ui64/sheet/picture_items.h"
#include "ui64/sheet/pictures.h"
#include "win/gdi.h"

namespace list_controls_test {

constexpr uint16_t kOthersPage = 1005;
constexpr uint16_t kSortList = 2117;
constexpr uint16_t kTrayCombo = 2118;
constexpr uint16_t kBindingPictures = 2119;
constexpr uint16_t kTrayPictureCombo = 2121;
constexpr uint16_t kFinishingChecks = 2123;
constexpr uint16_t kPresetPage = 1001;
constexpr uint16_t kIconList = 2001;

// Output-tray options (the string ids of the trays' names; stored values
// 2, 13, 52 and 7): upper, inner, lower (refused without the shift tray)
// and shift (absent without it).
constexpr ULONG_PTR kUpper = 6771;
constexpr ULONG_PTR kInner = 6773;
constexpr ULONG_PTR kLower = 6774;
constexpr ULONG_PTR kShift = 6772;
constexpr uint16_t kRefusalText = 31080;
// The greyed bits of a control's state word.
constexpr uint32_t kGreyedState = 0xC;
// The refusal and option pictures of the owner-drawn tray combo.
constexpr PictureName kRefusedTrayPicture = 6228;
constexpr PictureName kUpperTrayPicture = 6100;
constexpr PictureName kGreyedTrayPicture = 6239;
// The drawing flags of a picture in a list entry's square and of one
// composed over a picture-list entry.
constexpr uint32_t kSquareFlags = kPictureOverlay;
constexpr uint32_t kPictureListFlags = kPictureOverlay | 0x8;
constexpr LONG kWidth = 200;
constexpr LONG kHeight = 100;


class ListControls : public dialogengine::DialogEngineTest {
 protected:
  // The check pictures live in the shared resource module.
  static void SetUpTestSuite() {
    DialogEngineTest::SetUpTestSuite();
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEC1XX.DLL",
                                       standin::DriverFolder() + u"ZTAEC1XX.DLL"));
  }
  void SetUp() override {
    DialogEngineTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = ScreenBitmap();
    oldBitmap_ = SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    DialogEngineTest::TearDown();
  }

  // The others page opened on the engine, its controls filled. The
  // description greys the output tray without the shift tray and the
  // binding edge while duplex is off; the tests enable the controls and
  // grey them where they mean to.
  HWND OpenOthers() {
    HWND window = OpenDialog(kOthersPage);
    RunPosted(window);
    for (uint16_t id : {kSortList, kTrayCombo, kBindingPictures, kTrayPictureCombo, kFinishingChecks}) {
      Control(kOthersPage, id)->state &= ~kGreyedState;
    }
    return window;
  }

  static bool IsCombo(const ControlRecord* control) {
    return control->controlType == 43 || control->controlType == 48;
  }
  static std::vector<ULONG_PTR> Entries(const ControlRecord* control) {
    bool combo = IsCombo(control);
    std::vector<ULONG_PTR> data;
    LRESULT count = SendMessageW(control->window, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      data.push_back(static_cast<ULONG_PTR>(
          SendMessageW(control->window, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    }
    return data;
  }
  static LRESULT Selection(const ControlRecord* control) {
    return SendMessageW(control->window, IsCombo(control) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  }
  static void SelectEntry(const ControlRecord* control, LRESULT index) {
    SendMessageW(control->window, IsCombo(control) ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  // The user's choice of entry `index`: selected, then the notification.
  LRESULT Choose(ControlRecord* control, LRESULT index) {
    SelectEntry(control, index);
    WPARAM command = MAKEWPARAM(control->controlId, 1);  // CBN_SELCHANGE, LBN_SELCHANGE
    DialogRecord* dialog = Dialog(kOthersPage);
    return IsCombo(control) ? HandleComboCommand(context_, dialog, control, command, 0)
                            : HandleListCommand(context_, dialog, control, command, 0);
  }

  // A WM_DRAWITEM record for entry `index` of the control.
  DRAWITEMSTRUCT DrawRecord(const ControlRecord* control, UINT index, UINT state, UINT action = ODA_DRAWENTIRE) {
    DRAWITEMSTRUCT item = {};
    item.CtlType = IsCombo(control) ? ODT_COMBOBOX : ODT_LISTBOX;
    item.CtlID = control->controlId;
    item.itemID = index;
    item.itemAction = action;
    item.itemState = state;
    item.hwndItem = control->window;
    item.hDC = dc_;
    item.rcItem = {10, 20, 190, 40};
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(
        control->window, IsCombo(control) ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    return item;
  }
  LRESULT Draw(LRESULT (*handler)(SettingsContext*, DialogRecord*, ControlRecord*, UINT, WPARAM, LPARAM),
               ControlRecord* control, DRAWITEMSTRUCT& item) {
    return handler(context_, Dialog(kOthersPage), control, WM_DRAWITEM, item.CtlID,
                   reinterpret_cast<LPARAM>(&item));
  }

  // A bitmap of the test's size in the display's colours.
  static HBITMAP ScreenBitmap() {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    return bitmap;
  }

  // Whether `region` of the test's bitmap shows what `draw` (a call of the
  // picture service on the DC it is given) leaves there on a bitmap of the
  // same size filled with `background`; a drawing that leaves nothing of
  // its own in the region is no proof and fails.
  template <typename DrawAlone>
  ::testing::AssertionResult ShowsPicture(const RECT& region, COLORREF background, DrawAlone draw) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ScreenBitmap();
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, kWidth, kHeight};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    draw(dc);
    SelectObject(dc, old);
    standin::Pixels alone = standin::BitmapPixels(bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    standin::Pixels shown = standin::BitmapPixels(bitmap_);
    bool drawn = false;
    for (LONG y = region.top; y < region.bottom; ++y) {
      for (LONG x = region.left; x < region.right; ++x) {
        if (alone.At(x, y) != background) drawn = true;
        if (shown.At(x, y) != alone.At(x, y)) {
          return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << shown.At(x, y)
                                               << ", alone " << alone.At(x, y);
        }
      }
    }
    if (!drawn) return ::testing::AssertionFailure() << "the picture alone leaves the region as it was";
    return ::testing::AssertionSuccess();
  }
  // The picture drawn into the square of the entry's height at its left
  // edge, with the given DC as the paint DC.
  ::testing::AssertionResult ShowsSquarePicture(ControlRecord* control, const DRAWITEMSTRUCT& item,
                                                PictureName picture) {
    LONG side = item.rcItem.bottom - item.rcItem.top;
    RECT square = {item.rcItem.left, item.rcItem.top, item.rcItem.left + side, item.rcItem.bottom};
    return ShowsPicture(square, GetSysColor(COLOR_WINDOW), [&](HDC dc) {
      DialogUiState& ui = context_->work->ui;
      HDC saved = ui.paintDc;
      ui.paintDc = dc;
      DrawPreview(context_, Dialog(kOthersPage), control, nullptr, &square, picture, kSquareFlags, 0);
      ui.paintDc = saved;
    });
  }
  // The picture composed at the entry's top-left corner, over the part of
  // the entry the picture covers.
  ::testing::AssertionResult ShowsCornerPicture(ControlRecord* control, const DRAWITEMSTRUCT& item,
                                                PictureName picture, uint32_t flags,
                                                COLORREF background = GetSysColor(COLOR_WINDOW)) {
    BITMAP size = {};
    HBITMAP bitmap = LoadBitmapById(context_, static_cast<uint32_t>(picture));
    if (bitmap == nullptr) return ::testing::AssertionFailure() << "no picture " << picture;
    GetObjectW(bitmap, sizeof size, &size);
    DeleteObject(bitmap);
    const RECT& entry = item.rcItem;
    RECT region = {entry.left, entry.top, std::min(entry.left + size.bmWidth, entry.right),
                   std::min(entry.top + size.bmHeight, entry.bottom)};
    return ShowsPicture(region, background, [&](HDC dc) {
      ComposePreview(context_, Dialog(kOthersPage), control, dc, &entry, 0, 0, picture, flags, 0);
    });
  }

  std::u16string String(uint32_t id) {
    WCHAR text[kTextBufferChars] = {};
    LoadResString(context_, id, text, kTextBufferChars, 1);
    return text;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
};

TEST_F(ListControls, FillListsAllowedOptionsInNodeOrder) {
  OpenOthers();
  ControlRecord* combo = Control(kOthersPage, kTrayCombo);
  ASSERT_NE(combo->item, nullptr);
  // The shift tray is absent without the shift tray; the lower one is
  // refused, not absent.
  EXPECT_EQ(Entries(combo), (std::vector<ULONG_PTR>{kUpper, kInner, kLower}));
  EXPECT_EQ(Selection(combo), 0);
  WCHAR text[kTextBufferChars] = {};
  SendMessageW(combo->window, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), String(kInner));

  // The list box is filled but shows no selection until it is updated.
  ControlRecord* list = Control(kOthersPage, kSortList);
  FillListItem(context_, Dialog(kOthersPage), list);
  // Its entries carry the sort kinds' option codes: sort, rotate, shift.
  EXPECT_EQ(Entries(list), (std::vector<ULONG_PTR>{6725, 6728, 6727}));
  EXPECT_EQ(Selection(list), LB_ERR);
  SelectListItem(context_, Dialog(kOthersPage), list);
  EXPECT_EQ(Selection(list), 0);

  // The owner-drawn lists keep empty texts and select their value.
  EXPECT_EQ(Entries(Control(kOthersPage, kFinishingChecks)), (std::vector<ULONG_PTR>{kUpper, kInner, kLower}));
  EXPECT_EQ(Selection(Control(kOthersPage, kFinishingChecks)), 0);
}

TEST_F(ListControls, CurrentOptionDisabledShowsNoSelection) {
  OpenOthers();
  ControlRecord* combo = Control(kOthersPage, kTrayCombo);
  SetOptionById(context_, kItemOutputTrayId, kShift);
  FillComboItem(context_, Dialog(kOthersPage), combo);
  EXPECT_EQ(Entries(combo), (std::vector<ULONG_PTR>{kUpper, kInner, kLower}));
  EXPECT_EQ(Selection(combo), CB_ERR);
}

TEST_F(ListControls, NothingWithoutOptionsOrItem) {
  OpenOthers();
  ControlRecord* combo = Control(kOthersPage, kTrayCombo);
  ControlRecord saved = *combo;
  // A Boolean node has no value list.
  combo->node = GetItemNode(context_, kItemDuplexOn);
  FillComboItem(context_, Dialog(kOthersPage), combo);
  EXPECT_TRUE(Entries(combo).empty());
  // Without a live item the fill leaves the control as it is.
  combo->node = saved.node;
  FillComboItem(context_, Dialog(kOthersPage), combo);
  combo->item = nullptr;
  FillComboItem(context_, Dialog(kOthersPage), combo);
  EXPECT_EQ(Entries(combo).size(), 3u);
  *combo = saved;
}

// A combo box compares a 16-bit item's option with its entries in 16 bits,
// any other item's in 32.
TEST_F(ListControls, SixteenBitItemsMatchTheirLowWord) {
  HWND dialog = OpenOthers();
  (void)dialog;
  SettingItem* shortItem = nullptr;
  SettingItem* wideItem = nullptr;
  for (uint16_t i = 0; i < context_->items->count; ++i) {
    SettingItem& row = context_->items->rows[i];
    bool plain = row.extra == nullptr || row.extra->optionMap == nullptr;
    if (!plain) continue;
    if (shortItem == nullptr && ItemValueType(row.typeWord) == kTypeS16) shortItem = &row;
    if (wideItem == nullptr && ItemValueType(row.typeWord) == kTypeI32) wideItem = &row;
  }
  ASSERT_NE(shortItem, nullptr);
  ASSERT_NE(wideItem, nullptr);
  ControlRecord* combo = Control(kOthersPage, kTrayCombo);
  ControlRecord saved = *combo;
  SendMessageW(combo->window, CB_RESETCONTENT, 0, 0);
  for (ULONG_PTR data : {ULONG_PTR{5}, ULONG_PTR{0xFFFF}}) {
    LRESULT index = SendMessageW(combo->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"entry"));
    SendMessageW(combo->window, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
  }
  combo->item = shortItem;
  SetItemValue(context_, shortItem->id, static_cast<ULONG_PTR>(-1));
  ASSERT_NE(GetItemOption(context_, shortItem) >> 16, 0u);
  SelectComboItem(context_, Dialog(kOthersPage), combo);
  EXPECT_EQ(Selection(combo), 1);

  combo->item = wideItem;
  SetItemValue(context_, wideItem->id, static_cast<ULONG_PTR>(-1));
  SelectComboItem(context_, Dialog(kOthersPage), combo);
  EXPECT_EQ(Selection(combo), CB_ERR);
  *combo = saved;
}

TEST_F(ListControls, RefusedOptionExplainsItselfAndKeepsTheValue) {
  OpenOthers();
  for (uint16_t id : {kTrayCombo, kTrayPictureCombo}) {
    standin::ClearMessageBoxJournal();
    ControlRecord* combo = Control(kOthersPage, id);
    SetOptionById(context_, kItemOutputTrayId, kInner);
    SelectComboItem(context_, Dialog(kOthersPage), combo);
    ASSERT_EQ(Selection(combo), 1) << id;
    EXPECT_EQ(Choose(combo, 2), 1) << id;
    auto boxes = standin::MessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u) << id;
    EXPECT_EQ(boxes[0].caption, u"Information");
    EXPECT_EQ(boxes[0].text, String(kRefusalText));
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(boxes[0].owner, combo->window);
    EXPECT_EQ(Selection(combo), 1) << id;
    EXPECT_EQ(GetOptionById(context_, kItemOutputTrayId), kInner) << id;
  }
}

TEST_F(ListControls, ListBoxRefusesAndIgnoresItsOwnValue) {
  OpenOthers();
  // The check list takes its values through the list handler: a plain
  // choice is stored, the current value does nothing, a refused one is
  // explained.
  ControlRecord* list = Control(kOthersPage, kFinishingChecks);
  list->messageId = kRefusalText;
  static uint16_t refusal[] = {4, 0, 1, 0, 0, 0};
  void* savedExtra = list->extra;
  list->extra = refusal;
  EXPECT_EQ(Choose(list, 0), 0);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
  EXPECT_EQ(Choose(list, 1), 1);
  EXPECT_EQ(GetOptionById(context_, kItemOutputTrayId), kInner);
  EXPECT_EQ(Choose(list, 2), 1);
  ASSERT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_EQ(Selection(list), 1);
  EXPECT_EQ(GetOptionById(context_, kItemOutputTrayId), kInner);
  list->extra = savedExtra;
  list->messageId = 0;
}

TEST_F(ListControls, ComboReselectionRunsTheRulesAgain) {
  OpenOthers();
  ControlRecord* combo = Control(kOthersPage, kTrayCombo);
  ASSERT_EQ(Selection(combo), 0);
  EXPECT_EQ(Choose(combo, 0), 1);
  EXPECT_EQ(GetOptionById(context_, kItemOutputTrayId), kUpper);
  // Only the current dialog's combo boxes act.
  context_->dialogId = kPresetPage;
  EXPECT_EQ(Choose(combo, 1), 0);
  EXPECT_EQ(GetOptionById(context_, kItemOutputTrayId), kUpper);
  context_->dialogId = kOthersPage;
  // A changed option is announced with the control record, which the
  // general module marks.
  combo->flags &= ~0x2u;
  EXPECT_EQ(Choose(combo, 1), 1);
  EXPECT_EQ(GetOptionById(context_, kItemOutputTrayId), kInner);
  EXPECT_NE(combo->flags & 0x2u, 0u);
}

// The current value chosen again while its rule holds: a list box leaves
// the rules alone, a combo box shows the rule's box again.
TEST_F(ListControls, ReselectionUnderARuleWithABox) {
  constexpr ULONG_PTR kSortShift = 4;
  SetOptionById(context_, kItemSortType, kSortShift);
  OpenOthers();
  ControlRecord* list = Control(kOthersPage, kSortList);
  FillListItem(context_, Dialog(kOthersPage), list);
  SelectListItem(context_, Dialog(kOthersPage), list);
  ASSERT_EQ(Selection(list), 2);
  standin::ClearMessageBoxJournal();
  EXPECT_EQ(Choose(list, 2), 0);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());

  constexpr uint16_t kBasicPage = 1002;
  constexpr uint16_t kOutputPaper = 2053;
  constexpr ULONG_PTR kOutputA5 = 11;
  SetOptionById(context_, kItemOutPaperSize, kOutputA5);
  HWND basic = OpenDialog(kBasicPage);
  RunPosted(basic);
  ControlRecord* combo = Control(kBasicPage, kOutputPaper);
  ASSERT_NE(combo->item, nullptr);
  LRESULT current = Selection(combo);
  ASSERT_GE(current, 0);
  standin::ClearMessageBoxJournal();
  standin::QueueMessageBoxAnswer(IDOK);
  EXPECT_EQ(HandleComboCommand(context_, Dialog(kBasicPage), combo, MAKEWPARAM(kOutputPaper, CBN_SELCHANGE), 0), 1);
  ASSERT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_EQ(standin::MessageBoxJournal()[0].text, String(12072));
  EXPECT_EQ(GetOptionById(context_, kItemOutPaperSize), kOutputA5);
}

TEST_F(ListControls, OwnerComboKeepsTheUserEntryWhileItsItemIsUnchanged) {
  OpenOthers();
  ControlRecord* combo = Control(kOthersPage, kTrayPictureCombo);
  combo->item->stateGroup &= ~kStateWriteMask;
  SelectEntry(combo, 1);
  SelectOwnerComboItem(context_, Dialog(kOthersPage), combo);
  EXPECT_EQ(Selection(combo), 1);
  SetOptionById(context_, kItemOutputTrayId, kUpper);
  SelectOwnerComboItem(context_, Dialog(kOthersPage), combo);
  EXPECT_EQ(Selection(combo), 0);
}

TEST_F(ListControls, OwnerComboDrawsPicturesAndTheDroppedHint) {
  OpenOthers();
  ControlRecord* combo = Control(kOthersPage, kTrayPictureCombo);
  standin::ClearTextJournal();

  // The refused lower tray: grey text after the refusal picture's square.
  DRAWITEMSTRUCT lower = DrawRecord(combo, 2, 0);
  EXPECT_EQ(Draw(DrawComboItem, combo, lower), 1);
  EXPECT_TRUE(ShowsSquarePicture(combo, lower, kRefusedTrayPicture));
  auto texts = standin::TextJournal();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().color, GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(texts.back().position.x, 30);

  // The upper tray's option picture, its greyed form while the control is.
  DRAWITEMSTRUCT upper = DrawRecord(combo, 0, 0);
  Draw(DrawComboItem, combo, upper);
  EXPECT_TRUE(ShowsSquarePicture(combo, upper, kUpperTrayPicture));
  EXPECT_EQ(standin::TextJournal().back().color, GetSysColor(COLOR_MENUTEXT));
  combo->state |= 0x4;
  Draw(DrawComboItem, combo, upper);
  EXPECT_TRUE(ShowsSquarePicture(combo, upper, kGreyedTrayPicture));
  EXPECT_EQ(standin::TextJournal().back().color, GetSysColor(COLOR_GRAYTEXT));
  combo->state &= ~0x4u;
  // A selected entry of a closed combo asks for no hint either.
  DRAWITEMSTRUCT closed = DrawRecord(combo, 1, ODS_SELECTED);
  Draw(DrawComboItem, combo, closed);
  EXPECT_EQ(context_->work->ui.hintWindow, nullptr);

  // Highlighted in the dropped list: the hint of that entry beside it.
  SendMessageW(combo->window, CB_SHOWDROPDOWN, TRUE, 0);
  DRAWITEMSTRUCT highlighted = DrawRecord(combo, 1, ODS_SELECTED);
  Draw(DrawComboItem, combo, highlighted);
  // The hint popup of entry 1 (its text), made hidden with its timer,
  // its corner at the combo's right edge and the entry's top below the
  // combo; closing the list (a command) would hide it again.
  RECT box = {};
  GetWindowRect(combo->window, &box);
  const DialogUiState& ui = context_->work->ui;
  ASSERT_NE(ui.hintWindow, nullptr);
  EXPECT_EQ(ui.hintedControlId, kTrayPictureCombo);
  EXPECT_EQ(ui.hintKey, 1);
  EXPECT_FALSE(IsWindowVisible(ui.hintWindow));
  EXPECT_EQ(ui.hintTimer, kHintTimerId);
  WCHAR hint[kTextBufferChars] = {};
  GetWindowTextW(ui.hintWindow, hint, kTextBufferChars);
  EXPECT_EQ(std::u16string(hint), String(kInner));
  RECT placed = {};
  GetWindowRect(ui.hintWindow, &placed);
  EXPECT_EQ(placed.left, box.right);
  EXPECT_EQ(placed.top, highlighted.rcItem.top + box.bottom);
  SendMessageW(combo->window, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(standin::TextJournal().back().color, GetSysColor(COLOR_HIGHLIGHTTEXT));
}

TEST_F(ListControls, PictureListComposesEachOptionPicture) {
  HWND dialog = OpenOthers();
  ControlRecord* pictures = Control(kOthersPage, kBindingPictures);
  std::vector<ULONG_PTR> entries = Entries(pictures);
  ASSERT_FALSE(entries.empty());
  DRAWITEMSTRUCT first = DrawRecord(pictures, 0, ODS_SELECTED);
  EXPECT_EQ(Draw(DrawOwnerListItem, pictures, first), 1);
  EXPECT_TRUE(ShowsCornerPicture(pictures, first, entries[0], kPictureListFlags));
  // An entry without item data is never drawn.
  DRAWITEMSTRUCT empty = first;
  empty.itemData = 0;
  EXPECT_EQ(Draw(DrawOwnerListItem, pictures, empty), 0);
  // The list's colour: white, the button face while greyed.
  auto colour = [&] {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    EXPECT_EQ(DrawOwnerListItem(context_, Dialog(kOthersPage), pictures, WM_CTLCOLORLISTBOX,
                                reinterpret_cast<WPARAM>(dc_), reinterpret_cast<LPARAM>(pictures->window)),
              1);
    return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
  };
  EXPECT_EQ(colour(), reinterpret_cast<LONG_PTR>(GetStockObject(WHITE_BRUSH)));
  pictures->state |= 0x4;
  EXPECT_EQ(colour(), reinterpret_cast<LONG_PTR>(context_->work->ui.buttonFaceBrush));
  pictures->state &= ~0x4u;
}

TEST_F(ListControls, CheckListTogglesTheSelectedEntryItem) {
  HWND dialog = OpenOthers();
  HWND sheet = GetParent(dialog);
  ControlRecord* checks = Control(kOthersPage, kFinishingChecks);
  DialogRecord* page = Dialog(kOthersPage);
  standin::JournalMessages(sheet);
  auto changedSent = [&] {
    std::vector<UINT> messages = standin::JournalledMessages(sheet);
    standin::ClearMessageJournal();
    standin::JournalMessages(sheet);
    return std::count(messages.begin(), messages.end(), static_cast<UINT>(PSM_CHANGED));
  };

  // Entry 0 switches duplex, entry 1 pages per sheet.
  SetOptionById(context_, kItemDuplexOn, 0);
  SelectEntry(checks, 0);
  EXPECT_EQ(DrawPlainListItem(context_, page, checks, WM_CHAR, VK_SPACE, 0), 0);
  EXPECT_EQ(GetOptionById(context_, kItemDuplexOn), 1u);
  EXPECT_EQ(changedSent(), 1);
  EXPECT_EQ(DrawPlainListItem(context_, page, checks, WM_LBUTTONUP, 0, 0), 0);
  EXPECT_EQ(GetOptionById(context_, kItemDuplexOn), 0u);
  EXPECT_EQ(changedSent(), 1);

  // Nothing selected: nothing toggles, the sheet is still marked changed.
  ULONG_PTR nup = GetOptionById(context_, kItemNupOn);
  SelectEntry(checks, -1);
  EXPECT_EQ(DrawPlainListItem(context_, page, checks, WM_CHAR, VK_SPACE, 0), 0);
  EXPECT_EQ(GetOptionById(context_, kItemNupOn), nup);
  EXPECT_EQ(GetOptionById(context_, kItemDuplexOn), 0u);
  EXPECT_EQ(changedSent(), 1);
  // Other characters are not the check list's.
  EXPECT_EQ(DrawPlainListItem(context_, page, checks, WM_CHAR, 'x', 0), 0);
  EXPECT_EQ(changedSent(), 0);

  // The item ids end at the first zero id: an entry past them has no item.
  static uint16_t shortIds[] = {kItemDuplexOn, 0};
  void* savedIds = checks->extra;
  checks->extra = shortIds;
  SelectEntry(checks, 1);
  EXPECT_EQ(DrawPlainListItem(context_, page, checks, WM_CHAR, VK_SPACE, 0), 0);
  EXPECT_EQ(GetOptionById(context_, kItemNupOn), nup);
  EXPECT_EQ(changedSent(), 1);
  checks->extra = savedIds;
}

TEST_F(ListControls, CheckListPicturesFollowStateAndRefusal) {
  OpenOthers();
  ControlRecord* checks = Control(kOthersPage, kFinishingChecks);
  struct Case {
    const char* name;
    UINT entry;
    uint16_t item;
    ULONG_PTR value;
    bool greyed;
    uint16_t picture;
  };
  const Case cases[] = {
      {"unchecked", 0, kItemDuplexOn, 0, false, kCheckPictureOff},
      {"checked", 1, kItemNupOn, 1, false, kCheckPictureOn},
      {"greyed control checked", 1, kItemNupOn, 1, true, kCheckPictureOnGreyed},
      {"refused entry unchecked", 2, kItemStapleOn, 0, false, kCheckPictureOffGreyed},
      {"refused entry checked", 2, kItemStapleOn, 1, false, kCheckPictureOnGreyed},
  };
  for (const Case& c : cases) {
    SetOptionById(context_, c.item, c.value);
    if (c.greyed) checks->state |= 0x4;
    DRAWITEMSTRUCT item = DrawRecord(checks, c.entry, ODS_SELECTED);
    EXPECT_EQ(Draw(DrawPlainListItem, checks, item), 1) << c.name;
    // The check box lets the entry's own background show around it.
    bool grey = c.greyed || c.entry == 2;
    EXPECT_TRUE(ShowsCornerPicture(checks, item, c.picture, kSquareFlags,
                                   GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW)))
        << c.name;
    EXPECT_EQ(standin::TextJournal().back().color, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT)) << c.name;
    checks->state &= ~0x4u;
  }
  // A record for another control is not the check list's.
  DRAWITEMSTRUCT other = DrawRecord(checks, 0, 0);
  other.CtlID = kTrayCombo;
  EXPECT_EQ(Draw(DrawPlainListItem, checks, other), 0);
}

TEST_F(ListControls, IconListShowsOnlyTheStoredCustomSettings) {
  std::u16string ini = GetSettingsFilePath(context_);
  CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
  ASSERT_TRUE(WritePrivateProfileStringW(GetPresetSectionName(context_), u"Count", u"3", ini.c_str()));
  HWND dialog = OpenDialog(kPresetPage);
  RunPosted(dialog);
  ControlRecord* icons = Control(kPresetPage, kIconList);
  ASSERT_NE(icons->item, nullptr);
  EXPECT_EQ(Entries(icons), (std::vector<ULONG_PTR>{119, 120, 121}));
  WCHAR key[kTextBufferChars] = {};
  SendMessageW(icons->window, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(key));
  EXPECT_EQ(std::u16string(key), u"PresetList2");
  WritePrivateProfileStringW(GetPresetSectionName(context_), u"Count", nullptr, ini.c_str());
}

TEST_F(ListControls, IconListRefusalBeepsAndFallsBackToEntryZero) {
  ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
  SetOptionById(context_, kItemPresetNo, 119);
  HWND dialog = OpenDialog(kPresetPage);
  RunPosted(dialog);
  ControlRecord* icons = Control(kPresetPage, kIconList);
  ASSERT_NE(icons->window, nullptr);
  // A locked resolution makes any preset but 0 ask, and Cancel refuses it.
  SetItemValue(context_, kItemLockDstResolutionBoth, 1);
  standin::ClearMessageBoxJournal();
  standin::QueueMessageBoxAnswer(IDCANCEL);
  SendMessageW(icons->window, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(HandleIconListCommand(context_, Dialog(kPresetPage), icons, MAKEWPARAM(kIconList, LBN_SELCHANGE), 0), 1);
  EXPECT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_EQ(standin::BeepJournal(), std::vector<UINT>{0xFFFFFFFF});
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 119u);
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), 1u);  // preset 0's tray
  EXPECT_EQ(SendMessageW(icons->window, LB_GETCURSEL, 0, 0), 0);
}

// A fill of the icon list that would put in the very entries it holds
// keeps the list as the person sees it: top entry, selection and caret
// stay (a click on its way lands where it was aimed), and the list is
// repainted so that a renamed entry shows its new name. One custom
// setting more or fewer, or an entry whose item data is not its place's
// option, fills it anew: the selection is made again and scrolled into
// view.
TEST_F(ListControls, IconListRefilledWithItsOwnEntriesStaysAsShown) {
  ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
  // Twelve entries, more than the list shows; those past the sample's
  // three share its files.
  std::u16string ini = GetSettingsFilePath(context_);
  const WCHAR* section = context_->work->printerName;
  for (int n = samplepresets::kCount; n <= 12; ++n) {
    WriteIniString(section, samplepresets::Key(n).c_str(), samplepresets::PresetFile(n % 3).c_str(), ini.c_str());
    WriteIniString(section, samplepresets::Key(n, u"Name").c_str(), (u"Extra " + samplepresets::Digits(n)).c_str(),
                   ini.c_str());
  }
  SetOptionById(context_, kItemPresetNo, 119);
  HWND window = OpenDialog(kPresetPage);
  RunPosted(window);
  ControlRecord* icons = Control(kPresetPage, kIconList);
  ASSERT_NE(icons->window, nullptr);

  auto count = [&](int n) { WriteIniString(section, u"Count", samplepresets::Digits(n).c_str(), ini.c_str()); };
  struct Case {
    const char* name;
    int stored;  // the custom settings stored at the refill
    int unlike;  // an entry given other item data first, or -1
    bool kept;
  };
  const Case cases[] = {
      {"the same entries", 12, -1, true},
      {"one more stored", 13, -1, false},
      {"one fewer stored", 11, -1, false},
      {"an entry's data not its option", 12, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    count(12);
    FillIconListItem(context_, Dialog(kPresetPage), icons);
    ASSERT_EQ(SendMessageW(icons->window, LB_GETCOUNT, 0, 0), 12);
    ASSERT_EQ(Selection(icons), 0);
    // Scrolled away from the selection, the caret on another entry, as a
    // person leaves the list before a click.
    SendMessageW(icons->window, LB_SETTOPINDEX, 8, 0);
    LRESULT top = SendMessageW(icons->window, LB_GETTOPINDEX, 0, 0);
    ASSERT_GT(top, 0);
    SendMessageW(icons->window, LB_SETCARETINDEX, static_cast<WPARAM>(top), 0);
    if (c.unlike >= 0) SendMessageW(icons->window, LB_SETITEMDATA, static_cast<WPARAM>(c.unlike), 0);
    count(c.stored);
    ValidateRect(icons->window, nullptr);

    EXPECT_EQ(FillIconListItem(context_, Dialog(kPresetPage), icons), 0);
    std::vector<ULONG_PTR> expected;
    for (int n = 0; n < c.stored; ++n) expected.push_back(119 + static_cast<ULONG_PTR>(n));
    EXPECT_EQ(Entries(icons), expected);
    EXPECT_EQ(Selection(icons), 0);
    EXPECT_EQ(SendMessageW(icons->window, LB_GETTOPINDEX, 0, 0), c.kept ? top : 0);
    EXPECT_EQ(SendMessageW(icons->window, LB_GETCARETINDEX, 0, 0), c.kept ? top : 0);
    EXPECT_NE(GetUpdateRect(icons->window, nullptr, FALSE), FALSE) << "repainted";
  }
  WritePrivateProfileStringW(section, u"Count", nullptr, ini.c_str());
}

// What the partner picture of an icon-list entry was drawn with: its
// option and the paper source at that moment.
struct PartnerDrawn {
  ULONG_PTR option;
  ULONG_PTR tray;
  bool operator==(const PartnerDrawn&) const = default;
};
std::vector<PartnerDrawn> gPartnerDrawn;

int32_t RecordPartnerPicture(SettingsContext* context, uint32_t code, void* parameter, void* block) {
  if (code == kNotifyPictureVariant) {
    const auto* notice = static_cast<const PictureVariantNotice*>(parameter);
    gPartnerDrawn.push_back({static_cast<ULONG_PTR>(notice->value), GetItemValue(context, kItemSelectedTray)});
  }
  return DefaultModuleNotify(context, code, parameter, block);
}

// Each entry is drawn with the settings of its custom setting, borrowed
// and given back; a selected entry keeps the paper source, media, output
// tray and colour in use (not for a selection change alone). The name
// goes into the band at the bottom, the partner control's picture (found
// on another dialog) above it.
TEST_F(ListControls, IconListDrawsEachEntryWithItsCustomSettingsBorrowed) {
  ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
  // Preset 1 ("Office", tray 2) also sends the pages to the inner tray.
  ULONG_PTR tray = GetItemValue(context_, kItemSelectedTray);
  SetItemValue(context_, kItemSelectedTray, 2);
  SetOptionById(context_, kItemOutputTrayId, kInner);
  ASSERT_EQ(SaveSettingsFile(printer_, samplepresets::PresetFile(1).c_str(), kTransferPreset, context_), 1);
  SetItemValue(context_, kItemSelectedTray, tray);
  SetOptionById(context_, kItemOutputTrayId, kUpper);
  ManagePresetCache(context_, nullptr, kPresetCacheFree);
  ASSERT_NE(tray, 2u);
  SetOptionById(context_, kItemPresetNo, 119);
  HWND window = OpenDialog(kPresetPage);
  RunPosted(window);
  ControlRecord* icons = Control(kPresetPage, kIconList);
  ASSERT_NE(icons->window, nullptr);
  ASSERT_GE(SendMessageW(icons->window, LB_GETCOUNT, 0, 0), 2);
  struct Restore {
    ControlRecord* control;
    ControlRecord saved;
    ~Restore() { *control = saved; }
  } restore{icons, *icons};
  icons->partnerId = kTrayCombo;
  icons->state &= ~kGreyedState;
  ModuleRow(0).notify = RecordPartnerPicture;

  struct Case {
    const char* name;
    UINT state;
    UINT action;
    PartnerDrawn drawn;
    COLORREF text;
  };
  const Case cases[] = {
      {"not selected", 0, ODA_DRAWENTIRE, {kInner, 2}, RGB(0, 0, 0)},
      {"selected", ODS_SELECTED, ODA_DRAWENTIRE, {kUpper, tray}, GetSysColor(COLOR_HIGHLIGHTTEXT)},
      {"selection change", ODS_SELECTED, ODA_SELECT, {kInner, 2}, GetSysColor(COLOR_HIGHLIGHTTEXT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPartnerDrawn.clear();
    standin::ClearTextJournal();
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = kIconList;
    item.itemID = 1;
    item.itemAction = c.action;
    item.itemState = c.state;
    item.hwndItem = icons->window;
    item.hDC = dc_;
    item.rcItem = {10, 10, 90, 90};
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(icons->window, LB_GETITEMDATA, 1, 0));
    EXPECT_EQ(DrawIconListItem(context_, Dialog(kPresetPage), icons, WM_DRAWITEM, kIconList,
                               reinterpret_cast<LPARAM>(&item)),
              1);
    EXPECT_EQ(gPartnerDrawn, std::vector<PartnerDrawn>{c.drawn});
    auto texts = standin::TextJournal();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, samplepresets::kNames[1]);
    EXPECT_EQ(texts.back().color, c.text);
    EXPECT_GT(texts.back().position.y, 50) << "in the band at the bottom";
    // The settings in use come back.
    EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), tray);
    EXPECT_EQ(GetOptionById(context_, kItemOutputTrayId), kUpper);
    EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 119u);
  }
}

}  // namespace list_controls_test

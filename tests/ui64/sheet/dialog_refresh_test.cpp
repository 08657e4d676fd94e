// The dialog refresh, on the sample context:
// - A refresh inside a refresh, or while a page initialises, returns at
//   once; changing dmCopies alone leaves the icon list of the custom
//   settings unpainted, another change invalidates it.
// - Custom-setting tracking (table): with custom setting 3 current, a change
//   of item 946 (or 36, 10003, 1017) keeps it; a change of another item
//   drops it to 118 and empties its name, except on dialog 1032 and while
//   item 733 is non-zero.
// - On the refresh dialog of the test module (UITESTPG.DLL, 9002): a
//   control listed for an unselected tab page is hidden although its rules
//   allow it, and shown once its page is selected; control 2164 is enabled
//   by a refresh but never disabled, except on a device sheet opened
//   without the right to change the printer, where every control is
//   greyed.
// - Lock icons: a disabled control with an information message gets a
//   20 x 20 STATIC 20 pixels to its left, at its top (20 above its bottom
//   when it is at most 20 high), ordered right after it, whose user data is
//   the record; enabling removes it; with items 728 = 2, 732 = 1 and
//   727 = 1 the message ids are cleared for good and no icon appears; a
//   hidden control keeps no icon.
#include <gtest/gtest.h>

#include <string>

#include "files/context_queries.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/loader.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/sheet_apply.h"

namespace dialog_refresh_test {

using DialogRefresh = dialogengine::DialogEngineTest;

constexpr uint16_t kItemPresetName = 946;
constexpr ULONG_PTR kPreset3 = 122;
constexpr ULONG_PTR kPresetNone = 118;

uint32_t ChangeState(SettingsContext* context, uint16_t id) { return FindItem(context, id)->stateGroup & 3; }

TEST_F(DialogRefresh, NestedOrInitialisingRefreshReturnsAtOnce) {
  DialogRecord* dialog = Dialog(1002);
  SetItemValue(context_, kItemMediaType, 3);
  for (int32_t DialogUiState::*flag : {&DialogUiState::refreshGuard, &DialogUiState::pageInitialising}) {
    context_->work->ui.*flag = 1;
    RefreshDialogItems(context_, dialog, 1);
    EXPECT_NE(ChangeState(context_, kItemMediaType), 0u);
    context_->work->ui.*flag = 0;
  }
  RefreshDialogItems(context_, dialog, 0);
  EXPECT_EQ(ChangeState(context_, kItemMediaType), 0u);
  EXPECT_EQ(context_->work->ui.refreshGuard, 0);
}

TEST_F(DialogRefresh, CopiesAloneLeavesTheIconListUnpainted) {
  HWND window = OpenDialog(1001);
  RunPosted(window);
  DialogRecord* dialog = Dialog(1001);
  HWND list = Control(1001, 2001)->window;
  ASSERT_NE(list, nullptr);
  // The sample's default is the first custom setting, which any change
  // but a few drops, changing item 37 as well: none is current here.
  SetOptionById(context_, kItemPresetNo, kPresetNone);
  ResetChangeStates(context_);
  ValidateRect(list, nullptr);
  SetItemValue(context_, kItemCopies, 3);
  RefreshDialogItems(context_, dialog, 0);
  EXPECT_FALSE(GetUpdateRect(list, nullptr, FALSE));
  SetItemValue(context_, kItemMediaType, 3);
  RefreshDialogItems(context_, dialog, 0);
  EXPECT_TRUE(GetUpdateRect(list, nullptr, FALSE));
}

TEST_F(DialogRefresh, CustomSettingFollowsTheChanges) {
  struct Case {
    const char* name;
    uint16_t item;
    uint16_t dialog;
    ULONG_PTR uiMode;
    ULONG_PTR expected;
  } cases[] = {
      {"the custom setting's name", kItemPresetName, 1002, 0, kPreset3},
      {"the UI mode change", kItemUIModeChange, 1002, 0, kPreset3},
      {"the log code", kItemLogCode, 1002, 0, kPreset3},
      {"the chapter number", kItemChapterNum, 1002, 0, kPreset3},
      {"the media type", kItemMediaType, 1002, 0, kPresetNone},
      {"the media type on the store dialog", kItemMediaType, 1032, 0, kPreset3},
      {"the media type in the presenting mode", kItemMediaType, 1002, 1, kPreset3},
  };
  for (const Case& c : cases) {
    SetItemValue(context_, kItemPresentUIMode, c.uiMode);
    SetOptionById(context_, kItemPresetNo, kPreset3);
    SetItemString(context_, FindItem(context_, kItemPresetName), u"Third");
    ResetChangeStates(context_);
    FindItem(context_, c.item)->stateGroup |= 1;
    RefreshDialogItems(context_, Dialog(c.dialog), 0);
    EXPECT_EQ(GetOptionById(context_, kItemPresetNo), c.expected) << c.name;
    WCHAR name[64] = {};
    GetItemString(context_, FindItem(context_, kItemPresetName), name);
    EXPECT_EQ(name[0] == 0, c.expected == kPresetNone) << c.name;
  }
}

// The refresh dialog of the test module, with a table of its own.
class RefreshDialog : public DialogRefresh {
 protected:
  void SetUp() override {
    DialogRefresh::SetUp();
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/UITESTPG.DLL", u"C:\\test\\UITESTPG.DLL"));
    module_ = LoadLibraryW(u"C:\\test\\UITESTPG.DLL");
    ASSERT_NE(module_, nullptr);
    controls_[0] = {.controlId = 2500, .controlType = 104, .extra = &tabs_};
    controls_[1] = {.controlId = 2501, .controlType = 43, .messageId = 31071};
    controls_[2] = {.controlId = 2502, .controlType = 43, .messageId = 31071};
    controls_[3] = {.controlId = 2164, .controlType = 47};
    dialog_ = {9002, 0, 0, "XPD_IDD_REFRESHTEST", 0, controls_, 0, 4, nullptr, 0};
    UseDialogs(&table_);
  }
  void TearDown() override {
    DialogRefresh::TearDown();
    if (module_ != nullptr) FreeLibrary(module_);
  }

  HWND Open() {
    context_->dialogId = 9002;
    HWND window = CreateDialogParamW(module_, MAKEINTRESOURCEW(9002), Frame(), ItemDialogProc,
                                     reinterpret_cast<LPARAM>(context_));
    EXPECT_NE(window, nullptr);
    windows_.push_back(window);
    RunPosted(window);
    return window;
  }

  static bool Visible(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }
  static RECT RectIn(HWND parent, HWND child) {
    RECT rect = {};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  void SetGreyed(ControlRecord& control, bool greyed) { control.state = (control.state & ~0xCu) | (greyed ? 4u : 0u); }

  // Tab page 0 lists 2501, page 1 lists 2502.
  struct PageRow {
    uint16_t stringId;
    int16_t count;
    const uint16_t* ids;
  };
  struct TabBlock {
    uint16_t kind;
    int16_t pages;
    const PageRow* rows;
  };
  const uint16_t page0_[1] = {2501};
  const uint16_t page1_[1] = {2502};
  const PageRow pages_[2] = {{1, 1, page0_}, {2, 1, page1_}};
  TabBlock tabs_ = {6, 2, pages_};

  HMODULE module_ = nullptr;
  ControlRecord controls_[4];
  DialogRecord dialog_;
  DialogTable table_ = {1, &dialog_};
};

TEST_F(RefreshDialog, ControlsOfAnUnselectedTabPageAreHidden) {
  // Nodes whose rules allow every control.
  const uint8_t* node = GetItemNode(context_, FindItem(context_, kItemMediaType)->nameKey);
  ASSERT_NE(node, nullptr);
  HWND window = Open();
  controls_[1].node = node;
  controls_[2].node = node;
  HWND tab = controls_[0].window;
  for (const char16_t* text : {u"One", u"Two"}) {
    TCITEMW item = {TCIF_TEXT, 0, 0, const_cast<LPWSTR>(text), 0, 0, 0};
    SendMessageW(tab, TCM_INSERTITEMW, SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(tab, TCM_SETCURSEL, 0, 0);
  RefreshDialogItems(context_, &dialog_, 1);
  EXPECT_TRUE(Visible(controls_[1].window));
  EXPECT_FALSE(Visible(controls_[2].window));
  EXPECT_EQ(controls_[2].state & 3, 1u);

  SendMessageW(tab, TCM_SETCURSEL, 1, 0);
  RefreshDialogItems(context_, &dialog_, 1);
  EXPECT_FALSE(Visible(controls_[1].window));
  EXPECT_TRUE(Visible(controls_[2].window));
  (void)window;
}

TEST_F(RefreshDialog, Control2164IsEnabledButNeverDisabled) {
  Open();
  HWND options = controls_[3].window;
  SetGreyed(controls_[3], true);
  RefreshDialogItems(context_, &dialog_, 1);
  EXPECT_TRUE(IsWindowEnabled(options));
  EnableWindow(options, FALSE);
  SetGreyed(controls_[3], false);
  RefreshDialogItems(context_, &dialog_, 1);
  EXPECT_TRUE(IsWindowEnabled(options));
}

TEST_F(RefreshDialog, ADeviceSheetThatMayChangeNothingGreysEveryControl) {
  Open();
  // Writable, the rules leave every control enabled; read-only, every
  // control is greyed, 2164 too, whatever the rules say.
  context_->work->sheetKind = kSheetKindDevice;
  context_->work->sheetWritable = 1;
  RefreshDialogItems(context_, &dialog_, 1);
  for (const ControlRecord& control : controls_) {
    if (Visible(control.window)) EXPECT_TRUE(IsWindowEnabled(control.window)) << control.controlId;
  }
  context_->work->sheetWritable = 0;
  RefreshDialogItems(context_, &dialog_, 1);
  for (const ControlRecord& control : controls_) {
    EXPECT_FALSE(IsWindowEnabled(control.window)) << control.controlId;
    EXPECT_NE(control.state & 0xCu, 0u) << control.controlId;
  }
}

TEST_F(RefreshDialog, LockIconsBesideDisabledControlsWithAMessage) {
  // No tab pages here: both controls stay shown.
  controls_[0].extra = nullptr;
  HWND window = Open();
  for (int i : {1, 2}) SetGreyed(controls_[i], true);
  RefreshDialogItems(context_, &dialog_, 1);
  for (int i : {1, 2}) {
    ControlRecord& control = controls_[i];
    EXPECT_FALSE(IsWindowEnabled(control.window)) << control.controlId;
    HWND icon = FindLockIcon(window, &control);
    ASSERT_NE(icon, nullptr) << control.controlId;
    EXPECT_EQ(GetWindowLongPtrW(icon, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&control));
    EXPECT_EQ(GetWindow(control.window, GW_HWNDNEXT), icon) << control.controlId;
    WCHAR className[16] = {};
    GetClassNameW(icon, className, 16);
    EXPECT_EQ(lstrcmpiW(className, u"Static"), 0);
    RECT at = RectIn(window, icon);
    RECT of = RectIn(window, control.window);
    EXPECT_EQ(at.right - at.left, kLockIconSize);
    EXPECT_EQ(at.bottom - at.top, kLockIconSize);
    EXPECT_EQ(at.left, of.left - kLockIconSize) << control.controlId;
    // 2501 is 40 high: the icon at its top; 2502 is 16 high: 20 above its
    // bottom.
    EXPECT_EQ(at.top, i == 1 ? of.top : of.bottom - kLockIconSize) << control.controlId;
  }

  SetGreyed(controls_[1], false);
  RefreshDialogItems(context_, &dialog_, 1);
  EXPECT_TRUE(IsWindowEnabled(controls_[1].window));
  EXPECT_EQ(FindLockIcon(window, &controls_[1]), nullptr);
  EXPECT_NE(FindLockIcon(window, &controls_[2]), nullptr);

  // Hidden, the control takes its icon with it.
  controls_[2].state |= 1;
  RefreshDialogItems(context_, &dialog_, 1);
  EXPECT_FALSE(Visible(controls_[2].window));
  EXPECT_EQ(FindLockIcon(window, &controls_[2]), nullptr);
}

TEST_F(RefreshDialog, NoPermissionDropsTheMessagesForGood) {
  HWND window = Open();
  SetItemValue(context_, kItemOSKind, 2);
  SetItemValue(context_, kItemNoPermission, 1);
  SetItemValue(context_, kItemCallSrc, 1);
  SetGreyed(controls_[1], true);
  RefreshDialogItems(context_, &dialog_, 1);
  EXPECT_FALSE(IsWindowEnabled(controls_[1].window));
  EXPECT_EQ(controls_[1].messageId, 0);
  EXPECT_EQ(FindLockIcon(window, &controls_[1]), nullptr);
  // The ids stay cleared when the items change back.
  SetItemValue(context_, kItemNoPermission, 0);
  RefreshDialogItems(context_, &dialog_, 1);
  EXPECT_EQ(controls_[1].messageId, 0);
  EXPECT_EQ(FindLockIcon(window, &controls_[1]), nullptr);
}

}  // namespace dialog_refresh_test

// The item control procedure on the sample's basic page (dialog 1002)
// made modeless, with control-type rows that subclass with it:
// - Number keys: digits, backspace, the language's decimal separator in a
//   field with decimals (none in a whole-number field), and "-" only while
//   an adjustment item (702, 703, 709) is edited (table).
// - A text edit of a 9-byte item under code page 932: 8 bytes fit, a
//   double-byte character that would make 9 is swallowed while a single
//   byte fits; a letters-and-digits node swallows "-"; a paste into a
//   full edit is swallowed. Select all, copy and paste pass the filters;
//   a paste is checked as typing would be.
// - Arrow keys on a number edit: at the maximum nothing changes and no
//   notification 55 goes out; one below lands on it; flag 0x200000 stops
//   stepping.
// - The printer picture: a tray area gives the hand cursor and the row's
//   hint while combo 2007 is enabled, neither while it is greyed; a
//   release selects the tray in 2007 through its command handler and
//   sends PSM_CHANGED; under the tray lock another tray's area is refused;
//   a right press while the left button is down releases it there.
// - Picture areas: gates, shifts, conditions and areas measured from the
//   right edge (table).
// - The hint: placed 16 pixels from the right edge and 12 above the
//   taskbar; made hidden with timer 1; shown a second later only while the
//   pointer stayed; hidden again by any command.
// - The lock icon's click explains the lock or the information text.
// - Context help: WinHelp's (control id, help id) pairs, HTML Help's topic,
//   nothing for help id 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context/model.h"
#include "description/description_layout.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "rules/pjl_option_table.h"
#include "standin/core.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/control_type_rows.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/help_topics.h"
#include "ui64/services/control_items.h"
#include "ui64/services/dialog_tables.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/help_loader.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_control.h"

namespace item_control_test {

std::vector<uint32_t> gSelected;
std::vector<int64_t> gArrowNotes;

LRESULT FillTrays(SettingsContext*, DialogRecord*, ControlRecord* control) {
  if (control->controlId != kControlTrayCombo) return 0;
  const uint32_t trays[] = {5601, 5603, 5602};
  for (uint32_t tray : trays) {
    LRESULT at = SendMessageW(control->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray"));
    SendMessageW(control->window, CB_SETITEMDATA, static_cast<WPARAM>(at), tray);
  }
  return 1;
}

LRESULT RecordSelection(SettingsContext*, DialogRecord*, ControlRecord* control, WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
  LRESULT at = SendMessageW(control->window, CB_GETCURSEL, 0, 0);
  gSelected.push_back(static_cast<uint32_t>(SendMessageW(control->window, CB_GETITEMDATA, at, 0)));
  return 1;
}

int32_t RecordArrowStep(SettingsContext*, uint32_t code, void* parameter, void*) {
  if (code == kNotifyArrowStep) gArrowNotes.push_back(static_cast<const int64_t*>(parameter)[1]);
  return 0;
}

constexpr ControlType kRows[] = {
    {2, nullptr, nullptr, nullptr, nullptr, nullptr, ItemControlProc},
    {43, nullptr, FillTrays, nullptr, RecordSelection, nullptr, ItemControlProc},
    {61, nullptr, nullptr, nullptr, nullptr, nullptr, ItemControlProc},
    {63, nullptr, nullptr, nullptr, nullptr, nullptr, ItemControlProc},
};

// A description node of the given value kind whose option link points at
// a value record: built by hand in the byte layout.
struct FakeNode {
  uint8_t node[kItemNodeSize] = {};
  uint8_t record[kNumericRecordSize] = {};
  FakeNode(uint16_t uiType) {
    StoreU16(node, kNodeUiType, uiType);
    StoreLink(node, kNodeOptions, record);
  }
};

class ItemControl : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    gSelected.clear();
    gArrowNotes.clear();
    controltyperows::UseControlTypeRows(kRows, 4);
    window_ = OpenDialog(1002);
    ASSERT_NE(window_, nullptr);
    RunPosted(window_);
  }
  void TearDown() override {
    standin::SetProfileValue("acp", "1252");
    DialogEngineTest::TearDown();
  }
  HWND window_ = nullptr;
};

TEST_F(ItemControl, NumberKeys) {
  // A length field shows tenths of a millimetre; a field of scale 0 (the
  // copies) whole numbers.
  ControlRecord adjustment = {};
  adjustment.item = FindItem(context_, 702);
  ASSERT_NE(adjustment.item, nullptr);
  adjustment.flags = kControlFlagLengthInUnits;
  FakeNode wholeNode{kUiNumeric};
  ControlRecord whole = {};
  whole.node = wholeNode.node;
  struct Case {
    const char* name;
    WCHAR key;
    bool european;
    bool adjusting;
    bool decimals;
    int allowed;
  } cases[] = {
      {"digit", u'7', false, false, true, 1},
      {"backspace", u'\b', false, false, true, 1},
      {"point", u'.', false, false, true, 1},
      {"comma outside Europe", u',', false, false, true, 0},
      {"comma in Europe", u',', true, false, true, 1},
      {"point in Europe", u'.', true, false, true, 0},
      {"minus", u'-', false, false, true, 0},
      {"minus while adjusting", u'-', false, true, true, 1},
      {"letter", u'a', false, true, true, 0},
      {"digit in a whole number", u'7', false, false, false, 1},
      {"point in a whole number", u'.', false, false, false, 0},
      {"comma in a whole number in Europe", u',', true, false, false, 0},
      {"paste key", u'\x16', false, false, false, 0},
  };
  for (const Case& c : cases) {
    SetItemValue(context_, kItemLanguageId, c.european ? 3 : 1);
    if (c.adjusting) SetAdjustmentEditItem(context_, &adjustment);
    else ClearAdjustmentEditItem(context_);
    EXPECT_EQ(IsNumberKeyAllowed(context_, c.decimals ? &adjustment : &whole, c.key), c.allowed) << c.name;
  }
  ClearAdjustmentEditItem(context_);
}

class TextEdit : public ItemControl {
 protected:
  void SetUp() override {
    ItemControl::SetUp();
    standin::SetProfileValue("acp", "932");
    control_ = Control(1002, 2388);
    ASSERT_NE(control_, nullptr);
    ASSERT_NE(control_->window, nullptr);
    // The user code: a text item of 9 bytes.
    control_->item = FindItem(context_, kItemUserCode);
    ASSERT_NE(control_->item, nullptr);
    ASSERT_EQ(ItemSize(control_->item->typeWord), 9u);
    control_->node = node_.node;
  }
  std::u16string Text() {
    WCHAR buffer[64] = {};
    GetWindowTextW(control_->window, buffer, 64);
    return buffer;
  }
  void Type(const std::u16string& before, WCHAR key) {
    SetWindowTextW(control_->window, before.c_str());
    SendMessageW(control_->window, EM_SETSEL, before.size(), before.size());
    SendMessageW(control_->window, WM_CHAR, key, 0);
  }
  static constexpr uint16_t kItemUserCode = 203;
  ControlRecord* control_ = nullptr;
  FakeNode node_{kUiString};
};

TEST_F(TextEdit, ByteLimitInTheAnsiCodePage) {
  struct Case {
    const char* name;
    std::u16string before;
    WCHAR key;
    bool taken;
  } cases[] = {
      {"eighth byte fits", u"1234567", u'8', true},
      {"ninth byte refused", u"12345678", u'9', false},
      {"double-byte making 9 refused", u"1234567", u'\u3042', false},
      {"double-byte making 8 fits", u"123456", u'\u3042', true},
      {"backspace always", u"12345678", u'\b', true},
  };
  for (const Case& c : cases) {
    Type(c.before, c.key);
    EXPECT_EQ(Text() != c.before, c.taken) << c.name;
  }
  // Letters and digits only.
  StoreU16(node_.record, kStrCharKind, 0x2);
  Type(u"ab", u'-');
  EXPECT_EQ(Text(), u"ab");
  Type(u"ab", u'c');
  EXPECT_EQ(Text(), u"abc");
}

TEST_F(TextEdit, PasteIntoAFullEditIsSwallowed) {
  standin::SetClipboardText("xy");
  SetWindowTextW(control_->window, u"12345678");
  SendMessageW(control_->window, EM_SETSEL, 8, 8);
  SendMessageW(control_->window, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(), u"12345678");
  SetWindowTextW(control_->window, u"1234");
  SendMessageW(control_->window, EM_SETSEL, 4, 4);
  SendMessageW(control_->window, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(), u"1234xy");
  standin::ClearClipboard();
}

// Select all, copy and paste are commands, not text: a full box still
// copies, a letters-and-digits box still pastes; what a paste brings is
// checked as typing would be.
TEST_F(TextEdit, ClipboardKeysPassAndAPasteIsCheckedAsTyping) {
  struct Case {
    const char* name;
    uint16_t charKinds;
    std::u16string before;
    const char* clipboard;
    std::u16string after;
  } cases[] = {
      {"letters and digits pasted", 0x2, u"ab", "c1", u"c1"},
      {"a sign refused in letters and digits", 0x2, u"ab", "c-1", u"ab"},
      {"any text where any is typed", 0x0, u"ab", "c-1", u"c-1"},
  };
  for (const Case& c : cases) {
    StoreU16(node_.record, kStrCharKind, c.charKinds);
    standin::SetClipboardText(c.clipboard);
    Type(c.before, u'\x01');  // Ctrl+A
    SendMessageW(control_->window, WM_CHAR, u'\x16', 0);  // Ctrl+V
    EXPECT_EQ(Text(), c.after) << c.name;
  }
  // Ctrl+C in a full box copies.
  StoreU16(node_.record, kStrCharKind, 0x2);
  Type(u"12345678", u'\x01');
  SendMessageW(control_->window, WM_CHAR, u'\x03', 0);
  SetWindowTextW(control_->window, u"");
  SendMessageW(control_->window, WM_CHAR, u'\x16', 0);
  EXPECT_EQ(Text(), u"12345678");
  standin::ClearClipboard();
}

TEST_F(ItemControl, ArrowKeysOnANumberEdit) {
  ControlRecord* control = Control(1002, 2388);
  ASSERT_NE(control, nullptr);
  // The record is put back before the dialog's last paint, which must not
  // meet the node that lives on this test's stack.
  struct Restore {
    ControlRecord* control;
    ControlRecord saved;
    ~Restore() { *control = saved; }
  } restore{control, *control};
  control->controlType = 63;
  control->item = FindItem(context_, kItemCopies);
  ASSERT_NE(control->item, nullptr);
  FakeNode node(kUiNumeric);
  StoreI32(node.record, kNumMinimum, 1);
  StoreI32(node.record, kNumMaximum, 20);
  control->node = node.node;
  ModuleRow(0).notify = RecordArrowStep;

  SetItemOption(context_, control->item, 20);
  SendMessageW(control->window, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(GetItemOption(context_, control->item), 20u);
  EXPECT_TRUE(gArrowNotes.empty()) << "nothing to step, nothing told";

  SetItemOption(context_, control->item, 19);
  SendMessageW(control->window, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(GetItemOption(context_, control->item), 20u);
  ASSERT_EQ(gArrowNotes.size(), 1u);
  EXPECT_EQ(gArrowNotes[0], 20);

  SendMessageW(control->window, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetItemOption(context_, control->item), 19u);
  SetItemOption(context_, control->item, 1);
  SendMessageW(control->window, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetItemOption(context_, control->item), 1u);

  control->flags |= kControlFlagNoArrowStep;
  SendMessageW(control->window, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(GetItemOption(context_, control->item), 1u);
  EXPECT_EQ(gArrowNotes.size(), 2u);
}

TEST_F(ItemControl, PictureAreas) {
  const PictureAreaRow* trays = GetControlTableA(0, 0);
  const ConditionalAreaRow* outputs = GetControlTableC(0, 0);
  SetItemValue(context_, 10059, 0);
  RECT area = {};
  const PictureAreaRow* row = HitTestPictureArea(context_, &area, {30, 95}, trays);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->value, 5603);
  EXPECT_EQ(area.top, 94);
  EXPECT_EQ(HitTestPictureArea(context_, &area, {30, 79}, trays), nullptr);
  EXPECT_EQ(HitTestPictureArea(context_, &area, {140, 85}, trays), nullptr) << "right edge out";
  row = HitTestPictureArea(context_, &area, {210, 65}, trays);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->value, 5604);
  EXPECT_EQ(HitTestPictureAreaEx(context_, &area, {200, 30}, outputs), nullptr) << "no finisher, no shift tray";

  // The finisher moves the manual feed up and brings the shift tray.
  SetOptionById(context_, 10059, 1);
  EXPECT_EQ(HitTestPictureArea(context_, &area, {210, 65}, trays), nullptr);
  row = HitTestPictureArea(context_, &area, {210, 50}, trays);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(area.top, 48);
  const ConditionalAreaRow* bin = HitTestPictureAreaEx(context_, &area, {200, 30}, outputs);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bin->value, 7);
  SetOptionById(context_, 10059, 0);

  // An area measured from the right edge takes negative x; a gate item
  // without option 1 skips its row.
  const AreaShift none[] = {{0, 0, 0}};
  const PictureAreaRow fromRight[] = {
      {1, {-10, 0, -40, 10}, 0, 9, 0, 0, none},
      {2, {0, 0, 100, 10}, 10059, 8, 0, 0, none},
      {},
  };
  row = HitTestPictureArea(context_, &area, {-20, 5}, fromRight);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->value, 9);
  EXPECT_EQ(HitTestPictureArea(context_, &area, {-5, 5}, fromRight), nullptr);
  EXPECT_EQ(HitTestPictureArea(context_, &area, {20, 5}, fromRight), nullptr) << "gate closed";
}

class PrinterPicture : public ItemControl {
 protected:
  void SetUp() override {
    ItemControl::SetUp();
    picture_ = Control(1002, kControlPrinterPicture);
    combo_ = Control(1002, kControlTrayCombo);
    ASSERT_NE(picture_, nullptr);
    ASSERT_NE(picture_->window, nullptr);
    ASSERT_NE(combo_, nullptr);
    picture_->state &= ~kControlDisabledMask;
    combo_->state &= ~kControlDisabledMask;
    GetWindowRect(picture_->window, &rect_);
  }
  LPARAM ScreenPoint(int x, int y) { return MAKELPARAM(rect_.left + x, rect_.top + y); }
  LPARAM ClientPoint(int x, int y) { return MAKELPARAM(x, y); }
  ControlRecord* picture_ = nullptr;
  ControlRecord* combo_ = nullptr;
  RECT rect_ = {};
};

TEST_F(PrinterPicture, HoverGivesTheHandAndTheTrayHint) {
  DialogUiState& ui = context_->work->ui;
  ASSERT_NE(ui.handCursor, nullptr);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  SendMessageW(picture_->window, WM_NCHITTEST, 0, ScreenPoint(30, 95));
  EXPECT_EQ(GetCursor(), ui.handCursor);
  EXPECT_EQ(picture_->hintId, 5603);
  EXPECT_EQ(ui.hintedControlId, kControlPrinterPicture);
  SendMessageW(picture_->window, WM_NCHITTEST, 0, ScreenPoint(5, 5));
  EXPECT_NE(GetCursor(), ui.handCursor) << "off the areas the cursor comes back";

  combo_->state |= 1u << kControlDisabledShift;
  SendMessageW(picture_->window, WM_NCHITTEST, 0, ScreenPoint(30, 95));
  EXPECT_NE(GetCursor(), ui.handCursor);
  EXPECT_EQ(picture_->hintId, 0);
}

TEST_F(PrinterPicture, ReleaseChoosesTheTray) {
  standin::JournalMessages(Frame());
  SendMessageW(picture_->window, WM_LBUTTONUP, 0, ClientPoint(30, 95));
  ASSERT_EQ(gSelected.size(), 1u);
  EXPECT_EQ(gSelected[0], 5603u);
  std::vector<UINT> frame = standin::JournalledMessages(Frame());
  EXPECT_NE(std::find(frame.begin(), frame.end(), PSM_CHANGED), frame.end());
  standin::ClearMessageJournal();

  // The tray lock holds tray 1: another tray's area changes nothing.
  SetItemValue(context_, 10419, 1);
  SetItemValue(context_, 1234, 1);
  SendMessageW(picture_->window, WM_LBUTTONUP, 0, ClientPoint(30, 95));
  EXPECT_EQ(gSelected.size(), 1u);
  SendMessageW(picture_->window, WM_LBUTTONUP, 0, ClientPoint(30, 85));
  ASSERT_EQ(gSelected.size(), 2u);
  EXPECT_EQ(gSelected[1], 5601u);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
}

// A right press while the left button drags over the picture arrives as
// the left button's release, with the same keys and point.
TEST_F(PrinterPicture, RightPressWhileDraggingReleasesTheLeftButton) {
  MSG posted = {};
  EXPECT_EQ(SendMessageW(picture_->window, WM_RBUTTONDOWN, MK_RBUTTON, ClientPoint(30, 95)), 0);
  EXPECT_FALSE(PeekMessageW(&posted, picture_->window, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE));
  EXPECT_EQ(SendMessageW(picture_->window, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, ClientPoint(30, 95)), 0);
  ASSERT_TRUE(PeekMessageW(&posted, picture_->window, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
  EXPECT_EQ(posted.wParam, static_cast<WPARAM>(MK_LBUTTON | MK_RBUTTON));
  EXPECT_EQ(posted.lParam, ClientPoint(30, 95));
  DispatchMessageW(&posted);
  ASSERT_EQ(gSelected.size(), 1u);
  EXPECT_EQ(gSelected[0], 5603u);
}

TEST_F(ItemControl, HintPlacementAndLife) {
  standin::SetTaskbarRect({0, 728, 1024, 768});
  ControlRecord* media = Control(1002, 2064);
  ASSERT_NE(media, nullptr);
  ASSERT_NE(media->hintId, 0);
  POINT corner = {1010, 760};
  ScreenToClient(window_, &corner);
  ShowItemHint(context_, media, window_, corner.x, corner.y, -1);
  DialogUiState& ui = context_->work->ui;
  ASSERT_NE(ui.hintWindow, nullptr);
  EXPECT_FALSE(IsWindowVisible(ui.hintWindow)) << "made hidden until its timer";
  EXPECT_EQ(ui.hintTimer, kHintTimerId);
  RECT rect = {};
  GetWindowRect(ui.hintWindow, &rect);
  EXPECT_EQ(rect.right, 1024 - kHintRightMargin);
  EXPECT_EQ(rect.bottom, 728 - kHintBottomMargin);

  ShowHintWindow(context_);
  EXPECT_TRUE(IsWindowVisible(ui.hintWindow));
  SendMessageW(window_, WM_COMMAND, MAKEWPARAM(4321, 0), 0);
  EXPECT_EQ(ui.hintWindow, nullptr) << "any command hides the hint";
  EXPECT_EQ(ui.hintTimer, 0u);
}

// The hint made at hover shows when its timer fires a second later on the
// world clock, and only while the pointer is still over the control.
TEST_F(ItemControl, HintShowsAfterASecondOnlyIfThePointerStayed) {
  struct Clock {
    ~Clock() { standin::UseRealClock(); }
  } clock;
  standin::SetTick(20000);
  ControlRecord* name = Control(1002, 2388);
  ASSERT_NE(name, nullptr);
  struct Restore {
    ControlRecord* control;
    ControlRecord saved;
    ~Restore() { *control = saved; }
  } restore{name, *name};
  name->hintId = 31070;
  RECT box = {};
  GetWindowRect(name->window, &box);
  SetFocus(name->window);
  const DialogUiState& ui = context_->work->ui;
  for (bool stayed : {true, false}) {
    SCOPED_TRACE(stayed);
    SetCursorPos(box.left + 2, box.top + 2);
    POINT at = {box.left, box.bottom + 4};
    ScreenToClient(window_, &at);
    ShowItemHint(context_, name, window_, at.x, at.y, -1);
    ASSERT_NE(ui.hintWindow, nullptr);
    standin::AdvanceTick(999);
    RunPosted(window_);
    EXPECT_FALSE(IsWindowVisible(ui.hintWindow)) << "not before a second";
    if (!stayed) SetCursorPos(box.right + 40, box.bottom + 40);
    standin::AdvanceTick(1);
    RunPosted(window_);
    ASSERT_NE(ui.hintWindow, nullptr);
    EXPECT_EQ(IsWindowVisible(ui.hintWindow) != FALSE, stayed);
    EXPECT_EQ(ui.hintTimer, 0u);
    HideHintWindow(context_);
  }
}

TEST_F(ItemControl, LockIconExplainsTheLock) {
  ControlRecord icon = {};
  icon.controlId = 4999;
  icon.messageId = 31071;
  icon.lockedMessageId = 31070;
  HWND window = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 16, 16, window_, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  AttachLockIconProc(window, &icon);
  SendMessageW(window, WM_LBUTTONUP, 0, 0);
  icon.lockable = 1;
  icon.lockItem = 10419;
  SetItemValue(context_, 10419, 1);
  SendMessageW(window, WM_LBUTTONUP, 0, 0);
  // Not locked by its item, but flagged for the lock icon: locked too.
  SetItemValue(context_, 10419, 0);
  icon.extraFlags |= kExtraFlagLockIcon;
  SendMessageW(window, WM_LBUTTONUP, 0, 0);
  auto boxes = standin::MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, u"This media type cannot be used with the chosen tray.");
  EXPECT_EQ(boxes[1].text, u"Chooses the paper the job is printed on.");
  EXPECT_EQ(boxes[2].text, boxes[1].text);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.style & 0xF0u, MB_ICONINFORMATION);
    EXPECT_EQ(box.caption, std::u16string(context_->work->printerName));
  }
  DestroyWindow(window);
}

TEST_F(ItemControl, ContextHelp) {
  ControlRecord* source = Control(1002, kControlTrayCombo);
  ASSERT_NE(source, nullptr);
  context_->model->fields[kModelFlagWord].number = 0;
  HELPINFO info = {sizeof(HELPINFO), HELPINFO_WINDOW, kControlTrayCombo, source->window, 0, {0, 0}};
  SendMessageW(window_, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  auto journal = standin::HelpJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_FALSE(journal[0].viewer);
  EXPECT_EQ(journal[0].command, HELP_WM_HELP);
  EXPECT_EQ(journal[0].owner, source->window);
  const auto* pairs = reinterpret_cast<const DWORD*>(journal[0].data);
  EXPECT_EQ(pairs[0], kControlTrayCombo);
  EXPECT_EQ(pairs[1], source->helpId);
  EXPECT_EQ(pairs[2], 0u);

  standin::ClearMessageBoxJournal();
  context_->model->fields[kModelFlagWord].number = 1;
  ShowItemContextHelp(window_, source->window, WM_CONTEXTMENU);
  journal = standin::HelpJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_TRUE(journal[0].viewer);
  EXPECT_EQ(journal[0].command, HH_DISPLAY_TOPIC);
  EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(journal[0].data)),
            std::u16string(FindHelpTopic(source->helpId)));

  standin::ClearMessageBoxJournal();
  uint16_t helpId = source->helpId;
  source->helpId = 0;
  ShowItemContextHelp(window_, source->window, WM_CONTEXTMENU);
  EXPECT_TRUE(standin::HelpJournal().empty());
  source->helpId = helpId;
}

}  // namespace item_control_test

// Value changes and conflicts on the sample description's rules, with a
// basic page whose controls edit the items those rules speak of:
// - Conflict table, each change made while the UI script plays the user:
//   MB_OK with information accepts and runs the answer's actions; MB_OK
//   with a warning refuses (old value back, notification 42,
//   UM_CONFLICTREFUSED with the message id); MB_OKCANCEL accepts on OK and
//   refuses on Cancel; MB_YESNO refuses on both answers, the actions
//   running on the restored value; a message without a row shows no box
//   and is accepted only for MB_OK with information.
// - A rule whose actions name a dialog opens it for real, once: a refresh
//   of the same node inside it opens nothing; OK keeps what changed inside
//   it (notification 35), Cancel gives it back (notification 34) and
//   refreshes the owner fully; a closing command forgets the open
//   conflict. A caption button's command and a check box's click on such
//   a node open the dialog the same way.
// - ResolveConflictByDialog: nothing without a rule that holds; else the
//   rule's box and the answer's actions.
// - A rule that changes item 37 loads that custom setting and selects it
//   in list 2001.
// - Option groups: kind 1 applies the paper selection, kind 2 sets change
//   bit 0x10000000 (also through an action of item 1048), other kinds, 0
//   included, reach the modules' event handlers as their code.
// - AdvanceItemValue skips disabled options and wraps; with none usable it
//   changes nothing.
// - A number edit's conflict waits for the posted box: Cancel there puts
//   back the value from before the field was entered and runs the IDCANCEL
//   actions; OK keeps the new value and runs the IDOK actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "rules/condition_eval.h"
#include "standin/loader.h"
#include "standin/user.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/button_controls.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/item_dialogs.h"
#include "ui64/sheet/value_change.h"

namespace value_change_test {

using dialogengine::DialogEngineTest;

uint16_t Key(const char* symbol) { return FindItemNameByName(nullptr, symbol)->nameKey; }
uint16_t Item(const char* symbol) { return FindItemNameByName(nullptr, symbol)->itemId; }
ULONG_PTR Code(const char* symbol) { return FindValueNameByName(nullptr, symbol)->code; }

// What the modules were told.
struct Seen {
  std::vector<uint32_t> notifications;
  std::vector<WPARAM> refusals;  // UM_CONFLICTREFUSED's message ids
  std::vector<uint16_t> events;
};
Seen gSeen;

int32_t RecordNotify(SettingsContext* context, uint32_t code, void* parameter, void* block) {
  gSeen.notifications.push_back(code);
  return DefaultModuleNotify(context, code, parameter, block);
}
LRESULT RecordDialogEvent(SettingsContext*, DialogRecord*, ControlRecord*, UINT message, WPARAM wParam, LPARAM,
                          void*) {
  if (message == UM_CONFLICTREFUSED) gSeen.refusals.push_back(wParam);
  return 0;
}
int32_t RecordEvent(SettingsContext*, uint16_t code, void*) {
  gSeen.events.push_back(code);
  return 1;
}

constexpr uint16_t kSort = 2007;
constexpr uint16_t kQuality = 2017;
constexpr uint16_t kPunch = 2036;
constexpr uint16_t kMethod = 2041;
constexpr uint16_t kOutPaper = 2053;
constexpr uint16_t kStaple = 2064;
constexpr uint16_t kOrientation = 2066;
constexpr uint16_t kOutPaperNumber = 2388;

class ValueChange : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    basic_[0] = {.nameKey = Key("XPD_xdmSortType"), .controlId = kSort, .controlType = 43};
    basic_[1] = {.nameKey = Key("XPD_PrintQuality"), .controlId = kQuality, .controlType = 43};
    basic_[2] = {.nameKey = Key("XPD_xdmPunchType"), .controlId = kPunch, .controlType = 43};
    basic_[3] = {.nameKey = Key("XPD_xdmPrnMethod"), .controlId = kMethod, .controlType = 43};
    basic_[4] = {.nameKey = Key("XPD_xdmOutPaperSize"), .controlId = kOutPaper, .controlType = 43};
    basic_[5] = {.nameKey = Key("XPD_xdmFuncSelectStaple"), .controlId = kStaple, .controlType = 43};
    basic_[6] = {.nameKey = Key("XPD_Orientation"), .controlId = kOrientation, .controlType = 43, .groupKind = 0};
    basic_[7] = {.nameKey = Key("XPD_xdmOutPaperSize"), .controlId = kOutPaperNumber,
                 .controlType = kControlTypeNumberEdit};
    presets_[0] = {.controlId = 2001, .controlType = 50};
    presets_[1] = {.nameKey = Key("XPD_xdmPrnMethod"), .controlId = 2002, .controlType = 24};
    dialogs_[0] = {1002, 0, 0x1, "XPD_IDD_BASIC", 0, basic_, 0, 8, nullptr, 0};
    dialogs_[1] = {1001, 0, 0x1, "XPD_IDD_PRESET", 0, presets_, 0, 2, nullptr, 0};
    // The finishing dialog that a stapling rule opens, without controls.
    dialogs_[2] = {1004, 0, 0x0, "XPD_IDD_FINISH", 0, nullptr, 0, 0, nullptr, 0};
    UseDialogs(&table_);
    PrepareDialogItems(context_, nullptr);
    ModuleRow(0).notify = RecordNotify;
    ModuleRow(0).dialog = RecordDialogEvent;
    ModuleRow(0).event = RecordEvent;
    gSeen = {};
    standin::ClearMessageBoxJournal();
  }

  ControlRecord* Basic(uint16_t id) { return Control(1002, id); }
  ULONG_PTR Option(const char* item) { return GetOptionById(context_, Item(item)); }
  void SetOption(const char* item, const char* value) { SetOptionById(context_, Item(item), Code(value)); }

  ControlRecord basic_[8];
  ControlRecord presets_[2];
  DialogRecord dialogs_[3];
  DialogTable table_ = {3, dialogs_};
};

// A message id that the message table has no row for.
constexpr uint16_t kNoRow = 999;

TEST_F(ValueChange, ConflictAnswers) {
  struct Case {
    const char* name;
    uint16_t control;
    const char* item;
    const char* before;
    const char* chosen;
    const char* answer;  // null: no box
    bool noRow;          // the rule's message has no row of the message table
    int refused;
    const char* after;
    const char* actionItem;  // an item the answer's actions set, and its value
    const char* actionValue;
    WPARAM message;
    int scaleSwitch = -1;  // scaling to the paper afterwards (-1: not checked)
  } cases[] = {
      {"information and OK accepts", kSort, "XPD_xdmSortType", "XDMSORT_SORT", "XDMSORT_SHIFT", "OK", false, 0,
       "XDMSORT_SHIFT", "XPD_xdmOutputTrayID", "XDMOUTBIN_UPPER", 0},
      {"a warning and OK refuses", kMethod, "XPD_xdmPrnMethod", "XDMPRNMETHOD_NORMAL", "XDMPRNMETHOD_STORED", "OK",
       false, 1, "XDMPRNMETHOD_NORMAL", nullptr, nullptr, 441},
      {"OK of OK and Cancel accepts", kOutPaper, "XPD_xdmOutPaperSize", "XDMOUTPAPER_SAME", "XDMOUTPAPER_A5", "OK",
       false, 0, "XDMOUTPAPER_A5", "XPD_xdmScaleType", "XDMSCALE_PAPER", 0, 1},
      {"Cancel of OK and Cancel refuses", kOutPaper, "XPD_xdmOutPaperSize", "XDMOUTPAPER_SAME", "XDMOUTPAPER_A5",
       "CANCEL", false, 1, "XDMOUTPAPER_SAME", "XPD_xdmScaleType", "XDMSCALE_PAPER", 442, 0},
      {"Yes refuses, its actions run", kQuality, "XPD_PrintQuality", "XDMRESO_600", "XDMRESO_1200", "YES", false, 1,
       "XDMRESO_600", "XPD_xdmMediaType", "XDMMEDIA_PLAIN", 443},
      {"No refuses, its actions run", kQuality, "XPD_PrintQuality", "XDMRESO_600", "XDMRESO_1200", "NO", false, 1,
       "XDMRESO_600", "XPD_xdmMediaType", "XDMMEDIA_THIN", 443},
      {"no row: information accepts", kSort, "XPD_xdmSortType", "XDMSORT_SORT", "XDMSORT_SHIFT", nullptr, true, 0,
       "XDMSORT_SHIFT", nullptr, nullptr, 0},
      {"no row: OK and Cancel refuses", kOutPaper, "XPD_xdmOutPaperSize", "XDMOUTPAPER_SAME", "XDMOUTPAPER_A5",
       nullptr, true, 1, "XDMOUTPAPER_SAME", nullptr, nullptr, kNoRow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The conditions of the rules: no shift tray, little memory, thin paper.
    SetItemValue(context_, Item("XPD_xdmOutputOptionTypeShiftTray"), 0);
    SetOption("XPD_xdmPrinterMemory", "XDMMEMORY_128MB");
    SetOption("XPD_xdmMediaType", "XDMMEDIA_THIN");
    SetOption("XPD_xdmOutputTrayID", "XDMOUTBIN_LOWER");
    SetOption("XPD_xdmScaleType", "XDMSCALE_PAPER");
    SetItemValue(context_, Item("XPD_xdmFuncSelectScale"), 0);
    SetOption(c.item, c.before);
    ControlRecord* control = Basic(c.control);
    ASSERT_NE(control->node, nullptr);
    uint8_t* rule = const_cast<uint8_t*>(GetBlockSwitchRules(GetNodeConditionBlock(control->node)));
    ASSERT_NE(rule, nullptr);
    uint16_t messageId = LoadU16(rule, kSrMessage);
    if (c.noRow) StoreU16(rule, kSrMessage, kNoRow);
    gSeen = {};
    standin::ClearMessageBoxJournal();

    int refused = -1;
    std::vector<standin::UiStep> steps;
    if (c.answer != nullptr) steps.push_back(standin::UiStepOf("answer", {c.answer}));
    steps.push_back(standin::UiCall(
        [&] { refused = ChangeItemValue(context_, Dialog(1002), control, Code(c.chosen)); }));
    RunPage(1002, std::move(steps));
    EXPECT_EQ(standin::UiStepsLeft(), 0u);
    StoreU16(rule, kSrMessage, messageId);

    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(Option(c.item), Code(c.after));
    if (c.actionItem != nullptr) EXPECT_EQ(Option(c.actionItem), Code(c.actionValue));
    if (c.scaleSwitch >= 0) EXPECT_EQ(GetItemValue(context_, Item("XPD_xdmFuncSelectScale")), c.scaleSwitch);
    auto boxes = standin::MessageBoxJournal();
    ASSERT_EQ(boxes.size(), c.answer != nullptr ? 1u : 0u);
    if (!boxes.empty()) EXPECT_EQ(boxes[0].caption, std::u16string(context_->work->printerName));
    std::vector<WPARAM> refusals;
    if (c.refused != 0) refusals.push_back(c.message);
    EXPECT_EQ(gSeen.refusals, refusals);
    bool told42 = std::find(gSeen.notifications.begin(), gSeen.notifications.end(), kNotifyChangeRefused) !=
                  gSeen.notifications.end();
    EXPECT_EQ(told42, c.refused != 0);
  }
}

// The user in the dialog that the rules opened: a refresh of the same
// node there opens nothing (no further dialog runs), and a setting changed
// there, then OK or Cancel.
std::vector<standin::UiStep> UseOpenedDialog(SettingsContext* context, const char* close) {
  return {standin::UiCall([context] {
            DialogRecord* dialog = FindDialog(context, 1002);
            ControlRecord* staple = FindControlByCtrlId(context, dialog, kStaple);
            EXPECT_EQ(context->dialogId, 1004u);
            EXPECT_EQ(RefreshDependentItems(context, dialog, staple->node, 0), 0);
            SetItemValue(context, kItemCopies, 7);
          }),
          standin::UiStepOf(close, {})};
}

TEST_F(ValueChange, RuleOpensItsDialogOnce) {
  // Stapling without a finisher opens the finishing dialog.
  ControlRecord* staple = Basic(kStaple);
  ASSERT_NE(staple->node, nullptr);
  // No custom setting is current (the sample's default is the first one):
  // dropping it would change item 37 again after the refresh.
  SetOptionById(context_, kItemPresetNo, kNoPresetOption);
  // The dialog comes from the test module, with OK and Cancel buttons.
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/UITESTPG.DLL", u"C:\\test\\UITESTPG.DLL"));
  HMODULE testModule = LoadLibraryW(u"C:\\test\\UITESTPG.DLL");
  ASSERT_NE(testModule, nullptr);
  HMODULE packageModule = LoadResourceDll(context_);
  context_->resourceModule = testModule;
  struct Case {
    const char* close;
    uint32_t told;
    ULONG_PTR copies;
  };
  for (const Case& c : {Case{"ok", kNotifySubDialogKept, 7}, Case{"cancel", kNotifySubDialogDropped, 1}}) {
    SCOPED_TRACE(c.close);
    SetItemValue(context_, kItemCopies, 1);
    SetItemValue(context_, Item("XPD_xdmFuncSelectStaple"), 0);
    context_->dialogId = 1002;
    gSeen = {};
    standin::SetUiScript(UseOpenedDialog(context_, c.close));
    ResetPendingConflict(context_, WM_COMMAND, IDOK, 0, 0);
    EXPECT_EQ(ChangeItemValue(context_, Dialog(1002), staple, 1), 0);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    EXPECT_EQ(standin::UiStepsLeft(), 0u);
    // One dialog ran, and told the modules how it ended.
    EXPECT_EQ(std::count(gSeen.notifications.begin(), gSeen.notifications.end(), c.told), 1);
    EXPECT_EQ(std::count(gSeen.notifications.begin(), gSeen.notifications.end(),
                         kNotifySubDialogKept + kNotifySubDialogDropped - c.told), 0);
    EXPECT_EQ(context_->dialogId, 1002u);
    // The actions took stapling back; what changed in the dialog stays
    // after OK and goes after Cancel, which refreshed the page fully and
    // consumed the change states.
    EXPECT_EQ(GetItemValue(context_, Item("XPD_xdmFuncSelectStaple")), 0u);
    EXPECT_EQ(GetItemValue(context_, kItemCopies), c.copies);
    if (c.told == kNotifySubDialogDropped) EXPECT_EQ(IsAnyItemChanged(context_), 0);
  }
  // While the conflict is open nothing opens again (an empty script would
  // fail a dialog's step); a closing command ends it.
  standin::SetUiScript({});
  gSeen = {};
  context_->work->ui.pendingConflict = 1;
  context_->work->ui.pendingConflictNode = staple->node;
  EXPECT_EQ(RefreshDependentItems(context_, Dialog(1002), staple->node, 0), 0);
  EXPECT_TRUE(gSeen.notifications.empty());
  ResetPendingConflict(context_, WM_COMMAND, IDCANCEL, 0, 0);
  EXPECT_EQ(context_->work->ui.pendingConflict, 0);
  SetItemValue(context_, Item("XPD_xdmFuncSelectStaple"), 1);
  standin::SetUiScript({standin::UiStepOf("cancel", {})});
  EXPECT_EQ(RefreshDependentItems(context_, Dialog(1002), staple->node, 0), 1);
  EXPECT_EQ(standin::UiStepsLeft(), 0u);
  context_->resourceModule = packageModule;
  FreeLibrary(testModule);
}

TEST_F(ValueChange, CaptionButtonAndCheckBoxOpenTheDialogTheirRuleNames) {
  // A caption button on the stapling node: stapling is on without a
  // finisher, so its command opens the finishing dialog.
  ControlRecord button = *Basic(kStaple);
  button.controlType = 24;
  SetOptionById(context_, kItemPresetNo, kNoPresetOption);
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/UITESTPG.DLL", u"C:\\test\\UITESTPG.DLL"));
  HMODULE testModule = LoadLibraryW(u"C:\\test\\UITESTPG.DLL");
  ASSERT_NE(testModule, nullptr);
  HMODULE packageModule = LoadResourceDll(context_);
  context_->resourceModule = testModule;
  SetItemValue(context_, Item("XPD_xdmFuncSelectStaple"), 1);
  context_->dialogId = 1002;
  SettingsContext* context = context_;
  standin::SetUiScript({standin::UiCall([context] { EXPECT_EQ(context->dialogId, 1004u); }),
                        standin::UiStepOf("cancel", {})});
  ResetPendingConflict(context_, WM_COMMAND, IDOK, 0, 0);
  EXPECT_EQ(HandleCaptionCommand(context_, Dialog(1002), &button, MAKEWPARAM(kStaple, BN_CLICKED), 0), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(standin::UiStepsLeft(), 0u) << "the dialog ran";
  EXPECT_EQ(context_->dialogId, 1002u);
  EXPECT_EQ(GetItemValue(context_, Item("XPD_xdmFuncSelectStaple")), 0u) << "the actions took stapling back";

  // A check box on the same node: its click changes the item through the
  // value change, whose rule opens the dialog the same way.
  ControlRecord box = *Basic(kStaple);
  box.controlType = 22;
  box.window = CreateWindowExW(0, u"Button", u"", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 20, 20, Frame(),
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(kStaple)), nullptr, nullptr);
  HWND ownWindow = Dialog(1002)->window;
  Dialog(1002)->window = Frame();
  CheckDlgButton(Frame(), kStaple, BST_CHECKED);
  standin::SetUiScript({standin::UiCall([context] { EXPECT_EQ(context->dialogId, 1004u); }),
                        standin::UiStepOf("cancel", {})});
  ResetPendingConflict(context_, WM_COMMAND, IDOK, 0, 0);
  EXPECT_EQ(HandleCheckBoxCommand(context_, Dialog(1002), &box, MAKEWPARAM(kStaple, BN_CLICKED), 0), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(standin::UiStepsLeft(), 0u) << "the dialog ran";
  EXPECT_EQ(GetItemValue(context_, Item("XPD_xdmFuncSelectStaple")), 0u);
  Dialog(1002)->window = ownWindow;
  DestroyWindow(box.window);

  // Without a node the command does nothing (an empty script would fail a
  // dialog's step).
  standin::SetUiScript({});
  button.node = nullptr;
  EXPECT_EQ(HandleCaptionCommand(context_, Dialog(1002), &button, MAKEWPARAM(kStaple, BN_CLICKED), 0), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  context_->resourceModule = packageModule;
  FreeLibrary(testModule);
}

TEST_F(ValueChange, ResolveByDialogShowsTheRuleThatHoldsAndRunsTheAnswer) {
  const uint8_t* node = Basic(kOutPaper)->node;
  SetOption("XPD_xdmOutPaperSize", "XDMOUTPAPER_SAME");
  EXPECT_EQ(ResolveConflictByDialog(context_, Dialog(1002), node), 0);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
  SetOption("XPD_xdmOutPaperSize", "XDMOUTPAPER_A5");
  standin::QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(ResolveConflictByDialog(context_, Dialog(1002), node), IDCANCEL);
  EXPECT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_EQ(Option("XPD_xdmOutPaperSize"), Code("XDMOUTPAPER_SAME"));
  // No dialog opened.
  EXPECT_EQ(std::count(gSeen.notifications.begin(), gSeen.notifications.end(), kNotifySubDialogDropped), 0);
}

TEST_F(ValueChange, RuleThatChangesTheCustomSettingSelectsIt) {
  HWND window = OpenDialog(1001);
  RunPosted(window);
  HWND list = presets_[0].window;
  ASSERT_NE(list, nullptr);
  for (const char16_t* name : {u"0", u"1", u"2", u"3"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SetOptionById(context_, kItemPresetNo, 119);
  // The secure print method makes custom setting 2 current.
  EXPECT_EQ(ChangeItemValue(context_, Dialog(1001), &presets_[1], Code("XDMPRNMETHOD_SECURE")), 0);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 121u);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ValueChange, OptionGroups) {
  SetItemValue(context_, Item("XPD_xdmScaleH"), 50);
  ResetChangeStates(context_);
  RefreshOptionGroup(context_, 1);
  EXPECT_NE(FindItem(context_, Item("XPD_xdmScaleH"))->stateGroup & 3, 0u);
  for (uint16_t kind : {3, 4}) RefreshOptionGroup(context_, kind);
  EXPECT_TRUE(gSeen.events.empty());

  ClearChangeBits(context_, kChangeEverything);
  RefreshOptionGroup(context_, kGroupEverything);
  EXPECT_NE(GetChangeBits(context_) & kChangeEverything, 0u);
  EXPECT_TRUE(gSeen.events.empty());

  RefreshOptionGroup(context_, 0);
  RefreshOptionGroup(context_, 7);
  EXPECT_EQ(gSeen.events, (std::vector<uint16_t>{0, 7}));

  // An action of item 1048: a change of orientation shows every control
  // again.
  ClearChangeBits(context_, kChangeEverything);
  EXPECT_EQ(ChangeItemValue(context_, Dialog(1002), Basic(kOrientation), Code("IDC_PRESET_RADIO_LANDSCAPE")), 0);
  EXPECT_NE(GetChangeBits(context_) & kChangeEverything, 0u);
  EXPECT_EQ(Option("XPD_Orientation"), Code("IDC_PRESET_RADIO_LANDSCAPE"));
}

TEST_F(ValueChange, AdvanceSkipsDisabledOptionsAndWraps) {
  ControlRecord* punch = Basic(kPunch);
  ASSERT_NE(punch->node, nullptr);
  // Without a punch unit that tells its types, the three unit-bound types
  // are disabled.
  ASSERT_NE(IsOptionDisabled(punch->node, static_cast<uint16_t>(Code("XDMPUNCH_NA2_TOP")), context_), 0u);
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {{"XDMPUNCH_TOP", "XDMPUNCH_LEFT"}, {"XDMPUNCH_LEFT", "XDMPUNCH_RIGHT"}, {"XDMPUNCH_RIGHT", "XDMPUNCH_TOP"}};
  for (const Case& c : cases) {
    SetOption("XPD_xdmPunchType", c.from);
    EXPECT_EQ(AdvanceItemValue(context_, Dialog(1002), punch, WM_LBUTTONUP, 0, 0), 1) << c.from;
    EXPECT_EQ(Option("XPD_xdmPunchType"), Code(c.to)) << c.from;
  }
  // A value not in the list moves nothing.
  SetOptionById(context_, Item("XPD_xdmPunchType"), 4242);
  EXPECT_EQ(AdvanceItemValue(context_, Dialog(1002), punch, WM_LBUTTONUP, 0, 0), 0);
}

TEST_F(ValueChange, NumberEditSettlesItsConflictWhenTheBoxIsShown) {
  HWND window = OpenDialog(1002);
  RunPosted(window);
  ControlRecord* number = Basic(kOutPaperNumber);
  ASSERT_NE(number->window, nullptr);
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer);
    gSeen = {};
    SetOption("XPD_xdmOutPaperSize", "XDMOUTPAPER_SAME");
    SetOption("XPD_xdmScaleType", "XDMSCALE_PAPER");
    SetItemValue(context_, Item("XPD_xdmFuncSelectScale"), 0);
    ItemDialogProc(window, WM_COMMAND, MAKEWPARAM(kOutPaperNumber, EN_SETFOCUS),
                   reinterpret_cast<LPARAM>(number->window));
    // Typing: a value without conflict, then one with.
    EXPECT_EQ(ChangeItemValue(context_, Dialog(1002), number, Code("XDMOUTPAPER_A4")), 0);
    EXPECT_EQ(ChangeItemValue(context_, Dialog(1002), number, Code("XDMOUTPAPER_A5")), 0);
    EXPECT_TRUE(standin::MessageBoxJournal().empty());
    EXPECT_EQ(Option("XPD_xdmOutPaperSize"), Code("XDMOUTPAPER_A5"));
    // Another number edit takes the focus before the box shows: the value
    // to put back is still this field's.
    context_->work->ui.editFocusControlId = static_cast<uint16_t>(kOutPaperNumber + 1);
    context_->work->ui.editFocusOption = 0;

    standin::QueueMessageBoxAnswer(answer);
    RunPosted(window);
    ASSERT_EQ(standin::MessageBoxJournal().size(), 1u);
    standin::ClearMessageBoxJournal();
    bool ok = answer == IDOK;
    EXPECT_EQ(Option("XPD_xdmOutPaperSize"), Code(ok ? "XDMOUTPAPER_A5" : "XDMOUTPAPER_SAME"));
    // OK scales the pages to the A5 paper; Cancel leaves scaling off.
    EXPECT_EQ(Option("XPD_xdmScaleType"), Code("XDMSCALE_PAPER"));
    EXPECT_EQ(GetItemValue(context_, Item("XPD_xdmFuncSelectScale")), ok ? 1 : 0);
    EXPECT_EQ(gSeen.refusals, ok ? std::vector<WPARAM>{} : std::vector<WPARAM>{442});
    EXPECT_EQ(GetFocus(), number->window);
  }
  // A rule of another node arriving in the message is not taken.
  const uint8_t* foreign = GetBlockSwitchRules(GetNodeConditionBlock(Basic(kSort)->node));
  EXPECT_EQ(ResolvePostedConflict(context_, Dialog(1002), number, foreign, MakeConflictPost(kOutPaperNumber, false, 0)),
            0);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
}

}  // namespace value_change_test

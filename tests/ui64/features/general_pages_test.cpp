// The general module's other pages and this DLL's event and notify
// handlers, over the sample printer and the package's UI resource module:
// - The version pages show the driver ini's "DummyVersion" and OK puts the
//   real version back; without it nothing changes.
// - Hidden functions: "ZMFSave" and "ZDFSave" are written (a 0 deletes)
//   before the disk limit is asked, and stay when that dialog is
//   cancelled, which keeps the hidden functions open. A disk limit of -1
//   keeps its dialog open with the field focused; another is written.
// - The paper combos of the preset and basic tabs: a choice marks the
//   sheet changed; other notifications and other combos are left.
// - The tray-name edits: the focus moving from edit 3 to edit 4 sets item
//   1051 to 3, 0, 4.
// - The initial-settings page: a print area other than the stored one
//   warns (10056) and lets the engine apply it; shown as a switch, each
//   click warns.
// - Notification 14 opens the hidden functions only from the preferences
//   of a caller that asks for them, and marks the sheet changed after
//   their OK only.
// - A failed device query of the initial-settings page warns (7002) and
//   sets item 731.
// - Page 4035: its controls' messages reach the margin handler through
//   this module alone, a command only from the control that sent it.
// - Events 250 and 324 are answered in this DLL, the library's codes still
//   are, and others are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "items/item_ids.h"
#include "items/items.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "support/dialog_engine_fixture.h"
#include "system/file_paths.h"
#include "ui64/features/edit_tab.h"
#include "ui64/features/general_pages.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/dialog_procs.h"
#include "win/profile.h"
#include "win/spool.h"
#include "win/user.h"

namespace general_pages_test {

class GeneralPages : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    standin::ClearMessageBoxJournal();
  }
  void SetText(uint16_t item, const std::u16string& text) { SetItemString(context_, FindItem(context_, item), text.c_str()); }
  std::u16string Text(uint16_t item) {
    WCHAR text[1025] = {};
    GetItemString(context_, FindItem(context_, item), text);
    return text;
  }
  LRESULT Page(uint16_t dialogId, uint16_t controlId, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    ControlRecord* control = controlId != 0 ? Control(dialogId, controlId) : nullptr;
    return GeneralPageHandler(context_, Dialog(dialogId), control, message, wParam, lParam);
  }
  // A REG_DWORD printer-data value; -1 when missing.
  int64_t Data(const char16_t* name) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD needed = 0;
    std::u16string copy = name;
    if (GetPrinterDataW(printer_, copy.data(), &type, reinterpret_cast<LPBYTE>(&value), sizeof(value), &needed) != 0) {
      return -1;
    }
    return value;
  }
};

TEST_F(GeneralPages, VersionPageShowsTheStandInVersion) {
  const WCHAR* driverIni = GetDriverIniFilePath(context_);
  SetText(kItemDriverVersion, u"1.00");
  WritePrivateProfileStringW(u"common", u"DummyVersion", u"9.99", driverIni);
  EXPECT_EQ(Page(kDialogVersion, 0, WM_INITDIALOG), 0);
  EXPECT_EQ(Text(kItemDriverVersion), u"9.99");
  EXPECT_EQ(Page(kDialogVersion, 0, WM_COMMAND, IDOK), 0);
  EXPECT_EQ(Text(kItemDriverVersion), u"1.00");

  WritePrivateProfileStringW(u"common", u"DummyVersion", nullptr, driverIni);
  EXPECT_EQ(Page(kDialogVersion2, 0, WM_INITDIALOG), 0);
  EXPECT_EQ(Text(kItemDriverVersion), u"1.00");
  SetText(kItemDriverVersion, u"2.00");
  EXPECT_EQ(Page(kDialogVersion2, 0, WM_COMMAND, IDOK), 0);
  EXPECT_EQ(Text(kItemDriverVersion), u"2.00") << "nothing saved, nothing put back";
}

TEST_F(GeneralPages, HiddenFunctionsAreWrittenBeforeTheDiskLimit) {
  OpenDialog(kDialogHiddenFunctions);
  SetItemValue(context_, kItemHidden2Func3, 1);
  SetItemValue(context_, kItemHidden2Func4, 0);
  SetItemValue(context_, kItemHidden2Func5, 1);
  standin::SetUiScript({});  // the disk limit cancelled
  EXPECT_EQ(Page(kDialogHiddenFunctions, 0, WM_COMMAND, IDOK), 1);
  EXPECT_EQ(Data(u"ZMFSave"), 1);
  EXPECT_EQ(Data(u"ZDFSave"), -1);

  SetItemValue(context_, kItemHidden2Func3, 0);
  SetItemValue(context_, kItemHidden2Func5, 0);
  EXPECT_EQ(Page(kDialogHiddenFunctions, 0, WM_COMMAND, IDOK), 0);
  EXPECT_EQ(Data(u"ZMFSave"), -1) << "0 deletes the value";
}

TEST_F(GeneralPages, DiskLimitOfMinusOneKeepsTheDialogOpen) {
  HWND dialog = OpenDialog(kDialogDiskLimit);
  SetItemValue(context_, kItemDiskSpace, static_cast<ULONG_PTR>(static_cast<uint32_t>(-1)));
  EXPECT_EQ(Page(kDialogDiskLimit, 0, WM_COMMAND, IDOK), 1);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kControlDiskLimit));
  EXPECT_EQ(Data(u"DiskLimit"), -1);
  SetItemValue(context_, kItemDiskSpace, 500);
  EXPECT_EQ(Page(kDialogDiskLimit, 0, WM_COMMAND, IDOK), 0);
  EXPECT_EQ(Data(u"DiskLimit"), 500);
}

TEST_F(GeneralPages, TrayNameEditsFollowTheFocus) {
  OpenPage(kDialogPrintPost);
  std::vector<ULONG_PTR> seen;
  Page(kDialogPrintPost, kControlTrayName1 + 4, WM_SETFOCUS);
  seen.push_back(GetOptionById(context_, kItemPrintPostTrayNo));
  Page(kDialogPrintPost, kControlTrayName1 + 4, WM_KILLFOCUS);
  seen.push_back(GetOptionById(context_, kItemPrintPostTrayNo));
  Page(kDialogPrintPost, kControlTrayName1 + 6, WM_SETFOCUS);
  seen.push_back(GetOptionById(context_, kItemPrintPostTrayNo));
  EXPECT_EQ(seen, (std::vector<ULONG_PTR>{3, 0, 4}));
}

TEST_F(GeneralPages, NewPrintAreaWarnsAndIsApplied) {
  ControlRecord* sample = Control(kDialogInit, kControlPrintArea);
  ASSERT_NE(sample, nullptr);
  // The print-area combo with the stored option and another one.
  ControlRecord area = *sample;
  area.window = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100, Frame(), nullptr,
                                nullptr, nullptr);
  ULONG_PTR stored = GetControlItemOption(context_, &area);
  SendMessageW(area.window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"stored"));
  SendMessageW(area.window, CB_SETITEMDATA, 0, static_cast<LPARAM>(stored));
  SendMessageW(area.window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"other"));
  SendMessageW(area.window, CB_SETITEMDATA, 1, static_cast<LPARAM>(stored + 1));
  auto choose = [&](int entry) {
    SendMessageW(area.window, CB_SETCURSEL, entry, 0);
    return GeneralPageHandler(context_, Dialog(kDialogInit), &area, WM_COMMAND,
                              MAKEWPARAM(kControlPrintArea, CBN_SELCHANGE), 0);
  };
  EXPECT_EQ(choose(1), 0) << "the engine applies the choice";
  ASSERT_EQ(standin::MessageBoxJournal().size(), 1u) << "warning 10056";
  standin::ClearMessageBoxJournal();
  EXPECT_EQ(choose(0), 0);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
  DestroyWindow(area.window);
}

// The print area shown as a switch: each click changes it, and warns.
TEST_F(GeneralPages, APrintAreaSwitchWarnsAtEachClick) {
  ControlRecord* sample = Control(kDialogInit, kControlPrintArea);
  ASSERT_NE(sample, nullptr);
  for (int click = 0; click < 2; ++click) {
    EXPECT_EQ(GeneralPageHandler(context_, Dialog(kDialogInit), sample, WM_COMMAND,
                                 MAKEWPARAM(kControlPrintArea, BN_CLICKED), 0),
              0)
        << "the engine applies the click";
    EXPECT_EQ(standin::MessageBoxJournal().size(), 1u) << "warning 10056";
    standin::ClearMessageBoxJournal();
  }
}

TEST_F(GeneralPages, HiddenFunctionsNotificationAsksForTheCaller) {
  DialogRecord* owner = Dialog(kDialogInit);
  ASSERT_NE(owner, nullptr);
  uint64_t block[2] = {reinterpret_cast<uint64_t>(owner), 0};
  bool opened = false;
  SetItemValue(context_, kItemCallSrc, 0);
  standin::SetUiScript({standin::UiCall([&opened] { opened = true; })});
  EXPECT_EQ(ModuleRow(9).notify(context_, kNotifyHiddenFunctions, block, nullptr), 1);
  EXPECT_FALSE(opened);
  SetItemValue(context_, kItemCallSrc, 1);
  EXPECT_EQ(ModuleRow(9).notify(context_, kNotifyHiddenFunctions, block, nullptr), 1);
  EXPECT_TRUE(opened) << "dialog 1065 ran the script";
  standin::SetUiScript({});
}

TEST_F(GeneralPages, HiddenFunctionsOkMarksTheSheetChanged) {
  HWND page = OpenPage(kDialogInit);
  DialogRecord* owner = Dialog(kDialogInit);
  ASSERT_EQ(owner->window, page);
  uint64_t block[2] = {reinterpret_cast<uint64_t>(owner), 0};
  SetItemValue(context_, kItemCallSrc, 1);
  SetItemValue(context_, kItemHidden2Func5, 0);
  auto changedSent = [&] {
    std::vector<UINT> messages = standin::JournalledMessages(Frame());
    return std::count(messages.begin(), messages.end(), static_cast<UINT>(PSM_CHANGED));
  };
  // The sub-dialog's own OK may mark the sheet as well: what counts is
  // that OK marks it and Cancel does not.
  struct Case {
    const char* name;
    const char* step;
    bool changed;
  } cases[] = {{"OK", "ok", true}, {"Cancel", "cancel", false}};
  for (const Case& c : cases) {
    standin::ClearMessageJournal();
    standin::JournalMessages(Frame());
    standin::SetUiScript({standin::UiStepOf(c.step, {})});
    EXPECT_EQ(ModuleRow(9).notify(context_, kNotifyHiddenFunctions, block, nullptr), 1) << c.name;
    EXPECT_EQ(standin::UiScriptFailure(), "") << c.name;
    EXPECT_EQ(changedSent() > 0, c.changed) << c.name;
  }
  standin::ClearMessageJournal();
}

TEST_F(GeneralPages, AFailedDeviceQueryWarnsAndMarksTheBidiData) {
  // No bidi module in the driver folder: the query fails.
  OpenPage(kDialogInit);
  ControlRecord* button = Control(kDialogInit, 2160);
  ASSERT_NE(button, nullptr);
  SetItemValue(context_, kItemBiDirect, 0);
  EXPECT_EQ(GeneralPageHandler(context_, Dialog(kDialogInit), button, WM_COMMAND, MAKEWPARAM(2160, BN_CLICKED),
                               reinterpret_cast<LPARAM>(button->window)),
            1);
  EXPECT_EQ(GetItemValue(context_, kItemBiDirect), 1u);
  ASSERT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_NE(standin::MessageBoxJournal()[0].text.find(u"could not be reached"), std::u16string::npos)
      << "warning 7002";
}

TEST_F(GeneralPages, PaperCombosMarkTheSheetChanged) {
  OpenPage(kDialogBasic);
  RunPosted(Dialog(kDialogBasic)->window);
  struct Case {
    const char* name;
    uint16_t control;
    WORD code;
    LRESULT answer;
    long changed;
  } cases[] = {
      {"print size chosen", 2053, CBN_SELCHANGE, 1, 1},
      {"paper source chosen", 2007, CBN_SELCHANGE, 1, 1},
      {"print size list opened", 2053, CBN_DROPDOWN, 0, 0},
      {"another combo of the page", 2064, CBN_SELCHANGE, 0, 0},
  };
  for (const Case& c : cases) {
    ControlRecord* combo = Control(kDialogBasic, c.control);
    ASSERT_NE(combo, nullptr) << c.name;
    standin::ClearMessageJournal();
    standin::JournalMessages(Frame());
    EXPECT_EQ(GeneralPageHandler(context_, Dialog(kDialogBasic), combo, WM_COMMAND, MAKEWPARAM(c.control, c.code),
                                 reinterpret_cast<LPARAM>(combo->window)),
              c.answer)
        << c.name;
    std::vector<UINT> messages = standin::JournalledMessages(Frame());
    EXPECT_EQ(std::count(messages.begin(), messages.end(), static_cast<UINT>(PSM_CHANGED)), c.changed) << c.name;
  }
  standin::ClearMessageJournal();
}

TEST_F(GeneralPages, PerfectBindingControlsReachTheMarginHandlerOnce) {
  // The margin dialog's Default button on a page 4035 made from it.
  OpenDialog(kDialogMargin);
  DialogRecord page = *Dialog(kDialogMargin);
  page.dialogId = kDialogPerfectBinding;
  ControlRecord* button = Control(kDialogMargin, 2357);
  ASSERT_NE(button, nullptr);
  auto command = [&](uint16_t from) {
    return DispatchDialogEvent(context_, &page, button, WM_COMMAND, MAKEWPARAM(from, BN_CLICKED),
                               reinterpret_cast<LPARAM>(button->window));
  };
  EXPECT_EQ(EditDialogProc(context_, &page, button, WM_COMMAND, MAKEWPARAM(2357, BN_CLICKED), 0, nullptr), 0)
      << "row 1 leaves page 4035 to the general module";
  EXPECT_EQ(command(2357), 1);
  EXPECT_EQ(command(2358), 0) << "a command of another control";
  EXPECT_EQ(GeneralPageHandler(context_, &page, nullptr, WM_INITDIALOG, 0, 0), 0) << "page messages are not passed";
}

TEST_F(GeneralPages, EventsOfThisDllAndOfTheLibrary) {
  context_->dialogId = kDialogInit;
  context_->work->ui.lastCommandId = 0;
  EXPECT_EQ(ModuleRow(9).event(context_, kEventQueryPrinterOptions, nullptr), 1);
  EXPECT_EQ(ModuleRow(9).event(context_, kEventResolveLastCommand, nullptr), 1);
  EXPECT_EQ(ModuleRow(9).event(context_, 901, nullptr), 1);
  EXPECT_EQ(ModuleRow(9).event(context_, 251, nullptr), 0);
  EXPECT_EQ(ModuleRow(9).notify(context_, 13, nullptr, nullptr), 0);
}

}  // namespace general_pages_test

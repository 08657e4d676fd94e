// The engine's own commands and the sheet apply on the sample's pages:
// - PSN_APPLY: a sheet with a store button refuses and posts the store
//   command; a page that is not the first answers PSNRET_NOERROR and tells
//   nobody; the first document page sends event 326 and notification 28.
// - Command 22222 refuses an empty name (10031) and the name of custom
//   setting 0 (10027, a message of its own), and a "No" to the overwrite
//   question; each refusal tells the dialog UM_CONFLICTREFUSED and stores
//   nothing; the read-only preset's name is refused too, and "Yes" to the
//   overwrite question makes that preset current and stores into it.
// - The sheet's store buttons: both offers add a button left of OK and make
//   OK the named store; one offer turns OK itself into the store button.
// - OK through the store: the page posts the named store, which writes the
//   custom setting and presses OK through 32771; that OK applies. A control
//   flagged to act as the store command asks for a name in dialog 1032 and
//   presses nothing.
// - Closing commands: IDOK waits for a posted conflict, a refusing rule of
//   the closing control keeps the dialog open; each dialog's own follow-up
//   (table); after the follow-up the dialog's windows are forgotten.
// - A new store that finds the list full under its lock says so (10049)
//   and stores nothing.
// - PSN_APPLY refused by the dialog's own rules; the device sheet's lock
//   apply with its notifications and printer data (table).
// - IDHELP and What's This?: WinHelp or HTML Help, nothing for help id 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin/preset_list.h"
#include "context/context.h"
#include "context/model.h"
#include "description/description_query.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/settings_image.h"
#include "items/items.h"
#include "outside/resource_strings.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/custom_settings.h"
#include "support/sample_presets.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/sheet/help_topics.h"
#include "ui64/sheet/constraint_focus.h"
#include "ui64/services/context_accessors.h"
#include "ui64/services/help_loader.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/engine_commands.h"

#include "win/profile.h"

namespace engine_commands_test {

struct Seen {
  std::vector<uint32_t> notifications;
  std::vector<DialogClosedRecord> closed;
  std::vector<uint16_t> events;
  int refusals = 0;
};
Seen gSeen;

// The handlers of module row 0 (custom settings) that the recorders pass
// everything on to.
ModuleNotifyHandler gRowNotify = nullptr;
ModuleEventHandler gRowEvent = nullptr;
ModuleDialogHandler gRowDialog = nullptr;

int32_t RecordNotify(SettingsContext* context, uint32_t code, void* parameter, void* block) {
  gSeen.notifications.push_back(code);
  if (code == kNotifyDialogClosed && parameter != nullptr) {
    gSeen.closed.push_back(*static_cast<const DialogClosedRecord*>(parameter));
  }
  return gRowNotify != nullptr ? gRowNotify(context, code, parameter, block) : 0;
}
int32_t RecordEvent(SettingsContext* context, uint16_t code, void* block) {
  gSeen.events.push_back(code);
  return gRowEvent != nullptr ? gRowEvent(context, code, block) : 0;
}
LRESULT RecordDialogEvent(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam, void* block) {
  if (message == UM_CONFLICTREFUSED) ++gSeen.refusals;
  return gRowDialog != nullptr ? gRowDialog(context, dialog, control, message, wParam, lParam, block) : 0;
}

class EngineCommands : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    gRowNotify = ModuleRow(0).notify;
    gRowEvent = ModuleRow(0).event;
    gRowDialog = ModuleRow(0).dialog;
    ModuleRow(0).notify = RecordNotify;
    ModuleRow(0).event = RecordEvent;
    ModuleRow(0).dialog = RecordDialogEvent;
    gSeen = {};
    standin::ClearMessageBoxJournal();
  }
  bool Told(uint32_t code) const {
    return std::find(gSeen.notifications.begin(), gSeen.notifications.end(), code) != gSeen.notifications.end();
  }
  std::u16string Text(uint16_t id) {
    WCHAR text[1025] = {};
    LoadResString(context_, id, text, 1025, 0);
    return text;
  }
  std::u16string WindowText(HWND window) {
    WCHAR text[1025] = {};
    GetWindowTextW(window, text, 1025);
    return text;
  }
  // A button of the frame (the sheet of the modeless pages).
  HWND SheetButton(int id, int x, int y, int width, int height, DWORD style = BS_PUSHBUTTON) {
    HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | style, x, y, width, height, Frame(),
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(button, nullptr);
    return button;
  }
  static RECT ScreenRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
  }
  // Whether a message of that kind waits for the window; taken when asked.
  static bool Waiting(HWND window, UINT message, MSG* taken = nullptr) {
    MSG posted = {};
    bool found = PeekMessageW(&posted, window, message, message, taken != nullptr ? PM_REMOVE : PM_NOREMOVE) != 0;
    if (taken != nullptr) *taken = posted;
    return found;
  }
  // The first rule of the output paper size that holds on A5 (its box asks
  // OK or Cancel).
  const uint8_t* PaperRule(ControlRecord* control) {
    SetOptionById(context_, kItemOutPaperSize, kOutputA5);
    const uint8_t* block = GetNodeConditionBlock(control->node);
    return block != nullptr ? FindMatchingCondition(GetBlockSwitchRules(block), context_) : nullptr;
  }
  bool HasPrinterData(const char16_t* name) {
    DWORD type = 0;
    DWORD needed = 0;
    DWORD result = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
    return result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && needed > 0);
  }

  static constexpr uint16_t kOutputPaper = 2053;
  static constexpr uint16_t kAdvancedPage = 4019;
  static constexpr uint16_t kLockDefaultSwitch = 2989;
  static constexpr ULONG_PTR kOutputA5 = 11;
};

TEST_F(EngineCommands, ApplyRunsOnceOnTheFirstPage) {
  HWND first = OpenPage(1002);
  HWND second = OpenPage(1003);
  RunPosted(first);
  RunPosted(second);
  ASSERT_EQ(context_->work->ui.firstPageId, 1002u);

  // A store button on the sheet: the store command goes first.
  AddChangeBits(context_, kChangeSheetHasStore);
  EXPECT_EQ(ApplySheetPage(context_, Dialog(1002), first), PSNRET_INVALID_NOCHANGEPAGE);
  MSG posted = {};
  ASSERT_TRUE(PeekMessageW(&posted, first, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(posted.wParam), IDC_SAVEANDOK);
  ClearChangeBits(context_, kChangeSheetHasStore);

  context_->work->ui.sheetOk = 0;
  EXPECT_EQ(ApplySheetPage(context_, Dialog(1003), second), PSNRET_NOERROR);
  EXPECT_EQ(context_->work->ui.sheetOk, 1);
  EXPECT_TRUE(gSeen.events.empty());
  EXPECT_FALSE(Told(kNotifyDocumentApplied));

  EXPECT_EQ(ApplySheetPage(context_, Dialog(1002), first), PSNRET_NOERROR);
  EXPECT_EQ(gSeen.events, std::vector<uint16_t>{kEventDocumentApply});
  EXPECT_TRUE(Told(kNotifyDocumentApplied));
  EXPECT_EQ(GetItemValue(context_, kItemUIStart), 1u);
  EXPECT_EQ(context_->work->ui.applyInProgress, 0);
}

TEST_F(EngineCommands, NamedStoreRefusals) {
  std::u16string ini = GetSettingsFilePath(context_);
  CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
  const WCHAR* section = context_->work->printerName;
  WriteIniString(section, u"Count", u"3", ini.c_str());
  WriteIniString(section, u"PresetList0Name", u"Default", ini.c_str());
  WriteIniString(section, u"PresetList1Name", u"One", ini.c_str());
  WriteIniString(section, u"PresetList2Name", u"Two", ini.c_str());
  // Each entry names its file: entries without one are passed over.
  WriteIniString(section, u"PresetList0", u"C:\\kst\\0.kst", ini.c_str());
  WriteIniString(section, u"PresetList1", u"C:\\kst\\1.kst", ini.c_str());
  WriteIniString(section, u"PresetList2", u"C:\\kst\\2.kst", ini.c_str());
  HWND page = OpenPage(1002);
  RunPosted(page);
  struct Case {
    const char16_t* name;
    ULONG_PTR current;
    uint16_t message;
  } cases[] = {{u"", 119, kMessageNameEmpty},
               {u"Default", 119, kMessageDefaultPresetKept},
               {u"Default", 120, kMessageDefaultPresetKept},
               {u"Two", 120, kMessageOverwritePreset}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    gSeen = {};
    standin::ClearMessageBoxJournal();
    standin::QueueMessageBoxAnswer(IDNO);
    SetItemString(context_, FindItem(context_, 946), c.name);
    SetOptionById(context_, kItemPresetNo, c.current);
    AddChangeBits(context_, kChangeSheetHasStore);
    EXPECT_EQ(RunEngineCommand(context_, Dialog(1002), page, IDC_SAVENAMEDANDOK, IDC_SAVENAMEDANDOK, 0), 0);
    auto boxes = standin::MessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(Text(c.message)), std::u16string::npos);
    EXPECT_EQ(gSeen.refusals, 1);
    EXPECT_EQ(GetOptionById(context_, kItemPresetNo), c.current);
    EXPECT_NE(GetChangeBits(context_) & kChangeSheetHasStore, 0u);
    MSG posted = {};
    EXPECT_FALSE(PeekMessageW(&posted, page, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
  }
  ClearChangeBits(context_, kChangeSheetHasStore);
}

TEST_F(EngineCommands, NamedStoreReadOnlyRefusedAndOverwriteAccepted) {
  ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
  HWND page = OpenPage(1002);
  RunPosted(page);

  standin::ClearMessageBoxJournal();
  SetItemString(context_, FindItem(context_, 946), samplepresets::kNames[samplepresets::kReadOnly]);
  SetOptionById(context_, kItemPresetNo, 120);
  EXPECT_EQ(RunEngineCommand(context_, Dialog(1002), page, IDC_SAVENAMEDANDOK, IDC_SAVENAMEDANDOK, 0), 0);
  ASSERT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_NE(standin::MessageBoxJournal()[0].text.find(Text(kMessageNameInUse)), std::u16string::npos);
  EXPECT_EQ(gSeen.refusals, 1);

  // "Yes": the named preset becomes current and takes the settings; then
  // OK is pressed through 32771.
  gSeen = {};
  standin::ClearMessageBoxJournal();
  standin::QueueMessageBoxAnswer(IDYES);
  AddChangeBits(context_, kChangeSheetHasStore);
  SetItemString(context_, FindItem(context_, 946), samplepresets::kNames[1]);
  SetOptionById(context_, kItemPresetNo, 119);
  SetItemValue(context_, kItemSelectedTray, 7);
  EXPECT_EQ(RunEngineCommand(context_, Dialog(1002), page, IDC_SAVENAMEDANDOK, IDC_SAVENAMEDANDOK, 0), 0);
  ASSERT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_NE(standin::MessageBoxJournal()[0].text.find(Text(kMessageOverwritePreset)), std::u16string::npos);
  EXPECT_EQ(gSeen.refusals, 0);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 120u);
  EXPECT_EQ(GetChangeBits(context_) & kChangeSheetHasStore, 0u);
  MSG posted = {};
  ASSERT_TRUE(Waiting(page, WM_COMMAND, &posted));
  EXPECT_EQ(LOWORD(posted.wParam), IDC_PRESSOK);
  SetItemValue(context_, kItemSelectedTray, 1);
  LoadPresetByIndex(context_, 1);
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), 7u) << "preset 1 holds the stored settings";
}

TEST_F(EngineCommands, StoreButtonsOfTheSheet) {
  struct Case {
    const char* name;
    uint32_t bits;
    bool added;
    uint16_t okId;
    uint16_t okText;
  } cases[] = {{"both offers", kChangeOfferStore | kChangeOfferStoreNamed, true, IDC_SAVENAMEDANDOK, kStringStoreNamed},
               {"the store alone", kChangeOfferStore, false, IDC_SAVEANDOK, kStringStore},
               {"the named store alone", kChangeOfferStoreNamed, false, IDC_SAVENAMEDANDOK, kStringStoreNamed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND ok = SheetButton(IDOK, 500, 550, 60, 24, BS_DEFPUSHBUTTON);
    HWND cancel = SheetButton(IDCANCEL, 580, 550, 60, 24);
    RECT okBefore = ScreenRect(ok);
    RECT cancelRect = ScreenRect(cancel);
    ClearChangeBits(context_, kChangeOfferStore | kChangeOfferStoreNamed | kChangeSheetHasStore);
    AddChangeBits(context_, c.bits);
    SetupSheetExtraButton(context_, Frame());

    // OK is four thirds as wide, its right edge kept.
    RECT okAfter = ScreenRect(ok);
    EXPECT_EQ(okAfter.right, okBefore.right);
    EXPECT_EQ(okAfter.right - okAfter.left, 4 * 60 / 3);
    EXPECT_EQ(GetDlgCtrlID(ok), c.okId);
    EXPECT_EQ(WindowText(ok), Text(c.okText));
    HWND added = GetDlgItem(Frame(), IDC_SAVEANDOK);
    if (c.added) {
      ASSERT_NE(added, nullptr);
      ASSERT_NE(added, ok);
      RECT store = ScreenRect(added);
      EXPECT_EQ(store.left, 2 * okAfter.left - cancelRect.left) << "one button pitch left of OK";
      EXPECT_EQ(store.top, cancelRect.top);
      EXPECT_EQ(store.right - store.left, okAfter.right - okAfter.left);
      EXPECT_EQ(store.bottom - store.top, 24);
      EXPECT_EQ(WindowText(added), Text(kStringStore));
      EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(added, GWL_STYLE)) & BS_DEFPUSHBUTTON, 0u);
      DestroyWindow(added);
    } else {
      EXPECT_TRUE(added == nullptr || added == ok);
    }
    EXPECT_EQ(GetChangeBits(context_) & (kChangeOfferStore | kChangeOfferStoreNamed), 0u);
    EXPECT_NE(GetChangeBits(context_) & kChangeSheetHasStore, 0u);
    DestroyWindow(ok);
    DestroyWindow(cancel);
  }
  ClearChangeBits(context_, kChangeSheetHasStore);
}

// OK on a sheet with the named store button: the page refuses, posts the
// named store; the store writes the preset and presses OK again through
// 32771; that OK applies.
TEST_F(EngineCommands, OkGoesThroughTheStoreFirst) {
  ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
  HWND page = OpenPage(1002);
  RunPosted(page);
  HWND named = SheetButton(IDC_SAVENAMEDANDOK, 400, 550, 60, 24);
  AddChangeBits(context_, kChangeSheetHasStore);
  SetOptionById(context_, kItemPresetNo, 120);
  SetItemString(context_, FindItem(context_, 946), samplepresets::kNames[1]);
  SetItemValue(context_, kItemSelectedTray, 6);

  EXPECT_EQ(ApplySheetPage(context_, Dialog(1002), page), PSNRET_INVALID_NOCHANGEPAGE);
  EXPECT_TRUE(gSeen.events.empty()) << "nothing applied yet";
  MSG posted = {};
  ASSERT_TRUE(Waiting(page, WM_COMMAND, &posted));
  EXPECT_EQ(LOWORD(posted.wParam), IDC_SAVENAMEDANDOK);
  DispatchMessageW(&posted);  // the store
  ASSERT_TRUE(Waiting(page, WM_COMMAND, &posted));
  EXPECT_EQ(LOWORD(posted.wParam), IDC_PRESSOK);
  DispatchMessageW(&posted);  // presses OK
  ASSERT_TRUE(Waiting(Frame(), PSM_PRESSBUTTON, &posted));
  EXPECT_EQ(posted.wParam, static_cast<WPARAM>(PSBTN_OK));
  EXPECT_EQ(samplepresets::ListValue(context_, samplepresets::Key(1, u"Name")), samplepresets::kNames[1]);
  SetItemValue(context_, kItemSelectedTray, 1);
  LoadPresetByIndex(context_, 1);
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), 6u);

  EXPECT_EQ(ApplySheetPage(context_, Dialog(1002), page), PSNRET_NOERROR);
  EXPECT_EQ(gSeen.events, std::vector<uint16_t>{kEventDocumentApply});
  EXPECT_TRUE(Told(kNotifyDocumentApplied));
  DestroyWindow(named);
}

// A control flagged to act as the store command: the save dialog asks for
// the name, a new custom setting takes the settings, and OK is not pressed.
TEST_F(EngineCommands, FlaggedControlStoresWithoutPressingOk) {
  ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
  HWND page = OpenPage(1001);
  RunPosted(page);
  ControlRecord* button = Control(1001, 2034);
  ASSERT_NE(button, nullptr);
  struct Restore {
    ControlRecord* control;
    ControlRecord saved;
    ~Restore() { *control = saved; }
  } restore{button, *button};
  button->flags |= kControlActsAsStore;
  SetOptionById(context_, kItemPresetNo, kNoPresetOption);
  SetItemValue(context_, kItemSelectedTray, 5);
  int before = ReadPresetCount(context_);
  // The steps need the save dialog's name field: they fail without it.
  standin::SetUiScript({standin::UiStepOf("type", {"2452", "Mine"}), standin::UiStepOf("key", {"ENTER"})});
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(2034, BN_CLICKED), 0);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  ASSERT_EQ(ReadPresetCount(context_), before + 1);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), kNoPresetOption + before + 1);
  EXPECT_EQ(samplepresets::ListValue(context_, samplepresets::Key(before, u"Name")), u"Mine");
  EXPECT_FALSE(Waiting(page, WM_COMMAND)) << "OK is not pressed";
  EXPECT_FALSE(Waiting(Frame(), PSM_PRESSBUTTON));
}

// IDOK while the dialog's posted conflict waits: the dialog stays and the
// box shows first; a rule of the closing control that refuses keeps the
// dialog open; an accepted close tells the modules (notification 25) and
// forgets the windows.
TEST_F(EngineCommands, OkWaitsForAPostedConflictAndForItsOwnRules) {
  HWND window = OpenDialog(1002);
  RunPosted(window);
  ControlRecord* paper = Control(1002, kOutputPaper);
  ASSERT_NE(paper, nullptr);
  const uint8_t* rule = PaperRule(paper);
  ASSERT_NE(rule, nullptr);
  standin::ClearMessageBoxJournal();
  PostMessageW(window, UM_SHOWCONFLICT, kOutputPaper, reinterpret_cast<LPARAM>(rule));
  EXPECT_EQ(RunEngineCommand(context_, Dialog(1002), window, IDOK, IDOK, 0), 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(Dialog(1002)->window, window);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
  standin::QueueMessageBoxAnswer(IDOK);
  RunPosted(window);
  EXPECT_EQ(standin::MessageBoxJournal().size(), 1u) << "the conflict shows before the dialog may close";

  // The closing control's rule refuses (Cancel to its box): still open.
  struct Restore {
    ControlRecord* control;
    ControlRecord saved;
    ~Restore() { *control = saved; }
  } restore{paper, *paper};
  paper->controlId = IDOK;
  standin::ClearMessageBoxJournal();
  standin::QueueMessageBoxAnswer(IDCANCEL);
  context_->work->ui.sheetOk = 1;
  EXPECT_EQ(RunEngineCommand(context_, Dialog(1002), window, IDOK, IDOK, 0), 0);
  EXPECT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_EQ(Dialog(1002)->window, window);
  EXPECT_TRUE(gSeen.closed.empty());

  // Accepted: the modules hear of the close, the windows are forgotten.
  standin::QueueMessageBoxAnswer(IDOK);
  EXPECT_EQ(RunEngineCommand(context_, Dialog(1002), window, IDOK, IDOK, 0), TRUE);
  EXPECT_EQ(context_->work->ui.sheetOk, 1);
  ASSERT_EQ(gSeen.closed.size(), 1u);
  EXPECT_EQ(gSeen.closed[0].dialog, reinterpret_cast<uint64_t>(Dialog(1002)));
  EXPECT_EQ(gSeen.closed[0].control, reinterpret_cast<uint64_t>(paper));
  EXPECT_EQ(gSeen.closed[0].command, static_cast<uint32_t>(IDOK));
  EXPECT_EQ(Dialog(1002)->window, nullptr);
  for (int i = 0; i < Dialog(1002)->controlCount; ++i) EXPECT_EQ(Dialog(1002)->controls[i].window, nullptr);
}

// The closing follow-ups of the dialogs that have their own.
TEST_F(EngineCommands, ClosingFollowUpsOfTheDialogs) {
  // 1011: with the bidirectional flag, Cancel keeps the OK flag.
  for (uint8_t bidi : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(bidi);
    HWND options = OpenDialog(1011);
    RunPosted(options);
    PutBiDirectFlag(context_, bidi);
    context_->work->ui.sheetOk = 1;
    EXPECT_EQ(RunEngineCommand(context_, Dialog(1011), options, IDCANCEL, IDCANCEL, 0), TRUE);
    EXPECT_EQ(context_->work->ui.sheetOk, bidi);
  }
  PutBiDirectFlag(context_, 0);

  // 1017: OK saves the free sizes into the settings file, Cancel only
  // reads them back.
  std::u16string ini = GetSettingsFilePath(context_);
  CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
  WCHAR section[64] = {};
  FormatFreeSizeSectionName(section, 0, context_);
  auto savedSection = [&] {
    WCHAR values[4096] = {};
    return GetPrivateProfileSectionW(section, values, 4096, GetSettingsFilePath(context_)) > 0;
  };
  for (uint16_t command : {uint16_t{IDCANCEL}, uint16_t{IDOK}}) {
    SCOPED_TRACE(command);
    HWND sizes = OpenDialog(1017);
    RunPosted(sizes);
    EXPECT_EQ(RunEngineCommand(context_, Dialog(1017), sizes, command, command, 0), TRUE);
    EXPECT_EQ(context_->work->ui.sheetOk, command == IDOK ? 1 : 0);
    EXPECT_EQ(savedSection(), command == IDOK);
    EXPECT_NE(GetChangeBits(context_) & kChangeFreeSizesLoaded, 0u) << "the list is loaded again";
  }

  // 1023 and 1037: a file that is no bitmap, or no overlay, is refused
  // with 10043 and the dialog stays.
  CreateDirectoryW(u"C:\\in", nullptr);
  HANDLE file = CreateFileW(u"C:\\in\\ovl.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "not a picture", 13, &written, nullptr);
  CloseHandle(file);
  for (uint16_t id : {uint16_t{1023}, uint16_t{1037}}) {
    SCOPED_TRACE(id);
    HWND dialog = OpenDialog(id);
    RunPosted(dialog);
    ControlRecord* field = Control(id, id == 1023 ? 2341 : 2586);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->item, nullptr);
    SetItemString(context_, field->item, u"C:\\in\\ovl.txt");
    standin::ClearMessageBoxJournal();
    EXPECT_EQ(RunEngineCommand(context_, Dialog(id), dialog, IDOK, IDOK, 0), 0);
    ASSERT_EQ(standin::MessageBoxJournal().size(), 1u);
    EXPECT_NE(standin::MessageBoxJournal()[0].text.find(Text(kMessageFileUnusable)), std::u16string::npos);
    EXPECT_EQ(context_->work->ui.sheetOk, 0);
    EXPECT_EQ(Dialog(id)->window, dialog) << "the dialog stays";
  }

  // 1019: the billing code is shown on the custom-settings and basic pages.
  HWND presets = OpenPage(1001);
  HWND basic = OpenPage(1002);
  RunPosted(presets);
  RunPosted(basic);
  ASSERT_NE(Control(1001, 3240), nullptr);
  ASSERT_NE(Control(1002, 3238), nullptr);
  SetItemString(context_, FindItem(context_, kItemBillingCode), u"B-42");
  HWND billing = OpenDialog(1019);
  RunPosted(billing);
  EXPECT_NE(WindowText(GetDlgItem(basic, 3238)), u"B-42") << "shown by the follow-up, not before";
  EXPECT_EQ(RunEngineCommand(context_, Dialog(1019), billing, IDOK, IDOK, 0), TRUE);
  EXPECT_EQ(WindowText(GetDlgItem(presets, 3240)), u"B-42");
  EXPECT_EQ(WindowText(GetDlgItem(basic, 3238)), u"B-42");
  EXPECT_TRUE(gSeen.closed.empty()) << "dialogs with their own follow-up tell no module";
}

// Dialog 1007: OK while two custom settings share a name selects the later
// one for renaming and keeps the dialog open.
// A new store that finds the list full once it holds the list's lock (no
// check before counted it full: another program took the last place
// meanwhile) shows the full list's message, adds no entry, makes nothing
// current and presses no OK.
TEST_F(EngineCommands, NewStoreRefusedUnderTheLockSaysTheListIsFull) {
  ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
  for (int n = samplepresets::kCount; n < 16; ++n) {
    std::u16string name = u"P" + samplepresets::Digits(n);
    AddPresetListEntry(context_, samplepresets::PresetFile(1).c_str(), name.c_str(), u"");
  }
  HWND page = OpenPage(1002);
  RunPosted(page);
  standin::ClearMessageBoxJournal();
  SetItemString(context_, FindItem(context_, 946), u"Late");
  SetOptionById(context_, kItemPresetNo, kNoPresetOption);
  AddChangeBits(context_, kChangeSheetHasStore);
  EXPECT_EQ(RunEngineCommand(context_, Dialog(1002), page, IDC_SAVENAMEDANDOK, IDC_SAVENAMEDANDOK, 0), 0);
  auto boxes = standin::MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(Text(kMessagePresetListFull)), std::u16string::npos);
  EXPECT_EQ(ReadPresetCount(context_), 16);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), kNoPresetOption);
  MSG posted = {};
  EXPECT_FALSE(PeekMessageW(&posted, page, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
  ClearChangeBits(context_, kChangeSheetHasStore);
}

TEST_F(EngineCommands, MaintenanceOkSelectsTheLaterOfTwoNames) {
  ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
  WriteIniString(context_->work->printerName, samplepresets::Key(2, u"Name").c_str(), samplepresets::kNames[1],
                 GetSettingsFilePath(context_));
  // The maintenance list and name field bound as a model binds them.
  PrepareDialogItems(context_, nullptr);
  Control(1007, 2139)->item = FindItem(context_, 1588);
  Control(1007, 2139)->node = Control(1001, 2001)->node;
  Control(1007, 2145)->item = FindItem(context_, 946);
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  EXPECT_EQ(RunEngineCommand(context_, Dialog(1007), dialog, IDOK, IDOK, 0), 0);
  RunPosted(dialog);
  EXPECT_EQ(Dialog(1007)->window, dialog) << "the dialog stays";
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 2139), LB_GETCOUNT, 0, 0), samplepresets::kCount);
  EXPECT_EQ(GetOptionById(context_, 1588), kFirstPresetOption + 2);
  EXPECT_EQ(context_->work->ui.sheetOk, 0);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 2139), LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 2145));
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), 3u) << "preset 2 loaded";
}

TEST_F(EngineCommands, RefusedDialogRulesKeepTheSheetOnItsPage) {
  HWND page = OpenPage(1002);
  RunPosted(page);
  ASSERT_EQ(context_->work->ui.firstPageId, 1002u);
  DialogRecord* dialog = Dialog(1002);
  uint16_t nameKey = dialog->nameKey;
  // The page's own rules: those of the output paper size, refused by
  // Cancel in their box.
  dialog->nameKey = Control(1002, kOutputPaper)->nameKey;
  ASSERT_NE(PaperRule(Control(1002, kOutputPaper)), nullptr);
  standin::QueueMessageBoxAnswer(IDCANCEL);
  context_->work->ui.sheetOk = 0;
  EXPECT_EQ(ApplySheetPage(context_, dialog, page), PSNRET_INVALID_NOCHANGEPAGE);
  EXPECT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_EQ(context_->work->ui.sheetOk, 0);
  EXPECT_TRUE(gSeen.events.empty());
  EXPECT_FALSE(Told(kNotifyDocumentApplied));
  EXPECT_EQ(context_->work->ui.applyInProgress, 0);
  dialog->nameKey = nameKey;
}

// The device sheet's first page applies the lock data the limitations
// dialog changed: notifications 60 and 59, then 61 with the locked
// defaults written or 62 without the default lock; the locks saved unless
// the printer is remote.
TEST_F(EngineCommands, DeviceApplySavesTheLockData) {
  HWND page = OpenPage(kAdvancedPage);
  RunPosted(page);
  ASSERT_EQ(context_->work->ui.firstPageId, kAdvancedPage);
  HWND lockSwitch = GetDlgItem(page, kLockDefaultSwitch);
  ASSERT_NE(lockSwitch, nullptr);
  struct Case {
    const char* name;
    ULONG_PTR defaultLock;
    bool remote;
    std::vector<uint32_t> told;
  } cases[] = {
      {"default lock on", 1, false, {kNotifyLockApplyStart, kNotifyLockApplying, kNotifyLockDefaultSaved}},
      {"default lock off", 0, false, {kNotifyLockApplyStart, kNotifyLockApplying, kNotifyLockDefaultOff}},
      {"remote printer", 0, true, {kNotifyLockApplyStart, kNotifyLockApplying, kNotifyLockDefaultOff}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"LockDefaultData"));
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"LockTrayData"));
    gSeen = {};
    SetItemValue(context_, kItemLockInfoLockInfo, 0);
    // The page's lock switch sets the default lock.
    SendMessageW(lockSwitch, BM_SETCHECK, c.defaultLock != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kLockDefaultSwitch, BN_CLICKED), reinterpret_cast<LPARAM>(lockSwitch));
    ASSERT_EQ(GetItemValue(context_, kItemLockDefault), c.defaultLock);
    SetItemValue(context_, kItemLockSourceTray, 1);
    context_->work->location = c.remote ? kLocationRemote : kLocationUnknown;
    context_->work->ui.lockDataChanged = 1;
    EXPECT_EQ(ApplySheetPage(context_, Dialog(kAdvancedPage), page), PSNRET_NOERROR);
    std::vector<uint32_t> locks;
    for (uint32_t code : gSeen.notifications) {
      if (code >= kNotifyLockApplying && code <= kNotifyLockDefaultOff) locks.push_back(code);
    }
    EXPECT_EQ(locks, c.told);
    EXPECT_EQ(HasPrinterData(u"LockDefaultData"), c.defaultLock != 0);
    EXPECT_EQ(HasPrinterData(u"LockTrayData"), !c.remote);
    EXPECT_EQ(context_->work->ui.lockDataChanged, 0);
  }
  context_->work->location = kLocationUnknown;

  // Unchanged lock data: nothing of it.
  gSeen = {};
  EXPECT_EQ(ApplySheetPage(context_, Dialog(kAdvancedPage), page), PSNRET_NOERROR);
  EXPECT_FALSE(Told(kNotifyLockApplyStart));
  // With the tray lock off the small-paper-tray lock goes off.
  SetItemValue(context_, kItemLockSmallPaperTray, 1);
  SetItemValue(context_, kItemLockSourceTray, 0);
  context_->work->ui.lockDataChanged = 1;
  ApplySheetPage(context_, Dialog(kAdvancedPage), page);
  EXPECT_EQ(GetItemValue(context_, kItemLockSmallPaperTray), 0u);
}

TEST_F(EngineCommands, HelpOfTheDialogAndWhatsThis) {
  HWND window = OpenDialog(1002);
  RunPosted(window);
  DialogRecord* dialog = Dialog(1002);
  ASSERT_NE(dialog->helpId, 0u);
  context_->model->fields[kModelFlagWord].number = 0;
  standin::ClearMessageBoxJournal();
  EXPECT_EQ(RunEngineCommand(context_, dialog, window, IDHELP, IDHELP, 0), 0);
  auto journal = standin::HelpJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_FALSE(journal[0].viewer);
  EXPECT_EQ(journal[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(journal[0].data, static_cast<ULONG_PTR>(dialog->helpId));

  context_->model->fields[kModelFlagWord].number = 1;
  standin::ClearMessageBoxJournal();
  RunEngineCommand(context_, dialog, window, IDHELP, IDHELP, 0);
  journal = standin::HelpJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_TRUE(journal[0].viewer);
  EXPECT_EQ(journal[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
  EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(journal[0].data)),
            std::u16string(FindHelpTopic(static_cast<uint16_t>(dialog->helpId))));

  // What's This? on a control: its topic.
  ControlRecord* paper = Control(1002, kOutputPaper);
  context_->work->ui.whatsThisWindow = paper->window;
  standin::ClearMessageBoxJournal();
  EXPECT_EQ(RunEngineCommand(context_, dialog, window, IDM_WHATSTHIS, IDM_WHATSTHIS, 0), 0);
  journal = standin::HelpJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
  EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(journal[0].data)),
            std::u16string(FindHelpTopic(paper->helpId)));

  // Help id 0: nothing, in either form.
  uint32_t helpId = dialog->helpId;
  dialog->helpId = 0;
  standin::ClearMessageBoxJournal();
  RunEngineCommand(context_, dialog, window, IDHELP, IDHELP, 0);
  context_->model->fields[kModelFlagWord].number = 0;
  RunEngineCommand(context_, dialog, window, IDHELP, IDHELP, 0);
  EXPECT_TRUE(standin::HelpJournal().empty());
  dialog->helpId = helpId;
}

}  // namespace engine_commands_test

// The custom-settings dialogs on the sample's three presets (preset 2
// read-only):
// - Module row 0 carries the dialogs: a tab's preset combo lists the
//   presets, and choosing one through the dialog events loads it, makes it
//   current and tells the sheet; notification 3 greys the maintenance
//   buttons by the selected entry and the count.
// - Maintenance: the default preset is never moved or deleted; moving
//   exchanges the list's keys; deleting keeps the file and selects the
//   entry that took the place (or the new last one); a refresh with two
//   presets of one name selects the later one; Refresh then OK or Cancel
//   leaves the kept items (texts among them) as a close without Refresh;
//   an OK refused for a shared name writes no file.
// - The by-place actions (delete, rename, move, store over a preset, the
//   named store over the current one, the maintenance dialog's close on
//   its chosen entry, a tab combo's choice: the entry shown loaded, or
//   refused as gone), each in a process held at the person's moment
//   while another program deletes an earlier entry: table of cases with
//   the list each leaves.
// - A comment edit of C held at each of the person's moments while another
//   program moves D up: C takes the comment wherever it stands, D is never
//   written. A comment edit whose settings file or entry's file cannot be
//   written names that file and changes nothing.
// - A rename or comment edit of C held at every moment after its first
//   write at which it holds no lock, while another program moves D up or
//   deletes B: C takes the edit wherever it stands, D is never written,
//   no entry is lost or doubled.
// - The DEVMODE the sheet's OK hands back, in a process held after the
//   person made a custom setting current (a combo's choice, a store over
//   it, a new store; the tabs' lists filled again after the deletion)
//   while another program deletes an earlier entry or the one chosen:
//   table of cases with the place and name it carries, the sheet opened
//   again on it selecting it, and 10026 for the one deleted.
// - The DEVMODE handed back carries the settings of the entry it names,
//   read from its own file: a store over the current one held in
//   "Replace it?" (the detailed sheet then cancelled or closed with OK),
//   the Manage dialog's choice held before its OK and a combo's choice,
//   while another program deletes an earlier entry or moves the chosen one.
// - Several programs choosing, storing, storing over and deleting at once
//   for a bounded time: every DEVMODE handed back matches the list and the
//   files as they stand.
// - Import: names stored in the file or taken from the file name, the
//   chosen files left byte for byte, the older dialog's blank-separated
//   names, the list's limit of 16 (the files past it named in a message);
//   a file it cannot read (table) adds nothing, changes nothing and says
//   why.
// - Save...: each custom setting written as a file Load... reads back as
//   one entry more with its settings, name and comment; a custom
//   setting's own file never written over.
// - An entry without a file is deleted by one deletion.
// - The preset tab's list chooses the entry it showed (rows of the by-place
//   table and of the handed-back DEVMODE's table).
// - The save dialog's name checks, table of cases, with a full list; the
//   default preset's name refused with a message of its own.
// - The change button's store offer in the detailed sheet (none over the
//   default preset) and the new preset made current, found again when
//   another program moved it; the icon list's popup menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "admin/preset_list.h"
#include "context/model_functions.h"
#include "description/description_query.h"
#include "files/settings_file_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "outside/resource_strings.h"
#include "standin/core.h"
#include "standin/files.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/control_type_rows.h"
#include "support/dialog_engine_fixture.h"
#include "support/process_race.h"
#include "support/sample_presets.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/features/preset_dialogs.h"
#include "ui64/services/control_items.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/engine_commands.h"
#include "ui64/entry/feature_module_table.h"
#include "ui64/sheet/page_support.h"
#include "ui64/sheet/list_sheet_helpers.h"

namespace preset_dialogs_test {

// The working folder, where a store makes its fresh settings file.
std::u16string WorkFolderOf(SettingsContext* context) {
  WCHAR folder[MAX_PATH] = {};
  GetWorkFolder(folder, MAX_PATH, context);
  return folder;
}

using samplepresets::Key;
using samplepresets::ListValue;

// The item of the maintenance list's selection.
constexpr uint16_t kMaintenanceItem = 1588;
// The sample's question before a custom setting is deleted.
constexpr uint16_t kStringDeleteQuestion = 32100;

// The sheet's PSM_CHANGED messages, recorded by the frame's procedure.
std::vector<WPARAM> gChanged;
WNDPROC gFrameProc = nullptr;
LRESULT CALLBACK RecordingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) gChanged.push_back(wParam);
  return CallWindowProcW(gFrameProc, window, message, wParam, lParam);
}

// Stands for the import file dialog: the files of the case are chosen.
std::u16string gChosen;
uint32_t gOffset = 0;
uint32_t gChosenCount = 0;
LRESULT ChooseFiles(SettingsContext* context, DialogRecord*, ControlRecord*, WPARAM, LPARAM) {
  WCHAR* buffer = GetImportPathBuffer(context);
  std::fill(buffer, buffer + kTextBufferChars, u'\0');
  std::copy(gChosen.begin(), gChosen.end(), buffer);
  SetImportNameOffset(gOffset);
  SetOpenFileCount(context, gChosenCount);
  context->work->ui.sheetOk = 1;
  return 1;
}

class PresetDialogs : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
    gChanged.clear();
    PrepareDialogItems(context_, nullptr);
  }
  void TearDown() override {
    OverrideModelFunction(17, -1);
    DialogEngineTest::TearDown();
  }

  HWND ControlWindow(uint16_t dialogId, uint16_t controlId) { return Control(dialogId, controlId)->window; }
  void Press(HWND dialog, uint16_t controlId, WORD notification = BN_CLICKED) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(controlId, notification), 0);
  }
  void SelectEntry(HWND list, int n) { SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(n), 0); }
  // A person's choice of entry n in a list: the selection, and the list's
  // notification to its dialog.
  void ChooseListEntry(HWND list, int n) {
    SelectEntry(list, n);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }
  int Selected(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }
  int Count() { return ReadPresetCount(context_); }
  // The text of a text item.
  std::u16string Ansi(uint16_t item) {
    WCHAR text[1025] = {};
    SettingItem* row = FindItem(context_, item);
    if (row != nullptr) GetItemString(context_, row, text);
    return text;
  }
  // The option of the maintenance list's item.
  ULONG_PTR MaintenanceSelection() { return GetItemOption(context_, FindItem(context_, kMaintenanceItem)); }
  std::u16string Text(uint16_t id) {
    WCHAR text[1025] = {};
    LoadResString(context_, id, text, 1025, 0);
    return text;
  }
  // The texts of the message boxes shown since the journal was cleared.
  std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> texts;
    for (const auto& box : standin::MessageBoxJournal()) texts.push_back(box.text);
    return texts;
  }
  bool ShowedMessage(uint16_t id) {
    for (const std::u16string& text : Boxes()) {
      if (text.find(Text(id)) != std::u16string::npos) return true;
    }
    return false;
  }
  // The load button's command stands for the import file dialog (the rows
  // outlive the test: the windows go at its tear-down).
  void UseImportStandIn() {
    static ControlType rows[kControlTypeCount];
    std::copy(GetControlTypeTable(), GetControlTypeTable() + kControlTypeCount, rows);
    for (ControlType& row : rows) {
      if (row.code == Control(1007, 2142)->controlType) row.command = ChooseFiles;
    }
    controltyperows::UseControlTypeRows(rows, kControlTypeCount);
  }
  // A-F listed after the default, each with a file of its own whose
  // section carries a mark (its letter) that a save of the file drops.
  static constexpr const char16_t* kLetters[] = {u"A", u"B", u"C", u"D", u"E", u"F"};
  static std::u16string LetterFile(const std::u16string& name) { return u"C:\\kst\\" + name + u".kst"; }
  // The scale each letter's file carries: 101 for A, 102 for B and so on.
  static std::u16string LetterScale(const std::u16string& name) {
    return samplepresets::Digits(100 + (name[0] - u'A') + 1);
  }
  void WriteLetterList() {
    const std::u16string section = context_->work->printerName;
    const std::u16string ini = GetSettingsFilePath(context_);
    ClearPresetList(context_);
    WriteIniString(section.c_str(), u"Count", u"1", ini.c_str());
    for (const char16_t* name : kLetters) {
      ASSERT_EQ(SaveSettingsFile(printer_, LetterFile(name).c_str(), kTransferPreset, context_), 1);
      WriteIniString(section.c_str(), u"Mark", name, LetterFile(name).c_str());
      // A setting of its own, which tells its settings from the others'.
      WriteIniString(section.c_str(), u"xdmScaleH", LetterScale(name).c_str(), LetterFile(name).c_str());
      AddPresetListEntry(context_, LetterFile(name).c_str(), name, u"");
    }
  }
  // WriteLetterList, each file storing its letter as its name.
  void WriteNamedLetterList() {
    WriteLetterList();
    const std::u16string section = GetPresetSectionName(context_);
    for (const char16_t* name : kLetters) {
      WriteIniString(section.c_str(), u"wdmPresetName", name, LetterFile(name).c_str());
    }
  }
  // The names after the default, each followed by a blank.
  std::u16string Listed() {
    std::u16string text;
    for (int n = 1; n < Count(); ++n) text += ListValue(context_, Key(n, u"Name")) + u" ";
    return text;
  }
  // The document sheet's OK on its first page, `page` (dialog `pageId`),
  // for a caller that asked for the DEVMODE (DM_OUT_BUFFER): the DEVMODE
  // handed back; empty when the apply was refused.
  std::vector<BYTE> HandBack(uint16_t pageId, HWND page) {
    std::vector<BYTE> in(GetDevmodeSize());
    std::vector<BYTE> out(GetDevmodeSize());
    std::copy(context_->image, context_->image + in.size(), in.begin());
    ContextWorkArea* work = context_->work;
    work->devmodeIn = reinterpret_cast<DEVMODEW*>(in.data());
    work->devmodeOut = reinterpret_cast<DEVMODEW*>(out.data());
    work->documentFMode = DM_IN_BUFFER | DM_OUT_BUFFER;
    LRESULT answer = ApplySheetPage(context_, Dialog(pageId), page);
    work->devmodeIn = nullptr;
    work->devmodeOut = nullptr;
    work->documentFMode = 0;
    if (answer != PSNRET_NOERROR) out.clear();
    return out;
  }
  // Presets 3 to n - 1 added to the list (writable, under their files).
  void FillList(int n) {
    for (int i = Count(); i < n; ++i) {
      std::u16string name = u"P" + samplepresets::Digits(i);
      AddPresetListEntry(context_, samplepresets::PresetFile(1).c_str(), name.c_str(), u"");
    }
  }
};

// The sample binds the custom-settings controls: the pages' combos to the
// current custom setting, their name fields, the maintenance dialog's
// fields and the save dialog's to the name and comment, the maintenance
// list to its own selection item with the custom settings as its options.
TEST_F(PresetDialogs, TheSampleBindsTheCustomSettingsControls) {
  const uint8_t* presetNode = Control(1001, 2001)->node;
  ASSERT_NE(presetNode, nullptr);
  struct Case {
    uint16_t dialogId, controlId, item;
    bool presetOptions;  // the node lists the custom settings
  } cases[] = {{1002, 2036, kItemPresetNo, true},  {1003, 2078, kItemPresetNo, true}, {1004, 2095, kItemPresetNo, true},
               {1005, 2109, kItemPresetNo, true},  {1042, 2713, kItemPresetNo, true}, {4016, 2921, kItemPresetNo, true},
               {4030, 3112, kItemPresetNo, true},  {1002, 2388, 946, false},          {1003, 2389, 946, false},
               {1004, 2390, 946, false},           {1005, 2391, 946, false},          {1042, 2733, 946, false},
               {4016, 2924, 946, false},           {4030, 3113, 946, false},          {1007, 2139, kMaintenanceItem, true},
               {1007, 2145, 946, false},           {1007, 2146, 947, false},          {1032, 2452, 946, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlId);
    ControlRecord* control = Control(c.dialogId, c.controlId);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->item, nullptr);
    EXPECT_EQ(control->item->id, c.item);
    if (c.presetOptions) {
      ASSERT_NE(control->node, nullptr);
      EXPECT_EQ(GetNodeOptions(control->node), GetNodeOptions(presetNode));
    }
  }
}

// On the sample a page's maintenance button opens the maintenance dialog,
// whose list shows the custom settings; choosing one there and closing
// makes it the current one.
TEST_F(PresetDialogs, MaintenanceButtonOpensTheListOfCustomSettings) {
  HWND page = OpenPage(1002);
  RunPosted(page);
  int entries = -1;
  standin::SetUiScript({standin::UiCall([&] {
                          HWND dialog = standin::UiActiveDialog();
                          HWND list = GetDlgItem(dialog, 2139);
                          entries = list != nullptr ? static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)) : -1;
                        }),
                        standin::UiStepOf("select", {"2139", "1"}), standin::UiStepOf("ok", {})});
  Press(page, 2037);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(entries, samplepresets::kCount);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), kFirstPresetOption + 1);
  HWND combo = ControlWindow(1002, 2036);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
}

// Refresh keeps the settings the device's answers may change, text items
// among them (whose value is an address, which no option code can hold),
// and the return from the dialog puts them back: closed with OK or with
// Cancel, those items are as after the same dialog closed without Refresh.
TEST_F(PresetDialogs, RefreshThenCloseLeavesTheItemsAsBefore) {
  SettingItem* version = FindItem(context_, kItemSystemVersion);
  ASSERT_NE(version, nullptr);
  ASSERT_FALSE(IsNumberItem(version));
  ASSERT_TRUE(IsSavedExtensionItem(version));
  // The kept items: option codes of numbers, texts of the others.
  auto kept = [&] {
    std::vector<std::u16string> values;
    for (uint16_t i = 0; i < context_->items->count; ++i) {
      SettingItem* row = &context_->items->rows[i];
      if (!IsSavedExtensionItem(row)) continue;
      if (IsNumberItem(row)) {
        values.push_back(samplepresets::Digits(static_cast<int>(GetItemOption(context_, row))));
      } else {
        values.push_back(Ansi(row->id));
      }
    }
    return values;
  };
  for (const char* close : {"ok", "cancel"}) {
    SCOPED_TRACE(close);
    HWND page = OpenPage(1002);
    RunPosted(page);
    standin::SetUiScript({standin::UiStepOf(close, {})});
    Press(page, 2037);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    std::vector<std::u16string> before = kept();

    standin::SetUiScript({standin::UiStepOf("click", {"2141"}), standin::UiCall([&] {
                            // Stands for the device's answer to the refresh.
                            SetItemString(context_, version, u"V2.0");
                          }),
                          standin::UiStepOf(close, {})});
    Press(page, 2037);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    EXPECT_EQ(context_->work->ui.presetRestoreList, nullptr);
    EXPECT_EQ(kept(), before);
  }
}

// Two chosen files without a stored name (as the sample's own custom
// settings are) are listed under their file names, and the import only
// reads them: both stay byte for byte as they were.
TEST_F(PresetDialogs, ImportListsUnnamedFilesByNameAndLeavesThem) {
  CreateDirectoryW(u"C:\\in", nullptr);
  const std::u16string files[] = {u"C:\\in\\my file.kst", u"C:\\in\\b.kst"};
  auto bytes = [](const std::u16string& path) {
    std::ifstream in(standin::HostPathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::string before[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(CopyFileW(samplepresets::PresetFile(1).c_str(), files[i].c_str(), FALSE), TRUE);
    before[i] = bytes(files[i]);
    ASSERT_FALSE(before[i].empty());
  }
  ASSERT_NE(Ansi(kItemPresetName), u"");  // the current custom setting's name
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  int count = Count();
  standin::SetUiScript({standin::UiStepOf("files", {"C:\\in", "my file.kst", "b.kst"})});
  Press(dialog, 2142);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  ASSERT_EQ(Count(), count + 2);
  EXPECT_EQ(ListValue(context_, Key(count, u"Name")), u"my file");
  EXPECT_EQ(ListValue(context_, Key(count + 1, u"Name")), u"b");
  EXPECT_EQ(ListValue(context_, Key(count + 1, u"Comment")), u"");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(bytes(files[i]), before[i]) << i;
}

TEST_F(PresetDialogs, RowZeroCarriesThePresetDialogs) {
  int rows = 0;
  const FeatureModule* table = GetInterfaceFeatureModuleTable(&rows);
  EXPECT_EQ(table[0].dialog, &PresetDialogProc);
  EXPECT_EQ(table[0].notify, &PresetNotify);

  HWND frame = Frame();
  gFrameProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingFrameProc)));
  HWND page = OpenPage(1002);
  RunPosted(page);
  gChanged.clear();  // the page's own refresh
  HWND combo = ControlWindow(1002, 2036);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), samplepresets::kCount);
  WCHAR text[64] = {};
  SendMessageW(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"Office");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), GetCurrentPresetIndex(context_));

  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(DispatchDialogEvent(context_, Dialog(1002), Control(1002, 2036), WM_COMMAND,
                                MAKEWPARAM(2036, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo)),
            1);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), kFirstPresetOption + 1);
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), 2u);  // preset 1's tray
  ASSERT_FALSE(gChanged.empty());
  for (WPARAM changed : gChanged) EXPECT_EQ(changed, reinterpret_cast<WPARAM>(page));
  SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gFrameProc));
}

TEST_F(PresetDialogs, MaintenanceButtonsFollowTheSelection) {
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  SettingItem* selection = FindItem(context_, kMaintenanceItem);
  ASSERT_NE(selection, nullptr);
  struct Case {
    int entry;
    int presets;
    uint32_t back, next, remove, load, save;  // 1 greyed
  } cases[] = {{0, 3, 1, 1, 1, 0, 0}, {1, 3, 1, 0, 0, 0, 0}, {2, 3, 0, 1, 0, 0, 0},
               {-1, 3, 1, 1, 1, 0, 1}, {15, 16, 0, 1, 0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    FillList(c.presets);
    RefreshPresetCombos(context_);
    SetItemOption(context_, selection, kFirstPresetOption + c.entry);
    auto state = [&](uint16_t id) { return GetControlConstraintState(context_, Dialog(1007), Control(1007, id)); };
    EXPECT_EQ(state(2143), c.back);
    EXPECT_EQ(state(2144), c.next);
    EXPECT_EQ(state(2140), c.remove);
    EXPECT_EQ(state(2142), c.load);
    EXPECT_EQ(state(2705), c.save);
  }
}

TEST_F(PresetDialogs, MovesNeverTouchTheDefault) {
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  HWND list = ControlWindow(1007, 2139);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);

  ChooseListEntry(list, 1);
  Press(dialog, 2143);  // back onto the default: nothing
  EXPECT_EQ(ListValue(context_, Key(1, u"Name")), u"Office");
  EXPECT_EQ(ListValue(context_, Key(0, u"Name")), u"Standard");

  Press(dialog, 2144);  // next: 1 and 2 change places, the selection follows
  EXPECT_EQ(ListValue(context_, Key(1, u"Name")), u"Locked");
  EXPECT_EQ(ListValue(context_, Key(2, u"Name")), u"Office");
  EXPECT_EQ(ListValue(context_, Key(2)), samplepresets::PresetFile(1));
  EXPECT_EQ(ListValue(context_, Key(2, u"Comment")), samplepresets::kComments[1]);
  EXPECT_EQ(Selected(list), 2);
  EXPECT_EQ(MaintenanceSelection(), kFirstPresetOption + 2);
  WCHAR name[1025] = {};
  GetItemString(context_, FindItem(context_, 946), name);
  EXPECT_EQ(std::u16string(name), u"Office");

  Press(dialog, 2144);  // already last: nothing
  EXPECT_EQ(ListValue(context_, Key(2, u"Name")), u"Office");
  ChooseListEntry(list, 0);
  Press(dialog, 2144);  // the default stays first
  EXPECT_EQ(ListValue(context_, Key(0, u"Name")), u"Standard");
}

TEST_F(PresetDialogs, DeleteKeepsTheFileAndSelectsTheNextEntry) {
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  HWND list = ControlWindow(1007, 2139);
  // The delete button asks first (the sample's question, OK and Cancel).
  auto askThenAnswer = [&](int answer) {
    standin::ClearMessageBoxJournal();
    standin::QueueMessageBoxAnswer(answer);
  };

  ChooseListEntry(list, 0);
  EXPECT_EQ(PresetDialogProc(context_, Dialog(1007), Control(1007, 2140), WM_COMMAND, 2140, 0, nullptr), 0);
  EXPECT_EQ(Count(), 3);

  askThenAnswer(IDCANCEL);
  ChooseListEntry(list, 1);
  Press(dialog, 2140);
  EXPECT_EQ(Count(), 3);
  EXPECT_TRUE(ShowedMessage(kStringDeleteQuestion));

  askThenAnswer(IDOK);
  Press(dialog, 2140);  // entry 1 goes; Locked takes its place
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(ListValue(context_, Key(1, u"Name")), u"Locked");
  EXPECT_EQ(ListValue(context_, Key(2)), u"");
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Selected(list), 1);
  EXPECT_EQ(GetFileAttributesW(samplepresets::PresetFile(1).c_str()) != INVALID_FILE_ATTRIBUTES, true);

  FillList(4);
  RefreshPresetCombos(context_);
  askThenAnswer(IDOK);
  ChooseListEntry(list, 3);
  Press(dialog, 2140);  // the last goes: the new last is selected
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Selected(list), 2);
  EXPECT_EQ(MaintenanceSelection(), kFirstPresetOption + 2);

  // The entry shown was deleted by another program first: the delete says
  // so and removes nothing else.
  std::u16string shownName = ListValue(context_, Key(2, u"Name"));
  ASSERT_GE(RemovePresetListEntry(context_, ListValue(context_, Key(2)).c_str(), shownName.c_str()), 0);
  askThenAnswer(IDOK);
  Press(dialog, 2140);
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(ShowedMessage(kMessagePresetGone));
  EXPECT_EQ(ListValue(context_, Key(1, u"Name")), u"Locked");

  // A delete whose write of the settings file fails says that, not that
  // the entry is gone, and leaves the list.
  FillList(4);
  RefreshPresetCombos(context_);
  std::u16string third = ListValue(context_, Key(2, u"Name"));
  const WCHAR* settings = GetSettingsFilePath(context_);
  ASSERT_TRUE(SetFileAttributesW(settings, FILE_ATTRIBUTE_READONLY));
  askThenAnswer(IDOK);
  ChooseListEntry(list, 2);
  Press(dialog, 2140);
  // The message names the settings file it could not write.
  std::u16string unwritten = Text(kMessageTargetNotWritten);
  unwritten.replace(unwritten.find(u"%s"), 2, settings);
  EXPECT_EQ(Boxes().back(), unwritten);
  EXPECT_FALSE(ShowedMessage(kMessagePresetGone));
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(ListValue(context_, Key(2, u"Name")), third);
  ASSERT_TRUE(SetFileAttributesW(settings, FILE_ATTRIBUTE_NORMAL));
}

// A rename or comment edit whose settings file or entry's file cannot be
// written says so once, naming that file, and changes nothing: the list
// and the entry's file byte for byte as they were, the field showing the
// list's text again. The field reporting its exit again while the message
// is up, or left again afterwards, writes and says nothing more.
TEST_F(PresetDialogs, AFieldEditNotWrittenNamesTheFileOnceAndChangesNothing) {
  auto bytes = [](const std::u16string& path) {
    std::ifstream in(standin::HostPathOf(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::u16string settings = GetSettingsFilePath(context_);
  const std::u16string file = samplepresets::PresetFile(1);
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  struct Field {
    uint16_t control;
    uint16_t item;
    const char16_t* typed;
    const char16_t* key;
  } fields[] = {{2146, kItemPresetComment, u"not written", u"Comment"}, {2145, kItemPresetName, u"Renamed", u"Name"}};
  for (const Field& field : fields) {
    for (const std::u16string& locked : {settings, file}) {
      SCOPED_TRACE(std::string(locked.begin(), locked.end()) + ", field " + std::to_string(field.control));
      ChooseListEntry(ControlWindow(1007, 2139), 1);
      Press(dialog, 2139, LBN_SELCHANGE);
      const std::u16string listed = ListValue(context_, Key(1, field.key));
      const std::string list = bytes(settings);
      const std::string own = bytes(file);
      ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
      standin::ClearMessageBoxJournal();
      int nested = 0;
      standin::SetMessageBoxHold([&](const std::u16string&) {
        if (nested++ == 0) Press(dialog, field.control, 0x200);
      });
      SetWindowTextW(GetDlgItem(dialog, field.control), field.typed);
      Press(dialog, field.control, 0x300);
      Press(dialog, field.control, 0x200);
      standin::SetMessageBoxHold(nullptr);
      Press(dialog, field.control, 0x200);
      SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
      std::u16string said = Text(kMessageTargetNotWritten);
      said.replace(said.find(u"%s"), 2, locked);
      EXPECT_EQ(Boxes(), std::vector<std::u16string>{said});
      EXPECT_EQ(bytes(settings), list);
      EXPECT_EQ(bytes(file), own);
      EXPECT_EQ(Ansi(field.item), listed);
    }
  }
}

// A name or comment field entered and left without typing writes nothing,
// whatever the list holds there: a name longer than the field holds (an
// older or edited list), one with blanks at its ends or in quotes, which
// the field shows cut or as stored. A comment edit of such an entry keeps
// its name as the list holds it, in the list and in its file.
TEST_F(PresetDialogs, AFieldLeftUnchangedWritesNothing) {
  auto bytes = [](const std::u16string& path) {
    std::ifstream in(standin::HostPathOf(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  WriteLetterList();
  const std::u16string settings = GetSettingsFilePath(context_);
  const std::u16string section = context_->work->printerName;
  const char16_t* names[] = {u"Monthly sales report for the region 2025", u"Monthly sales report for the region 2026",
                             u" Handout ", u"\"Draft\""};
  for (int n = 1; n <= 4; ++n) {
    WriteIniString(section.c_str(), Key(n, u"Name").c_str(), names[n - 1], settings.c_str());
    WriteIniString(section.c_str(), Key(n, u"Comment").c_str(), u" spaced ", settings.c_str());
  }
  const std::string list = bytes(settings);
  std::vector<std::string> files;
  for (const char16_t* letter : kLetters) files.push_back(bytes(LetterFile(letter)));
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  standin::ClearMessageBoxJournal();
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    ChooseListEntry(ControlWindow(1007, 2139), n);
    Press(dialog, 2139, LBN_SELCHANGE);
    for (uint16_t field : {2145, 2146}) {
      SetFocus(GetDlgItem(dialog, field));
      Press(dialog, field, 0x100);
      Press(dialog, field, 0x200);
    }
    EXPECT_EQ(bytes(settings), list);
    EXPECT_EQ(bytes(LetterFile(kLetters[n - 1])), files[static_cast<size_t>(n - 1)]);
  }
  EXPECT_TRUE(Boxes().empty());
  // A comment edit of the first keeps its whole name.
  ChooseListEntry(ControlWindow(1007, 2139), 1);
  Press(dialog, 2139, LBN_SELCHANGE);
  SetWindowTextW(GetDlgItem(dialog, 2146), u"quarterly");
  Press(dialog, 2146, 0x300);
  Press(dialog, 2146, 0x200);
  EXPECT_EQ(ListValue(context_, Key(1, u"Name")), names[0]);
  EXPECT_EQ(ListValue(context_, Key(1, u"Comment")), u"quarterly");
  WCHAR stored[64] = {};
  ReadIniString(GetPresetSectionName(context_), u"wdmPresetName", u"", stored, 64, LetterFile(u"A").c_str());
  EXPECT_EQ(std::u16string(stored), names[0]);
  EXPECT_EQ(ListValue(context_, Key(2, u"Name")), names[1]);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PresetDialogs, RefreshSelectsTheLaterOfTwoNames) {
  WriteIniString(context_->work->printerName, Key(2, u"Name").c_str(), u"Office", GetSettingsFilePath(context_));
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  standin::ClearMessageBoxJournal();
  Press(dialog, 2141);
  RunPosted(dialog);
  EXPECT_TRUE(ShowedMessage(kMessagePresetNameTaken));
  EXPECT_EQ(Selected(ControlWindow(1007, 2139)), 2);
  EXPECT_EQ(MaintenanceSelection(), kFirstPresetOption + 2);
  // The settings the refresh replaced are put back when the dialog returns.
  EXPECT_NE(context_->work->ui.presetRestoreList, nullptr);
}

// A Manage OK refused because two entries share a name writes no preset
// file, and neither do the name and comment fields left as they are
// afterwards. (Every preset file carries a mark that a save drops.)
TEST_F(PresetDialogs, RefusedOkWritesNoFile) {
  const WCHAR* section = context_->work->printerName;
  WriteIniString(section, Key(2, u"Name").c_str(), u"Office", GetSettingsFilePath(context_));
  for (int n = 0; n < samplepresets::kCount; ++n) {
    WriteIniString(section, u"Mark", u"kept", samplepresets::PresetFile(n).c_str());
  }
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  standin::ClearMessageBoxJournal();
  EXPECT_EQ(RunEngineCommand(context_, Dialog(1007), dialog, IDOK, IDOK, 0), 0);
  RunPosted(dialog);
  EXPECT_TRUE(ShowedMessage(kMessagePresetNameTaken));
  ASSERT_EQ(Selected(ControlWindow(1007, 2139)), 2);
  Press(dialog, 2145, 0x200);
  Press(dialog, 2146, 0x200);
  for (int n = 0; n < samplepresets::kCount; ++n) {
    WCHAR mark[16] = {};
    ReadIniString(section, u"Mark", u"", mark, 16, samplepresets::PresetFile(n).c_str());
    EXPECT_EQ(std::u16string(mark), u"kept") << n;
  }
}

TEST_F(PresetDialogs, ImportAddsFilesUntilTheListIsFull) {
  // Three files: one with a stored name and comment, two without.
  CreateDirectoryW(u"C:\\in", nullptr);
  std::u16string section = context_->work->printerName;
  for (const char16_t* file : {u"C:\\in\\a.kst", u"C:\\in\\b.v1.kst", u"C:\\in\\c.kst"}) {
    ASSERT_EQ(CopyFileW(samplepresets::PresetFile(1).c_str(), file, FALSE), TRUE);
  }
  WriteIniString(section.c_str(), u"wdmPresetName", u"Stored", u"C:\\in\\a.kst");
  WriteIniString(section.c_str(), u"wdmPresetComment", u"From a", u"C:\\in\\a.kst");
  UseImportStandIn();
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);

  // The older dialog: names separated by blanks after the folder; 14
  // presets take two of the three, and the third is named in a message.
  FillList(14);
  RefreshPresetCombos(context_);
  OverrideModelFunction(17, 0);
  gChosen = u"C:\\in\\a.kst b.v1.kst c.kst";
  gOffset = 6;
  standin::ClearMessageBoxJournal();
  Press(dialog, 2142);
  std::u16string said = Text(10040);
  ASSERT_NE(said.find(u"%s"), std::u16string::npos);
  said.replace(said.find(u"%s"), 2, u"c.kst");
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{said});
  EXPECT_EQ(Count(), 16);
  EXPECT_EQ(ListValue(context_, Key(14)), u"C:\\in\\a.kst");
  EXPECT_EQ(ListValue(context_, Key(14, u"Name")), u"Stored");
  EXPECT_EQ(ListValue(context_, Key(14, u"Comment")), u"From a");
  EXPECT_EQ(ListValue(context_, Key(15, u"Name")), u"b.v1");
  EXPECT_EQ(MaintenanceSelection(), kFirstPresetOption + 15);
  Press(dialog, 2142);  // a full list imports nothing
  EXPECT_EQ(Count(), 16);
}

TEST_F(PresetDialogs, ImportTakesTheNewerDialogsNames) {
  CreateDirectoryW(u"C:\\in", nullptr);
  for (const char16_t* file : {u"C:\\in\\x y.kst", u"C:\\in\\z.kst", u"C:\\in\\w.kst"}) {
    ASSERT_EQ(CopyFileW(samplepresets::PresetFile(1).c_str(), file, FALSE), TRUE);
  }
  UseImportStandIn();
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  OverrideModelFunction(17, 1);
  gChosen = std::u16string(u"C:\\in\0x y.kst\0z.kst", 19);
  gChosenCount = 2;
  Press(dialog, 2142);
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(ListValue(context_, Key(3)), u"C:\\in\\x y.kst");
  EXPECT_EQ(ListValue(context_, Key(3, u"Name")), u"x y");
  EXPECT_EQ(ListValue(context_, Key(4)), u"C:\\in\\z.kst");
  EXPECT_EQ(GetOpenFileCount(context_), 0u);

  gChosen = u"C:\\in\\w.kst";  // one file: its full path
  gChosenCount = 1;
  Press(dialog, 2142);
  EXPECT_EQ(Count(), 6);
  EXPECT_EQ(ListValue(context_, Key(5, u"Name")), u"w");

  // A file the list names already, in another spelling, is that entry:
  // chosen, nothing added.
  gChosen = u"c:\\IN\\.\\Z.kst";
  Press(dialog, 2142);
  EXPECT_EQ(Count(), 6);
  EXPECT_EQ(MaintenanceSelection(), kFirstPresetOption + 4);
}

// Save... writes the custom setting selected in Manage as a file that
// Load... reads on this printer: each of the three (the default, a
// writable one, the read-only one) comes back as one entry more with its
// comment and settings (its tray), without a message and without a
// settings-set export beside the file; as its own name is taken by the
// entry it was saved from, it is listed under the file's name, so that
// the dialog closes. The DEVMODE the sheet's OK hands back names the new
// entry, chosen when the dialog closed. A custom setting's own file is
// never written over by a save.
TEST_F(PresetDialogs, SaveWritesTheCustomSettingLoadReads) {
  CreateDirectoryW(u"C:\\out", nullptr);
  for (int n = 0; n < samplepresets::kCount; ++n) {
    SCOPED_TRACE(n);
    HWND page = OpenPage(1001);
    RunPosted(page);
    std::string file = "C:\\out\\saved" + std::to_string(n) + ".kst";
    int count = Count();
    standin::ClearMessageBoxJournal();
    standin::SetUiScript({standin::UiStepOf("select", {"2139", std::to_string(n)}),
                          standin::UiStepOf("click", {"2705"}), standin::UiStepOf("file", {file}),
                          standin::UiStepOf("click", {"2142"}), standin::UiStepOf("file", {file}),
                          standin::UiStepOf("ok", {})});
    Press(page, 2002);
    RunPosted(page);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{});
    std::u16string list = u"C:\\out\\saved" + samplepresets::Digits(n) + u".lst";
    EXPECT_EQ(GetFileAttributesW(list.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(Count(), count + 1);
    EXPECT_EQ(ListValue(context_, Key(count, u"Name")), u"saved" + samplepresets::Digits(n));
    EXPECT_EQ(ListValue(context_, Key(count, u"Comment")), samplepresets::kComments[n]);
    WCHAR stored[64] = {};
    ReadIniString(context_->work->printerName, u"wdmPresetName", u"", stored, 64,
                  (u"C:\\out\\saved" + samplepresets::Digits(n) + u".kst").c_str());
    EXPECT_EQ(std::u16string(stored), samplepresets::kNames[n]);
    std::vector<BYTE> devmode = HandBack(1001, page);
    ASSERT_FALSE(devmode.empty());
    std::copy(devmode.begin(), devmode.end(), context_->image);
    EXPECT_EQ(GetCurrentPresetIndex(context_), count);
    EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), static_cast<ULONG_PTR>(n + 1));
  }

  const std::u16string own = samplepresets::PresetFile(2);
  auto bytes = [](const std::u16string& path) {
    std::ifstream in(standin::HostPathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::string before = bytes(own);
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  ChooseListEntry(ControlWindow(1007, 2139), 1);
  Press(dialog, 2139, LBN_SELCHANGE);
  standin::ClearMessageBoxJournal();
  standin::SetUiScript({standin::UiStepOf("file", {std::string(own.begin(), own.end())})});
  Press(dialog, 2705);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  std::u16string said = Text(kMessageTargetIsPresetFile);
  said.replace(said.find(u"%s"), 2, own);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), said);
  EXPECT_TRUE(bytes(own) == before);
}

// An import that cannot read a file adds nothing and changes nothing: the
// settings file (the list, its count) stays byte for byte, the current
// custom setting and the Manage selection stay, and the message names the
// file and says why. Table of files: another printer's preset (no section
// of this printer: no settings it can read), a file whose header names
// another model (made for another driver), a name of the older dialog that
// names no file.
TEST_F(PresetDialogs, ImportOfAFileItCannotReadChangesNothing) {
  CreateDirectoryW(u"C:\\in", nullptr);
  const std::u16string section = context_->work->printerName;
  auto bytes = [](const std::u16string& path) {
    std::ifstream in(standin::HostPathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  auto write = [](const std::u16string& path, const std::string& text) {
    std::ofstream out(standin::HostPathOf(path), std::ios::binary);
    out << text;
  };
  // A copy of preset 1 with its section renamed, or a key changed.
  std::string preset = bytes(samplepresets::PresetFile(1));
  std::string printer(section.begin(), section.end());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = preset;
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  ASSERT_NE(preset.find("[" + printer + "]"), std::string::npos);
  ASSERT_NE(preset.find("KstMachine="), std::string::npos);
  write(u"C:\\in\\other.kst", replaced("[" + printer + "]", "[Another printer]"));
  std::string machine = preset.substr(preset.find("KstMachine="));
  machine = machine.substr(0, machine.find_first_of("\r\n"));
  write(u"C:\\in\\driver.kst", replaced(machine, "KstMachine=9999"));
  struct Case {
    const char* what;
    std::u16string chosen;
    uint16_t message;
  } cases[] = {
      {"no section of this printer", u"C:\\in\\other.kst", kMessageImportUnreadable},
      {"another model's header", u"C:\\in\\driver.kst", kMessageImportOtherDriver},
      {"no such file", u"C:\\in\\gone.kst", kMessageImportMissing},
  };
  UseImportStandIn();
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  ChooseListEntry(ControlWindow(1007, 2139), 1);
  Press(dialog, 2139, LBN_SELCHANGE);
  OverrideModelFunction(17, 0);
  const std::u16string ini = GetSettingsFilePath(context_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string list = bytes(ini);
    ULONG_PTR current = GetOptionById(context_, kItemPresetNo);
    ULONG_PTR selection = MaintenanceSelection();
    ULONG_PTR tray = GetItemValue(context_, kItemSelectedTray);
    standin::ClearMessageBoxJournal();
    gChosen = c.chosen;
    gOffset = 6;
    Press(dialog, 2142);
    EXPECT_EQ(bytes(ini), list);
    EXPECT_EQ(GetOptionById(context_, kItemPresetNo), current);
    EXPECT_EQ(MaintenanceSelection(), selection);
    EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), tray);
    std::u16string said = Text(c.message);
    said.replace(said.find(u"%s"), 2, c.chosen);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{said});
  }
}

// An entry without a file (left by a program killed while it wrote the
// list) is deleted by one deletion, without a message, and only it.
TEST_F(PresetDialogs, AnEntryWithoutAFileIsDeletedOnce) {
  const WCHAR* section = context_->work->printerName;
  const WCHAR* ini = GetSettingsFilePath(context_);
  WriteIniString(section, Key(3).c_str(), u"", ini);
  WriteIniString(section, Key(3, u"Name").c_str(), u"mine", ini);
  WriteIniString(section, u"Count", u"4", ini);
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  ChooseListEntry(ControlWindow(1007, 2139), 3);
  standin::ClearMessageBoxJournal();
  standin::QueueMessageBoxAnswer(IDOK);
  Press(dialog, 2140);
  EXPECT_FALSE(ShowedMessage(kMessagePresetGone));
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(ListValue(context_, Key(3, u"Name")), u"");
  EXPECT_EQ(ListValue(context_, Key(2, u"Name")), u"Locked");
}

TEST_F(PresetDialogs, SaveDialogNameChecks) {
  HWND dialog = OpenDialog(1032);
  RunPosted(dialog);
  HWND field = GetDlgItem(dialog, 2452);
  ASSERT_NE(field, nullptr);
  struct Case {
    const char* what;
    int presets;
    const char16_t* name;
    ULONG_PTR current;
    int answer;          // the question's answer, 0 for none
    uint16_t message;    // 0 for none
    LRESULT kept;        // 1: the dialog stays open
    ULONG_PTR stored;    // item 37 afterwards
    const char16_t* read = nullptr;  // the name item afterwards; null: the name typed
  } cases[] = {
      {"another preset's name while one is selected", 3, u"Office", 121, 0, kMessagePresetNameTaken, 1, 121},
      {"a stored name with none selected, No", 3, u"Office", 118, IDNO, kMessageOverwritePreset, 1, 118},
      {"a stored name with none selected, Yes", 3, u"Office", 118, IDYES, kMessageOverwritePreset, 0, 120},
      {"the read-only preset's name", 3, u"Locked", 118, 0, kMessageNameInUse, 1, 118},
      {"the default's name, none selected", 3, u"Standard", 118, 0, kMessageDefaultPresetKept, 1, 118},
      {"the default's name, the default selected", 3, u"Standard", 119, 0, kMessageDefaultPresetKept, 1, 119},
      {"a new name", 3, u"Mine", 118, 0, 0, 0, 118},
      {"the selected preset's own name", 3, u"Office", 120, 0, 0, 0, 120},
      {"a new name with a full list", 16, u"Mine", 118, 0, kMessagePresetListFull, 1, 118},
      {"a writable preset's name with a full list", 16, u"P5", 118, IDYES, kMessageOverwritePreset, 0, 124},
      {"blanks only, none selected", 3, u"   ", 118, 0, kMessageNameEmpty, 1, 118, u""},
      {"empty quotes, a preset selected", 3, u"\"\"", 120, 0, kMessageNameEmpty, 1, 120, u""},
      {"a line break only", 3, u"\r\n", 118, 0, kMessageNameEmpty, 1, 118, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillList(c.presets);
    standin::ClearMessageBoxJournal();
    if (c.answer != 0) standin::QueueMessageBoxAnswer(c.answer);
    SetWindowTextW(field, c.name);
    SetOptionById(context_, kItemPresetNo, c.current);
    EXPECT_EQ(PresetDialogProc(context_, Dialog(1032), nullptr, WM_COMMAND, IDOK, 0, nullptr), c.kept);
    EXPECT_EQ(Boxes().size(), c.message != 0 ? 1u : 0u);
    if (c.message != 0) {
      EXPECT_TRUE(ShowedMessage(c.message));
    }
    EXPECT_EQ(GetOptionById(context_, kItemPresetNo), c.stored);
    WCHAR name[64] = {};
    GetItemString(context_, FindItem(context_, 946), name);
    EXPECT_EQ(std::u16string(name), c.read != nullptr ? c.read : c.name);
  }
  // Nothing was stored under an empty name.
  EXPECT_LT(FindPresetByName(context_, u"", -1), 0);
}

TEST_F(PresetDialogs, ChangeButtonOffersTheStoresAndKeepsTheNewPreset) {
  HWND page = OpenPage(1001);
  RunPosted(page);
  struct Case {
    const char* what;
    int presets;
    ULONG_PTR current;
    bool store, named;  // the sheet's store buttons
  } cases[] = {{"no preset", 3, 118, true, false},
               {"the default preset", 3, 119, true, false},
               {"a writable preset", 3, 120, true, true},
               {"the read-only preset", 3, 121, true, false},
               {"a writable preset of sixteen", 16, 120, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillList(c.presets);
    ClearChangeBits(context_, kChangeOfferStore | kChangeOfferStoreNamed);
    SetOptionById(context_, kItemPresetNo, c.current);
    size_t sheets = standin::PropertySheetJournal().size();
    bool store = false;
    bool named = false;
    standin::SetUiScript({standin::UiCall([&] {
                            HWND sheet = standin::UiActiveDialog();
                            store = GetDlgItem(sheet, IDC_SAVEANDOK) != nullptr;
                            named = GetDlgItem(sheet, IDC_SAVENAMEDANDOK) != nullptr;
                          }),
                          standin::UiStepOf("cancel", {})});
    Press(page, 2003);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    ASSERT_EQ(standin::PropertySheetJournal().size(), sheets + 1);
    EXPECT_EQ(store, c.store);
    EXPECT_EQ(named, c.named);
  }

  // A preset another program adds while the sheet is open does not become
  // the current one: only this sheet's own store does (the store button's
  // test).
  ASSERT_TRUE(samplepresets::WriteSamplePresets(printer_, context_));
  SetOptionById(context_, kItemPresetNo, kNoPresetOption);
  int before = Count();
  standin::SetUiScript({standin::UiCall([&] {
                          AddPresetListEntry(context_, samplepresets::PresetFile(1).c_str(), u"New", u"");
                        }),
                        standin::UiStepOf("cancel", {})});
  Press(page, 2003);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(Count(), before + 1);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), kNoPresetOption);
}

// The detailed sheet's store button, as a user presses it: the save
// dialog asks for the name, the new custom setting is stored with its own
// file and becomes the current one. With the default custom setting
// current this store under a new name is the way to keep settings made
// from it, and the default's own file is left byte for byte.
TEST_F(PresetDialogs, StoreButtonNamesAndStoresANewCustomSetting) {
  HWND page = OpenPage(1001);
  RunPosted(page);
  auto bytes = [](const std::u16string& path) {
    std::ifstream in(standin::HostPathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  struct Case {
    const char* what;
    ULONG_PTR current;
    const char* typed;
    const char16_t* name;
  } cases[] = {
      {"no custom setting current", kNoPresetOption, "Draft", u"Draft"},
      {"the default custom setting current", kFirstPresetOption, "Copy", u"Copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string defaultFile = ListValue(context_, Key(0));
    std::string defaultBefore = bytes(defaultFile);
    ASSERT_FALSE(defaultBefore.empty());
    SetOptionById(context_, kItemPresetNo, c.current);
    int before = Count();
    standin::SetUiScript({standin::UiStepOf("key", {"11111", "SPACE"}), standin::UiStepOf("type", {"2452", c.typed}),
                          standin::UiStepOf("ok", {})});
    Press(page, 2003);
    RunPosted(page);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    ASSERT_EQ(Count(), before + 1);
    EXPECT_EQ(ListValue(context_, Key(before, u"Name")), c.name);
    EXPECT_EQ(GetOptionById(context_, kItemPresetNo), kFirstPresetOption + before);
    std::u16string file = ListValue(context_, Key(before));
    EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(file, defaultFile);
    EXPECT_EQ(ListValue(context_, Key(0, u"Name")), u"Standard");
    EXPECT_EQ(bytes(defaultFile), defaultBefore);
  }
}

// Another program deletes an earlier custom setting once the store made
// its entry and before the sheet closes: the entry the store made still
// becomes the current one, at the place it has now.
TEST_F(PresetDialogs, StoredEntryBecomesCurrentWhereverItMoved) {
  HWND page = OpenPage(1001);
  RunPosted(page);
  FillList(5);
  SetOptionById(context_, kItemPresetNo, kNoPresetOption);
  bool deleted = false;
  standin::SetUiScript({standin::UiStepOf("key", {"11111", "SPACE"}), standin::UiStepOf("type", {"2452", "Draft"}),
                        standin::UiStepOf("ok", {}), standin::UiCall([&] {
                          deleted = RemovePresetListEntry(context_, samplepresets::PresetFile(1).c_str(), u"Office") == 1;
                        })});
  Press(page, 2003);
  RunPosted(page);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  ASSERT_TRUE(deleted);
  ASSERT_EQ(Count(), 5);
  EXPECT_EQ(ListValue(context_, Key(4, u"Name")), u"Draft");
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), kFirstPresetOption + 4);
}

TEST_F(PresetDialogs, IconListMenuSelectsAndGreys) {
  HWND page = OpenPage(1001);
  RunPosted(page);
  HWND list = ControlWindow(1001, 2001);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
  RECT cell = {};
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
  LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  size_t sheets = standin::PropertySheetJournal().size();

  // The maintenance button greyed: the menu's first command is greyed. (Its
  // rules are taken away, so that the selection's refresh keeps the state.)
  Control(1001, 2002)->node = nullptr;
  Control(1001, 2002)->state |= 1u << kControlDisabledShift;
  standin::SetUiScript({standin::UiStepOf("menu", {"20002"})});
  SendMessageW(list, WM_RBUTTONDOWN, 0, at);
  EXPECT_EQ(Selected(list), 1);
  EXPECT_NE(standin::UiScriptFailure(), "");
  RunPosted(page);
  EXPECT_EQ(standin::PropertySheetJournal().size(), sheets);

  // Both buttons usable: 20002 runs the change button, which opens the
  // detailed sheet.
  Control(1001, 2002)->state &= ~kControlDisabledMask;
  standin::SetUiScript({standin::UiStepOf("menu", {"20002"}), standin::UiStepOf("cancel", {})});
  SendMessageW(list, WM_RBUTTONDOWN, 0, at);
  RunPosted(page);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(standin::PropertySheetJournal().size(), sheets + 1);
}

TEST_F(PresetDialogs, RefusedEntryFocusesTheNameField) {
  HWND page = OpenPage(1002);
  RunPosted(page);
  SetFocus(page);
  EXPECT_EQ(PresetDialogProc(context_, Dialog(1002), nullptr, UM_CONFLICTREFUSED, 0, 0, nullptr), 1);
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 2388));
}

// The by-place actions of the dialogs, each in a process of its own that
// is held at the person's moment (the delete question, "Replace it?", the
// selection made) while another program deletes C from A-F: each acts on
// the entry it showed, wherever that stands now, and leaves the list the
// row names. Every preset file carries a mark that a save of it drops.
TEST_F(PresetDialogs, ByPlaceActionsActOnTheEntryShown) {
  const std::u16string section = context_->work->printerName;
  const auto& names = kLetters;
  auto fileOf = [](const char16_t* name) { return LetterFile(name); };
  auto writeList = [&]() { WriteLetterList(); };
  auto listed = [&]() { return Listed(); };
  auto mark = [&](const char16_t* name) {
    WCHAR text[16] = {};
    ReadIniString(section.c_str(), u"Mark", u"", text, 16, fileOf(name).c_str());
    return std::u16string(text);
  };
  // Entry n of the maintenance list chosen as the person clicks it.
  auto choose = [&](HWND dialog, int n) {
    ChooseListEntry(ControlWindow(1007, 2139), n);
    Press(dialog, 2139, LBN_SELCHANGE);
  };
  using Hold = std::function<void()>;
  struct Case {
    const char* what;
    std::function<int(const Hold&)> act;  // in the held process: 0 when it ran as a person would
    const char16_t* list;                 // the names after the default, each followed by a blank
    const char16_t* saved;                // the file the action wrote (its mark dropped); null for none
  } cases[] = {
      {"delete E, held in the question",
       [&](const Hold& hold) {
         HWND dialog = OpenDialog(1007);
         RunPosted(dialog);
         choose(dialog, 5);
         standin::QueueMessageBoxAnswer(IDOK);
         standin::SetMessageBoxHold([&](const std::u16string&) { hold(); });
         Press(dialog, 2140);
         return 0;
       },
       u"A B D F ", nullptr},
      {"rename E to E2, held once E is chosen",
       [&](const Hold& hold) {
         HWND dialog = OpenDialog(1007);
         RunPosted(dialog);
         choose(dialog, 5);
         if (Ansi(946) != u"E") return 2;
         hold();
         SetWindowTextW(GetDlgItem(dialog, 2145), u"E2");
         Press(dialog, 2145, 0x200);
         return 0;
       },
       u"A B D E2 F ", u"E"},
      {"rename E to E2, E chosen after the delete",
       [&](const Hold& hold) {
         HWND dialog = OpenDialog(1007);
         RunPosted(dialog);
         hold();
         choose(dialog, 5);
         if (Ansi(946) != u"E") return 2;
         SetWindowTextW(GetDlgItem(dialog, 2145), u"E2");
         Press(dialog, 2145, 0x200);
         return 0;
       },
       u"A B D E2 F ", u"E"},
      {"move F back, held once F is chosen",
       [&](const Hold& hold) {
         HWND dialog = OpenDialog(1007);
         RunPosted(dialog);
         choose(dialog, 6);
         hold();
         Press(dialog, 2143);
         return 0;
       },
       u"A B D F E ", nullptr},
      {"store over E, held in \"Replace it?\"",
       [&](const Hold& hold) {
         HWND page = OpenPage(1001);
         RunPosted(page);
         SetOptionById(context_, kItemPresetNo, kNoPresetOption);
         standin::QueueMessageBoxAnswer(IDYES);
         standin::SetMessageBoxHold([&](const std::u16string&) { hold(); });
         standin::SetUiScript({standin::UiStepOf("key", {"11111", "SPACE"}), standin::UiStepOf("type", {"2452", "E"}),
                               standin::UiStepOf("ok", {})});
         Press(page, 2003);
         RunPosted(page);
         return standin::UiScriptFailure().empty() ? 0 : 3;
       },
       u"A B D E F ", u"E"},
      {"named store renaming the current E to E2, held in the sheet",
       [&](const Hold& hold) {
         HWND page = OpenPage(1001);
         RunPosted(page);
         SetOptionById(context_, kItemPresetNo, kFirstPresetOption + 5);
         LoadPresetByIndex(context_, 5);
         ULONG_PTR option = 0;
         standin::SetUiScript({standin::UiCall([&] {
                                 hold();
                                 SetItemString(context_, FindItem(context_, 946), u"E2");
                               }),
                               standin::UiStepOf("key", {"22222", "SPACE"}), standin::UiCall([&] {
                                 option = GetOptionById(context_, kItemPresetNo);
                               })});
         Press(page, 2003);
         RunPosted(page);
         if (!standin::UiScriptFailure().empty()) return 3;
         return option == kFirstPresetOption + 4 ? 0 : 4;
       },
       u"A B D E2 F ", u"E"},
      {"named store over the current C, deleted while the sheet was open",
       [&](const Hold& hold) {
         HWND page = OpenPage(1001);
         RunPosted(page);
         SetOptionById(context_, kItemPresetNo, kFirstPresetOption + 3);
         LoadPresetByIndex(context_, 3);
         standin::ClearMessageBoxJournal();
         standin::SetUiScript({standin::UiCall([&] {
                                 hold();
                                 SetItemString(context_, FindItem(context_, 946), u"C2");
                               }),
                               standin::UiStepOf("key", {"22222", "SPACE"})});
         Press(page, 2003);
         RunPosted(page);
         return ShowedMessage(kMessagePresetGone) ? 0 : 4;
       },
       u"A B D E F ", nullptr},
      {"tab combo choosing E, held once the combo is filled",
       [&](const Hold& hold) {
         HWND page = OpenPage(1002);
         RunPosted(page);
         HWND combo = ControlWindow(1002, 2036);
         standin::ClearMessageBoxJournal();
         hold();
         SendMessageW(combo, CB_SETCURSEL, 5, 0);
         DispatchDialogEvent(context_, Dialog(1002), Control(1002, 2036), WM_COMMAND, MAKEWPARAM(2036, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(combo));
         if (ShowedMessage(kMessagePresetGone)) return 3;
         return GetOptionById(context_, kItemPresetNo) == kFirstPresetOption + 4 ? 0 : 4;
       },
       u"A B D E F ", nullptr},
      {"tab combo choosing C, deleted once the combo is filled",
       [&](const Hold& hold) {
         HWND page = OpenPage(1002);
         RunPosted(page);
         HWND combo = ControlWindow(1002, 2036);
         ULONG_PTR before = GetOptionById(context_, kItemPresetNo);
         standin::ClearMessageBoxJournal();
         hold();
         SendMessageW(combo, CB_SETCURSEL, 3, 0);
         DispatchDialogEvent(context_, Dialog(1002), Control(1002, 2036), WM_COMMAND, MAKEWPARAM(2036, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(combo));
         if (!ShowedMessage(kMessagePresetGone)) return 3;
         if (SendMessageW(combo, CB_GETCOUNT, 0, 0) != Count()) return 5;
         return GetOptionById(context_, kItemPresetNo) == before ? 0 : 4;
       },
       u"A B D E F ", nullptr},
      {"tab list choosing E, held once the list is filled",
       [&](const Hold& hold) {
         HWND page = OpenPage(1001);
         RunPosted(page);
         standin::ClearMessageBoxJournal();
         hold();
         SelectEntry(ControlWindow(1001, 2001), 5);
         Press(page, 2001, LBN_SELCHANGE);
         if (ShowedMessage(kMessagePresetGone)) return 3;
         if (Ansi(kItemPresetName) != u"E" || GetItemValue(context_, kItemScaleH) != 105u) return 5;
         if (Selected(ControlWindow(1001, 2001)) != 4) return 6;
         return GetOptionById(context_, kItemPresetNo) == kFirstPresetOption + 4 ? 0 : 4;
       },
       u"A B D E F ", nullptr},
      {"tab list choosing C, deleted once the list is filled",
       [&](const Hold& hold) {
         HWND page = OpenPage(1001);
         RunPosted(page);
         ULONG_PTR before = GetOptionById(context_, kItemPresetNo);
         standin::ClearMessageBoxJournal();
         hold();
         SelectEntry(ControlWindow(1001, 2001), 3);
         Press(page, 2001, LBN_SELCHANGE);
         if (!ShowedMessage(kMessagePresetGone)) return 3;
         if (SendMessageW(ControlWindow(1001, 2001), LB_GETCOUNT, 0, 0) != Count()) return 5;
         return GetOptionById(context_, kItemPresetNo) == before ? 0 : 4;
       },
       u"A B D E F ", nullptr},
      {"maintenance closed with E chosen, held before the close",
       [&](const Hold& hold) {
         HWND page = OpenPage(1001);
         RunPosted(page);
         standin::SetUiScript({standin::UiStepOf("select", {"2139", "5"}), standin::UiCall([&] { hold(); }),
                               standin::UiStepOf("ok", {})});
         Press(page, 2002);
         if (!standin::UiScriptFailure().empty()) return 3;
         return GetOptionById(context_, kItemPresetNo) == kFirstPresetOption + 4 ? 0 : 4;
       },
       u"A B D E F ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeList();
    ASSERT_EQ(listed(), u"A B C D E F ");
    int answer = processrace::RunHeld(c.act, [&]() {
      ASSERT_EQ(RemovePresetListEntry(context_, fileOf(u"C").c_str(), u"C"), 3);
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(listed(), c.list);
    for (const char16_t* name : names) {
      bool written = c.saved != nullptr && std::u16string(name) == c.saved;
      EXPECT_EQ(mark(name), written ? u"" : name) << std::string(1, static_cast<char>(name[0]));
    }
    // Each entry still names its own file.
    for (int n = 1; n < Count(); ++n) {
      std::u16string name = ListValue(context_, Key(n, u"Name"));
      EXPECT_EQ(ListValue(context_, Key(n)), fileOf(name.substr(0, 1).c_str()));
    }
  }
}

// A comment edit of C in Manage, held at each of the person's moments
// while another program moves D up (C and D change places): C's entry
// and C's file take the comment, wherever C stands by then; D's entry and
// D's file are never written (no write by the place the dialog showed).
TEST_F(PresetDialogs, ACommentEditAgainstAMoveWritesTheEntryShown) {
  const std::u16string section = context_->work->printerName;
  auto mark = [&](const char16_t* name) {
    WCHAR text[16] = {};
    ReadIniString(section.c_str(), u"Mark", u"", text, 16, LetterFile(name).c_str());
    return std::u16string(text);
  };
  using standin::UiStepOf;
  const std::vector<standin::UiStep> start = {UiStepOf("select", {"2139", "3"}), UiStepOf("type", {"2146", "note"})};
  struct Case {
    const char* what;
    std::vector<standin::UiStep> before;  // after C is chosen and the comment typed
    std::vector<standin::UiStep> after;   // after the move
  } cases[] = {
      {"held before C is chosen", {}, {UiStepOf("select", {"2139", "3"}), UiStepOf("type", {"2146", "note"}),
                                       UiStepOf("ok", {})}},
      {"held once the comment is typed", start, {UiStepOf("ok", {})}},
      {"held once the comment field is left", {start[0], start[1], UiStepOf("focus", {"2139"})}, {UiStepOf("ok", {})}},
      {"held once the comment field is left, left again",
       {start[0], start[1], UiStepOf("focus", {"2139"})},
       {UiStepOf("focus", {"2146"}), UiStepOf("focus", {"2139"}), UiStepOf("ok", {})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLetterList();
    ASSERT_EQ(Listed(), u"A B C D E F ");
    int answer = processrace::RunHeld(
        [&](const std::function<void()>& hold) {
          HWND page = OpenPage(1001);
          RunPosted(page);
          std::vector<standin::UiStep> script = c.before;
          script.push_back(standin::UiCall([&] { hold(); }));
          script.insert(script.end(), c.after.begin(), c.after.end());
          standin::SetUiScript(script);
          Press(page, 2002);
          return standin::UiScriptFailure().empty() ? 0 : 3;
        },
        [&]() {
          ASSERT_EQ(SwapPresetListEntries(context_, LetterFile(u"C").c_str(), u"C", LetterFile(u"D").c_str(), u"D"),
                    4);
        });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Listed(), u"A B D C E F ");
    EXPECT_EQ(ListValue(context_, Key(4, u"Comment")), u"note");
    EXPECT_EQ(ListValue(context_, Key(3, u"Comment")), u"");
    EXPECT_EQ(mark(u"D"), u"D");
    EXPECT_EQ(mark(u"C"), u"");
    for (int n = 1; n < Count(); ++n) {
      std::u16string name = ListValue(context_, Key(n, u"Name"));
      EXPECT_EQ(ListValue(context_, Key(n)), LetterFile(name.substr(0, 1))) << n;
    }
  }
}

// A rename or comment edit of C in Manage, its field left twice and the
// dialog closed with OK, held at every moment after its first write of the
// settings file at which it holds no lock (each return from giving back
// its last mutex, counted by the stand-in's release hook), while another
// program runs a whole Manage there that moves D up or deletes B: the
// edit lands on C wherever C stands, D's entry and file are never written,
// no entry is lost or listed twice, and every listed file stores the
// list's name for it.
namespace heldexit {
int gHoldAt = 0;
int gMoments = 0;
bool gListWritten = false;
std::u16string gListFile;
const std::function<void()>* gHold = nullptr;
bool SameLower(std::u16string a, std::u16string b) {
  auto lower = [](std::u16string& text) {
    for (char16_t& c : text) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  };
  lower(a);
  lower(b);
  return a == b;
}
void NoteReplace(const std::u16string& path) {
  if (SameLower(path, gListFile)) gListWritten = true;
}
void NoteRelease() {
  if (gListWritten && gHold != nullptr && ++gMoments == gHoldAt) (*gHold)();
}
}  // namespace heldexit

TEST_F(PresetDialogs, AFieldEditHeldWhereverItHoldsNoLockWritesItsOwnEntry) {
  const std::u16string section = GetPresetSectionName(context_);
  auto fileText = [&](const std::u16string& file, const char16_t* key) {
    WCHAR text[64] = {};
    ReadIniString(section.c_str(), key, u"", text, 64, file.c_str());
    return std::u16string(text);
  };
  using standin::UiStepOf;
  struct Program {
    const char* what;
    std::vector<standin::UiStep> steps;
  };
  const Program edits[] = {
      {"comment edit of C",
       {UiStepOf("select", {"2139", "3"}), UiStepOf("type", {"2146", "note"}), UiStepOf("focus", {"2139"}),
        UiStepOf("focus", {"2146"}), UiStepOf("ok", {})}},
      {"rename of C to C2",
       {UiStepOf("select", {"2139", "3"}), UiStepOf("type", {"2145", "C2"}), UiStepOf("focus", {"2139"}),
        UiStepOf("focus", {"2145"}), UiStepOf("ok", {})}},
  };
  const Program others[] = {
      {"a move of D up", {UiStepOf("select", {"2139", "4"}), UiStepOf("click", {"2143"}), UiStepOf("ok", {})}},
      {"a delete of B",
       {UiStepOf("select", {"2139", "2"}), UiStepOf("answer", {"OK"}), UiStepOf("click", {"2140"}),
        UiStepOf("ok", {})}},
  };
  // The names listed after the default, by edit and other program.
  const char16_t* expected[2][2] = {{u"A B D C E F ", u"A C D E F "}, {u"A B D C2 E F ", u"A C2 D E F "}};
  auto runManage = [&](const std::vector<standin::UiStep>& steps) {
    HWND page = OpenPage(1001);
    RunPosted(page);
    standin::SetUiScript(steps);
    Press(page, 2002);
    return standin::UiScriptFailure().empty() ? 0 : 3;
  };
  // Runs end by themselves well before this many moments.
  constexpr int kMostMoments = 400;
  for (int e = 0; e < 2; ++e) {
    for (int o = 0; o < 2; ++o) {
      SCOPED_TRACE(std::string(edits[e].what) + " against " + others[o].what);
      int moment = 1;
      for (; moment <= kMostMoments; ++moment) {
        SCOPED_TRACE("held at moment " + std::to_string(moment));
        WriteNamedLetterList();
        int other = -1;
        int answer = processrace::RunHeld(
            [&](const std::function<void()>& hold) {
              heldexit::gHold = &hold;
              heldexit::gHoldAt = moment;
              heldexit::gListFile = GetSettingsFilePath(context_);
              standin::SetReplacePathHook(heldexit::NoteReplace);
              standin::SetMutexReleaseHook(heldexit::NoteRelease);
              return runManage(edits[e].steps);
            },
            [&]() { other = processrace::RunAtOnce({[&]() { return runManage(others[o].steps); }})[0]; });
        // The run ended before this moment: every moment was held.
        if (answer == -2) break;
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(other, 0);
        EXPECT_EQ(Listed(), expected[e][o]);
        for (int n = 1; n < Count(); ++n) {
          std::u16string name = ListValue(context_, Key(n, u"Name"));
          std::u16string file = ListValue(context_, Key(n));
          EXPECT_EQ(file, LetterFile(name.substr(0, 1))) << n;
          EXPECT_EQ(fileText(file, u"wdmPresetName"), name) << n;
          EXPECT_EQ(fileText(file, u"Mark"), name[0] == u'C' ? u"" : name.substr(0, 1)) << n;
          EXPECT_EQ(ListValue(context_, Key(n, u"Comment")), e == 0 && name == u"C" ? u"note" : u"") << n;
          EXPECT_FALSE(std::ifstream(standin::HostPathOf(file + u".~pset")).good()) << n;
        }
        EXPECT_EQ(fileText(LetterFile(u"C"), u"wdmPresetComment"), e == 0 ? u"note" : u"");
        if (HasFailure()) return;
      }
      EXPECT_GT(moment, 1);
      EXPECT_LE(moment, kMostMoments);
    }
  }
}

// Manage run by one program (opened on Standard or on C, C or E chosen, a
// comment typed, Delete clicked and answered OK, then OK), held at every
// moment it holds no lock from the dialog's open to its close, while
// another program deletes or renames C, moves D up or deletes B there.
// Once open, whenever Delete is clicked and at OK, the list's selection,
// the fields and the settings loaded are one entry's; Delete removes the entry the fields showed or nothing
// with a message; OK makes the entry the fields showed current, or says
// it is gone; no other entry is removed or moved, and every listed file
// stores its listed name.
namespace heldmanage {
int gHoldAt = 0;
int gMoments = 0;
bool gCounting = false;
const std::function<void()>* gHold = nullptr;
void NoteRelease() {
  if (gCounting && gHold != nullptr && ++gMoments == gHoldAt) (*gHold)();
}
}  // namespace heldmanage

// One run a test (the entry chosen, the other program's change), in a
// suite of its own: the held runs go side by side with the rest.
struct HeldRun {
  int chosen;       // C (3) or E (5)
  int other;        // the row of the other program's change
  int current = 0;  // the current custom setting when Manage opens
};
class PresetDialogsHeld : public PresetDialogs, public ::testing::WithParamInterface<HeldRun> {};

TEST_P(PresetDialogsHeld, ManageHeldWhereverItHoldsNoLockShowsAndActsOnOneEntry) {
  const std::u16string section = GetPresetSectionName(context_);
  const std::u16string ini = GetSettingsFilePath(context_);
  const std::u16string record = u"C:\\kst\\record.ini";
  auto fileText = [&](const std::u16string& file, const char16_t* key) {
    WCHAR text[64] = {};
    ReadIniString(section.c_str(), key, u"", text, 64, file.c_str());
    return std::u16string(text);
  };
  auto recorded = [&](const char16_t* key) {
    WCHAR text[256] = {};
    ReadIniString(u"Run", key, u"", text, 256, record.c_str());
    return std::u16string(text);
  };
  // The dialog shows one entry: the list's selection, the fields' record,
  // the name field and the settings loaded (each letter's scale) agree.
  auto oneEntry = [&]() -> std::u16string {
    int selected = Selected(ControlWindow(1007, 2139));
    const FieldsEntry* fields = FindFieldsEntry(context_);
    const ShownPreset* shown = FindShownPreset(context_, selected);
    std::u16string name = Ansi(kItemPresetName);
    // Otherwise "?" and what each shows.
    auto differs = [&]() {
      return u"? selected " + samplepresets::Digits(selected) + u" " + (shown != nullptr ? shown->name : u"-") +
             u", fields " + (fields != nullptr ? samplepresets::Digits(fields->place) + u" " + fields->entry.name : u"-") +
             u", name " + name + u", scale " + samplepresets::Digits(static_cast<int>(GetItemValue(context_, kItemScaleH)));
    };
    if (fields == nullptr || shown == nullptr || fields->place != selected || fields->entry.name != name ||
        shown->name != name || name.empty()) {
      return differs();
    }
    // Each letter's settings carry its scale (the default's its own).
    char16_t letter = name == u"X" ? u'C' : name[0];
    bool lettered = name.size() == 1 && letter >= u'A' && letter <= u'F';
    if (lettered && GetItemValue(context_, kItemScaleH) != static_cast<ULONG_PTR>(100 + (letter - u'A') + 1)) {
      return differs();
    }
    return name;
  };
  using standin::UiStepOf;
  // The other program's changes, as a list of names after the default.
  using Names = std::vector<std::u16string>;
  auto erase = [](Names names, const std::u16string& name) {
    std::erase(names, name);
    return names;
  };
  struct Other {
    const char* what;
    std::function<void()> act;
    std::function<Names(Names)> onList;
  };
  auto placeOf = [&](const char16_t* name) {
    ScopedPresetListLock lock(context_);
    return FindPresetListEntry(context_, LetterFile(name).c_str(), name);
  };
  const Other others[] = {
      {"a delete of C", [&] { RemovePresetListEntry(context_, LetterFile(u"C").c_str(), u"C"); },
       [&](Names l) { return erase(l, u"C"); }},
      {"a rename of C to X",
       [&] {
         ScopedPresetListLock lock(context_);
         int n = placeOf(u"C");
         if (n < 1) return;
         WriteIniString(section.c_str(), Key(n, u"Name").c_str(), u"X", ini.c_str());
         WriteIniString(section.c_str(), u"wdmPresetName", u"X", LetterFile(u"C").c_str());
       },
       [](Names l) {
         std::replace(l.begin(), l.end(), std::u16string(u"C"), std::u16string(u"X"));
         return l;
       }},
      {"a move of D up",
       [&] {
         ScopedPresetListLock lock(context_);
         int n = placeOf(u"D");
         if (n < 2) return;
         std::u16string above = ListValue(context_, Key(n - 1, u"Name"));
         SwapPresetListEntries(context_, ListValue(context_, Key(n - 1)).c_str(), above.c_str(),
                               LetterFile(u"D").c_str(), u"D");
       },
       [](Names l) {
         auto d = std::find(l.begin(), l.end(), u"D");
         if (d != l.end() && d != l.begin()) std::iter_swap(d, d - 1);
         return l;
       }},
      {"a delete of B", [&] { RemovePresetListEntry(context_, LetterFile(u"B").c_str(), u"B"); },
       [&](Names l) { return erase(l, u"B"); }},
  };
  const Names letters = {u"A", u"B", u"C", u"D", u"E", u"F"};
  auto listedNames = [&]() {
    Names names;
    for (int n = 1; n < Count(); ++n) names.push_back(ListValue(context_, Key(n, u"Name")));
    return names;
  };
  // Runs end by themselves well before this many moments.
  constexpr int kMostMoments = 400;
  const int chosen = GetParam().chosen;
  const Other& other = others[GetParam().other];
  SCOPED_TRACE(std::string(other.what) + ", " + (chosen == 3 ? "C" : "E") + " chosen");
  int moment = 1;
  for (; moment <= kMostMoments; ++moment) {
    SCOPED_TRACE("held at moment " + std::to_string(moment));
    WriteNamedLetterList();
    DeleteFileW(record.c_str());
    int answer = processrace::RunHeld(
        [&](const std::function<void()>& hold) {
          HWND page = OpenPage(1001);
          RunPosted(page);
          standin::ClearMessageBoxJournal();
          auto note = [&](const char16_t* key, const std::u16string& value) {
            WriteIniString(u"Run", key, value.c_str(), record.c_str());
          };
          if (GetParam().current > 0) {
            SetOptionById(context_, kItemPresetNo, kFirstPresetOption + GetParam().current);
            LoadPresetByIndex(context_, GetParam().current);
          }
          standin::SetUiScript({standin::UiCall([&] { note(u"Opened", oneEntry()); }),
                                UiStepOf("select", {"2139", std::to_string(chosen)}),
                                UiStepOf("type", {"2146", "note"}),
                                standin::UiCall([&] { note(u"Deleted", oneEntry()); }),
                                UiStepOf("answer", {"OK"}), UiStepOf("click", {"2140"}),
                                standin::UiCall([&] { note(u"Chosen", oneEntry()); }), UiStepOf("ok", {})});
          heldmanage::gHold = &hold;
          heldmanage::gHoldAt = moment;
          heldmanage::gCounting = true;
          standin::SetMutexReleaseHook(heldmanage::NoteRelease);
          Press(page, 2002);
          heldmanage::gCounting = false;
          // The current custom setting where it stands now (the other
          // program may have moved it after the dialog closed).
          int n = SettleCurrentPreset(context_);
          note(u"Current", n >= 1 ? ListValue(context_, Key(n, u"Name")) : std::u16string(u"-"));
          note(u"Gone", ShowedMessage(kMessagePresetGone) ? u"1" : u"0");
          note(u"Boxes", std::u16string(Boxes().empty() ? u"0" : u"1"));
          return standin::UiScriptFailure().empty() ? 0 : 3;
        },
        [&]() { other.act(); });
    // The run ended before this moment: every moment was held.
    if (answer == -2) break;
    EXPECT_EQ(answer, 0);
    std::u16string deleted = recorded(u"Deleted");
    std::u16string current = recorded(u"Current");
    std::u16string shownAtOk = recorded(u"Chosen");
    bool told = recorded(u"Boxes") == u"1";
    std::u16string opened = recorded(u"Opened");
    ASSERT_NE(opened[0], u'?') << std::string(opened.begin(), opened.end());
    ASSERT_NE(deleted[0], u'?') << std::string(deleted.begin(), deleted.end());
    ASSERT_NE(shownAtOk[0], u'?') << std::string(shownAtOk.begin(), shownAtOk.end());
    Names after = listedNames();
    // The other program's change came first, then Delete found the
    // entry shown (or found it gone, or a failed field exit stopped
    // the click: said); or Delete came first.
    Names otherFirst = other.onList(letters);
    bool shownThere = std::find(otherFirst.begin(), otherFirst.end(), deleted) != otherFirst.end();
    bool fits = (shownThere && after == erase(otherFirst, deleted)) || (after == otherFirst && told) ||
                after == other.onList(erase(letters, deleted));
    EXPECT_TRUE(fits) << "deleted " << std::string(deleted.begin(), deleted.end());
    // OK made the entry shown current, or said it was gone.
    bool okShownThere = std::find(after.begin(), after.end(), shownAtOk) != after.end();
    if (okShownThere) {
      EXPECT_EQ(current, shownAtOk);
    } else {
      EXPECT_EQ(recorded(u"Gone"), u"1");
    }
    for (int n = 1; n < Count(); ++n) {
      std::u16string name = ListValue(context_, Key(n, u"Name"));
      std::u16string file = ListValue(context_, Key(n));
      EXPECT_EQ(file, LetterFile(name == u"X" ? u"C" : name)) << n;
      EXPECT_EQ(fileText(file, u"wdmPresetName"), name) << n;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(moment, 1);
  EXPECT_LE(moment, kMostMoments);
}

std::string HeldRunName(const ::testing::TestParamInfo<HeldRun>& info) {
  const char* others[] = {"DeleteC", "RenameC", "MoveDUp", "DeleteB"};
  return std::string(info.param.current == 3 ? "CCurrent" : "") + (info.param.chosen == 3 ? "C" : "E") + "Chosen" +
         others[info.param.other];
}
INSTANTIATE_TEST_SUITE_P(Runs, PresetDialogsHeld,
                         ::testing::Values(HeldRun{3, 0}, HeldRun{3, 1}, HeldRun{3, 2}, HeldRun{3, 3}, HeldRun{5, 0},
                                           HeldRun{5, 1}, HeldRun{5, 2}, HeldRun{5, 3}, HeldRun{5, 0, 3}),
                         HeldRunName);

// Manage opened on the current C, D chosen there; another program deletes
// C meanwhile. The dialog's reads after D's comment is written find the
// sheet's current custom setting gone, but the fields keep showing D:
// left again, they write and say nothing.
TEST_F(PresetDialogs, FieldsKeepTheirEntryWhenTheCurrentOneIsDeleted) {
  WriteLetterList();
  HWND page = OpenPage(1001);
  RunPosted(page);
  SetOptionById(context_, kItemPresetNo, kFirstPresetOption + 3);
  LoadPresetByIndex(context_, 3);
  std::u16string shown;
  standin::ClearMessageBoxJournal();
  standin::SetUiScript({standin::UiStepOf("select", {"2139", "4"}), standin::UiCall([&] {
                          EXPECT_EQ(RemovePresetListEntry(context_, LetterFile(u"C").c_str(), u"C"), 3);
                        }),
                        standin::UiStepOf("type", {"2146", "kept"}), standin::UiStepOf("focus", {"2139"}),
                        standin::UiCall([&] { shown = Ansi(kItemPresetName); }), standin::UiStepOf("focus", {"2146"}),
                        standin::UiStepOf("ok", {})});
  Press(page, 2002);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(shown, u"D");
  EXPECT_EQ(Listed(), u"A B D E F ");
  EXPECT_EQ(ListValue(context_, Key(3, u"Name")), u"D");
  EXPECT_EQ(ListValue(context_, Key(3, u"Comment")), u"kept");
  EXPECT_TRUE(Boxes().empty());
}

// The DEVMODE the document sheet's OK hands back names the custom setting
// the person holds, wherever it stands then: each row makes one current
// in a process of its own (chosen in a tab's combo, stored over, stored
// new), which is held before the OK while another program deletes an
// entry of A-F; the OK's DEVMODE carries the custom setting's place and
// name as the list stands after the deletion, and the sheet opened again
// on it selects it. A custom setting deleted itself is said so (10026)
// and none is handed back as current. (Places count from the default at
// 0: A-F are 1-6, a new store G is 7.)
TEST_F(PresetDialogs, TheDevmodeHandedBackNamesTheCustomSettingHeld) {
  using Hold = std::function<void()>;
  // What a held step answers when it fails.
  constexpr int kActRefused = 2;     // the person's action did not run as a person's would
  constexpr int kApplyRefused = 3;   // the OK was refused
  constexpr int kWrongPlace = 4;     // the DEVMODE names another place
  constexpr int kWrongName = 5;      // the DEVMODE carries another name
  constexpr int kReopenedOther = 6;  // opened again, the combo selects another entry
  constexpr int kToldWrongly = 7;    // 10026 shown though the custom setting is there, or not shown
  struct Case {
    const char* what;
    std::function<int(HWND page)> choose;  // on the first page, before the hold: 0 when it ran
    std::function<void(HWND page)> after;  // the person's step after the deletion; null for none
    const char16_t* deleted;
    const char16_t* held;  // the name handed back; null when it is gone
    int place;             // its place after the deletion
  };
  auto chooseInCombo = [&](const char16_t* name, int entry) {
    return [this, name, entry](HWND) {
      HWND tab = OpenPage(1002);
      RunPosted(tab);
      HWND combo = ControlWindow(1002, 2036);
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
      DispatchDialogEvent(context_, Dialog(1002), Control(1002, 2036), WM_COMMAND, MAKEWPARAM(2036, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo));
      return Ansi(kItemPresetName) == name ? 0 : kActRefused;
    };
  };
  // Stored through the detailed sheet's store button under a name; over
  // custom setting `current` (the one current) when it is not 0.
  auto store = [&](const char16_t* name, int current) {
    return [this, name, current](HWND page) {
      SetOptionById(context_, kItemPresetNo, current > 0 ? kFirstPresetOption + current : kNoPresetOption);
      LoadPresetByIndex(context_, current > 0 ? current : -1);
      if (current > 0) standin::QueueMessageBoxAnswer(IDYES);
      std::string typed(name, name + std::char_traits<char16_t>::length(name));
      standin::SetUiScript({standin::UiStepOf("key", {"11111", "SPACE"}), standin::UiStepOf("type", {"2452", typed}),
                            standin::UiStepOf("ok", {})});
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(2003, BN_CLICKED), 0);
      RunPosted(page);
      if (!standin::UiScriptFailure().empty()) return kActRefused;
      return GetCurrentPresetIndex(context_) > 0 && Ansi(kItemPresetName) == name ? 0 : kActRefused;
    };
  };
  // The tab's name field left (its text kept): the tabs' lists are filled
  // again.
  auto leaveNameField = [this](HWND) {
    HWND tab = OpenPage(1002);
    RunPosted(tab);
    DispatchDialogEvent(context_, Dialog(1002), Control(1002, 2388), WM_COMMAND, MAKEWPARAM(2388, 0x200),
                        reinterpret_cast<LPARAM>(ControlWindow(1002, 2388)));
  };
  const Case cases[] = {
      {"E chosen in a tab's combo", chooseInCombo(u"E", 5), nullptr, u"C", u"E", 4},
      {"E current and stored over, \"Replace it?\" answered Yes", store(u"E", 5), nullptr, u"C", u"E", 4},
      {"G stored new", store(u"G", 0), nullptr, u"C", u"G", 6},
      {"G stored new, the name field left after the deletion", store(u"G", 0), leaveNameField, u"C", u"G", 6},
      {"E chosen in a tab's combo, E itself deleted", chooseInCombo(u"E", 5), nullptr, u"E", nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLetterList();
    ASSERT_EQ(Listed(), u"A B C D E F ");
    int answer = processrace::RunHeld(
        [&](const Hold& hold) {
          HWND page = OpenPage(1001);
          RunPosted(page);
          if (int chosen = c.choose(page); chosen != 0) return chosen;
          standin::ClearMessageBoxJournal();
          hold();
          if (c.after) c.after(page);
          std::vector<BYTE> devmode = HandBack(1001, page);
          if (devmode.empty()) return kApplyRefused;
          if (ShowedMessage(kMessagePresetGone) != (c.held == nullptr)) return kToldWrongly;
          // The sheet opened again on the DEVMODE handed back, with nothing
          // of this one's record: its combo selects by the place alone.
          std::copy(devmode.begin(), devmode.end(), context_->image);
          ForgetShownPresets(context_);
          if (GetCurrentPresetIndex(context_) != c.place) return kWrongPlace;
          if (Ansi(kItemPresetName) != (c.held != nullptr ? c.held : u"")) return kWrongName;
          if (c.held == nullptr) return 0;
          HWND tab = OpenPage(1002);
          RunPosted(tab);
          HWND combo = ControlWindow(1002, 2036);
          WCHAR shown[64] = {};
          LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
          if (selected < 0 || SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                                           reinterpret_cast<LPARAM>(shown)) < 0) {
            return kReopenedOther;
          }
          return std::u16string(shown) == c.held ? 0 : kReopenedOther;
        },
        [&]() { ASSERT_GT(RemovePresetListEntry(context_, LetterFile(c.deleted).c_str(), c.deleted), 0); });
    EXPECT_EQ(answer, 0);
    if (c.held != nullptr) {
      EXPECT_EQ(ListValue(context_, Key(c.place, u"Name")), c.held);
    }
  }
}

// The DEVMODE handed back carries the settings of the custom setting it
// names, read from that entry's own file: each row makes E (A-F, each
// file with a scale of its own) current in a process of its own, held at
// one of the person's moments while another program deletes C or moves E
// up past D; the OK's DEVMODE names E at its place now (4) with E's
// scale, and the sheet opened again on it selects E. The rows: a store
// over the current E held in "Replace it?", the sheet closed with OK by
// the store itself, or left open by a store button of its own and then
// cancelled; E chosen in the
// maintenance dialog, whose list drew every entry with its settings,
// held before its OK; E chosen in a tab's combo, held once it was filled.
TEST_F(PresetDialogs, TheDevmodeHandedBackCarriesTheEntrysOwnSettings) {
  using Hold = std::function<void()>;
  constexpr int kActRefused = 2;
  constexpr int kApplyRefused = 3;
  constexpr int kWrongPlace = 4;
  constexpr int kWrongName = 5;
  constexpr int kWrongSettings = 6;
  constexpr int kReopenedOther = 7;
  // E made current by its place before the sheet shows anything.
  auto makeECurrent = [this]() {
    SetOptionById(context_, kItemPresetNo, kFirstPresetOption + 5);
    LoadPresetByIndex(context_, 5);
  };
  // The store button of the detailed sheet over the current E: "Replace
  // it?" answered Yes once the other program acted, then `close` ("ok" or
  // "cancel") unless the store command closes the sheet itself.
  auto storeOverE = [&](const char* button, const char* close) {
    return [this, makeECurrent, button, close](HWND page, const Hold& hold) {
      makeECurrent();
      standin::QueueMessageBoxAnswer(IDYES);
      standin::SetMessageBoxHold([&](const std::u16string&) { hold(); });
      std::vector<standin::UiStep> steps = {standin::UiStepOf("key", {button, "SPACE"}),
                                            standin::UiStepOf("type", {"2452", "E"}), standin::UiStepOf("ok", {})};
      if (close != nullptr) steps.push_back(standin::UiStepOf(close, {}));
      standin::SetUiScript(steps);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(2003, BN_CLICKED), 0);
      RunPosted(page);
      standin::SetMessageBoxHold(nullptr);
      return standin::UiScriptFailure().empty() ? 0 : kActRefused;
    };
  };
  // A store button of the detailed sheet's own (the sample's sheet has
  // none: its maintenance button stands for one) stores and leaves the
  // sheet open; the sheet is then cancelled, which puts back the settings
  // it opened with, E's place then among them.
  auto storeInSheetOverE = [this, storeOverE](HWND page, const Hold& hold) {
    Control(1003, 2079)->flags |= kControlActsAsStore;
    int acted = storeOverE("2079", "cancel")(page, hold);
    Control(1003, 2079)->flags &= ~kControlActsAsStore;
    return acted;
  };
  auto chooseInMaintenance = [this](HWND page, const Hold& hold) {
    standin::SetUiScript({standin::UiStepOf("select", {"2139", "5"}), standin::UiCall([&] { hold(); }),
                          standin::UiStepOf("ok", {})});
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(2002, BN_CLICKED), 0);
    RunPosted(page);
    return standin::UiScriptFailure().empty() ? 0 : kActRefused;
  };
  auto chooseInCombo = [this](HWND, const Hold& hold) {
    HWND tab = OpenPage(1002);
    RunPosted(tab);
    HWND combo = ControlWindow(1002, 2036);
    hold();
    SendMessageW(combo, CB_SETCURSEL, 5, 0);
    DispatchDialogEvent(context_, Dialog(1002), Control(1002, 2036), WM_COMMAND, MAKEWPARAM(2036, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(combo));
    return Ansi(kItemPresetName) == u"E" ? 0 : kActRefused;
  };
  auto chooseInTabList = [this](HWND page, const Hold& hold) {
    hold();
    SendMessageW(ControlWindow(1001, 2001), LB_SETCURSEL, 5, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(2001, LBN_SELCHANGE), 0);
    return Ansi(kItemPresetName) == u"E" ? 0 : kActRefused;
  };
  struct Case {
    const char* what;
    std::function<int(HWND, const Hold&)> act;
  };
  const Case cases[] = {
      {"store-and-OK over E, held in \"Replace it?\"", storeOverE("11111", nullptr)},
      {"the detailed sheet's own store over E, held in \"Replace it?\", the sheet then cancelled",
       storeInSheetOverE},
      {"E chosen in the maintenance dialog, held before its OK", chooseInMaintenance},
      {"E chosen in a tab's combo, held once it was filled", chooseInCombo},
      {"E chosen in the preset tab's list, held once it was filled", chooseInTabList},
  };
  struct Meanwhile {
    const char* what;
    std::function<void()> act;
  };
  const Meanwhile others[] = {
      {"C deleted", [this]() { ASSERT_EQ(RemovePresetListEntry(context_, LetterFile(u"C").c_str(), u"C"), 3); }},
      {"E moved up past D",
       [this]() {
         ASSERT_EQ(SwapPresetListEntries(context_, LetterFile(u"E").c_str(), u"E", LetterFile(u"D").c_str(), u"D"), 4);
       }},
  };
  for (const Meanwhile& other : others) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + other.what);
      WriteLetterList();
      ManagePresetCache(context_, nullptr, kPresetCacheFree);
      int answer = processrace::RunHeld(
          [&](const Hold& hold) {
            HWND page = OpenPage(1001);
            RunPosted(page);
            // Every entry drawn with its own settings, as the icon lists
            // draw them: each one's values wait in the context.
            for (int n = 1; n < Count(); ++n) LoadPresetByIndex(context_, n);
            if (int acted = c.act(page, hold); acted != 0) return acted;
            std::vector<BYTE> devmode = HandBack(1001, page);
            if (devmode.empty()) return kApplyRefused;
            std::copy(devmode.begin(), devmode.end(), context_->image);
            ForgetShownPresets(context_);
            if (GetCurrentPresetIndex(context_) != 4) return kWrongPlace;
            if (Ansi(kItemPresetName) != u"E") return kWrongName;
            if (GetItemValue(context_, kItemScaleH) != 105u) return kWrongSettings;
            HWND tab = OpenPage(1002);
            RunPosted(tab);
            HWND combo = ControlWindow(1002, 2036);
            WCHAR shown[64] = {};
            LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            if (selected < 0 || SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                                             reinterpret_cast<LPARAM>(shown)) < 0) {
              return kReopenedOther;
            }
            return std::u16string(shown) == u"E" ? 0 : kReopenedOther;
          },
          other.act);
      EXPECT_EQ(answer, 0);
      EXPECT_EQ(ListValue(context_, Key(4, u"Name")), u"E");
      EXPECT_EQ(ListValue(context_, Key(4)), LetterFile(u"E"));
    }
  }
}

// Several programs at once, each a sheet of its own, for a bounded time
// (TPLX_PRESET_RACE_SECONDS, 3 by default): each chooses entries in a
// tab's combo, stores new custom settings and stores over the current one
// (each store with a scale of its own), deletes entries as the Manage
// dialog does, and after every step hands back the sheet's DEVMODE. Each
// DEVMODE is checked against the list and the files as they stand at that
// moment (under the list's lock): the custom setting it names stands at
// its place under its name, and the DEVMODE carries a scale that entry's
// file held: its file's scale now, or one written there before another
// program stored over the entry after this one had loaded it (a sheet
// keeps the settings it loaded). Every store notes the name and the scale
// it writes in a journal shared by the programs before it writes them.
// Nothing here is timed: the duration only bounds the work.
TEST_F(PresetDialogs, ProgramsActingAtOnceHandBackTheEntriesTheyHold) {
  const char* set = std::getenv("TPLX_PRESET_RACE_SECONDS");
  int seconds = set != nullptr ? std::atoi(set) : 3;
  if (seconds < 1) seconds = 1;
  CreateDirectoryW(WorkFolderOf(context_).c_str(), nullptr);
  WriteLetterList();
  const std::u16string section = context_->work->printerName;
  constexpr int kPrograms = 4;
  // What a program answers when a DEVMODE does not match the list.
  constexpr int kApplyRefused = 3;
  constexpr int kWrongName = 4;
  constexpr int kWrongSettings = 5;
  constexpr int kActRefused = 6;
  // The journal: a section per entry name, a key per scale its file was
  // given.
  const std::u16string journal = u"C:\\kst\\scales.ini";
  auto note = [&journal](const std::u16string& name, int scale) {
    WriteIniString(name.c_str(), samplepresets::Digits(scale).c_str(), u"1", journal.c_str());
  };
  for (int i = 0; i < static_cast<int>(std::size(kLetters)); ++i) note(kLetters[i], 101 + i);
  std::vector<std::function<int()>> programs;
  for (int program = 0; program < kPrograms; ++program) {
    programs.push_back([&, program]() {
      std::srand(static_cast<unsigned>(1234 + program));
      HWND page = OpenPage(1001);
      RunPosted(page);
      HWND tab = OpenPage(1002);
      RunPosted(tab);
      time_t end = std::time(nullptr) + seconds;
      for (int step = 0; std::time(nullptr) < end; ++step) {
        int count = Count();
        int action = std::rand() % 4;
        // A scale no other store of the run uses.
        int scale = 25 + (program * 97 + step) % 375;
        if (action == 0 && count > 1) {
          RefreshPresetCombos(context_);
          HWND combo = ControlWindow(1002, 2036);
          int pick = 1 + std::rand() % (count - 1);
          SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(pick), 0);
          DispatchDialogEvent(context_, Dialog(1002), Control(1002, 2036), WM_COMMAND,
                              MAKEWPARAM(2036, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        } else if (action == 1 && count < kPresetListMax - kPrograms) {
          std::string name = "P" + std::to_string(program) + "s" + std::to_string(step);
          SetOptionById(context_, kItemPresetNo, kNoPresetOption);
          LoadPresetByIndex(context_, -1);
          SetItemValue(context_, kItemScaleH, static_cast<ULONG_PTR>(scale));
          note(std::u16string(name.begin(), name.end()), scale);
          standin::SetUiScript({standin::UiStepOf("key", {"11111", "SPACE"}),
                                standin::UiStepOf("type", {"2452", name}), standin::UiStepOf("ok", {})});
          SendMessageW(page, WM_COMMAND, MAKEWPARAM(2003, BN_CLICKED), 0);
          RunPosted(page);
          if (!standin::UiScriptFailure().empty()) return kActRefused;
        } else if (action == 2 && GetCurrentPresetIndex(context_) > 0) {
          // The current one stored over under its own name.
          note(Ansi(kItemPresetName), scale);
          standin::SetUiScript({standin::UiCall([&] {
                                  SetItemValue(context_, kItemScaleH, static_cast<ULONG_PTR>(scale));
                                }),
                                standin::UiStepOf("key", {"22222", "SPACE"})});
          SendMessageW(page, WM_COMMAND, MAKEWPARAM(2003, BN_CLICKED), 0);
          RunPosted(page);
        } else if (count > 4) {
          // Another entry deleted as the Manage dialog deletes it: found by
          // its file and name under the list's lock.
          int pick = 1 + std::rand() % (count - 1);
          std::u16string path = ListValue(context_, Key(pick));
          std::u16string name = ListValue(context_, Key(pick, u"Name"));
          RemovePresetListEntry(context_, path.c_str(), name.c_str());
        }
        {
          // The DEVMODE and the list it is checked against, at one moment.
          ScopedPresetListLock lock(context_);
          std::vector<BYTE> devmode = HandBack(1001, page);
          if (devmode.empty()) return kApplyRefused;
          std::copy(devmode.begin(), devmode.end(), context_->image);
          int place = GetCurrentPresetIndex(context_);
          if (place > 0) {
            std::u16string file = ListValue(context_, Key(place));
            int stored = ReadIniInt(section.c_str(), u"xdmScaleH", -1, file.c_str());
            auto held = static_cast<int>(GetItemValue(context_, kItemScaleH));
            int verdict = 0;
            if (ListValue(context_, Key(place, u"Name")) != Ansi(kItemPresetName)) {
              verdict = kWrongName;
            } else if (stored != held && ReadIniInt(Ansi(kItemPresetName).c_str(), samplepresets::Digits(held).c_str(),
                                                    0, journal.c_str()) != 1) {
              verdict = kWrongSettings;
            }
            if (verdict != 0) {
              // What the parent's verdict cannot show: the step and the
              // entry.
              std::u16string name = Ansi(kItemPresetName);
              std::fprintf(stderr, "program %d, step %d (action %d): place %d of %d, name \"%s\", scale %d, file %d\n",
                           program, step, action, place, Count(), std::string(name.begin(), name.end()).c_str(), held,
                           stored);
              return verdict;
            }
          }
          // The sheet goes on from the DEVMODE it handed back.
          RememberCurrentPreset(context_, place);
        }
      }
      return 0;
    });
  }
  std::vector<int> answers = processrace::RunAtOnce(programs);
  for (int program = 0; program < kPrograms; ++program) EXPECT_EQ(answers[program], 0) << program;
  // Each entry still names a file of its own.
  std::set<std::u16string> files;
  for (int n = 1; n < Count(); ++n) {
    std::u16string file = ListValue(context_, Key(n));
    EXPECT_FALSE(file.empty()) << n;
    EXPECT_TRUE(files.insert(file).second) << n;
  }
}

TEST_F(PresetDialogs, ListEntriesReadAndExchange) {
  HWND dialog = OpenDialog(1007);
  RunPosted(dialog);
  ControlRecord* list = Control(1007, 2139);
  WCHAR text[1025] = {};
  ReadPresetText(context_, list, 2, kPresetTextComment, text);
  EXPECT_EQ(std::u16string(text), samplepresets::kComments[2]);
  ReadPresetText(context_, list, 7, kPresetTextName, text);  // no such entry
  EXPECT_EQ(std::u16string(text), u"");
  SwapPresetEntries(context_, list, 0, 7);  // nothing without both entries
  EXPECT_EQ(ListValue(context_, Key(0, u"Name")), u"Standard");
  RemoveLastPresetEntry(context_, list, 2);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(ListValue(context_, Key(2, u"Name")), u"");
}

}  // namespace preset_dialogs_test

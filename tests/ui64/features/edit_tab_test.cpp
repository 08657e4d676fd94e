// The edit tab (1003) and its dialogs on the sample printer, whose stamp
// list holds the five built-in entries and the user's own:
// - The stamp list names each entry by its kind, an entry of another kind
//   "read error"; the item data are the indexes. It holds the stamps the
//   settings file has sections for, whatever larger "StampCount" it says.
// - Delete: refused with message 10041 on a built-in entry (and greyed
//   there through notification 3); after a confirmed deletion of the last
//   entry, entry 0 is selected and stamps are off.
// - New text stamp: OK adds, selects and saves the entry as kind 1; Cancel
//   leaves the list as it was; at 32 entries the New buttons are greyed.
//   A name the list already holds gets a number of its own.
// - Font combos: TrueType families without "@" faces; a face no longer
//   installed falls back to the default face, else to the first entry,
//   and the item is rewritten.
// - The margin dialog without model function 6 folds the binding-edge
//   controls onto the anchor and moves the buttons up.
// - Row 1 of the module table serves the tab through the dialog events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/model_functions.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "system/file_paths.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/features/edit_tab.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/entry/feature_module_table.h"

namespace edit_tab_test {

constexpr uint16_t kStampList = 2089;
constexpr uint16_t kDelete = 2406;
constexpr uint16_t kNewText = 2091;
constexpr uint16_t kItemStampName = 952;
constexpr uint16_t kItemImageName = 953;
constexpr uint16_t kItemHeaderFont = 115;

std::u16string Ansi(SettingsContext* context, uint16_t item) {
  WCHAR text[1100] = {};
  SettingItem* row = FindItem(context, item);
  if (row != nullptr) GetItemString(context, row, text);
  return text;
}

class EditTab : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    standin::SetProfileValue("font_families", "Arial;@Arial;Times New Roman;Bitmap Face:raster;Courier New");
    PrepareDialogItems(context_, nullptr);
    // The stored list: five built-in entries (text stamps and an image
    // stamp) and two of the user's.
    std::u16string ini = GetSettingsFilePath(context_);
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    const struct {
      int kind;
      const char16_t* name;
    } entries[] = {{1, u"Confidential"}, {1, u"Copy"}, {1, u"Draft"}, {2, u"Logo"},
                   {1, u"Urgent"},       {1, u"Mine"}, {3, u"Letterhead"}};
    for (int n = 0; n < 7; ++n) {
      SetItemValue(context_, kItemWmKind, static_cast<ULONG_PTR>(entries[n].kind));
      SetItemString(context_, FindItem(context_, entries[n].kind == 1 ? kItemStampName : kItemImageName),
                    entries[n].name);
      SaveStampEntry(context_, n);
    }
    standin::ClearMessageBoxJournal();
  }
  void TearDown() override {
    standin::SetProfileValue("font_families", "");
    OverrideModelFunction(6, -1);
    DialogEngineTest::TearDown();
  }
  HWND Open() {
    HWND page = OpenPage(kDialogEdit);
    RunPosted(page);
    return page;
  }
  ControlRecord* List() { return Control(kDialogEdit, kStampList); }
  static std::vector<std::u16string> Texts(HWND combo) {
    std::vector<std::u16string> texts;
    auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR text[600] = {};
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  }
  LRESULT Press(uint16_t dialogId, uint16_t id) {
    ControlRecord* button = Control(dialogId, id);
    EXPECT_NE(button, nullptr);
    return DispatchDialogEvent(context_, Dialog(dialogId), button, WM_COMMAND, MAKEWPARAM(id, 0),
                               reinterpret_cast<LPARAM>(button->window));
  }
  // Asks notification 3 whether the control may be enabled: true when greyed.
  bool Greyed(uint16_t id) {
    ControlRecord* control = Control(kDialogEdit, id);
    control->state &= ~kControlDisabledMask;
    ControlStateQuery query = {reinterpret_cast<uint64_t>(control), reinterpret_cast<uint64_t>(Dialog(kDialogEdit)),
                               0, 0, id};
    EXPECT_EQ(EditNotify(context_, kNotifyControlState, &query, nullptr), 1);
    return query.handled != 0 && (control->state & kControlDisabledMask) != 0;
  }
  // Adds stored entries of kind `kind` until the list holds `count`.
  void StoreEntries(int count, int kind) {
    for (int n = ReadStampCount(context_); n < count; ++n) {
      SetItemValue(context_, kItemWmKind, static_cast<ULONG_PTR>(kind));
      SaveStampEntry(context_, n);
    }
  }
};

TEST_F(EditTab, TheListNamesEachEntryByItsKind) {
  int stored = ReadStampCount(context_);
  ASSERT_GE(stored, kBuiltInStamps);
  StoreEntries(stored + 1, 9);
  Open();
  HWND list = List()->window;
  std::vector<std::u16string> texts = Texts(list);
  ASSERT_EQ(static_cast<int>(texts.size()), stored + 1);
  EXPECT_EQ(texts.back(), u"read error");
  EXPECT_EQ(texts[0], u"Confidential");
  EXPECT_EQ(texts[3], u"Logo");
  EXPECT_EQ(texts[6], u"Letterhead");
  for (int i = 0; i <= stored; ++i) EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), i);
}

// The list holds the stamps whose sections the settings file has: a
// larger "StampCount" (the file is the user's to edit) makes up no entry
// from the last stamp's settings; a smaller one is the list's end.
TEST_F(EditTab, TheListHoldsTheStampsTheFileHasSectionsFor) {
  int stored = ReadStampCount(context_);
  ASSERT_GE(stored, 7);
  struct Case {
    int count;  // "StampCount"
    int entries;
  } cases[] = {{300, stored}, {stored + 3, stored}, {5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    WriteStampCount(context_, c.count);
    HWND page = Open();
    std::vector<std::u16string> texts = Texts(List()->window);
    EXPECT_EQ(static_cast<int>(texts.size()), c.entries);
    if (texts.size() > 6) EXPECT_EQ(texts[6], u"Letterhead");
    DestroyWindow(page);
  }
  WriteStampCount(context_, stored);
}

TEST_F(EditTab, BuiltInEntriesAreNeverDeleted) {
  Open();
  int stored = ReadStampCount(context_);
  SendMessageW(List()->window, CB_SETCURSEL, 2, 0);
  EXPECT_TRUE(Greyed(kDelete));
  EXPECT_EQ(Press(kDialogEdit, kDelete), 1);
  std::vector<standin::MessageBoxRecord> boxes = standin::MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.find(u"built-in stamps cannot be deleted") != std::u16string::npos, true);
  EXPECT_EQ(ReadStampCount(context_), stored);
  EXPECT_EQ(SendMessageW(List()->window, CB_GETCOUNT, 0, 0), stored);
}

// The Delete button has no description node: notification 3 greys it on
// a built-in entry and enables it again on a user's entry, so that after
// a built-in and then a user's entry is chosen, the user's entry deletes.
TEST_F(EditTab, DeleteIsEnabledAgainOnAUsersEntry) {
  Open();
  int stored = ReadStampCount(context_);
  HWND list = List()->window;
  ControlRecord* remove = Control(kDialogEdit, kDelete);
  const struct {
    int entry;
    bool enabled;
  } steps[] = {{2, false}, {5, true}, {0, false}, {6, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.entry);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(step.entry), 0);
    SendMessageW(Dialog(kDialogEdit)->window, WM_COMMAND, MAKEWPARAM(kStampList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    RunPosted(Dialog(kDialogEdit)->window);
    EXPECT_EQ(IsWindowEnabled(remove->window) != 0, step.enabled);
  }
  standin::QueueMessageBoxAnswer(IDOK);
  EXPECT_EQ(Press(kDialogEdit, kDelete), 1);
  EXPECT_EQ(ReadStampCount(context_), stored - 1);
}

TEST_F(EditTab, DeletingTheLastEntrySelectsEntryZeroAndSwitchesStampsOff) {
  StoreEntries(ReadStampCount(context_) + 1, 1);
  Open();
  int stored = ReadStampCount(context_);
  HWND list = List()->window;
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(stored - 1), 0);
  SetItemValue(context_, kItemWmId, static_cast<ULONG_PTR>(stored - 1));
  SetItemValue(context_, kItemFuncSelectWaterMark, 1);
  EXPECT_FALSE(Greyed(kDelete));

  // Cancel keeps everything.
  standin::QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(Press(kDialogEdit, kDelete), 1);
  EXPECT_EQ(ReadStampCount(context_), stored);

  standin::QueueMessageBoxAnswer(IDOK);
  EXPECT_EQ(Press(kDialogEdit, kDelete), 1);
  std::vector<standin::MessageBoxRecord> boxes = standin::MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].style & 0xF0u, 0u);
  EXPECT_EQ(boxes[1].style & MB_TYPEMASK, MB_OKCANCEL);
  EXPECT_EQ(ReadStampCount(context_), stored - 1);
  EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), stored - 1);
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), 0u);
  for (int i = 0; i < stored - 1; ++i) EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), i);
}

TEST_F(EditTab, ANewTextStampIsAddedOnOkOnly) {
  Open();
  int stored = ReadStampCount(context_);
  HWND list = List()->window;

  standin::SetUiScript({standin::UiStepOf("type", {"2310", "Proof"}), standin::UiStepOf("cancel", {})});
  EXPECT_EQ(Press(kDialogEdit, kNewText), 1);
  EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), stored);
  EXPECT_EQ(ReadStampCount(context_), stored);

  standin::SetUiScript({standin::UiStepOf("type", {"2310", "Proof"}), standin::UiStepOf("type", {"2312", "PROOF"}),
                        standin::UiStepOf("ok", {})});
  EXPECT_EQ(Press(kDialogEdit, kNewText), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), stored + 1);
  EXPECT_EQ(Texts(list).back(), u"Proof");
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), stored);
  EXPECT_EQ(ReadStampCount(context_), stored + 1);
  EXPECT_EQ(GetItemValue(context_, kItemWmKind), 1u);
  LoadStampEntry(context_, stored);
  EXPECT_EQ(Ansi(context_, kItemStampName), u"Proof");

  // The change dialog, captioned for a text stamp: Cancel keeps the old
  // name, OK replaces the entry's text in place.
  standin::SetUiScript({standin::UiStepOf("type", {"2310", "Final"}), standin::UiStepOf("cancel", {})});
  EXPECT_EQ(Press(kDialogEdit, 2090), 1);
  EXPECT_EQ(Texts(list).back(), u"Proof");
  LoadStampEntry(context_, stored);
  EXPECT_EQ(Ansi(context_, kItemStampName), u"Proof");
  std::u16string caption;
  standin::SetUiScript({standin::UiCall([&] {
                          WCHAR text[64] = {};
                          GetWindowTextW(Dialog(kDialogStampText)->window, text, 64);
                          caption = text;
                        }),
                        standin::UiStepOf("type", {"2310", "Final"}), standin::UiStepOf("ok", {})});
  EXPECT_EQ(Press(kDialogEdit, 2090), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(caption, u"Change the text stamp");
  EXPECT_EQ(Texts(list).back(), u"Final");
  EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), stored + 1);
  LoadStampEntry(context_, stored);
  EXPECT_EQ(Ansi(context_, kItemStampName), u"Final");
}

// A stamp is chosen by its name: a new or changed name the list already
// holds (in any case) gets the first free number after it, in the list
// and in the stored entry; an entry changed under its own name keeps it.
TEST_F(EditTab, ANameAlreadyListedGetsANumber) {
  Open();
  int stored = ReadStampCount(context_);
  HWND list = List()->window;
  struct Case {
    uint16_t button;
    const char* typed;
    const char16_t* listed;
    int entry;  // the stored entry that holds it
  };
  const Case cases[] = {
      {kNewText, "Draft", u"Draft (2)", stored},
      {kNewText, "draft", u"draft (3)", stored + 1},
      {2090, "draft (3)", u"draft (3)", stored + 1},
      {2090, "Copy", u"Copy (2)", stored + 1},
  };
  for (const Case& c : cases) {
    standin::SetUiScript({standin::UiStepOf("type", {"2310", c.typed}), standin::UiStepOf("type", {"2312", "X"}),
                          standin::UiStepOf("ok", {})});
    EXPECT_EQ(Press(kDialogEdit, c.button), 1) << c.typed;
    EXPECT_EQ(standin::UiScriptFailure(), "") << c.typed;
    auto selected = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(selected, c.entry) << c.typed;
    EXPECT_EQ(Texts(list)[static_cast<size_t>(selected)], c.listed) << c.typed;
    LoadStampEntry(context_, c.entry);
    EXPECT_EQ(Ansi(context_, kItemStampName), c.listed) << c.typed;
  }
  EXPECT_EQ(ReadStampCount(context_), stored + 2);
}

TEST_F(EditTab, AFullListGreysTheNewButtons) {
  StoreEntries(kMaxStampEntries, 1);
  Open();
  ASSERT_EQ(SendMessageW(List()->window, CB_GETCOUNT, 0, 0), kMaxStampEntries);
  for (uint16_t id : {2091, 2092, 2407}) EXPECT_TRUE(Greyed(id)) << id;
  SendMessageW(List()->window, CB_DELETESTRING, 0, 0);
  for (uint16_t id : {2091, 2092, 2407}) EXPECT_FALSE(Greyed(id)) << id;
}

TEST_F(EditTab, AFaceNoLongerInstalledFallsBack) {
  struct Case {
    const char* name;
    const char* families;
    const char16_t* stored;
    const char16_t* shown;
  };
  const Case cases[] = {
      {"installed", "Arial;Times New Roman;Courier New", u"Times New Roman", u"Times New Roman"},
      {"default face", "Times New Roman;Arial;Courier New", u"Gone Face", u"Arial"},
      {"first entry", "Times New Roman;@Times New Roman;Courier New", u"Gone Face", u"Times New Roman"},
  };
  HWND page = OpenDialog(kDialogMargin);
  RunPosted(page);
  ControlRecord* combo = Control(kDialogMargin, 2647);
  ASSERT_NE(combo, nullptr);
  for (const Case& c : cases) {
    standin::SetProfileValue("font_families", c.families);
    SetItemString(context_, FindItem(context_, kItemHeaderFont), c.stored);
    FillFontCombo(context_, Dialog(kDialogMargin), combo, kItemHeaderFont);
    WCHAR shown[64] = {};
    LRESULT selection = SendMessageW(combo->window, CB_GETCURSEL, 0, 0);
    SendMessageW(combo->window, CB_GETLBTEXT, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(shown));
    EXPECT_EQ(std::u16string(shown), c.shown) << c.name;
    EXPECT_EQ(Ansi(context_, kItemHeaderFont), c.shown) << c.name;
    for (const std::u16string& face : Texts(combo->window)) EXPECT_NE(face[0], u'@') << c.name;
  }
}

TEST_F(EditTab, TheMarginDialogFoldsWithoutBindingEdges) {
  OverrideModelFunction(6, 1);
  HWND full = OpenDialog(kDialogMargin);
  RECT fullRect = {};
  GetWindowRect(full, &fullRect);
  RECT fullOk = {};
  GetWindowRect(GetDlgItem(full, IDOK), &fullOk);
  RECT fullAnchor = {};
  GetWindowRect(GetDlgItem(full, 3199), &fullAnchor);
  DestroyWindow(full);

  OverrideModelFunction(6, 0);
  HWND dialog = OpenDialog(kDialogMargin);
  RECT anchor = {};
  GetWindowRect(GetDlgItem(dialog, 3199), &anchor);
  for (int id : {3181, 3195, 3198, 3209}) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    EXPECT_EQ(rect.left, anchor.left) << id;
    EXPECT_EQ(rect.top, anchor.top) << id;
    EXPECT_EQ(rect.right - rect.left, 1) << id;
    EXPECT_EQ(rect.bottom - rect.top, 1) << id;
  }
  for (int id : {IDOK, IDCANCEL, 9, 2357}) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    EXPECT_EQ(rect.top, anchor.top) << id;
  }
  RECT unit = {};
  RECT edge = {};
  GetWindowRect(GetDlgItem(dialog, 2505), &unit);
  GetWindowRect(GetDlgItem(dialog, 2664), &edge);
  EXPECT_EQ(unit.top, edge.top) << "the unit button beside 2664";
  // The dialog loses the height between OK's old top and the anchor's bottom.
  ASSERT_GT(fullOk.top, fullAnchor.bottom);
  RECT rect = {};
  GetWindowRect(dialog, &rect);
  EXPECT_EQ((fullRect.bottom - fullRect.top) - (rect.bottom - rect.top), fullOk.top - fullAnchor.bottom);
}

TEST_F(EditTab, RowOneServesTheTab) {
  int count = 0;
  const FeatureModule* rows = GetInterfaceFeatureModuleTable(&count);
  ASSERT_GT(count, 1);
  EXPECT_EQ(rows[1].dialog, EditDialogProc);
  EXPECT_EQ(rows[1].notify, EditNotify);
  Open();
  int stored = ReadStampCount(context_);
  SendMessageW(List()->window, CB_SETCURSEL, static_cast<WPARAM>(stored - 1), 0);
  EXPECT_EQ(DispatchDialogEvent(context_, Dialog(kDialogEdit), List(), WM_COMMAND, MAKEWPARAM(kStampList, 1),
                                reinterpret_cast<LPARAM>(List()->window)),
            1);
  EXPECT_EQ(GetOptionById(context_, kItemWmId), static_cast<ULONG_PTR>(stored - 1));
  EXPECT_EQ(EditDialogProc(context_, Dialog(1009), nullptr, WM_INITDIALOG, 0, 0, nullptr), 0);
}

}  // namespace edit_tab_test

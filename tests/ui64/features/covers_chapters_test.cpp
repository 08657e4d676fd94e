// The covers, marks and chapters family on the sample context:
// - Row 4 of this DLL's module table carries the family's dialog handler
//   and this DLL's command and notification handlers; the chapter dialog's
//   commands (add, delete with its confirmation, delete all) arrive as
//   module events, and the library's own events and notifications still
//   answer through the row.
// - The dialog worked as a user works it: the pages typed and the Add
//   button clicked reach the chapter list; a refused text keeps the focus.
// - Closing the chapter dialog: OK records the trays, Cancel gives back
//   the count the delete remembered.
// - The chapter table follows the settings snapshots whole, also after it
//   grew past the size it had at the first snapshot, and each of three
//   nested snapshots restores the table of its own level.
// - The delete button is greyed while the selected line is empty.
// - Ticking chapters on while a chapter uses the main paper tray warns and
//   still lets the value through.
// - Tray combos mark the printer's default trays; the chapter tray combo
//   marks default chapter trays 1-3 by the allowed number of trays.
// - The chapter list's columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "context/module_broadcast.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/snapshots.h"
#include "modules/chapters.h"
#include "outside/resource_strings.h"
#include "standin/display.h"
#include "standin/user.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/chapter_list.h"
#include "ui64/features/covers_chapters.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/engine_commands.h"

namespace covers_chapters_test {

constexpr uint16_t kChapterList = 2800;
constexpr uint16_t kTrayA = 2;
constexpr uint16_t kTrayB = 3;
// The status bits of the reported cover tray and default chapter trays.
constexpr ULONG_PTR kStatusCover = 0x1;
constexpr ULONG_PTR kStatusChapter1 = 0x4;
constexpr ULONG_PTR kStatusChapter2 = 0x8;
constexpr ULONG_PTR kStatusChapter3 = 0x10;

class CoversChapters : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    standin::ClearMessageBoxJournal();
    // The model's chapter limits, read when the first dialog opens.
    std::u16string ini = GetSettingsFilePath(context_);
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    WriteIniString(GetPresetSectionName(context_), u"ChapterMax", u"20", ini.c_str());
    WriteIniString(GetPresetSectionName(context_), u"ChapterTrayMax", u"2", ini.c_str());
    SetItemValue(context_, kItemChapterMax, 20);
    SetItemValue(context_, kItemChapterTrayMax, 2);
    SetItemValue(context_, kItemChapterNum, 0);
    SetItemValue(context_, kItemChapterKind, kChapterKindPage);
    SetItemValue(context_, kItemChapterTray, kTrayA);
    SetItemValue(context_, kItemChapterPrint, 0);
  }

  // The chapter dialog, opened on the engine.
  HWND OpenChapterDialog() {
    HWND window = OpenDialog(kDialogChapter);
    list_ = GetDlgItem(window, kChapterList);
    return window;
  }
  void Add(const char16_t* text) {
    SetItemString(context_, FindItem(context_, kItemChapterPage), text);
    BroadcastModuleEvent(context_, kEventChapterAdd);
  }
  std::vector<int> Pages() {
    std::vector<int> pages;
    for (int n = 0; ChapterEntry* entry = GetChapterEntry(context_, n); ++n) pages.push_back(entry->startPage);
    return pages;
  }
  std::u16string Text(uint16_t id) {
    WCHAR text[1025] = {};
    LoadResString(context_, id, text, 1025, 0);
    return text;
  }
  void TellClosed(uint32_t command) {
    DialogClosedRecord record = {reinterpret_cast<uint64_t>(Dialog(kDialogChapter)), 0, command, 0};
    BroadcastModuleNotify(context_, kNotifyDialogClosed, &record);
  }

  HWND list_ = nullptr;
};

TEST_F(CoversChapters, RowFourCarriesTheFamily) {
  FeatureModule& row = ModuleRow(4);
  EXPECT_EQ(row.dialog, ChapterDialogProc);
  EXPECT_EQ(row.event, InterfaceChapterModuleEvent);
  EXPECT_EQ(row.notify, InterfaceChapterModuleNotify);
  EXPECT_EQ(row.privateSize, 8);

  // The library's media-type copy (event 303) and chapter validation
  // (notification 11) still answer through the row.
  SetItemValue(context_, 404, 5);
  EXPECT_EQ(row.event(context_, 303, row.privateBlock), 1);
  EXPECT_EQ(GetItemValue(context_, 405), 5u);
  EXPECT_EQ(row.notify(context_, kNotifySettingsLoaded, nullptr, row.privateBlock), 1);
  EXPECT_EQ(row.event(context_, 308, row.privateBlock), 0);
}

TEST_F(CoversChapters, AddAndDeleteCommandsWorkTheDialogsList) {
  HWND window = OpenChapterDialog();
  ASSERT_NE(list_, nullptr);
  // The page text starts empty and the list offers a line per chapter.
  EXPECT_EQ(SendMessageW(list_, LB_GETCOUNT, 0, 0), 20);

  Add(u"10-12,3,7");
  EXPECT_EQ(Pages(), (std::vector<int>{3, 7, 10, 11, 12}));
  EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 4);

  // Delete answered Cancel deletes nothing.
  standin::QueueMessageBoxAnswer(IDCANCEL);
  BroadcastModuleEvent(context_, kEventChapterDelete);
  auto boxes = standin::MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(Text(kMessageChapterDelete)), std::u16string::npos);
  EXPECT_EQ(Pages().size(), 5u);

  standin::QueueMessageBoxAnswer(IDOK);
  BroadcastModuleEvent(context_, kEventChapterDelete);
  EXPECT_EQ(Pages(), (std::vector<int>{3, 7, 10, 11}));
  EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 3);

  // Cancel of the dialog gives the count before the delete back.
  TellClosed(IDCANCEL);
  EXPECT_EQ(GetChapterMode(context_), 5);
  SetItemValue(context_, kItemChapterNum, 4);

  standin::QueueMessageBoxAnswer(IDOK);
  BroadcastModuleEvent(context_, kEventChapterDeleteAll);
  EXPECT_TRUE(Pages().empty());
  EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 0);

  // OK records the trays of what is left.
  SetItemValue(context_, kItemChapterNum, 0);
  Add(u"4");
  SetItemValue(context_, kItemChapterUseTray1, 0);
  TellClosed(IDOK);
  EXPECT_EQ(GetItemValue(context_, kItemChapterUseTray1), kTrayA);
  EXPECT_EQ(GetItemValue(context_, kItemChapterTrayNum), 1u);
  DestroyWindow(window);
}

TEST_F(CoversChapters, TheDialogsAddButtonAddsThePagesTyped) {
  // As the user works the dialog: pages typed into the page field, the
  // Add button clicked, the list showing the new entries; a refused text
  // shows its message and keeps the focus in the page field.
  std::vector<int> added;
  LRESULT selected = -1;
  INT_PTR answer = RunDialog(kDialogChapter, {
      standin::UiStepOf("type", {"2776", "10-12,3"}),
      standin::UiStepOf("click", {"2792"}),
      standin::UiCall([&] {
        added = Pages();
        selected = SendMessageW(GetDlgItem(Dialog(kDialogChapter)->window, kChapterList), LB_GETCURSEL, 0, 0);
      }),
      standin::UiStepOf("answer", {"OK"}),
      standin::UiStepOf("type", {"2776", "3a"}),
      standin::UiStepOf("click", {"2792"}),
      standin::UiStepOf("expect", {"2776", "focused"}),
      standin::UiStepOf("ok", {}),
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(added, (std::vector<int>{3, 10, 11, 12}));
  EXPECT_EQ(selected, 3);
  auto boxes = standin::MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(Text(kMessageChapterChars)), std::u16string::npos);
  EXPECT_EQ(Pages(), (std::vector<int>{3, 10, 11, 12}));
}

TEST_F(CoversChapters, SnapshotsCarryTheWholeTableAfterItGrew) {
  // The model allows 4 chapters when the dialog opens, 10 later.
  WriteIniString(GetPresetSectionName(context_), u"ChapterMax", u"4", GetSettingsFilePath(context_));
  SetItemValue(context_, kItemChapterMax, 4);
  HWND window = OpenChapterDialog();
  Add(u"1-4");
  ASSERT_EQ(GetChapterMode(context_), 4);
  uint32_t capacity = 0;
  ASSERT_NE(GetChapterArray(context_, &capacity), nullptr);
  ASSERT_EQ(capacity, 5u);
  PushSettingsSnapshot(context_);
  PopSettingsSnapshot(context_, 0);

  SetItemValue(context_, kItemChapterMax, 10);
  Add(u"5-10");
  ASSERT_EQ(GetChapterMode(context_), 10);
  ASSERT_NE(GetChapterArray(context_, &capacity), nullptr);
  ASSERT_EQ(capacity, 11u);
  PushSettingsSnapshot(context_);
  BroadcastModuleEvent(context_, kEventChapterDeleteAll);
  ASSERT_TRUE(Pages().empty());
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(Pages(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  DestroyWindow(window);
}

// Snapshots nest (a sheet, a sub-dialog, a dialog of that): each restore
// brings back the table its own level saw, so that cancelling the outer
// dialog after an inner one does not keep the inner one's table.
TEST_F(CoversChapters, NestedSnapshotsRestoreTheirOwnTables) {
  HWND window = OpenChapterDialog();
  Add(u"2");
  PushSettingsSnapshot(context_);
  Add(u"4");
  PushSettingsSnapshot(context_);
  Add(u"6");
  PushSettingsSnapshot(context_);
  Add(u"8");
  ASSERT_EQ(Pages(), (std::vector<int>{2, 4, 6, 8}));
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(Pages(), (std::vector<int>{2, 4, 6}));
  PopSettingsSnapshot(context_, 0);  // the middle level kept
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(Pages(), (std::vector<int>{2}));
  DestroyWindow(window);
}

TEST_F(CoversChapters, DeleteIsGreyedOnAnEmptyLine) {
  HWND window = OpenChapterDialog();
  Add(u"2");
  ControlRecord* remove = Control(kDialogChapter, 2802);
  ASSERT_NE(remove, nullptr);
  for (int line : {0, 3}) {
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    ControlStateQuery query = {reinterpret_cast<uint64_t>(remove), reinterpret_cast<uint64_t>(Dialog(kDialogChapter)),
                               0, 0, remove->controlId};
    BroadcastModuleNotify(context_, kNotifyControlState, &query);
    EXPECT_EQ(query.handled, 1u) << line;
    EXPECT_EQ((remove->state & kControlDisabledMask) != 0, line == 3) << line;
  }
  DestroyWindow(window);
}

TEST_F(CoversChapters, ChaptersOnWarnsWhenAChapterUsesTheMainTray) {
  HWND window = OpenChapterDialog();
  Add(u"3");
  ControlRecord* chaptersOn = Control(kDialogCoverMark, 2726);
  ASSERT_NE(chaptersOn, nullptr);
  SetItemValue(context_, kItemChapterOn, 0);
  struct Case {
    ULONG_PTR mainTray;
    bool warns;
  } cases[] = {{kTrayA, true}, {kTrayB, false}, {DMBIN_AUTO, false}};
  for (const Case& c : cases) {
    standin::ClearMessageBoxJournal();
    SetItemValue(context_, kItemSelectedTray, c.mainTray);
    EXPECT_EQ(DispatchDialogEvent(context_, Dialog(kDialogCoverMark), chaptersOn, WM_COMMAND, 2726, 0), 0);
    auto boxes = standin::MessageBoxJournal();
    ASSERT_EQ(boxes.size(), c.warns ? 1u : 0u) << c.mainTray;
    if (c.warns) {
      EXPECT_NE(boxes[0].text.find(Text(kMessageChapterMainTray)), std::u16string::npos);
    }
  }
  DestroyWindow(window);
}

TEST_F(CoversChapters, CoverTrayComboMarksTheReportedDefault) {
  // The sample's cover dialog: its tray combo lists the four trays, the
  // printer's reported default cover tray (tray 2) marked only while the
  // printer reports one.
  const ULONG_PTR kDefaultTray = 13624;
  SetItemValue(context_, kItemCoverDefTray, kDefaultTray);
  std::u16string marker = u"   " + Text(kMarkerCoverTray);

  for (ULONG_PTR status : {kStatusCover, ULONG_PTR{0}}) {
    SetItemValue(context_, kItemBidiFunc, status);
    HWND window = OpenDialog(1030);
    HWND combo = GetDlgItem(window, 2440);
    ASSERT_NE(combo, nullptr);
    auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    ASSERT_EQ(count, 4);
    int marked = 0;
    for (int i = 0; i < count; ++i) {
      WCHAR text[1025] = {};
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      std::u16string shown = text;
      auto code = static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      bool hasMarker = shown.size() > marker.size() && shown.ends_with(marker);
      if (hasMarker) ++marked;
      EXPECT_EQ(hasMarker, status != 0 && code == kDefaultTray) << i;
      EXPECT_EQ(shown.substr(0, 5), u"Tray ") << i;
    }
    EXPECT_EQ(marked, status != 0 ? 1 : 0);
    DestroyWindow(window);
  }
}

TEST_F(CoversChapters, ChapterTrayMarkersFollowTheAllowedTrays) {
  SetItemValue(context_, kItemChapterDefTray1, 10);
  SetItemValue(context_, kItemChapterDefTray2, 20);
  SetItemValue(context_, kItemChapterDefTray3, 30);
  SetItemValue(context_, kItemBidiFunc, kStatusChapter1 | kStatusChapter2 | kStatusChapter3);
  struct Case {
    ULONG_PTR trayMax;
    ULONG_PTR value;
    uint16_t marker;
  } cases[] = {{2, 10, kMarkerChapterTray1}, {2, 20, kMarkerChapterTray2}, {2, 30, 0},
               {3, 30, kMarkerChapterTray3}, {0, 10, 0},                   {2, 11, 0}};
  for (const Case& c : cases) {
    SetItemValue(context_, kItemChapterTrayMax, c.trayMax);
    EXPECT_EQ(TrayComboMarker(context_, 2771, 0, c.value), c.marker) << c.trayMax << " " << c.value;
  }
  // A tray kind marked like chapter tray 2 (option 3 is kind 1).
  SetItemValue(context_, kItemTrayChapterSep2, 1u << 1);
  EXPECT_EQ(TrayComboMarker(context_, 2771, 3, 99), kMarkerChapterTray2);
  // Without the status bit a default is not marked.
  SetItemValue(context_, kItemBidiFunc, 0);
  SetItemValue(context_, kItemChapterTrayMax, 2);
  EXPECT_EQ(TrayComboMarker(context_, 2771, 0, 10), 0);
}

TEST_F(CoversChapters, ChapterLinesShowTheEntryInColumns) {
  HWND window = OpenChapterDialog();
  SetItemValue(context_, kItemChapterKind, kChapterKindRange);
  SetItemValue(context_, kItemChapterPrint, 1);
  Add(u"10-12");
  SetItemValue(context_, kItemChapterKind, 1);
  Add(u"20");
  ASSERT_EQ(GetChapterMode(context_), 2);

  standin::ClearGdiReports();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 320, 16);
  HGDIOBJ old = SelectObject(dc, bitmap);
  struct Case {
    UINT line;
    std::vector<std::u16string> texts;
  } cases[] = {
      {0, {u"1", u"10-12", Text(13770), Text(kTrayA), Text(909)}},
      {1, {u"2", u"20", Text(907), u"", u""}},
      {2, {u"3", u"", u"", u"", u""}},
  };
  for (const Case& c : cases) {
    standin::ClearTextJournal();
    DRAWITEMSTRUCT item = {};
    item.CtlID = kChapterList;
    item.itemID = c.line;
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = dc;
    item.rcItem = {0, 0, 320, 16};
    EXPECT_EQ(DrawChapterLine(context_, Dialog(kDialogChapter), &item), 1);
    // Empty columns draw nothing.
    std::vector<std::u16string> expected;
    for (const std::u16string& text : c.texts) {
      if (!text.empty()) expected.push_back(text);
    }
    std::vector<std::u16string> drawn;
    for (const standin::TextDrawn& text : standin::TextJournal()) drawn.push_back(text.text);
    EXPECT_EQ(drawn, expected) << c.line;
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_TRUE(standin::GdiReports().empty());
  DestroyWindow(window);
}

TEST_F(CoversChapters, ChapterLineColumns) {
  struct Case {
    RECT rect;
    std::vector<LONG> columns;
  } cases[] = {{{0, 0, 320, 16}, {24, 50, 142, 246}}, {{10, 0, 330, 16}, {25, 53, 150, 261}}};
  for (const Case& c : cases) {
    LONG columns[4];
    ChapterLineColumns(c.rect, columns);
    EXPECT_EQ(std::vector<LONG>(columns, columns + 4), c.columns);
  }
}

}  // namespace covers_chapters_test

// The chapter list of the chapter dialog, on the sample context with a
// stand-in chapter dialog (its page text 2776 and chapter list 2800):
// - Parsing: a table of typed texts with the pages they add in order, or
//   the message that refuses them; every refusal shows its message, puts
//   the focus on the page text and leaves the table as it was.
// - Merging: design ranges keep their text and refuse overlaps and a
//   range from page 1 under a cover; an equal page replaces the old entry
//   (kinds 1 and 2 without tray and print mode); a third tray kind with
//   two allowed, and print mode 2 on a tray that print mode 1 uses, are
//   refused; the trays in use are recorded.
// - Deleting: the last line's removal selects the new last line and
//   remembers the count before.
// - A model that allows more than 512 chapters still parses at most 512
//   pages at once, refusing the 513th before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "context/model_functions.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "outside/resource_strings.h"
#include "standin/user.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/chapter_list.h"

namespace chapter_list_test {

constexpr uint16_t kPageText = 2776;
constexpr uint16_t kChapterList = 2800;
// Tray values of three different tray kinds.
constexpr uint16_t kTrayA = 2;
constexpr uint16_t kTrayB = 3;
constexpr uint16_t kTrayC = 5;

class ChapterList : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    standin::ClearMessageBoxJournal();
    SetItemValue(context_, kItemChapterMax, 20);
    SetItemValue(context_, kItemChapterTrayMax, 2);
    SetItemValue(context_, kItemChapterNum, 0);
    Choose(kChapterKindPage, kTrayA, 0);
    dialog_ = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    edit_ = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, dialog_,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kPageText)), nullptr, nullptr);
    list_ = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 30, 300, 200, dialog_,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kChapterList)), nullptr, nullptr);
    for (int n = 0; n < 20; ++n) SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"ABCDEFG"));
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    DialogEngineTest::TearDown();
  }

  void Choose(uint8_t kind, uint16_t tray, uint8_t print) {
    SetItemValue(context_, kItemChapterKind, kind);
    SetItemValue(context_, kItemChapterTray, tray);
    SetItemValue(context_, kItemChapterPrint, print);
  }
  uint16_t Add(const char16_t* text) {
    SetItemString(context_, FindItem(context_, kItemChapterPage), text);
    return AddChapterPages(context_, dialog_);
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
  int Selected() { return static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0)); }

  HWND dialog_ = nullptr;
  HWND edit_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ChapterList, ParsesPagesAndRanges) {
  struct Case {
    const char16_t* text;
    uint16_t message;
    std::vector<int> added;
  } cases[] = {
      {u"10-12,3,7", 0, {3, 7, 10, 11, 12}},
      {u"12-10", 0, {10, 11, 12}},
      {u"5,5,7-5", 0, {5, 6, 7}},
      {u"3-5,", 0, {3, 4, 5}},
      {u"-3", kMessageChapterFormat, {}},
      {u"3-", kMessageChapterFormat, {}},
      {u"3--5", kMessageChapterFormat, {}},
      {u"3,-5", kMessageChapterFormat, {}},
      {u",3-5", kMessageChapterFormat, {}},
      {u"1-2-3", kMessageChapterFormat, {}},
      {u"3,,5", kMessageChapterFormat, {}},
      {u"0", kMessageChapterFormat, {}},
      {u"30001", kMessageChapterFormat, {}},
      {u"29999-99999999999", kMessageChapterFormat, {}},
      {u"3a", kMessageChapterChars, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    // One old chapter that every refusal must leave alone.
    SetItemValue(context_, kItemChapterNum, 0);
    ASSERT_EQ(Add(u"100"), 0);
    standin::ClearMessageBoxJournal();
    SetFocus(nullptr);

    EXPECT_EQ(Add(c.text), c.message);
    std::vector<int> expected = c.added;
    expected.push_back(100);
    if (c.message != 0) expected = {100};
    EXPECT_EQ(Pages(), expected);
    auto boxes = standin::MessageBoxJournal();
    if (c.message == 0) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].text.find(Text(c.message)), std::u16string::npos);
      EXPECT_EQ(GetFocus(), edit_);
    }
  }
}

TEST_F(ChapterList, CharacterMessageFollowsModelFunction) {
  OverrideModelFunction(kModelFunctionChapterChars, 1);
  EXPECT_EQ(Add(u"3a"), kMessageChapterCharsAlt);
  OverrideModelFunction(kModelFunctionChapterChars, 0);
  EXPECT_EQ(Add(u"3a"), kMessageChapterChars);
  OverrideModelFunction(kModelFunctionChapterChars, -1);
}

TEST_F(ChapterList, DesignRangesKeepTheirTextAndRefuseOverlaps) {
  Choose(kChapterKindRange, kTrayA, 1);
  ASSERT_EQ(Add(u"10-12"), 0);
  ASSERT_EQ(Pages(), std::vector<int>{10});
  ChapterEntry* range = GetChapterEntry(context_, 0);
  EXPECT_EQ(std::u16string(range->pageRange), u"10-12");
  EXPECT_EQ(range->kind, kChapterKindRange);
  EXPECT_EQ(range->tray, kTrayA);
  EXPECT_EQ(range->print, 1);

  EXPECT_EQ(Add(u"11"), kMessageChapterOverlap);
  EXPECT_EQ(Add(u"8-10"), kMessageChapterOverlap);
  EXPECT_EQ(Add(u"1-3,2-5"), kMessageChapterOverlap);
  Choose(kChapterKindPage, kTrayA, 0);
  EXPECT_EQ(Add(u"12"), kMessageChapterOverlap);
  Choose(kChapterKindRange, kTrayA, 0);

  SetItemValue(context_, kItemCoverOn, 1);
  SetItemValue(context_, kItemCoverType, 2);
  EXPECT_EQ(Add(u"1-3"), kMessageChapterCoverPage);
  SetItemValue(context_, kItemCoverType, 1);
  EXPECT_EQ(Add(u"1-3"), 0);
  EXPECT_EQ(Pages(), (std::vector<int>{1, 10}));
  EXPECT_EQ(std::u16string(GetChapterEntry(context_, 0)->pageRange), u"1-3");
  // Design ranges are counted as design trays.
  EXPECT_EQ(GetItemValue(context_, kItemDesignUseTray1), kTrayA);
  EXPECT_EQ(GetItemValue(context_, kItemDesignTrayNum), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemChapterTrayNum), 0u);
}

TEST_F(ChapterList, AnEqualPageReplacesTheOldEntry) {
  Choose(kChapterKindPage, kTrayA, 1);
  ASSERT_EQ(Add(u"5,9"), 0);
  Choose(1, kTrayB, 1);
  ASSERT_EQ(Add(u"5"), 0);
  ChapterEntry* entry = GetChapterEntry(context_, 0);
  EXPECT_EQ(Pages(), (std::vector<int>{5, 9}));
  EXPECT_EQ(entry->kind, 1);
  EXPECT_EQ(entry->tray, 0);
  EXPECT_EQ(entry->print, 0);
  Choose(kChapterKindPage, kTrayB, 2);
  ASSERT_EQ(Add(u"5"), 0);
  EXPECT_EQ(entry->kind, kChapterKindPage);
  EXPECT_EQ(entry->tray, kTrayB);
  EXPECT_EQ(entry->print, 2);
  EXPECT_EQ(GetChapterMode(context_), 2);
  // The list shows the table's last entry.
  EXPECT_EQ(Selected(), 1);
}

TEST_F(ChapterList, TrayChecksRefuseAndLeaveTheTable) {
  ASSERT_EQ(Add(u"1"), 0);
  Choose(kChapterKindPage, kTrayB, 0);
  ASSERT_EQ(Add(u"2"), 0);
  EXPECT_EQ(GetItemValue(context_, kItemChapterUseTray1), kTrayA);
  EXPECT_EQ(GetItemValue(context_, kItemChapterUseTray1 + 1), kTrayB);
  EXPECT_EQ(GetItemValue(context_, kItemChapterTrayNum), 2u);

  Choose(kChapterKindPage, kTrayC, 0);
  EXPECT_EQ(Add(u"3"), kMessageChapterTrays);
  EXPECT_EQ(Pages(), (std::vector<int>{1, 2}));
  EXPECT_EQ(GetItemValue(context_, kItemChapterTrayNum), 2u);

  Choose(kChapterKindPage, kTrayA, 1);
  ASSERT_EQ(Add(u"4"), 0);
  Choose(kChapterKindPage, kTrayA, 2);
  EXPECT_EQ(Add(u"6"), kMessageChapterPrintMode);
  Choose(kChapterKindPage, kTrayB, 2);
  EXPECT_EQ(Add(u"6"), 0);
  EXPECT_EQ(Pages(), (std::vector<int>{1, 2, 4, 6}));
}

TEST_F(ChapterList, TheTableHoldsAtMostItsMaximum) {
  SetItemValue(context_, kItemChapterMax, 3);
  EXPECT_EQ(Add(u"1-4"), kMessageChapterTooMany);
  EXPECT_EQ(Add(u"1-3"), 0);
  EXPECT_EQ(Add(u"7"), kMessageChapterTooMany);
  EXPECT_EQ(Pages(), (std::vector<int>{1, 2, 3}));
}

TEST_F(ChapterList, AtMost512PagesParseAtOnce) {
  SetItemValue(context_, kItemChapterMax, 600);
  EXPECT_EQ(Add(u"1-513"), kMessageChapterTooMany);
  EXPECT_EQ(GetChapterMode(context_), 0);
  EXPECT_EQ(Add(u"1-512"), 0);
  EXPECT_EQ(GetChapterMode(context_), 512);
  EXPECT_EQ(GetChapterEntry(context_, 511)->startPage, 512);
}

TEST_F(ChapterList, DeletingTheLastLineSelectsTheNewLast) {
  ASSERT_EQ(Add(u"1,2,3"), 0);
  SendMessageW(list_, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(DeleteChapterEntry(context_, dialog_), 1);
  EXPECT_EQ(Pages(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(context_->work->chapterCountBefore, 3u);

  SendMessageW(list_, LB_SETCURSEL, 0, 0);
  EXPECT_EQ(DeleteChapterEntry(context_, dialog_), 1);
  EXPECT_EQ(Pages(), std::vector<int>{2});
  EXPECT_EQ(Selected(), 0);
  // An empty line deletes nothing.
  SendMessageW(list_, LB_SETCURSEL, 5, 0);
  EXPECT_EQ(DeleteChapterEntry(context_, dialog_), 0);

  DeleteAllChapterEntries(context_, dialog_);
  EXPECT_TRUE(Pages().empty());
  EXPECT_EQ(context_->work->chapterCountBefore, 1u);
}

TEST_F(ChapterList, SortKeepsTextsWithTheirPages) {
  ParsedPageList list = {};
  InitPageList(context_, &list);
  WCHAR text[] = u"30-31,7,2-4";
  ASSERT_EQ(ParseDesignRanges(text, &list), 0);
  ASSERT_EQ(ParseSinglePages(text, &list), 0);
  SortPageList(&list);
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list.pages[0], 2);
  EXPECT_EQ(std::u16string(list.texts[0]), u"2-4");
  EXPECT_EQ(list.pages[1], 7);
  EXPECT_EQ(std::u16string(list.texts[1]), u"7");
  EXPECT_EQ(list.pages[2], 30);
  EXPECT_EQ(std::u16string(list.texts[2]), u"30-31");
  EXPECT_EQ(list.pages[3], 0);
}

}  // namespace chapter_list_test

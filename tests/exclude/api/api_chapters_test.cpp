// The chapter and colour-matching dispatcher on a handle of the sample
// printer. Groups:
// - Add: pages merge in order, a repeated page replaces its entry, a page
//   inside a range, a full table, a range from page 1 under a cover, a
//   two-sided chapter on a one-sided tray and too many tray kinds are
//   refused with the list restored.
// - Delete, clear, compare: entries move down over the deleted one, the
//   previous count is kept; range texts do not count in a comparison.
// - Stored read: a chapter's keys of the settings file, the end page of a
//   range text after "-", the whole text or the start page.
// - Bounds: a wdmChapterNum of 12 from the settings file for an array of 5
//   never reaches past it.
// - Dispatch: unknown sub-commands, a missing chapter dialog or
//   colour-matching mode control answer 0; the stored count, and an
//   applied entry's name copied out.
#include "exclude/api/api_chapters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "exclude/api/api_printer.h"
#include "context/context.h"
#include "exclude/support/handle_tables.h"
#include "items/items.h"
#include "modules/chapters.h"
#include "modules/color_matching.h"
#include "items/name_tables.h"
#include "system/file_paths.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "support/api_handle_fixture.h"
#include "win/files.h"
#include "win/profile.h"

namespace {

constexpr uint16_t kChapterMax = 1015;
constexpr uint16_t kChapterTrayMax = 1016;
constexpr uint16_t kChapterNum = 1017;
constexpr uint16_t kChapterTrayNum = 1021;
constexpr uint16_t kChapterKind = 1023;
constexpr uint16_t kChapterTray = 1024;
constexpr uint16_t kChapterPrint = 1025;
constexpr uint16_t kUseTray1 = 1018;
constexpr uint16_t kCoverOn = 65;
constexpr uint16_t kCoverType = 124;
constexpr uint16_t kUserSetName = 948;   // a text item
constexpr uint16_t kCmmEntryName = 1599;  // the entry-name field
constexpr uint16_t kCmmEntryPath = 1600;  // the entry-path field
constexpr size_t kItemTextChars = 600;

// A handle with its printer open whose dialog table also holds the chapter dialog (with its
// has-chapters control) unless a test drops it, and lacks dialog 4011
// when asked.
class ApiChapters : public apihandle::ApiHandleTest {
 protected:
  void SetUp() override {
    ApiHandleTest::SetUp();
    // As inside a request: the printer is open.
    ASSERT_EQ(OpenApiPrinter(context_, &printer_, nullptr), 1);
    // The folders of the model settings file and of a user's one.
    std::u16string file = GetSettingsFilePath(context_);
    CreateDirectoryW(file.substr(0, file.rfind(u'\\')).c_str(), nullptr);
    CreateDirectoryW(u"C:\\kst", nullptr);
    original_ = context_->dialogs;
    UseDialogs(true, true);
    Set(kChapterMax, 10);
    Set(kChapterTrayMax, 8);
    Set(kChapterNum, 0);
    Set(kChapterKind, 0);
    Set(kChapterPrint, 0);
    Set(kCoverOn, 0);
  }
  void TearDown() override {
    context_->dialogs = original_;
    CloseApiPrinter(context_, &printer_);
    ApiHandleTest::TearDown();
  }
  void UseDialogs(bool withChapter, bool withCmm) {
    rows_.clear();
    if (original_ != nullptr) {
      for (uint16_t i = 0; i < original_->count; ++i) {
        // The sample's own chapter dialog gives way to the test's.
        if (original_->rows[i].dialogId == 1044) continue;
        if (withCmm || original_->rows[i].dialogId != 4011) rows_.push_back(original_->rows[i]);
      }
    }
    control_ = ControlRecord{};
    control_.controlId = 2800;
    if (withChapter) {
      DialogRecord chapter{};
      chapter.dialogId = 1044;
      chapter.controls = &control_;
      chapter.controlCount = 1;
      rows_.push_back(chapter);
    }
    table_ = {static_cast<uint16_t>(rows_.size()), rows_.data()};
    context_->dialogs = &table_;
  }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) const { return GetItemValue(context_, id); }

  // Adds [start, end] with the given kind: 0 inserted, 1 refused, -1 when
  // the dispatcher did not run.
  int Add(int start, int end = 0, int kind = 0) {
    Set(kChapterKind, static_cast<ULONG_PTR>(kind));
    ChapterCell cells[4] = {};
    cells[0].value = start;
    cells[2].value = end;
    if (ChapterCmmCommand(context_, kChapterAdd, cells) != 1) return -1;
    return cells[3].value;
  }
  std::vector<int> Pages() {
    uint32_t capacity = 0;
    ChapterEntry* entries = GetChapterArray(context_, &capacity);
    std::vector<int> pages;
    for (uint32_t i = 0; entries != nullptr && i < capacity && entries[i].startPage != 0; ++i) {
      pages.push_back(entries[i].startPage);
    }
    return pages;
  }
  ChapterEntry& Entry(int n) {
    uint32_t capacity = 0;
    return GetChapterArray(context_, &capacity)[n];
  }
  // Two tray values of the chapter tray item of different tray kinds.
  bool TwoTrayKinds(uint32_t* first, uint32_t* second) {
    for (uint32_t a = 0; a < 64; ++a) {
      for (uint32_t b = a + 1; b < 64; ++b) {
        if (GetChapterTrayKind(context_, a) != GetChapterTrayKind(context_, b)) {
          *first = a;
          *second = b;
          return true;
        }
      }
    }
    return false;
  }

  ApiPrinter printer_{};
  DialogTable* original_ = nullptr;
  std::vector<DialogRecord> rows_;
  ControlRecord control_{};
  DialogTable table_{};
};

TEST_F(ApiChapters, AddMergesInPageOrderAndReplacesARepeatedPage) {
  Set(kChapterTray, 3);
  ASSERT_EQ(Add(3), 0);
  ASSERT_EQ(Add(7), 0);
  ASSERT_EQ(Add(5), 0);
  EXPECT_EQ(Pages(), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(Get(kChapterNum), 3u);
  EXPECT_EQ(Get(kChapterTrayNum), 1u);
  EXPECT_EQ(Get(kUseTray1), 3u);

  Set(kChapterPrint, 1);
  ASSERT_EQ(Add(5, 0, 1), 0);
  EXPECT_EQ(Pages(), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(Entry(1).kind, 1);
  // Kinds other than 0 and 3 take no tray or print.
  EXPECT_EQ(Entry(1).tray, 0);
  EXPECT_EQ(Entry(1).print, 0);

  ASSERT_EQ(Add(9, 12, 3), 0);
  EXPECT_EQ(std::u16string(Entry(3).pageRange), u"9-12");
  ASSERT_EQ(Add(20, 20, 3), 0);
  EXPECT_EQ(std::u16string(Entry(4).pageRange), u"20");
  EXPECT_EQ(std::u16string(Entry(0).pageRange), u"");
}

TEST_F(ApiChapters, RefusedAdditionsLeaveTheListAsItWas) {
  struct Case {
    const char* name;
    int start;
    int end;
    int kind;
  };
  // The list holds 2, a range 5-9 and 12.
  const Case cases[] = {
      {"range ending inside a later range", 4, 6, 3},
      {"page inside a range", 7, 0, 0},
      {"range enclosing a range", 4, 10, 3},
      {"range starting inside a range", 9, 11, 3},
      {"range enclosing a single page", 11, 13, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChapterCell clear[1] = {};
    ChapterCmmCommand(context_, kChapterClear, clear);
    ASSERT_EQ(Add(2), 0);
    ASSERT_EQ(Add(5, 9, 3), 0);
    ASSERT_EQ(Add(12), 0);
    std::vector<ChapterEntry> before(&Entry(0), &Entry(0) + 4);
    EXPECT_EQ(Add(c.start, c.end, c.kind), 1);
    EXPECT_EQ(std::memcmp(before.data(), &Entry(0), before.size() * sizeof(ChapterEntry)), 0);
    EXPECT_EQ(Get(kChapterNum), 3u);
  }
}

TEST_F(ApiChapters, FullTableAndCoverRangeAreRefused) {
  Set(kChapterMax, 3);
  ASSERT_EQ(Add(1), 0);
  ASSERT_EQ(Add(2), 0);
  ASSERT_EQ(Add(3), 0);
  EXPECT_EQ(Add(4), 1);
  // Replacing an entry of a full table places nothing more.
  EXPECT_EQ(Add(2), 0);
  EXPECT_EQ(Pages(), (std::vector<int>{1, 2, 3}));

  Set(kChapterMax, 10);
  ChapterCell clear[1] = {};
  ChapterCmmCommand(context_, kChapterClear, clear);
  Set(kCoverOn, 1);
  Set(kCoverType, 2);
  EXPECT_EQ(Add(1, 4, 3), 1);
  Set(kCoverType, 1);
  EXPECT_EQ(Add(1, 4, 3), 0);
}

TEST_F(ApiChapters, TrayRulesRefuseAndRestore) {
  uint32_t trayA = 0;
  uint32_t trayB = 0;
  ASSERT_TRUE(TwoTrayKinds(&trayA, &trayB));
  Set(kChapterTray, trayA);
  Set(kChapterPrint, 1);
  ASSERT_EQ(Add(2), 0);
  // Two-sided printing on a tray a one-sided chapter uses.
  Set(kChapterPrint, 2);
  EXPECT_EQ(Add(4), 1);
  EXPECT_EQ(Pages(), (std::vector<int>{2}));

  // Only one tray kind allowed.
  Set(kChapterTrayMax, 1);
  Set(kChapterPrint, 0);
  Set(kChapterTray, trayB);
  EXPECT_EQ(Add(6), 1);
  EXPECT_EQ(Pages(), (std::vector<int>{2}));
  Set(kChapterTrayMax, 2);
  EXPECT_EQ(Add(6), 0);
  EXPECT_EQ(Get(kChapterTrayNum), 2u);
}

TEST_F(ApiChapters, DeleteMovesEntriesDownAndClearEmptiesTheList) {
  for (int page : {3, 5, 7}) ASSERT_EQ(Add(page), 0);
  ChapterCell cells[2] = {};
  cells[0].value = 0;
  ASSERT_EQ(ChapterCmmCommand(context_, kChapterDelete, cells), 1);
  EXPECT_EQ(cells[1].value, 0);
  EXPECT_EQ(Pages(), (std::vector<int>{5, 7}));
  EXPECT_EQ(Get(kChapterNum), 2u);
  EXPECT_EQ(context_->work->chapterCountBefore, 3u);
  EXPECT_EQ(GetApiState(context_)->chapterIndex, 0);

  ChapterCell clear[1] = {};
  clear[0].value = 9;
  ASSERT_EQ(ChapterCmmCommand(context_, kChapterClear, clear), 1);
  EXPECT_EQ(clear[0].value, 0);
  EXPECT_TRUE(Pages().empty());
  EXPECT_EQ(Get(kChapterNum), 0u);
  EXPECT_EQ(context_->work->chapterCountBefore, 2u);

  UseDialogs(false, true);
  cells[0].value = 4;
  ASSERT_EQ(ChapterCmmCommand(context_, kChapterDelete, cells), 1);
  EXPECT_EQ(cells[1].value, 1);
  EXPECT_EQ(GetApiState(context_)->chapterIndex, 4);
  EXPECT_EQ(Add(3), -1);
}

TEST_F(ApiChapters, CompareIgnoresRangeTexts) {
  std::vector<ChapterEntry> first(11);
  first[0] = {3, 1, 3, 0, u"3-4"};
  first[1] = {8, 2, 0, 1, {}};
  std::vector<ChapterEntry> second = first;
  std::memcpy(second[0].pageRange, u"3-9", 8);
  Set(kChapterNum, 2);
  ChapterCell cells[3] = {};
  cells[0].pointer = first.data();
  cells[1].pointer = second.data();
  ASSERT_EQ(ChapterCmmCommand(context_, kChapterCompare, cells), 1);
  EXPECT_EQ(cells[2].value, 0);
  second[1].print = 2;
  ChapterCmmCommand(context_, kChapterCompare, cells);
  EXPECT_EQ(cells[2].value, 1);
  cells[1].pointer = nullptr;
  ChapterCmmCommand(context_, kChapterCompare, cells);
  EXPECT_EQ(cells[2].value, 1);
}

TEST_F(ApiChapters, CountFromTheSettingsFileNeverPassesTheArray) {
  // wdmChapterMax 4 gives an array of 5; a user's settings file says 12.
  Set(kChapterMax, 4);
  ASSERT_EQ(Add(2), 0);
  uint32_t capacity = 0;
  GetChapterArray(context_, &capacity);
  ASSERT_EQ(capacity, 5u);
  constexpr char16_t kFile[] = u"C:\\kst\\chapters.kst";
  // A user macro file carries the chapter count.
  ASSERT_EQ(SaveSettingsFile(context_->printer, kFile, kTransferUserMacro, context_), 1);
  const WCHAR* section = GetPresetSectionName(context_);
  ASSERT_TRUE(WritePrivateProfileStringW(section, u"wdmChapterNum", u"12", kFile));
  for (int n = 1; n <= 12; ++n) {
    std::string key = "wdmChapterPage" + std::to_string(n);
    std::string page = std::to_string(n * 2);
    ASSERT_TRUE(WritePrivateProfileStringW(section, std::u16string(key.begin(), key.end()).c_str(),
                                           std::u16string(page.begin(), page.end()).c_str(), kFile));
  }
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, kFile);
  ASSERT_EQ(ReadSettingsFile(context_->printer, kFile, kTransferUserMacro, context_), 1);
  ASSERT_EQ(Get(kChapterNum), 12u);
  LoadChapterEntries(context_, kFile);
  EXPECT_EQ(Pages(), (std::vector<int>{2, 4, 6, 8}));

  // Arrays as large as the work area's: reading past them shows under the
  // sanitizer.
  std::vector<ChapterEntry> first(&Entry(0), &Entry(0) + capacity);
  std::vector<ChapterEntry> second = first;
  ChapterCell cells[4] = {};
  cells[0].pointer = first.data();
  cells[1].pointer = second.data();
  ASSERT_EQ(ChapterCmmCommand(context_, kChapterCompare, cells), 1);
  EXPECT_EQ(cells[2].value, 0);
  second[capacity - 1].startPage = 99;
  ChapterCmmCommand(context_, kChapterCompare, cells);
  EXPECT_EQ(cells[2].value, 1);

  // The table is full: a new page is refused, a repeated one replaces.
  EXPECT_EQ(Add(5), 1);
  Set(kChapterNum, 12);
  EXPECT_EQ(Add(4), 0);
  EXPECT_EQ(Get(kChapterNum), 4u);
  Set(kChapterNum, 12);
  cells[0].value = 0;
  ASSERT_EQ(ChapterCmmCommand(context_, kChapterDelete, cells), 1);
  EXPECT_EQ(Pages(), (std::vector<int>{4, 6, 8}));
  EXPECT_EQ(context_->work->chapterCountBefore, 12u);
  Set(kChapterNum, 12);
  ChapterCmmCommand(context_, kChapterClear, cells);
  EXPECT_TRUE(Pages().empty());
  EXPECT_EQ(context_->work->chapterCountBefore, 12u);
  DeleteFileW(kFile);
}

TEST_F(ApiChapters, StoredChapterReadsItsKeysAndTheRangeEnd) {
  const WCHAR* file = GetSettingsFilePath(context_);
  const WCHAR* section = GetPresetSectionName(context_);
  struct Case {
    const char* name;
    const char16_t* kind;
    const char16_t* range;  // null: no key
    int end;                // -1: cell 5 untouched
  };
  const Case cases[] = {
      {"range with end", u"3", u"4-9", 9},
      {"range without dash", u"3", u"12", 12},
      {"empty range", u"3", nullptr, 4},
      {"range of garbage", u"3", u"x-y", 0},
      {"single page", u"0", u"4-9", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entry 1 is kept under the keys numbered 2.
    WritePrivateProfileStringW(section, u"wdmChapterPage2", u"4", file);
    WritePrivateProfileStringW(section, u"wdmChapterKind2", c.kind, file);
    WritePrivateProfileStringW(section, u"wdmChapterTray2", u"6", file);
    WritePrivateProfileStringW(section, u"wdmChapterPrint2", u"1", file);
    WritePrivateProfileStringW(section, u"wdmChapterPageRange2", c.range, file);
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
    ChapterCell cells[6] = {};
    cells[0].value = 1;
    cells[5].value = -1;
    ASSERT_EQ(ChapterCmmCommand(context_, kChapterReadStored, cells), 1);
    EXPECT_EQ(cells[1].value, 4);
    EXPECT_EQ(cells[2].value, c.kind[0] - u'0');
    EXPECT_EQ(cells[3].value, 6);
    EXPECT_EQ(cells[4].value, 1);
    EXPECT_EQ(cells[5].value, c.end);
  }
  // An entry without keys reads as zeros.
  ChapterCell cells[6] = {};
  cells[0].value = 40;
  ASSERT_EQ(ChapterCmmCommand(context_, kChapterReadStored, cells), 1);
  EXPECT_EQ(cells[1].value, 0);
  EXPECT_EQ(cells[2].value, 0);
}

TEST_F(ApiChapters, DispatchAndColourMatching) {
  ChapterCell cells[6] = {};
  EXPECT_EQ(ChapterCmmCommand(context_, 7, cells), 0);
  EXPECT_EQ(ChapterCmmCommand(nullptr, kCmmCount, cells), 0);
  EXPECT_EQ(ChapterCmmCommand(context_, kCmmCount, nullptr), 0);
  EXPECT_EQ(GetCmmCountApi(nullptr), 0);
  SetCmmCount(context_, 3);
  EXPECT_EQ(GetCmmCountApi(context_), 3);
  ASSERT_EQ(ChapterCmmCommand(context_, kCmmCount, cells), 1);
  EXPECT_EQ(cells[0].value, 3);

  // With the shipped tables the name and path controls name the two field
  // items: applying entry 1 writes both and answers its name.
  SettingItem* fieldItem = FindItem(context_, kCmmEntryName);
  SettingItem* pathItem = FindItem(context_, kCmmEntryPath);
  ASSERT_NE(fieldItem, nullptr);
  ASSERT_NE(pathItem, nullptr);
  SetItemString(context_, fieldItem, u"Office");
  SetItemString(context_, pathItem, u"C:\\Profiles\\office.icm");
  SaveCmmProfile(context_, 1);
  SetItemString(context_, fieldItem, u"Other");
  SetItemString(context_, pathItem, u"C:\\Profiles\\other.icm");
  WCHAR name[64];
  std::fill(std::begin(name), std::end(name), u'#');
  EXPECT_EQ(ApplyCmmEntryApi(context_, 1, name), 1);
  EXPECT_EQ(std::u16string(name), u"Office");
  WCHAR path[kItemTextChars] = {};
  GetItemString(context_, pathItem, path);
  EXPECT_EQ(std::u16string(path), u"C:\\Profiles\\office.icm");

  // A dialog whose name control names the key of another text item: the
  // entry's name goes into that item and is answered from it.
  SettingItem* nameItem = FindItem(context_, kUserSetName);
  ASSERT_NE(nameItem, nullptr);
  UseDialogs(true, false);
  ControlRecord cmmControl{};
  cmmControl.controlId = 2823;
  cmmControl.nameKey = nameItem->nameKey;
  DialogRecord cmmDialog{};
  cmmDialog.dialogId = 4011;
  cmmDialog.controls = &cmmControl;
  cmmDialog.controlCount = 1;
  rows_.push_back(cmmDialog);
  table_ = {static_cast<uint16_t>(rows_.size()), rows_.data()};
  SetItemString(context_, nameItem, u"Other");
  std::fill(std::begin(name), std::end(name), u'#');
  EXPECT_EQ(ApplyCmmEntryApi(context_, 1, name), 1);
  EXPECT_EQ(std::u16string(name), u"Office");

  EXPECT_EQ(ApplyCmmEntryApi(context_, 1, nullptr), 0);
}

}  // namespace

// The chapter status handler through TPLXDrvSetStatus on a handle whose
// dialog table holds the chapter dialog. Groups:
// - Operations 0 to 3, each followed by its verify: adding switches the
//   function on, deleting the only chapter and clearing switch it off, the
//   switch alone stays off without chapters.
// - Without a changed-item bitmap the chapter list is saved all the same,
//   so the next set finds the chapters the last one left.
// - Refusals: pages outside 1 to 30000, a chapter number past the count, a
//   two-sided chapter while duplex is off (15), an unknown operation.
#include <gtest/gtest.h>

#include <vector>

#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "exclude/status/status_fields.h"
#include "support/job_status_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using jobstatus::Record;

constexpr uint16_t kItemChapterTrayMax = 1016;

Record Chapter(uint32_t on, uint32_t operation, uint32_t number = 0, uint32_t page = 0, uint32_t print = 0) {
  Record record(2, 40);
  record.Put(4, on);
  record.Put(8, operation);
  record.Put(16, number);
  record.Put(20, page);
  record.Put(24, 0);  // kind: a page with its tray
  record.Put(28, 1);  // tray
  record.Put(32, print);
  return record;
}

class StatusChapter : public jobstatus::JobStatusTest {
 protected:
  void SetUp() override {
    JobStatusTest::SetUp();
    if (HasFatalFailure()) return;
    original_ = context_->dialogs;
    if (original_ != nullptr) rows_.assign(original_->rows, original_->rows + original_->count);
    control_.controlId = 2800;
    DialogRecord chapter{};
    chapter.dialogId = 1044;
    chapter.controls = &control_;
    chapter.controlCount = 1;
    rows_.push_back(chapter);
    table_ = {static_cast<uint16_t>(rows_.size()), rows_.data()};
    context_->dialogs = &table_;
    SetItemValue(context_, kItemChapterMax, 10);
    SetItemValue(context_, kItemChapterTrayMax, 8);
    SetItemValue(context_, kItemChapterNum, 0);
    SetItemValue(context_, kItemChapterOn, 0);
    SetItemValue(context_, kItemDuplexOn, 1);
  }
  void TearDown() override {
    context_->dialogs = original_;
    JobStatusTest::TearDown();
  }
  // Sets with a changed-item bitmap, as clients do.
  int32_t SetChapter(Record& record) {
    uint8_t bitmap[64] = {};
    return Set(STATUS_CHAPTER, record, bitmap);
  }
  ULONG_PTR Count() { return GetItemValue(context_, kItemChapterNum); }
  ULONG_PTR On() { return GetItemValue(context_, kItemChapterOn); }

  DialogTable* original_ = nullptr;
  std::vector<DialogRecord> rows_;
  ControlRecord control_{};
  DialogTable table_{};
};

TEST_F(StatusChapter, OperationsAndTheSwitch) {
  Record on = Chapter(1, 0);
  ASSERT_EQ(SetChapter(on), 0);
  EXPECT_EQ(On(), 0u);  // no chapters yet
  Record add = Chapter(1, 1, 0, 5);
  ASSERT_EQ(SetChapter(add), 0);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(On(), 1u);
  EXPECT_EQ(Text(1022), "5");
  // Deleting the only chapter switches the function off.
  Record remove = Chapter(1, 2, 1);
  ASSERT_EQ(SetChapter(remove), 0);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(On(), 0u);
  for (uint32_t page : {3u, 9u}) {
    Record more = Chapter(1, 1, 0, page);
    ASSERT_EQ(SetChapter(more), 0);
  }
  EXPECT_EQ(Count(), 2u);
  Record clear = Chapter(1, 3);
  ASSERT_EQ(SetChapter(clear), 0);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(On(), 0u);
}

TEST_F(StatusChapter, ListKeptBetweenSetsWithoutBitmap) {
  for (uint32_t page : {3u, 9u}) {
    Record add = Chapter(1, 1, 0, page);
    ASSERT_EQ(Set(STATUS_CHAPTER, add), 0);
  }
  EXPECT_EQ(Count(), 2u);
  Record remove = Chapter(1, 2, 1);
  ASSERT_EQ(Set(STATUS_CHAPTER, remove), 0);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(On(), 1u);
}

TEST_F(StatusChapter, Refusals) {
  struct Case {
    const char* name;
    Record record;
    bool duplex;
    int32_t error;
  };
  const Case cases[] = {
      {"page 30001", Chapter(1, 1, 0, 30001), true, 7},
      {"page 0", Chapter(1, 1, 0, 0), true, 7},
      {"chapter past the count", Chapter(1, 2, 1), true, 7},
      {"switch 2", Chapter(2, 0), true, 7},
      {"operation 4", Chapter(1, 4), true, 7},
      {"two-sided without duplex", Chapter(1, 1, 0, 4, 2), false, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetItemValue(context_, kItemDuplexOn, c.duplex ? 1 : 0);
    Record record = c.record;
    EXPECT_EQ(SetChapter(record), -1);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(On(), 0u);
  }
  Record last = Chapter(1, 1, 0, 30000, 2);
  SetItemValue(context_, kItemDuplexOn, 1);
  EXPECT_EQ(SetChapter(last), 0);
}

}  // namespace

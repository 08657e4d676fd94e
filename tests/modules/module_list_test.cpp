// A context's feature-module list:
// - Built at open from the static table: ten rows, the chapter row with its
//   own zero-filled block that is still zero when notification 1 arrives;
//   notification 2 arrives before the blocks are freed, and at release
//   while the rest of the context is still there.
// - Offer rule: rows in order, rows without a handler skipped, the first
//   row that claims a message hides it from the later rows (events and
//   notifications alike); each handler gets its own row's block.
// - Without a list (freed, or its allocation failing at open) nothing is
//   offered and answer fields stay as the sender set them; a failing row
//   or block allocation leaves an empty list and no block behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "modules/feature_modules.h"
#include "items/items.h"
#include "modules/module_list.h"
#include "support/sample_printer.h"
#include "standin/core.h"
#include "standin/world.h"

namespace {

// What the recording handlers saw, in call order.
struct Call {
  int row;
  uint32_t code;
  void* privateBlock;
};
std::vector<Call> gCalls;
bool gChapterBlockZeroAtLoad = false;
bool gChapterBlockPresentAtFree = false;

template <int Row>
int32_t RecordEvent(SettingsContext*, uint16_t code, void* block) {
  gCalls.push_back({Row, code, block});
  return 0;
}
template <int Row>
int32_t RecordNotify(SettingsContext*, uint32_t code, void*, void* block) {
  gCalls.push_back({Row, code, block});
  return 0;
}
// Claims code 56 and event 111 and answers code 54 through its parameter.
int32_t ClaimingNotify(SettingsContext*, uint32_t code, void* parameter, void* block) {
  gCalls.push_back({2, code, block});
  if (code == 54 && parameter != nullptr) *static_cast<int*>(parameter) = 1;
  return code == 56 || code == 54 ? 1 : 0;
}
int32_t ClaimingEvent(SettingsContext*, uint16_t code, void* block) {
  gCalls.push_back({2, code, block});
  return code == 111 ? 1 : 0;
}
// Reads an item when the list is about to be freed.
ULONG_PTR gValueAtFree = 0;
int32_t ReadItemAtFree(SettingsContext* context, uint32_t code, void*, void*) {
  if (code == kNotifyModulesFreeing) gValueAtFree = GetItemValue(context, 9);
  return 0;
}
// Looks at the chapter row's block when the list is built and freed.
int32_t WatchChapterBlock(SettingsContext* context, uint32_t code, void*, void*) {
  const FeatureModuleList* list = GetFeatureModuleList(context);
  const FeatureModule& chapter = list->rows[kModuleRowChapter];
  if (code == kNotifyModulesLoaded) {
    static const BYTE kZero[kChapterModulePrivateSize] = {};
    gChapterBlockZeroAtLoad =
        chapter.privateBlock != nullptr && std::memcmp(chapter.privateBlock, kZero, sizeof kZero) == 0;
  }
  if (code == kNotifyModulesFreeing) gChapterBlockPresentAtFree = chapter.privateBlock != nullptr;
  return 0;
}

class ModuleListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world_ = new standin::TempWorld(); }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    gCalls.clear();
    HANDLE printer = sampleprinter::SamplePrinter();
    baseline_ = standin::LiveAllocations();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    standin::FailAllocationAfter(-1);
    ReleaseSettingsContext(context_, kCloseFree);
    EXPECT_EQ(standin::LiveAllocations(), baseline_);
  }

  // Four rows: a recorder, a row without handlers, a claiming row with an
  // 8-byte block, a recorder.
  void LoadTestRows() {
    const FeatureModule rows[] = {
        {0, nullptr, RecordEvent<0>, nullptr, RecordNotify<0>},
        {0, nullptr, nullptr, nullptr, nullptr},
        {8, nullptr, ClaimingEvent, nullptr, ClaimingNotify},
        {0, nullptr, RecordEvent<3>, nullptr, RecordNotify<3>},
    };
    LoadFeatureModuleRows(context_, rows, 4);
    gCalls.clear();
  }
  std::vector<int> RowsCalled() {
    std::vector<int> rows;
    for (const Call& call : gCalls) rows.push_back(call.row);
    return rows;
  }

  static standin::TempWorld* world_;
  SettingsContext* context_ = nullptr;
  size_t baseline_ = 0;
};
standin::TempWorld* ModuleListTest::world_ = nullptr;

TEST_F(ModuleListTest, OpenCopiesTheStaticTableWithOwnBlocks) {
  const FeatureModuleList* list = GetFeatureModuleList(context_);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, static_cast<uint32_t>(kFeatureModuleCount));
  const FeatureModule* table = GetFeatureModuleTable(nullptr);
  for (uint32_t row = 0; row < list->count; ++row) {
    EXPECT_EQ(list->rows[row].notify, table[row].notify) << row;
    EXPECT_EQ(list->rows[row].privateBlock != nullptr, row == kModuleRowChapter) << row;
  }
}

TEST_F(ModuleListTest, ChapterBlockIsZeroAtNotifyOneAndPresentAtNotifyTwo) {
  std::vector<FeatureModule> rows(GetFeatureModuleTable(nullptr), GetFeatureModuleTable(nullptr) + kFeatureModuleCount);
  rows[kModuleRowGeneral].notify = WatchChapterBlock;
  gChapterBlockZeroAtLoad = false;
  LoadFeatureModuleRows(context_, rows.data(), kFeatureModuleCount);
  EXPECT_TRUE(gChapterBlockZeroAtLoad);
  gChapterBlockPresentAtFree = false;
  FreeFeatureModules(context_);
  EXPECT_TRUE(gChapterBlockPresentAtFree);
  EXPECT_EQ(GetFeatureModuleList(context_), nullptr);
}

TEST_F(ModuleListTest, ReleaseSendsNotifyTwoToAWholeContext) {
  const FeatureModule row = {0, nullptr, nullptr, nullptr, ReadItemAtFree};
  LoadFeatureModuleRows(context_, &row, 1);
  SetItemValue(context_, 9, 2970);
  gValueAtFree = 0;
  ReleaseSettingsContext(context_, kCloseFree);
  context_ = nullptr;
  EXPECT_EQ(gValueAtFree, 2970u);
}

TEST_F(ModuleListTest, AClaimedNotificationNeverReachesLaterRows) {
  LoadTestRows();
  const FeatureModuleList* list = GetFeatureModuleList(context_);
  int answer = 0;
  BroadcastModuleNotify(context_, 54, &answer);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(RowsCalled(), (std::vector<int>{0, 2}));
  EXPECT_EQ(gCalls[1].privateBlock, list->rows[2].privateBlock);
  EXPECT_NE(gCalls[1].privateBlock, nullptr);
  gCalls.clear();
  BroadcastModuleNotify(context_, 57, nullptr);
  EXPECT_EQ(RowsCalled(), (std::vector<int>{0, 2, 3}));
}

TEST_F(ModuleListTest, AClaimedEventNeverReachesLaterRows) {
  LoadTestRows();
  BroadcastModuleEvent(context_, 111);
  EXPECT_EQ(RowsCalled(), (std::vector<int>{0, 2}));
  gCalls.clear();
  BroadcastModuleEvent(context_, 112);
  EXPECT_EQ(RowsCalled(), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(gCalls[2].code, 112u);
}

TEST_F(ModuleListTest, WithoutAListAnswersStayUnchanged) {
  LoadTestRows();
  FreeFeatureModules(context_);
  gCalls.clear();
  int answer = 5;
  BroadcastModuleNotify(context_, 54, &answer);
  BroadcastModuleEvent(context_, 111);
  EXPECT_EQ(answer, 5);
  EXPECT_TRUE(gCalls.empty());
  // Nor does a context whose list could not be allocated at open.
  FreeFeatureModules(context_);
  standin::FailAllocationAfter(0);
  LoadFeatureModules(context_);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(GetFeatureModuleList(context_), nullptr);
  BroadcastModuleNotify(context_, 54, &answer);
  EXPECT_EQ(answer, 5);
}

TEST_F(ModuleListTest, FailingRowsOrBlocksLeaveAnEmptyList) {
  const FeatureModule rows[] = {
      {0, nullptr, RecordEvent<0>, nullptr, RecordNotify<0>},
      {8, nullptr, ClaimingEvent, nullptr, ClaimingNotify},
      {16, nullptr, RecordEvent<3>, nullptr, RecordNotify<3>},
  };
  // Requests: the list, its rows, then the two blocks.
  for (int n = 1; n <= 3; ++n) {
    standin::FailAllocationAfter(n);
    LoadFeatureModuleRows(context_, rows, 3);
    standin::FailAllocationAfter(-1);
    const FeatureModuleList* list = GetFeatureModuleList(context_);
    ASSERT_NE(list, nullptr) << n;
    EXPECT_EQ(list->count, 0u) << n;
    gCalls.clear();
    BroadcastModuleNotify(context_, 3, nullptr);
    EXPECT_TRUE(gCalls.empty()) << n;
  }
}

}  // namespace

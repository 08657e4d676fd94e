// Snapshots of the settings image and copies of the item table:
// - Three pushes and three pops with restore give the images (and change
//   words) back newest first; a fourth pop gives the oldest again, since
//   snapshot 2 keeps its content when the stack moves up.
// - A pop with restore clears every write state and the modified flag; a
//   pop without a push restores snapshot 0 as it stands.
// - The feature modules hear 26 at a push and 27 at a restoring pop only.
// - A pending font table that snapshot 0 refers to survives the restore
//   and the current image's table is freed; a pop without restore frees
//   the pending table.
// - RestoreItemTable brings back the saved write states; a copy whose rows
//   could not be allocated changes nothing.
#include "items/snapshots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/library_memory.h"
#include "items/font_list_handles.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "support/devmode_fixture.h"

namespace {

using devmodefixture::DevmodeTest;
using devmodefixture::CallLog;

constexpr uint16_t kMarkItem = 89;  // xdmScaleH, u16 of block 1

class SnapshotsTest : public DevmodeTest {
 protected:
  std::vector<BYTE> Image() const {
    return std::vector<BYTE>(context_->image, context_->image + GetSettingsImageSize());
  }
  uint32_t WriteState(uint16_t id) { return FindItem(context_, id)->stateGroup & kStateWriteMask; }
};

TEST_F(SnapshotsTest, PopsGiveTheImagesBackNewestFirst) {
  std::vector<std::vector<BYTE>> pushed;
  for (uint32_t n = 1; n <= 3; ++n) {
    SetItemValue(context_, kMarkItem, 100 * n);
    AddChangeBits(context_, 0);
    AddChangeBits(context_, n << 20);
    pushed.push_back(Image());
    PushSettingsSnapshot(context_);
  }
  SetItemValue(context_, kMarkItem, 999);
  for (int n = 2; n >= 0; --n) {
    PopSettingsSnapshot(context_, 1);
    EXPECT_EQ(Image(), pushed[n]) << n;
    EXPECT_EQ(GetChangeBits(context_), static_cast<uint32_t>(n + 1) << 20) << n;
  }
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(Image(), pushed[0]);
}

TEST_F(SnapshotsTest, RestoreClearsTheWriteMarks) {
  PushSettingsSnapshot(context_);
  SetItemValue(context_, kMarkItem, 5);
  ASSERT_EQ(WriteState(kMarkItem), 1u);
  ASSERT_EQ(context_->work->modified, 1u);
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(context_->work->modified, 0u);
  for (uint16_t i = 0; i < context_->items->count; ++i) {
    EXPECT_EQ(context_->items->rows[i].stateGroup & kStateWriteMask, 0u) << context_->items->rows[i].id;
  }
}

TEST_F(SnapshotsTest, PopWithoutPushRestoresSnapshotZeroAsItStands) {
  std::vector<BYTE> zero(context_->work->snapshots[0], context_->work->snapshots[0] + GetSettingsImageSize());
  std::vector<BYTE> two(context_->work->snapshots[2], context_->work->snapshots[2] + GetSettingsImageSize());
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(Image(), zero);
  EXPECT_EQ(std::vector<BYTE>(context_->work->snapshots[2], context_->work->snapshots[2] + GetSettingsImageSize()),
            two);
}

TEST_F(SnapshotsTest, ModulesHearPushAndRestore) {
  LogModuleNotifications();
  PushSettingsSnapshot(context_);
  PopSettingsSnapshot(context_, 0);
  PushSettingsSnapshot(context_);
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"notify 26", "notify 26", "notify 27"}));
}

TEST_F(SnapshotsTest, PendingFontTableOfSnapshotZeroSurvivesTheRestore) {
  size_t before = standin::LiveAllocations();
  uint32_t older = AddFontListBlock(context_, AllocZero(16));
  uint32_t current = AddFontListBlock(context_, AllocZero(16));
  SetItemValue(context_, kItemFontTable, older);
  PushSettingsSnapshot(context_);
  SetItemValue(context_, kItemFontTable, current);
  context_->work->pendingFontTable = older;
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(GetItemValue(context_, kItemFontTable), older);
  EXPECT_NE(GetFontListBlock(context_, older), nullptr);
  EXPECT_EQ(GetFontListBlock(context_, current), nullptr);
  EXPECT_EQ(context_->work->pendingFontTable, 0u);
  // Without restore the pending table goes.
  context_->work->pendingFontTable = older;
  PopSettingsSnapshot(context_, 0);
  EXPECT_EQ(GetFontListBlock(context_, older), nullptr);
  EXPECT_EQ(context_->work->pendingFontTable, 0u);
  EXPECT_EQ(standin::LiveAllocations(), before + 2);  // the handle table and its entries
}

TEST_F(SnapshotsTest, RestoreItemTableBringsBackTheWriteStates) {
  for (uint16_t i = 0; i < context_->items->count; ++i) context_->items->rows[i].stateGroup &= ~kStateWriteMask;
  SettingItemTable* copy = SaveItemTable(context_);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->rows, nullptr);
  FindItem(context_, 7)->notifyMask = 0x10000;
  SetItemValue(context_, kMarkItem, 7);
  ASSERT_EQ(WriteState(kMarkItem), 1u);
  RestoreItemTable(context_, copy);
  EXPECT_EQ(WriteState(kMarkItem), 0u);
  EXPECT_EQ(FindItem(context_, 7)->notifyMask, 0u);
  EXPECT_EQ(GetItemValue(context_, kMarkItem), 7u);  // values are the image's, not the table's
  RestoreItemTable(context_, nullptr);
}

TEST_F(SnapshotsTest, ATableCopyWithoutRowsChangesNothing) {
  standin::FailAllocationAfter(1);  // the header works, the rows fail
  SettingItemTable* copy = SaveItemTable(context_);
  standin::FailAllocationAfter(-1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->rows, nullptr);
  SetItemValue(context_, kMarkItem, 7);
  RestoreItemTable(context_, copy);
  EXPECT_EQ(WriteState(kMarkItem), 1u);
}

}  // namespace

// The DEVMODE written back from the items:
// - SetDevmodeDuplex: off gives 1; type 0 gives 1; a type of duplex list 0
//   gives 2 in landscape and 3 in portrait, any other type the reverse;
//   with item 1505 set a dmDuplex of 1 is left alone.
// - The resolution mirrors: 38 into 39, 14 and 17, and 14 into 17, 38, 39.
// - The refresh sends notification 53 and marks EMF spooling.
#include "devmode/devmode_writeback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/item_ids.h"
#include "items/items.h"
#include "support/devmode_fixture.h"

namespace {

using devmodefixture::DevmodeTest;
using devmodefixture::CallLog;

class DevmodeWritebackTest : public DevmodeTest {
 protected:
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
};

TEST_F(DevmodeWritebackTest, DuplexTable) {
  struct Row {
    const char* name;
    ULONG_PTR on, type, orientation, customFunc0, before, expected;
  };
  const Row rows[] = {
      {"off", 0, 17, 2, 0, 3, 1},
      {"type 0", 1, 0, 2, 0, 3, 1},
      {"list 0 in landscape", 1, 17, 2, 0, 1, 2},
      {"list 0 in portrait", 1, 17, 1, 0, 1, 3},
      {"other type in landscape", 1, 19, 2, 0, 1, 3},
      {"other type in portrait", 1, 19, 1, 0, 1, 2},
      {"1505 set, dmDuplex 1 untouched", 1, 17, 2, 1, 1, 1},
      {"1505 set, dmDuplex 3 rewritten", 1, 17, 2, 1, 3, 2},
  };
  for (const Row& row : rows) {
    Set(kItemDuplexOn, row.on);
    Set(kItemDuplexType, row.type);
    Set(kItemOrientation, row.orientation);
    Set(kItemCustomFunc0, row.customFunc0);
    Set(kItemDuplex, row.before);
    SetDevmodeDuplex(context_->image, context_);
    EXPECT_EQ(Get(kItemDuplex), row.expected) << row.name;
  }
}

TEST_F(DevmodeWritebackTest, ResolutionMirrors) {
  Set(kItemDstResolutionW, 1200);
  SetQualityFromResolution(context_->image, context_);
  for (uint16_t id : {kItemDstResolutionH, kItemPrintQuality, kItemYResolution}) EXPECT_EQ(Get(id), 1200u) << id;
  Set(kItemPrintQuality, 600);
  SetResolutionFromQuality(context_->image, context_);
  for (uint16_t id : {kItemDstResolutionW, kItemDstResolutionH, kItemYResolution}) EXPECT_EQ(Get(id), 600u) << id;
}

TEST_F(DevmodeWritebackTest, RefreshNotifiesAndMarksEmfSpooling) {
  LogModuleNotifications();
  Set(kItemExtOutputEmfSpool, 0);
  Set(kItemMediaType, 5);
  UpdateDevmodeFromItems(context_->image, context_, 0);
  std::vector<std::string> log = CallLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "notify 53"), 1);
  EXPECT_EQ(Get(kItemExtOutputEmfSpool), 1u);
  EXPECT_EQ(Get(kItemDmMediaType), 5u);
  UpdateDevmodeFromItems(nullptr, context_, 0);
}

}  // namespace

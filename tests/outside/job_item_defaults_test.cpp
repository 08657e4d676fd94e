// Emptying the items of one job-control request. JobItemDefault pins the
// items of each request code (the wide passwords beside the plain ones
// only with model function 14, the telephone line set to 0) and that a
// code outside 1 to 11 and 16 changes nothing and answers 0x20000001.
#include "outside/job_item_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "support/sample_printer.h"

namespace {

class JobItemDefault : public sampleprinter::SampleContextTest {
 protected:
  void TearDown() override {
    OverrideModelFunction(14, -1);
    SampleContextTest::TearDown();
  }
  // Fills every text item of the requests with 'x' and the line with 7.
  void FillAll() {
    for (uint16_t id : kAllItems) {
      SettingItem* row = FindItem(context_, id);
      ASSERT_NE(row, nullptr);
      if (id == kItemTelLine) {
        WriteItemValue(context_, row, 7);
        continue;
      }
      std::vector<BYTE> field(ItemSize(row->typeWord), 'x');
      WriteItemValue(context_, row, reinterpret_cast<ULONG_PTR>(field.data()));
    }
  }
  // True when the item's field is all zero.
  bool IsEmpty(uint16_t id) {
    SettingItem* row = FindItem(context_, id);
    if (id == kItemTelLine) return ReadItemValue(context_, row) == 0;
    const BYTE* at = GetItemAddress(context_, row);
    for (uint32_t n = 0; n < ItemSize(row->typeWord); ++n) {
      if (at[n] != 0) return false;
    }
    return true;
  }

  static constexpr uint16_t kAllItems[] = {
      kItemUserCode,      kItemOwnerName,       kItemJobPassword,      kItemUserId,
      kItemDocumentName,  kItemTelNo,           kItemTelLine,          kItemStoredPassword,
      kItemAuthUserName,  kItemAuthPassword,    kItemAuthNetworkKey,   kItemBillingCode,
      kItemWideJobPassword, kItemWideStoredPassword,
  };
};

TEST_F(JobItemDefault, EmptiesTheItemsOfOneRequest) {
  struct Case {
    uint32_t request;
    int wide;
    std::vector<uint16_t> emptied;
    uint32_t result;
  };
  const Case cases[] = {
      {1, 0, {kItemUserCode}, 0},
      {2, 0, {kItemOwnerName}, 0},
      {3, 0, {kItemJobPassword}, 0},
      {3, 1, {kItemJobPassword, kItemWideJobPassword}, 0},
      {4, 0, {kItemUserId}, 0},
      {5, 0, {kItemDocumentName}, 0},
      {6, 0, {kItemTelNo}, 0},
      {7, 0, {kItemTelLine}, 0},
      {8, 0, {kItemStoredPassword}, 0},
      {8, 1, {kItemStoredPassword, kItemWideStoredPassword}, 0},
      {9, 0, {kItemAuthUserName}, 0},
      {10, 0, {kItemAuthPassword}, 0},
      {11, 0, {kItemAuthNetworkKey}, 0},
      {16, 0, {kItemBillingCode}, 0},
      {0, 1, {}, 0x20000001},
      {12, 1, {}, 0x20000001},
      {256, 1, {}, 0x20000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "request " << c.request << ", wide " << c.wide);
    OverrideModelFunction(14, c.wide);
    FillAll();
    EXPECT_EQ(SetJobControlItemDefault(context_, c.request), c.result);
    for (uint16_t id : kAllItems) {
      bool emptied = std::find(c.emptied.begin(), c.emptied.end(), id) != c.emptied.end();
      EXPECT_EQ(IsEmpty(id), emptied) << "item " << id;
    }
  }
  EXPECT_EQ(SetJobControlItemDefault(nullptr, 1), 0x20000001u);
}

}  // namespace

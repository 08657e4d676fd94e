// The dependent rules and the changed-item bitmap of a status set, run on
// a handle's context that reads the small status description: the test
// takes the saved copy and the item states, moves items as rules would,
// then runs the side effects. Groups:
// - Watched items: a job text is always reported; an item the rules
//   disable is not; one hidden before and after is not; one hidden only
//   now is; a mark paper type with the mark function off is not.
// - Own row: the N-up and duplex substitutions report the row itself.
// - Item states: the matrix records the conditions per watched slot.
// - Custom size: the caller's width and length survive the re-derivation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "exclude/api/api_printer.h"
#include "exclude/support/api_versions.h"
#include "context/api_state.h"
#include "exclude/support/handle_tables.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "exclude/status/status_effects.h"
#include "exclude/status/status_table.h"
#include "support/status_fixture.h"

namespace {

using statusfixture::kItemGate;

constexpr uint16_t kItemMediaType = 54;
constexpr uint16_t kItemMarkOn = 64;
constexpr uint16_t kItemMarkPaperType = 122;

bool BitOf(const uint8_t* bitmap, uint32_t id) { return (bitmap[(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0; }

class StatusEffects : public statusfixture::StatusDescriptionTest {
 protected:
  void SetUp() override {
    statusfixture::StatusDescriptionTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UseStatusDescription());
    ASSERT_EQ(OpenApiPrinter(context_, &printer_, nullptr), 1);
    SetItemValue(context_, kItemGate, 0);
  }
  void TearDown() override {
    CloseApiPrinter(context_, &printer_);
    statusfixture::StatusDescriptionTest::TearDown();
  }
  // The side effects of a set of `id` whose record asks `value` at
  // offset 4.
  void Apply(uint32_t id, uint32_t value, uint8_t* bitmap) {
    uint8_t record[32] = {};
    StoreU32(record, 0, 1);
    StoreU32(record, 4, value);
    ApplyStatusSideEffects(context_, GetStatusItem(id), record, bitmap);
  }

  ApiPrinter printer_ = {};
};

TEST_F(StatusEffects, WatchedItemsReportedUnlessClosedByTheRules) {
  struct Case {
    const char* what;
    uint16_t item;
    ULONG_PTR from, to;
    ULONG_PTR gateBefore, gateAfter;
    uint32_t status;
    bool reported;
  };
  const Case cases[] = {
      {"media type moved", kItemMediaType, 1, 257, 0, 0, 3, true},
      {"media type disabled by the rules", kItemMediaType, 1, 257, 0, 1, 3, false},
      {"media type hidden before and after", kItemMediaType, 1, 257, 2, 2, 3, false},
      {"media type hidden only now", kItemMediaType, 1, 257, 0, 2, 3, true},
      {"media type unchanged", kItemMediaType, 257, 257, 0, 0, 3, false},
      {"mark paper type, mark off", kItemMarkPaperType, 1, 2, 0, 0, 13, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetItemValue(context_, kItemMarkOn, 0);
    SetItemValue(context_, c.item, c.from);
    SetItemValue(context_, kItemGate, c.gateBefore);
    PrepareItemStates(context_);
    SetItemValue(context_, c.item, c.to);
    SetItemValue(context_, kItemGate, c.gateAfter);
    uint8_t bitmap[64];
    std::memset(bitmap, 0xFF, sizeof bitmap);
    Apply(6, static_cast<uint32_t>(GetItemValue(context_, kItemOrientation)), bitmap);
    EXPECT_EQ(GetItemValue(context_, c.item), c.to);
    EXPECT_EQ(BitOf(bitmap, c.status), c.reported);
  }

  // The mark paper type is reported once the mark function is on.
  SetItemValue(context_, kItemMarkOn, 1);
  SetItemValue(context_, kItemMarkPaperType, 1);
  PrepareItemStates(context_);
  SetItemValue(context_, kItemMarkPaperType, 2);
  uint8_t bitmap[64] = {};
  Apply(6, static_cast<uint32_t>(GetItemValue(context_, kItemOrientation)), bitmap);
  EXPECT_TRUE(BitOf(bitmap, 13));
}

TEST_F(StatusEffects, DocumentNameReportedEvenWhenDisabled) {
  SettingItem* row = FindItem(context_, kItemDocumentName);
  ASSERT_NE(row, nullptr);
  SetItemString(context_, row, u"before");
  PrepareItemStates(context_);
  SetItemString(context_, row, u"after");
  SetItemValue(context_, kItemGate, 1);
  uint8_t bitmap[64] = {};
  Apply(6, static_cast<uint32_t>(GetItemValue(context_, kItemOrientation)), bitmap);
  EXPECT_TRUE(BitOf(bitmap, 10));

  // The same text is no change.
  PrepareItemStates(context_);
  Apply(6, static_cast<uint32_t>(GetItemValue(context_, kItemOrientation)), bitmap);
  EXPECT_FALSE(BitOf(bitmap, 10));
}

TEST_F(StatusEffects, OwnRowReportsASubstitutedType) {
  struct Case {
    uint32_t id;
    uint16_t item;
    ULONG_PTR held;
    uint32_t asked;
    bool reported;
  };
  for (const Case& c : {Case{14, kItemNupType, 1, 3, true}, Case{14, kItemNupType, 1, 1, false},
                        Case{14, kItemNupType, 0xA3, 0xA2, true}, Case{14, kItemNupType, 0xA2, 0xA3, false},
                        Case{15, kItemDuplexType, 0x11, 0x13, true}, Case{15, kItemDuplexType, 0x13, 0x11, false}}) {
    SCOPED_TRACE(c.asked);
    SetItemValue(context_, c.item, c.held);
    PrepareItemStates(context_);
    uint8_t bitmap[64] = {};
    Apply(c.id, c.asked, bitmap);
    EXPECT_EQ(BitOf(bitmap, c.id), c.reported);
  }
}

TEST_F(StatusEffects, ItemStatesPerWatchedSlot) {
  ApiState* state = GetApiState(context_);
  ASSERT_NE(state, nullptr);
  struct Case {
    ULONG_PTR gate;
    uint32_t first, second;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 0, 1}}) {
    SCOPED_TRACE(c.gate);
    SetItemValue(context_, kItemGate, c.gate);
    EXPECT_EQ(BuildItemStates(context_), GetStatusIdLimit(kApiLimitExtended));
    const uint8_t* slot = state->statusMatrix + (3 - 1) * kStatusStateBytes;  // row 3, media type
    EXPECT_EQ(LoadU32(slot, 0), c.first);
    EXPECT_EQ(LoadU32(slot, 4), c.second);
  }
}

TEST_F(StatusEffects, CustomSizeOfTheRecordSurvives) {
  PrepareItemStates(context_);
  uint8_t record[32] = {};
  StoreU32(record, 0, 1);
  StoreU32(record, 4, 256);
  StoreU16(record, 8, 1234);
  StoreU16(record, 12, 2345);
  ApplyStatusSideEffects(context_, GetStatusItem(7), record, nullptr);
  EXPECT_EQ(GetItemValue(context_, kItemPaperSize), 256u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperWidth), 1234u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperLength), 2345u);
}

}  // namespace

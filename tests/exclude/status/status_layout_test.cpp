// The cover, layout and finishing status handlers, on a handle whose
// context reads the small layout description. Groups:
// - Switch off: every switched id with a caller's switch of 0 (and the
//   members whose value 0 or 255 means off) changes only its switch item.
// - Probe: the DEVMODE part is byte for byte as before whether the value
//   survives switching its function on or not; a staple type the rules
//   drop once stapling is on is refused with the DEVMODE as before, and
//   so is every set whose copy of the DEVMODE part cannot be allocated.
// - N-up: poster type 129 needs API version 15 and then sets post kind 11.
// - Covers: back cover 3 needs duplex (last error 15) and a back cover
//   type the rules mark is refused with the DEVMODE as before; index
//   rotation needs index media (last error 15).
// - Lengths: binding and creep margins go to 1/1200 inch and back with
//   their sign; the shift function closed by its second condition refuses.
// - Whole sets: a substituted N-up or duplex type sets the id's own bit, a
//   kept one does not; duplex 2 with margins switches the margin function on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "exclude/frame/exports.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/units.h"
#include "standin/core.h"
#include "exclude/status/status_layout.h"
#include "exclude/status/status_paper.h"
#include "exclude/status/status_table.h"
#include "support/layout_status_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using statusfixture::kItemGate;

constexpr uint16_t kItemDmDuplex = 16;
constexpr uint16_t kItemBackCoverType = 126;
constexpr uint16_t kItemIndexRotation = 197;
constexpr uint16_t kItemShiftPrint = 195;

struct Record32 {
  uint8_t bytes[32] = {};
  explicit Record32(uint32_t version, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t onSwitch = 0) {
    StoreU32(bytes, 0, version);
    StoreU32(bytes, 4, a);
    StoreU32(bytes, 8, b);
    StoreU32(bytes, 12, c);
    StoreU32(bytes, 28, onSwitch);
  }
};

std::vector<BYTE> DevmodeBytes(SettingsContext* context) {
  const BYTE* image = GetSettingsImage(context);
  return std::vector<BYTE>(image, image + GetDevmodeSize());
}

uint32_t Units(uint32_t tenths) { return UserToDeviceUnits(kUnitTenthMm, tenths, kInternalDpi); }

bool HasBit(const uint8_t* bitmap, uint32_t id) { return (bitmap[(id - 1) >> 3] & (0x80u >> ((id - 1) & 7))) != 0; }

class StatusLayout : public layoutfixture::LayoutDescriptionTest {
 protected:
  void TearDown() override {
    SetApiVersions(kApiVersionDefault, kApiVersionMax);
    layoutfixture::LayoutDescriptionTest::TearDown();
  }
  int32_t SetThroughRow(uint32_t id, const void* record) {
    const StatusItem* row = GetStatusItem(id);
    if (row == nullptr || row->setHandler == nullptr) return 0;
    return row->setHandler(context_, id, record, nullptr, 0);
  }
  int32_t LastError() { return GetApiLastError(context_); }
};

TEST_F(StatusLayout, SwitchOffChangesOnlyTheSwitchItem) {
  struct Case {
    uint32_t id;
    uint16_t switchItem;
    uint32_t value;  // at offset 4
  };
  const Case cases[] = {
      {11, 55, 0xDEAD}, {12, 65, 0xDEAD}, {13, 64, 0xDEAD},  {14, 56, 0xDEAD}, {15, 58, 0xDEAD},
      {19, 61, 0xDEAD}, {20, 63, 0xDEAD}, {21, 62, 0xDEAD},  {51, 78, 0xDEAD}, {264, 68, 0xDEAD},
      {58, 386, 0},     {64, 66, 0},      {65, 70, 0},       {79, 543, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SetItemValue(context_, c.switchItem, 1);
    ULONG_PTR duplex = GetItemValue(context_, kItemDmDuplex);
    std::vector<BYTE> before = DevmodeBytes(context_);
    Record32 record(1, c.value, 0xBEEF, 0xCAFE, 0);
    ASSERT_EQ(SetThroughRow(c.id, record.bytes), 1);
    EXPECT_EQ(GetItemValue(context_, c.switchItem), 0u);
    SetItemValue(context_, c.switchItem, 1);
    SetItemValue(context_, kItemDmDuplex, duplex);  // id 15 derives dmDuplex anew
    EXPECT_TRUE(DevmodeBytes(context_) == before);
  }
}

TEST_F(StatusLayout, ProbeLeavesTheDevmodeAndRefusesADroppedStapleType) {
  constexpr ULONG_PTR kRightTop = 0x22;
  struct Case {
    ULONG_PTR gate;
    bool stays;
  };
  for (const Case& c : {Case{4, false}, Case{0, true}}) {
    SCOPED_TRACE(c.gate);
    SetItemValue(context_, kItemGate, c.gate);
    SetItemValue(context_, kItemStapleOn, 0);
    SetItemValue(context_, kItemStapleType, 0x21);
    std::vector<BYTE> before = DevmodeBytes(context_);
    EXPECT_EQ(ProbeSwitchedValue(context_, 20, kItemStapleOn, kItemStapleType, kRightTop), c.stays);
    EXPECT_TRUE(DevmodeBytes(context_) == before);

    Record32 record(1, kRightTop, 0, 0, 1);
    EXPECT_EQ(SetThroughRow(20, record.bytes), c.stays ? 1 : -1);
    if (c.stays) {
      EXPECT_EQ(GetItemValue(context_, kItemStapleType), kRightTop);
      EXPECT_EQ(GetItemValue(context_, kItemStapleOn), 1u);
    } else {
      EXPECT_TRUE(DevmodeBytes(context_) == before);
    }
  }
  // With the function on already nothing is tried.
  SetItemValue(context_, kItemGate, 4);
  EXPECT_TRUE(ProbeSwitchedValue(context_, 20, kItemStapleOn, kItemStapleType, kRightTop));
}

// Every allocation of a member that copies the DEVMODE part failed in
// turn: the member refuses with the DEVMODE part as before, or succeeds.
TEST_F(StatusLayout, FailedAllocationRefusesWithTheDevmodeAsBefore) {
  struct Case {
    uint32_t id;
    Record32 record;
  };
  const Case cases[] = {
      {20, Record32(1, 0x22, 0, 0, 1)},  // the probe of stapling
      {12, Record32(1, 1, 2, 0, 1)},     // cover
      {64, Record32(1, 2, 2)},           // back cover
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    bool done = false;
    int refusals = 0;
    for (int n = 0; n < 64 && !done; ++n) {
      SetItemValue(context_, kItemStapleOn, 0);
      SetItemValue(context_, kItemStapleType, 0x21);
      SetItemValue(context_, kItemBackCoverOn, 0);
      SetApiLastError(context_, 0);
      std::vector<BYTE> before = DevmodeBytes(context_);
      standin::FailAllocationAfter(n);
      int32_t result = SetThroughRow(c.id, c.record.bytes);
      standin::FailAllocationAfter(-1);
      if (result == 1) {
        done = true;
        continue;
      }
      ++refusals;
      EXPECT_EQ(result, -1);
      EXPECT_EQ(LastError(), kApiErrorPrinter);
      EXPECT_TRUE(DevmodeBytes(context_) == before) << n;
    }
    EXPECT_TRUE(done);
    EXPECT_GT(refusals, 0);
  }
}

TEST_F(StatusLayout, PosterNupNeedsVersion15) {
  struct Case {
    int32_t api;
    int32_t result;
  };
  for (const Case& c : {Case{14, -1}, Case{15, 1}}) {
    SCOPED_TRACE(c.api);
    SetApiVersions(c.api, kApiVersionMax);
    SetItemValue(context_, kItemNupOn, 0);
    SetItemValue(context_, kItemNupType, 1);
    SetItemValue(context_, kItemNupPostKind, 1);
    Record32 record(1, 129, 0, 0, 1);
    EXPECT_EQ(SetThroughRow(14, record.bytes), c.result);
    EXPECT_EQ(GetItemValue(context_, kItemNupPostKind), c.result == 1 ? 11u : 1u);
    EXPECT_EQ(GetItemValue(context_, kItemNupType), c.result == 1 ? 129u : 1u);
  }
}

TEST_F(StatusLayout, BackCoverRefusals) {
  struct Case {
    const char* what;
    ULONG_PTR duplex, gate;
    uint32_t value;
    int32_t result, error;
  };
  const Case cases[] = {
      {"both sides need duplex", 0, 0, 3, -1, kApiErrorPaperConflict},
      {"type marked by the rules", 1, 6, 3, -1, kApiErrorPaperConflict},
      {"no such value", 1, 0, 4, -1, 0},
      {"both sides with duplex", 1, 0, 3, 1, 0},
      {"blank back cover", 0, 0, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetItemValue(context_, kItemDuplexOn, c.duplex);
    SetItemValue(context_, kItemGate, c.gate);
    SetItemValue(context_, kItemBackCoverOn, 0);
    SetItemValue(context_, kItemBackCoverType, 2);
    SetItemValue(context_, kItemBackCoverTray, 1);
    SetApiLastError(context_, 0);
    std::vector<BYTE> before = DevmodeBytes(context_);
    Record32 record(1, c.value, 2);
    EXPECT_EQ(SetThroughRow(64, record.bytes), c.result);
    EXPECT_EQ(LastError(), c.error);
    if (c.result == -1) {
      EXPECT_TRUE(DevmodeBytes(context_) == before);
      continue;
    }
    EXPECT_EQ(GetItemValue(context_, kItemBackCoverOn), 1u);
    EXPECT_EQ(GetItemValue(context_, kItemBackCoverType), c.value);
    EXPECT_EQ(GetItemValue(context_, kItemBackCoverTray), 2u);
    EXPECT_EQ(VerifyLayoutStatus(context_, 64, record.bytes, nullptr, 0), 1);
  }
}

TEST_F(StatusLayout, IndexRotationNeedsIndexMedia) {
  struct Case {
    ULONG_PTR media;
    uint32_t value;
    int32_t result, error;
    ULONG_PTR index, shift;
  };
  for (const Case& c : {Case{1, 1, -1, kApiErrorPaperConflict, 0, 0}, Case{272, 3, -1, 0, 0, 0},
                        Case{272, 1, 1, 0, 1, 0}, Case{272, 2, 1, 0, 1, 1}}) {
    SCOPED_TRACE(c.value);
    SetItemValue(context_, kItemMediaType, c.media);
    SetItemValue(context_, kItemIndexRotation, 0);
    SetItemValue(context_, kItemShiftPrint, 0);
    SetApiLastError(context_, 0);
    Record32 record(1, c.value);
    EXPECT_EQ(SetThroughRow(62, record.bytes), c.result);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(GetItemValue(context_, kItemIndexRotation), c.index);
    EXPECT_EQ(GetItemValue(context_, kItemShiftPrint), c.shift);
    if (c.result == 1) {
      EXPECT_EQ(VerifyLayoutStatus(context_, 62, record.bytes, nullptr, 0), 1);
    }
  }
}

TEST_F(StatusLayout, CreepMarginsKeepTheirSign) {
  struct Case {
    const char* what;
    ULONG_PTR gate;
    int32_t inside, outside;
    int32_t result;
  };
  const Case cases[] = {
      {"shift function closed", 2, 50, 30, -1},
      {"both positive", 0, 50, 30, 1},
      {"outside negative", 0, 50, -30, 1},
      {"inside above 50 mm", 0, 510, 30, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetItemValue(context_, kItemGate, c.gate);
    SetItemValue(context_, kItemFuncSelectMargin, 0);
    SetItemValue(context_, kItemCreepMarginInside, 0);
    Record32 record(1, static_cast<uint32_t>(c.inside), static_cast<uint32_t>(c.outside));
    EXPECT_EQ(SetThroughRow(71, record.bytes), c.result);
    if (c.result != 1) {
      EXPECT_EQ(GetItemValue(context_, kItemCreepMarginInside), 0u);
      continue;
    }
    EXPECT_EQ(static_cast<int16_t>(GetItemValue(context_, kItemCreepMarginInside)), TenthMmToItemUnits(c.inside));
    EXPECT_EQ(static_cast<int16_t>(GetItemValue(context_, kItemCreepMarginOutside)), TenthMmToItemUnits(c.outside));
    EXPECT_EQ(GetItemValue(context_, kItemFuncSelectMargin), 1u);
    EXPECT_EQ(VerifyLayoutStatus(context_, 71, record.bytes, nullptr, 0), 1);
  }
}

TEST_F(StatusLayout, SubstitutedTypesSetTheirOwnBit) {
  struct Case {
    const char* what;
    uint32_t id;
    uint16_t typeItem;
    ULONG_PTR gate;
    uint32_t asked;
    ULONG_PTR held;
    bool bit;
  };
  const Case cases[] = {
      {"N-up 3 replaced by 1", 14, kItemNupType, 5, 3, 1, true},
      {"N-up 1 kept", 14, kItemNupType, 5, 1, 1, false},
      {"duplex 17 replaced by 18", 15, kItemDuplexType, 5, 17, 18, true},
      {"duplex 1 kept", 15, kItemDuplexType, 5, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetItemValue(context_, kItemGate, c.gate);
    SetItemValue(context_, kItemNupOn, 0);
    SetItemValue(context_, kItemDuplexOn, 0);
    SetItemValue(context_, kItemNupPostKind, 1);
    uint8_t bitmap[64] = {};
    Record32 record(1, c.asked, 0, 0, 1);
    ASSERT_EQ(TPLXDrvSetStatus(handle_, c.id, record.bytes, bitmap, 0), 0) << TPLXDrvGetLastError(handle_);
    EXPECT_EQ(GetItemValue(context_, c.typeItem), c.held);
    EXPECT_EQ(HasBit(bitmap, c.id), c.bit);
  }
}

TEST_F(StatusLayout, DuplexWithBindingMargins) {
  SetItemValue(context_, kItemFuncSelectMargin, 0);
  SetItemValue(context_, kItemDuplexOn, 0);
  Record32 record(1, 2, 100, 50, 1);
  ASSERT_EQ(TPLXDrvSetStatus(handle_, 15, record.bytes, nullptr, 0), 0) << TPLXDrvGetLastError(handle_);
  EXPECT_EQ(GetItemValue(context_, kItemDuplexOn), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemDuplexType), 2u);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectMargin), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemMarginOdd), Units(100));
  EXPECT_EQ(GetItemValue(context_, kItemMarginEven), Units(50));
  // Margins past the item's range refuse the whole set.
  Record32 wide(1, 1, 600, 50, 1);
  EXPECT_EQ(TPLXDrvSetStatus(handle_, 15, wide.bytes, nullptr, 0), -1);
  EXPECT_EQ(GetItemValue(context_, kItemDuplexType), 2u);
}

}  // namespace

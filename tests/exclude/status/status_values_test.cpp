// The single-value status handlers called on a handle's context that reads
// the small status description. Groups:
// - Plain: a value is checked against its item, written and verified;
//   the DEVMODE field is marked even when the value did not change;
//   page separation takes 0 or 1 only, with its driver-ini bit, and never
//   asks the item; members whose capability does not answer refuse.
// - Colour: the i16 at offset 8 is sign-extended, written to the item of
//   the adjustment object and verified on that item; colour mode 255 is
//   refused for a text or line object.
// - Plane use: all four 0 refused; one refused value writes nothing.
#include <gtest/gtest.h>

#include <cstdint>

#include "exclude/api/api_printer.h"
#include "exclude/support/api_support.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "exclude/status/status_values.h"
#include "support/status_fixture.h"
#include "win/spool.h"

namespace {

constexpr uint16_t kItemBrightness = 138;
constexpr uint16_t kItemPlaneCyan = 144;
constexpr uint16_t kItemPageSeparation = 539;

struct Record32 {
  uint8_t bytes[32] = {};
  Record32(uint32_t value) {
    StoreU32(bytes, 0, 1);
    StoreU32(bytes, 4, value);
  }
};

class StatusValues : public statusfixture::StatusDescriptionTest {
 protected:
  void SetUp() override {
    statusfixture::StatusDescriptionTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UseStatusDescription());
    SetItemValue(context_, statusfixture::kItemGate, 0);
  }
  void TearDown() override {
    OverrideModelFunction(19, -1);
    statusfixture::StatusDescriptionTest::TearDown();
  }
  int32_t SetPlain(uint32_t id, uint32_t value) {
    Record32 record(value);
    return SetPlainStatusValue(context_, id, record.bytes, nullptr, 0);
  }
  int32_t VerifyPlain(uint32_t id, uint32_t value) {
    Record32 record(value);
    return VerifyPlainStatusValue(context_, id, record.bytes, nullptr, 0);
  }
};

TEST_F(StatusValues, PlainValueCheckedWrittenAndVerified) {
  struct Case {
    uint32_t id;
    uint16_t item;
    uint32_t value;
    int32_t result;
  };
  for (const Case& c : {Case{6, kItemOrientation, 2, 1}, Case{6, kItemOrientation, 9, -1}, Case{3, 54, 257, 1},
                        Case{3, 54, 4, -1}, Case{5, kItemColor, 1, 1}}) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(c.value);
    ULONG_PTR before = GetItemValue(context_, c.item);
    EXPECT_EQ(SetPlain(c.id, c.value), c.result);
    EXPECT_EQ(GetItemValue(context_, c.item), c.result == 1 ? c.value : before);
    EXPECT_EQ(VerifyPlain(c.id, c.value), c.result);
  }
  EXPECT_EQ(SetPlain(999, 1), -1);
  EXPECT_EQ(SetPlainStatusValue(context_, 6, nullptr, nullptr, 0), -1);
}

TEST_F(StatusValues, DevmodeFieldMarkedWhenTheValueStays) {
  SetItemValue(context_, kItemOrientation, 2);
  SetItemValue(context_, kItemFields, 0);
  EXPECT_EQ(SetPlain(6, 2), 1);
  EXPECT_EQ(GetItemValue(context_, kItemFields), DM_ORIENTATION);

  // With the colour lock function xdmColor follows and is verified.
  OverrideModelFunction(19, 1);
  SetItemValue(context_, kItemXdmColor, 2);
  EXPECT_EQ(SetPlain(5, 1), 1);
  EXPECT_EQ(GetItemValue(context_, kItemXdmColor), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemFields) & DM_COLOR, DM_COLOR);
  SetItemValue(context_, kItemXdmColor, 2);
  EXPECT_EQ(VerifyPlain(5, 1), -1);
}

TEST_F(StatusValues, PageSeparationTakesZeroOrOneWithItsBit) {
  struct Case {
    const char* ini;
    uint32_t value;
    int32_t result;
  };
  // The item has no node in the description: an accepted value was not
  // checked against it.
  for (const Case& c : {Case{"TPLXAPIFunc1=512", 1, 1}, Case{"TPLXAPIFunc1=512", 0, 1},
                        Case{"TPLXAPIFunc1=512", 2, -1}, Case{"TPLXAPIFunc1=1024", 1, -1}}) {
    SCOPED_TRACE(c.ini);
    SCOPED_TRACE(c.value);
    apihandle::WriteDriverIni(std::string("[TPLXAPI]\nTPLXAPIVer=19\n") + c.ini + "\n");
    ApiPrinter printer = {};
    ASSERT_EQ(OpenApiPrinter(context_, &printer, nullptr), 1);
    ULONG_PTR before = c.value == 1 ? 0 : 1;
    SetItemValue(context_, kItemPageSeparation, before);
    EXPECT_EQ(SetPlain(73, c.value), c.result);
    EXPECT_EQ(GetItemValue(context_, kItemPageSeparation), c.result == 1 ? c.value : before);
    CloseApiPrinter(context_, &printer);
  }
}

TEST_F(StatusValues, MembersWhoseCapabilityIsNotAnsweredRefuse) {
  for (uint32_t id : {52u, 53u, 57u, 265u, 266u, 268u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(SetPlain(id, 1), -1);
  }
  uint8_t record[32] = {};
  StoreU32(record, 0, 1);
  StoreU16(record, 8, 200);
  for (uint32_t id : {267u, 269u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(SetColourAdjustStatus(context_, id, record, nullptr, 0), -1);
  }
}

TEST_F(StatusValues, ColourWrittenToTheAdjustmentObject) {
  uint16_t image = LookUpAdjustItem(context_, kItemBrightness, 2);
  ASSERT_NE(image, kItemBrightness);
  struct Case {
    ULONG_PTR mode, object;
    int16_t value;
    uint16_t written;
  };
  uint16_t text = LookUpAdjustItem(context_, kItemBrightness, 0);
  for (const Case& c : {Case{0, 2, -5, kItemBrightness}, Case{1, 2, 7, image}, Case{1, 0, -3, text}}) {
    SCOPED_TRACE(c.value);
    SetItemValue(context_, kItemAdjustMode, c.mode);
    SetItemValue(context_, kItemAdjustObject, c.object);
    SetItemValue(context_, kItemBrightness, 1);
    SetItemValue(context_, image, 1);
    uint8_t record[32] = {};
    StoreU32(record, 0, 1);
    StoreU32(record, 4, 0xFFFFFFFFu);  // not read
    StoreU16(record, 8, static_cast<uint16_t>(c.value));
    EXPECT_EQ(SetColourAdjustStatus(context_, 40, record, nullptr, 0), 1);
    EXPECT_EQ(static_cast<int16_t>(GetItemValue(context_, c.written)), c.value);
    if (c.written != kItemBrightness) {
      EXPECT_EQ(GetItemValue(context_, kItemBrightness), 1u);
    }
    EXPECT_EQ(VerifyColourAdjustStatus(context_, 40, record, nullptr, 0), 1);
    SetItemValue(context_, c.written, 2);
    EXPECT_EQ(VerifyColourAdjustStatus(context_, 40, record, nullptr, 0), -1);
  }
  // Outside the range, and colour mode 255 for a text object.
  uint8_t record[32] = {};
  StoreU32(record, 0, 1);
  StoreU16(record, 8, static_cast<uint16_t>(-11));
  EXPECT_EQ(SetColourAdjustStatus(context_, 41, record, nullptr, 0), -1);
  StoreU16(record, 8, 10);
  EXPECT_EQ(SetColourAdjustStatus(context_, 41, record, nullptr, 0), 1);
  SetItemValue(context_, kItemAdjustMode, 1);
  SetItemValue(context_, kItemAdjustObject, 0);
  StoreU16(record, 8, 255);
  EXPECT_EQ(SetColourAdjustStatus(context_, 39, record, nullptr, 0), -1);
}

TEST_F(StatusValues, PlaneUse) {
  struct Case {
    uint32_t planes[4];
    int32_t result;
  };
  for (const Case& c : {Case{{0, 0, 0, 0}, -1}, Case{{1, 0, 1, 0}, 1}, Case{{1, 1, 3, 1}, -1}, Case{{0, 0, 0, 1}, 1}}) {
    for (int i = 0; i < 4; ++i) SetItemValue(context_, static_cast<uint16_t>(kItemPlaneCyan + i), 1);
    SetItemValue(context_, kItemPlaneCyan, 0);
    uint8_t record[32] = {};
    StoreU32(record, 0, 1);
    for (int i = 0; i < 4; ++i) StoreU32(record, 4 + 4 * static_cast<size_t>(i), c.planes[i]);
    EXPECT_EQ(SetPlaneUseStatus(context_, 35, record, nullptr, 0), c.result);
    for (int i = 0; i < 4; ++i) {
      uint32_t expected = c.result == 1 ? c.planes[i] : (i == 0 ? 0u : 1u);
      EXPECT_EQ(GetItemValue(context_, static_cast<uint16_t>(kItemPlaneCyan + i)), expected) << i;
    }
    EXPECT_EQ(VerifyPlaneUseStatus(context_, 35, record, nullptr, 0), c.result);
  }
}

}  // namespace

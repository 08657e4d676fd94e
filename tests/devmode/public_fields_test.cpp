// Public DEVMODE fields against the model:
// - The reset writes the model's defaults and their bits (dmFields 0x7F03
//   whole, both size bits and the form-name bit clear, "A4").
// - The check resets a paper side without a "Numeric" node, keeps
//   dmPaperLength 0 and its bit under one, keeps the quality keyword -2
//   with its bit, replaces a quality the model refuses,
//   and clears collation while the sort type offers no choice.
#include "devmode/public_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "items/item_ids.h"
#include "items/items.h"
#include "support/devmode_fixture.h"
#include "win/spool.h"

namespace {

using devmodefixture::DevmodeTest;

class PublicFieldsTest : public DevmodeTest {
 protected:
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
  int32_t Signed(uint16_t id) { return static_cast<int16_t>(static_cast<uint16_t>(Get(id))); }
  std::u16string FormName() {
    WCHAR name[32] = {};
    GetItemString(context_, FindItem(context_, kItemFormName), name);
    return name;
  }
};

TEST_F(PublicFieldsTest, ResetWritesTheModelDefaults) {
  for (uint16_t id : {kItemOrientation, kItemPaperSize, kItemPaperLength, kItemScale, kItemCopies, kItemPrintQuality,
                      kItemDuplex, kItemCollate, kItemLogPixels, kItemPanningWidth}) {
    Set(id, 55);
  }
  Set(kItemFields, 0xFFFFFFFF);
  SyncPublicDevmode(context_->image, 0, context_);
  EXPECT_EQ(Get(kItemFields), 0x7F03u);
  const struct {
    uint16_t id;
    ULONG_PTR value;
  } expected[] = {{kItemOrientation, 1}, {kItemPaperSize, 9},    {kItemPaperLength, 0},  {kItemPaperWidth, 0},
                  {kItemScale, 100},     {kItemCopies, 1},       {kItemSelectedTray, 7}, {kItemPrintQuality, 600},
                  {kItemColor, 2},       {kItemDuplex, 1},       {kItemYResolution, 600}, {kItemTTOption, 3},
                  {kItemCollate, 0},     {kItemLogPixels, 0},    {kItemIcmMethod, 1},    {kItemDmMediaType, 1},
                  {kItemDmDitherType, 1}, {kItemPanningWidth, 0}, {kItemDmSize, 220},    {kItemDriverExtra, 1016}};
  for (const auto& e : expected) EXPECT_EQ(Get(e.id), e.value) << e.id;
  EXPECT_EQ(FormName(), u"A4");
}

TEST_F(PublicFieldsTest, WithoutANumericNodeAPaperSideIsReset) {
  Set(kItemPaperLength, 100);
  Set(kItemFields, DM_PAPERLENGTH);
  SyncPublicDevmode(context_->image, kSyncCheck, context_);
  EXPECT_EQ(Get(kItemPaperLength), 0u);
  EXPECT_EQ(Get(kItemFields) & DM_PAPERLENGTH, 0u);
}

TEST_F(PublicFieldsTest, ANumericZeroLengthIsLeftAlone) {
  UseDescription("PAPERSIDES.XPD");
  Set(kItemPaperLength, 0);
  Set(kItemPaperWidth, 100);
  Set(kItemFields, DM_PAPERLENGTH);
  SyncPublicDevmode(context_->image, kSyncCheck, context_);
  EXPECT_EQ(Get(kItemPaperLength), 0u);
  EXPECT_NE(Get(kItemFields) & DM_PAPERLENGTH, 0u);
  // Both sides above 0: both bits.
  Set(kItemPaperLength, 200);
  SyncPublicDevmode(context_->image, kSyncCheck, context_);
  EXPECT_EQ(Get(kItemFields) & (DM_PAPERLENGTH | DM_PAPERWIDTH), static_cast<ULONG_PTR>(DM_PAPERLENGTH | DM_PAPERWIDTH));
}

TEST_F(PublicFieldsTest, CheckKeepsQualityKeywords) {
  SyncPublicDevmode(context_->image, 0, context_);
  Set(kItemPrintQuality, static_cast<uint16_t>(-2));
  Set(kItemCollate, 1);
  Set(kItemFields, (Get(kItemFields) | DM_COLLATE) & ~static_cast<ULONG_PTR>(DM_PRINTQUALITY));
  SyncPublicDevmode(context_->image, kSyncCheck, context_);
  EXPECT_EQ(Signed(kItemPrintQuality), -2);
  EXPECT_NE(Get(kItemFields) & DM_PRINTQUALITY, 0u);
  // The sort type offers a choice, so collation follows the sort switch
  // (off) and DM_COLLATE is set.
  EXPECT_EQ(Get(kItemCollate), 0u);
  EXPECT_NE(Get(kItemFields) & DM_COLLATE, 0u);
  Set(kItemPrintQuality, static_cast<uint16_t>(-7));
  SyncPublicDevmode(context_->image, kSyncCheck, context_);
  EXPECT_EQ(Get(kItemPrintQuality), 600u);
}

}  // namespace

// The administrator's locked values and the locked default image:
// - The lock table: each set lock forces its items from its printer-data
//   values (print method into both of its items, colour into dmColor on
//   this model), and the N-up, duplex and header-footer locks first switch
//   their function on.
// - A missing value is skipped, not fatal: with "LockNUPTypeData" missing
//   the later locks still apply, the answer is 0 and event 312 still goes
//   out. The resolution lock alone reads no printer data at all.
// - Locked texts are cut so that the item keeps its terminator.
// - "LockDefaultData" is stored with zeros at every secret item, whatever
//   the shadow copy held; the read refuses a value larger than the image.
#include "admin/admin_locks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/feature_modules.h"
#include "context/model_functions.h"
#include "modules/module_list.h"
#include "support/presets_fixture.h"
#include "library/context_open.h"

namespace {

std::vector<uint16_t> gEvents;
int32_t RecordEvent(SettingsContext*, uint16_t code, void*) {
  gEvents.push_back(code);
  return 0;
}

class AdminLocksTest : public presetsfixture::PresetsTest {
 protected:
  void SetUp() override {
    PresetsTest::SetUp();
    gEvents.clear();
    const FeatureModule row = {0, nullptr, RecordEvent, nullptr, nullptr};
    LoadFeatureModuleRows(context_, &row, 1);
  }
  void Lock(uint16_t bit) { SetItemValue(context_, bit, 1); }
};

struct Value {
  const char16_t* name;
  uint32_t value;
};
struct ItemValue {
  uint16_t id;
  uint32_t value;
};
struct LockRow {
  const char* name;
  uint16_t lockBit;
  std::vector<Value> data;
  std::vector<ItemValue> expected;
};

TEST_F(AdminLocksTest, EachSetLockForcesItsItems) {
  // This model keeps its colour in dmColor.
  OverrideModelFunction(19, 0);
  const LockRow rows[] = {
      {"tray", kItemLockSourceTray, {{u"LockTrayData", 7}}, {{kItemSelectedTray, 7}}},
      {"media", kItemLockMediaType, {{u"LockMediaData", 3}}, {{kItemMediaType, 3}}},
      {"print method", kItemLockPrintType, {{u"LockPrnMethodData", 2}}, {{kItemPrnMethod, 2}, {kItemLockPrnMethod, 2}}},
      {"colour", kItemLockColor, {{u"LockColorData", 1}}, {{kItemColor, 1}}},
      {"n-up", kItemLockNup, {{u"LockNUPPOSTKindData", 2}, {u"LockNUPTypeData", 4}},
       {{kItemNupOn, 1}, {kItemNupPostKind, 2}, {kItemNupType, 4}}},
      {"duplex", kItemLockDuplex, {{u"LockDuplexTypeData", 2}}, {{kItemDuplexOn, 1}, {kItemDuplexType, 2}}},
      {"header and footer", kItemLockHeaderFooter, {{u"LockHFChoiceDateData", 1}, {u"LockHFChoiceDatePosData", 2},
        {u"LockHFChoiceDateFormData", 3}, {u"LockHFChoicePageData", 1}, {u"LockHFChoicePageFormData", 2},
        {u"LockHFChoiceStrData", 1}, {u"LockHFChoiceStrPosData", 3}, {u"LockHFChoiceStrFormData", 1},
        {u"LockHFChoiceFontData", 5}, {u"LockHFChoiceSizeData", 12}},
       {{kItemFuncSelectMargin, 1}, {kItemHFFuncSelectDate, 1}, {kItemHFDatePosi, 2}, {kItemHFDateForm, 3},
        {kItemHFFuncSelectPage, 1}, {kItemHFPageForm, 2}, {kItemHFFuncSelectString, 1}, {kItemHFStrPosi, 3},
        {kItemHFStrForm, 1}, {kItemHFFont, 5}, {kItemHFFontPoint, 12}}},
  };
  for (const LockRow& row : rows) {
    ReleaseSettingsContext(context_, kCloseFree);
    context_ = CreateSettingsContext(sampleprinter::SamplePrinter(), sampleprinter::SamplePrinter(), nullptr, 0, 0,
                                     0, nullptr);
    ASSERT_NE(context_, nullptr);
    for (const Value& value : row.data) SetDataWord(value.name, value.value);
    if (row.lockBit == kItemLockHeaderFooter) {
      SetDataText(u"LockHFChoiceStrStringData", u"Draft");
      SetDataText(u"LockHFChoiceFontDataName", u"Courier");
    }
    Lock(row.lockBit);
    EXPECT_EQ(ApplyAdministratorLocks(context_->printer, context_), 1) << row.name;
    for (const ItemValue& item : row.expected) {
      EXPECT_EQ(GetItemValue(context_, item.id), item.value) << row.name << " item " << item.id;
    }
    if (row.lockBit == kItemLockHeaderFooter) {
      EXPECT_EQ(ItemText(kItemHFString), "Draft");
      EXPECT_EQ(ItemText(kItemHFFontName), "Courier");
    }
    for (const std::u16string& name : dataNames_) DeletePrinterDataW(admin_, const_cast<LPWSTR>(name.c_str()));
    dataNames_.clear();
  }
  OverrideModelFunction(19, -1);
}

TEST_F(AdminLocksTest, AMissingValueSkipsOnlyItself) {
  SetItemValue(context_, kItemNupType, 1);
  SetItemValue(context_, kItemDuplexType, 0);
  SetItemValue(context_, kItemLockDstResolutionBoth, 3);
  SetDataWord(u"LockNUPPOSTKindData", 2);
  SetDataWord(u"LockDuplexTypeData", 2);
  SetDataWord(u"LockHFChoiceSizeData", 14);
  for (uint16_t bit : {kItemLockNup, kItemLockDuplex, kItemLockResolution, kItemLockHeaderFooter}) Lock(bit);
  EXPECT_EQ(ApplyAdministratorLocks(context_->printer, context_), 0);
  EXPECT_EQ(GetItemValue(context_, kItemNupOn), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemNupPostKind), 2u);
  EXPECT_EQ(GetItemValue(context_, kItemNupType), 1u);
  // The later, independent locks hold all the same.
  EXPECT_EQ(GetItemValue(context_, kItemDuplexOn), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemDuplexType), 2u);
  EXPECT_EQ(GetItemValue(context_, kItemDstResolutionBoth), 3u);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectMargin), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemHFFontPoint), 14u);
  EXPECT_EQ(gEvents, std::vector<uint16_t>{kEventLocksApplied});
}

TEST_F(AdminLocksTest, TheResolutionLockAloneReadsNoPrinterData) {
  SetItemValue(context_, kItemLockDstResolutionBoth, 4);
  Lock(kItemLockResolution);
  // No printer handle at all: any read of printer data would fail.
  EXPECT_EQ(ApplyAdministratorLocks(nullptr, context_), 1);
  EXPECT_EQ(GetItemValue(context_, kItemDstResolutionBoth), 4u);
  EXPECT_EQ(gEvents, std::vector<uint16_t>{kEventLocksApplied});
}

TEST_F(AdminLocksTest, ALongLockedStringKeepsItsTerminator) {
  Lock(kItemLockHeaderFooter);
  SetDataText(u"LockHFChoiceStrStringData", u"0123456789abcdefghijABCDEFGHIJ0123456789");
  EXPECT_EQ(ApplyAdministratorLocks(context_->printer, context_), 0);
  EXPECT_EQ(ItemText(kItemHFString), "0123456789abcdefghijABCDEFGHIJ01");
}

TEST_F(AdminLocksTest, NoLockSetStillSendsTheEvent) {
  EXPECT_EQ(ApplyAdministratorLocks(context_->printer, context_), 1);
  EXPECT_EQ(gEvents, std::vector<uint16_t>{kEventLocksApplied});
}

// ---- The locked default image.

TEST_F(AdminLocksTest, TheStoredImageHoldsNoSecrets) {
  uint32_t size = GetSettingsImageSize();
  BYTE* shadow = context_->work->shadowCopy;
  ASSERT_NE(shadow, nullptr);
  std::memset(shadow, 0x5A, size);
  std::vector<BYTE> before(shadow, shadow + size);
  ASSERT_EQ(WriteLockDefaultData(admin_, context_), 1);
  std::vector<BYTE> stored = GetData(u"LockDefaultData");
  dataNames_.push_back(u"LockDefaultData");
  ASSERT_EQ(stored.size(), size);
  EXPECT_EQ(std::vector<BYTE>(shadow, shadow + size), before);
  const uint16_t secrets[] = {207, 208, 608, 609, 610, 681, 682, 683, 1143, 1144, 1145, 1146, 1147, 1148};
  std::vector<bool> secret(size, false);
  for (uint16_t id : secrets) {
    SettingItem* row = FindItem(context_, id);
    ASSERT_NE(row, nullptr) << id;
    // The pattern also covers the shadow's block starts: the secrets are
    // found where the working image keeps them.
    const BYTE* address = GetItemAddress(context_, row);
    ASSERT_NE(address, nullptr) << id;
    size_t at = static_cast<size_t>(address - context_->image);
    ASSERT_LT(at, size) << id;
    for (uint32_t i = 0; i < ItemSize(row->typeWord); ++i) {
      EXPECT_EQ(stored[at + i], 0) << "item " << id;
      secret[at + i] = true;
    }
  }
  for (uint32_t i = 0; i < size; ++i) {
    if (!secret[i]) {
      ASSERT_EQ(stored[i], 0x5A) << "byte " << i;
    }
  }
}

TEST_F(AdminLocksTest, ReadingTheLockedImage) {
  uint32_t size = GetSettingsImageSize();
  BYTE* shadow = context_->work->shadowCopy;
  EXPECT_EQ(ReadLockDefaultData(context_->printer, context_), 0);
  std::vector<BYTE> image(size, 0x33);
  SetData(u"LockDefaultData", image.data(), image.size());
  EXPECT_EQ(ReadLockDefaultData(context_->printer, context_), 1);
  EXPECT_EQ(std::vector<BYTE>(shadow, shadow + size), image);
  std::vector<BYTE> larger(size + 1, 0x44);
  SetData(u"LockDefaultData", larger.data(), larger.size());
  EXPECT_EQ(ReadLockDefaultData(context_->printer, context_), 0);
  context_->work->shadowCopy = nullptr;
  EXPECT_EQ(ReadLockDefaultData(context_->printer, context_), 0);
  EXPECT_EQ(WriteLockDefaultData(admin_, context_), 0);
  context_->work->shadowCopy = shadow;
  // A handle that may not write printer data.
  EXPECT_EQ(WriteLockDefaultData(context_->printer, context_), 0);
}

}  // namespace

// The default settings image:
// - Kind 3 builds from the description although the printer offers a
//   valid DEVMODE of this driver; the header then identifies the driver
//   and the derived bytes, public header fields and default names are set.
// - With a valid stored DEVMODE and kind 0 its head is taken (block starts
//   rewritten), block 3 gets its description defaults and item 1293 the
//   driver version, block 2 stays empty; only kind 1 refreshes the paper.
// - The context's own image is the same afterwards; a null context or no
//   memory gives null.
// - InitItemDefaults keeps a locked item and skips the font lists.
// - InitDocumentDefaults takes the printer's stored DEVMODE only when it
//   is this model's with the image's sizes.
#include "devmode/default_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context/model.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "system/languages.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "support/devmode_fixture.h"

namespace {

using devmodefixture::DevmodeTest;
using devmodefixture::CallLog;

constexpr uint16_t kMarkItem = 89;            // xdmScaleH, block 1
constexpr uint16_t kBlock3DefaultItem = 982;  // wdmColorMatchingText: has a description default
constexpr uint32_t kMark = 777;

std::vector<BYTE> gStored;

// Puts gStored in the printer as its stored default DEVMODE.
void OfferStored() { ASSERT_TRUE(standin::SetPrinterDevmode(u"Sample Printer", gStored)); }

class DefaultSettingsTest : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    if (HasFatalFailure()) return;
    // A DEVMODE of this model with a mark the description would not give.
    SetItemValue(context_, kItemMachineId, 117);
    SetItemValue(context_, kItemDriverType, 1);
    SetItemValue(context_, kMarkItem, kMark);
    gStored = OwnDevmode();
    OfferStored();
  }
  void TearDown() override {
    standin::SetPrinterDevmode(u"Sample Printer", {});
    FreeMem(built_);
    DevmodeTest::TearDown();
  }

  // Builds an image of the kind and keeps it for the reads below.
  void Build(uint16_t kind) {
    FreeMem(built_);
    built_ = CreateDefaultSettings(context_, kind);
    ASSERT_NE(built_, nullptr);
  }
  // Reads an item of the built image through the context.
  ULONG_PTR Value(uint16_t id, bool asOption = false) {
    BYTE* own = context_->image;
    context_->image = built_;
    ULONG_PTR value = asOption ? GetOptionById(context_, id) : GetItemValue(context_, id);
    context_->image = own;
    return value;
  }
  std::string Text(size_t offset, size_t size) { return std::string(reinterpret_cast<char*>(built_) + offset, size); }

  BYTE* built_ = nullptr;
};

TEST_F(DefaultSettingsTest, KindThreeBuildsFromTheDescription) {
  // The stored DEVMODE is one the image's head would take (its private
  // version may differ) but the document defaults refuse.
  StoreU32(gStored.data(), kPrivVersionOffset, 331);
  OfferStored();
  Build(3);
  EXPECT_NE(Value(kMarkItem), kMark);
  EXPECT_EQ(Text(220, 4), "TPLX");
  EXPECT_EQ(Text(349, 4), "priv");
  EXPECT_EQ(GetDevmodePrivSize(built_), 1016u);
  EXPECT_EQ(GetDevmodePrivVersion(built_), 332u);
  EXPECT_EQ(LoadU16(built_, kBlock1StartOffset), 0);
  EXPECT_EQ(LoadU16(built_, kBlock2StartOffset), 1236);
  EXPECT_EQ(LoadU16(built_, kBlock3StartOffset), 6500);
  EXPECT_EQ(Text(6500 + 4016, 5), std::string("7.89\0", 5));  // item 1293
  EXPECT_EQ(Text(228, 13), std::string("ZTAEE170.ini\0", 13));
  EXPECT_EQ(LoadU16(built_, kDmSizeOffset), 220);
  EXPECT_EQ(LoadU16(built_, kDmDriverExtraOffset), 1016);
  EXPECT_EQ(Text(502, 6), std::string("Arial\0", 6));  // item 115
  EXPECT_EQ(Text(975, 6), std::string("Arial\0", 6));  // item 525
  EXPECT_EQ(Value(kItemCharSet), GetAnsiCharsetCode());
  EXPECT_EQ(Value(kItemLanguageId), 1u);  // no help file: English
  EXPECT_EQ(DmGetStatusByte(built_, kItemCallSrc), 1);
  EXPECT_EQ(DmGetStatusByte(built_, kItemOSKind), kOsKindNt5);
  EXPECT_EQ(DmGetStatusByte(built_, kItemBatchInst), 1);
  EXPECT_EQ(DmGetStatusByte(built_, kItemServerClientMode), 0);
}

TEST_F(DefaultSettingsTest, AValidStoredDevmodeIsTakenWithBlockThreeDefaults) {
  // Block starts of another layout are rewritten.
  StoreU16(gStored.data(), kBlock2StartOffset, 0);
  StoreU16(gStored.data(), kBlock3StartOffset, 0);
  OfferStored();
  Build(0);
  std::vector<BYTE> head(built_, built_ + GetDevmodeSize());
  StoreU16(gStored.data(), kBlock2StartOffset, 1236);
  StoreU16(gStored.data(), kBlock3StartOffset, 6500);
  EXPECT_EQ(head, gStored);
  EXPECT_EQ(Value(kBlock3DefaultItem, true), static_cast<uint32_t>(GetItemDefault(kBlock3DefaultItem, context_)));
  EXPECT_NE(GetItemDefault(kBlock3DefaultItem, context_), 0);
  EXPECT_EQ(Text(6500 + 4016, 5), std::string("7.89\0", 5));
  const BYTE* block2 = built_ + GetDevmodeSize();
  EXPECT_TRUE(std::all_of(block2, block2 + GetDataBlock2Size(), [](BYTE b) { return b == 0; }));
  // Only kind 1 refreshes the paper, seen by its notification 53.
  LogModuleNotifications();
  calllog::Clear();
  Build(0);
  std::vector<std::string> log = CallLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "notify 53"), 0);
  calllog::Clear();
  Build(1);
  log = CallLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "notify 53"), 1);
}

TEST_F(DefaultSettingsTest, TheContextKeepsItsImage) {
  BYTE* own = context_->image;
  std::vector<BYTE> before(own, own + GetSettingsImageSize());
  Build(0);
  Build(3);
  EXPECT_EQ(context_->image, own);
  EXPECT_EQ(std::vector<BYTE>(own, own + GetSettingsImageSize()), before);
  EXPECT_EQ(CreateDefaultSettings(nullptr, 0), nullptr);
  standin::FailAllocationAfter(0);
  EXPECT_EQ(CreateDefaultSettings(context_, 3), nullptr);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(context_->image, own);
}

TEST_F(DefaultSettingsTest, ItemDefaultsKeepLockedItemsAndSkipTheFontLists) {
  const uint32_t trayDefault = static_cast<uint32_t>(GetItemDefault(kItemSelectedTray, context_));
  const uint32_t otherTray = trayDefault == 5604 ? 5605 : 5604;  // option codes
  for (bool locked : {true, false}) {
    SetItemValue(context_, kItemLockSourceTray, locked ? 1 : 0);
    SetOptionById(context_, kItemSelectedTray, otherTray);
    SetItemValue(context_, kItemFontTable, 77);
    InitItemDefaults(context_);
    EXPECT_EQ(GetOptionById(context_, kItemSelectedTray), locked ? otherTray : trayDefault) << locked;
    EXPECT_EQ(GetItemValue(context_, kItemFontTable), 77u) << locked;
  }
  int8_t preset = static_cast<int8_t>(GetItemDefault(kItemPresetNo, context_) - 119);
  EXPECT_EQ(static_cast<int8_t>(GetItemValue(context_, kItemPresetNo)), preset);
}

TEST_F(DefaultSettingsTest, DocumentDefaultsTakeOnlyThisModelsStoredDevmode) {
  struct Row {
    const char* name;
    uint16_t id;
    uint32_t value;
    bool taken;
  };
  const Row rows[] = {
      {"this model", kMarkItem, kMark, true},
      {"another sub-model", kItemDriverType, 0, false},
      {"another model", kItemMachineId, 118, false},
  };
  for (const Row& row : rows) {
    SetItemValue(context_, kMarkItem, kMark);
    SetItemValue(context_, kItemMachineId, 117);
    SetItemValue(context_, kItemDriverType, 1);
    SetItemValue(context_, row.id, row.value);
    std::vector<BYTE> stored = OwnDevmode();
    ASSERT_TRUE(standin::SetPrinterDevmode(u"Sample Printer", stored)) << row.name;
    SetItemValue(context_, kMarkItem, 1);
    SetItemValue(context_, kItemMachineId, 117);
    SetItemValue(context_, kItemDriverType, 1);
    InitDocumentDefaults(context_);
    EXPECT_EQ(GetItemValue(context_, kMarkItem), row.taken ? kMark : 1u) << row.name;
  }
  // A stored DEVMODE with another private size is not read.
  std::vector<BYTE> stored = OwnDevmode();
  StoreU16(stored.data(), kDmDriverExtraOffset, 100);
  stored.resize(220 + 100);
  ASSERT_TRUE(standin::SetPrinterDevmode(u"Sample Printer", stored));
  SetItemValue(context_, kMarkItem, 1);
  InitDocumentDefaults(context_);
  EXPECT_EQ(GetItemValue(context_, kMarkItem), 1u);
  standin::SetPrinterDevmode(u"Sample Printer", {});
}

}  // namespace

// The fix-up table and the pass over items 35 to 648:
// - The generated table holds one row per id from 35 to 615 in order, 153
//   of them with a handler, and the items with a handler that have no name
//   key are exactly those the pass may hand to a handler (a wrong key
//   would turn a fix-up on or off without a sound).
// - Mode 1 writes the defaults of the items without name key (the model's
//   code into 35, 5 into the gamma items, 1 into 612, the model's value
//   into 233) and leaves items with a name key to validation; mode 2 keeps
//   what passes a handler's test.
// - On the sample printer's own description, neither mode writes a byte of
//   an item above 648; an image other than the context's is refused.
// - Handlers called directly: signed and unsigned tests, the binding margin
//   at the current resolution, the resolution fall-back through
//   dmPrintQuality, the preset and language tests.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "devmode/default_fixups.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "support/fixture_description.h"

namespace {

// The items of the fix-up table that the item table gives no name key.
// Item 231 is a text, 214 a bit (any non-zero default sets it).
constexpr uint16_t kTelNo = 231;
const std::set<uint16_t> kUnkeyedItems = {35,  57,  59,  104, 105, 106, 107, 182, 199, 214, 228, 229, 231, 232,
                                          233, 398, 399, 400, 401, 402, 411, 445, 446, 600, 603, 611, 612};

// A negative value as the item functions read it (32 bits).
ULONG_PTR Signed(int32_t value) { return static_cast<uint32_t>(value); }

class DefaultFixupsTest : public fixturedesc::DescriptionContextTest {
 protected:
  ULONG_PTR Value(uint16_t id) { return GetItemValue(context_, id); }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  int Apply(uint32_t mode) { return ApplyDefaultFixups(GetSettingsImage(context_), context_, mode); }
};

TEST_F(DefaultFixupsTest, TableCoversItems35To615) {
  const FixupRow* table = GetFixupTable();
  int handlers = 0;
  for (uint16_t id = kFixupFirstItem; id <= kFixupLastItem; ++id) {
    const FixupRow& row = table[id - kFixupFirstItem];
    ASSERT_EQ(row.id, id);
    EXPECT_EQ(FindFixupRow(id), &row);
    if (row.handler == nullptr) continue;
    ++handlers;
    SettingItem* item = FindItem(context_, id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->nameKey == 0, kUnkeyedItems.count(id) == 1) << id;
  }
  EXPECT_EQ(handlers, 153);
  EXPECT_EQ(FindFixupRow(34), nullptr);
  EXPECT_EQ(FindFixupRow(616), nullptr);
}

TEST_F(DefaultFixupsTest, ModeOneWritesTheDefaultsOfUnkeyedItems) {
  ASSERT_TRUE(UseDescription(fixturedesc::kNoNodes));
  for (uint16_t id : kUnkeyedItems) {
    if (id != kTelNo) Set(id, 7);
  }
  ASSERT_EQ(Apply(kFixupModeDefaults), 1);
  const struct {
    uint16_t id;
    ULONG_PTR value;
  } expected[] = {{35, 117}, {57, 0},  {182, 1},  {214, 1},    {232, 1}, {233, 16}, {399, 5},
                  {400, 5},  {401, 5}, {402, 5},  {411, 1},  {445, 2},    {446, 3}, {603, 1},  {611, 1027},
                  {612, 1}};
  for (const auto& e : expected) EXPECT_EQ(Value(e.id), e.value) << e.id;
  // A keyed item with a handler (36, default 1) is validation's: without a
  // node it is left alone.
  EXPECT_EQ(Value(36), 0u);
}

TEST_F(DefaultFixupsTest, ModeTwoKeepsWhatPasses) {
  ASSERT_TRUE(UseDescription(fixturedesc::kNoNodes));
  Set(399, 7);
  Set(400, 0);
  Set(kItemMachineId, 117);
  Set(411, 99);
  Set(612, 3);
  ASSERT_EQ(Apply(kFixupModeKeepValid), 1);
  EXPECT_EQ(Value(399), 7u);
  EXPECT_EQ(Value(400), 5u);
  EXPECT_EQ(Value(kItemMachineId), 117u);
  EXPECT_EQ(Value(411), 99u);
  EXPECT_EQ(Value(612), 1u);  // always written
  Set(kItemMachineId, 5);
  Apply(kFixupModeKeepValid);
  EXPECT_EQ(Value(kItemMachineId), 117u);
}

TEST_F(DefaultFixupsTest, NothingAbove648IsWritten) {
  // The sample printer's own description: many items get repaired.
  ASSERT_NE(context_->description, nullptr);
  BYTE* image = GetSettingsImage(context_);
  std::vector<BYTE> before(image, image + GetSettingsImageSize());
  for (uint32_t mode : {kFixupModeDefaults, kFixupModeKeepValid}) {
    ASSERT_EQ(Apply(mode), 1);
    EXPECT_EQ(Value(612), 1u);
    for (uint16_t i = 0; i < context_->items->count; ++i) {
      const SettingItem* row = &context_->items->rows[i];
      if (row->id <= kFixupLastValidatedItem) continue;
      const BYTE* field = GetItemAddress(context_, row);
      if (field == nullptr) continue;
      size_t offset = static_cast<size_t>(field - image);
      EXPECT_EQ(std::memcmp(field, before.data() + offset, ItemSize(row->typeWord)), 0) << row->id;
    }
  }
  EXPECT_EQ(ApplyDefaultFixups(before.data(), context_, kFixupModeDefaults), 0);
  EXPECT_EQ(ApplyDefaultFixups(nullptr, context_, kFixupModeDefaults), 0);
}

TEST_F(DefaultFixupsTest, HandlersTable) {
  ASSERT_TRUE(UseDescription(fixturedesc::kNoNodes));
  Set(kItemDstResolutionW, 600);
  struct Case {
    const char* name;
    FixupHandler handler;
    uint16_t id;
    ULONG_PTR value;
    uint32_t mode;
    int32_t kept;
    ULONG_PTR stored;
  };
  const Case cases[] = {
      {"scale 20 kept", FixScalePercent, kItemScaleV, 20, 2, 1, 20},
      {"scale 401 reset", FixScalePercent, kItemScaleV, 401, 2, 0, 100},
      {"scale 20 reset in mode 1", FixScalePercent, kItemScaleV, 20, 1, 0, 100},
      {"brightness -50 kept", FixColorAdjustLevel, 138, Signed(-50), 2, 1, Signed(-50)},
      {"brightness -51 reset", FixColorAdjustLevel, 138, Signed(-51), 2, 0, 0},
      {"margin of 50 mm at 600 dpi kept", FixBindingMargin, kItemMarginOdd, 1181, 2, 1, 1181},
      {"margin a dot over 50 mm reset", FixBindingMargin, kItemMarginOdd, 1182, 2, 0, 0},
      {"preset with low byte 255 kept", FixPresetNo, kItemPresetNo, Signed(-1), 2, 1,
       Signed(-1)},
      {"preset 128 reset", FixPresetNo, kItemPresetNo, 128, 2, 0, 0},
      {"language 21 kept", FixLanguageId, kItemLanguageId, 21, 2, 1, 21},
      {"language 19 reset to the model's", FixLanguageId, kItemLanguageId, 19, 2, 0, 1},
      {"output paper 1024 kept", FixOutPaperSize, kItemOutPaperSize, 1024, 2, 1, 1024},
      {"output paper 119 reset", FixOutPaperSize, kItemOutPaperSize, 119, 2, 0, 1024},
      {"tray 16 reset", FixInputTraySelection, kItemInsertTray, 16, 2, 0, 7},
      {"listed unit kept", FixDspUnit, kItemDspUnit, 0, 2, 1, 0},
      {"N-up line 9 reset", FixNupLine, 93, 9, 2, 0, 1},
      {"stamp id ignored", IgnoreWmIdFixup, kItemWmId, 9, 1, 0, 9},
  };
  for (const Case& c : cases) {
    SettingItem* row = FindItem(context_, c.id);
    WriteItemValue(context_, row, c.value);
    const FixupRow* fixup = FindFixupRow(c.id);
    ASSERT_NE(fixup, nullptr) << c.name;
    EXPECT_EQ(c.handler(c.id, c.value, row, fixup->rowDefault, c.mode, context_), c.kept) << c.name;
    EXPECT_EQ(Value(c.id), c.stored) << c.name;
  }
}

TEST_F(DefaultFixupsTest, ResolutionFallsBackThroughPrintQuality) {
  ASSERT_TRUE(UseDescription(fixturedesc::kNoNodes));
  SettingItem* row = FindItem(context_, kItemDstResolutionW);
  Set(kItemPrintQuality, 1200);
  EXPECT_EQ(FixDstResolutionW(kItemDstResolutionW, 333, row, 0, kFixupModeKeepValid, context_), 0);
  EXPECT_EQ(Value(kItemDstResolutionW), 1200u);
  Set(kItemPrintQuality, 1234);
  EXPECT_EQ(FixDstResolutionW(kItemDstResolutionW, 1200, row, 0, kFixupModeDefaults, context_), 0);
  EXPECT_EQ(Value(kItemDstResolutionW), 600u);
  EXPECT_EQ(FixDstResolutionW(kItemDstResolutionW, 300, row, 0, kFixupModeKeepValid, context_), 1);
}

}  // namespace

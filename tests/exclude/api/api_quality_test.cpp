// The quality snapshot of a handle of the sample printer. Groups:
// - Restore: without a save the values of the moment of enabling come
//   back for the quality items and items 176-178, other items stay; save,
//   change and restore gives the saved values.
// - Bounds: a snapshot whose own block starts point outside it leaves the
//   items it does not reach as they are.
#include <gtest/gtest.h>

#include "exclude/api/api_quality.h"
#include "context/context.h"
#include "exclude/support/handle_tables.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "support/api_handle_fixture.h"

namespace {

using ApiQuality = apihandle::ApiHandleTest;

constexpr uint16_t kItemPrintMacro = 177;
constexpr uint16_t kItemBalanceMacro = 178;

// A numeric quality item of the given data block.
SettingItem* QualityItemOfBlock(SettingsContext* context, uint32_t block) {
  for (uint32_t i = 0; i < context->items->count; ++i) {
    SettingItem* row = &context->items->rows[i];
    uint32_t type = ItemValueType(row->typeWord);
    if ((row->stateGroup & kQualityGroupMask) != 0 && ItemBlock(row->typeWord) == block &&
        (type == kTypeU8 || type == kTypeU16 || type == kTypeU32) && GetItemAddress(context, row) != nullptr)
      return row;
  }
  return nullptr;
}

TEST_F(ApiQuality, RestoreGivesTheEnablingOrSavedValues) {
  SettingItem* quality = QualityItemOfBlock(context_, 1);
  ASSERT_NE(quality, nullptr);
  ULONG_PTR atEnabling = ReadItemValue(context_, quality);
  ULONG_PTR macro = GetItemValue(context_, kItemPrintMacro);
  ULONG_PTR copies = GetItemValue(context_, kItemCopies);

  WriteItemValue(context_, quality, atEnabling + 1);
  SetItemValue(context_, kItemPrintMacro, macro + 1);
  SetItemValue(context_, kItemBalanceMacro, 3);
  SetItemValue(context_, kItemCopies, copies + 1);
  EXPECT_EQ(RestoreApiQuality(context_), 1);
  EXPECT_EQ(ReadItemValue(context_, quality), atEnabling);
  EXPECT_EQ(GetItemValue(context_, kItemPrintMacro), macro);
  EXPECT_EQ(GetItemValue(context_, kItemCopies), copies + 1);

  WriteItemValue(context_, quality, atEnabling + 2);
  EXPECT_EQ(SaveApiQuality(context_), 1);
  WriteItemValue(context_, quality, atEnabling + 3);
  EXPECT_EQ(RestoreApiQuality(context_), 1);
  EXPECT_EQ(ReadItemValue(context_, quality), atEnabling + 2);

  EXPECT_EQ(SaveApiQuality(nullptr), 0);
  EXPECT_EQ(RestoreApiQuality(nullptr), 0);
}

TEST_F(ApiQuality, SnapshotBlocksOutsideItAreNotRead) {
  SettingItem* block3 = QualityItemOfBlock(context_, 3);
  SettingItem* block1 = QualityItemOfBlock(context_, 1);
  ASSERT_NE(block1, nullptr);
  ASSERT_NE(block3, nullptr);
  ULONG_PTR before3 = ReadItemValue(context_, block3);
  ULONG_PTR before1 = ReadItemValue(context_, block1);
  ApiState* state = GetApiState(context_);
  StoreU16(state->qualitySnapshot, kBlock3StartOffset, 0xFFFF);
  WriteItemValue(context_, block3, (before3 ^ 1));
  WriteItemValue(context_, block1, (before1 ^ 1));
  EXPECT_EQ(RestoreApiQuality(context_), 1);
  EXPECT_EQ(ReadItemValue(context_, block3), (before3 ^ 1));
  EXPECT_EQ(ReadItemValue(context_, block1), before1);
}

}  // namespace

// Settings work of the TPLXDrv requests on a context of the sample
// printer. Groups:
// - Snapshots: the DEVMODE part and data block 3 come back with restore
//   and stay changed without it.
// - Model: margin status, margin resets, the paper of a status record,
//   user macro 160.
// - LoadShare: options the description does not have are never marked;
//   marks are process-wide and stay.
// - Devmode: a custom size of the input survives the settings state,
//   dmCollate follows the sort function.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "exclude/api/api_settings.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "support/sample_printer.h"

namespace {

using ApiSettings = sampleprinter::SampleContextTest;

TEST_F(ApiSettings, SnapshotsRestoreOrKeep) {
  // Each pass runs once with restore set and once without: copies is 2 when the snapshot is taken
  // and 5 afterwards, so restore brings 2 back while 0 keeps 5.
  for (int restore : {1, 0}) {
    SCOPED_TRACE(restore);
    SetItemValue(context_, kItemCopies, 2);
    BYTE* devmode = SnapshotDevmode(context_);
    ASSERT_NE(devmode, nullptr);
    SetItemValue(context_, kItemCopies, 5);
    RestoreDevmodeSnapshot(context_, devmode, restore);
    EXPECT_EQ(GetItemValue(context_, kItemCopies), restore ? 2u : 5u);

    BYTE* block3 = SnapshotBlock3(context_);
    ASSERT_NE(block3, nullptr);
    // The last byte of block 3 is flipped with XOR 0xFF after the snapshot, and afterwards it is
    // set back, so the second pass starts from the same block.
    BYTE* last = GetDataBlock3(context_) + GetDataBlock3Size() - 1;
    BYTE saved = *last;
    *last = static_cast<BYTE>(saved ^ 0xFF);
    RestoreBlock3Snapshot(context_, block3, restore);
    EXPECT_EQ(*last, restore ? saved : static_cast<BYTE>(saved ^ 0xFF));
    *last = saved;
  }
  // A null snapshot with the restore flag must be taken without effect, and snapshotting a null
  // context gives null.
  RestoreDevmodeSnapshot(context_, nullptr, 1);
  EXPECT_EQ(SnapshotDevmode(nullptr), nullptr);
}

TEST_F(ApiSettings, ModelRoutines) {
  struct MarginCase {
    uint32_t status;
    int margin;
    int active;
  };
  // Statuses 14 and 15 are active only while the margin function is on, and 16 is never active,
  // even with the function on.
  for (const MarginCase& c : {MarginCase{14, 1, 1}, MarginCase{15, 1, 1}, MarginCase{15, 0, 0},
                              MarginCase{16, 1, 0}}) {
    SetItemValue(context_, kItemFuncSelectMargin, static_cast<ULONG_PTR>(c.margin));
    EXPECT_EQ(IsMarginStatusActive(context_, c.status), c.active) << c.status;
  }

  const uint16_t cleared[] = {kItemMarginOdd, kItemMarginEven, kItemFuncSelectCrops, kItemCreepMarginOutside};
  for (uint16_t item : cleared) SetItemValue(context_, item, 1);
  SetItemValue(context_, kItemFuncSelectMargin, 1);
  // While the margin function is 1 the four items keep their 1; once it is 0, the reset clears
  // each of them.
  ResetMarginsIfNoMarginFunction(context_);
  for (uint16_t item : cleared) EXPECT_EQ(GetItemValue(context_, item), 1u) << item;
  SetItemValue(context_, kItemFuncSelectMargin, 0);
  ResetMarginsIfNoMarginFunction(context_);
  for (uint16_t item : cleared) EXPECT_EQ(GetItemValue(context_, item), 0u) << item;

  BYTE record[16] = {};
  // At offset 4 is paper size 256; offsets 8 and 12 hold 0x10000 + 1500 and 0x20000 + 2500, and
  // only the low parts, 1500 and 2500, reach width and length; DM_PAPERSIZE is replaced by the two
  // custom-size bits while DM_COPIES stays.
  StoreU32(record, 4, 256);
  StoreU32(record, 8, 0x10000 + 1500);
  StoreU32(record, 12, 0x20000 + 2500);
  SetItemValue(context_, kItemFields, DM_PAPERSIZE | DM_COPIES);
  SetSourcePaperFromRecord(context_, record);
  EXPECT_EQ(GetItemValue(context_, kItemPaperSize), 256u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperWidth), 1500u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperLength), 2500u);
  EXPECT_EQ(GetItemValue(context_, kItemFields), DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES);

  struct MacroCase {
    int use;
    int macro;
    int answer;
  };
  // Gives 1 only when the user macro is switched on and the macro number is 160.
  for (const MacroCase& c : {MacroCase{1, 160, 1}, MacroCase{0, 160, 0}, MacroCase{1, 161, 0}}) {
    SetItemValue(context_, kItemUseUserMacro, static_cast<ULONG_PTR>(c.use));
    SetItemValue(context_, kItemUserPrintMacro, static_cast<ULONG_PTR>(c.macro));
    EXPECT_EQ(IsUserMacro160(context_), c.answer);
  }
}

TEST_F(ApiSettings, LoadShareOptionsWithoutNodeAreNotMarked) {
  // After a reset and marking, no row is available for the sample, because it lacks these options;
  // row 5 is the last row, row 6 and index -1 give nothing.
  ResetLoadShareModes();
  MarkLoadShareModes(context_);
  for (int i = 0; i < kLoadShareRowCount; ++i) EXPECT_EQ(IsLoadShareRowAvailable(i), 0) << i;
  ASSERT_NE(GetLoadShareRow(5), nullptr);
  EXPECT_EQ(GetLoadShareRow(5)->storedValue, 18u);
  EXPECT_EQ(GetLoadShareRow(5)->optionCode, 2674);
  EXPECT_EQ(GetLoadShareRow(6), nullptr);
  EXPECT_EQ(IsLoadShareRowAvailable(-1), 0);
}

TEST_F(ApiSettings, CustomSizeSurvivesAndCollateFollowsSort) {
  std::vector<BYTE> input(GetDevmodeSize());
  std::memcpy(input.data(), context_->image, input.size());
  DEVMODEW dm;
  std::memcpy(&dm, input.data(), sizeof dm);
  // The input is the image's own DEVMODE turned into a 1500 by 2500 custom size, with DM_PAPERSIZE
  // cleared; validation must keep the size and keep DM_PAPERSIZE off.
  dm.dmFields = (dm.dmFields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~DM_PAPERSIZE;
  dm.dmPaperWidth = 1500;
  dm.dmPaperLength = 2500;
  std::memcpy(input.data(), &dm, sizeof dm);
  SetItemValue(context_, kItemSortOn, 1);
  ValidateApiDevmode(context_, reinterpret_cast<const DEVMODEW*>(input.data()));
  uint32_t fields = static_cast<uint32_t>(GetItemValue(context_, kItemFields));
  EXPECT_EQ(fields & (DM_PAPERLENGTH | DM_PAPERWIDTH), DM_PAPERLENGTH | DM_PAPERWIDTH);
  EXPECT_EQ(fields & DM_PAPERSIZE, 0u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperWidth), 1500u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperLength), 2500u);
  EXPECT_EQ(GetItemValue(context_, kItemCollate), GetItemValue(context_, kItemSortOn) != 0 ? 1u : 0u);

  // Adjustment mode is off only for the time of the apply.
  SetItemValue(context_, kItemSortOn, 0);
  // Adjustment mode is 1 before a validation with no input; collate follows sort being 0, and the
  // mode reads 1 again afterwards.
  SetItemValue(context_, kItemAdjustMode, 1);
  ValidateApiDevmode(context_, nullptr);
  EXPECT_EQ(GetItemValue(context_, kItemCollate), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemAdjustMode), 1u);
}

}  // namespace

// The compact settings block and the capability block, on the sample
// printer's context:
// - The static tables: 19 compact items ending in 0xFFFF, 35 finisher rows
//   and the end row; SetCompactItemValue answers an item's bit, and 0 with
//   nothing stored for an item outside the list.
// - Decoding, table of cases on a copy of the context's DEVMODE: a block
//   not marked present leaves the DEVMODE and the context byte-identical;
//   duplex, sort (dmCollate follows the sort switch also when the sort
//   byte is 0), scale codes and plain percentages, N-up code 2 in portrait
//   and landscape, finisher trays with and without a finisher; codes
//   outside the tables turn the switch on and write -1; the context's own
//   DEVMODE is given back.
// - Kind 2 replaces the incoming DEVMODE by the defaults.
// - A merge of a DEVMODE whose block is present, without DM_PROMPT,
//   applies the block and marks the merge flags with 0x40000000.
// - A failed allocation changes neither DEVMODE nor the context, and stores
//   no capability block.
// - The capability block: fixed bytes, the bits of the values offered
//   (read from the constraint value lists, the enabled trays and the
//   resolution pairs) against the test's own code tables, and a compact
//   block of zeros beside it.
#include "ui64/services/compact_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "context/library_ops.h"
#include "description/description_query.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/settings_image.h"
#include "rules/command_values.h"
#include "standin/core.h"
#include "support/interface_build_fixture.h"
#include "ui64/services/environment_checks.h"

namespace {

constexpr uint16_t kOutputTray = 53;
constexpr size_t kBlock = kZcomMemberOffset;
constexpr uint32_t kBlockPresent = 0x40000000;

class CompactSettings : public interfacebuild::InterfaceTest {
 protected:
  // A copy of the context's DEVMODE with a compact block of the given
  // bytes (index, value), marked present.
  std::vector<BYTE> WithBlock(std::initializer_list<std::pair<size_t, BYTE>> bytes, bool present = true) {
    std::vector<BYTE> devmode = OwnDevmode();
    for (size_t i = 0; i < kCompactBlockSize; ++i) devmode.at(kBlock + i) = 0;
    devmode[kBlock + 1] = present ? 1 : 0;
    for (const auto& [index, value] : bytes) devmode[kBlock + index] = value;
    return devmode;
  }
};

TEST_F(CompactSettings, TablesAndItemBits) {
  int count = 0;
  const uint16_t* items = GetCompactItemList(&count);
  ASSERT_EQ(count, 19);
  EXPECT_EQ(items[0], kItemBatchMerger);
  EXPECT_EQ(items[18], kItemExtPrintArea);
  EXPECT_EQ(items[19], 0xFFFF);
  const FinisherTrays* finishers = GetFinisherTable(&count);
  ASSERT_EQ(count, 35);
  EXPECT_EQ(finishers[0].item, 10049);
  EXPECT_EQ(finishers[34].item, 10103);
  EXPECT_EQ(finishers[35].item, 0xFFFF);
  for (int i = 0; i < count; ++i) EXPECT_NE(finishers[i].item, 10085) << "10085 is no finisher";
  EXPECT_EQ(SetCompactItemValue(context_, kItemDuplexOn, 1), 1u << 6);
  EXPECT_EQ(Get(kItemDuplexOn), 1u);
  ULONG_PTR copies = Get(kItemCollate);
  EXPECT_EQ(SetCompactItemValue(context_, kItemCollate, copies ^ 1), 0u);
  EXPECT_EQ(Get(kItemCollate), copies);
}

TEST_F(CompactSettings, BlockNotPresentChangesNothing) {
  std::vector<BYTE> devmode = WithBlock({{0, 0}, {2, 2}, {3, 2}, {5, 2}, {6, 3}, {7, 2}, {12, 3}, {13, 2}}, false);
  for (size_t i = 14; i < kCompactBlockSize; ++i) devmode[kBlock + i] = 0x5A;
  std::vector<BYTE> before = devmode;
  std::vector<BYTE> own = OwnDevmode();
  uint32_t flags = context_->work->applyFlags;
  EXPECT_EQ(ApplyCompactSettings(context_, devmode.data()), 1);
  EXPECT_EQ(devmode, before);
  EXPECT_EQ(OwnDevmode(), own);
  EXPECT_EQ(context_->work->applyFlags, flags);
}

struct DecodeCase {
  const char* name;
  std::vector<std::pair<size_t, BYTE>> bytes;
  short orientation;                               // dmOrientation of the incoming DEVMODE
  std::vector<std::pair<uint16_t, ULONG_PTR>> set;  // incoming items before
  std::vector<std::pair<uint16_t, ULONG_PTR>> expected;
};

TEST_F(CompactSettings, DecodesTheFields) {
  const std::vector<DecodeCase> cases = {
      {"duplex on, type 1", {{2, 2}}, DMORIENT_PORTRAIT, {{kItemDuplexOn, 0}},
       {{kItemDuplexOn, 1}, {kItemDuplexType, 1}, {kItemDuplex, DMDUP_HORIZONTAL}, {kItemBatchMerger, 0}}},
      {"duplex off keeps the type", {{2, 1}}, DMORIENT_PORTRAIT, {{kItemDuplexOn, 1}, {kItemDuplexType, 2}},
       {{kItemDuplexOn, 0}, {kItemDuplexType, 2}, {kItemDuplex, DMDUP_SIMPLEX}}},
      {"sort byte 0, sort on", {}, DMORIENT_PORTRAIT, {{kItemSortOn, 1}, {kItemCollate, 0}}, {{kItemCollate, 1}}},
      {"sort byte 0, sort off", {}, DMORIENT_PORTRAIT, {{kItemSortOn, 0}, {kItemCollate, 1}}, {{kItemCollate, 0}}},
      {"scale 0x4001", {{10, 0x01}, {11, 0x40}}, DMORIENT_PORTRAIT, {{kItemFuncSelectScale, 0}},
       {{kItemFuncSelectScale, 1}, {kItemScaleType, 1}, {kItemScaleH, 67}}},
      {"scale 0x4007", {{10, 0x07}, {11, 0x40}}, DMORIENT_PORTRAIT, {}, {{kItemScaleH, 115}}},
      {"scale 0x4008", {{10, 0x08}, {11, 0x40}}, DMORIENT_PORTRAIT, {}, {{kItemScaleH, 0x4008}}},
      {"scale 250", {{10, 250}}, DMORIENT_PORTRAIT, {}, {{kItemScaleH, 250}}},
      {"N-up 2 portrait", {{12, 2}}, DMORIENT_PORTRAIT, {}, {{kItemNupOn, 1}, {kItemNupPostKind, 1}, {kItemNupType, 1}}},
      {"N-up 2 landscape", {{12, 2}}, DMORIENT_LANDSCAPE, {}, {{kItemNupOn, 1}, {kItemNupType, 3}}},
      {"tray 5", {{6, 5}}, DMORIENT_PORTRAIT, {}, {{kOutputTray, 15}}},
      {"tray 14 without finisher", {{6, 14}}, DMORIENT_PORTRAIT, {{kOutputTray, 2}}, {{kOutputTray, 0}}},
      {"tray 15 without finisher", {{6, 15}}, DMORIENT_PORTRAIT, {{kOutputTray, 2}}, {{kOutputTray, 0}}},
      {"resolution 2", {{7, 2}}, DMORIENT_PORTRAIT, {}, {{kItemDstResolutionW, 600}}},
      {"paper 18", {{13, 18}}, DMORIENT_PORTRAIT, {}, {{kItemOutPaperSize, 269}}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> own = OwnDevmode();
    std::vector<BYTE> devmode = WithBlock(std::initializer_list<std::pair<size_t, BYTE>>());
    for (const auto& [index, value] : c.bytes) devmode[kBlock + index] = value;
    SetIn(devmode, kItemOrientation, static_cast<ULONG_PTR>(c.orientation));
    for (const auto& [id, value] : c.set) SetIn(devmode, id, value);
    SetIn(devmode, kItemBatchMerger, 1);
    context_->work->applyFlags = 0;
    ASSERT_EQ(ApplyCompactSettings(context_, devmode.data()), 1);
    EXPECT_EQ(context_->work->applyFlags, kBlockPresent);
    for (const auto& [id, value] : c.expected) EXPECT_EQ(GetIn(devmode, id), value) << "item " << id;
    EXPECT_EQ(OwnDevmode(), own) << "the context keeps its own DEVMODE";
  }
}

TEST_F(CompactSettings, FinisherTraysOfTheInstalledFinisher) {
  struct Case {
    BYTE code;
    ULONG_PTR tray;
  } cases[] = {{14, 32}, {15, 31}};
  Set(10058, 1);
  for (const Case& c : cases) {
    std::vector<BYTE> devmode = WithBlock({{6, c.code}});
    ASSERT_EQ(ApplyCompactSettings(context_, devmode.data()), 1);
    EXPECT_EQ(GetIn(devmode, kOutputTray), c.tray) << int(c.code);
  }
  // A finisher without a first tray gives -1 as an unsigned 16-bit code.
  Set(10058, 0);
  Set(10049, 1);
  std::vector<BYTE> devmode = WithBlock({{6, 15}});
  ASSERT_EQ(ApplyCompactSettings(context_, devmode.data()), 1);
  EXPECT_EQ(GetIn(devmode, kOutputTray) & 0xFFFF, 65535u);
}

TEST_F(CompactSettings, CodesOutsideTheTablesWriteMinusOne) {
  std::vector<BYTE> devmode = WithBlock({{2, 9}, {7, 4}, {12, 8}});
  SetIn(devmode, kItemDuplexOn, 0);
  SetIn(devmode, kItemNupOn, 0);
  ASSERT_EQ(ApplyCompactSettings(context_, devmode.data()), 1);
  EXPECT_EQ(GetIn(devmode, kItemDuplexOn), 1u);
  EXPECT_EQ(GetIn(devmode, kItemDuplexType) & 0xFF, 0xFFu);
  EXPECT_EQ(GetIn(devmode, kItemDstResolutionW) & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(GetIn(devmode, kItemNupOn), 1u);
}

TEST_F(CompactSettings, KindTwoGivesTheDefaults) {
  std::vector<BYTE> devmode = WithBlock({{0, 2}, {2, 2}});
  SetIn(devmode, kItemScaleH, 222);
  Set(kItemScaleH, 223);
  ASSERT_EQ(ApplyCompactSettings(context_, devmode.data()), 1);
  EXPECT_EQ(GetIn(devmode, kItemScaleH), static_cast<ULONG_PTR>(GetItemDefault(kItemScaleH, context_)));
  EXPECT_EQ(devmode, OwnDevmode());
}

TEST_F(CompactSettings, MergeOfAPresentBlockRebuildsTheDevmode) {
  Set(kItemDuplexOn, 0);
  std::vector<BYTE> devmode = WithBlock({{2, 2}});
  SetIn(devmode, kItemDuplexOn, 0);
  ASSERT_EQ(GetLibraryOps()->applySettingsState(context_, reinterpret_cast<const DEVMODEW*>(devmode.data()),
                                                0x2000000),
            1);
  EXPECT_EQ(Get(kItemDuplexOn), 1u);
  EXPECT_EQ(Get(kItemDuplexType), 1u);
  EXPECT_NE(context_->work->applyFlags & kBlockPresent, 0u);
}

TEST_F(CompactSettings, FailedAllocationsChangeNothing) {
  std::vector<BYTE> devmode = WithBlock({{2, 2}, {12, 2}});
  std::vector<BYTE> before = devmode;
  std::vector<BYTE> own = OwnDevmode();
  standin::FailAllocationAfter(0);
  EXPECT_EQ(ApplyCompactSettings(context_, devmode.data()), 0);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(devmode, before);
  EXPECT_EQ(OwnDevmode(), own);
  // Every allocation of the capability block in turn: no block stored
  // until all of them succeed.
  Set(10058, 1);
  std::fill(context_->image + kZcomCapsOffset, context_->image + kZcomCapsOffset + kCompactBlockSize, 0x77);
  int result = 0;
  for (int n = 0; n < 64 && result == 0; ++n) {
    standin::FailAllocationAfter(n);
    result = BuildCapabilityBlock(context_);
    standin::FailAllocationAfter(-1);
    if (result == 0) {
      EXPECT_EQ(context_->image[kZcomCapsOffset + 3], 0x77) << n;
    }
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(context_->image[kZcomCapsOffset + 3], 3);
}

// Value -> (byte, bit) of the capability block, as the layout gives it.
struct CapBit {
  uint32_t value;
  size_t byte;
  BYTE bit;
};

TEST_F(CompactSettings, CapabilityBlockOfTheOfferedValues) {
  // Some finisher and options installed so that the lists are not empty.
  Set(10058, 1);
  Set(10098, 1);
  Set(kItemDuplexOption, 1);
  std::memset(context_->image + kZcomMemberOffset, 0x77, kCompactBlockSize);
  ASSERT_EQ(BuildCapabilityBlock(context_), 1);
  const BYTE* caps = context_->image + kZcomCapsOffset;
  const BYTE* member = context_->image + kZcomMemberOffset;
  EXPECT_EQ(caps[0], 0);
  EXPECT_EQ(caps[1], 7);
  EXPECT_EQ(caps[3], 3);
  EXPECT_NE(caps[7] & 0x02, 0);
  EXPECT_EQ(caps[9], 0);
  EXPECT_EQ(caps[11], 1);
  EXPECT_EQ(caps[12], 0x3F);
  EXPECT_EQ(caps[16], 0);
  EXPECT_EQ(caps[17], 1);
  for (size_t i = 18; i < kCompactBlockSize; ++i) EXPECT_EQ(caps[i], 0) << i;
  for (size_t i = 0; i < kCompactBlockSize; ++i) EXPECT_EQ(member[i], 0) << i;

  // Expected bits from what the printer offers now.
  BYTE expected[kCompactBlockSize] = {};
  auto offered = [&](uint16_t command) {
    int found = 0;
    ListCommandValues(context_, command, 0, nullptr, &found);
    std::vector<uint32_t> values(static_cast<size_t>(found > 0 ? found : 0));
    if (found > 0) ListCommandValues(context_, command, found, values.data(), &found);
    return values;
  };
  auto mark = [&](const std::vector<CapBit>& table, uint32_t value) {
    for (const CapBit& b : table) {
      if (b.value == value) {
        expected[b.byte] |= b.bit;
        return true;
      }
    }
    return false;
  };
  const std::vector<CapBit> sort = {{1, 2, 0x01}, {4, 2, 0x02}, {6, 2, 0x04}};
  const std::vector<CapBit> staple = {{34, 5, 0x01}, {33, 5, 0x02}, {18, 5, 0x04}, {17, 5, 0x08},
                                      {2, 5, 0x10},  {1, 5, 0x20},  {65, 5, 0x40}, {67, 5, 0x80},
                                      {66, 6, 0x01}, {50, 6, 0x02}, {49, 6, 0x04}};
  const std::vector<CapBit> paper = {{8, 13, 0x01},  {9, 13, 0x02},    {11, 13, 0x04},  {70, 13, 0x08},
                                     {12, 13, 0x10}, {13, 13, 0x20},   {88, 13, 0x40},  {1, 13, 0x80},
                                     {5, 14, 0x01},  {43, 14, 0x02},   {6, 14, 0x04},   {3, 14, 0x08},
                                     {267, 14, 0x10}, {268, 14, 0x20}, {66, 14, 0x40},  {269, 15, 0x02}};
  const std::vector<CapBit> trays = {{0, 7, 0x01},  {2, 7, 0x02},  {13, 7, 0x04}, {4, 7, 0x08},  {15, 7, 0x10},
                                     {16, 7, 0x20}, {17, 7, 0x40}, {18, 7, 0x80}, {19, 8, 0x01}, {20, 8, 0x02},
                                     {21, 8, 0x04}, {22, 8, 0x08}, {23, 8, 0x10}, {14, 8, 0x80}};
  const std::vector<CapBit> punch = {{1, 4, 0x01}, {2, 4, 0x02}, {3, 4, 0x04}};
  // A tray without its own bit: some finisher's second tray, else a first.
  auto markFinisherTray = [&](uint16_t tray) {
    int count = 0;
    const FinisherTrays* rows = GetFinisherTable(&count);
    bool second = false;
    bool first = false;
    for (int i = 0; i < count; ++i) {
      second = second || rows[i].secondTray == tray;
      first = first || rows[i].firstTray == tray;
    }
    if (second) expected[8] |= 0x20;
    else if (first) expected[8] |= 0x40;
  };
  const std::vector<CapBit> resolutions = {{400, 10, 0x01}, {600, 10, 0x02}, {1200, 10, 0x04}};
  for (uint32_t v : offered(kItemSortType)) mark(sort, v);
  for (uint32_t v : offered(kItemStapleType)) mark(staple, v);
  for (uint32_t v : offered(kItemPunchType)) mark(punch, v);
  for (uint32_t v : offered(kItemOutPaperSize)) mark(paper, v);
  int32_t trayCount = CollectEnabledOutputTrays(context_, nullptr);
  std::vector<uint16_t> enabled(static_cast<size_t>(trayCount > 0 ? trayCount : 0));
  if (trayCount > 0) CollectEnabledOutputTrays(context_, enabled.data());
  for (uint16_t t : enabled) {
    if (!mark(trays, t)) markFinisherTray(t);
  }
  expected[7] |= 0x02;
  int32_t pairCount = ListResolutionPairs(context_, nullptr);
  std::vector<int32_t> pairs(static_cast<size_t>(pairCount > 0 ? 2 * pairCount : 0));
  if (pairCount > 0) ListResolutionPairs(context_, pairs.data());
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] == pairs[i + 1]) mark(resolutions, static_cast<uint32_t>(pairs[i]));
  for (size_t byte : {2, 4, 5, 6, 7, 8, 10, 13, 14, 15}) EXPECT_EQ(caps[byte], expected[byte]) << "byte " << byte;
  EXPECT_NE(caps[2] | caps[5] | caps[13], 0) << "the sample printer offers sort, staple and paper values";
}

}  // namespace

// Layout of the compiled description, read in its stored form (offsets):
// - Direct slots: ids 1, 717, 718, 1586, 10001 and 10442 at their formula
//   offsets; an id of 1587-1600 only through the item list; a plain node
//   takes its slot over a variant or "Identity" node of the same id, and an
//   id with only an "Identity" node gets it.
// - Without rule statements the rule-group field is 0 and the item section
//   starts at 16,360; the size field equals the block and the measures.
// - Item list order (variants and "Identity" nodes first, in reverse file
//   order) and the option lists they share.
// - Rule section: tagged links, groups at 72-byte steps, one "Item" list
//   shared by two groups.
// - Texts padded to 8 bytes; command groups in header order, a
//   "StringType" without its string; the font lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/description_fixture.h"
#include "description/description_writer.h"
#include "description/description_layout.h"

namespace {

using descfixture::StoredBlock;

uint64_t Link(const std::vector<uint8_t>& b, uint64_t record, size_t field) { return LoadU64(b.data(), record + field); }
uint16_t U16(const std::vector<uint8_t>& b, uint64_t record, size_t field) { return LoadU16(b.data(), record + field); }
std::string TextAt(const std::vector<uint8_t>& b, uint64_t offset) {
  return offset ? std::string(reinterpret_cast<const char*>(b.data() + offset)) : "(null)";
}

// The stored item list as offsets.
std::vector<uint64_t> ItemList(const std::vector<uint8_t>& b) {
  std::vector<uint64_t> nodes;
  for (uint64_t n = Link(b, 0, kHdrItemList); n != 0; n = Link(b, n, kNodeNext)) nodes.push_back(n);
  return nodes;
}

uint64_t NodeOfKey(const std::vector<uint8_t>& b, uint16_t nameKey, uint16_t linkedKey = 0) {
  for (uint64_t n : ItemList(b)) {
    if (U16(b, n, kNodeNameKey) == nameKey && U16(b, n, kNodeLinkedKey) == linkedKey) return n;
  }
  return 0;
}

TEST(DescriptionImage, DirectSlotsAndTheStartOfTheItemSection) {
  std::vector<uint8_t> b = StoredBlock(
      "*FileVersion: 7.89\n"
      "*OpenUI *XPD_First: PickOne\n*CloseUI\n"
      "*OpenUI *XPD_LastLow: PickOne\n*CloseUI\n"
      "*OpenUI *XPD_FirstMid: PickOne\n*CloseUI\n"
      "*OpenUI *XPD_LastMid: PickOne\n*CloseUI\n"
      "*OpenUI *XPD_FirstHigh: PickOne\n*CloseUI\n"
      "*OpenUI *XPD_LastHigh: PickOne\n*CloseUI\n"
      "*OpenUI *XPD_NoSlot: PickOne\n*CloseUI\n");
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(LoadU32(b.data(), kHdrTotalSize), b.size());
  EXPECT_EQ(Link(b, 0, kHdrRuleGroups), 0u);
  // The last plain node of the file is written first, at the end of the
  // header; nothing else is in the block.
  EXPECT_EQ(NodeOfKey(b, 307), kDescHeaderSize);
  EXPECT_EQ(b.size(), kDescHeaderSize + 7 * kItemNodeSize);

  struct SlotCase {
    uint16_t id;
    size_t slot;
  };
  for (SlotCase c : {SlotCase{1, 48}, SlotCase{717, 5776}, SlotCase{718, 9320}, SlotCase{1586, 16264},
                     SlotCase{10001, 5784}, SlotCase{10442, 9312}}) {
    uint64_t node = Link(b, 0, c.slot);
    ASSERT_NE(node, 0u) << c.id;
    EXPECT_EQ(U16(b, node, kNodeItemId), c.id);
  }
  uint64_t noSlot = NodeOfKey(b, 307);
  EXPECT_EQ(U16(b, noSlot, kNodeItemId), 1590);
  for (size_t field = kHdrFirstSlot; field < kHdrFirstSlot + 8 * kHdrSlotCount; field += 8)
    EXPECT_NE(Link(b, 0, field), noSlot) << field;
}

TEST(DescriptionImage, PlainNodesTakeTheirSlotsAndListOrder) {
  std::vector<uint8_t> b = StoredBlock(
      "*OpenUI *XPD_First: PickOne\n*XPD_First V_ONE: \"One\"\n*CloseUI\n"
      "*OpenUI *XPD_First 1: PickOne\n*CloseUI\n"
      "*OpenUI *XPD_Dup: PickOne\n*XPD_Dup V_TWO: \"Two\"\n*CloseUI\n"
      "*OpenUI *XPD_DupAlias: Identity *XPD_First\n*CloseUI\n"
      "*OpenUI *XPD_FirstHigh: Identity *XPD_First\n*CloseUI\n"
      "*OpenUI *XPD_Flag: Boolean\n*CloseUI\n");
  ASSERT_FALSE(b.empty());
  uint64_t first = NodeOfKey(b, 301);
  uint64_t variant = NodeOfKey(b, 301, 1);
  uint64_t dup = NodeOfKey(b, 308);
  uint64_t alias = NodeOfKey(b, 309, 301);
  uint64_t high = NodeOfKey(b, 305, 301);
  uint64_t flag = NodeOfKey(b, 313);
  EXPECT_EQ(ItemList(b), (std::vector<uint64_t>{high, alias, variant, first, dup, flag}));
  // Id 20 has a plain node and a later "Identity" node: the plain one wins.
  EXPECT_EQ(Link(b, 0, DescItemSlotOffset(20)), dup);
  EXPECT_EQ(Link(b, 0, DescItemSlotOffset(1)), first);
  EXPECT_EQ(Link(b, 0, DescItemSlotOffset(10001)), high);
  // Variants and "Identity" nodes name the list their source wrote.
  uint64_t options = Link(b, first, kNodeOptions);
  ASSERT_NE(options, 0u);
  EXPECT_EQ(TextAt(b, Link(b, options, kOptText)), "One");
  for (uint64_t shared : {variant, alias, high}) EXPECT_EQ(Link(b, shared, kNodeOptions), options) << shared;
  EXPECT_NE(Link(b, dup, kNodeOptions), options);
}

TEST(DescriptionImage, SizesAndRuleSection) {
  DescriptionCompileState* state = descfixture::CompileText(descfixture::kEveryRecord);
  ASSERT_NE(state, nullptr);
  size_t rules = MeasureRuleData(state);
  size_t items = MeasureOptionLists(state);
  size_t strings = MeasureStringsAndFontLists(state);
  EXPECT_EQ(MeasureDescription(state), kDescHeaderSize + rules + items + strings);
  std::vector<uint8_t> b = descfixture::StoredBlockOf(state);
  ASSERT_EQ(b.size(), kDescHeaderSize + rules + items + strings);
  EXPECT_EQ(LoadU32(b.data(), kHdrTotalSize), b.size());

  // Judge 1 is the first record of the rule section; the two groups close
  // it, 72 bytes apart.
  uint64_t group = Link(b, 0, kHdrRuleGroups);
  EXPECT_EQ(group + 2 * kConditionBlockSize, kDescHeaderSize + rules);
  EXPECT_EQ(Link(b, group, kCbNext), group + kConditionBlockSize);
  uint64_t second = group + kConditionBlockSize;
  EXPECT_EQ(Link(b, second, kCbNext), 0u);
  EXPECT_EQ(Link(b, group, kCbFirst), kDescHeaderSize * 16 + 1);
  EXPECT_EQ(LoadU16(b.data(), kDescHeaderSize), kOpPushItem);
  // Every rule link is tagged; both groups share the "Item" list.
  for (size_t field : {kCbFirst, kCbSecond, kCbOptions, kCbSwitches, kCbActions, kCbActions2, kCbThird})
    EXPECT_EQ(Link(b, group, field) & 0xF, 1u) << field;
  EXPECT_EQ(Link(b, second, kCbOptions), Link(b, group, kCbOptions));
  uint64_t condition = Link(b, group, kCbOptions) >> 4;
  EXPECT_EQ(Link(b, condition, kOcNext), (condition + kOptionConditionSize) * 16 + 1);
  EXPECT_EQ(Link(b, condition, kOcSecond), 0u);
  EXPECT_EQ(Link(b, condition, kOcThird), Link(b, group, kCbSecond));
  // Nodes name the first group of their key.
  EXPECT_EQ(Link(b, NodeOfKey(b, 301), kNodeRuleGroup), group);
  EXPECT_EQ(Link(b, NodeOfKey(b, 310), kNodeRuleGroup), second);
  EXPECT_EQ(Link(b, NodeOfKey(b, 313), kNodeRuleGroup), 0u);
}

TEST(DescriptionImage, TextsCommandGroupsAndFonts) {
  std::vector<uint8_t> b = StoredBlock(descfixture::kEveryRecord +
                                       std::string("*OpenUI *XPD_NoSlot: Boolean\n*XPD_NoSlot True: \"12345678\"\n"
                                                   "*XPD_NoSlot False: \"X\"\n*CloseUI\n"));
  ASSERT_FALSE(b.empty());
  // A text of n characters takes (n div 8 + 1) x 8 bytes, and a record's
  // texts come right before it.
  uint64_t record = Link(b, NodeOfKey(b, 307), kNodeOptions);
  uint64_t on = Link(b, record, kBoolTrueText);
  uint64_t off = Link(b, record, kBoolFalseText);
  EXPECT_EQ(off - on, 16u);
  EXPECT_EQ(record - off, 8u);
  EXPECT_EQ(TextAt(b, on), "12345678");

  // JobStart, JobEnd (none), DocReset, PageStart (none), PageEnd.
  std::vector<uint64_t> groups;
  for (int slot = 0; slot < kGroupSlotCount; ++slot) groups.push_back(Link(b, 0, kHdrCommandGroups + 8 * slot));
  EXPECT_NE(groups[0], 0u);
  EXPECT_EQ(groups[1], 0u);
  EXPECT_NE(groups[2], 0u);
  EXPECT_EQ(groups[3], 0u);
  EXPECT_NE(groups[4], 0u);
  EXPECT_EQ(Link(b, groups[2], kBlkCondition), 0u);
  uint64_t node = Link(b, groups[0], kBlkThen);
  ASSERT_EQ(Link(b, node, kCnKind), kCmdStringType);
  EXPECT_EQ(TextAt(b, Link(b, node, kCnStringText)), "@PJL JOB\r\n");
  EXPECT_EQ(Link(b, node, kCnStringLength), 11u);
  node = Link(b, node, kCnNext);
  ASSERT_EQ(Link(b, node, kCnKind), kCmdConditional);
  uint64_t inner = Link(b, node, kCnBlock);
  EXPECT_EQ(Link(b, inner, kBlkCondition) & 0xF, 1u);
  EXPECT_LT(inner, node);  // a conditional node's block is written right before it
  node = Link(b, node, kCnNext);
  ASSERT_EQ(Link(b, node, kCnKind), kCmdStringType);
  EXPECT_EQ(Link(b, node, kCnStringText), 0u);  // no CommandString 9
  EXPECT_EQ(Link(b, node, kCnStringLength), 0u);
  EXPECT_EQ(Link(b, node, kCnNext), 0u);

  ASSERT_EQ(LoadU32(b.data(), kHdrDeviceFontCount), 2u);
  EXPECT_EQ(LoadU32(b.data(), kHdrFontCartridgeCount), 1u);
  uint64_t fonts = Link(b, 0, kHdrDeviceFonts);
  uint64_t univers = Link(b, fonts, 8);
  EXPECT_EQ(LoadI32(b.data(), univers + kFontId), 52);
  EXPECT_EQ(TextAt(b, Link(b, univers, kFontName)), "Univers");
  std::u16string dll;
  for (uint64_t at = Link(b, 0, kHdrUiResDllName); LoadU16(b.data(), at) != 0; at += 2)
    dll += static_cast<char16_t>(LoadU16(b.data(), at));
  EXPECT_EQ(dll, u"ZTAEC1US.DLL");
}

}  // namespace

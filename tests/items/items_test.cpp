// Setting items on a context's settings image:
// - FindItem: the four ends of the two id ranges, and the ids that name
//   nothing (0, 1601-10000, 10443) give null.
// - Typed access: values land byte-exact little-endian at the item's place;
//   signed types sign-extend to 32 bits; a bit item changes only its bit.
// - Write side effects: write state, modified flag, the 89 -> 90 mirror
//   under zoom, notification bits; the saved-copy write has none.
// - Option maps: both directions, second lists under landscape, values
//   without an option.
// - Texts: ANSI fields store up to their size without a terminator and
//   read back one less; wide fields keep a terminator and never reach the
//   next field; short texts are not read past their end.
// - Offsets from the image: a block start that reaches outside the image
//   makes its items read 0 and ignore writes.
// - Change word arithmetic and clearing into the snapshot words.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/context.h"
#include "items/items.h"
#include "support/sample_printer.h"
#include "items/settings_image.h"
#include "standin/world.h"

namespace {

class ItemsTest : public sampleprinter::SampleContextTest {
 protected:
  void SetUp() override {
    SampleContextTest::SetUp();
    if (HasFatalFailure()) return;
    image_ = GetSettingsImage(context_);
    ASSERT_NE(image_, nullptr);
    // Building the default image wrote every item: start from clean marks.
    context_->work->modified = 0;
    for (uint16_t i = 0; i < context_->items->count; ++i) context_->items->rows[i].stateGroup &= ~kStateWriteMask;
  }

  uint32_t WriteState(uint16_t id) { return FindItem(context_, id)->stateGroup & kStateWriteMask; }
  std::vector<BYTE> Snapshot() { return std::vector<BYTE>(image_, image_ + GetSettingsImageSize()); }

  BYTE* image_ = nullptr;
};


TEST_F(ItemsTest, FindItemCoversBothRangesAndNothingBetween) {
  const SettingItem* rows = context_->items->rows;
  EXPECT_EQ(FindItem(context_, 1), &rows[0]);
  EXPECT_EQ(FindItem(context_, 1600), &rows[1599]);
  EXPECT_EQ(FindItem(context_, 10001), &rows[1600]);
  EXPECT_EQ(FindItem(context_, 10442), &rows[2041]);
  for (uint16_t id : {0, 1601, 2042, 2043, 5000, 10000, 10443, 65535}) {
    EXPECT_EQ(FindItem(context_, id), nullptr) << id;
  }
  uint16_t paperKey = rows[7].nameKey;
  ASSERT_NE(paperKey, 0);
  EXPECT_EQ(FindItemByKey(context_, paperKey), &rows[7]);
  EXPECT_EQ(FindItemByKey(context_, 0), nullptr);
  EXPECT_EQ(std::u16string(GetItemKeyName(context_, 8)), u"dmPaperSize");
  EXPECT_EQ(GetItemKeyName(context_, 725), nullptr);
  EXPECT_EQ(GetItemKeyName(context_, 1601), nullptr);
}

struct ValueCase {
  const char* name;
  uint16_t id;
  ULONG_PTR write;
  ULONG_PTR read;
  size_t imageOffset;
  std::vector<BYTE> bytes;
};

TEST_F(ItemsTest, ValuesAreStoredLittleEndianAtTheirPlace) {
  const ValueCase cases[] = {
      {"s8 -1 sign-extends", 37, 0xFF, 0xFFFFFFFF, 370, {0xFF}},
      {"u8 255 stays", 35, 255, 255, 368, {0xFF}},
      {"s16 -2 sign-extends", 8, 0xFFFE, 0xFFFFFFFE, 78, {0xFE, 0xFF}},
      {"u16 in block 2", 10442, 0x1234, 0x1234, 1236 + 344, {0x34, 0x12}},
      {"i32 in block 2", 10289, 0x89ABCDEF, 0x89ABCDEF, 1236 + 320, {0xEF, 0xCD, 0xAB, 0x89}},
      {"u32 keeps 32 bits", 6, 0x100007F03, 0x7F03, 72, {0x03, 0x7F, 0x00, 0x00}},
      {"u8 in block 3", 960, 7, 7, 6500 + 1333, {7}},
  };
  for (const ValueCase& c : cases) {
    SetItemValue(context_, c.id, c.write);
    EXPECT_EQ(GetItemValue(context_, c.id), c.read) << c.name;
    EXPECT_EQ(std::vector<BYTE>(image_ + c.imageOffset, image_ + c.imageOffset + c.bytes.size()), c.bytes)
        << c.name;
  }
}

TEST_F(ItemsTest, BitItemsChangeOnlyTheirBit) {
  StoreU32(image_, 436, 0xA5A5A5A4);
  SetItemValue(context_, 55, 1);
  EXPECT_EQ(LoadU32(image_, 436), 0xA5A5A5A5u);
  SetItemValue(context_, 71, 7);  // bit 16: any non-zero value sets it
  EXPECT_EQ(LoadU32(image_, 436), 0xA5A4A5A5u | 0x10000u);
  SetItemValue(context_, 86, 0);  // bit 31
  EXPECT_EQ(LoadU32(image_, 436), 0x25A5A5A5u);
  EXPECT_EQ(GetItemValue(context_, 56), 0u);
  EXPECT_EQ(GetItemValue(context_, 58), 0u);
  EXPECT_EQ(GetItemValue(context_, 57), 1u);
  // 961 is bit 6 of item 960's byte.
  SetItemValue(context_, 960, 0x05);
  SetItemValue(context_, 961, 1);
  EXPECT_EQ(GetItemValue(context_, 960), 0x45u);
}

TEST_F(ItemsTest, WriteMarksTheRowAndMirrorsScaleUnderZoom) {
  EXPECT_EQ(context_->work->modified, 0u);
  SetItemValue(context_, 87, 1);
  SetItemValue(context_, 89, 150);
  EXPECT_EQ(GetItemValue(context_, 90), 150u);
  EXPECT_EQ(WriteState(89), 1u);
  EXPECT_EQ(WriteState(90), 1u);
  EXPECT_EQ(context_->work->modified, 1u);

  SetItemValue(context_, 87, 2);
  SetItemValue(context_, 89, 80);
  EXPECT_EQ(GetItemValue(context_, 90), 150u);
  EXPECT_EQ(GetItemValue(context_, 89), 80u);
}

TEST_F(ItemsTest, WritePassesOnlyTheNotificationBitsOfItsRow) {
  FindItem(context_, 8)->notifyMask = 0xFFFFFFFFFFFFFFFFull;
  EXPECT_EQ(SetItemValue(context_, 8, 9), 0x11f0000u);
  EXPECT_EQ(GetChangeBits(context_), 0x11f0000u);
  EXPECT_EQ(SetItemValue(context_, 9, 1), 0u);  // mask 0: no change
  EXPECT_EQ(GetChangeBits(context_), 0x11f0000u);
}

TEST_F(ItemsTest, SavedCopyWriteHasNoSideEffects) {
  uint32_t changeBefore = AddChangeBits(context_, 0x40000);
  FindItem(context_, 8)->notifyMask = 0x10000;
  std::vector<BYTE> before = Snapshot();
  EXPECT_EQ(SetSavedItemValue(context_, 8, 0x0B0A), 1);
  EXPECT_EQ(GetSavedItemValue(context_, 8), 0x0B0Au);
  EXPECT_EQ(LoadU16(context_->work->savedCopy, 78), 0x0B0A);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(WriteState(8), 0u);
  EXPECT_EQ(context_->work->modified, 0u);
  EXPECT_EQ(GetChangeBits(context_), changeBefore);
}

TEST_F(ItemsTest, OptionMapsBothWays) {
  SetOptionById(context_, 7, 2027);
  EXPECT_EQ(GetItemValue(context_, 7), 2u);
  EXPECT_EQ(GetOptionById(context_, 7), 2027u);

  // Duplex type 1 is 6329 in portrait and 6343 in landscape.
  SetItemValue(context_, 94, 1);
  EXPECT_EQ(GetOptionById(context_, 94), 6343u);
  EXPECT_EQ(MapOptionToValue(context_, FindItem(context_, 94), 6343), 1u);
  // The upright code, as the lists hold it, names the same value on a
  // turned page (it was stored as a value of its own: 6330 as 186).
  SetOptionById(context_, 94, 6330);
  EXPECT_EQ(GetItemValue(context_, 94), 2u);
  EXPECT_EQ(GetOptionById(context_, 94), 6344u);
  SetItemValue(context_, 7, 1);
  EXPECT_EQ(GetOptionById(context_, 94), 6330u);
  EXPECT_EQ(MapOptionToValue(context_, FindItem(context_, 94), 6343), 1u);
  SetOptionById(context_, 92, 6252);
  EXPECT_EQ(GetItemValue(context_, 92), 2u);

  // A value whose only entry has no option, and one without an entry,
  // pass through; so does a code without an entry.
  SettingItem* scaleType = FindItem(context_, 87);
  EXPECT_EQ(MapValueToOption(context_, scaleType, 0), 0u);
  EXPECT_EQ(IsValueInOptionMap(context_, scaleType, 0), 0);
  EXPECT_EQ(IsValueInOptionMap(context_, scaleType, 2), 1);
  EXPECT_EQ(MapValueToOption(context_, scaleType, 9), 9u);
  SetOptionById(context_, 87, 61);
  EXPECT_EQ(GetItemValue(context_, 87), 2u);
  SetOptionById(context_, 87, 5000);
  EXPECT_EQ(GetItemValue(context_, 87), 5000u & 0xFF);
  // Items without a map: the option is the value.
  SetItemValue(context_, 8, 9);
  EXPECT_EQ(GetOptionById(context_, 8), 9u);
}

TEST_F(ItemsTest, AnsiTextFillsItsFieldWithoutTerminator) {
  SettingItem* row = FindItem(context_, 1496);  // 17-byte ANSI text
  BYTE* field = GetItemAddress(context_, row);
  const std::u16string forty(40, u'x');
  ASSERT_EQ(SetItemString(context_, row, forty.c_str()), field);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 17), std::string(17, 'x'));
  EXPECT_EQ(field[17], 0);  // the next byte of block 2 is untouched
  WCHAR read[17];
  ASSERT_EQ(GetItemString(context_, row, read), field);
  EXPECT_EQ(std::u16string(read), std::u16string(16, u'x'));
  EXPECT_EQ(WriteState(1496), 1u);

  SetItemString(context_, row, u"0123456789");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field)), "0123456789");
  for (int i = 10; i < 17; ++i) EXPECT_EQ(field[i], 0) << i;
}

TEST_F(ItemsTest, WideTextKeepsItsTerminatorAndItsNeighbours) {
  SettingItem* form = FindItem(context_, 20);  // dmFormName, 64 bytes at 102
  StoreU16(image_, 166, 0xBEEF);               // dmLogPixels right behind it
  const std::u16string forty(40, u'f');
  SetItemString(context_, form, forty.c_str());
  EXPECT_EQ(LoadU16(image_, 166), 0xBEEF);
  WCHAR read[32];
  GetItemString(context_, form, read);
  EXPECT_EQ(std::u16string(read), std::u16string(31, u'f'));

  // A short text is read up to its terminator only (an exact-size heap
  // block lets the sanitizer build catch a longer read).
  auto shortText = std::make_unique<WCHAR[]>(4);
  std::memcpy(shortText.get(), u"A4x", 4 * sizeof(WCHAR));
  SetItemString(context_, form, shortText.get());
  GetItemString(context_, form, read);
  EXPECT_EQ(std::u16string(read), u"A4x");
  for (size_t b = 102 + 6; b < 166; ++b) EXPECT_EQ(image_[b], 0) << b;

  // Items that are no texts read "wrong" and take no text.
  GetItemString(context_, FindItem(context_, 8), read);
  EXPECT_EQ(std::u16string(read), u"wrong");
  EXPECT_EQ(SetItemString(context_, FindItem(context_, 8), u"9"), nullptr);
}

TEST_F(ItemsTest, BlockStartOutsideTheImageReachesNothing) {
  SetItemValue(context_, 744, 1);
  StoreU16(image_, kBlock3StartOffset, 0xFFFF);
  std::vector<BYTE> before = Snapshot();
  for (uint16_t id : {744, 960, 1146, 1495, 1587, 1600}) {
    EXPECT_EQ(GetItemValue(context_, id), 0u) << id;
    EXPECT_EQ(GetItemAddress(context_, FindItem(context_, id)), nullptr) << id;
    SetItemValue(context_, id, 0x5A);
    EXPECT_EQ(SetItemString(context_, FindItem(context_, id), u"text"), nullptr) << id;
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(GetDataBlock3(context_), nullptr);
  // Block 3 starting two bytes late would end past the image: refused too.
  StoreU16(image_, kBlock3StartOffset, 6502);
  EXPECT_EQ(GetItemAddress(context_, FindItem(context_, 744)), nullptr);
  // Block 2 is untouched by it.
  EXPECT_NE(GetItemAddress(context_, FindItem(context_, 10001)), nullptr);
}

TEST_F(ItemsTest, ChangeWordArithmetic) {
  AddChangeBits(context_, 0);
  EXPECT_EQ(AddChangeBits(context_, 0x20005), 0x20005u);
  EXPECT_EQ(AddChangeBits(context_, 0x10002), 0x30002u);
  EXPECT_EQ(AddChangeBits(context_, 0x100000), 0x130002u);
  EXPECT_EQ(AddChangeBits(context_, 0), 0u);

  AddChangeBits(context_, 0x10000001);
  for (uint32_t& word : context_->work->snapshotChangeWords) word = 0x10000001;
  ClearChangeBits(context_, 0x1);
  EXPECT_EQ(GetChangeBits(context_), 0x10000000u);
  EXPECT_EQ(context_->work->snapshotChangeWords[2], 0x10000001u);
  ClearChangeBits(context_, 0x10000000);
  EXPECT_EQ(GetChangeBits(context_), 0u);
  for (uint32_t word : context_->work->snapshotChangeWords) EXPECT_EQ(word, 0x1u);
}

}  // namespace

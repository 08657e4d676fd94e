// The font lists in printer data:
// - Table of stored states: a device-font count of 0 answers 0 with empty
//   items; a missing count writes the description's list and loads it; a
//   substitution table of 3 whose second device name is missing is dropped
//   whole; a full table loads.
// - The items hold handles: a copy of the image still reaches the lists,
//   and FreeSettingsFontLists frees them and clears the items.
// - Split and join of substitution pairs are inverse.
#include "files/font_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/library_memory.h"
#include "description/description_fonts.h"
#include "items/font_list_handles.h"
#include "items/settings_image.h"
#include "support/settings_files_fixture.h"

namespace {

using settingsfilesfixture::SettingsFilesTest;

std::vector<BYTE> Name64(const std::u16string& name) {
  std::vector<BYTE> bytes(64, 0);
  std::memcpy(bytes.data(), name.data(), name.size() * sizeof(char16_t));
  return bytes;
}

class FontListsTest : public SettingsFilesTest {};

TEST_F(FontListsTest, StoredCountsDecideWhatIsLoaded) {
  ClearPrinterData(printer_);
  PutData(printer_, u"DeviceFontNum", REG_BINARY, {0, 0});
  EXPECT_EQ(ReadDeviceFontList(printer_, context_), 0);
  EXPECT_EQ(Get(10006), 0u);
  EXPECT_EQ(Get(10007), 0u);

  // Missing: the description's list is written and loaded.
  ClearPrinterData(printer_);
  int32_t described = 0;
  FontRow* rows = ListDeviceFonts(context_, &described);
  int answer = ReadDeviceFontList(printer_, context_);
  if (rows != nullptr && described > 0) {
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Get(10006), static_cast<ULONG_PTR>(described));
    const void* block = GetFontListBlock(context_, static_cast<uint32_t>(Get(10007)));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, rows, described * sizeof(FontRow)), 0);
    EXPECT_EQ(Data(printer_, u"DeviceFont").second.size(), described * 68u);
  } else {
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Get(10006), 0u);
  }
  FreeMem(rows);

  // A substitution table with a missing device name is dropped whole.
  ClearPrinterData(printer_);
  PutData(printer_, u"FontTableNum", REG_BINARY, {3, 0});
  for (int n = 1; n <= 3; ++n) {
    std::u16string tt = u"TTFontTable" + std::u16string(1, u'0' + n);
    std::u16string dev = u"DevFontTable" + std::u16string(1, u'0' + n);
    PutData(printer_, tt.c_str(), REG_BINARY, Name64(u"Arial"));
    if (n != 2) PutData(printer_, dev.c_str(), REG_BINARY, Name64(u"Helvetica"));
  }
  EXPECT_EQ(ReadFontTableList(printer_, context_), 0);
  EXPECT_EQ(Get(10004), 0u);
  EXPECT_EQ(Get(10005), 0u);
  PutData(printer_, u"DevFontTable2", REG_BINARY, Name64(u"Times"));
  EXPECT_EQ(ReadFontTableList(printer_, context_), 1);
  EXPECT_EQ(Get(10004), 3u);
  const BYTE* table = static_cast<const BYTE*>(GetFontListBlock(context_, static_cast<uint32_t>(Get(10005))));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(table + 128 + 64)), u"Times");
}

TEST_F(FontListsTest, ListsSurviveAnImageCopyAndAreFreedAtRelease) {
  ClearPrinterData(printer_);
  PutData(printer_, u"FontTableNum", REG_BINARY, {1, 0});
  PutData(printer_, u"TTFontTable1", REG_BINARY, Name64(u"Arial"));
  PutData(printer_, u"DevFontTable1", REG_BINARY, Name64(u"Helvetica"));
  ASSERT_EQ(ReadFontTableList(printer_, context_), 1);
  std::vector<BYTE> copy(context_->image, context_->image + GetSettingsImageSize());
  std::memset(context_->image, 0, GetSettingsImageSize());
  std::memcpy(context_->image, copy.data(), copy.size());
  uint32_t handle = static_cast<uint32_t>(Get(10005));
  EXPECT_NE(GetFontListBlock(context_, handle), nullptr);
  EXPECT_EQ(FreeSettingsFontLists(context_), 1);
  EXPECT_EQ(Get(10005), 0u);
  EXPECT_EQ(GetFontListBlock(context_, handle), nullptr);
  // Nothing left: a second call changes nothing.
  EXPECT_EQ(FreeSettingsFontLists(context_), 1);
}

TEST_F(FontListsTest, WrittenTableReadsBack) {
  ClearPrinterData(printer_);
  std::vector<BYTE> pairs(2 * 128, 0);
  std::memcpy(pairs.data(), u"A", 4);
  std::memcpy(pairs.data() + 64, u"B", 4);
  std::memcpy(pairs.data() + 128, u"C", 4);
  std::memcpy(pairs.data() + 192, u"D", 4);
  ASSERT_EQ(WriteFontTablePairs(printer_, pairs.data(), 2, 0), 1);
  EXPECT_EQ(Data(printer_, u"LastFontTableNum").second, (std::vector<BYTE>{2, 0}));
  std::vector<BYTE> back(2 * 128, 0xEE);
  EXPECT_EQ(ReadFontTablePairs(printer_, back.data(), 2, 0), 0u);
  EXPECT_EQ(back, pairs);
  EXPECT_EQ(ReadFontTablePairs(printer_, nullptr, 2, 0), 8u);
}

}  // namespace

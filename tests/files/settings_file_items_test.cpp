// One item in a settings file:
// - Decimal values: blanks, sign, digits up to the first other character,
//   at most 15 characters, no hexadecimal.
// - Reading cuts to the item: signed and unsigned widths, a bit from any
//   non-zero number, ANSI and wide texts cut to their size, an absent key
//   leaves the item.
// - The resolution lock read from a file: the dots earlier builds stored
//   (600, 1200) become their resolution ids (3, 4); ids and 0 stand.
// - The filters keep passwords out of every file and name the items a
//   cache file carries.
#include "files/settings_file_items.h"

#include <gtest/gtest.h>

#include <string>

#include "system/ini_access.h"
#include "items/items.h"
#include "support/settings_files_fixture.h"

namespace {

using settingsfilesfixture::SettingsFilesTest;

TEST(ParseIniDecimal, ReadsLikeTheSystem) {
  struct Row {
    const char16_t* text;
    int32_t value;
  };
  const Row rows[] = {
      {u"42", 42},          {u"  -7", -7},         {u"+5x", 5},     {u"0x10", 0},
      {u"", 0},             {u"abc", 0},           {u"4294967295", -1},
      {u"123456789012345678", static_cast<int32_t>(123456789012345LL & 0xffffffff)},
  };
  for (const Row& row : rows) EXPECT_EQ(ParseIniDecimal(row.text), row.value) << std::u16string(row.text).size();
}

class SettingsFileItemsTest : public SettingsFilesTest {};

TEST_F(SettingsFileItemsTest, ReadingCutsValuesToTheItem) {
  const std::u16string path = u"C:\\kst\\items.kst";
  WriteText(path,
            "[S]\r\nxdmBrightness=-200\r\nxdmOutputTrayID=70000\r\nxdmFuncSelectNup=5\r\n"
            "xdmUserID=ABCDEFGHIJKL\r\ndmDeviceName=0123456789012345678901234567890123456789\r\n");
  struct Row {
    uint16_t id;
    ULONG_PTR value;
  };
  const Row rows[] = {{138, static_cast<uint32_t>(static_cast<int8_t>(-200))}, {53, 70000 & 0xffff}, {56, 1}};
  for (const Row& row : rows) {
    SettingItem* item = FindItem(context_, row.id);
    const WCHAR* keptSection = item->section;
    const WCHAR* keptKey = item->key;
    item->section = u"S";
    item->key = item->extra->keyName;
    EXPECT_EQ(ReadItemFromIni(context_, item, path.c_str(), nullptr, nullptr), 1) << row.id;
    item->section = keptSection;
    item->key = keptKey;
    EXPECT_EQ(Get(row.id), row.value) << row.id;
  }
  for (uint16_t id : {202, 1}) {
    SettingItem* item = FindItem(context_, id);
    item->section = u"S";
    item->key = item->extra->keyName;
    EXPECT_EQ(ReadItemFromIni(context_, item, path.c_str(), nullptr, nullptr), 1);
    item->section = nullptr;
    item->key = nullptr;
  }
  EXPECT_EQ(Text(202), u"ABCDEFGH");
  EXPECT_EQ(Text(1), u"0123456789012345678901234567890");
  // An absent key leaves the item and answers 0; a row without a key or a
  // path without a drive letter answers 1 and reads nothing.
  SettingItem* copies = FindItem(context_, 12);
  Set(12, 3);
  copies->section = u"S";
  copies->key = u"dmCopies";
  EXPECT_EQ(ReadItemFromIni(context_, copies, path.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(ReadItemFromIni(context_, copies, u"items.kst", nullptr, nullptr), 1);
  copies->key = nullptr;
  copies->section = nullptr;
  EXPECT_EQ(ReadItemFromIni(context_, copies, path.c_str(), nullptr, nullptr), 1);
  EXPECT_EQ(Get(12), 3u);
}

TEST_F(SettingsFileItemsTest, ResolutionLockInDotsReadsAsItsId) {
  const std::u16string path = u"C:\\kst\\lock.kst";
  struct Row {
    const char* text;
    ULONG_PTR id;
  };
  const Row rows[] = {{"600", 3}, {"1200", 4}, {"3", 3}, {"4", 4}, {"0", 0}};
  SettingItem* item = FindItem(context_, 10442);
  ASSERT_NE(item, nullptr);
  const WCHAR* keptSection = item->section;
  item->section = u"S";
  for (const Row& row : rows) {
    WriteText(path, std::string("[S]\r\nLockResolutionBoth=") + row.text + "\r\n");
    EXPECT_EQ(ReadItemFromIni(context_, item, path.c_str(), nullptr, nullptr), 1) << row.text;
    EXPECT_EQ(Get(10442), row.id) << row.text;
  }
  item->section = keptSection;
}

TEST_F(SettingsFileItemsTest, FiltersKeepPasswordsOutAndNameTheCacheItems) {
  for (uint16_t id : {207, 208, 608, 609, 610, 681, 682, 683, 1146, 1147}) {
    EXPECT_FALSE(IsNotPasswordItem(FindItem(context_, id))) << id;
  }
  EXPECT_TRUE(IsNotPasswordItem(FindItem(context_, 12)));
  EXPECT_FALSE(IsNotPasswordItem(nullptr));
  EXPECT_TRUE(IsCacheFileItem(context_, FindItem(context_, 10012)));
  EXPECT_FALSE(IsCacheFileItem(context_, FindItem(context_, 10354)));
  EXPECT_FALSE(IsCacheFileItem(context_, FindItem(context_, 12)));
  EXPECT_TRUE(IsLockRangeId(10386));
  EXPECT_TRUE(IsLockRangeId(10433));
  EXPECT_FALSE(IsLockRangeId(10434));
}

}  // namespace

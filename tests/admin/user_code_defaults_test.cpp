// User-code defaults of ZT00C170.ini: a missing file is created with the
// printer's empty entry, a printer without an entry starts from the code
// used last, an existing entry is read as it stands, and a long code keeps
// the item's terminator (eight characters).
#include "admin/user_code_defaults.h"

#include <gtest/gtest.h>

#include "items/item_ids.h"
#include "items/items.h"
#include "support/presets_fixture.h"

namespace {

constexpr char16_t kSection[] = u"Sample Printer";
constexpr char16_t kLastUsed[] = u"ZANTO UserCode";

class UserCodeDefaultsTest : public presetsfixture::PresetsTest {
 protected:
  void SetUp() override {
    PresetsTest::SetUp();
    file_ = WorkFolder() + u"ZT00C170.ini";
    Remove(file_);
    SetItemValue(context_, kItemLogCodeUse, 1);
    SetItemValue(context_, kItemUserCodeFIX, 1);
  }
  std::u16string file_;
};

TEST_F(UserCodeDefaultsTest, Table) {
  struct Row {
    const char* name;
    const char* content;  // null: no file
    uint32_t use;
    const char* code;
    uint32_t fixed;
    const char16_t* codeKeyAfter;
    const char16_t* lastUsedAfter;
  };
  const Row rows[] = {
      {"no file", nullptr, 0, "", 0, u"", u""},
      {"last-used code only", "[ZANTO UserCode]\r\nMRUUserCode=ABC123\r\n", 0, "ABC123", 0, u"ABC123", u"ABC123"},
      {"an existing entry",
       "[Sample Printer]\r\nUserCode=1\r\nUserCodeString=XYZ\r\nUserCodeFIX=1\r\n[ZANTO UserCode]\r\nMRUUserCode=ABC\r\n",
       1, "XYZ", 1, u"XYZ", u"ABC"},
      {"a code of twelve characters", "[Sample Printer]\r\nUserCode=1\r\nUserCodeString=123456789012\r\n", 1,
       "12345678", 0, u"123456789012", u"<absent>"},
  };
  for (const Row& row : rows) {
    Remove(file_);
    if (row.content != nullptr) WriteBytes(file_, row.content);
    std::string before = ReadBytes(file_);
    EXPECT_EQ(LoadUserCodeDefaults(context_), 1) << row.name;
    EXPECT_EQ(GetItemValue(context_, kItemLogCodeUse), row.use) << row.name;
    EXPECT_EQ(ItemText(kItemLogCode), row.code) << row.name;
    EXPECT_EQ(ItemText(kItemDllLogCode), row.code) << row.name;
    EXPECT_EQ(GetItemValue(context_, kItemUserCodeFIX), row.fixed) << row.name;
    EXPECT_EQ(ReadKey(file_, kSection, u"UserCodeString"), row.codeKeyAfter) << row.name;
    EXPECT_EQ(ReadKey(file_, kLastUsed, u"MRUUserCode"), row.lastUsedAfter) << row.name;
    EXPECT_EQ(ReadKey(file_, kSection, u"UserCode"), row.use == 1 ? u"1" : u"0") << row.name;
    // An existing entry is only read.
    if (row.use == 1) {
      EXPECT_EQ(ReadBytes(file_), before) << row.name;
    }
  }
}

}  // namespace

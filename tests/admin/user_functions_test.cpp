// The user functions and the driver settings switch:
// - "SectionName" picks the section by kind, in any letter case (User,
//   Driver, printer); any other word or an empty one makes every function
//   item 0.
// - Only functions the model has take a value: functions 0 and 3 only
//   fill items 1201 and 1204, whatever the file says for the others.
// - "Enabled" of the current user's key (any type, 4 bytes) gives 2 for 1,
//   1 for 0 and 0 for anything else or when it is missing; it overrides
//   "Function2".
#include "admin/user_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "system/file_paths.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "standin/security.h"
#include "support/presets_fixture.h"
#include "win/registry.h"

namespace {

constexpr char16_t kUserInfoFile[] = u"C:\\UserInfo\\users.ini";
constexpr char16_t kSwitchKey[] = u"SOFTWARE\\ZANTO\\DRIVER\\SETTINGS";

class UserFunctionsTest : public presetsfixture::PresetsTest {
 protected:
  void SetUp() override {
    PresetsTest::SetUp();
    standin::SetCurrentUser("alice", true);
    WCHAR ini[MAX_PATH] = {};
    ASSERT_TRUE(BuildDriverFolderPath(ini, MAX_PATH, u"ZTAEE172.ini", context_->printer));
    CreateDirectoryW(u"C:\\UserInfo", nullptr);
    WriteKey(ini, u"Sample Printer", u"UserInfomationFile", kUserInfoFile);
    // Each section gives function n the value 100 * kind + n.
    const std::u16string sections[] = {u"alice", u"ZANTO Aurel C3140 TPLX", u"Sample Printer"};
    for (int kind = 0; kind < 3; ++kind) {
      for (int n = 1; n <= 16; ++n) {
        WriteKey(kUserInfoFile, sections[kind], u"Function" + Digits(n), Digits(100 * (kind + 1) + n));
      }
    }
    for (uint32_t bit = 0; bit < 16; ++bit) OverrideModelFunction(bit, 1);
  }
  void TearDown() override {
    for (uint32_t bit = 0; bit < 16; ++bit) OverrideModelFunction(bit, -1);
    RegDeleteKeyW(HKEY_CURRENT_USER, kSwitchKey);
    PresetsTest::TearDown();
  }
  static std::u16string Digits(int n) {
    std::u16string text;
    for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
    return text;
  }
  uint32_t Function(int i) const { return static_cast<uint32_t>(GetItemValue(context_, kItemSpecial1 + i)); }
  void SetSwitch(const void* bytes, DWORD size, DWORD type) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kSwitchKey, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Enabled", 0, type, static_cast<const BYTE*>(bytes), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

TEST_F(UserFunctionsTest, SectionNameChoosesTheSection) {
  struct Row {
    const char16_t* sectionName;
    uint32_t first;  // item 1201; 0 when nothing is read
  };
  const Row rows[] = {
      {u"User", 101}, {u"Driver", 201}, {u"printer", 301}, {u"Other", 0}, {u"", 0},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < 16; ++i) SetItemValue(context_, kItemSpecial1 + i, 9999);
    WriteKey(kUserInfoFile, u"Common", u"SectionName", row.sectionName);
    ReadUserInfoFile(context_);
    EXPECT_EQ(Function(0), row.first) << row.first;
    EXPECT_EQ(Function(15), row.first == 0 ? 0 : row.first + 15);
  }
}

TEST_F(UserFunctionsTest, OnlyTheModelsFunctionsTakeAValue) {
  for (uint32_t bit = 0; bit < 16; ++bit) OverrideModelFunction(bit, bit == 0 || bit == 3 ? 1 : 0);
  WriteKey(kUserInfoFile, u"Common", u"SectionName", u"User");
  for (int i = 0; i < 16; ++i) SetItemValue(context_, kItemSpecial1 + i, 9999);
  ReadUserInfoFile(context_);
  for (int i = 0; i < 16; ++i) {
    uint32_t expected = i == 0 ? 101 : i == 3 ? 104 : 0;
    EXPECT_EQ(Function(i), expected) << i;
  }
}

TEST_F(UserFunctionsTest, EnabledOverridesTheFile) {
  WriteKey(kUserInfoFile, u"Common", u"SectionName", u"User");
  struct Row {
    const char* name;
    bool present;
    uint32_t enabled;
    DWORD type;
    uint32_t expected;
    int read;
  };
  const Row rows[] = {
      {"1", true, 1, REG_DWORD, 2, 1},
      {"0", true, 0, REG_DWORD, 1, 1},
      {"7", true, 7, REG_DWORD, 0, 1},
      {"1 as binary", true, 1, REG_BINARY, 2, 1},
      {"missing", false, 0, REG_DWORD, 0, 0},
  };
  for (const Row& row : rows) {
    RegDeleteKeyW(HKEY_CURRENT_USER, kSwitchKey);
    if (row.present) SetSwitch(&row.enabled, sizeof row.enabled, row.type);
    ReadUserInfoFile(context_);
    EXPECT_EQ(Function(1), 102u) << row.name;
    ApplyDriverSettingsSwitch(context_);
    EXPECT_EQ(Function(1), row.expected) << row.name;
    uint32_t value = 99;
    EXPECT_EQ(ReadDriverSettingsEnabled(&value), row.read) << row.name;
    EXPECT_EQ(value, row.expected) << row.name;
  }
}

}  // namespace

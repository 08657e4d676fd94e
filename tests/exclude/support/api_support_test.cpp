// Support routines of the TPLXDrv interface, through the test library.
// Groups:
// - Names: path and file-name tests on ANSI texts with double-byte
//   characters (a 0x5C trail byte is no backslash), overlay paths and
//   extensions.
// - Files: CheckFileCreatable leaves nothing behind, creates and removes a
//   missing folder one level deep, and never touches a file that exists
//   or appears between the test for it and the creation (stand-in hook).
// - Tables: the model's constant tables and the colour-adjustment mapping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exclude/support/api_support.h"
#include "standin/files.h"
#include "standin/world.h"
#include "win/kernel.h"

namespace {

struct PathCase {
  const char* text;
  int path;          // IsValidPathA
  int overlay;       // IsValidOverlayPath
};

TEST(ApiSupportNames, PathAndOverlayTests) {
  standin::TempWorld world;
  standin::SetProfileValue("acp", "932");
  // 0x95 0x5C is one double-byte character whose trail byte is a backslash.
  const PathCase cases[] = {
      {"C:\\d\\\x95\x5C.kpo", 1, 1},
      {"C:\\d\\X.KPO", 1, 1},
      {"x.kpo", 1, 0},
      {"C:\\d\\a|b.kpo", 0, 0},
      {"C:\\d\\x.kpx", 1, 0},
      {"C:\\d\\x", 1, 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidPathA(c.text), c.path);
    EXPECT_EQ(IsValidOverlayPath(c.text), c.overlay);
  }
  EXPECT_EQ(IsValidFileNameA("\x95\x5C"), 1);
  EXPECT_EQ(IsValidFileNameA("a\\b"), 0);
  EXPECT_EQ(IsValidPathChars(nullptr, 1), 0);
  EXPECT_EQ(IsValidPathChars("C:\\d", 1), 0);
  EXPECT_EQ(ContainsCharA("\x95\x5C", '\\'), 0);
  EXPECT_EQ(ContainsCharA("a\\b", '\\'), 1);
  EXPECT_EQ(IsAlphanumeric(""), 1);
  EXPECT_EQ(IsAlphanumeric("ab9"), 1);
  EXPECT_EQ(IsAlphanumeric("a-b"), 0);

  int length = -1;
  const char* bare = "x.kpo";
  EXPECT_EQ(FindFileExtensionA(bare, &length), bare);
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(FindFileExtensionA("C:\\d\\X.KPO", &length), "KPO");
  EXPECT_EQ(length, 3);
  EXPECT_STREQ(FindFileNamePartA("C:\\d\\X.KPO"), "X.KPO");
  EXPECT_STREQ(FindFileNamePartA("X.KPO"), "X.KPO");
}

class ApiSupportFiles : public ::testing::Test {
 protected:
  standin::TempWorld world_;
  std::string Host(const char16_t* path) { return standin::HostPathOf(path); }
};

TEST_F(ApiSupportFiles, MissingFolderIsMadeForTheTestAndRemoved) {
  std::filesystem::create_directories(Host(u"C:\\work"));
  char full[MAX_PATH] = {};
  EXPECT_EQ(CheckFileCreatable("C:\\work\\new\\f.kst", full), 1);
  EXPECT_STREQ(full, "C:\\work\\new\\f.kst");
  EXPECT_FALSE(std::filesystem::exists(Host(u"C:\\work\\new")));
  EXPECT_EQ(CheckFileCreatable("C:\\work\\f.kst", nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(Host(u"C:\\work\\f.kst")));
  EXPECT_EQ(CheckFileCreatable("C:\\work\\a\\b\\f.kst", nullptr), 0);
  EXPECT_EQ(CheckFileCreatable(nullptr, nullptr), 0);
}

TEST_F(ApiSupportFiles, AnExistingFileIsNeverTouched) {
  std::filesystem::create_directories(Host(u"C:\\work"));
  std::ofstream(Host(u"C:\\work\\kept.kst")) << "data";
  EXPECT_EQ(CheckFileCreatable("C:\\work\\kept.kst", nullptr), 1);
  std::ifstream in(Host(u"C:\\work\\kept.kst"));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "data");
}

// Makes the file that was just found missing appear, as another program
// would, with content of its own.
void MakeFileAppear(const std::u16string& path) {
  if (path.find(u"appears.kst") == std::u16string::npos) return;
  std::ofstream(standin::HostPathOf(path)) << "theirs";
}

TEST_F(ApiSupportFiles, AFileAppearingMeanwhileIsLeftIntact) {
  std::filesystem::create_directories(Host(u"C:\\work"));
  standin::SetMissingFileHook(MakeFileAppear);
  char full[MAX_PATH] = {};
  int answer = CheckFileCreatable("C:\\work\\appears.kst", full);
  standin::SetMissingFileHook(nullptr);
  EXPECT_EQ(answer, 1);
  EXPECT_STREQ(full, "C:\\work\\appears.kst");
  std::ifstream in(Host(u"C:\\work\\appears.kst"));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "theirs");
}

TEST(ApiSupportTables, ConstantTablesAndAdjustItems) {
  const StatusSwitchRow* row = nullptr;
  EXPECT_EQ(FindStatusSwitchItem(12, &row), 65);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->flags, 3);
  EXPECT_EQ(FindStatusSwitchItem(80, &row), 547);
  EXPECT_EQ(FindStatusSwitchItem(16, &row), 0);
  EXPECT_EQ(row, nullptr);
  int count = 0;
  EXPECT_EQ(GetWatermarkKinds(&count)[3], 128u);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(GetTraySlotSources(&count)[29], 286u);
  EXPECT_EQ(count, 32);
  ASSERT_NE(FindBasicColour(0x1206), nullptr);
  EXPECT_EQ(FindBasicColour(0x1206)->red, 255);
  EXPECT_EQ(FindBasicColour(7), nullptr);
  EXPECT_EQ(LookUpAdjustItem(nullptr, 138, 1), 992);
  EXPECT_EQ(LookUpAdjustItem(nullptr, 163, 2), 1105);
  EXPECT_EQ(LookUpAdjustItem(nullptr, 138, 3), 138);
  EXPECT_EQ(LookUpAdjustItem(nullptr, 200, 0), 200);
  EXPECT_EQ(IsBindingSideValue(3), 1);
  EXPECT_EQ(IsBindingSideValue(4), 0);
}

}  // namespace

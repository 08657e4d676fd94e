// Small engine services. Groups:
// - Local time: EngQueryLocalTime answers the world clock's local time,
//   the weekday counted from Sunday.
// - Resources: EngFindResource finds a module's resource by integer name
//   and type with its size, and answers null (size 0) when the module has
//   no such resource or no resources at all.
#include <gtest/gtest.h>

#include <string>

#include "standin/core.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "win/ddi.h"
#include "win/windows.h"

namespace {

TEST(EngineServices, LocalTimeOfTheWorldClock) {
  SYSTEMTIME frozen = {2024, 2, 4, 29, 23, 59, 58, 250};  // Thursday 29 February 2024
  standin::SetLocalTime(frozen);
  ENG_TIME_FIELDS t = {};
  EngQueryLocalTime(&t);
  standin::UseRealClock();
  EXPECT_EQ(t.usYear, 2024);
  EXPECT_EQ(t.usMonth, 2);
  EXPECT_EQ(t.usDay, 29);
  EXPECT_EQ(t.usHour, 23);
  EXPECT_EQ(t.usMinute, 59);
  EXPECT_EQ(t.usSecond, 58);
  EXPECT_EQ(t.usMilliseconds, 250);
  EXPECT_EQ(t.usWeekday, 4);
}

TEST(EngineServices, FindResourceOfAModule) {
  standin::TempWorld world;
  std::u16string path = u"C:\\Windows\\System32\\RESSAMPL.DLL";
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/RESSAMPL.DLL", path));
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);

  ULONG size = 99;
  const void* data = EngFindResource(module, 1, 258, &size);
  ASSERT_NE(data, nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(258));
  EXPECT_EQ(size, SizeofResource(module, found));
  EXPECT_EQ(data, LockResource(LoadResource(module, found)));

  size = 99;
  EXPECT_EQ(EngFindResource(module, 2, 258, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(EngFindResource(module, 1, 260, &size), nullptr);
  EXPECT_EQ(EngFindResource(nullptr, 1, 258, &size), nullptr);  // the host program has none
  FreeLibrary(module);
}

}  // namespace

// Building and releasing TPLXDrv handles of the sample printer. Groups:
// - QualityEntry: the file of entry 0 registered as entry 128 with the
//   character before its last dot made "y"; a value whose only dot comes
//   first, or without a dot, registers nothing.
// - Failures: enabling with each allocation failing in turn, an unknown
//   printer and names it cannot take leave nothing allocated and no
//   printer open.
// - Threads: two threads enabling, asking and releasing their own handles
//   at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "exclude/api/api_devmode.h"
#include "exclude/frame/api_enable.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "exclude/support/handle_tables.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/api_handle_fixture.h"

namespace {

using ApiEnable = apihandle::ApiHandleTest;

std::u16string ReadQualityKey(SettingsContext* context, int n, const char16_t* suffix) {
  WCHAR key[64] = {};
  FormatQualityKey(key, n);
  std::u16string name = std::u16string(key) + suffix;
  WCHAR value[261] = {};
  ReadIniString(GetPresetSectionName(context), name.c_str(), u"<none>", value, 261, GetSettingsFilePath(context));
  return value;
}

void WriteQualityKey(SettingsContext* context, int n, const char16_t* value) {
  WCHAR key[64] = {};
  FormatQualityKey(key, n);
  WriteIniString(GetPresetSectionName(context), key, value, GetSettingsFilePath(context));
}

TEST_F(ApiEnable, QualityEntry128) {
  struct Case {
    const char16_t* entry0;
    const char16_t* entry128;
  };
  // The settings file's folder is made at install, which this world skips.
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(GetSettingsFilePath(context_))).parent_path());
  const Case cases[] = {
      {u"abc.kst", u"aby.kst"},
      {u"C:\\q.d\\name.v1.kst", u"C:\\q.d\\name.vy.kst"},
      {u".kst", u"<none>"},
      {u"nodot", u"<none>"},
      {nullptr, u"<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    WriteQualityKey(context_, 0, c.entry0);
    WriteQualityKey(context_, kApiQualityEntry, nullptr);
    RegisterApiQualityEntry(context_);
    EXPECT_TRUE(ReadQualityKey(context_, kApiQualityEntry, u"") == c.entry128);
  }
  WriteQualityKey(context_, 0, nullptr);
}

TEST_F(ApiEnable, FailuresLeaveNothingBehind) {
  size_t allocations = standin::LiveAllocations();
  size_t printers = standin::OpenPrinterHandleCount();
  for (const char* name : {"No Such Printer", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(EnableApiHandle(name), 0u);
  }
  EXPECT_EQ(EnableApiHandle(std::string(262, 'P').c_str()), 0u);
  EXPECT_EQ(standin::LiveAllocations(), allocations);
  EXPECT_EQ(standin::OpenPrinterHandleCount(), printers);

  uint64_t start = standin::AllocationCount();
  uint32_t handle = EnableApiHandle(apihandle::kPrinter);
  ASSERT_NE(handle, 0u);
  ReleaseApiContext(UnregisterApiHandle(handle));
  int requests = static_cast<int>(standin::AllocationCount() - start);
  allocations = standin::LiveAllocations();
  int failed = 0;
  for (int n = 0; n <= requests; ++n) {
    standin::FailAllocationAfter(n);
    handle = EnableApiHandle(apihandle::kPrinter);
    standin::FailAllocationAfter(-1);
    if (handle != 0) {
      ReleaseApiContext(UnregisterApiHandle(handle));
    } else {
      ++failed;
    }
    ASSERT_EQ(standin::LiveAllocations(), allocations) << n;
    ASSERT_EQ(standin::OpenPrinterHandleCount(), printers) << n;
  }
  EXPECT_GT(failed, 0);
}

TEST_F(ApiEnable, TwoThreadsWithTheirOwnHandles) {
  auto work = [] {
    for (int round = 0; round < 3; ++round) {
      uint32_t handle = EnableApiHandle(apihandle::kPrinter);
      ASSERT_NE(handle, 0u);
      SettingsContext* context = FindApiContext(handle);
      InitClientVersion(1, kApiVersionMax);
      std::vector<uint8_t> bitmap(64);
      EXPECT_EQ(GetApiCaps(handle, context, 0, bitmap.data()), 64);
      std::vector<uint8_t> devmode(1236);
      EXPECT_EQ(GetApiDevmode(context, kApiDevmodeCurrent, devmode.data()), 1236);
      ReleaseApiContext(UnregisterApiHandle(handle));
    }
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
}

}  // namespace

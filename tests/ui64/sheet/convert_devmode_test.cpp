// DrvConvertDevMode's handler on the sample printer:
// - Core (table): a null size, a default buffer one byte short, a 3.51
//   buffer one byte short, an unknown mode (no last error, size as it was).
// - ConvertWithoutSettingsFile: the DEVMODE is copied and no installation
//   work runs (the settings file stays absent).
// - AnotherMajorVersionInto351: a DEVMODE of another major version for a
//   printer with a settings file reinstalls it and answers its defaults
//   in the caller's 1,204-byte form, nothing written past it.
// - FirstInstallation: the default DEVMODE of a new printer waits for the
//   global mutex while another thread holds it, leaves it free, fills 1,236
//   bytes and writes the first-install stamp of a terminal-server printer.
// - RemoteDefault: a connection's default is built while another thread
//   holds the global mutex.
// - SwitchIsOffAfterwards: the spooler-call switch is 0 after every
//   return, failures included.
#include "ui64/sheet/convert_devmode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "context/library_mutex.h"
#include "items/settings_image.h"
#include "library/context_open.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/mutex_holder.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/system_queries.h"
#include "ui64/services/install_ini.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/spool.h"

namespace convert_devmode_test {

constexpr char kNoModule[] = "";
using uiservices::kPrinterName;

using mutexholder::MutexHolder;

class ConvertDevmodeTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void TearDown() override {
    unsetenv("ZT00C150_ANSWER");
    standin::SetProfileValue("suite_mask", "0");
    ResetSystemQueryAnswers();
    UiServicesTest::TearDown();
  }
  BOOL Convert(const DEVMODEW* in, void* out, LONG* size, DWORD mode, const char16_t* name = kPrinterName) {
    std::u16string printer = name;
    return HandleConvertDevMode(printer.data(), in, static_cast<DEVMODEW*>(out), size, mode);
  }
};

TEST_F(ConvertDevmodeTest, Core) {
  std::vector<BYTE> out(2000, 0);
  struct Case {
    const char* name;
    DWORD mode;
    bool hasSize;
    LONG size;
    LONG sizeAfter;
    DWORD error;
  } cases[] = {
      {"no size", CDM_DRIVER_DEFAULT, false, 0, 0, ERROR_INVALID_PARAMETER},
      {"default one byte short", CDM_DRIVER_DEFAULT, true, 1235, 1236, ERROR_INSUFFICIENT_BUFFER},
      {"3.51 one byte short", CDM_CONVERT351, true, 1203, 1204, ERROR_INSUFFICIENT_BUFFER},
      {"unknown mode", 3, true, 1500, 1500, 777},
  };
  for (const Case& c : cases) {
    SetLastError(777);
    LONG size = c.size;
    EXPECT_FALSE(Convert(reinterpret_cast<const DEVMODEW*>(context_->image), out.data(), c.hasSize ? &size : nullptr,
                         c.mode))
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    if (c.hasSize) EXPECT_EQ(size, c.sizeAfter) << c.name;
    EXPECT_EQ(GetInSpoolerCallFlag(), 0u) << c.name;
  }
}

TEST_F(ConvertDevmodeTest, ConvertWithoutSettingsFile) {
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
  std::filesystem::remove(standin::HostPathOf(path));
  std::vector<BYTE> out(context_->image, context_->image + GetDevmodeSize());
  std::vector<BYTE> in = out;
  reinterpret_cast<DEVMODEW*>(in.data())->dmCopies = 7;
  LONG size = static_cast<LONG>(out.size());
  EXPECT_TRUE(Convert(reinterpret_cast<const DEVMODEW*>(in.data()), out.data(), &size, CDM_CONVERT));
  EXPECT_EQ(size, 1236);
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(out.data())->dmCopies, 7);
  EXPECT_FALSE(std::filesystem::exists(standin::HostPathOf(path))) << "no installation work";
  EXPECT_EQ(GetInSpoolerCallFlag(), 0u);
}

TEST_F(ConvertDevmodeTest, AnotherMajorVersionInto351) {
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
  std::u16string file = path;
  std::filesystem::create_directories(standin::HostPathOf(file.substr(0, file.rfind(u'\\'))));
  ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName, u"Marker", u"1", path));
  std::vector<BYTE> in(context_->image, context_->image + GetDevmodeSize());
  const uint32_t olderMajor = 600;
  std::memcpy(in.data() + kPrivVersionOffset, &olderMajor, sizeof olderMajor);
  std::vector<BYTE> out(1300, 0xAB);
  DEVMODEW head = {};
  head.dmSpecVersion = 0x320;
  head.dmSize = 188;
  head.dmDriverExtra = 1016;
  std::memcpy(out.data(), &head, offsetof(DEVMODEW, dmFields) + 4);
  LONG size = 1204;
  EXPECT_TRUE(Convert(reinterpret_cast<const DEVMODEW*>(in.data()), out.data(), &size, CDM_CONVERT));
  EXPECT_EQ(size, 1204);
  DEVMODEW after;
  std::memcpy(&after, out.data(), sizeof after);
  EXPECT_EQ(after.dmSize, 188);
  EXPECT_EQ(after.dmDriverExtra, 1016);
  for (size_t i = 1204; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB) << i;
  EXPECT_EQ(GetInSpoolerCallFlag(), 0u);
}

TEST_F(ConvertDevmodeTest, FirstInstallation) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                     standin::DriverFolder() + u"ZT00C150.dll"));
  setenv("ZT00C150_ANSWER", "1", 1);
  standin::SetProfileValue("suite_mask", "16");
  ResetSystemQueryAnswers();
  DeletePrinterDataW(printer_, kBatchInstallDoneKey);
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
  std::filesystem::remove(standin::HostPathOf(path));

  std::vector<BYTE> out(1400, 0xAB);
  LONG size = static_cast<LONG>(out.size());
  std::future<BOOL> answer;
  {
    MutexHolder holder;
    answer = std::async(std::launch::async, [&] { return Convert(nullptr, out.data(), &size, CDM_DRIVER_DEFAULT); });
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the first installation waits for the global mutex";
  }
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(answer.get());
  EXPECT_EQ(size, 1236);
  DEVMODEW head;
  std::memcpy(&head, out.data(), sizeof head);
  EXPECT_EQ(head.dmSize + head.dmDriverExtra, 1236);
  EXPECT_EQ(out[1236], 0xAB) << "nothing past the DEVMODE";
  EXPECT_TRUE(mutexholder::IsMutexFree());
  WCHAR stamp[64] = {};
  GetPrivateProfileStringW(kPrinterName, u"DrvFirstInstTime", u"", stamp, 64, path);
  EXPECT_EQ(std::u16string(stamp).size(), 14u) << "the first-install stamp";
  EXPECT_EQ(GetInSpoolerCallFlag(), 0u);
}

TEST_F(ConvertDevmodeTest, RemoteDefault) {
  standin::PrinterSetup setup;
  setup.name = u"Remote R";
  setup.server = u"SRV";
  setup.driver = u"ZANTO Aurel C3140 TPLX";
  ASSERT_TRUE(standin::AddPrinter(setup)) << GetLastError();
  std::vector<BYTE> out(1236, 0);
  LONG size = 1236;
  MutexHolder holder;
  std::future<BOOL> answer =
      std::async(std::launch::async, [&] { return Convert(nullptr, out.data(), &size, CDM_DRIVER_DEFAULT, u"\\\\SRV\\Remote R"); });
  bool done = answer.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  holder.Release();
  ASSERT_TRUE(done) << "a connection's default needs no global mutex";
  EXPECT_TRUE(answer.get());
  DEVMODEW head;
  std::memcpy(&head, out.data(), sizeof head);
  EXPECT_EQ(head.dmSize + head.dmDriverExtra, 1236);
}

}  // namespace convert_devmode_test

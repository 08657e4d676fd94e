// DrvConvertDevMode's handler on the sample printer:
// - Core (table): a null size, a default buffer one byte short, a 3.51
//   buffer one byte short, an unknown mode (no last error, size as it was).
// - ConvertWithoutSettingsFile: the DEVMODE is copied and no installation
//   work runs (the settings file stays absent).
// - AnotherMajorVersionInto351: a DEVMODE of another major version for a
//   printer with a settings file reinstalls it and answers its defaults
//   in the caller's 1,204-byte form, nothing written past it.
// - OlderMinorVersion: for a printer with a settings file, a DEVMODE of an
//   older minor version of this driver is answered in the driver's version,
//   nothing written past the caller's 1,236 bytes; a quality count far
//   past its limit in the settings file gives a list as long as the limit,
//   and a stamp count past the stamp sections (20 or 30000 for 7) makes up
//   no stamp.
// - InstallIniReinstalls (table): a printer section in the driver's or
//   the system's install ini makes the conversion reinstall the printer
//   (its printer-side data written anew, the reinstall stamp); without one
//   the printer is upgraded in place.
// - FirstInstallation: the default DEVMODE of a new printer waits for the
//   global mutex while another thread holds it, leaves it free, fills 1,236
//   bytes and writes the first-install stamp of a terminal-server printer.
// - ServedFirstInstallation (table): a printer of a full synchronisation
//   server takes the server's DEVMODE as its default; a type 17 server
//   serves none and the stamp goes to the working folder.
// - RemoteDefault: a connection's default is built while another thread
//   holds the global mutex.
// - SwitchIsOffAfterwards: the spooler-call switch is 0 after every
//   return, failures included.
#include "ui64/entry/convert_devmode.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "context/model_functions.h"
#include "devmode/settings_versions.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "library/context_open.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/mutex_holder.h"
#include "support/status_service_double.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/system_queries.h"
#include "ui64/services/driver_paths.h"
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
  // The sample printer on a terminal server (ZT00C150 answering 1).
  void UseTerminalServer() {
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                       standin::DriverFolder() + u"ZT00C150.dll"));
    setenv("ZT00C150_ANSWER", "1", 1);
    standin::SetProfileValue("suite_mask", "16");
    ResetSystemQueryAnswers();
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

TEST_F(ConvertDevmodeTest, OlderMinorVersion) {
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
  std::u16string file = path;
  std::filesystem::create_directories(standin::HostPathOf(file.substr(0, file.rfind(u'\\'))));
  ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName, u"Marker", u"1", path));
  const uint32_t current = GetDevmodePrivVersion(context_->image);
  std::vector<BYTE> in(context_->image, context_->image + GetDevmodeSize());
  const uint32_t older = current - 1;
  std::memcpy(in.data() + kPrivVersionOffset, &older, sizeof older);
  ASSERT_EQ(CompareDevmodeVersion(in.data()), kVersionOlderMinor);
  // The caller's buffer says its own form: this driver's 1,236 bytes.
  std::vector<BYTE> out(1300, 0xAB);
  std::memcpy(out.data(), context_->image, sizeof(DEVMODEW));
  LONG size = 1236;
  EXPECT_TRUE(Convert(reinterpret_cast<const DEVMODEW*>(in.data()), out.data(), &size, CDM_CONVERT));
  EXPECT_EQ(size, 1236);
  EXPECT_EQ(GetDevmodePrivVersion(out.data()), current) << "answered in the driver's version";
  EXPECT_EQ(out[1236], 0xAB) << "nothing past the DEVMODE";
  EXPECT_EQ(GetInSpoolerCallFlag(), 0u);
}

// A quality count far past its list's limit in the settings file (a
// folder every user may write): the older-minor conversion rewrites the
// list as long as its limit and no further. A stamp count past the stamp
// sections the file holds (20 for the 7 stored, then 30000) makes up no
// stamp: the 7 stay as they were and no section is written past them.
TEST_F(ConvertDevmodeTest, OlderMinorVersionStopsTheListsAtTheirLimits) {
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
  std::u16string file = path;
  ASSERT_EQ(file, std::u16string(GetSettingsFilePath(context_)));
  std::filesystem::create_directories(standin::HostPathOf(file.substr(0, file.rfind(u'\\'))));
  const std::u16string lang = GetStampSectionName(context_);
  const std::u16string kind = GetItemKeyName(context_, kItemWmKind);
  auto present = [&](const std::u16string& section, const std::u16string& key) {
    WCHAR text[8] = {};
    return GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 8, path) != 6;
  };
  for (const char16_t* count : {u"20", u"30000"}) {
    SCOPED_TRACE(std::string(count, count + std::char_traits<char16_t>::length(count)));
    WriteStampCount(context_, 0);
    for (int n = 0; n < 7; ++n) {
      SetItemValue(context_, kItemWmKind, static_cast<ULONG_PTR>(1 + n % 3));
      SaveStampEntry(context_, n);
    }
    ASSERT_TRUE(WritePrivateProfileStringW(lang.c_str(), u"StampCount", count, path));
    ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName, u"QualityCount", u"3000", path));
    std::vector<BYTE> in(context_->image, context_->image + GetDevmodeSize());
    const uint32_t older = GetDevmodePrivVersion(context_->image) - 1;
    std::memcpy(in.data() + kPrivVersionOffset, &older, sizeof older);
    std::vector<BYTE> out(context_->image, context_->image + GetDevmodeSize());
    LONG size = 1236;
    EXPECT_TRUE(Convert(reinterpret_cast<const DEVMODEW*>(in.data()), out.data(), &size, CDM_CONVERT));
    EXPECT_EQ(CountStoredStamps(context_), 7);
    for (int n = 0; n < 7; ++n) {
      EXPECT_EQ(GetPrivateProfileIntW((u"Stamp" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + lang).c_str(),
                                      kind.c_str(), -1, path),
                1 + n % 3)
          << n;
    }
    for (int n = 7; n < 257; ++n) {
      std::string digits = std::to_string(n);
      ASSERT_FALSE(present(u"Stamp" + std::u16string(digits.begin(), digits.end()) + lang, kind)) << n;
    }
    EXPECT_TRUE(present(kPrinterName, u"QualityList255Name"));
    EXPECT_FALSE(present(kPrinterName, u"QualityList256Name"));
  }
}

TEST_F(ConvertDevmodeTest, InstallIniReinstalls) {
  UseTerminalServer();
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
  std::u16string file = path;
  std::filesystem::create_directories(standin::HostPathOf(file.substr(0, file.rfind(u'\\'))));
  WCHAR driverIni[MAX_PATH] = {};
  ASSERT_NE(GetDriverDataPath(printer_, driverIni, MAX_PATH)[0], 0);
  WCHAR systemIni[MAX_PATH] = {};
  BuildSystemIniPath(systemIni, MAX_PATH);
  // A printer section of either install ini reinstalls the printer: the
  // printer-side data of a new printer, the stamp of a reinstall. Without
  // one the same DEVMODE is only an upgrade in place.
  struct Case {
    const char* name;
    const char16_t* ini;  // null: no install section
    const char16_t* bidiFlag;
    const char16_t* type;
  } cases[] = {{"driver ini", driverIni, u"written", u"3"},
               {"system ini", systemIni, u"written", u"3"},
               {"none", nullptr, u"absent", u"2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName, u"Marker", u"1", path));
    DeletePrinterDataW(printer_, u"BidiFlag");
    if (c.ini != nullptr) {
      std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(c.ini)).parent_path());
      ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName, u"SetOwnerID", u"Owner1", c.ini));
    }
    std::vector<BYTE> in(context_->image, context_->image + GetDevmodeSize());
    std::vector<BYTE> out = in;
    LONG size = 1236;
    EXPECT_TRUE(Convert(reinterpret_cast<const DEVMODEW*>(in.data()), out.data(), &size, CDM_CONVERT));
    BYTE flag[4] = {};
    DWORD type = 0, needed = 0;
    bool written = GetPrinterDataW(printer_, u"BidiFlag", &type, flag, 4, &needed) == ERROR_SUCCESS;
    EXPECT_EQ(std::u16string(written ? u"written" : u"absent"), c.bidiFlag);
    WCHAR stamp[16] = {};
    GetPrivateProfileStringW(kPrinterName, u"DrvInstType", u"", stamp, 16, path);
    EXPECT_EQ(std::u16string(stamp), c.type);
    EXPECT_EQ(GetInSpoolerCallFlag(), 0u);
    if (c.ini != nullptr) WritePrivateProfileStringW(kPrinterName, nullptr, nullptr, c.ini);
  }
}

TEST_F(ConvertDevmodeTest, FirstInstallation) {
  UseTerminalServer();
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

TEST_F(ConvertDevmodeTest, ServedFirstInstallation) {
  constexpr uint32_t kFullSyncFunction = 7;
  statusservice::StatusServiceDouble service(world_->root(), standin::DriverFolder());
  ASSERT_TRUE(service.ok());
  standin::SetProfileValue("suite_mask", "16");
  ResetSystemQueryAnswers();
  OverrideModelFunction(kFullSyncFunction, 1);
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
  // The double serves a DEVMODE of 0xA5 bytes, whose version reads as newer
  // than this driver's: it is handed on as it is. A server of type 17
  // serves none and makes the stamp one of the working folder (no
  // first-install time).
  struct Case {
    const char* name;
    const char* script;
    bool served;
  } cases[] = {{"full server", "devmode 1236", true}, {"type 17", "type 17\ndevmode 1236", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeletePrinterDataW(printer_, kBatchInstallDoneKey);
    std::filesystem::remove(standin::HostPathOf(path));
    service.Script(c.script);
    service.ClearLog();
    std::vector<BYTE> out(1400, 0);
    LONG size = static_cast<LONG>(out.size());
    EXPECT_TRUE(Convert(nullptr, out.data(), &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(service.Log("ZMDevmode ").size(), c.served ? 1u : 0u);
    EXPECT_EQ(std::count(out.begin(), out.begin() + 1236, 0xA5) == 1236, c.served);
    EXPECT_EQ(out[1236], 0) << "nothing past the DEVMODE";
    WCHAR stamp[64] = {};
    GetPrivateProfileStringW(kPrinterName, u"DrvFirstInstTime", u"", stamp, 64, path);
    EXPECT_EQ(std::u16string(stamp).size(), c.served ? 14u : 0u);
    EXPECT_EQ(GetInSpoolerCallFlag(), 0u);
  }
  OverrideModelFunction(kFullSyncFunction, 2);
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

// Install files, the renamed printer and the install stamps. Groups:
// - Stamps (table): the current user's install type from the per-user and
//   shared stamps of a terminal-server printer: no per-user ini (1), no
//   user time beside a shared one (4), no stamp at all (2), equal times
//   even after a reinstall (0), a newer shared upgrade against the user's
//   version (2 when older, 0 when not), a newer reinstall, first install or
//   administrator change (3).
// - WriteStamp: a printer that is not a terminal-server printer answers 1
//   and writes nothing; on a terminal server folder mode 2 stamps the
//   working folder's ini with the first-install time too, mode 1 the
//   user's ini.
// - InstallFiles: an "Installfiles" entry with a %sysdir% target (the
//   working folder) copies a missing file, replaces an older different one and keeps an identical
//   one (the same file, untouched).
// - Renamed printer: the bidi cache section is copied to the new name, the
//   old one kept, and TPLXPrinterName records the new name; a second call
//   has nothing to do, and a client's printer and a connection to a
//   server's printer answer 0.
#include "ui64/services/install_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bidi/bidi_cache.h"
#include "context/context.h"
#include "context/model.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "support/file_bytes.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/system_queries.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/driver_data.h"
#include "ui64/entry/interface_context.h"
#include "win/profile.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace install_files_test {

constexpr char kNoModule[] = "";
using Keys = std::vector<std::pair<std::u16string, std::u16string>>;
using uiservices::kPrinterName;

std::u16string ReadKey(const std::u16string& file, const std::u16string& section, const char16_t* key) {
  WCHAR buffer[300] = {};
  GetPrivateProfileStringW(section.c_str(), key, u"<absent>", buffer, 300, file.c_str());
  return buffer;
}

void WriteKeys(const std::u16string& file, const std::u16string& section, const Keys& keys) {
  for (const auto& [key, value] : keys) {
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
  }
}

class InstallFilesTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                       standin::DriverFolder() + kTerminalServerDll));
    SetTerminalServer(false);
    WCHAR path[MAX_PATH] = {};
    ASSERT_EQ(GetIniFilePathForPrinter(path, 1, printer_), 1);
    userIni_ = path;
    ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
    sharedIni_ = path;
    for (const std::u16string& file : {userIni_, sharedIni_}) {
      std::filesystem::create_directories(standin::HostPathOf(file.substr(0, file.rfind(u'\\'))));
      std::filesystem::remove(standin::HostPathOf(file));
    }
    DeletePrinterDataW(printer_, u"AdminChange");
  }
  void TearDown() override {
    SetTerminalServer(false);
    unsetenv("ZT00C150_ANSWER");
    UiServicesTest::TearDown();
  }
  static void SetTerminalServer(bool yes) {
    setenv("ZT00C150_ANSWER", yes ? "1" : "0", 1);
    standin::SetProfileValue("suite_mask", yes ? "16" : "0");
    ResetSystemQueryAnswers();
  }
  uint16_t Classify() {
    uint16_t type = 0xEEEE;
    EXPECT_EQ(ReadInstallStampForPrinter(printer_, &type), 1);
    return type;
  }

  std::u16string userIni_;
  std::u16string sharedIni_;
};

// ---- Stamps

TEST_F(InstallFilesTest, Stamps) {
  ASSERT_EQ(std::u16string(ModelText(GetModelRecord(), kModelDriverVersionText)), u"7.89");
  SetTerminalServer(true);
  constexpr char16_t kOld[] = u"20260101090000";
  constexpr char16_t kNew[] = u"20260202090000";
  struct Case {
    const char* name;
    bool userIni;
    Keys user;
    Keys shared;
    DWORD adminChange;
    uint16_t type;
  } cases[] = {
      {"no per-user ini", false, {}, {{u"DrvInstTime", kNew}}, 0, kInstallNoUserIni},
      {"user without a time, shared with one", true, {{u"Other", u"1"}}, {{u"DrvInstTime", kNew}}, 0,
       kInstallNoUserTime},
      {"no stamp at all", true, {{u"Other", u"1"}}, {}, 0, kInstallUpgrade},
      {"equal times after a reinstall", true, {{u"DrvInstTime", kNew}}, {{u"DrvInstTime", kNew}, {u"DrvInstType", u"3"}},
       0, kInstallCurrent},
      {"shared older", true, {{u"DrvInstTime", kNew}}, {{u"DrvInstTime", kOld}, {u"DrvInstType", u"3"}}, 0,
       kInstallCurrent},
      {"newer upgrade, user 7.80", true, {{u"DrvInstTime", kOld}, {u"DrvInstVersion", u"7.80"}},
       {{u"DrvInstTime", kNew}, {u"DrvInstType", u"2"}}, 0, kInstallUpgrade},
      {"newer upgrade, user 7.89", true, {{u"DrvInstTime", kOld}, {u"DrvInstVersion", u"7.89"}},
       {{u"DrvInstTime", kNew}, {u"DrvInstType", u"2"}}, 0, kInstallCurrent},
      {"newer upgrade, user 8.00", true, {{u"DrvInstTime", kOld}, {u"DrvInstVersion", u"8.00"}},
       {{u"DrvInstTime", kNew}, {u"DrvInstType", u"2"}}, 0, kInstallCurrent},
      {"newer upgrade, user 7.100", true, {{u"DrvInstTime", kOld}, {u"DrvInstVersion", u"7.100"}},
       {{u"DrvInstTime", kNew}, {u"DrvInstType", u"2"}}, 0, kInstallCurrent},
      {"newer reinstall", true, {{u"DrvInstTime", kOld}, {u"DrvInstVersion", u"7.89"}},
       {{u"DrvInstTime", kNew}, {u"DrvInstType", u"3"}}, 0, kInstallReinstall},
      {"newer first install", true, {{u"DrvInstTime", kOld}, {u"DrvInstVersion", u"7.89"}},
       {{u"DrvInstTime", kNew}, {u"DrvFirstInstTime", kNew}, {u"DrvInstType", u"2"}}, 0, kInstallReinstall},
      {"administrator change", true, {{u"DrvInstTime", kOld}, {u"DrvInstVersion", u"7.89"}},
       {{u"DrvInstTime", kNew}, {u"DrvInstType", u"2"}}, 1, kInstallReinstall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(userIni_));
    std::filesystem::remove(standin::HostPathOf(sharedIni_));
    if (c.userIni) WriteKeys(userIni_, kPrinterName, c.user);
    WriteKeys(sharedIni_, kPrinterName, c.shared);
    DWORD change = c.adminChange;
    ASSERT_EQ(SetPrinterDataW(printer_, u"AdminChange", REG_DWORD, reinterpret_cast<BYTE*>(&change), 4), 0u);
    EXPECT_EQ(Classify(), c.type);
  }
  uint16_t type = 0;
  EXPECT_EQ(ClassifyInstallStamp(printer_, &type, nullptr), 0);
}

// ---- WriteStamp

TEST_F(InstallFilesTest, WriteStamp) {
  EXPECT_EQ(WriteInstallStamp(printer_, kStampNewInstall, kStampFirstInstall), 1);
  EXPECT_FALSE(std::filesystem::exists(standin::HostPathOf(sharedIni_)));

  SetTerminalServer(true);
  EXPECT_EQ(WriteInstallStamp(printer_, kStampReinstall, kStampFirstInstall), 1);
  std::u16string time = ReadKey(sharedIni_, kPrinterName, u"DrvInstTime");
  ASSERT_EQ(time.size(), 14u);
  for (char16_t c : time) EXPECT_TRUE(c >= u'0' && c <= u'9');
  EXPECT_EQ(ReadKey(sharedIni_, kPrinterName, u"DrvFirstInstTime"), time);
  EXPECT_EQ(ReadKey(sharedIni_, kPrinterName, u"DrvInstType"), u"3");
  EXPECT_EQ(ReadKey(sharedIni_, kPrinterName, u"DrvInstVersion"), u"7.89");
  EXPECT_FALSE(std::filesystem::exists(standin::HostPathOf(userIni_)));

  EXPECT_EQ(WriteInstallStamp(printer_, kStampUpgrade, kStampUserFolder), 1);
  EXPECT_EQ(ReadKey(userIni_, kPrinterName, u"DrvInstType"), u"2");
  EXPECT_EQ(ReadKey(userIni_, kPrinterName, u"DrvFirstInstTime"), u"<absent>");
  // The user's own stamp is as new as the shared one: current.
  EXPECT_EQ(Classify(), kInstallCurrent);
}

// ---- InstallFiles

TEST_F(InstallFilesTest, InstallFilesReplaceADifferentFileAndKeepAnIdenticalOne) {
  const std::u16string driverIni = standin::DriverFolder() + u"ZTAEE172.ini";
  const std::u16string source = standin::DriverFolder() + u"zinst.dat";
  // %sysdir% names the working folder on Windows 2000 and later.
  WCHAR system[MAX_PATH] = {};
  ASSERT_TRUE(BuildWorkFolderPath(system, MAX_PATH, u"zinst.dat", context_));
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(system)).parent_path());
  const std::string target = standin::HostPathOf(system);
  const std::u16string lang = GetLanguageSectionName(context_);
  WriteKeys(driverIni, lang, {{u"NumInstallfiles", u"2"}, {u"Installfiles1", u""},
                              {u"Installfiles2", u"%sysdir%\\zinst.dat"}});
  filebytes::WriteBytes(source, "package");
  std::filesystem::remove(target);

  // Missing: copied.
  EXPECT_EQ(CopyInstallFiles(driverIni.c_str(), lang.c_str(), context_), 1);
  EXPECT_EQ(filebytes::ReadBytes(system), "package");
  // Identical: the same file stays.
  struct stat before = {};
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  EXPECT_EQ(InstallDefaultFiles(context_, 0), 1);
  struct stat after = {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Different and older: replaced.
  filebytes::WriteBytes(system, "an older copy");
  std::filesystem::last_write_time(target, std::filesystem::last_write_time(standin::HostPathOf(source)) -
                                               std::chrono::hours(24));
  EXPECT_EQ(CopyInstallFiles(driverIni.c_str(), lang.c_str(), context_), 1);
  EXPECT_EQ(filebytes::ReadBytes(system), "package");

  // No count: nothing to install.
  WriteKeys(driverIni, lang, {{u"NumInstallfiles", u""}});
  WritePrivateProfileStringW(lang.c_str(), u"NumInstallfiles", nullptr, driverIni.c_str());
  std::filesystem::remove(target);
  EXPECT_EQ(CopyInstallFiles(driverIni.c_str(), lang.c_str(), context_), 1);
  EXPECT_FALSE(std::filesystem::exists(target));
  WritePrivateProfileStringW(lang.c_str(), nullptr, nullptr, driverIni.c_str());
}

// ---- Renamed printer

TEST_F(InstallFilesTest, RenamedPrinterIsFollowed) {
  WCHAR cache[MAX_PATH] = {};
  ASSERT_TRUE(BuildBidiCachePath(cache, context_));
  std::filesystem::create_directories(standin::HostPathOf(std::u16string(cache).substr(0, std::u16string(cache).rfind(u'\\'))));
  WriteKeys(cache, u"Old Name", {{u"BidiFunc", u"7"}});
  std::u16string old = u"Old Name";
  ASSERT_TRUE(WritePrinterDataString(printer_, old.c_str(), static_cast<uint32_t>((old.size() + 1) * 2),
                                     u"TPLXPrinterName"));
  EXPECT_EQ(SaveClientInfo(context_), 1);
  EXPECT_EQ(ReadKey(cache, kPrinterName, u"BidiFunc"), u"7");
  EXPECT_EQ(ReadKey(cache, u"Old Name", u"BidiFunc"), u"7");
  WCHAR recorded[261] = {};
  ASSERT_EQ(ReadTplxPrinterName(printer_, recorded, context_), 1);
  EXPECT_EQ(std::u16string(recorded), kPrinterName);
  // Recorded: nothing more to do.
  EXPECT_EQ(SaveClientInfo(context_), 0);

  // A client's copy of the printer is not followed.
  ASSERT_TRUE(WritePrinterDataString(printer_, old.c_str(), static_cast<uint32_t>((old.size() + 1) * 2),
                                     u"TPLXPrinterName"));
  std::u16string client = u"CLIENT7";
  ASSERT_TRUE(WritePrinterDataString(printer_, client.c_str(), static_cast<uint32_t>((client.size() + 1) * 2),
                                     u"ClientName"));
  EXPECT_EQ(HasClientName(context_), 1);
  EXPECT_EQ(SaveClientInfo(context_), 0);
  DeletePrinterDataW(printer_, u"ClientName");
  EXPECT_EQ(HasClientName(context_), 0);

  // A connection to a server's printer is the server's to follow.
  standin::PrinterSetup setup;
  setup.name = kPrinterName;
  setup.server = u"SRV";
  setup.driver = u"ZANTO Aurel C3140 TPLX";
  ASSERT_TRUE(standin::AddPrinter(setup)) << GetLastError();
  std::u16string name = u"\\\\SRV\\Printer U";
  HANDLE connection = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &connection, nullptr));
  DeletePrinterDataW(connection, u"TPLXPrinterName");
  SettingsContext* remote = OpenPrinterContextEx(connection, connection, nullptr, 0x300, kModeSheets);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(SaveClientInfo(remote), 0);
  DWORD type = 0, needed = 0;
  EXPECT_NE(GetPrinterDataW(connection, u"TPLXPrinterName", &type, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA))
      << "no name recorded";
  CloseSettingsContextEx(remote, 1);
  ClosePrinter(connection);
  ASSERT_TRUE(standin::DeletePrinter(name));
}

}  // namespace install_files_test

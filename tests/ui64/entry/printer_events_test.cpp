// The printer events and the driver upgrade on the sample printer, with
// the scripted job-control DLL:
// - InitializeAfterBatchInstall: BatchInstallDone in printer data answers
//   TRUE at once, nothing installed.
// - Initialize: the installation waits for the global mutex, leaves it
//   free and stamps a terminal-server printer; a printer whose install-ini
//   section nothing applied yet is initialised and the section applied.
// - AddConnection: a connection's first event, with and without full
//   server synchronisation, answers TRUE, writes the connection's job
//   values and leaves the global mutex free. While another thread holds
//   the mutex (table) the work waits only with full server
//   synchronisation; on a terminal server only the install stamp after
//   the work waits.
// - DeleteConnection: the user code cleared, the commands 2, 3, 4, 5, 8,
//   9, 10 in order, BatchInstallDone and DrvInstVersion of the settings
//   file cleared; TRUE also for a printer that cannot be opened.
// - DeletePrinter: the commands 256, 257, 258; TRUE for any printer.
// - OtherEvents: an unknown event answers TRUE.
// - Upgrade (table): level 2, a null info, an unknown printer are refused
//   with ERROR_INVALID_PARAMETER; level 1 stores the spooler's driver
//   values.
#include "ui64/entry/printer_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "context/context_cache.h"
#include "context/model_functions.h"
#include "library/context_open.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "support/job_control_double.h"
#include "support/mutex_holder.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/system_queries.h"
#include "ui64/services/install_ini.h"
#include "ui64/sheet/spooler_identity.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/spool.h"

namespace printer_events_test {

constexpr char kNoModule[] = "";
using uiservices::kPrinterName;
using mutexholder::MutexHolder;

class PrinterEventsTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    jobControl_ = std::make_unique<jobcontroldouble::ScriptedJobControl>(world_->root());
    WCHAR path[MAX_PATH] = {};
    ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
    sharedIni_ = path;
  }
  void TearDown() override {
    unsetenv("ZT00C150_ANSWER");
    standin::SetProfileValue("suite_mask", "0");
    ResetSystemQueryAnswers();
    DeletePrinterDataW(printer_, kBatchInstallDoneKey);
    jobControl_.reset();
    UiServicesTest::TearDown();
  }
  BOOL Event(INT event, const char16_t* name = kPrinterName) {
    std::u16string printer = name;
    return HandlePrinterEvent(printer.data(), event, 0, 0);
  }
  std::u16string Key(const char16_t* key) {
    WCHAR value[64] = {};
    GetPrivateProfileStringW(kPrinterName, key, u"<absent>", value, 64, sharedIni_.c_str());
    return value;
  }

  std::unique_ptr<jobcontroldouble::ScriptedJobControl> jobControl_;
  std::u16string sharedIni_;
};

TEST_F(PrinterEventsTest, InitializeAfterBatchInstall) {
  DWORD done = 1;
  ASSERT_EQ(SetPrinterDataW(printer_, kBatchInstallDoneKey, REG_BINARY, reinterpret_cast<LPBYTE>(&done), 4),
            ERROR_SUCCESS);
  DeletePrinterDataW(printer_, u"TPLXPrinterName");
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  DWORD type = 0, needed = 0;
  BYTE buffer[600];
  EXPECT_NE(GetPrinterDataW(printer_, u"TPLXPrinterName", &type, buffer, sizeof buffer, &needed), ERROR_SUCCESS)
      << "nothing installed";
  EXPECT_EQ(GetInSpoolerCallFlag(), 0u);
}

TEST_F(PrinterEventsTest, Initialize) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                     standin::DriverFolder() + u"ZT00C150.dll"));
  setenv("ZT00C150_ANSWER", "1", 1);
  standin::SetProfileValue("suite_mask", "16");
  ResetSystemQueryAnswers();
  std::filesystem::remove(standin::HostPathOf(sharedIni_));
  std::future<BOOL> answer;
  {
    mutexholder::MutexHolder holder;
    answer = std::async(std::launch::async, [&] { return Event(PRINTER_EVENT_INITIALIZE); });
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the installation waits for the global mutex";
  }
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(answer.get());
  EXPECT_TRUE(mutexholder::IsMutexFree());
  EXPECT_EQ(Key(u"DrvInstType"), u"1") << "the install stamp";
  EXPECT_EQ(Key(u"DrvInstTime").size(), 14u);
  EXPECT_EQ(GetInSpoolerCallFlag(), 0u);
}

// A printer whose install ini (TPLX.ini) holds a section for it that
// nothing applied yet is initialised, and the section with it: a section
// without a default settings file marks the batch install done.
TEST_F(PrinterEventsTest, InitializeAppliesTheInstallIniSection) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                     standin::DriverFolder() + u"ZT00C150.dll"));
  setenv("ZT00C150_ANSWER", "1", 1);
  WCHAR systemIni[MAX_PATH] = {};
  BuildSystemIniPath(systemIni, MAX_PATH);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(systemIni)).parent_path());
  ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName, u"SetOwnerID", u"Owner1", systemIni));
  ASSERT_EQ(HasInstallIniPrinterSection(printer_), 1);
  ASSERT_EQ(IsBatchInstallDone(printer_), 0);
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(Key(u"DrvInstType"), u"1") << "the install stamp";
  EXPECT_EQ(IsBatchInstallDone(printer_), 1) << "the section was applied";
  EXPECT_EQ(GetInSpoolerCallFlag(), 0u);
  WritePrivateProfileStringW(kPrinterName, nullptr, nullptr, systemIni);
}

TEST_F(PrinterEventsTest, AddConnection) {
  constexpr uint32_t kFullSyncFunction = 7;
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                     standin::DriverFolder() + u"ZT00C150.dll"));
  standin::PrinterSetup setup;
  setup.name = kPrinterName;
  setup.server = u"SRV";
  setup.driver = u"ZANTO Aurel C3140 TPLX";
  ASSERT_TRUE(standin::AddPrinter(setup)) << GetLastError();
  const char16_t* connection = u"\\\\SRV\\Printer U";
  // While another thread holds the global mutex: the connection's work
  // waits for it only with full server synchronisation; on a terminal
  // server the install stamp that follows the work waits for it (its ini
  // writes are under the mutex), the work itself is done before.
  struct Case {
    const char* name;
    int fullSync;
    const char* terminalServer;
    bool waits;
    bool workedWhileHeld;
  } cases[] = {
      {"plain", 0, "0", false, true},
      {"full synchronisation", 1, "0", true, false},
      {"terminal server stamp", 0, "1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverrideModelFunction(kFullSyncFunction, c.fullSync);
    setenv("ZT00C150_ANSWER", c.terminalServer, 1);
    ResetSystemQueryAnswers();
    jobControl_->ClearLog();
    std::future<BOOL> answer;
    {
      MutexHolder holder;
      answer = std::async(std::launch::async, [&] { return Event(PRINTER_EVENT_ADD_CONNECTION, connection); });
      std::future_status waited = answer.wait_for(std::chrono::seconds(c.waits ? 1 : 60));
      EXPECT_EQ(waited, c.waits ? std::future_status::timeout : std::future_status::ready);
      if (c.waits) {
        // Let a work that does not wait finish before looking.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(!jobControl_->Calls("SetValue 2 ").empty(), c.workedWhileHeld) << "the connection's job values";
      }
    }
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(answer.get());
    EXPECT_TRUE(mutexholder::IsMutexFree());
    EXPECT_FALSE(jobControl_->Calls("SetValue 2 ").empty()) << "the connection's job values";
  }
  OverrideModelFunction(kFullSyncFunction, 2);
  std::u16string name = connection;
  ASSERT_TRUE(standin::DeletePrinter(name));
}

TEST_F(PrinterEventsTest, DeleteConnection) {
  // The settings file of a context the event opens anew, as the spooler.
  PurgeContextCache(1);
  {
    ScopedSpoolerIdentity spooler;
    SettingsContext* fresh = OpenPrinterContextEx(printer_, printer_, nullptr, 0, kModeSheets);
    ASSERT_NE(fresh, nullptr);
    sharedIni_ = GetSettingsFilePath(fresh);
    CloseSettingsContextEx(fresh, kCloseFree);
  }
  std::filesystem::create_directories(standin::HostPathOf(sharedIni_.substr(0, sharedIni_.rfind(u'\\'))));
  WritePrivateProfileStringW(kPrinterName, kBatchInstallDoneKey, u"1", sharedIni_.c_str());
  WritePrivateProfileStringW(kPrinterName, u"DrvInstVersion", u"7.89", sharedIni_.c_str());
  jobControl_->ClearLog();
  EXPECT_TRUE(Event(PRINTER_EVENT_DELETE_CONNECTION));
  EXPECT_EQ(jobControl_->Calls("Command "),
            (std::vector<std::string>{"Command 2", "Command 3", "Command 4", "Command 5", "Command 8", "Command 9",
                                      "Command 10"}));
  EXPECT_EQ(Key(kBatchInstallDoneKey), u"0");
  EXPECT_EQ(Key(u"DrvInstVersion"), u"");
  jobControl_->ClearLog();
  EXPECT_TRUE(Event(PRINTER_EVENT_DELETE_CONNECTION, u"No Such Printer"));
  EXPECT_TRUE(jobControl_->Calls("Command ").empty());
}

TEST_F(PrinterEventsTest, DeletePrinter) {
  jobControl_->ClearLog();
  EXPECT_TRUE(Event(PRINTER_EVENT_DELETE));
  EXPECT_EQ(jobControl_->Calls("Command "),
            (std::vector<std::string>{"Command 256", "Command 257", "Command 258"}));
  EXPECT_TRUE(Event(PRINTER_EVENT_DELETE, u"No Such Printer"));
}

TEST_F(PrinterEventsTest, OtherEvents) {
  EXPECT_TRUE(Event(0));
  EXPECT_TRUE(Event(99));
  EXPECT_FALSE(Event(PRINTER_EVENT_INITIALIZE, u"No Such Printer"));
  EXPECT_FALSE(Event(PRINTER_EVENT_ADD_CONNECTION, u"No Such Printer"));
}

TEST_F(PrinterEventsTest, Upgrade) {
  std::u16string name = kPrinterName;
  std::u16string missing = u"No Such Printer";
  DRIVER_UPGRADE_INFO_1W good = {name.data(), nullptr};
  DRIVER_UPGRADE_INFO_1W bad = {missing.data(), nullptr};
  struct Case {
    const char* name;
    DWORD level;
    DRIVER_UPGRADE_INFO_1W* info;
  } refused[] = {{"level 2", 2, &good}, {"no info", 1, nullptr}, {"unknown printer", 1, &bad}};
  for (const Case& c : refused) {
    SetLastError(0);
    EXPECT_FALSE(HandleUpgradePrinter(c.level, reinterpret_cast<LPBYTE>(c.info))) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
  }
  DeletePrinterDataW(printer_, u"SPLUserModePrinterDriver");
  EXPECT_TRUE(HandleUpgradePrinter(1, reinterpret_cast<LPBYTE>(&good)));
  DWORD type = 0, needed = 0;
  BYTE buffer[600];
  EXPECT_EQ(GetPrinterDataW(printer_, u"SPLUserModePrinterDriver", &type, buffer, sizeof buffer, &needed),
            ERROR_SUCCESS);
}

}  // namespace printer_events_test

// ZTAEE140 through the loader, as an outside program sees it. Groups:
// - Exports: the 24 entries resolve, no library name is exported, and a
//   load, use and unload leaves no block of the heap behind.
// - HandleTable: every export given a value that is not a live handle
//   (0, never issued, freed, disabled) answers as for the null handle,
//   with null buffers of sizes 0, 10 and -5.
// - Versions: the declared version of the driver ini and what it does to
//   the current version (each test loads the DLL afresh, so the
//   process-wide versions start from their load state).
// - IniFileName: the needed size, one byte short, the per-user folder of a
//   terminal-server printer, names too long to take.
// - Unload: a program that unloads the DLL with handles still open leaves
//   no block behind (the DLL frees them at its unload).
// - ConfigDll: the stand-in spooler's DocumentPropertiesW reaches the
//   interface DLL double in the driver folder, as the enable step will.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api_client.h"
#include "standin/core.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/loader.h"
#include "library/context_open.h"

namespace {

// Every export that takes a printer name is given this name, the one the sample printer is
// installed under in SetUp.
constexpr char kPrinter[] = "Sample Printer";

// Each test gets a fresh temporary world with the sample printer installed and ZTAEE140.DLL copied
// into its driver folder. The DLL is loaded only when a test calls Load, and TearDown unloads the
// session before it drops the world.
class ExcludeDll : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = std::make_unique<standin::TempWorld>();
    // Only the installation is needed here, so the printer handle it returns is closed at once.
    HANDLE printer = sampleprinter::InstallSamplePrinter();
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE140.DLL",
                                       standin::DriverFolder() + u"\\ZTAEE140.DLL"));
  }
  void TearDown() override {
    // The session is unloaded first and the world dropped after it. Tests that already unloaded
    // the session pass through here again.
    tplxapi::UnloadApi(&session_);
    world_.reset();
  }
  // Writes the driver ini of the driver folder ("" removes it).
  void WriteDriverIni(const std::string& text) {
    // The ini goes into the driver folder, mapped to a host path so std::filesystem can write or
    // remove it. Removing a file that is not there is not an error.
    std::filesystem::path path = standin::HostPathOf(standin::DriverFolder() + u"\\ZTAEE172.ini");
    if (text.empty()) {
      std::filesystem::remove(path);
      return;
    }
    // The temporary stream is flushed and closed at the end of this statement, so the whole text
    // is on disk before any later Load.
    std::ofstream(path) << text;
  }
  void Load() {
    std::string error;
    // An ASSERT inside this helper returns only from Load, not from the calling test. The caller
    // goes on after a failure, though the failure is still recorded.
    std::u16string path = tplxapi::DriverDllPathOf(kPrinter);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(tplxapi::LoadApi(path, &session_, &error)) << error;
  }

  std::unique_ptr<standin::TempWorld> world_;
  tplxapi::Session session_;
};

// These names are library functions that must stay out of the export table, so GetProcAddress has
// to return null for each of them.
TEST_F(ExcludeDll, ExportsResolveAndNothingElseIsExported) {
  Load();
  for (const char* name : {"OpenSettingsContext", "AttachSettingsLibrary", "RegisterExcHandle", "CheckApiVersion",
                           "ReadApiVersion", "GetModelRecord"}) {
    EXPECT_EQ(GetProcAddress(session_.module, name), nullptr) << name;
  }
}

TEST_F(ExcludeDll, LoadUseAndUnloadLeaveNoBlockBehind) {
  // The count is taken before Load, so whatever the DLL allocates while loading must also be freed
  // by the time it is unloaded.
  size_t before = standin::LiveAllocations();
  Load();
  const tplxapi::ApiExports& a = session_.api;
  void* exc = a.excGetExclusive(kPrinter);
  ASSERT_NE(exc, nullptr);
  ApiHandleValue api = a.enable(kPrinter);
  ASSERT_NE(api, 0u);
  // Both handles are released before unloading; disable answers 1.
  a.excFreeExclusive(exc);
  EXPECT_EQ(a.disable(api), 1);
  tplxapi::UnloadApi(&session_);
  EXPECT_EQ(standin::LiveAllocations(), before);
}

// Two exclusive handles and two API handles stay open, so the count matches only if unloading the
// DLL frees all four.
TEST_F(ExcludeDll, UnloadWithHandlesOpenLeavesNoBlockBehind) {
  size_t before = standin::LiveAllocations();
  Load();
  const tplxapi::ApiExports& a = session_.api;
  ASSERT_NE(a.excGetExclusive(kPrinter), nullptr);
  ASSERT_NE(a.excGetExclusive(kPrinter), nullptr);
  ASSERT_NE(a.enable(kPrinter), 0u);
  ASSERT_NE(a.enable(kPrinter), 0u);
  tplxapi::UnloadApi(&session_);
  EXPECT_EQ(standin::LiveAllocations(), before);
}

TEST_F(ExcludeDll, DocumentPropertiesReachTheInterfaceDllDouble) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libztaee130_double.so",
                                     standin::DriverFolder() + u"\\ZTAEE130.DLL"));
  std::u16string name = u"Sample Printer";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  // With no output buffer and mode 0, the call only reports the size. That size is DEVMODEW plus
  // the driver extra, as the check at 550 confirms.
  LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  ASSERT_GE(size, static_cast<LONG>(sizeof(DEVMODEW)));
  std::vector<BYTE> buffer(static_cast<size_t>(size), 0);
  auto* out = reinterpret_cast<DEVMODEW*>(buffer.data());
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), out, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(std::u16string(out->dmDeviceName), name);
  EXPECT_EQ(out->dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(static_cast<LONG>(out->dmSize + out->dmDriverExtra), size);
  // The copy with dmCopies 7 is passed as input together with DM_IN_BUFFER, and the output must
  // then carry 7 copies.
  DEVMODEW in = *out;
  in.dmCopies = 7;
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), out, &in, DM_OUT_BUFFER | DM_IN_BUFFER), 1);
  EXPECT_EQ(out->dmCopies, 7);
  ClosePrinter(printer);
}

// Three kinds of value stand in for the handle: null, the address of a stack int that was never
// issued, and a handle that has already been freed. Each is tried with buffer sizes 0, 10 and -5.
// Every exc query must return -1 and leave both sentinel values at 12345, unwritten.
TEST_F(ExcludeDll, ValuesThatAreNotLiveHandlesAnswerAsTheNullHandle) {
  Load();
  const tplxapi::ApiExports& a = session_.api;
  void* freed = a.excGetExclusive(kPrinter);
  ASSERT_NE(freed, nullptr);
  a.excFreeExclusive(freed);
  int local = 0;
  ApiHandleValue disabled = a.enable(kPrinter);
  ASSERT_NE(disabled, 0u);
  EXPECT_EQ(a.disable(disabled), 1);

  for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(&local), freed}) {
    for (int size : {0, 10, -5}) {
      SCOPED_TRACE(size);
      int needed = 12345;
      int change = 12345;
      EXPECT_EQ(a.excSetCommandBase(h, "@PJL SET TRAY = TRAY1 \r\n", &change), -1);
      EXPECT_EQ(a.excUpdateCommand(h, "@PJL SET TRAY = TRAY1 \r\n", &change), -1);
      EXPECT_EQ(a.excGetCommandBase(h, size, nullptr, &needed), -1);
      EXPECT_EQ(a.excGetCommandChange(h, size, nullptr, &needed), -1);
      EXPECT_EQ(a.excGetCommandValue(h, "TRAY", 1, size, nullptr, &needed), -1);
      EXPECT_EQ(a.excGetPrinterOption(h, "TRAY", size, nullptr, &needed), -1);
      EXPECT_EQ(a.excGetPrinterValue(h, "TRAY", size, nullptr, &needed), -1);
      EXPECT_EQ(a.excGetWaterMarkList(h, 0, size, nullptr, &needed), -1);
      EXPECT_EQ(needed, 12345);
      EXPECT_EQ(change, 12345);
    }
    // Each value, including the one already freed, is also passed to excFreeExclusive before the
    // loop moves on.
    a.excFreeExclusive(h);
  }
  BYTE buffer[256] = {};
  // These handle values are 0, 77 (never issued) and one that was already disabled. For each,
  // saveQuality and restoreQuality answer 0, getLastError answers -1, and disable still answers 1.
  for (ApiHandleValue h : {0u, 77u, disabled}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(a.getDevmode(h, 1, buffer), -1);
    EXPECT_EQ(a.getDevmodeEx(h, 1, buffer, nullptr), -1);
    EXPECT_EQ(a.getCaps(h, 1, buffer), -1);
    EXPECT_EQ(a.getStatus(h, 1, buffer, 1), -1);
    EXPECT_EQ(a.setStatus(h, 1, buffer, buffer, 0), -1);
    EXPECT_EQ(a.saveQuality(h), 0);
    EXPECT_EQ(a.restoreQuality(h), 0);
    EXPECT_EQ(a.getLastError(h), -1);
    EXPECT_EQ(a.disable(h), 1);
  }
}

// With no buffer and a size of 10, the call returns 1 and reports the full ANSI devmode size in
// needed. Mode 2 then returns -1 even with a buffer of exactly that size.
TEST_F(ExcludeDll, DriverDevmodeReportsItsSizeBeforeAnyTest) {
  Load();
  int needed = 0;
  EXPECT_EQ(session_.api.excGetDriverDevmode(kPrinter, 1, 10, nullptr, &needed), 1);
  EXPECT_EQ(needed, kDriverDevmodeAnsiBytes);
  std::vector<char> buffer(kDriverDevmodeAnsiBytes);
  EXPECT_EQ(session_.api.excGetDriverDevmode(kPrinter, 2, kDriverDevmodeAnsiBytes,
                                             reinterpret_cast<DEVMODEA*>(buffer.data()), nullptr),
            -1);
}

// afterInit19 is what getLastError answers once init has been given client version 19.
struct VersionCase {
  const char* ini;
  int32_t declared;
  int32_t afterInit19;  // last error answer after TPLXDrvInit(1, 19): -1 below version 9
};

TEST_F(ExcludeDll, DeclaredVersionOfTheDriverIni) {
  // A declared 25 comes back as 19, while 9 is kept as it is. With no TPLXAPIVer key, or no ini at
  // all, the declared version is 3. In that case init with 19 still leaves getLastError at -1,
  // meaning the current version stayed below 9.
  const VersionCase cases[] = {
      {"[TPLXAPI]\nTPLXAPIVer=25\n", 19, 0},
      {"[TPLXAPI]\nTPLXAPIVer=9\n", 9, 0},
      {"[TPLXAPI]\nOther=1\n", 3, -1},
      {"", 3, -1},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteDriverIni(c.ini);
    Load();
    const tplxapi::ApiExports& a = session_.api;
    EXPECT_EQ(a.checkApiVer(nullptr), 0);
    EXPECT_EQ(a.checkApiVer(""), 0);
    EXPECT_EQ(a.checkApiVer(kPrinter), c.declared);
    ApiHandleValue h = a.enable(kPrinter);
    ASSERT_NE(h, 0u);
    // Straight after loading, getLastError answers -1 whatever the ini declares.
    EXPECT_EQ(a.getLastError(h), -1);  // current version still 3
    ApiClientInfo client = {sizeof client, 19};
    EXPECT_EQ(a.init(0, &client), 0);
    EXPECT_EQ(a.init(1, nullptr), 0);
    EXPECT_EQ(a.init(1, &client), 1);
    EXPECT_EQ(a.getLastError(h), c.afterInit19);
    EXPECT_EQ(a.disable(h), 1);
    tplxapi::UnloadApi(&session_);
  }
}

// A 261-character name is refused by excGetExclusive and by excGetIniFileName; enable is checked
// with a 262-character name.
TEST_F(ExcludeDll, UnknownPrinterAndOverlongNamesFail) {
  Load();
  const tplxapi::ApiExports& a = session_.api;
  std::string longName(261, 'P');
  EXPECT_EQ(a.excGetExclusive(longName.c_str()), nullptr);
  EXPECT_EQ(a.excGetExclusive("No Such Printer"), nullptr);
  EXPECT_EQ(a.enable(std::string(262, 'P').c_str()), 0u);
  EXPECT_EQ(a.enable("No Such Printer"), 0u);
  int needed = 0;
  EXPECT_EQ(a.excGetIniFileName(longName.c_str(), 0, nullptr, &needed), -1);
}

// needed covers the name and its NUL. One byte short returns 1 and leaves the buffer untouched,
// still all 'x'. The exact size returns 0 and reports the same needed, and a null needed pointer
// is accepted.
TEST_F(ExcludeDll, IniFileNameNeedsItsLengthAndTheNul) {
  Load();
  const tplxapi::ApiExports& a = session_.api;
  int needed = 0;
  EXPECT_EQ(a.excGetIniFileName(kPrinter, 0, nullptr, &needed), 1);
  ASSERT_GT(needed, 1);
  std::string buffer(static_cast<size_t>(needed), 'x');
  int again = 0;
  EXPECT_EQ(a.excGetIniFileName(kPrinter, needed - 1, buffer.data(), &again), 1);
  EXPECT_EQ(buffer, std::string(static_cast<size_t>(needed), 'x'));
  EXPECT_EQ(a.excGetIniFileName(kPrinter, needed, buffer.data(), &again), 0);
  EXPECT_EQ(again, needed);
  EXPECT_EQ(std::strlen(buffer.c_str()) + 1, static_cast<size_t>(needed));
  EXPECT_EQ(a.excGetIniFileName(kPrinter, needed, buffer.data(), nullptr), 0);
}

TEST_F(ExcludeDll, TerminalServerPrinterGetsThePerUserFolder) {
  Load();
  char working[MAX_PATH] = {};
  ASSERT_EQ(session_.api.excGetIniFileName(kPrinter, MAX_PATH, working, nullptr), 0);
  tplxapi::UnloadApi(&session_);
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                     standin::DriverFolder() + u"\\ZT00C150.dll"));
  // The environment belongs to the whole process and outlives the fixture's world, so the variable
  // is set only around the second Load and the query, then removed.
  setenv("ZT00C150_ANSWER", "1", 1);
  Load();
  char perUser[MAX_PATH] = {};
  EXPECT_EQ(session_.api.excGetIniFileName(kPrinter, MAX_PATH, perUser, nullptr), 0);
  unsetenv("ZT00C150_ANSWER");
  EXPECT_STRNE(perUser, working);
  EXPECT_NE(std::string(perUser).find("ZTAEE170.ini"), std::string::npos);
}

}  // namespace

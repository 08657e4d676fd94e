// A world for the tests of files/: a driver, a local printer "Office" and
// a connection "\\PRINTSRV\Shared" (a remote printer), the current user
// "alice" (an administrator), contexts of kind 4 on either printer, the
// Windows version and terminal-server answer under the test's control,
// and raw file, registry and printer-data helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "support/file_bytes.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "system/system_queries.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/registry.h"
#include "win/spool.h"

namespace filesfixture {

inline constexpr char16_t kDriver[] = u"TPLX Test Model";
inline constexpr char16_t kRemoteName[] = u"\\\\PRINTSRV\\Shared";
// The per-user folders of "alice" on Vista and later and on NT 5.x.
inline constexpr char16_t kAliceLocalLow[] = u"C:\\Users\\alice\\AppData\\LocalLow\\_tplx";
inline constexpr char16_t kAliceProfile[] = u"C:\\Users\\alice\\_tplx";

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemQueryAnswers();
    standin::SetCurrentUser("alice", true);
    SetVersion(10, 0, 1);
    standin::DriverSetup driver;
    driver.name = kDriver;
    driver.driverFile = u"ZTAEE100.DLL";
    driver.configFile = u"ZTAEE130.DLL";
    driver.dataFile = u"ZTAEE1.XPD";
    ASSERT_TRUE(standin::AddDriver(driver));
    AddPrinter(u"Office", u"");
    AddPrinter(u"Shared", u"PRINTSRV");
    local_ = Open(u"Office");
    remote_ = Open(kRemoteName);
  }
  void TearDown() override {
    for (SettingsContext* context : contexts_) ReleaseSettingsContext(context, kCloseFree);
    ClosePrinter(local_);
    ClosePrinter(remote_);
    unsetenv("ZT00C150_ANSWER");
    ResetSystemQueryAnswers();
  }

  void AddPrinter(const char16_t* name, const char16_t* server) {
    standin::PrinterSetup printer;
    printer.name = name;
    printer.driver = kDriver;
    printer.server = server;
    ASSERT_TRUE(standin::AddPrinter(printer)) << GetLastError();
  }
  // Opens a printer with all access (its data can be written).
  static HANDLE Open(const char16_t* name) {
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &handle, &defaults)) << GetLastError();
    return handle;
  }
  // A context of kind 4 (no description, no image), freed after the test.
  SettingsContext* OpenContext(HANDLE printer) {
    SettingsContext* context = CreateSettingsContext(printer, printer, nullptr, 4, 0x100000, 0, nullptr);
    EXPECT_NE(context, nullptr);
    if (context != nullptr) contexts_.push_back(context);
    return context;
  }
  // The Windows version of the machine profile; the per-process answers
  // are forgotten.
  static void SetVersion(int major, int minor, int productType) {
    standin::SetProfileValue("os_major", std::to_string(major));
    standin::SetProfileValue("os_minor", std::to_string(minor));
    standin::SetProfileValue("product_type", std::to_string(productType));
    ResetSystemQueryAnswers();
  }
  // Makes the driver serve a terminal server (or not) from the next
  // question of the process on: a test build of ZT00C150.dll in the driver
  // folder answers on Server 2003 and later, the terminal suite before.
  static void SetTerminalServer(bool yes) {
    std::string host = std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so";
    ASSERT_TRUE(standin::InstallModule(host, standin::DriverFolder() + kTerminalServerDll));
    setenv("ZT00C150_ANSWER", yes ? "1" : "0", 1);
    standin::SetProfileValue("suite_mask", yes ? "16" : "0");
    ResetSystemQueryAnswers();
  }

  static void WriteBytes(const std::u16string& path, const std::string& bytes) { filebytes::WriteBytes(path, bytes); }
  // The file's bytes; "<missing>" when it cannot be opened.
  static std::string ReadBytes(const std::u16string& path) { return filebytes::ReadBytes(path); }
  static void MakeFolder(const std::u16string& path) {
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << GetLastError();
  }
  // A REG_SZ or REG_DWORD value under HKEY_LOCAL_MACHINE.
  static void SetRegistryText(const char16_t* key, const char16_t* name, const std::u16string& value) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, key, &opened), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(opened);
  }
  static void SetRegistryWord(const char16_t* key, const char16_t* name, uint32_t value) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, key, &opened), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(opened);
  }
  static void SetPrinterText(HANDLE printer, const char16_t* name, const std::u16string& value) {
    ASSERT_EQ(SetPrinterDataW(printer, name, REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(value.c_str())),
                              static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  standin::TempWorld world_;
  HANDLE local_ = nullptr;
  HANDLE remote_ = nullptr;
  std::vector<SettingsContext*> contexts_;
};

}  // namespace filesfixture

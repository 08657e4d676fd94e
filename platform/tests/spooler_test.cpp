// The stand-in spooler. Groups:
// - Open: printer names (local, connection, this machine's \\name, case),
//   unknown names, the server handle, and which access masks an
//   administrator and a plain user are granted.
// - GetPrinter: the two-call protocol at every level, every string and the
//   DEVMODE packed inside the caller's one buffer, pServerName only for a
//   connection, pDevMode the stored bytes unchanged or null; a stored
//   DEVMODE whose sizes disagree with its length fails with ERROR_BADDB.
// - PrinterData: typed values with exact sizes, the size probe, missing
//   values, names without case, enumeration, write access by handle, two
//   processes writing at once losing nothing, and damaged store files
//   failing clearly without being overwritten.
// - SpoolerStore: a process's cached copy of a store file never stands in
//   for what another process wrote: a write made after another process
//   replaced the file twice with one of the same size keeps that process's
//   value, and eight processes rewriting their values in rounds lose none.
//   The driver list this process keeps gives way to another process's
//   change of a driver, made with a record of the same size, and to a
//   driver added and deleted there.
//   Run on an ext2 loop mount (whole-second file times, inode numbers
//   reused at once) when the test may mount one, where a file's identity
//   repeats at will.
// - Drivers, forms, jobs, SetPrinter and EnumPrinters as the driver uses them.
// - DriverDll: adding a printer asks the driver's interface DLL for the
//   default DEVMODE and tells it the printer event, under the spooler's
//   identity; DocumentPropertiesW and DeviceCapabilitiesW reach the DLL; a
//   missing DLL fails as Windows reports it. An add killed while the DLL
//   works leaves no printer that any process sees, and the name adds anew.
//   Replacing the driver (an
//   update) tells each of its printers DrvUpgradePrinter (1) and converts
//   its stored DEVMODE (CDM_CONVERT), under the spooler's identity, storing
//   the answer; a printer without one is only upgraded. A DLL that does not
//   load or lacks an entry is skipped with a note, and the operation still
//   succeeds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/core.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/spool.h"

namespace {

// The driver name shared by every fixture here; tests compare pDriverName and driver records
// against it.
const char16_t kDriver[] = u"Test Driver";

// Registers the driver with a config file, a data file, a help file and two dependent files;
// PrinterDriverPaths checks their paths.
void InstallDriver() {
  standin::DriverSetup d;
  d.name = kDriver;
  d.driverFile = u"ZTAEE100.DLL";
  d.configFile = u"ZTAEE130.DLL";
  d.dataFile = u"ZTAEE1.XPD";
  d.helpFile = u"ZTAEE1US.CHM";
  d.dependentFiles = {u"ZTAEE140.DLL", u"ZTAEE172.ini"};
  ASSERT_TRUE(standin::AddDriver(d));
}

// An empty server adds a local printer, and a server name makes a connection named \\server\name,
// as the fixture's Shared shows.
void AddPrinter(const char16_t* name, const char16_t* server = u"") {
  standin::PrinterSetup p;
  p.name = name;
  p.driver = kDriver;
  p.server = server;
  p.comment = u"second floor";
  ASSERT_TRUE(standin::AddPrinter(p)) << GetLastError();
}

// Writes a file of the driver folder anew, as an update of the driver does.
void WriteDriverFile(const char16_t* name, const std::string& text) {
  // trunc replaces the whole content, so a new text of any length changes the file the driver
  // names.
  std::ofstream out(standin::HostPathOf(standin::DriverFolder() + name), std::ios::binary | std::ios::trunc);
  out << text;
}

// A world with the test driver, a local printer "Office" and a connection
// \\PRINTSRV\Shared, entered as an administrator.
class SpoolerTest : public ::testing::Test {
 protected:
  // The profile is set to administrator before the adds so that setup is allowed; tests switch
  // is_admin afterwards to act as a plain user.
  void SetUp() override {
    standin::SetProfileValue("is_admin", "1");
    InstallDriver();
    AddPrinter(u"Office");
    AddPrinter(u"Shared", u"PRINTSRV");
  }
  // Every test must close each printer handle it opened.
  void TearDown() override { EXPECT_EQ(standin::OpenPrinterHandleCount(), 0u); }

  // The open is checked with EXPECT, so on failure the test goes on with a null handle.
  HANDLE Open(const char16_t* name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &h, &defaults)) << GetLastError();
    return h;
  }

  // GetPrinterW through the two-call protocol.
  std::vector<BYTE> GetPrinter(HANDLE h, DWORD level) {
    // The first call has no buffer and must fail with ERROR_INSUFFICIENT_BUFFER while reporting
    // the size. The second call gets exactly that size, must succeed, and must report the same
    // size.
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(h, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    DWORD again = 0;
    EXPECT_TRUE(GetPrinterW(h, level, buf.data(), needed, &again));
    EXPECT_EQ(again, needed);
    return buf;
  }

  standin::TempWorld world_;
};

// True when p points inside buf's bytes; used to show that strings are packed into the caller's
// buffer and do not point elsewhere.
bool InBuffer(const std::vector<BYTE>& buf, const void* p) {
  auto b = static_cast<const BYTE*>(p);
  return b >= buf.data() && b < buf.data() + buf.size();
}

// Maps null to "(null)", so an absent string can be compared with a literal, such as a local
// printer's pServerName.
std::u16string Str(LPCWSTR s) { return s == nullptr ? u"(null)" : std::u16string(s); }

TEST_F(SpoolerTest, OpenByName) {
  // With the computer name set to HOSTPC, \\hostpc\office names this machine and resolves to the
  // local Office.
  standin::SetProfileValue("computer", "HOSTPC");
  // Names match without case. A connection is found only with its server prefix, so a bare
  // "Shared" fails. An empty name, or this machine's \\HOSTPC, opens the server handle, which
  // these cases mark with a null opened.
  struct Case {
    const char16_t* name;
    const char16_t* opened;  // full name reported by level 4, null for the server
    DWORD error;
  } cases[] = {
      {u"Office", u"Office", 0},
      {u"oFFICE", u"Office", 0},
      {u"\\\\hostpc\\office", u"Office", 0},
      {u"\\\\PrintSrv\\SHARED", u"\\\\PRINTSRV\\Shared", 0},
      {u"Shared", nullptr, ERROR_INVALID_PRINTER_NAME},
      {u"\\\\OTHER\\Office", nullptr, ERROR_INVALID_PRINTER_NAME},
      {u"Nowhere", nullptr, ERROR_INVALID_PRINTER_NAME},
      {u"\\\\PRINTSRV\\Shared\\x", nullptr, ERROR_INVALID_PRINTER_NAME},
      {u"", nullptr, 0},
      {u"\\\\HOSTPC", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    HANDLE h = nullptr;
    // Cleared so that each failure has to set its own error.
    SetLastError(0);
    BOOL ok = OpenPrinterW(const_cast<LPWSTR>(c.name), &h, nullptr);
    if (c.error != 0) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(h, nullptr);
      continue;
    }
    ASSERT_TRUE(ok);
    if (c.opened != nullptr) {
      std::vector<BYTE> buf = GetPrinter(h, 4);
      PRINTER_INFO_4W info;
      std::memcpy(&info, buf.data(), sizeof info);
      EXPECT_EQ(Str(info.pPrinterName), c.opened);
    } else {
      DWORD needed = 0;
      EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));  // a server handle has no printer
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    EXPECT_TRUE(ClosePrinter(h));
  }
  // A value that is not an open handle must be refused with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x10)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolerTest, AccessByIdentity) {
  // A plain user gets read, use and MAXIMUM_ALLOWED on the printer, but not administer, all access
  // or GENERIC_ALL. A null name opens the server, where only the administrator gets
  // SERVER_ALL_ACCESS.
  struct Case {
    bool admin;
    ACCESS_MASK wanted;
    const char16_t* name;
    bool granted;
  } cases[] = {
      {true, PRINTER_ALL_ACCESS, u"Office", true},
      {false, PRINTER_ALL_ACCESS, u"Office", false},
      {false, PRINTER_ACCESS_ADMINISTER, u"Office", false},
      {false, GENERIC_ALL, u"Office", false},
      {false, PRINTER_READ, u"Office", true},
      {false, PRINTER_ACCESS_USE, u"Office", true},
      {false, MAXIMUM_ALLOWED, u"Office", true},
      {true, SERVER_ALL_ACCESS, nullptr, true},
      {false, SERVER_ALL_ACCESS, nullptr, false},
  };
  for (const Case& c : cases) {
    // is_admin is switched for each case before the open, because the identity at open time
    // decides the access.
    standin::SetProfileValue("is_admin", c.admin ? "1" : "0");
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, c.wanted};
    HANDLE h = nullptr;
    SetLastError(0);
    BOOL ok = OpenPrinterW(const_cast<LPWSTR>(c.name), &h, &defaults);
    EXPECT_EQ(ok != FALSE, c.granted) << c.admin << " " << std::hex << c.wanted;
    if (ok) {
      ClosePrinter(h);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
  }
}

TEST_F(SpoolerTest, GetPrinterTwoCallProtocol) {
  HANDLE h = Open(u"Office", PRINTER_READ);
  // Each supported level goes through the probe, a call one byte short, and the exact-size call.
  for (DWORD level : {1u, 2u, 4u, 5u, 7u}) {
    SCOPED_TRACE(level);
    DWORD needed = 0;
    ASSERT_FALSE(GetPrinterW(h, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Sixteen guard bytes of 0xCC after the needed size catch any write past it.
    std::vector<BYTE> buf(needed + 16, 0xCC);
    DWORD again = 0;
    // needed - 1 must still fail and report the same needed, so a short buffer never receives a
    // partial answer.
    EXPECT_FALSE(GetPrinterW(h, level, buf.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(again, needed);
    ASSERT_TRUE(GetPrinterW(h, level, buf.data(), needed, &again));
    // Nothing is written past the size reported.
    for (size_t i = needed; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xCC);
  }
  DWORD needed = 0;
  // Level 3 is not supported.
  EXPECT_FALSE(GetPrinterW(h, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  BYTE small[8];
  // A null buffer with a nonzero size is refused with ERROR_INVALID_USER_BUFFER instead of being
  // treated as a probe; small is used only for its size.
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, sizeof small, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, GetPrinterLevel2Packing) {
  // 220 header bytes plus 36 private bytes, filled with i * 7 so that any shift or truncation in
  // the copy breaks the comparison.
  std::vector<uint8_t> devmode(220 + 36);
  for (size_t i = 0; i < devmode.size(); ++i) devmode[i] = static_cast<uint8_t>(i * 7);
  WORD size = 220, extra = 36;
  // dmSize and dmDriverExtra are written to agree with the length, 220 + 36 = 256, so this DEVMODE
  // is accepted.
  std::memcpy(devmode.data() + offsetof(DEVMODEW, dmSize), &size, 2);
  std::memcpy(devmode.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, 2);
  ASSERT_TRUE(standin::SetPrinterDevmode(u"\\\\PRINTSRV\\Shared", devmode));
  ASSERT_TRUE(standin::SetPrinterAttributes(u"\\\\PRINTSRV\\Shared", PRINTER_ATTRIBUTE_NETWORK |
                                                                       PRINTER_ATTRIBUTE_ENABLE_BIDI));
  struct Case {
    const char16_t* name;
    const char16_t* server;
    const char16_t* printer;
    DWORD attributes;
    bool devmode;
  } cases[] = {
      {u"Office", u"(null)", u"Office", PRINTER_ATTRIBUTE_LOCAL, false},
      {u"\\\\PRINTSRV\\Shared", u"\\\\PRINTSRV", u"\\\\PRINTSRV\\Shared",
       PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_ENABLE_BIDI, true},
  };
  // The local printer has neither a stored DEVMODE nor a server name; the connection has both.
  for (const Case& c : cases) {
    HANDLE h = Open(c.name, PRINTER_ACCESS_USE);
    std::vector<BYTE> buf = GetPrinter(h, 2);
    PRINTER_INFO_2W info;
    std::memcpy(&info, buf.data(), sizeof info);
    EXPECT_EQ(Str(info.pServerName), c.server);
    EXPECT_EQ(Str(info.pPrinterName), c.printer);
    EXPECT_EQ(Str(info.pDriverName), kDriver);
    EXPECT_EQ(Str(info.pComment), u"second floor");
    EXPECT_EQ(info.Attributes, c.attributes);
    // Every string of level 2 must lie inside the one returned buffer.
    for (LPWSTR s : {info.pPrinterName, info.pShareName, info.pPortName, info.pDriverName, info.pComment,
                     info.pLocation, info.pSepFile, info.pPrintProcessor, info.pDatatype, info.pParameters}) {
      EXPECT_TRUE(InBuffer(buf, s));
    }
    if (c.devmode) {
      ASSERT_TRUE(InBuffer(buf, info.pDevMode));
      // The DEVMODE is placed on a 4-byte boundary inside the buffer and holds the stored bytes
      // unchanged.
      EXPECT_EQ(reinterpret_cast<uintptr_t>(info.pDevMode) % 4, 0u);
      EXPECT_EQ(std::memcmp(info.pDevMode, devmode.data(), devmode.size()), 0);
    } else {
      EXPECT_EQ(info.pDevMode, nullptr);
    }
    ClosePrinter(h);
  }
}

TEST_F(SpoolerTest, StoredDevmodeWhoseSizesDisagreeIsRefused) {
  // Each length disagrees with dmSize + dmDriverExtra: 255 and 257 against 256, 220 bytes against
  // a dmSize of 300, and 40 bytes that cannot even hold the size fields.
  struct Case {
    const char* name;
    size_t length;
    WORD size;
    WORD extra;
  } cases[] = {
      {"private part one byte short", 220 + 35, 220, 36},
      {"one byte more than the sizes", 220 + 37, 220, 36},
      {"dmSize beyond the bytes", 220, 300, 0},
      {"shorter than the header fields", 40, 40, 0},
  };
  HANDLE h = Open(u"\\\\PRINTSRV\\Shared", PRINTER_ACCESS_USE);
  for (const Case& c : cases) {
    std::vector<uint8_t> devmode(c.length, 0x5A);
    // The size fields end at offsetof(dmDriverExtra) + 2, which is 72 bytes in DEVMODEW, so the
    // 40-byte case stays all 0x5A.
    if (c.length >= offsetof(DEVMODEW, dmDriverExtra) + 2) {
      std::memcpy(devmode.data() + offsetof(DEVMODEW, dmSize), &c.size, 2);
      std::memcpy(devmode.data() + offsetof(DEVMODEW, dmDriverExtra), &c.extra, 2);
    }
    // The store takes the bytes as given; the disagreement only shows when GetPrinterW reads them.
    ASSERT_TRUE(standin::SetPrinterDevmode(u"\\\\PRINTSRV\\Shared", devmode)) << c.name;
    DWORD needed = 0;
    std::vector<BYTE> buf(4096);
    // Both the probe and a call with ample room fail with ERROR_BADDB, so no caller gets a size
    // for a record that cannot be returned.
    EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed)) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BADDB)) << c.name;
    EXPECT_FALSE(GetPrinterW(h, 2, buf.data(), static_cast<DWORD>(buf.size()), &needed)) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BADDB)) << c.name;
    // The other levels carry no DEVMODE and still answer.
    EXPECT_FALSE(GetPrinter(h, 4).empty()) << c.name;
  }
  ClosePrinter(h);
}

// One printer value: a label for traces, the value name, its registry type and its exact bytes.
struct DataCase {
  const char* label;
  const char16_t* name;
  DWORD type;
  std::vector<BYTE> bytes;
};

// Appends one NUL terminator, plus a second when multi is set, to end a multi-string: u"a\0bc" of
// length 4 becomes 5 characters plus the terminator, 12 bytes.
std::vector<BYTE> Wide(std::u16string s, bool multi = false) {
  if (multi) s.push_back(0);
  std::vector<BYTE> b((s.size() + 1) * 2);
  std::memcpy(b.data(), s.c_str(), b.size());
  return b;
}

// Six values cover each type, a zero-length value, and a name holding a tab, % and |. The store
// file separates fields by tabs, as the damaged file written below shows.
std::vector<DataCase> DataCases() {
  return {
      {"string", u"HelpFileName", REG_SZ, Wide(u"ZTAEE1US.CHM")},
      {"dword", u"BatchInstallDone", REG_DWORD, {1, 0, 0, 0}},
      {"binary", u"xdmLockInfo", REG_BINARY, {0, 1, 2, 0xFF, 0x80, 0, 7}},
      {"multi string", u"Lists", REG_MULTI_SZ, Wide(std::u16string(u"a\0bc", 4), true)},
      {"empty binary", u"Empty", REG_BINARY, {}},
      {"odd name", u"tab\tand%percent|bar", REG_SZ, Wide(u"x")},
  };
}

TEST_F(SpoolerTest, PrinterDataRoundTrip) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  for (const DataCase& c : DataCases()) {
    // Written through the administrator's all-access handle.
    EXPECT_EQ(SetPrinterDataW(h, c.name, c.type, const_cast<BYTE*>(c.bytes.data()),
                              static_cast<DWORD>(c.bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS))
        << c.label;
  }
  // A second handle of a plain user reads them back, exact in type and size.
  standin::SetProfileValue("is_admin", "0");
  // Opened by a name in different case, by a plain user with read access.
  HANDLE r = Open(u"OFFICE", PRINTER_READ);
  for (const DataCase& c : DataCases()) {
    SCOPED_TRACE(c.label);
    DWORD type = 0, needed = 0;
    // The size probe is skipped for the zero-length value; for every other value it must answer
    // ERROR_MORE_DATA with the exact size and type.
    if (!c.bytes.empty()) {
      EXPECT_EQ(GetPrinterDataW(r, c.name, &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
      EXPECT_EQ(needed, c.bytes.size());
      EXPECT_EQ(type, c.type);
    }
    // Four extra 0xEE bytes check that exactly needed bytes are written.
    std::vector<BYTE> out(c.bytes.size() + 4, 0xEE);
    EXPECT_EQ(GetPrinterDataW(r, c.name, &type, out.data(), static_cast<DWORD>(out.size()), &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(needed, c.bytes.size());
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + needed), c.bytes);
    EXPECT_EQ(out[needed], 0xEE);
  }
  DWORD type = 0, needed = 0;
  BYTE buf[4];
  // Lookup of a value name ignores case.
  EXPECT_EQ(GetPrinterDataW(r, u"helpfilename", &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(GetPrinterDataW(r, u"Missing", &type, buf, 4, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Values of one printer are not another's.
  HANDLE other = Open(u"\\\\PRINTSRV\\Shared", PRINTER_READ);
  // Values are kept per printer, and Shared has none.
  EXPECT_EQ(GetPrinterDataW(other, u"HelpFileName", &type, buf, 4, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(other);
  ClosePrinter(r);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, PrinterDataWriteAccess) {
  DWORD one = 1;
  // Opened while is_admin is still 1; this handle keeps its access after the switch to a plain
  // user.
  HANDLE admin = Open(u"Office", PRINTER_ALL_ACCESS);
  standin::SetProfileValue("is_admin", "0");
  // Neither read nor use access allows writing or deleting values.
  for (ACCESS_MASK access : {PRINTER_READ, PRINTER_ACCESS_USE}) {
    HANDLE h = Open(u"Office", access);
    EXPECT_EQ(SetPrinterDataW(h, u"Permission", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(DeletePrinterDataW(h, u"Permission"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(h);
  }
  // The handle an administrator opened keeps its access.
  EXPECT_EQ(SetPrinterDataW(admin, u"Permission", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  // Delete finds the value without regard to case, so a second delete finds nothing.
  EXPECT_EQ(DeletePrinterDataW(admin, u"PERMISSION"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(DeletePrinterDataW(admin, u"Permission"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A null data pointer with a nonzero size is refused.
  EXPECT_EQ(SetPrinterDataW(admin, u"Bad", REG_BINARY, nullptr, 4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ClosePrinter(admin);
}

TEST_F(SpoolerTest, EnumPrinterData) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  DWORD nameBytes = 0, dataBytes = 0, type = 0;
  // On an empty store, index 0 is already past the end.
  EXPECT_EQ(EnumPrinterDataW(h, 0, nullptr, 0, &nameBytes, &type, nullptr, 0, &dataBytes),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  for (const DataCase& c : DataCases()) {
    SetPrinterDataW(h, c.name, c.type, const_cast<BYTE*>(c.bytes.data()), static_cast<DWORD>(c.bytes.size()));
  }
  // Rewriting a value keeps its place.
  DWORD two = 2;
  // Rewritten under an uppercase name, the value keeps index 1, but its stored name takes the new
  // spelling, as checked below.
  SetPrinterDataW(h, u"BATCHINSTALLDONE", REG_DWORD, reinterpret_cast<BYTE*>(&two), 4);
  // With zero-size buffers the call reports the largest name and the largest data over all values,
  // not those of index 0. The odd name has 19 characters, so (19 + 1) * 2 = 40 bytes; the help
  // file string is 13 characters with its NUL, 26 bytes.
  ASSERT_EQ(EnumPrinterDataW(h, 0, nullptr, 0, &nameBytes, &type, nullptr, 0, &dataBytes),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(nameBytes, (std::u16string(u"tab\tand%percent|bar").size() + 1) * 2);
  EXPECT_EQ(dataBytes, Wide(u"ZTAEE1US.CHM").size());
  std::vector<DataCase> cases = DataCases();
  std::vector<char16_t> name(nameBytes / 2);
  std::vector<BYTE> data(dataBytes);
  // Values come back in the order in which they were first written.
  for (DWORD i = 0; i < cases.size(); ++i) {
    DWORD n = 0, d = 0;
    ASSERT_EQ(EnumPrinterDataW(h, i, name.data(), nameBytes, &n, &type, data.data(), dataBytes, &d),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(name.data()), i == 1 ? u"BATCHINSTALLDONE" : cases[i].name);
    EXPECT_EQ(type, cases[i].type);
  }
  DWORD n = 0, d = 0;
  EXPECT_EQ(EnumPrinterDataW(h, static_cast<DWORD>(cases.size()), name.data(), nameBytes, &n, &type, data.data(),
                             dataBytes, &d),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  // A 4-byte name buffer is too small: ERROR_MORE_DATA reports the 26 bytes that HelpFileName
  // needs.
  EXPECT_EQ(EnumPrinterDataW(h, 0, name.data(), 4, &n, &type, data.data(), dataBytes, &d),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(n, (std::u16string(u"HelpFileName").size() + 1) * 2);
  ClosePrinter(h);
}

// Several processes write values of one printer at the same time; every
// value of every process is there afterwards, and a read in another
// process gives back the bytes and the type.
TEST_F(SpoolerTest, ProcessesWritingAtOnceLoseNothing) {
  // 4 processes × 40 values = 160 values expected at the end.
  constexpr int kProcesses = 4;
  constexpr int kValues = 40;
  std::vector<FILE*> writers;
  for (int p = 0; p < kProcesses; ++p) {
    // Each worldprobe writes kValues values named P<p>_<i>, with type 4 (REG_DWORD) and hex data
    // 0<p>000000, which is the little-endian DWORD p.
    std::string command = std::string(TPLX_BIN_DIR) + "/worldprobe spool-data-write Office P" + std::to_string(p) +
                          "_ 4 0" + std::to_string(p) + "000000 " + std::to_string(kValues);
    // All writers are started before any of them is read, so they run at the same time.
    writers.push_back(popen(command.c_str(), "r"));
    ASSERT_NE(writers.back(), nullptr);
  }
  for (FILE* w : writers) {
    char line[64] = {};
    // Each writer prints one line with its count and must exit with 0.
    EXPECT_NE(fgets(line, sizeof line, w), nullptr);
    EXPECT_EQ(std::string(line), "written " + std::to_string(kValues) + "\n");
    EXPECT_EQ(pclose(w), 0);
  }
  HANDLE h = Open(u"Office", PRINTER_READ);
  DWORD count = 0;
  for (DWORD i = 0;; ++i) {
    char16_t name[32];
    DWORD nameBytes = 0, dataBytes = 0, type = 0, value = 0;
    if (EnumPrinterDataW(h, i, name, sizeof name, &nameBytes, &type, reinterpret_cast<BYTE*>(&value), 4,
                         &dataBytes) != ERROR_SUCCESS) {
      break;
    }
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // name[1] is the process digit after P, and the value that process wrote equals that digit.
    EXPECT_EQ(value, static_cast<DWORD>(name[1] - u'0'));
    ++count;
  }
  EXPECT_EQ(count, static_cast<DWORD>(kProcesses * kValues));
  ClosePrinter(h);
  // A separate process reads the value by its lowercase name and prints the type and hex bytes;
  // p3_39 is the last value of process 3.
  FILE* reader = popen((std::string(TPLX_BIN_DIR) + "/worldprobe spool-data-read office p3_39").c_str(), "r");
  ASSERT_NE(reader, nullptr);
  char line[64] = {};
  EXPECT_NE(fgets(line, sizeof line, reader), nullptr);
  EXPECT_EQ(std::string(line), "4 03000000\n");
  EXPECT_EQ(pclose(reader), 0);
}

TEST_F(SpoolerTest, DamagedStoreFilesFailClearly) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  DWORD one = 1;
  ASSERT_EQ(SetPrinterDataW(h, u"Flag", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  // Folder 1 holds Office's files, Office being the first printer added.
  std::string folder = world_.root() + "/spool/printers/1";
  // The data file is replaced with a line whose hex field holds a character that is not hex.
  std::ofstream(folder + "/data.txt", std::ios::trunc) << "Flag\t4\t0100000Z\n";
  DWORD type = 0, needed = 0;
  // While the damaged file exists, both the read and the write fail with ERROR_BADDB.
  EXPECT_EQ(GetPrinterDataW(h, u"Flag", &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_BADDB));
  EXPECT_EQ(SetPrinterDataW(h, u"Other", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            static_cast<DWORD>(ERROR_BADDB));
  std::ifstream in(folder + "/data.txt");
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The failed write left the damaged file untouched instead of rewriting it.
  EXPECT_EQ(kept, "Flag\t4\t0100000Z\n");
  ClosePrinter(h);
  // A printer whose record is damaged is not there; the others are.
  std::ofstream(folder + "/printer.txt", std::ios::trunc) << "garbage";
  HANDLE none = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &none, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  ClosePrinter(Open(u"\\\\PRINTSRV\\Shared", PRINTER_READ));
}

// A small ext2 file system on a loop device, mounted for the life of the
// object where this process may mount one (root, with mkfs.ext2 and mount
// at hand); path() is empty elsewhere. Its 128-byte inodes keep file times
// in whole seconds and a freed inode number goes to the next new file, so
// a file replaced twice within a second can look exactly as it did.
class CoarseFileSystem {
 public:
  CoarseFileSystem() {
    // Mounting needs root; any other user keeps an empty path, and the tests then run in the usual
    // folder.
    if (geteuid() != 0) return;
    std::string base = std::filesystem::temp_directory_path().string() + "/tplx-coarse-XXXXXX";
    // Paths holding a single quote are skipped, because each path goes to the shell inside single
    // quotes.
    if (base.find('\'') != std::string::npos || mkdtemp(base.data()) == nullptr) return;
    base_ = base;
    std::string image = base_ + "/fs.img";
    std::string mountPoint = base_ + "/mnt";
    std::error_code ec;
    std::filesystem::create_directory(mountPoint, ec);
    std::ofstream(image).close();
    // The image is 32 << 20 bytes, 32 MiB; -I 128 below sets the 128-byte inodes.
    std::filesystem::resize_file(image, 32 << 20, ec);
    if (ec || !Run("mkfs.ext2 -q -F -I 128 '" + image + "'") ||
        !Run("mount -o loop '" + image + "' '" + mountPoint + "'")) {
      return;
    }
    // path_ is set only after the mount succeeded, so an empty path() means nothing is mounted.
    path_ = mountPoint;
  }
  ~CoarseFileSystem() {
    // A mount that is still busy falls back to a lazy unmount; the image and folders are removed
    // afterwards.
    if (!path_.empty() && !Run("umount '" + path_ + "'")) Run("umount -l '" + path_ + "'");
    std::error_code ec;
    if (!base_.empty()) std::filesystem::remove_all(base_, ec);
  }
  CoarseFileSystem(const CoarseFileSystem&) = delete;
  CoarseFileSystem& operator=(const CoarseFileSystem&) = delete;
  const std::string& path() const { return path_; }

 private:
  // The command's output is discarded, and success means exit status 0.
  static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

  std::string base_;
  std::string path_;
};

// A world with the test driver and the printer "Office", made on the
// coarse file system when one can be mounted (else in the usual place,
// where an ext4 folder still ticks in milliseconds and reuses inodes).
class SpoolerStoreTest : public ::testing::Test {
 protected:
  SpoolerStoreTest() {
    // TMPDIR points at the mount only while the world is made; afterwards it gets back its earlier
    // value, or is unset if there was none.
    const char* saved = std::getenv("TMPDIR");
    std::string previous = saved != nullptr ? saved : "";
    if (!fs_.path().empty()) setenv("TMPDIR", fs_.path().c_str(), 1);
    // The optional delays making the world until TMPDIR is set.
    world_.emplace();
    if (saved != nullptr) {
      setenv("TMPDIR", previous.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  void SetUp() override {
    // Records which file system was used, so a pass in the usual folder can be told apart from one
    // on ext2.
    RecordProperty("file_system", fs_.path().empty() ? "temporary folder" : "ext2 loop mount");
    standin::SetProfileValue("is_admin", "1");
    InstallDriver();
    AddPrinter(u"Office");
  }
  void TearDown() override { EXPECT_EQ(standin::OpenPrinterHandleCount(), 0u); }

  static HANDLE OpenOffice() {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, &defaults)) << GetLastError();
    return h;
  }

  CoarseFileSystem fs_;  // declared first: unmounted after the world is gone
  std::optional<standin::TempWorld> world_;
};

// Writes the hex of a DWORD's little-endian bytes: 0x10001 gives "01000100", the form worldprobe
// takes.
std::string DwordHex(DWORD v) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
  return text;
}

// This process writes (and so knows the file it wrote), another process
// replaces the file twice with one of the same size, then this process
// writes again: the other process's last value must survive, round after
// round, however alike the two files look on disk.
TEST_F(SpoolerStoreTest, WriteAfterTwoForeignReplacementsKeepsThem) {
  // The helper process answers "ready", then applies each "name type hex" line and answers
  // "written".
  standin::ChildProcess other;
  ASSERT_TRUE(other.Start({std::string(TPLX_BIN_DIR) + "/worldprobe", "spool-data-serve", "Office"}));
  std::string line;
  ASSERT_TRUE(other.ReadLine(&line));
  ASSERT_EQ(line, "ready");
  HANDLE h = OpenOffice();
  DWORD mine = 0;
  // Theirs exists from the start, so every later file holds the same names and keeps its size when
  // only a value changes.
  ASSERT_EQ(SetPrinterDataW(h, u"Theirs", REG_DWORD, reinterpret_cast<BYTE*>(&mine), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  int lost = 0;
  for (DWORD round = 1; round <= 100; ++round) {
    mine = round;
    ASSERT_EQ(SetPrinterDataW(h, u"Mine", REG_DWORD, reinterpret_cast<BYTE*>(&mine), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    // 0x10000 + round and 0x20000 + round have hex forms of the same length, so both replacements
    // keep the file size.
    for (DWORD theirs : {0x10000 + round, 0x20000 + round}) {
      ASSERT_TRUE(other.WriteLine("Theirs 4 " + DwordHex(theirs)));
      ASSERT_TRUE(other.ReadLine(&line));
      ASSERT_EQ(line, "written");
    }
    // This second write must merge into the file as the other process left it, not into what this
    // process last wrote.
    ASSERT_EQ(SetPrinterDataW(h, u"Mine", REG_DWORD, reinterpret_cast<BYTE*>(&mine), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    DWORD type = 0, value = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(h, u"Theirs", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    // Losses are counted instead of asserted, so one run reports how many of the 100 rounds lost
    // the value.
    if (value != 0x20000 + round) ++lost;
  }
  EXPECT_EQ(lost, 0);
  ClosePrinter(h);
  other.CloseInput();
  EXPECT_EQ(other.Wait(), 0);
}

// Eight processes rewrite their own twenty values in six rounds at once:
// afterwards every value holds its writer's last round.
TEST_F(SpoolerStoreTest, EightWritersInRoundsLoseNothing) {
  constexpr int kProcesses = 8;
  constexpr int kValues = 20;
  constexpr int kRounds = 6;
  std::vector<std::unique_ptr<standin::ChildProcess>> writers;
  for (int p = 0; p < kProcesses; ++p) {
    writers.push_back(std::make_unique<standin::ChildProcess>());
    // Each writer sets its own names W<p>_<i> to the round number, 1 through kRounds, with all
    // writers running at once.
    ASSERT_TRUE(writers.back()->Start({std::string(TPLX_BIN_DIR) + "/worldprobe", "spool-data-rounds", "Office",
                                       "W" + std::to_string(p) + "_", std::to_string(kValues),
                                       std::to_string(kRounds)}));
  }
  for (auto& w : writers) {
    std::string line;
    // Waits up to 60000 for the line while all eight contend; each writer must report 20 × 6 = 120
    // writes.
    ASSERT_TRUE(w->ReadLine(&line, 60000));
    EXPECT_EQ(line, "written " + std::to_string(kValues * kRounds));
    EXPECT_EQ(w->Wait(), 0);
  }
  HANDLE h = OpenOffice();
  int missing = 0;
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kValues; ++i) {
      std::string name = "W" + std::to_string(p) + "_" + std::to_string(i);
      DWORD type = 0, value = 0, needed = 0;
      DWORD rc = GetPrinterDataW(h, std::u16string(name.begin(), name.end()).c_str(), &type,
                                 reinterpret_cast<BYTE*>(&value), 4, &needed);
      // A value that is missing, or that is short of the last round, counts as missing.
      if (rc != ERROR_SUCCESS || value != static_cast<DWORD>(kRounds)) ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
  ClosePrinter(h);
}

// The config file of the printer's driver as GetPrinterDriverW gives it.
std::u16string ConfigFileOf(HANDLE h) {
  // Reads level 2 into a fixed 4096 bytes and returns only the file name after the last backslash,
  // or "(failed)".
  DWORD needed = 0;
  std::vector<BYTE> buf(4096);
  if (!GetPrinterDriverW(h, nullptr, 2, buf.data(), static_cast<DWORD>(buf.size()), &needed)) return u"(failed)";
  DRIVER_INFO_2W info;
  std::memcpy(&info, buf.data(), sizeof info);
  std::u16string path = info.pConfigFile;
  return path.substr(path.rfind(u'\\') + 1);
}

// Driver names are compared exactly, including case.
bool Installed(const char16_t* name) {
  std::vector<standin::DriverSetup> drivers = standin::InstalledDrivers();
  return std::any_of(drivers.begin(), drivers.end(), [&](const standin::DriverSetup& d) { return d.name == name; });
}

// Another process replaces the printer's driver record, round after round,
// with one of the same size right after this process read it: each read
// here gives that process's last record. A driver it adds and then deletes
// comes and goes here too.
TEST_F(SpoolerStoreTest, DriverChangedByAnotherProcessIsSeen) {
  standin::ChildProcess other;
  ASSERT_TRUE(other.Start({std::string(TPLX_BIN_DIR) + "/worldprobe", "spool-driver-serve"}));
  std::string line;
  ASSERT_TRUE(other.ReadLine(&line));
  ASSERT_EQ(line, "ready");
  HANDLE h = OpenOffice();
  ASSERT_EQ(ConfigFileOf(h), u"ZTAEE130.DLL");
  int stale = 0;
  for (int round = 0; round < 40; ++round) {
    // Config names cycle from ZTAEE130.DLL to ZTAEE139.DLL, all of one length, so each new record
    // has the same size as the old one.
    std::string config = "ZTAEE13" + std::to_string(round % 10) + ".DLL";
    // Two reads in a row must agree, so this process holds the current record before the other
    // process replaces it.
    ASSERT_EQ(ConfigFileOf(h), ConfigFileOf(h));
    ASSERT_TRUE(other.WriteLine("add Test Driver " + config));
    ASSERT_TRUE(other.ReadLine(&line));
    ASSERT_EQ(line, "done");
    // The read right after the change must give the new name.
    if (ConfigFileOf(h) != std::u16string(config.begin(), config.end())) ++stale;
  }
  EXPECT_EQ(stale, 0);
  ASSERT_FALSE(Installed(u"Other"));
  // The other process adds a driver and then deletes it, and InstalledDrivers here must follow
  // both changes.
  ASSERT_TRUE(other.WriteLine("add Other ZTAEE130.DLL"));
  ASSERT_TRUE(other.ReadLine(&line));
  ASSERT_EQ(line, "done");
  EXPECT_TRUE(Installed(u"Other"));
  ASSERT_TRUE(other.WriteLine("delete Other"));
  ASSERT_TRUE(other.ReadLine(&line));
  ASSERT_EQ(line, "done");
  EXPECT_FALSE(Installed(u"Other"));
  ClosePrinter(h);
  other.CloseInput();
  EXPECT_EQ(other.Wait(), 0);
}

TEST_F(SpoolerTest, PrinterDriverPaths) {
  HANDLE h = Open(u"Office", PRINTER_READ);
  // A null environment and "Windows x64" name the same driver and give the same level 3 answer.
  for (LPWSTR environment : {static_cast<LPWSTR>(nullptr), const_cast<LPWSTR>(u"Windows x64")}) {
    DWORD needed = 0;
    ASSERT_FALSE(GetPrinterDriverW(h, environment, 3, nullptr, 0, &needed));
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterDriverW(h, environment, 3, buf.data(), needed, &needed));
    DRIVER_INFO_3W info;
    std::memcpy(&info, buf.data(), sizeof info);
    const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    EXPECT_EQ(info.cVersion, 3u);
    EXPECT_EQ(Str(info.pName), kDriver);
    EXPECT_EQ(Str(info.pEnvironment), u"Windows x64");
    EXPECT_EQ(Str(info.pDriverPath), folder + u"ZTAEE100.DLL");
    EXPECT_EQ(Str(info.pConfigFile), folder + u"ZTAEE130.DLL");
    EXPECT_EQ(Str(info.pDataFile), folder + u"ZTAEE1.XPD");
    EXPECT_EQ(Str(info.pHelpFile), folder + u"ZTAEE1US.CHM");
    // Dependent files form a multi-string: each full path ends in a NUL, and one more NUL closes
    // the list.
    std::u16string deps = folder + u"ZTAEE140.DLL" + u'\0' + folder + u"ZTAEE172.ini" + u'\0' + u'\0';
    // The last character must lie inside the buffer before the string is read by its length.
    ASSERT_TRUE(InBuffer(buf, info.pDependentFiles + deps.size() - 1));
    EXPECT_EQ(std::u16string(info.pDependentFiles, deps.size()), deps);
  }
  DWORD needed = 0;
  std::vector<BYTE> buf(4096);
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 2, buf.data(), 4096, &needed));
  // A known environment without this driver gives ERROR_UNKNOWN_PRINTER_DRIVER, while an unknown
  // environment gives ERROR_INVALID_ENVIRONMENT.
  EXPECT_FALSE(GetPrinterDriverW(h, const_cast<LPWSTR>(u"Windows NT x86"), 2, buf.data(), 4096, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_FALSE(GetPrinterDriverW(h, const_cast<LPWSTR>(u"Amiga"), 2, buf.data(), 4096, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buf.data(), 4096, &needed));
  EXPECT_EQ(Str(reinterpret_cast<LPWSTR>(buf.data())), u"C:\\Windows\\System32\\spool\\drivers\\x64");
  // needed counts the NUL: (37 characters + 1) * 2 = 76 bytes.
  EXPECT_EQ(needed, (std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64").size() + 1) * 2);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, Forms) {
  // An empty printer name adds a user form that every printer sees; a printer name adds a form for
  // that printer alone.
  ASSERT_TRUE(standin::AddForm(u"", {u"Banner", 210000, 900000}));
  ASSERT_TRUE(standin::AddForm(u"Office", {u"Card", 55000, 91000, 1000, 1000, 54000, 90000}));
  // "a4" clashes with the built-in A4, because form names compare without case.
  EXPECT_FALSE(standin::AddForm(u"Office", {u"a4", 1, 1}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // A zero width is refused.
  EXPECT_FALSE(standin::AddForm(u"", {u"Flat", 0, 10}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_SIZE));

  HANDLE h = Open(u"Office", PRINTER_READ);
  DWORD needed = 0, count = 0;
  ASSERT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(EnumFormsW(h, 1, buf.data(), needed, &needed, &count));
  // The 47 built-in forms sit at indexes 0 to 46, followed by the user form at 47 and Office's own
  // form at 48.
  ASSERT_EQ(count, 49u);
  std::vector<FORM_INFO_1W> forms(count);
  std::memcpy(forms.data(), buf.data(), count * sizeof(FORM_INFO_1W));
  // Each built-in form sits at its DMPAPER value minus one.
  struct Case {
    size_t index;
    const char16_t* name;
    DWORD flags;
    LONG cx, cy;
  } cases[] = {
      {DMPAPER_LETTER - 1, u"Letter", FORM_BUILTIN, 215900, 279400},
      {DMPAPER_A4 - 1, u"A4", FORM_BUILTIN, 210000, 297000},
      {DMPAPER_B5 - 1, u"B5 (JIS)", FORM_BUILTIN, 182000, 257000},
      {19, u"Envelope #10", FORM_BUILTIN, 104775, 241300},
      {47, u"Banner", FORM_USER, 210000, 900000},
      {48, u"Card", FORM_PRINTER, 55000, 91000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(forms[c.index].pName), c.name);
    EXPECT_EQ(forms[c.index].Flags, c.flags);
    EXPECT_EQ(forms[c.index].Size.cx, c.cx);
    EXPECT_EQ(forms[c.index].Size.cy, c.cy);
  }
  EXPECT_EQ(forms[48].ImageableArea.left, 1000);
  // Banner was added without an imageable area, so its right edge is its full width.
  EXPECT_EQ(forms[47].ImageableArea.right, 210000);

  // GetFormW finds the form without regard to case.
  ASSERT_TRUE(GetFormW(h, const_cast<LPWSTR>(u"card"), 1, buf.data(), needed, &needed));
  FORM_INFO_1W card;
  std::memcpy(&card, buf.data(), sizeof card);
  EXPECT_EQ(Str(card.pName), u"Card");
  EXPECT_FALSE(GetFormW(h, const_cast<LPWSTR>(u"Napkin"), 1, buf.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  ClosePrinter(h);

  // The other printer sees the user form but not Office's own.
  h = Open(u"\\\\PRINTSRV\\Shared", PRINTER_READ);
  EXPECT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
  buf.resize(needed);
  ASSERT_TRUE(EnumFormsW(h, 1, buf.data(), needed, &needed, &count));
  // Shared sees the 47 built-in forms plus Banner, 48 in all.
  EXPECT_EQ(count, 48u);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, Jobs) {
  // CreateJob returns the new id, or 0 on failure.
  uint32_t id = standin::CreateJob(u"Office", u"alice", u"Quarterly report");
  ASSERT_NE(id, 0u);
  HANDLE h = Open(u"Office", PRINTER_ACCESS_USE);
  for (DWORD level : {1u, 2u}) {
    DWORD needed = 0;
    ASSERT_FALSE(GetJobW(h, id, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetJobW(h, id, level, buf.data(), needed, &needed));
    if (level == 1) {
      JOB_INFO_1W job;
      std::memcpy(&job, buf.data(), sizeof job);
      EXPECT_EQ(job.JobId, id);
      EXPECT_EQ(Str(job.pUserName), u"alice");
      EXPECT_EQ(Str(job.pDocument), u"Quarterly report");
      EXPECT_EQ(Str(job.pPrinterName), u"Office");
    } else {
      JOB_INFO_2W job;
      std::memcpy(&job, buf.data(), sizeof job);
      EXPECT_EQ(Str(job.pUserName), u"alice");
      EXPECT_EQ(Str(job.pDriverName), kDriver);
    }
  }
  DWORD needed = 0;
  // An id with no job is refused with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(GetJobW(h, id + 100, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, JobIdsAreNotReusedAfterTheCountersAreLost) {
  uint32_t first = standin::CreateJob(u"Office", u"alice", u"one");
  uint32_t second = standin::CreateJob(u"Office", u"alice", u"two");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  // Deleting the counters file loses the stored next id.
  ASSERT_EQ(std::remove((world_.root() + "/spool/counters.txt").c_str()), 0);
  uint32_t third = standin::CreateJob(u"Office", u"bob", u"three");
  // The new id must still be above every id in use.
  EXPECT_GT(third, std::max(first, second));
  std::ifstream in(world_.root() + "/spool/printers/1/jobs.txt");
  std::string jobs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(jobs.find("three"), std::string::npos);
  HANDLE h = Open(u"Office", PRINTER_ACCESS_USE);
  DWORD needed = 0;
  GetJobW(h, first, 1, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetJobW(h, first, 1, buf.data(), needed, &needed));
  JOB_INFO_1W job;
  std::memcpy(&job, buf.data(), sizeof job);
  EXPECT_EQ(Str(job.pDocument), u"one") << "the first job keeps its id alone";
  ClosePrinter(h);
}

TEST_F(SpoolerTest, SetPrinter) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  std::vector<BYTE> buf = GetPrinter(h, 2);
  PRINTER_INFO_2W info;
  std::memcpy(&info, buf.data(), sizeof info);
  // A 220-byte DEVMODE without private bytes, with dmCopies set to 3 to mark it.
  std::vector<uint8_t> devmode(220, 0);
  WORD size = 220;
  std::memcpy(devmode.data() + offsetof(DEVMODEW, dmSize), &size, 2);
  devmode[offsetof(DEVMODEW, dmCopies)] = 3;
  info.Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  info.pComment = const_cast<LPWSTR>(u"moved");
  info.pDevMode = reinterpret_cast<LPDEVMODEW>(devmode.data());
  // Level 2 replaces the given fields. pComment and pDevMode point into this test's memory, so the
  // read-back below shows the stored copies.
  ASSERT_TRUE(SetPrinterW(h, 2, reinterpret_cast<BYTE*>(&info), 0));
  buf = GetPrinter(h, 2);
  std::memcpy(&info, buf.data(), sizeof info);
  // The LOCAL attribute stays alongside the added BIDI.
  EXPECT_EQ(info.Attributes, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI);
  EXPECT_EQ(Str(info.pComment), u"moved");
  ASSERT_NE(info.pDevMode, nullptr);
  EXPECT_EQ(std::memcmp(info.pDevMode, devmode.data(), 220), 0);

  // Empties the journal, so only the level 7 calls below are counted.
  standin::ClearSetPrinterJournal();
  PRINTER_INFO_7W publish = {nullptr, DSPRINT_UPDATE};
  ASSERT_TRUE(SetPrinterW(h, 7, reinterpret_cast<BYTE*>(&publish), 0));
  // Action 0x40 is refused and not journaled, so the journal holds exactly one call.
  publish.dwAction = 0x40;
  EXPECT_FALSE(SetPrinterW(h, 7, reinterpret_cast<BYTE*>(&publish), 0));
  std::vector<standin::SetPrinterCall> journal = standin::SetPrinterJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].printer, u"Office");
  EXPECT_EQ(journal[0].level, 7u);
  EXPECT_EQ(journal[0].action, DSPRINT_UPDATE);

  // Level 0 with a command pauses the printer; the unknown command 99 fails with
  // ERROR_INVALID_PRINTER_COMMAND.
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  buf = GetPrinter(h, 2);
  std::memcpy(&info, buf.data(), sizeof info);
  EXPECT_EQ(info.Status, PRINTER_STATUS_PAUSED);
  EXPECT_FALSE(SetPrinterW(h, 0, nullptr, 99));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_COMMAND));
  ClosePrinter(h);

  standin::SetProfileValue("is_admin", "0");
  h = Open(u"Office", PRINTER_READ);
  publish.dwAction = DSPRINT_UPDATE;
  // A plain user's read handle may not publish.
  EXPECT_FALSE(SetPrinterW(h, 7, reinterpret_cast<BYTE*>(&publish), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, EnumPrinters) {
  // When both flags are given, local printers come before connections.
  struct Case {
    DWORD flags;
    std::vector<std::u16string> names;
  } cases[] = {
      {PRINTER_ENUM_LOCAL, {u"Office"}},
      {PRINTER_ENUM_CONNECTIONS, {u"\\\\PRINTSRV\\Shared"}},
      {PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, {u"Office", u"\\\\PRINTSRV\\Shared"}},
  };
  for (const Case& c : cases) {
    for (DWORD level : {1u, 2u, 4u}) {
      DWORD needed = 0, count = 0;
      EXPECT_FALSE(EnumPrintersW(c.flags, nullptr, level, nullptr, 0, &needed, &count));
      std::vector<BYTE> buf(needed);
      ASSERT_TRUE(EnumPrintersW(c.flags, nullptr, level, buf.data(), needed, &needed, &count));
      ASSERT_EQ(count, c.names.size());
      for (DWORD i = 0; i < count; ++i) {
        LPWSTR name = nullptr;
        if (level == 1) {
          PRINTER_INFO_1W r;
          // Each level returns an array of that level's struct at the start of the buffer, so
          // record i is at i * sizeof r.
          std::memcpy(&r, buf.data() + i * sizeof r, sizeof r);
          name = r.pName;
        } else if (level == 2) {
          PRINTER_INFO_2W r;
          std::memcpy(&r, buf.data() + i * sizeof r, sizeof r);
          name = r.pPrinterName;
        } else {
          PRINTER_INFO_4W r;
          std::memcpy(&r, buf.data() + i * sizeof r, sizeof r);
          name = r.pPrinterName;
        }
        EXPECT_EQ(Str(name), c.names[i]);
      }
    }
  }
}

TEST_F(SpoolerTest, DeletedPrinterTakesItsData) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  DWORD one = 1;
  ASSERT_EQ(SetPrinterDataW(h, u"Flag", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  // Deleting by a lowercase name invalidates the handle that is still open to the printer.
  ASSERT_TRUE(standin::DeletePrinter(u"office"));
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(h, u"Flag", &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ClosePrinter(h);
  // A printer added again under the same name starts with no values.
  AddPrinter(u"Office");
  h = Open(u"Office", PRINTER_READ);
  EXPECT_EQ(GetPrinterDataW(h, u"Flag", &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(h);
  EXPECT_FALSE(standin::DeletePrinter(u"Office2"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // The driver is still in use by the printers, so deletion fails with
  // ERROR_PRINTER_DRIVER_IN_USE.
  EXPECT_FALSE(standin::DeleteDriver(kDriver));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
}

TEST_F(SpoolerTest, AddPrinterRefusals) {
  standin::PrinterSetup p;
  p.driver = kDriver;
  // Duplicate names are found without regard to case. A name holding a backslash, or an empty
  // name, is invalid, and an unknown driver is refused.
  struct Case {
    const char16_t* name;
    const char16_t* driver;
    DWORD error;
  } cases[] = {
      {u"Office", kDriver, ERROR_PRINTER_ALREADY_EXISTS},
      {u"OFFICE", kDriver, ERROR_PRINTER_ALREADY_EXISTS},
      {u"a\\b", kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"", kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"New", u"No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
  };
  for (const Case& c : cases) {
    p.name = c.name;
    p.driver = c.driver;
    EXPECT_FALSE(standin::AddPrinter(p));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

// A world whose driver's config DLL is the probe interface DLL, entered as
// a plain user. The test keeps the DLL loaded to read its call log.
class DriverDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plain user, so the tests show that the driver's steps run with spooler rights.
    standin::SetProfileValue("is_admin", "0");
    std::u16string path = standin::DriverFolder() + u"PROBE130.DLL";
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libspooler_driver_probe.so", path));
    standin::DriverSetup d;
    d.name = kDriver;
    d.driverFile = u"PROBE100.DLL";
    // The record names the DLL in lowercase although the file was installed in uppercase, and the
    // tests below show the DLL is still found.
    d.configFile = u"probe130.dll";
    d.dataFile = u"PROBE.XPD";
    ASSERT_TRUE(standin::AddDriver(d));
    // Bare Driver reuses the record with a config DLL that was never installed.
    d.name = u"Bare Driver";
    d.configFile = u"NOPE.DLL";
    ASSERT_TRUE(standin::AddDriver(d));
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr);
    // ProbeLog returns the calls the DLL has recorded so far as one string of "name printer;"
    // entries.
    log_ = reinterpret_cast<const char* (*)()>(GetProcAddress(module_, "ProbeLog"));
    ASSERT_NE(log_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
    EXPECT_EQ(standin::OpenPrinterHandleCount(), 0u);
  }
  std::string Log() { return log_(); }

  standin::TempWorld world_;
  HMODULE module_ = nullptr;
  const char* (*log_)() = nullptr;
};

TEST_F(DriverDllTest, AddAndDeleteRunTheDriversSteps) {
  AddPrinter(u"Desk");
  // Adding Desk must leave exactly this sequence in the log: two convert calls, then the event
  // call.
  EXPECT_EQ(Log(), "convert4 Desk;convert4 Desk;event3 Desk;");
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &h, nullptr));
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  PRINTER_INFO_2W info;
  std::memcpy(&info, buf.data(), sizeof info);
  ASSERT_NE(info.pDevMode, nullptr);
  // The default DEVMODE is a full DEVMODEW followed by 16 private bytes from the DLL.
  EXPECT_EQ(info.pDevMode->dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(info.pDevMode->dmDriverExtra, 16);
  EXPECT_EQ(std::u16string(info.pDevMode->dmDeviceName), u"Desk");
  EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(info.pDevMode) + sizeof(DEVMODEW), "PROBEPRIVATEPART", 16), 0);
  // The driver wrote printer data with administrator access although the
  // user who added the printer is a plain user, and the user is plain again.
  DWORD value = 0, type = 0;
  EXPECT_EQ(GetPrinterDataW(h, u"Initialized", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(value, 1u);
  ClosePrinter(h);
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  // The plain user still cannot open Desk with all access.
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &h, &all));

  AddPrinter(u"Desk", u"SRV");
  // The event call for a connection names the printer with its server.
  EXPECT_NE(Log().find("event1 \\\\SRV\\Desk;"), std::string::npos) << Log();
  ASSERT_TRUE(standin::DeletePrinter(u"Desk"));
  ASSERT_TRUE(standin::DeletePrinter(u"\\\\SRV\\Desk"));
  std::string log = Log();
  // Deleting gives one event per printer, in the order the printers were deleted.
  EXPECT_TRUE(log.ends_with("event4 Desk;event2 \\\\SRV\\Desk;")) << log;
}

// An add killed while the driver's steps run: no other process sees the
// printer meanwhile, a second add of the name is refused while the first
// lives, and once it is dead the printer is absent and adds anew, whole.
TEST_F(DriverDllTest, AnAddKilledMidwayLeavesNoHalfMadePrinter) {
  // C:\stall is created before the child starts. The test then waits for C:\stalled and takes it
  // as the sign that the child's add is inside the DLL.
  HANDLE stall = CreateFileW(u"C:\\stall", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(stall, INVALID_HANDLE_VALUE);
  CloseHandle(stall);
  // The child adds Desk and leaves through _exit without returning to the test framework.
  pid_t adder = fork();
  if (adder == 0) {
    standin::PrinterSetup p;
    p.name = u"Desk";
    p.driver = kDriver;
    standin::AddPrinter(p);
    _exit(0);
  }
  // Waits up to 3000 × 10 ms, 30 seconds.
  for (int i = 0; i < 3000 && GetFileAttributesW(u"C:\\stalled") == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  ASSERT_NE(GetFileAttributesW(u"C:\\stalled"), INVALID_FILE_ATTRIBUTES);
  HANDLE h = nullptr;
  // While the add is unfinished, no one can open Desk, and a second add is refused as already
  // existing.
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &h, nullptr));
  standin::PrinterSetup again;
  again.name = u"Desk";
  again.driver = kDriver;
  EXPECT_FALSE(standin::AddPrinter(again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
  // SIGKILL, then waitpid reaps the child; C:\stall is removed so the next add does not wait.
  kill(adder, SIGKILL);
  int status = 0;
  waitpid(adder, &status, 0);
  DeleteFileW(u"C:\\stall");
  // The killed add left nothing behind: Desk is absent, adds anew with its DEVMODE and Initialized
  // value, and is the only local printer.
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &h, nullptr));
  AddPrinter(u"Desk");
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &h, nullptr));
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  PRINTER_INFO_2W info;
  std::memcpy(&info, buf.data(), sizeof info);
  EXPECT_NE(info.pDevMode, nullptr);
  DWORD value = 0, type = 0;
  EXPECT_EQ(GetPrinterDataW(h, u"Initialized", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(h);
  DWORD count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> list(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, list.data(), needed, &needed, &count));
  EXPECT_EQ(count, 1u);
}

TEST_F(DriverDllTest, DriverUpdateUpgradesEachPrinterAndConvertsItsDevmode) {
  AddPrinter(u"Desk");
  AddPrinter(u"Shelf");
  // Shelf's stored DEVMODE is emptied, so the update only upgrades it.
  ASSERT_TRUE(standin::SetPrinterDevmode(u"Shelf", {}));
  // Called to drop the notes left by the adds above.
  standin::TakeDriverCallNotes();
  size_t before = Log().size();
  standin::DriverSetup d = standin::InstalledDrivers()[0];
  ASSERT_EQ(d.name, kDriver);
  // A changed data file makes the same record count as an update.
  WriteDriverFile(u"PROBE.XPD", "a new data file");
  ASSERT_TRUE(standin::AddDriver(d));
  // The plain user's update ran the DLL as the spooler: no open was denied.
  EXPECT_EQ(Log().substr(before), "upgrade1 Desk;convert1 Desk;upgrade1 Shelf;");
  // No DLL step failed, so there are no notes.
  EXPECT_TRUE(standin::TakeDriverCallNotes().empty());

  // Administrator again, to read Desk's values and DEVMODE.
  standin::SetProfileValue("is_admin", "1");
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &h, nullptr));
  DWORD value = 0, type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(h, u"Upgraded", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(value, 1u);
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  PRINTER_INFO_2W info;
  std::memcpy(&info, buf.data(), sizeof info);
  ASSERT_NE(info.pDevMode, nullptr);
  // The converted DEVMODE has dmCopies 2 and the DLL's converted private part.
  EXPECT_EQ(info.pDevMode->dmCopies, 2);
  EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(info.pDevMode) + sizeof(DEVMODEW), "PROBECONVERTED..", 16), 0);
  ClosePrinter(h);
}

// The same driver added again over the same files is no update; a file
// the driver names that changed (or a field of the record) makes one.
TEST_F(DriverDllTest, OnlyAChangedDriverUpgradesItsPrinters) {
  AddPrinter(u"Desk");
  standin::DriverSetup d = standin::InstalledDrivers()[0];
  ASSERT_EQ(d.name, kDriver);
  // A first update with "version 1" sets the state the cases compare against.
  WriteDriverFile(u"PROBE.XPD", "version 1");
  ASSERT_TRUE(standin::AddDriver(d));
  struct Case {
    const char* what;
    const char* dataFile;  // written before the add; null: left as it is
    const char16_t* helpFile;
    bool upgraded;
  };
  const Case cases[] = {
      {"nothing changed", nullptr, u"", false},
      {"the data file rewritten", "version 2, longer", u"", true},
      {"nothing changed after the update", nullptr, u"", false},
      {"a help file named", nullptr, u"PROBE.HLP", true},
      {"the data file removed", "", u"PROBE.HLP", true},
  };
  for (const Case& c : cases) {
    // An empty dataFile removes the file, a non-empty one rewrites it, and null leaves it alone.
    if (c.dataFile != nullptr && *c.dataFile == 0) {
      std::filesystem::remove(standin::HostPathOf(standin::DriverFolder() + u"PROBE.XPD"));
    } else if (c.dataFile != nullptr) {
      WriteDriverFile(u"PROBE.XPD", c.dataFile);
    }
    d.helpFile = c.helpFile;
    size_t before = Log().size();
    ASSERT_TRUE(standin::AddDriver(d)) << c.what;
    // Upgrade and convert run for Desk only when the data file or the help file changed.
    EXPECT_EQ(Log().substr(before), c.upgraded ? "upgrade1 Desk;convert1 Desk;" : "") << c.what;
    ASSERT_EQ(standin::InstalledDrivers()[0].helpFile, c.helpFile) << c.what;
  }
}

TEST_F(DriverDllTest, MissingEntriesAreSkippedWithANote) {
  std::u16string path = standin::DriverFolder() + u"EMPTY130.DLL";
  // The installed module lacks the driver entries the spooler calls.
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libloader_probe_a.so", path));
  standin::DriverSetup d;
  d.name = u"Empty Driver";
  d.driverFile = u"EMPTY100.DLL";
  d.configFile = u"EMPTY130.DLL";
  d.dataFile = u"EMPTY.XPD";
  ASSERT_TRUE(standin::AddDriver(d));
  standin::PrinterSetup p;
  p.name = u"Plain";
  p.driver = d.name;
  ASSERT_TRUE(standin::AddPrinter(p));
  p.name = u"Bare";
  p.driver = u"Bare Driver";
  ASSERT_TRUE(standin::AddPrinter(p));
  // Plain gets a zeroed DEVMODE of full size, so the update also tries the convert step.
  ASSERT_TRUE(standin::SetPrinterDevmode(u"Plain", std::vector<uint8_t>(sizeof(DEVMODEW), 0)));
  standin::TakeDriverCallNotes();
  WriteDriverFile(u"EMPTY.XPD", "an updated data file");
  ASSERT_TRUE(standin::AddDriver(d));
  std::vector<std::string> expected = {"EMPTY130.DLL does not export DrvUpgradePrinter: skipped",
                                       "EMPTY130.DLL does not export DrvConvertDevMode: skipped"};
  // Each missing export gives one note and is skipped, and AddDriver still succeeds.
  EXPECT_EQ(standin::TakeDriverCallNotes(), expected);
  d.name = u"Bare Driver";
  d.configFile = u"NOPE.DLL";
  // NOPE.DLL is absent, so the update leaves a single note saying it could not be loaded.
  ASSERT_TRUE(standin::AddDriver(d));
  std::vector<std::string> notes = standin::TakeDriverCallNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].starts_with("NOPE.DLL could not be loaded")) << notes[0];
  ASSERT_TRUE(standin::DeletePrinter(u"Plain"));
  // Deleting Plain notes the missing event entry.
  expected = {"EMPTY130.DLL does not export DrvPrinterEvent: skipped"};
  EXPECT_EQ(standin::TakeDriverCallNotes(), expected);
}

TEST_F(DriverDllTest, DocumentPropertiesAndCapabilitiesReachTheDll) {
  AddPrinter(u"Desk");
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &h, nullptr));
  // Mode 0 with no buffers returns the full size: sizeof(DEVMODEW), 220, plus 16 private bytes =
  // 236.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), 236);
  std::vector<BYTE> out(236);
  // DM_OUT_BUFFER fills out with the DLL's default DEVMODE, private part included.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"Desk"), reinterpret_cast<PDEVMODEW>(out.data()),
                                nullptr, DM_OUT_BUFFER),
            1);
  EXPECT_EQ(std::memcmp(out.data() + sizeof(DEVMODEW), "PROBEPRIVATEPART", 16), 0);
  ClosePrinter(h);
  // Without a handle the printer is opened by its name.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"desk"), nullptr, nullptr, 0), 236);
  char16_t paper[8] = {};
  // The query reaches the DLL, which writes "A4" into paper.
  EXPECT_EQ(DeviceCapabilitiesW(u"Desk", nullptr, 18, paper, nullptr), 1018);
  EXPECT_EQ(std::u16string(paper), u"A4");
  // An unknown printer gives -1 with ERROR_INVALID_PRINTER_NAME.
  EXPECT_EQ(DeviceCapabilitiesW(u"Nowhere", nullptr, 18, paper, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(DriverDllTest, MissingConfigDllFailsAsWindowsDoes) {
  standin::PrinterSetup p;
  p.name = u"Bare";
  p.driver = u"Bare Driver";
  ASSERT_TRUE(standin::AddPrinter(p));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Bare"), &h, nullptr));
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  PRINTER_INFO_2W info;
  std::memcpy(&info, buf.data(), sizeof info);
  // Without a loadable DLL, Bare got no default DEVMODE.
  EXPECT_EQ(info.pDevMode, nullptr);
  SetLastError(0);
  // Both calls that need the DLL return -1 with ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  ClosePrinter(h);
  SetLastError(0);
  EXPECT_EQ(DeviceCapabilitiesW(u"Bare", nullptr, 18, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A DLL made missing is not asked when a printer is added.
  standin::SetModuleMissing("PROBE130.DLL", true);
  AddPrinter(u"Late");
  // The log, read through the module the fixture loaded, shows no call for Late.
  EXPECT_EQ(Log(), "");
}

}  // namespace

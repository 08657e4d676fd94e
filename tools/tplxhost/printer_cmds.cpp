// printer add|delete|list|show: printers through the administrator's API,
// and what the spooler answers about them through the Windows API.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "host.h"
#include "standin/spooler.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace tplxhost {
namespace {

const char kPrinterUsage[] =
    "usage: tplxhost printer add NAME [--driver D] [--remote SERVER] [--bidi] [--port P]\n"
    "       tplxhost printer delete NAME\n"
    "       tplxhost printer list\n"
    "       tplxhost printer show NAME\n"
    "add: a local printer, or with --remote a connection to \\\\SERVER\\NAME;\n"
    "     --driver may be left out when one driver is installed; --bidi turns\n"
    "     bidirectional communication on.\n"
    "show: PRINTER_INFO_2 and DRIVER_INFO_3 as the spooler answers them.\n";

// A null string prints as "(none)" instead of being converted.
std::string Text(LPCWSTR s) { return s == nullptr ? "(none)" : ToUtf8(std::u16string(s)); }

// Gives the hex value, then the names of the known bits it has set. Bits outside the table appear
// only in the hex: 0x00000044 gives "0x00000044 (DEFAULT LOCAL)".
std::string AttributeNames(DWORD attributes) {
  static const struct {
    DWORD bit;
    const char* name;
  } kBits[] = {
      {PRINTER_ATTRIBUTE_QUEUED, "QUEUED"},   {PRINTER_ATTRIBUTE_DIRECT, "DIRECT"},
      {PRINTER_ATTRIBUTE_DEFAULT, "DEFAULT"}, {PRINTER_ATTRIBUTE_SHARED, "SHARED"},
      {PRINTER_ATTRIBUTE_NETWORK, "NETWORK"}, {PRINTER_ATTRIBUTE_HIDDEN, "HIDDEN"},
      {PRINTER_ATTRIBUTE_LOCAL, "LOCAL"},     {PRINTER_ATTRIBUTE_WORK_OFFLINE, "WORK_OFFLINE"},
      {PRINTER_ATTRIBUTE_ENABLE_BIDI, "ENABLE_BIDI"},
  };
  // "0x" plus eight hex digits plus the terminator is 11 bytes, which fits in 16.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", attributes);
  std::string names;
  for (const auto& b : kBits) {
    if (attributes & b.bit) names += (names.empty() ? "" : " ") + std::string(b.name);
  }
  return std::string(hex) + (names.empty() ? "" : " (" + names + ")");
}

// dmSize and dmDriverExtra are read through memcpy at their offsets instead of through the
// pointer. Their WORD sum is done in int, so it cannot wrap (131070 at most).
std::string DevmodeText(const DEVMODEW* dm) {
  if (dm == nullptr) return "none";
  WORD size = 0;
  WORD extra = 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
  std::memcpy(&size, bytes + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, bytes + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  return std::to_string(size + extra) + " bytes (dmSize " + std::to_string(size) + ", dmDriverExtra " +
         std::to_string(extra) + ")";
}

void Field(const char* label, const std::string& value) { std::printf("  %-17s %s\n", label, value.c_str()); }

int RunAdd(Args& args) {
  std::string driver;
  std::string server;
  // A printer added without --port gets "LPT1:".
  std::string port = "LPT1:";
  std::string error;
  TakeOption(args, "--driver", &driver, &error);
  TakeOption(args, "--remote", &server, &error);
  TakeOption(args, "--port", &port, &error);
  bool bidi = TakeFlag(args, "--bidi");
  if (!error.empty()) return Fail(error);
  if (!NoOptionsLeft(args, &error)) return Fail(error);
  // Exactly one name must remain once the options have been taken; none or several is a usage
  // error.
  if (args.size() != 1) return Usage(kPrinterUsage, false);
  // keepExisting is left at its default.
  return AddPrinter(args[0], driver, server, bidi, port);
}

// The longest wait for a printer another process is adding: its driver
// sets it up (the description compiled when no cache is there) in about a
// second.
constexpr int kAddWaitSeconds = 30;

// Waits until printer `name` can be opened; false after kAddWaitSeconds.
bool WaitForPrinter(const std::string& name) {
  std::u16string wide = ToUtf16(name);
  // 50 ms per try, 20 tries a second: the loop makes kAddWaitSeconds * 20 + 1 = 601 tries, about
  // 30 s.
  for (int waited = 0; waited <= kAddWaitSeconds * 20; ++waited) {
    HANDLE h = nullptr;
    if (OpenPrinterW(wide.data(), &h, nullptr)) {
      ClosePrinter(h);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

int AddPrinter(const std::string& name, const std::string& driverName, const std::string& server, bool bidi,
               const std::string& port, bool keepExisting) {
  if (!RequireWorld()) return 1;
  std::string driver = driverName;
  if (driver.empty()) {
    // With no --driver, a driver is chosen only when exactly one is installed; none or several is
    // an error naming what to do.
    std::vector<standin::DriverSetup> drivers = standin::InstalledDrivers();
    if (drivers.empty()) return Fail("no driver is installed: run 'tplxhost install' first");
    if (drivers.size() > 1) return Fail("several drivers are installed: name one with --driver");
    driver = ToUtf8(drivers[0].name);
  }
  standin::PrinterSetup info;
  info.name = ToUtf16(name);
  info.driver = ToUtf16(driver);
  info.server = ToUtf16(server);
  info.port = ToUtf16(port);
  info.attributes = bidi ? PRINTER_ATTRIBUTE_ENABLE_BIDI : 0;
  bool added = standin::AddPrinter(info);
  // The error is taken right after the add, before PrintDriverCallNotes runs other calls that may
  // change the last error.
  DWORD e = GetLastError();
  PrintDriverCallNotes();
  // The wait is only for an already-existing printer and only when the caller asked to keep one;
  // otherwise "already exists" is reported as a failure below.
  if (!added && e == ERROR_PRINTER_ALREADY_EXISTS && keepExisting) {
    // Another process may be adding it: the spooler shows a printer once
    // its add is done, which is waited for.
    if (!WaitForPrinter(name)) {
      return Fail("cannot add printer '" + name + "': another process is adding it and did not finish within " +
                  std::to_string(kAddWaitSeconds) + " s");
    }
    std::printf("printer '%s' is already there\n", name.c_str());
    return 0;
  }
  if (!added) {
    // Three known errors get a plain reason, and any other falls back to FailureText.
    std::string why = e == ERROR_PRINTER_ALREADY_EXISTS  ? "it already exists"
                      : e == ERROR_UNKNOWN_PRINTER_DRIVER ? "no driver named '" + driver + "' is installed"
                      : e == ERROR_INVALID_PRINTER_NAME   ? "the name is not a valid printer name"
                                                          : FailureText(e);
    return Fail("cannot add printer '" + name + "': " + why);
  }
  // A connection is shown by its full \\SERVER\NAME.
  std::string full = server.empty() ? name : "\\\\" + server + "\\" + name;
  std::printf("printer '%s' added with driver '%s'\n", full.c_str(), driver.c_str());
  return 0;
}

int ListPrinters() {
  if (!RequireWorld()) return 1;
  std::vector<BYTE> buf;
  DWORD count = 0;
  // TwoCall sizes the buffer; count holds the number of entries that the final call filled in.
  bool ok = TwoCall(&buf, [&](BYTE* b, DWORD cb, DWORD* needed) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, b, cb, needed, &count);
  });
  if (!ok) return Fail("cannot enumerate printers: " + ErrorText(GetLastError()));
  // The spooler leaves out the printers whose record it cannot read.
  for (const std::string& path : standin::UnreadablePrinterRecords()) {
    // stdout is flushed first so that the warning lands after what was printed before it.
    std::fflush(stdout);
    std::fprintf(stderr,
                 "tplxhost: the printer record %s cannot be read (damaged): that printer is left out; "
                 "remove its folder and add the printer again (tplxhost printer add)\n",
                 path.c_str());
  }
  if (count == 0) {
    std::printf("no printers\n");
    return 0;
  }
  std::printf("%-32s %-28s %-11s %s\n", "PRINTER", "DRIVER", "KIND", "DEFAULT DEVMODE");
  for (DWORD i = 0; i < count; ++i) {
    PRINTER_INFO_2W info;
    // The entries lie one after another at the buffer's start and are copied out by index; their
    // strings point elsewhere in the same buffer.
    std::memcpy(&info, buf.data() + i * sizeof info, sizeof info);
    std::string devmode = info.pDevMode == nullptr ? "none" : DevmodeText(info.pDevMode);
    std::printf("%-32s %-28s %-11s %s\n", Text(info.pPrinterName).c_str(), Text(info.pDriverName).c_str(),
                info.pServerName != nullptr ? "connection" : "local", devmode.c_str());
  }
  return 0;
}

int ShowPrinter(const std::string& name) {
  if (!RequireWorld()) return 1;
  std::u16string wide = ToUtf16(name);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_READ};
  if (!OpenPrinterW(wide.data(), &h, &defaults)) {
    DWORD e = GetLastError();
    if (e == ERROR_INVALID_PRINTER_NAME) return Fail("no printer named '" + name + "' (ERROR_INVALID_PRINTER_NAME)");
    return Fail("cannot open printer '" + name + "': " + ErrorText(e));
  }
  std::vector<BYTE> printer;
  std::vector<BYTE> driver;
  // Both queries run while the handle is open. Each last error is saved at once, because the next
  // call would overwrite it.
  bool gotPrinter = TwoCall(&printer, [&](BYTE* b, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, b, cb, n); });
  DWORD printerError = GetLastError();
  bool gotDriver =
      TwoCall(&driver, [&](BYTE* b, DWORD cb, DWORD* n) { return GetPrinterDriverW(h, nullptr, 3, b, cb, n); });
  DWORD driverError = GetLastError();
  ClosePrinter(h);
  // A printer failure stops everything, while a driver failure is reported only after the
  // printer's fields are printed.
  if (!gotPrinter) return Fail("GetPrinterW level 2 failed: " + ErrorText(printerError));
  PRINTER_INFO_2W p;
  std::memcpy(&p, printer.data(), sizeof p);
  std::printf("PRINTER_INFO_2\n");
  Field("pServerName", Text(p.pServerName));
  Field("pPrinterName", Text(p.pPrinterName));
  Field("pShareName", Text(p.pShareName));
  Field("pPortName", Text(p.pPortName));
  Field("pDriverName", Text(p.pDriverName));
  Field("pComment", Text(p.pComment));
  Field("pLocation", Text(p.pLocation));
  Field("pDevMode", DevmodeText(p.pDevMode));
  Field("pPrintProcessor", Text(p.pPrintProcessor));
  Field("pDatatype", Text(p.pDatatype));
  Field("Attributes", AttributeNames(p.Attributes));
  Field("Status", std::to_string(p.Status));
  Field("cJobs", std::to_string(p.cJobs));
  if (!gotDriver) return Fail("GetPrinterDriverW level 3 failed: " + ErrorText(driverError));
  DRIVER_INFO_3W d;
  std::memcpy(&d, driver.data(), sizeof d);
  std::printf("DRIVER_INFO_3\n");
  Field("cVersion", std::to_string(d.cVersion));
  Field("pName", Text(d.pName));
  Field("pEnvironment", Text(d.pEnvironment));
  Field("pDriverPath", Text(d.pDriverPath));
  Field("pDataFile", Text(d.pDataFile));
  Field("pConfigFile", Text(d.pConfigFile));
  Field("pHelpFile", Text(d.pHelpFile));
  if (d.pDependentFiles == nullptr) {
    Field("pDependentFiles", "(none)");
  } else {
    const char* label = "pDependentFiles";
    // A list of strings each ending in a terminator, and the whole list ends with an empty string;
    // each step skips a string's length plus its terminator.
    for (LPCWSTR f = d.pDependentFiles; *f != 0; f += std::char_traits<char16_t>::length(f) + 1) {
      Field(label, Text(f));
      // The label is shown on the first file only, so the rest line up beneath it.
      label = "";
    }
  }
  return 0;
}

int RunPrinter(Args args) {
  if (TakeFlag(args, "--help")) return Usage(kPrinterUsage, true);
  if (args.empty()) return Usage(kPrinterUsage, false);
  std::string verb = args[0];
  args.erase(args.begin());
  std::string error;
  // add takes its own options from args; every other subcommand must have no options left at all.
  if (verb == "add") return RunAdd(args);
  if (!NoOptionsLeft(args, &error)) return Fail(error);
  if (verb == "list" && args.empty()) return ListPrinters();
  if (verb == "show" && args.size() == 1) return ShowPrinter(args[0]);
  if (verb == "delete" && args.size() == 1) {
    if (!RequireWorld()) return 1;
    bool deleted = standin::DeletePrinter(ToUtf16(args[0]));
    // Captured before PrintDriverCallNotes, which may change the last error.
    DWORD e = GetLastError();
    PrintDriverCallNotes();
    if (!deleted) {
      if (e == ERROR_INVALID_PRINTER_NAME) return Fail("no printer named '" + args[0] + "'");
      return Fail("cannot delete printer '" + args[0] + "': " + FailureText(e));
    }
    std::printf("printer '%s' deleted\n", args[0].c_str());
    return 0;
  }
  // A known subcommand with the wrong arguments gets the usage alone; an
  // unknown one is named first, so that a typing slip shows.
  if (verb != "list" && verb != "show" && verb != "delete") {
    std::fprintf(stderr, "tplxhost: unknown printer subcommand %s\n\n", Quoted(verb).c_str());
  }
  return Usage(kPrinterUsage, false);
}

}  // namespace tplxhost

// Printer-data subcommands of worldprobe: a second process that writes
// printer data and reads it back through the spooler API.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "probe.h"
#include "standin/spooler.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace probe {
namespace {

// Two hex digits make one byte, e.g. "0A10" gives 0x0A 0x10. An odd length, or a pair strtoul does
// not read whole, fails; empty text gives no bytes and succeeds.
bool ParseHex(const std::string& text, std::vector<BYTE>* bytes) {
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    std::string pair = text.substr(i, 2);
    unsigned long v = std::strtoul(pair.c_str(), &end, 16);
    if (*end != 0) return false;
    bytes->push_back(static_cast<BYTE>(v));
  }
  return true;
}

// Uppercase, two digits per byte with no separator; b holds the two digits and the terminator.
std::string Hex(const std::vector<BYTE>& bytes) {
  std::string s;
  char b[4];
  for (BYTE v : bytes) {
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
  }
  return s;
}

// A decimal count of at most six digits.
bool IsCount(const std::string& text) {
  return !text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Passes no datatype or devmode, only the access mask. A failure is reported here, so callers only
// return 1.
HANDLE OpenNamed(const std::string& printer, ACCESS_MASK access) {
  std::u16string name = Wide(printer);
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, &defaults)) {
    Say("open failed " + std::to_string(GetLastError()));
    return nullptr;
  }
  return h;
}

}  // namespace

int SpoolDataWrite(const Args& args) {
  std::vector<BYTE> bytes;
  uint32_t count = 0;
  // A bad hex text or count exits with 2 before the printer is opened.
  if (args.size() < 4 || args.size() > 5 || !ParseHex(args[3], &bytes)) return 2;
  if (args.size() == 5) {
    if (!IsCount(args[4])) return 2;
    count = static_cast<uint32_t>(std::stoul(args[4]));
  }
  // The type is read as a decimal number; text strtoul cannot read yields 0.
  DWORD type = static_cast<DWORD>(std::strtoul(args[2].c_str(), nullptr, 10));
  HANDLE h = OpenNamed(args[0], PRINTER_ALL_ACCESS);
  if (h == nullptr) return 1;
  uint32_t written = 0;
  DWORD rc = ERROR_SUCCESS;
  // Without a count, one value is written under its own name. With a count, that many values are
  // written, e.g. "v" and 3 give v0, v1, v2, while a count of 0 writes none and says "written 0".
  // The loop stops at the first failure.
  for (uint32_t i = 0; i < (args.size() == 5 ? count : 1) && rc == ERROR_SUCCESS; ++i) {
    std::u16string name = Wide(args.size() == 5 ? args[1] + std::to_string(i) : args[1]);
    rc = SetPrinterDataW(h, name.c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size()));
    if (rc == ERROR_SUCCESS) ++written;
  }
  ClosePrinter(h);
  Say(rc == ERROR_SUCCESS ? "written " + std::to_string(written) : "failed " + std::to_string(rc));
  return rc == ERROR_SUCCESS ? 0 : 1;
}

int SpoolDataServe(const Args& args) {
  if (args.size() != 1) return 2;
  HANDLE h = OpenNamed(args[0], PRINTER_ALL_ACCESS);
  if (h == nullptr) return 1;
  Say("ready");
  std::string line;
  while (std::getline(std::cin, line)) {
    size_t space1 = line.find(' ');
    size_t space2 = space1 == std::string::npos ? std::string::npos : line.find(' ', space1 + 1);
    std::vector<BYTE> bytes;
    if (space2 == std::string::npos || !ParseHex(line.substr(space2 + 1), &bytes)) {
      // A malformed line is answered and skipped, and the loop keeps reading.
      Say("bad request");
      continue;
    }
    std::u16string name = Wide(line.substr(0, space1));
    // The type sits between the first and second space and the hex after the second. The value
    // name ends at the first space, so it cannot hold one: "Speed 4 01000000" sets Speed to type 4
    // with bytes 01 00 00 00.
    DWORD type = static_cast<DWORD>(std::strtoul(line.substr(space1 + 1, space2 - space1 - 1).c_str(), nullptr, 10));
    DWORD rc = SetPrinterDataW(h, name.c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size()));
    Say(rc == ERROR_SUCCESS ? "written" : "failed " + std::to_string(rc));
  }
  ClosePrinter(h);
  return 0;
}

int SpoolDataRounds(const Args& args) {
  if (args.size() != 4 || !IsCount(args[2]) || !IsCount(args[3])) return 2;
  uint32_t count = static_cast<uint32_t>(std::stoul(args[2]));
  uint32_t rounds = static_cast<uint32_t>(std::stoul(args[3]));
  HANDLE h = OpenNamed(args[0], PRINTER_ALL_ACCESS);
  if (h == nullptr) return 1;
  uint32_t written = 0;
  DWORD rc = ERROR_SUCCESS;
  // Every round rewrites all the values, so a full run says count times rounds. For example, 3 and
  // 2 say "written 6", and each value ends at 2; the DWORD goes in host byte order.
  for (uint32_t round = 1; round <= rounds && rc == ERROR_SUCCESS; ++round) {
    for (uint32_t i = 0; i < count && rc == ERROR_SUCCESS; ++i) {
      std::u16string name = Wide(args[1] + std::to_string(i));
      DWORD value = round;
      rc = SetPrinterDataW(h, name.c_str(), REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
      if (rc == ERROR_SUCCESS) ++written;
    }
  }
  ClosePrinter(h);
  Say(rc == ERROR_SUCCESS ? "written " + std::to_string(written) : "failed " + std::to_string(rc));
  return rc == ERROR_SUCCESS ? 0 : 1;
}

int SpoolDataRead(const Args& args) {
  if (args.size() != 2) return 2;
  HANDLE h = OpenNamed(args[0], PRINTER_READ);
  if (h == nullptr) return 1;
  std::u16string name = Wide(args[1]);
  DWORD type = 0;
  DWORD needed = 0;
  // The first call only asks for the size, and only ERROR_MORE_DATA leads to a second call with a
  // buffer that large. A first ERROR_SUCCESS prints the type with empty hex; any other result says
  // missing.
  DWORD rc = GetPrinterDataW(h, name.c_str(), &type, nullptr, 0, &needed);
  std::vector<BYTE> bytes(needed);
  if (rc == ERROR_MORE_DATA) rc = GetPrinterDataW(h, name.c_str(), &type, bytes.data(), needed, &needed);
  // The printer is closed before the result is reported, so both outcomes leave it closed.
  ClosePrinter(h);
  if (rc != ERROR_SUCCESS) {
    Say("missing " + std::to_string(rc));
    return 1;
  }
  Say(std::to_string(type) + " " + Hex(bytes));
  return 0;
}

int SpoolDriverServe(const Args& args) {
  if (!args.empty()) return 2;
  Say("ready");
  std::string line;
  while (std::getline(std::cin, line)) {
    size_t space1 = line.find(' ');
    // space1 is the first space and space2 the last; when they coincide there is only one space
    // and space2 is cleared. So "add" needs two spaces: "add My Driver cfg.dll" names "My Driver"
    // with the config file cfg.dll. "delete" takes a name with no space.
    size_t space2 = space1 == std::string::npos ? std::string::npos : line.rfind(' ');
    if (space2 == space1) space2 = std::string::npos;
    std::string verb = line.substr(0, space1);
    bool done = false;
    if (verb == "add" && space2 != std::string::npos) {
      standin::DriverSetup d;
      d.name = Wide(line.substr(space1 + 1, space2 - space1 - 1));
      // Only the name and the config file come from the request; the driver and data files are
      // fixed.
      d.driverFile = u"ZTAEE100.DLL";
      d.configFile = Wide(line.substr(space2 + 1));
      d.dataFile = u"ZTAEE1.XPD";
      done = standin::AddDriver(d);
    } else if (verb == "delete" && space1 != std::string::npos && space2 == std::string::npos) {
      done = standin::DeleteDriver(Wide(line.substr(space1 + 1)));
    } else {
      Say("bad request");
      continue;
    }
    Say(done ? "done" : "failed " + std::to_string(GetLastError()));
  }
  return 0;
}

}  // namespace probe

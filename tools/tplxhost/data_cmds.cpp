// data get|set|delete: printer data through GetPrinterDataW,
// SetPrinterDataW and DeletePrinterDataW, with the access the world's
// current user is granted.
#include <cstdio>

#include "host.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace tplxhost {
namespace {

// Printed by Usage: on standard output with status 0 for --help, on standard error with status 1
// for a verb or argument count that does not fit.
const char kDataUsage[] =
    "usage: tplxhost data get PRINTER VALUE [--raw]\n"
    "       tplxhost data set PRINTER VALUE [--type sz|dword|binary|multi_sz] DATA...\n"
    "       tplxhost data delete PRINTER VALUE\n"
    "get prints the value's type and contents (--raw: the type number and the\n"
    "bytes in hex); set takes a text (sz), a number (dword), hex bytes\n"
    "(binary) or one text per string (multi_sz). Writing needs an\n"
    "administrator.\n";

// Opens a printer for the data commands; prints why when it cannot.
HANDLE OpenFor(const std::string& name, ACCESS_MASK access) {
  std::u16string wide = ToUtf16(name);
  // Null data type and devmode; only the requested access is asked for: PRINTER_READ for get,
  // PRINTER_ALL_ACCESS for set and delete.
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
  HANDLE h = nullptr;
  if (OpenPrinterW(wide.data(), &h, &defaults)) return h;
  DWORD e = GetLastError();
  // The message is chosen by the error; access denied is worded for writing, the case of set and
  // delete. The caller turns the null handle into exit status 1.
  if (e == ERROR_INVALID_PRINTER_NAME) {
    Fail("no printer named '" + name + "' (ERROR_INVALID_PRINTER_NAME)");
  } else if (e == ERROR_ACCESS_DENIED) {
    Fail("cannot open printer '" + name + "' for writing: " + FailureText(e));
  } else {
    Fail("cannot open printer '" + name + "': " + FailureText(e));
  }
  return nullptr;
}

int Get(const std::string& printer, const std::string& value, bool raw) {
  HANDLE h = OpenFor(printer, PRINTER_READ);
  if (h == nullptr) return 1;
  std::u16string name = ToUtf16(value);
  DWORD type = 0;
  DWORD needed = 0;
  // The first call, without a buffer, only reports the size: ERROR_MORE_DATA means the value
  // exists and needs `needed` bytes, and only then is the second call made to fill them.
  DWORD rc = GetPrinterDataW(h, name.c_str(), &type, nullptr, 0, &needed);
  std::vector<BYTE> bytes(needed);
  if (rc == ERROR_MORE_DATA) rc = GetPrinterDataW(h, name.c_str(), &type, bytes.data(), needed, &needed);
  // Closed before the result is examined, so every path releases the handle.
  ClosePrinter(h);
  if (rc == ERROR_FILE_NOT_FOUND) return Fail("printer '" + printer + "' has no value '" + value + "'");
  if (rc != ERROR_SUCCESS) return Fail("GetPrinterDataW failed: " + ErrorText(rc));
  PrintValue(type, bytes, raw);
  return 0;
}

int Set(const std::string& printer, const std::string& value, const std::string& typeName, const Args& data) {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
  std::string error;
  // The data is encoded before the printer is opened, so an unknown type or malformed data fails
  // without touching the printer.
  if (!EncodeValue(typeName, data, &type, &bytes, &error)) return Fail(error);
  HANDLE h = OpenFor(printer, PRINTER_ALL_ACCESS);
  if (h == nullptr) return 1;
  std::u16string name = ToUtf16(value);
  DWORD rc = SetPrinterDataW(h, name.c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size()));
  ClosePrinter(h);
  if (rc != ERROR_SUCCESS) return Fail("SetPrinterDataW failed: " + FailureText(rc));
  std::printf("%s of '%s' set (%s, %zu bytes)\n", value.c_str(), printer.c_str(), TypeName(type), bytes.size());
  return 0;
}

int Delete(const std::string& printer, const std::string& value) {
  HANDLE h = OpenFor(printer, PRINTER_ALL_ACCESS);
  if (h == nullptr) return 1;
  std::u16string name = ToUtf16(value);
  DWORD rc = DeletePrinterDataW(h, name.c_str());
  ClosePrinter(h);
  if (rc == ERROR_FILE_NOT_FOUND) return Fail("printer '" + printer + "' has no value '" + value + "'");
  if (rc != ERROR_SUCCESS) return Fail("DeletePrinterDataW failed: " + FailureText(rc));
  std::printf("%s of '%s' deleted\n", value.c_str(), printer.c_str());
  return 0;
}

}  // namespace

int RunData(Args args) {
  // --help is taken wherever it stands among the arguments.
  if (TakeFlag(args, "--help")) return Usage(kDataUsage, true);
  if (args.empty()) return Usage(kDataUsage, false);
  std::string verb = args[0];
  args.erase(args.begin());
  std::string error;
  std::string type;
  bool raw = false;
  // Which options are accepted depends on the verb: --raw for get, --type for set.
  if (!TakeValueOptions(args, verb, &raw, &type, &error)) return Fail(error);
  // get and delete need exactly PRINTER VALUE; set needs at least those two, the rest being its
  // data.
  bool shapeOk = ((verb == "get" || verb == "delete") && args.size() == 2) || (verb == "set" && args.size() >= 2);
  if (!shapeOk) return Usage(kDataUsage, false);
  // The world is checked only after the command line is known to be well formed.
  if (!RequireWorld()) return 1;
  if (verb == "get") return Get(args[0], args[1], raw);
  if (verb == "delete") return Delete(args[0], args[1]);
  return Set(args[0], args[1], type, Args(args.begin() + 2, args.end()));
}

}  // namespace tplxhost

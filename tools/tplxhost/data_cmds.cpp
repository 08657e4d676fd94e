// data get|set|delete: printer data through GetPrinterDataW,
// SetPrinterDataW and DeletePrinterDataW, with the access the world's
// current user is granted.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace tplxhost {
namespace {

const char kDataUsage[] =
    "usage: tplxhost data get PRINTER VALUE [--raw]\n"
    "       tplxhost data set PRINTER VALUE [--type sz|dword|binary|multi_sz] DATA...\n"
    "       tplxhost data delete PRINTER VALUE\n"
    "get prints the value's type and contents (--raw: the type number and the\n"
    "bytes in hex); set takes a text (sz), a number (dword), hex bytes\n"
    "(binary) or one text per string (multi_sz). Writing needs an\n"
    "administrator.\n";

const struct {
  const char* name;
  DWORD type;
} kTypes[] = {
    {"sz", REG_SZ}, {"expand_sz", REG_EXPAND_SZ}, {"dword", REG_DWORD}, {"binary", REG_BINARY},
    {"multi_sz", REG_MULTI_SZ},
};

const char* TypeName(DWORD type) {
  switch (type) {
    case REG_SZ:
      return "REG_SZ";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    default:
      return "REG_NONE";
  }
}

std::string Hex(const std::vector<BYTE>& bytes, const char* separator) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, "%02X", bytes[i]);
    if (i > 0) s += separator;
    s += b;
  }
  return s;
}

// The UTF-16 strings of a REG_SZ or REG_MULTI_SZ value.
std::vector<std::string> Strings(const std::vector<BYTE>& bytes) {
  std::u16string all(bytes.size() / 2, u'\0');
  std::memcpy(all.data(), bytes.data(), all.size() * 2);
  std::vector<std::string> list;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(u'\0', start);
    if (end == std::u16string::npos) end = all.size();
    if (end == start) break;
    list.push_back(ToUtf8(all.substr(start, end - start)));
    start = end + 1;
  }
  return list;
}

void AppendWide(const std::string& text, std::vector<BYTE>* bytes) {
  std::u16string w = ToUtf16(text);
  w.push_back(u'\0');
  const BYTE* p = reinterpret_cast<const BYTE*>(w.data());
  bytes->insert(bytes->end(), p, p + w.size() * 2);
}

bool EncodeValue(DWORD type, const Args& data, std::vector<BYTE>* bytes, std::string* error) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      if (data.size() != 1) break;
      AppendWide(data[0], bytes);
      return true;
    case REG_DWORD: {
      if (data.size() != 1) break;
      char* end = nullptr;
      unsigned long long v = std::strtoull(data[0].c_str(), &end, 0);
      if (data[0].empty() || *end != 0 || data[0][0] == '-' || v > 0xFFFFFFFFull) {
        *error = "'" + data[0] + "' is not a 32-bit number";
        return false;
      }
      DWORD d = static_cast<DWORD>(v);
      bytes->resize(4);
      std::memcpy(bytes->data(), &d, 4);
      return true;
    }
    case REG_BINARY: {
      std::string digits;
      for (const std::string& part : data) {
        for (char c : part) {
          if (c == ' ' || c == ':') continue;
          if (!std::isxdigit(static_cast<unsigned char>(c))) {
            *error = "'" + part + "' is not hex bytes";
            return false;
          }
          digits += c;
        }
      }
      if (digits.size() % 2 != 0) {
        *error = "hex bytes need an even number of digits";
        return false;
      }
      for (size_t i = 0; i < digits.size(); i += 2) {
        bytes->push_back(static_cast<BYTE>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
      }
      return true;
    }
    case REG_MULTI_SZ:
      if (data.empty()) break;
      for (const std::string& item : data) AppendWide(item, bytes);
      bytes->push_back(0);
      bytes->push_back(0);
      return true;
    default:
      break;
  }
  *error = "wrong number of DATA arguments for this type";
  return false;
}

// Opens a printer for the data commands; prints why when it cannot.
HANDLE OpenFor(const std::string& name, ACCESS_MASK access) {
  std::u16string wide = ToUtf16(name);
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
  HANDLE h = nullptr;
  if (OpenPrinterW(wide.data(), &h, &defaults)) return h;
  DWORD e = GetLastError();
  if (e == ERROR_INVALID_PRINTER_NAME) {
    Fail("no printer named '" + name + "' (ERROR_INVALID_PRINTER_NAME)");
  } else if (e == ERROR_ACCESS_DENIED) {
    Fail("cannot open printer '" + name + "' for writing: the current user is not an administrator "
         "(ERROR_ACCESS_DENIED)");
  } else {
    Fail("cannot open printer '" + name + "': " + ErrorText(e));
  }
  return nullptr;
}

int Get(const std::string& printer, const std::string& value, bool raw) {
  HANDLE h = OpenFor(printer, PRINTER_READ);
  if (h == nullptr) return 1;
  std::u16string name = ToUtf16(value);
  DWORD type = 0;
  DWORD needed = 0;
  DWORD rc = GetPrinterDataW(h, name.c_str(), &type, nullptr, 0, &needed);
  std::vector<BYTE> bytes(needed);
  if (rc == ERROR_MORE_DATA) rc = GetPrinterDataW(h, name.c_str(), &type, bytes.data(), needed, &needed);
  ClosePrinter(h);
  if (rc == ERROR_FILE_NOT_FOUND) return Fail("printer '" + printer + "' has no value '" + value + "'");
  if (rc != ERROR_SUCCESS) return Fail("GetPrinterDataW failed: " + ErrorText(rc));
  if (raw) {
    std::printf("%u %s\n", type, Hex(bytes, "").c_str());
    return 0;
  }
  std::printf("%s, %zu bytes\n", TypeName(type), bytes.size());
  if ((type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && bytes.size() % 2 == 0) {
    for (const std::string& s : Strings(bytes)) std::printf("%s\n", s.c_str());
  } else if (type == REG_DWORD && bytes.size() == 4) {
    DWORD d = 0;
    std::memcpy(&d, bytes.data(), 4);
    std::printf("%u (0x%08X)\n", d, d);
  } else if (!bytes.empty()) {
    std::printf("%s\n", Hex(bytes, " ").c_str());
  }
  return 0;
}

int Set(const std::string& printer, const std::string& value, const std::string& typeName, const Args& data) {
  DWORD type = REG_NONE;
  for (const auto& t : kTypes) {
    if (typeName == t.name) type = t.type;
  }
  if (type == REG_NONE) return Fail("unknown type '" + typeName + "': use sz, expand_sz, dword, binary or multi_sz");
  std::vector<BYTE> bytes;
  std::string error;
  if (!EncodeValue(type, data, &bytes, &error)) return Fail(error);
  HANDLE h = OpenFor(printer, PRINTER_ALL_ACCESS);
  if (h == nullptr) return 1;
  std::u16string name = ToUtf16(value);
  DWORD rc = SetPrinterDataW(h, name.c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size()));
  ClosePrinter(h);
  if (rc != ERROR_SUCCESS) return Fail("SetPrinterDataW failed: " + ErrorText(rc));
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
  if (rc != ERROR_SUCCESS) return Fail("DeletePrinterDataW failed: " + ErrorText(rc));
  std::printf("%s of '%s' deleted\n", value.c_str(), printer.c_str());
  return 0;
}

}  // namespace

int RunData(Args args) {
  if (TakeFlag(args, "--help")) return Usage(kDataUsage, true);
  if (args.empty()) return Usage(kDataUsage, false);
  std::string verb = args[0];
  args.erase(args.begin());
  std::string error;
  std::string type = "sz";
  bool raw = verb == "get" && TakeFlag(args, "--raw");
  if (verb == "set") TakeOption(args, "--type", &type, &error);
  if (!error.empty()) return Fail(error);
  if (!NoOptionsLeft(args, &error)) return Fail(error);
  bool shapeOk = ((verb == "get" || verb == "delete") && args.size() == 2) || (verb == "set" && args.size() >= 2);
  if (!shapeOk) return Usage(kDataUsage, false);
  if (!RequireWorld()) return 1;
  if (verb == "get") return Get(args[0], args[1], raw);
  if (verb == "delete") return Delete(args[0], args[1]);
  return Set(args[0], args[1], type, Args(args.begin() + 2, args.end()));
}

}  // namespace tplxhost

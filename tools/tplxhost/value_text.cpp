// Typed values (printer data and registry values) as the command line
// gives them and as tplxhost prints them.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"

namespace tplxhost {
namespace {

// These are the names accepted after --type, matched exactly and in lower case. A name not listed
// here leaves the type at REG_NONE, which EncodeValue rejects.
const struct {
  const char* name;
  DWORD type;
} kTypes[] = {
    {"sz", REG_SZ}, {"expand_sz", REG_EXPAND_SZ}, {"dword", REG_DWORD}, {"binary", REG_BINARY},
    {"multi_sz", REG_MULTI_SZ},
};

// Writes each byte as two upper-case hex digits, with the separator between bytes only. For
// example {0x0A, 0xFF} with " " gives "0A FF".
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
  // An odd last byte is dropped by the halving.
  std::u16string all(bytes.size() / 2, u'\0');
  std::memcpy(all.data(), bytes.data(), all.size() * 2);
  std::vector<std::string> list;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(u'\0', start);
    if (end == std::u16string::npos) end = all.size();
    // An empty string ends the list. So "a\0b\0\0" yields {"a", "b"}, and text with no final NUL
    // still yields its last string.
    if (end == start) break;
    list.push_back(ToUtf8(all.substr(start, end - start)));
    start = end + 1;
  }
  return list;
}

// Appends the text as UTF-16 followed by one NUL character, which is two zero bytes.
void AppendWide(const std::string& text, std::vector<BYTE>* bytes) {
  std::u16string w = ToUtf16(text);
  w.push_back(u'\0');
  const BYTE* p = reinterpret_cast<const BYTE*>(w.data());
  bytes->insert(bytes->end(), p, p + w.size() * 2);
}

}  // namespace

// Expects error to be empty on entry, since a non-empty error afterwards is read as TakeOption's
// failure. --raw is taken only for get and --type only for set, so the option that does not belong
// to the verb stays in args for NoOptionsLeft to judge.
bool TakeValueOptions(Args& args, const std::string& verb, bool* raw, std::string* type, std::string* error) {
  *type = "sz";
  *raw = verb == "get" && TakeFlag(args, "--raw");
  if (verb == "set") TakeOption(args, "--type", type, error);
  if (!error->empty()) return false;
  return NoOptionsLeft(args, error);
}

// Any type outside the five known ones prints as "REG_NONE".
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

// Fills type and bytes, or sets error and returns false. Every case that breaks out of the switch
// has the wrong number of DATA words.
bool EncodeValue(const std::string& typeName, const Args& data, DWORD* type, std::vector<BYTE>* bytes,
                 std::string* error) {
  *type = REG_NONE;
  for (const auto& t : kTypes) {
    if (typeName == t.name) *type = t.type;
  }
  switch (*type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      if (data.size() != 1) break;
      AppendWide(data[0], bytes);
      return true;
    case REG_DWORD: {
      if (data.size() != 1) break;
      char* end = nullptr;
      // Base 0 accepts "0x1F" as hex and "017" as octal. A leading '-' is refused separately,
      // because strtoull would otherwise wrap "-1" into a huge number.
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
    // Spaces and colons are skipped, so "0A:FF", "0a ff" and the two words "0A" "FF" all give the
    // bytes {0x0A, 0xFF}. No DATA at all gives an empty value.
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
    // Each item ends with its own NUL. The last two zero bytes add the empty string that ends the
    // list, so {"a", "b"} becomes a\0b\0\0 in UTF-16.
    case REG_MULTI_SZ:
      if (data.empty()) break;
      for (const std::string& item : data) AppendWide(item, bytes);
      bytes->push_back(0);
      bytes->push_back(0);
      return true;
    default:
      *error = "unknown type '" + typeName + "': use sz, expand_sz, dword, binary or multi_sz";
      return false;
  }
  *error = "wrong number of DATA arguments for this type";
  return false;
}

// Raw output is the numeric type, then the hex bytes with no separator, for example "4 01000000".
void PrintValue(DWORD type, const std::vector<BYTE>& bytes, bool raw) {
  if (raw) {
    std::printf("%u %s\n", type, Hex(bytes, "").c_str());
    return;
  }
  std::printf("%s, %zu bytes\n", TypeName(type), bytes.size());
  // String types are decoded only when their byte count is even. Other sizes and types fall
  // through to the hex dump.
  if ((type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && bytes.size() % 2 == 0) {
    for (const std::string& s : Strings(bytes)) std::printf("%s\n", s.c_str());
  } else if (type == REG_DWORD && bytes.size() == 4) {
    DWORD d = 0;
    std::memcpy(&d, bytes.data(), 4);
    std::printf("%u (0x%08X)\n", d, d);
  } else if (!bytes.empty()) {
    std::printf("%s\n", Hex(bytes, " ").c_str());
  }
}

}  // namespace tplxhost

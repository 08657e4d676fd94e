// reg get|set: registry values through RegOpenKeyExW, RegQueryValueExW,
// RegCreateKeyExW and RegSetValueExW, with the access the world's current
// user is granted.
#include <cstdio>

#include "host.h"
#include "win/registry.h"

namespace tplxhost {
namespace {

// The root names listed here must match kRoots in SplitKey, and each value type named for --type
// must be one that EncodeValue accepts.
const char kRegUsage[] =
    "usage: tplxhost reg get KEY VALUE [--raw]\n"
    "       tplxhost reg set KEY VALUE [--type sz|dword|binary|multi_sz] DATA...\n"
    "KEY starts with its root: HKLM, HKCU or HKCR (or HKEY_LOCAL_MACHINE ...),\n"
    "as in HKLM\\SOFTWARE\\ZANTO\\TplxDrv; VALUE \"\" is the key's default value.\n"
    "set creates the key when missing; writing under HKLM needs an\n"
    "administrator.\n";

// Takes the text before the first backslash, upper-cased, as the root. For example
// "hklm\SOFTWARE\X" gives HKEY_LOCAL_MACHINE and subkey "SOFTWARE\X". A name with no backslash
// gives an empty subkey, which opens the root itself. Returns false, leaving both outputs
// untouched, when the root is not one of the six names.
bool SplitKey(const std::string& key, HKEY* root, std::u16string* subkey) {
  static const struct {
    const char* name;
    HKEY root;
  } kRoots[] = {
      {"HKLM", HKEY_LOCAL_MACHINE}, {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {"HKCU", HKEY_CURRENT_USER},  {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKCR", HKEY_CLASSES_ROOT},  {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
  };
  size_t slash = key.find('\\');
  std::string first = key.substr(0, slash);
  for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& r : kRoots) {
    if (first == r.name) {
      *root = r.root;
      *subkey = slash == std::string::npos ? u"" : ToUtf16(key.substr(slash + 1));
      return true;
    }
  }
  return false;
}

// Adds a readable prefix only for ERROR_ACCESS_DENIED. Every other code goes straight to
// FailureText.
std::string Why(LONG rc) {
  if (rc == ERROR_ACCESS_DENIED) return "the current user may not write there: " + FailureText(ERROR_ACCESS_DENIED);
  return FailureText(static_cast<DWORD>(rc));
}

int Get(const std::string& keyName, const std::string& value, bool raw) {
  HKEY root = nullptr;
  std::u16string subkey;
  if (!SplitKey(keyName, &root, &subkey)) return Fail("'" + keyName + "' does not start with HKLM, HKCU or HKCR");
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key);
  if (rc == ERROR_FILE_NOT_FOUND) return Fail("no registry key " + keyName);
  if (rc != ERROR_SUCCESS) return Fail("cannot open " + keyName + ": " + Why(rc));
  std::u16string name = ToUtf16(value);
  DWORD type = 0;
  DWORD size = 0;
  // A first query with a null buffer only reports the value's type and byte size, so the buffer
  // can be sized before the real read.
  rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  std::vector<BYTE> bytes(size);
  // A value of zero bytes skips the second read, because the empty buffer already holds all of it.
  if (rc == ERROR_SUCCESS && size > 0) rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, bytes.data(), &size);
  RegCloseKey(key);
  if (rc == ERROR_FILE_NOT_FOUND) return Fail(keyName + " has no value '" + value + "'");
  if (rc != ERROR_SUCCESS) return Fail("RegQueryValueExW failed: " + ErrorText(static_cast<DWORD>(rc)));
  // The second read may report fewer bytes than the first, so the buffer is trimmed to what was
  // actually returned.
  bytes.resize(size);
  PrintValue(type, bytes, raw);
  return 0;
}

int Set(const std::string& keyName, const std::string& value, const std::string& typeName, const Args& data) {
  HKEY root = nullptr;
  std::u16string subkey;
  if (!SplitKey(keyName, &root, &subkey)) return Fail("'" + keyName + "' does not start with HKLM, HKCU or HKCR");
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
  std::string error;
  // DATA is encoded before the key is touched, so bad input never creates a key.
  if (!EncodeValue(typeName, data, &type, &bytes, &error)) return Fail(error);
  HKEY key = nullptr;
  // RegCreateKeyExW opens the key when it exists and creates it, with any missing parents, when it
  // does not.
  LONG rc = RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return Fail("cannot create " + keyName + ": " + Why(rc));
  std::u16string name = ToUtf16(value);
  rc = RegSetValueExW(key, name.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return Fail("RegSetValueExW failed: " + Why(rc));
  std::printf("%s of %s set (%s, %zu bytes)\n", value.c_str(), keyName.c_str(), TypeName(type), bytes.size());
  return 0;
}

}  // namespace

// The verb is taken off first, because which options are valid depends on it.
int RunReg(Args args) {
  if (TakeFlag(args, "--help")) return Usage(kRegUsage, true);
  if (args.empty()) return Usage(kRegUsage, false);
  std::string verb = args[0];
  args.erase(args.begin());
  std::string error;
  std::string type;
  bool raw = false;
  if (!TakeValueOptions(args, verb, &raw, &type, &error)) return Fail(error);
  // get takes exactly KEY and VALUE. set takes KEY, VALUE and any number of DATA words, and
  // EncodeValue checks how many its type needs.
  bool shapeOk = (verb == "get" && args.size() == 2) || (verb == "set" && args.size() >= 2);
  if (!shapeOk) return Usage(kRegUsage, false);
  // The world is required only after the arguments are known to be well formed, so usage errors
  // are reported even without a world.
  if (!RequireWorld()) return 1;
  if (verb == "get") return Get(args[0], args[1], raw);
  return Set(args[0], args[1], type, Args(args.begin() + 2, args.end()));
}

}  // namespace tplxhost

/*
 * Keeps the process's world root and machine profile behind one mutex. The root is worked out from
 * the environment on first use, and config.ini's [machine] section is parsed into a cache only
 * when a lookup needs it. The cache is dropped whenever the root changes or a reload is asked for.
 * Profile lookups try in-process overrides first, then STANDIN_<KEY> variables, then the cache,
 * then the caller's default. CreateWorldFolders builds a new root's folders, hive and config,
 * reading that root's config without disturbing the current root.
 */
#include "world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "hive.h"
#include "unicode.h"

namespace standin {
namespace {

// Guards every global below; functions named with Locked expect the caller to hold it.
std::mutex g_mutex;
std::string g_root;
bool g_rootSet = false;
// Filled by ProfileSet with lower-case keys; these outrank environment and file, and only
// SetWorldRoot clears them.
std::map<std::string, std::string> g_overrides;
std::map<std::string, std::string> g_config;
bool g_configLoaded = false;

std::string DefaultRoot() {
  const char* env = std::getenv("STANDIN_ROOT");
  if (env != nullptr && *env != 0) return env;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "/tmp") + "/.tplx-world";
}

std::string RootLocked() {
  // Trailing slashes are stripped but a lone "/" is kept, so "/w//" becomes "/w".
  if (!g_rootSet) {
    g_root = DefaultRoot();
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    g_rootSet = true;
  }
  return g_root;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Keys are lower-cased and both sides trimmed, so " User = bob " yields user=bob, and a later
// duplicate wins. A missing file leaves the cache empty but still marks it loaded.
void LoadConfigLocked() {
  if (g_configLoaded) return;
  g_config.clear();
  std::ifstream in(RootLocked() + "/config.ini");
  std::string line;
  bool inMachine = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    // Any other section header stops collection until a [machine] header appears again.
    if (line[0] == '[') {
      inMachine = Lower(line) == "[machine]";
      continue;
    }
    size_t eq = line.find('=');
    if (!inMachine || eq == std::string::npos) continue;
    g_config[Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  g_configLoaded = true;
}

// Writes to a pid-named temporary and renames it over config.ini, so readers see either the whole
// old file or the whole new one. Only the cached [machine] keys are written; comments and other
// sections are lost.
void SaveConfigLocked() {
  std::string path = RootLocked() + "/config.ini";
  std::string tmp = path + ".tmp." + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "[machine]\n";
    for (const auto& [k, v] : g_config) out << k << "=" << v << "\n";
  }
  std::rename(tmp.c_str(), path.c_str());
}

// Creates each prefix of the path in turn and accepts ones that already exist; the empty prefix
// before a leading "/" is skipped.
bool MakeDirs(const std::string& path) {
  std::string cur;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    cur = path.substr(0, next);
    if (!cur.empty()) {
      if (mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    pos = next + 1;
  }
  return true;
}

// The machine hive of a new world: the class id under which programs find
// the HTML Help control (InprocServer32's default value, the control's
// path in the system folder). Written under a temporary name and linked
// into place, so that a hive written meanwhile is kept.
bool SeedMachineHive(const std::string& root, const std::string& systemDir) {
  std::string hive = root + "/registry/machine.hive";
  struct stat st;
  // An existing hive is kept as it is.
  if (stat(hive.c_str(), &st) == 0) return true;
  HiveKey top;
  HiveKey* key = AddSubkey(*AddSubkey(*AddSubkey(top, u"SOFTWARE"), u"Classes"), u"CLSID");
  key = AddSubkey(*AddSubkey(*key, u"{ADB880A6-D8FF-11CF-9377-00AA003B7A11}"), u"InprocServer32");
  std::u16string path = Utf8ToUtf16(systemDir) + u"\\hhctrl.ocx";
  HiveValue value;
  value.type = 1;  // REG_SZ, with its terminating NUL
  // Stores UTF-16LE: the low byte of each code unit, then the high byte.
  for (char16_t c : path) {
    value.data.push_back(static_cast<uint8_t>(c & 0xFF));
    value.data.push_back(static_cast<uint8_t>(c >> 8));
  }
  value.data.insert(value.data.end(), {0, 0});
  key->values.push_back(std::move(value));
  std::string temporary = hive + ".seed." + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << SerializeHive(top);
    if (!out) {
      unlink(temporary.c_str());
      return false;
    }
  }
  // EEXIST means another hive appeared meanwhile; that counts as success and leaves that hive in
  // place.
  bool placed = link(temporary.c_str(), hive.c_str()) == 0 || errno == EEXIST;
  unlink(temporary.c_str());
  return placed;
}

}  // namespace

std::string WorldRoot() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return RootLocked();
}

void SetWorldRoot(const std::string& root) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_root = root;
  while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
  g_rootSet = true;
  g_configLoaded = false;
  g_overrides.clear();
}

bool CreateWorldFolders(const std::string& root) {
  std::string user = "tester";
  std::string systemDir = "C:\\Windows\\System32";
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string saved = g_root;
    bool savedSet = g_rootSet;
    g_root = root;
    g_rootSet = true;
    g_configLoaded = false;
    LoadConfigLocked();
    auto it = g_config.find("user");
    if (it != g_config.end()) user = it->second;
    it = g_config.find("system_dir");
    if (it != g_config.end()) systemDir = it->second;
    g_root = saved;
    g_rootSet = savedSet;
    g_configLoaded = false;
  }
  const char* dirs[] = {
      "drives/c/Windows/System32/spool/drivers/x64/3",
      "drives/c/Windows/Temp",
      "drives/c/Windows/Fonts",
      "drives/c/Program Files",
      "drives/c/ProgramData",
      "registry",
      "spool/printers",
      "spool/drivers",
      "spool/forms",
      "objects",
      "state",
  };
  for (const char* d : dirs) {
    if (!MakeDirs(root + "/" + d)) return false;
  }
  if (!MakeDirs(root + "/drives/c/Users/" + user + "/AppData/LocalLow")) return false;
  if (!MakeDirs(root + "/drives/c/Users/" + user + "/Documents")) return false;
  if (!SeedMachineHive(root, systemDir)) return false;
  std::string cfg = root + "/config.ini";
  struct stat st;
  // config.ini is written only when absent.
  if (stat(cfg.c_str(), &st) != 0) {
    std::ofstream out(cfg);
    out << "[machine]\n";
    if (!out) return false;
  }
  return true;
}

std::string ProfileString(const char* key, const std::string& dflt) {
  std::string k = Lower(key);
  std::lock_guard<std::mutex> lock(g_mutex);
  auto o = g_overrides.find(k);
  if (o != g_overrides.end()) return o->second;
  std::string envName = "STANDIN_";
  // For example, key "theme_active" reads STANDIN_THEME_ACTIVE.
  for (char c : k) envName += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char* env = std::getenv(envName.c_str());
  if (env != nullptr) return env;
  LoadConfigLocked();
  auto c = g_config.find(k);
  if (c != g_config.end()) return c->second;
  return dflt;
}

int64_t ProfileInt(const char* key, int64_t dflt) {
  std::string s = ProfileString(key, "");
  if (s.empty()) return dflt;
  char* end = nullptr;
  // Base 0 accepts 0x hex and leading-0 octal. Trailing characters, as in "12abc", make it return
  // dflt.
  long long v = std::strtoll(s.c_str(), &end, 0);
  return (end != nullptr && *end == 0) ? v : dflt;
}

bool ProfileBool(const char* key, bool dflt) {
  std::string s = Lower(ProfileString(key, ""));
  if (s.empty()) return dflt;
  // Any other non-empty value reads as false, not as dflt.
  return s == "1" || s == "true" || s == "yes" || s == "on";
}

void ProfileSet(const char* key, const std::string& value) {
  std::string k = Lower(key);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_overrides[k] = value;
  // Rereads the file before writing, so keys another process saved meanwhile are kept.
  g_configLoaded = false;
  LoadConfigLocked();
  g_config[k] = value;
  SaveConfigLocked();
}

void ProfileReload() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_configLoaded = false;
}

uint32_t ProfileAcp() { return static_cast<uint32_t>(ProfileInt("acp", 1252)); }
std::u16string ProfileUser() { return Utf8ToUtf16(ProfileString("user", "tester")); }
std::u16string ProfileWindowsDir() { return Utf8ToUtf16(ProfileString("windows_dir", "C:\\Windows")); }
std::u16string ProfileSystemDir() { return Utf8ToUtf16(ProfileString("system_dir", "C:\\Windows\\System32")); }

}  // namespace standin

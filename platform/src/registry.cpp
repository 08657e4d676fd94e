// The registry: hives stored in the world and the registry handle table.
//
// Hives are files under <world root>/registry/:
//   machine.hive          HKEY_LOCAL_MACHINE; HKEY_CLASSES_ROOT is its
//                         SOFTWARE\Classes
//   user-<name>.hive      HKEY_CURRENT_USER of one user (HKEY_USERS\<name>);
//                         the name is folded to lower case, bytes other
//                         than a-z 0-9 . _ - written as %XX of its UTF-8
// Their text form is described in hive.cpp. A change is a read-modify-
// write of the whole hive under an OFD lock on "<hive>.lock": the hive is
// re-read when another process replaced it, changed, written to a
// temporary file (in the world's private folder, see file_replace.h) and
// renamed over the old one, so that readers (which take no lock) always
// see a whole committed hive. Each process keeps the
// parsed hives with the file they were read from held open: a file is
// never changed in place, so the same inode still being at the path means
// nothing changed, and holding it keeps its inode number from being reused
// (size and time are compared too, for a hive edited in place by hand).
//
// Writes to the machine hive, and to another user's hive, need an
// administrator (standin::ThreadIsAdministrator()): opening such a key
// with any write right fails with ERROR_ACCESS_DENIED, and the greatest
// access (RegOpenKey, RegCreateKey) is then read access.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "file_replace.h"
#include "hive.h"
#include "standin/core.h"
#include "identity.h"
#include "unicode.h"
#include "win/registry.h"
#include "win/strings.h"
#include "world.h"

namespace standin {
namespace {

const uintptr_t kFirstKeyHandle = 0x10000000;
const DWORD kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
const DWORD kKnownRights = KEY_ALL_ACCESS | SYNCHRONIZE;
// Values above this size are refused rather than risk a hive too large to
// rewrite on every change.
const DWORD kMaxValueSize = 16u << 20;

// ---- Hive cache.

struct HiveCache {
  bool loaded = false;   // root reflects the file identified below
  bool present = false;  // the file exists
  bool bad = false;      // the file is not a well-formed hive
  int fd = -1;           // the file root was read from, held open
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime = {};
  HiveKey root;
};

std::recursive_mutex g_mutex;
std::map<std::string, HiveCache> g_hives;
std::string g_hivesWorld;  // world root the cached hives belong to

void Forget(HiveCache& c) {
  if (c.fd >= 0) close(c.fd);
  c = HiveCache();
}

// Keeps `fd`, the open hive file `st` describes, as the file the cache
// reflects from now on.
void HoldFile(HiveCache& c, int fd, const struct stat& st) {
  c.fd = fd;
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.size = st.st_size;
  c.mtime = st.st_mtim;
  c.present = true;
  c.loaded = true;
}

std::string RegistryFolder() { return WorldRoot() + "/registry"; }

HiveCache& CacheOf(const std::string& file) {
  std::string world = WorldRoot();
  if (world != g_hivesWorld) {
    for (auto& [path, c] : g_hives) Forget(c);
    g_hives.clear();
    g_hivesWorld = world;
  }
  return g_hives[file];
}

bool ReadWhole(int fd, std::string* text) {
  text->clear();
  char buf[65536];
  off_t off = 0;
  for (;;) {
    ssize_t n = pread(fd, buf, sizeof buf, off);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text->append(buf, static_cast<size_t>(n));
    off += n;
  }
}

// Brings the cached hive up to the committed file.
DWORD Refresh(const std::string& file, HiveCache& c) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) return ERROR_CANTREAD;
    if (!(c.loaded && !c.present)) {
      Forget(c);
      c.loaded = true;
    }
    return ERROR_SUCCESS;
  }
  // Size and time also catch a hive edited in place by another hand.
  if (c.loaded && c.present && st.st_dev == c.dev && st.st_ino == c.ino && st.st_size == c.size &&
      st.st_mtim.tv_sec == c.mtime.tv_sec && st.st_mtim.tv_nsec == c.mtime.tv_nsec) {
    return c.bad ? ERROR_BADDB : ERROR_SUCCESS;
  }
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  std::string text;
  if (fd < 0 || fstat(fd, &st) != 0 || !ReadWhole(fd, &text)) {
    if (fd >= 0) close(fd);
    Forget(c);
    return ERROR_CANTREAD;
  }
  Forget(c);
  HoldFile(c, fd, st);
  c.bad = !ParseHive(text, &c.root);
  if (c.bad) c.root = HiveKey();
  return c.bad ? ERROR_BADDB : ERROR_SUCCESS;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Holds the OFD write lock of one hive for the life of the object.
class HiveLock {
 public:
  explicit HiveLock(const std::string& file) {
    mkdir(RegistryFolder().c_str(), 0777);
    fd_ = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    int r;
    do {
      r = fcntl(fd_, F_OFD_SETLKW, &fl);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~HiveLock() {
    if (fd_ >= 0) close(fd_);  // closing the description releases the lock
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Read-modify-write of one hive. `change` edits the tree and says whether
// it changed anything; a change that fails half-way is dropped by
// re-reading the hive.
template <class Change>
DWORD Commit(const std::string& file, Change change) {
  HiveLock lock(file);
  if (!lock.held()) return ERROR_CANTWRITE;
  HiveCache& c = CacheOf(file);
  DWORD error = Refresh(file, c);
  if (error != ERROR_SUCCESS) return error;
  bool changed = false;
  error = change(c.root, &changed);
  if (!changed) return error;
  if (error != ERROR_SUCCESS) {
    Forget(c);
    return error;
  }
  std::string text = SerializeHive(c.root);
  Replacement temp;
  struct stat st;
  bool begun = BeginReplacement(file, &temp);
  if (!begun || !WriteAll(temp.fd, text) || fstat(temp.fd, &st) != 0) {
    if (begun) AbandonReplacement(&temp);
    Forget(c);
    return ERROR_CANTWRITE;
  }
  if (!CommitReplacement(&temp, file)) {
    Forget(c);
    return ERROR_CANTWRITE;
  }
  if (c.fd >= 0) close(c.fd);
  HoldFile(c, temp.fd, st);
  c.bad = false;
  return ERROR_SUCCESS;
}

// ---- Hive files of users.

std::string UserFileName(const std::u16string& user) {
  std::u16string lower(user);
  for (char16_t& ch : lower) ch = FoldLower(ch);
  std::string out = "user-";
  const char hex[] = "0123456789abcdef";
  for (unsigned char b : Utf16ToUtf8(lower)) {
    if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' || b == '_' || b == '-') {
      out += static_cast<char>(b);
    } else {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 0xF];
    }
  }
  return out + ".hive";
}

std::string UserHiveFile(const std::u16string& user) { return RegistryFolder() + "/" + UserFileName(user); }
std::string MachineHiveFile() { return RegistryFolder() + "/machine.hive"; }

// The user name of a hive file name, or false when it is not one.
bool UserOfFileName(const std::string& name, std::u16string* user) {
  const std::string prefix = "user-", suffix = ".hive";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::string bytes;
  size_t end = name.size() - suffix.size();
  for (size_t i = prefix.size(); i < end; ++i) {
    if (name[i] != '%') {
      bytes += name[i];
      continue;
    }
    if (i + 2 >= end || digit(name[i + 1]) < 0 || digit(name[i + 2]) < 0) return false;
    bytes += static_cast<char>(digit(name[i + 1]) * 16 + digit(name[i + 2]));
    i += 2;
  }
  *user = Utf8ToUtf16(bytes);
  return true;
}

// HKEY_USERS itself, as a key whose subkeys are the users with a hive.
HiveKey UsersRootKey() {
  HiveKey root;
  DIR* dir = opendir(RegistryFolder().c_str());
  if (dir == nullptr) return root;
  while (dirent* e = readdir(dir)) {
    std::u16string user;
    if (UserOfFileName(e->d_name, &user)) AddSubkey(root, user);
  }
  closedir(dir);
  return root;
}

// ---- Key references and the handle table.

// What a key handle refers to.
struct KeyRef {
  bool usersRoot = false;   // HKEY_USERS itself
  std::string file;         // host path of the hive file
  bool guarded = false;     // writes need an administrator
  bool predefined = false;  // a predefined root: reads as empty while absent
  bool inUsers = false;     // reached through HKEY_USERS: absent with its hive
  std::vector<std::u16string> path;    // names from the hive root
  std::vector<std::u16string> folded;  // the same, folded
  DWORD access = 0;
};

std::unordered_map<uintptr_t, KeyRef> g_keys;
uintptr_t g_nextKey = kFirstKeyHandle;

bool MayWrite(const KeyRef& k) { return !k.guarded || ThreadIsAdministrator(); }

void Append(KeyRef* k, const std::u16string& name) {
  k->path.push_back(name);
  k->folded.push_back(FoldName(name));
}

DWORD ResolveHandle(HKEY h, KeyRef* k) {
  *k = KeyRef();
  if (h == HKEY_LOCAL_MACHINE || h == HKEY_CLASSES_ROOT) {
    k->file = MachineHiveFile();
    k->guarded = true;
    if (h == HKEY_CLASSES_ROOT) {
      Append(k, u"SOFTWARE");
      Append(k, u"Classes");
    }
  } else if (h == HKEY_CURRENT_USER) {
    k->file = UserHiveFile(ThreadUserName());
  } else if (h == HKEY_USERS) {
    k->usersRoot = true;
    k->guarded = true;
  } else {
    auto it = g_keys.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_keys.end()) return ERROR_INVALID_HANDLE;
    *k = it->second;
    return ERROR_SUCCESS;
  }
  k->predefined = true;
  k->access = KEY_ALL_ACCESS;
  return ERROR_SUCCESS;
}

// Splits a subkey path into names. A leading separator or an empty name
// inside is refused; one trailing separator is allowed.
DWORD SplitSubKey(std::u16string_view sub, std::vector<std::u16string>* names) {
  names->clear();
  if (!sub.empty() && sub.back() == u'\\') sub.remove_suffix(1);
  if (sub.empty()) return ERROR_SUCCESS;
  size_t pos = 0;
  for (;;) {
    size_t end = sub.find(u'\\', pos);
    if (end == std::u16string_view::npos) end = sub.size();
    if (end == pos) return ERROR_BAD_PATHNAME;
    if (end - pos > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    names->emplace_back(sub.substr(pos, end - pos));
    if (end == sub.size()) return ERROR_SUCCESS;
    pos = end + 1;
  }
}

// The key a subkey path names below a reference.
DWORD Descend(const KeyRef& base, const std::vector<std::u16string>& names, KeyRef* target) {
  *target = base;
  target->predefined = base.predefined && names.empty();
  size_t first = 0;
  if (base.usersRoot && !names.empty()) {
    target->usersRoot = false;
    target->inUsers = true;
    target->file = UserHiveFile(names[0]);
    target->guarded = FoldName(names[0]) != FoldName(ThreadUserName());
    first = 1;
  }
  for (size_t i = first; i < names.size(); ++i) Append(target, names[i]);
  if (target->path.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

HiveKey* Locate(HiveKey& root, const HiveCache& c, const KeyRef& k) {
  if (k.inUsers && !c.present) return nullptr;
  HiveKey* key = &root;
  for (const std::u16string& f : k.folded) {
    key = FindSubkey(*key, f);
    if (key == nullptr) return nullptr;
  }
  return key;
}

HiveKey* CreatePath(HiveKey& root, const KeyRef& k, bool* created) {
  HiveKey* key = &root;
  for (size_t i = 0; i < k.path.size(); ++i) {
    HiveKey* sub = FindSubkey(*key, k.folded[i]);
    if (sub == nullptr) {
      sub = AddSubkey(*key, k.path[i]);
      *created = true;
    }
    key = sub;
  }
  return key;
}

HKEY InsertKey(const KeyRef& k) {
  uintptr_t value = g_nextKey;
  g_nextKey += 4;
  g_keys[value] = k;
  return reinterpret_cast<HKEY>(value);
}

FILETIME ToFileTime(const timespec& t) {
  uint64_t ticks = 0;
  if (t.tv_sec != 0 || t.tv_nsec != 0) {
    ticks = (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
  }
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Runs `read` on the key of a handle that holds the `need` rights.
// read(const HiveKey& key, FILETIME lastWrite) -> LONG.
template <class Read>
LONG ReadKey(HKEY h, DWORD need, Read read) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  KeyRef k;
  DWORD error = ResolveHandle(h, &k);
  if (error != ERROR_SUCCESS) return static_cast<LONG>(error);
  if ((k.access & need) != need) return ERROR_ACCESS_DENIED;
  if (k.usersRoot) return read(UsersRootKey(), FILETIME{0, 0});
  HiveCache& c = CacheOf(k.file);
  error = Refresh(k.file, c);
  if (error != ERROR_SUCCESS) return static_cast<LONG>(error);
  static const HiveKey kEmpty;
  const HiveKey* key = Locate(c.root, c, k);
  if (key == nullptr && !k.predefined) return ERROR_KEY_DELETED;
  return read(key != nullptr ? *key : kEmpty, ToFileTime(c.mtime));
}

// Runs `change` on the key of a handle that holds the `need` rights, and
// commits the hive. change(HiveKey& key, bool* changed) -> DWORD.
template <class Change>
LONG WriteKey(HKEY h, DWORD need, Change change) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  KeyRef k;
  DWORD error = ResolveHandle(h, &k);
  if (error != ERROR_SUCCESS) return static_cast<LONG>(error);
  if ((k.access & need) != need || k.usersRoot || !MayWrite(k)) return ERROR_ACCESS_DENIED;
  return static_cast<LONG>(Commit(k.file, [&](HiveKey& root, bool* changed) -> DWORD {
    HiveCache& c = CacheOf(k.file);
    HiveKey* key = Locate(root, c, k);
    if (key == nullptr) {
      if (!k.predefined) return ERROR_KEY_DELETED;
      key = CreatePath(root, k, changed);  // HKEY_CLASSES_ROOT before its first key
    }
    return change(*key, changed);
  }));
}

// Rights a request stands for: generic rights mapped, the view flags of
// 64-bit Windows dropped.
DWORD MapKeyAccess(REGSAM sam) {
  DWORD access = sam & ~(KEY_WOW64_RES | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (sam & (GENERIC_READ | GENERIC_EXECUTE)) access |= KEY_READ;
  if (sam & GENERIC_WRITE) access |= KEY_WRITE;
  if (sam & GENERIC_ALL) access |= KEY_ALL_ACCESS;
  return access;
}

// Opens (and with `create`, creates) a subkey; the heart of every open
// and create call.
LONG OpenOrCreate(HKEY h, std::u16string_view sub, REGSAM sam, bool create, PHKEY result, LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  std::vector<std::u16string> names;
  DWORD error = SplitSubKey(sub, &names);
  if (error != ERROR_SUCCESS) return static_cast<LONG>(error);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  KeyRef base, target;
  error = ResolveHandle(h, &base);
  if (error == ERROR_SUCCESS) error = Descend(base, names, &target);
  if (error != ERROR_SUCCESS) return static_cast<LONG>(error);

  DWORD access = MapKeyAccess(sam);
  if (access & MAXIMUM_ALLOWED) {
    access = MayWrite(target) ? KEY_ALL_ACCESS : KEY_READ;
  } else if ((access & kWriteRights) && !MayWrite(target)) {
    return ERROR_ACCESS_DENIED;
  }
  if (access & ~kKnownRights) return ERROR_INVALID_PARAMETER;
  target.access = access;

  DWORD how = REG_OPENED_EXISTING_KEY;
  if (!target.usersRoot) {
    HiveCache& c = CacheOf(target.file);
    error = Refresh(target.file, c);
    if (error != ERROR_SUCCESS) return static_cast<LONG>(error);
    if (Locate(c.root, c, target) == nullptr && !target.predefined) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      bool parentMayCreate = base.predefined || (base.access & KEY_CREATE_SUB_KEY);
      if (!parentMayCreate || !MayWrite(target)) return ERROR_ACCESS_DENIED;
      // Another process may have made the key meanwhile; a new user's
      // hive is written even when the key is its root.
      error = Commit(target.file, [&](HiveKey& root, bool* changed) -> DWORD {
        *changed = !CacheOf(target.file).present;
        CreatePath(root, target, changed);
        if (*changed) how = REG_CREATED_NEW_KEY;
        return ERROR_SUCCESS;
      });
      if (error != ERROR_SUCCESS) return static_cast<LONG>(error);
    }
  }
  *result = InsertKey(target);
  if (disposition != nullptr) *disposition = how;
  return ERROR_SUCCESS;
}

std::u16string_view View(LPCWSTR s) { return s == nullptr ? std::u16string_view() : std::u16string_view(s); }

// Copies a name with its terminator into a buffer of *cch characters;
// ERROR_MORE_DATA when it does not fit. *cch becomes the name's length.
LONG PutName(const std::u16string& name, LPWSTR out, LPDWORD cch) {
  if (*cch <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(out, name.data(), name.size() * sizeof(WCHAR));
  out[name.size()] = 0;
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Copies value data under the size protocol of the query calls.
LONG PutData(const HiveValue& v, LPDWORD type, LPBYTE data, LPDWORD cb) {
  if (type != nullptr) *type = v.type;
  if (cb == nullptr) return ERROR_SUCCESS;
  DWORD size = static_cast<DWORD>(v.data.size());
  if (data != nullptr) {
    if (*cb < size) {
      *cb = size;
      return ERROR_MORE_DATA;
    }
    if (size != 0) std::memcpy(data, v.data.data(), size);
  }
  *cb = size;
  return ERROR_SUCCESS;
}

// ---- 8-bit forms: names and string data through the ANSI code page.

std::u16string FromAnsi(const char* s, size_t n) {
  if (n == 0) return {};
  int need = MultiByteToWideChar(CP_ACP, 0, s, static_cast<int>(n), nullptr, 0);
  if (need <= 0) return {};
  std::u16string w(static_cast<size_t>(need), u'\0');
  MultiByteToWideChar(CP_ACP, 0, s, static_cast<int>(n), w.data(), need);
  return w;
}

std::string ToAnsi(const char16_t* w, size_t n) {
  if (n == 0) return {};
  int need = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  if (need <= 0) return {};
  std::string a(static_cast<size_t>(need), '\0');
  WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(n), a.data(), need, nullptr, nullptr);
  return a;
}

// A name argument of an 8-bit call, keeping a null apart from "".
class AnsiName {
 public:
  explicit AnsiName(const char* s) : null_(s == nullptr) {
    if (s != nullptr) wide_ = FromAnsi(s, std::strlen(s));
  }
  LPCWSTR get() const { return null_ ? nullptr : wide_.c_str(); }

 private:
  bool null_;
  std::u16string wide_;
};

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A value as the 8-bit calls see it: string data in the ANSI code page.
HiveValue AnsiValue(const HiveValue& v) {
  HiveValue a;
  a.type = v.type;
  if (!IsStringType(v.type)) {
    a.data = v.data;
    return a;
  }
  std::u16string w(v.data.size() / 2, u'\0');
  if (!w.empty()) std::memcpy(w.data(), v.data.data(), w.size() * 2);
  std::string text = ToAnsi(w.data(), w.size());
  a.data.assign(text.begin(), text.end());
  return a;
}

LONG PutName(const std::u16string& name, LPSTR out, LPDWORD cch) {
  std::string a = ToAnsi(name.data(), name.size());
  if (*cch <= a.size()) return ERROR_MORE_DATA;
  std::memcpy(out, a.data(), a.size());
  out[a.size()] = 0;
  *cch = static_cast<DWORD>(a.size());
  return ERROR_SUCCESS;
}

// Counts and longest lengths of a key, in the units of the W calls or
// (ansi) of the 8-bit calls.
LONG QueryInfo(HKEY h, bool ansi, LPDWORD subkeys, LPDWORD maxSubkey, LPDWORD values, LPDWORD maxValueName,
               LPDWORD maxValueData, PFILETIME lastWrite) {
  return ReadKey(h, KEY_QUERY_VALUE, [&](const HiveKey& key, FILETIME written) -> LONG {
    auto length = [&](const std::u16string& name) {
      return static_cast<DWORD>(ansi ? ToAnsi(name.data(), name.size()).size() : name.size());
    };
    DWORD maxSub = 0, maxName = 0, maxData = 0;
    for (const auto& sub : key.subkeys) maxSub = std::max(maxSub, length(sub->name));
    for (const HiveValue& v : key.values) {
      maxName = std::max(maxName, length(v.name));
      maxData = std::max(maxData, static_cast<DWORD>(ansi ? AnsiValue(v).data.size() : v.data.size()));
    }
    if (subkeys != nullptr) *subkeys = static_cast<DWORD>(key.subkeys.size());
    if (maxSubkey != nullptr) *maxSubkey = maxSub;
    if (values != nullptr) *values = static_cast<DWORD>(key.values.size());
    if (maxValueName != nullptr) *maxValueName = maxName;
    if (maxValueData != nullptr) *maxValueData = maxData;
    if (lastWrite != nullptr) *lastWrite = written;
    return ERROR_SUCCESS;
  });
}

// The W and 8-bit enumeration and information calls in one: Char is
// WCHAR or char, and names and string data go out in its units.
template <class Char>
LONG EnumKey(HKEY h, DWORD index, Char* name, LPDWORD cchName, Char* cls, LPDWORD cchClass, PFILETIME lastWrite) {
  if (name == nullptr || cchName == nullptr || (cls != nullptr && cchClass == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  return ReadKey(h, KEY_ENUMERATE_SUB_KEYS, [&](const HiveKey& key, FILETIME written) -> LONG {
    if (index >= key.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    LONG error = PutName(key.subkeys[index]->name, name, cchName);
    if (error != ERROR_SUCCESS) return error;
    if (cls != nullptr && *cchClass > 0) {
      cls[0] = 0;
      *cchClass = 0;
    }
    if (lastWrite != nullptr) *lastWrite = written;
    return ERROR_SUCCESS;
  });
}

template <class Char>
LONG EnumValue(HKEY h, DWORD index, Char* name, LPDWORD cchName, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  if (name == nullptr || cchName == nullptr || (data != nullptr && cbData == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  return ReadKey(h, KEY_QUERY_VALUE, [&](const HiveKey& key, FILETIME) -> LONG {
    if (index >= key.values.size()) return ERROR_NO_MORE_ITEMS;
    const HiveValue& v = key.values[index];
    LONG error = PutName(v.name, name, cchName);
    if (error != ERROR_SUCCESS) return error;
    if constexpr (sizeof(Char) == 1) {
      return PutData(AnsiValue(v), type, data, cbData);
    } else {
      return PutData(v, type, data, cbData);
    }
  });
}

template <class Char>
LONG QueryInfoKey(HKEY h, Char* cls, LPDWORD cchClass, LPDWORD subkeys, LPDWORD maxSubkey, LPDWORD maxClass,
                  LPDWORD values, LPDWORD maxValueName, LPDWORD maxValueData, LPDWORD securityDescriptor,
                  PFILETIME lastWrite) {
  if (cls != nullptr && cchClass == nullptr) return ERROR_INVALID_PARAMETER;
  LONG error = QueryInfo(h, sizeof(Char) == 1, subkeys, maxSubkey, values, maxValueName, maxValueData, lastWrite);
  if (error != ERROR_SUCCESS) return error;
  if (cls != nullptr && *cchClass > 0) cls[0] = 0;
  if (cchClass != nullptr) *cchClass = 0;
  if (maxClass != nullptr) *maxClass = 0;
  if (securityDescriptor != nullptr) *securityDescriptor = 0;
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace standin

using standin::HiveKey;
using standin::HiveValue;

namespace standin {

// The key a handle names, as "HIVE\\path" for the journal of refused writes.
std::u16string KeyText(HKEY h, std::u16string_view sub) {
  std::u16string text;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    KeyRef k;
    if (ResolveHandle(h, &k) == ERROR_SUCCESS) {
      std::string hive = k.file.substr(k.file.find_last_of('/') + 1);
      hive = hive.substr(0, hive.find('.'));
      text.assign(hive.begin(), hive.end());
      for (const std::u16string& name : k.path) text += u"\\" + name;
    }
  }
  if (!sub.empty()) text += u"\\" + std::u16string(sub);
  return text;
}

LONG NoteRefusal(LONG rc, HKEY h, std::u16string_view sub, std::u16string_view value) {
  if (rc == ERROR_ACCESS_DENIED) RecordRefusedWrite("registry", KeyText(h, sub), std::u16string(value), rc);
  return rc;
}

}  // namespace standin

// ---- Open, create, close.

WINBASEAPI LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return standin::OpenOrCreate(hKey, standin::View(lpSubKey), samDesired, false, phkResult, nullptr);
}

WINBASEAPI LONG WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpSubKey == nullptr || *lpSubKey == 0) {
    std::lock_guard<std::recursive_mutex> lock(standin::g_mutex);
    standin::KeyRef k;
    DWORD error = standin::ResolveHandle(hKey, &k);
    if (error != ERROR_SUCCESS) return static_cast<LONG>(error);
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return standin::OpenOrCreate(hKey, lpSubKey, MAXIMUM_ALLOWED, false, phkResult, nullptr);
}

WINBASEAPI LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD dwOptions,
                                       REGSAM samDesired, const LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                                       LPDWORD lpdwDisposition) {
  if (lpSubKey == nullptr || (dwOptions & REG_OPTION_CREATE_LINK)) return ERROR_INVALID_PARAMETER;
  return standin::NoteRefusal(standin::OpenOrCreate(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition),
                              hKey, lpSubKey, u"");
}

WINBASEAPI LONG WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (lpSubKey == nullptr || *lpSubKey == 0) return RegOpenKeyW(hKey, lpSubKey, phkResult);
  return standin::NoteRefusal(standin::OpenOrCreate(hKey, lpSubKey, MAXIMUM_ALLOWED, true, phkResult, nullptr), hKey,
                              lpSubKey, u"");
}

WINBASEAPI LONG WINAPI RegCloseKey(HKEY hKey) {
  std::lock_guard<std::recursive_mutex> lock(standin::g_mutex);
  if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_USERS) {
    return ERROR_SUCCESS;
  }
  return standin::g_keys.erase(reinterpret_cast<uintptr_t>(hKey)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

WINBASEAPI LONG WINAPI RegFlushKey(HKEY hKey) {
  std::lock_guard<std::recursive_mutex> lock(standin::g_mutex);
  standin::KeyRef k;
  return static_cast<LONG>(standin::ResolveHandle(hKey, &k));
}

// ---- Values.

WINBASEAPI LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                                        LPDWORD lpcbData) {
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  std::u16string folded = standin::FoldName(standin::View(lpValueName));
  return standin::ReadKey(hKey, KEY_QUERY_VALUE, [&](const HiveKey& key, FILETIME) -> LONG {
    const HiveValue* v = standin::FindValue(key, folded);
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    return standin::PutData(*v, lpType, lpData, lpcbData);
  });
}

WINBASEAPI LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                      DWORD cbData) {
  std::u16string_view name = standin::View(lpValueName);
  if ((lpData == nullptr && cbData != 0) || cbData > standin::kMaxValueSize ||
      name.size() > standin::kMaxValueNameLength) {
    return ERROR_INVALID_PARAMETER;
  }
  std::u16string folded = standin::FoldName(name);
  LONG rc = standin::WriteKey(hKey, KEY_SET_VALUE, [&](HiveKey& key, bool* changed) -> DWORD {
    HiveValue* v = standin::FindValue(key, folded);
    if (v == nullptr) {
      key.values.push_back(HiveValue{std::u16string(name), folded, 0, {}});
      v = &key.values.back();
    } else if (v->type == dwType && v->data.size() == cbData &&
               (cbData == 0 || std::memcmp(v->data.data(), lpData, cbData) == 0)) {
      return ERROR_SUCCESS;  // already so: nothing to write
    }
    v->type = dwType;
    v->data.assign(lpData, lpData + cbData);
    *changed = true;
    return ERROR_SUCCESS;
  });
  return standin::NoteRefusal(rc, hKey, u"", name);
}

WINBASEAPI LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  std::u16string folded = standin::FoldName(standin::View(lpValueName));
  return standin::WriteKey(hKey, KEY_SET_VALUE, [&](HiveKey& key, bool* changed) -> DWORD {
    for (auto it = key.values.begin(); it != key.values.end(); ++it) {
      if (it->folded == folded) {
        key.values.erase(it);
        *changed = true;
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
  });
}

// ---- Keys.

WINBASEAPI LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  std::vector<std::u16string> names;
  DWORD error = standin::SplitSubKey(lpSubKey, &names);
  if (error != ERROR_SUCCESS) return static_cast<LONG>(error);
  std::lock_guard<std::recursive_mutex> lock(standin::g_mutex);
  standin::KeyRef base, target;
  error = standin::ResolveHandle(hKey, &base);
  if (error == ERROR_SUCCESS) error = standin::Descend(base, names, &target);
  if (error != ERROR_SUCCESS) return static_cast<LONG>(error);
  // A hive's root, a predefined key and HKEY_USERS cannot be deleted.
  if (target.usersRoot || target.predefined || target.path.empty() || !standin::MayWrite(target)) {
    return ERROR_ACCESS_DENIED;
  }
  standin::KeyRef parent = target;
  parent.path.pop_back();
  parent.folded.pop_back();
  return static_cast<LONG>(standin::Commit(target.file, [&](HiveKey& root, bool* changed) -> DWORD {
    standin::HiveCache& c = standin::CacheOf(target.file);
    HiveKey* up = standin::Locate(root, c, parent);
    HiveKey* key = up != nullptr ? standin::FindSubkey(*up, target.folded.back()) : nullptr;
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    if (!key->subkeys.empty()) return ERROR_ACCESS_DENIED;
    standin::RemoveSubkey(*up, target.folded.back());
    *changed = true;
    return ERROR_SUCCESS;
  }));
}

WINBASEAPI LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD,
                                     LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  return standin::EnumKey(hKey, dwIndex, lpName, lpcchName, lpClass, lpcchClass, lpftLastWriteTime);
}

WINBASEAPI LONG WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
  return RegEnumKeyExW(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

WINBASEAPI LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                     LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return standin::EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpType, lpData, lpcbData);
}

WINBASEAPI LONG WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD,
                                        LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                        LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                        LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  return standin::QueryInfoKey(hKey, lpClass, lpcchClass, lpcSubKeys, lpcbMaxSubKeyLen, lpcbMaxClassLen, lpcValues,
                               lpcbMaxValueNameLen, lpcbMaxValueLen, lpcbSecurityDescriptor, lpftLastWriteTime);
}

// ---- 8-bit forms.

WINBASEAPI LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyW(hKey, standin::AnsiName(lpSubKey).get(), phkResult);
}

WINBASEAPI LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                     PHKEY phkResult) {
  return RegOpenKeyExW(hKey, standin::AnsiName(lpSubKey).get(), ulOptions, samDesired, phkResult);
}

WINBASEAPI LONG WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCreateKeyW(hKey, standin::AnsiName(lpSubKey).get(), phkResult);
}

WINBASEAPI LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR, DWORD dwOptions,
                                       REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                       PHKEY phkResult, LPDWORD lpdwDisposition) {
  return RegCreateKeyExW(hKey, standin::AnsiName(lpSubKey).get(), Reserved, nullptr, dwOptions, samDesired,
                         lpSecurityAttributes, phkResult, lpdwDisposition);
}

WINBASEAPI LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return RegDeleteValueW(hKey, standin::AnsiName(lpValueName).get());
}

WINBASEAPI LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  return RegDeleteKeyW(hKey, standin::AnsiName(lpSubKey).get());
}

WINBASEAPI LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                      const BYTE* lpData, DWORD cbData) {
  standin::AnsiName name(lpValueName);
  if (!standin::IsStringType(dwType) || lpData == nullptr || cbData == 0) {
    return RegSetValueExW(hKey, name.get(), Reserved, dwType, lpData, cbData);
  }
  if (cbData > standin::kMaxValueSize) return ERROR_INVALID_PARAMETER;
  std::u16string wide = standin::FromAnsi(reinterpret_cast<const char*>(lpData), cbData);
  return RegSetValueExW(hKey, name.get(), Reserved, dwType, reinterpret_cast<const BYTE*>(wide.data()),
                        static_cast<DWORD>(wide.size() * sizeof(WCHAR)));
}

WINBASEAPI LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                                        LPDWORD lpcbData) {
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  standin::AnsiName name(lpValueName);
  std::u16string folded = standin::FoldName(standin::View(name.get()));
  return standin::ReadKey(hKey, KEY_QUERY_VALUE, [&](const HiveKey& key, FILETIME) -> LONG {
    const HiveValue* v = standin::FindValue(key, folded);
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    return standin::PutData(standin::AnsiValue(*v), lpType, lpData, lpcbData);
  });
}

WINBASEAPI LONG WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD,
                                     LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  return standin::EnumKey(hKey, dwIndex, lpName, lpcchName, lpClass, lpcchClass, lpftLastWriteTime);
}

WINBASEAPI LONG WINAPI RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  return RegEnumKeyExA(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

WINBASEAPI LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                     LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return standin::EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpType, lpData, lpcbData);
}

WINBASEAPI LONG WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD,
                                        LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                        LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                        LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  return standin::QueryInfoKey(hKey, lpClass, lpcchClass, lpcSubKeys, lpcbMaxSubKeyLen, lpcbMaxClassLen, lpcValues,
                               lpcbMaxValueNameLen, lpcbMaxValueLen, lpcbSecurityDescriptor, lpftLastWriteTime);
}

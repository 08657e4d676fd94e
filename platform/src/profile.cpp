// The profile (ini file) functions over files of the world.
//
// Every call looks at the file itself, so changes made by other processes
// or by plain file writes are always seen; a parsed copy is kept per file
// and reused while the file's bytes are unchanged, which keeps key-by-key
// reads of a large section cheap. A file that had not changed for a while
// when it was read is not read again while its identity (device, inode,
// size, modification and change times) stays the same: every write moves
// its modification time past the read (a replace gives a new inode too).
// A file read within that while of its last change is read again each
// time and compared byte for byte, since a write in the same tick of the
// clock might leave the times as they were. A write takes the file's lock exclusively,
// reads, edits, writes a temporary file (in the world's private folder, so
// that no listing of the ini's folder shows it) and renames it over the
// old one; reads take the lock shared. The lock files live under
// <world>/state/locks, out of sight of the Windows paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codepage.h"
#include "file_object.h"
#include "file_replace.h"
#include "file_identity.h"
#include "file_state.h"
#include "ini_file.h"
#include "standin/core.h"
#include "paths.h"
#include "standin/files.h"
#include "share_modes.h"
#include "unicode.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/strings.h"
#include "world.h"

namespace {

using standin::IniFile;

DWORD ErrnoToError(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// ---- Paths and locks.

// The host path of an ini file: a bare name lives in the Windows folder,
// no name at all means win.ini there.
bool ResolveIniPath(const char16_t* fileName, std::string* host) {
  std::u16string name = fileName != nullptr ? std::u16string(fileName) : std::u16string(u"win.ini");
  if (name.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (name.find_first_of(u"\\/:") == std::u16string::npos) name = standin::ProfileWindowsDir() + u"\\" + name;
  return standin::MapPath(name, host);
}

// Names the lock of a host path: FNV-1a over the path with case folded, so
// that every spelling of one Windows path shares one lock.
std::string LockPathFor(const std::string& host) {
  uint64_t hash = 14695981039346656037ull;
  for (char16_t c : standin::Utf8ToUtf16(host)) {
    hash = (hash ^ standin::FoldUpper(c)) * 1099511628211ull;
  }
  char name[40];
  std::snprintf(name, sizeof(name), "ini-%016llx.lock", static_cast<unsigned long long>(hash));
  return standin::WorldRoot() + "/state/locks/" + name;
}

// A machine-wide lock on one ini file, held for the life of the object.
class IniLock {
 public:
  IniLock() = default;
  IniLock(const IniLock&) = delete;
  IniLock& operator=(const IniLock&) = delete;
  ~IniLock() {
    if (fd_ >= 0) close(fd_);
  }

  // Waits for the lock (shared or exclusive). Returns false with the last
  // error set when the lock file cannot be made.
  bool Acquire(const std::string& host, bool exclusive) {
    std::string path = LockPathFor(host);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno == ENOENT) {
      // The first lock of this world: make its folder.
      std::string root = standin::WorldRoot();
      mkdir((root + "/state").c_str(), 0777);
      mkdir((root + "/state/locks").c_str(), 0777);
      fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd_ < 0) {
      SetLastError(ErrnoToError(errno));
      return false;
    }
    struct flock lock = {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    while (fcntl(fd_, F_OFD_SETLKW, &lock) != 0) {
      if (errno == EINTR) continue;
      SetLastError(ErrnoToError(errno));
      return false;
    }
    return true;
  }

 private:
  int fd_ = -1;
};

// ---- File bytes.

// Reads a whole file. A missing file gives no bytes and *exists false.
bool ReadFileBytes(const std::string& host, std::string* bytes, bool* exists, struct stat* info) {
  bytes->clear();
  *exists = false;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    SetLastError(ErrnoToError(errno));
    return false;
  }
  bool ok = fstat(fd, info) == 0 && S_ISREG(info->st_mode);
  if (!ok) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  standin::CountFileOpen(host);
  bytes->reserve(static_cast<size_t>(info->st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      SetLastError(ErrnoToError(errno));
      return false;
    }
    if (n == 0) break;
    bytes->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  *exists = true;
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces the file by the bytes through a temporary file (kept out of
// the file's folder, see file_replace.h) and a rename, keeping the old
// file's mode. Returns false with the last error set (the old file
// untouched).
bool ReplaceFileBytes(const std::string& host, const std::string& bytes, const struct stat* old) {
  standin::Replacement temp;
  if (!standin::BeginReplacement(host, &temp)) {
    SetLastError(ErrnoToError(errno));
    return false;
  }
  bool ok = WriteAll(temp.fd, bytes);
  int error = ok ? 0 : errno;
  if (ok && old != nullptr && fchmod(temp.fd, old->st_mode & 07777) != 0) {
    ok = false;
    error = errno;
  }
  int fd = temp.fd;
  temp.fd = -1;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    standin::AbandonReplacement(&temp);
    SetLastError(ErrnoToError(error));
    return false;
  }
  if (!standin::CommitReplacement(&temp, host)) {
    SetLastError(ErrnoToError(errno));
    return false;
  }
  return true;
}

// Replaces an existing file as a write through the file functions would
// change it: refused for a read-only file and while a handle anywhere
// denies others writing or reading it. Returns false with the last error
// set.
bool ReplaceExistingFile(const std::string& host, const std::string& bytes, const struct stat& info) {
  if (standin::IsFileUnwritable(host, info)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  int shareFd = standin::OpenShareLockFile(info);
  if (shareFd < 0) {
    SetLastError(ErrnoToError(errno));
    return false;
  }
  bool replaced = false;
  {
    // Under the guard no handle can be opened on the old file between the
    // check and the rename.
    standin::ShareGuard guard(shareFd);
    if (!guard.held()) {
      SetLastError(ErrnoToError(errno));
    } else if (standin::ShareConflicts(shareFd, standin::kAccessRead | standin::kAccessWrite, standin::kAccessAll)) {
      SetLastError(ERROR_SHARING_VIOLATION);
    } else {
      replaced = ReplaceFileBytes(host, bytes, &info);
    }
  }
  close(shareFd);
  if (replaced && info.st_nlink == 1) {
    // The old file's last name is gone: its share lock file goes too.
    struct stat gone = info;
    gone.st_nlink = 0;
    standin::ForgetShareLockFile(gone);
  }
  return replaced;
}

// ---- Parsed files, reused while a file's bytes stay the same.

using standin::FileIdentity;
using standin::IdentityOf;
using standin::IsSettled;
using standin::SameIdentity;

struct timespec Now() {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

struct CacheEntry {
  std::string bytes;
  uint32_t codePage = 0;
  std::shared_ptr<const IniFile> file;
  uint64_t lastUse = 0;
  FileIdentity identity;
  bool settled = false;  // identity stands for the bytes (IsSettled when read)
};

constexpr size_t kCacheFiles = 32;
std::mutex g_cacheMutex;
// Made once and never destroyed: the parsed copies stay reachable until
// the process ends and go with it, instead of being freed one string at a
// time on the way out.
std::map<std::string, CacheEntry>& Cache() {
  static auto* cache = new std::map<std::string, CacheEntry>();
  return *cache;
}
uint64_t g_cacheClock = 0;

void RememberParsed(const std::string& host, const std::string& bytes, uint32_t codePage,
                    std::shared_ptr<const IniFile> file, const FileIdentity* settledAs = nullptr) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  std::map<std::string, CacheEntry>& cache = Cache();
  if (cache.size() >= kCacheFiles && cache.find(host) == cache.end()) {
    auto oldest = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    cache.erase(oldest);
  }
  CacheEntry entry{bytes, codePage, std::move(file), ++g_cacheClock, FileIdentity(), settledAs != nullptr};
  if (settledAs != nullptr) entry.identity = *settledAs;
  cache[host] = std::move(entry);
}

// The parsed bytes of the file; `settledAs`, when given, is the identity
// the bytes were read under, the file settled then.
std::shared_ptr<const IniFile> ParsedIni(const std::string& host, const std::string& bytes,
                                         const FileIdentity* settledAs = nullptr) {
  uint32_t codePage = GetACP();
  {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    std::map<std::string, CacheEntry>& cache = Cache();
    auto it = cache.find(host);
    if (it != cache.end() && it->second.codePage == codePage && it->second.bytes == bytes) {
      it->second.lastUse = ++g_cacheClock;
      it->second.settled = settledAs != nullptr;
      if (settledAs != nullptr) it->second.identity = *settledAs;
      return it->second.file;
    }
  }
  auto parsed = std::make_shared<const IniFile>(standin::ParseIni(bytes, codePage));
  RememberParsed(host, bytes, codePage, parsed, settledAs);
  return parsed;
}

// The parsed copy of a settled file whose identity is still the one it
// was read under; null otherwise.
std::shared_ptr<const IniFile> SettledIni(const std::string& host) {
  struct stat info = {};
  if (stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  FileIdentity identity = IdentityOf(info);
  uint32_t codePage = GetACP();
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  std::map<std::string, CacheEntry>& cache = Cache();
  auto it = cache.find(host);
  if (it == cache.end() || !it->second.settled || it->second.codePage != codePage ||
      !SameIdentity(it->second.identity, identity)) {
    return nullptr;
  }
  it->second.lastUse = ++g_cacheClock;
  return it->second.file;
}

// The parsed text of an ini file read under its shared lock; a missing or
// unreadable file reads as empty (the last error then tells why).
std::shared_ptr<const IniFile> ReadIni(const char16_t* fileName) {
  static const auto kEmpty = std::make_shared<const IniFile>();
  std::string host;
  if (!ResolveIniPath(fileName, &host)) return kEmpty;
  // Writers replace the file whole, so a settled copy needs no lock.
  if (std::shared_ptr<const IniFile> settled = SettledIni(host)) return settled;
  IniLock lock;
  if (!lock.Acquire(host, false)) return kEmpty;
  std::string bytes;
  bool exists = false;
  struct stat info = {};
  struct timespec readAt = Now();
  if (!ReadFileBytes(host, &bytes, &exists, &info)) return kEmpty;
  if (!exists) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return kEmpty;
  }
  FileIdentity identity = IdentityOf(info);
  return ParsedIni(host, bytes, IsSettled(identity, readAt) ? &identity : nullptr);
}

// Runs an edit on an ini file under its exclusive lock and puts the result
// in the file when the edit changed anything. A missing file starts empty
// (ANSI) and is made only when something is written.
template <typename Edit>
BOOL EditIni(const char16_t* fileName, Edit edit) {
  std::string host;
  if (!ResolveIniPath(fileName, &host)) return FALSE;
  IniLock lock;
  if (!lock.Acquire(host, true)) return FALSE;
  // Resolve again under the lock: another process may have made the file
  // meanwhile under another spelling of its name.
  if (!ResolveIniPath(fileName, &host)) return FALSE;
  std::string bytes;
  bool exists = false;
  struct stat info = {};
  if (!ReadFileBytes(host, &bytes, &exists, &info)) return FALSE;
  IniFile file = *ParsedIni(host, bytes);
  if (!edit(&file)) return TRUE;
  std::string out = standin::SerializeIni(file);
  if (!exists) {
    if (!ReplaceFileBytes(host, out, nullptr)) return FALSE;
  } else if (!ReplaceExistingFile(host, out, info)) {
    return FALSE;
  }
  RememberParsed(host, out, file.codePage, std::make_shared<const IniFile>(std::move(file)));
  return TRUE;
}

// ---- Argument rules.

bool HasLineBreak(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

bool IsSectionNameValid(std::u16string_view s) {
  return !standin::TrimIniBlanks(s).empty() && !HasLineBreak(s);
}

// A key that would read back as something else (a header, a comment,
// another key) is refused.
bool IsKeyNameValid(std::u16string_view k) {
  std::u16string_view t = standin::TrimIniBlanks(k);
  return !t.empty() && !HasLineBreak(t) && t.find(u'=') == std::u16string_view::npos && t[0] != u'[' &&
         t[0] != u';';
}

// ---- Answers of the readers, before the caller's buffer protocol.

struct Answer {
  bool list = false;
  std::vector<std::u16string> items;
  std::u16string text;
  bool found = false;
};

std::u16string Unquote(const std::u16string& value) {
  if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0]) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::vector<std::u16string> SectionNames(const IniFile& file) {
  std::vector<std::u16string> names;
  for (const standin::IniSection& s : file.sections) {
    bool seen = false;
    for (const std::u16string& n : names) seen = seen || standin::EqualNoCase(n, s.name);
    if (!seen && !s.name.empty()) names.push_back(s.name);
  }
  return names;
}

Answer AnswerString(const IniFile& file, const char16_t* section, const char16_t* key, const char16_t* dflt) {
  Answer a;
  if (section == nullptr) {
    a.list = true;
    a.items = SectionNames(file);
    return a;
  }
  const standin::IniSection* s = standin::FindIniSection(file, section);
  if (key == nullptr) {
    a.list = true;
    if (s != nullptr) {
      for (const standin::IniKey& k : s->keys) {
        if (!k.name.empty()) a.items.push_back(k.name);
      }
    }
    return a;
  }
  const standin::IniKey* k = s != nullptr ? standin::FindIniKey(*s, key) : nullptr;
  if (k != nullptr && k->hasValue) {
    a.text = Unquote(k->value);
    a.found = true;
    return a;
  }
  // The default loses its trailing blanks, as Windows does.
  a.text = dflt != nullptr ? std::u16string(dflt) : std::u16string();
  while (!a.text.empty() && (a.text.back() == u' ' || a.text.back() == u'\t')) a.text.pop_back();
  return a;
}

std::vector<std::u16string> SectionLines(const IniFile& file, const char16_t* section) {
  std::vector<std::u16string> lines;
  const standin::IniSection* s = standin::FindIniSection(file, section);
  if (s == nullptr) return lines;
  for (const standin::IniKey& k : s->keys) {
    if (k.name.empty() && !k.hasValue) continue;
    lines.push_back(k.hasValue ? k.name + u"=" + k.value : k.name);
  }
  return lines;
}

// ---- Buffer protocols, for UTF-16 and 8-bit text alike.

// Where 8-bit text may be cut at or before max without splitting a
// double-byte character.
size_t CutPoint(const std::string& s, size_t max) {
  size_t i = 0;
  while (i < max) {
    size_t step = IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + step > max) break;
    i += step;
  }
  return i;
}
size_t CutPoint(const std::u16string&, size_t max) { return max; }

// A value: at most size - 1 characters and a terminator. Returns the count
// copied; the last error tells a cut.
template <typename Ch>
DWORD CopyValue(const std::basic_string<Ch>& text, Ch* out, DWORD size) {
  if (size == 0) return 0;
  size_t n = text.size();
  if (n > size - 1) {
    n = CutPoint(text, size - 1);
    SetLastError(ERROR_MORE_DATA);
  }
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
  return static_cast<DWORD>(n);
}

// A list of NUL-terminated names and a final NUL. When it does not fit,
// the list is cut at size - 2 and ends in two NULs; the result is then
// size - 2.
template <typename Ch>
DWORD CopyList(const std::vector<std::basic_string<Ch>>& items, Ch* out, DWORD size) {
  std::basic_string<Ch> flat;
  for (const auto& item : items) {
    flat += item;
    flat.push_back(0);
  }
  if (size == 0) return 0;
  if (flat.size() + 1 <= size) {
    std::copy(flat.begin(), flat.end(), out);
    out[flat.size()] = 0;
    if (flat.empty() && size >= 2) out[1] = 0;
    return static_cast<DWORD>(flat.size());
  }
  SetLastError(ERROR_MORE_DATA);
  if (size < 2) {
    out[0] = 0;
    return 0;
  }
  std::copy(flat.begin(), flat.begin() + static_cast<std::ptrdiff_t>(size - 2), out);
  out[size - 2] = 0;
  out[size - 1] = 0;
  return size - 2;
}

std::vector<std::string> ToAnsi(const std::vector<std::u16string>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const std::u16string& s : items) out.push_back(standin::EncodeText(s, CP_ACP));
  return out;
}

// An 8-bit argument as UTF-16, keeping null as null.
class WideArg {
 public:
  explicit WideArg(const char* s) : present_(s != nullptr) {
    if (present_) text_ = standin::DecodeText(s, CP_ACP);
  }
  const char16_t* get() const { return present_ ? text_.c_str() : nullptr; }

 private:
  bool present_;
  std::u16string text_;
};

// Integer text as Windows reads profile integers: blanks, a sign, then
// decimal digits or "0x" hexadecimal, "0o" octal, "0b" binary.
UINT ParseProfileInt(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  unsigned base = 10;
  if (i + 1 < text.size() && text[i] == u'0') {
    char16_t p = static_cast<char16_t>(standin::FoldLower(text[i + 1]));
    if (p == u'x') base = 16;
    if (p == u'o') base = 8;
    if (p == u'b') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    char16_t c = standin::FoldLower(text[i]);
    unsigned digit = 99;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (c >= u'a' && c <= u'f') digit = 10 + (c - u'a');
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

}  // namespace

DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  if (lpReturnedString == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::shared_ptr<const IniFile> file = ReadIni(lpFileName);
  Answer a = AnswerString(*file, lpAppName, lpKeyName, lpDefault);
  SetLastError(a.list || a.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return a.list ? CopyList(a.items, lpReturnedString, nSize) : CopyValue(a.text, lpReturnedString, nSize);
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName) {
  if (lpReturnedString == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WideArg section(lpAppName), key(lpKeyName), dflt(lpDefault), fileName(lpFileName);
  std::shared_ptr<const IniFile> file = ReadIni(fileName.get());
  Answer a = AnswerString(*file, section.get(), key.get(), dflt.get());
  SetLastError(a.list || a.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  if (a.list) return CopyList(ToAnsi(a.items), lpReturnedString, nSize);
  return CopyValue(standin::EncodeText(a.text, CP_ACP), lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  if (lpAppName == nullptr || lpKeyName == nullptr) return static_cast<UINT>(nDefault);
  std::shared_ptr<const IniFile> file = ReadIni(lpFileName);
  Answer a = AnswerString(*file, lpAppName, lpKeyName, nullptr);
  if (!a.found || a.text.empty()) return static_cast<UINT>(nDefault);
  return ParseProfileInt(a.text);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  WideArg section(lpAppName), key(lpKeyName), fileName(lpFileName);
  return GetPrivateProfileIntW(section.get(), key.get(), nDefault, fileName.get());
}

namespace {

std::mutex gProfileJournalLock;
std::vector<standin::ProfileWrite> gProfileJournal;

void JournalKeyWrite(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  standin::ProfileWrite entry;
  entry.file = file != nullptr ? file : u"";
  entry.section = section;
  entry.key = key;
  entry.deleted = value == nullptr;
  if (value != nullptr) entry.value = value;
  std::lock_guard<std::mutex> hold(gProfileJournalLock);
  gProfileJournal.push_back(std::move(entry));
}

}  // namespace

namespace standin {

std::vector<ProfileWrite> ProfileWriteJournal() {
  std::lock_guard<std::mutex> hold(gProfileJournalLock);
  return gProfileJournal;
}

void ClearProfileWriteJournal() {
  std::lock_guard<std::mutex> hold(gProfileJournalLock);
  gProfileJournal.clear();
}

}  // namespace standin

BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
  // Three nulls ask for a flush: every write is already in the file.
  if (lpAppName == nullptr && lpKeyName == nullptr && lpString == nullptr) return TRUE;
  if (lpAppName == nullptr || !IsSectionNameValid(lpAppName) ||
      (lpKeyName != nullptr && !IsKeyNameValid(lpKeyName)) || (lpString != nullptr && HasLineBreak(lpString))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string section(lpAppName);
  if (lpKeyName == nullptr) {
    return EditIni(lpFileName, [&](IniFile* f) { return standin::DeleteIniSection(f, section); });
  }
  std::u16string key(lpKeyName);
  BOOL written = FALSE;
  if (lpString == nullptr) {
    written = EditIni(lpFileName, [&](IniFile* f) { return standin::DeleteIniKey(f, section, key); });
  } else {
    std::u16string value(lpString);
    written = EditIni(lpFileName, [&](IniFile* f) { return standin::SetIniValue(f, section, key, value); });
  }
  if (written) {
    JournalKeyWrite(lpFileName, lpAppName, lpKeyName, lpString);
  } else if (GetLastError() == ERROR_ACCESS_DENIED) {
    standin::RecordRefusedWrite("profile", lpFileName != nullptr ? lpFileName : u"", section + u"\\" + key,
                                ERROR_ACCESS_DENIED);
  }
  return written;
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  WideArg section(lpAppName), key(lpKeyName), value(lpString), fileName(lpFileName);
  return WritePrivateProfileStringW(section.get(), key.get(), value.get(), fileName.get());
}

DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                       LPCWSTR lpFileName) {
  if (lpReturnedString == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lpAppName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return CopyList(std::vector<std::u16string>(), lpReturnedString, nSize);
  }
  std::shared_ptr<const IniFile> file = ReadIni(lpFileName);
  return CopyList(SectionLines(*file, lpAppName), lpReturnedString, nSize);
}

DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (lpReturnedString == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lpAppName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return CopyList(std::vector<std::string>(), lpReturnedString, nSize);
  }
  WideArg section(lpAppName), fileName(lpFileName);
  std::shared_ptr<const IniFile> file = ReadIni(fileName.get());
  return CopyList(ToAnsi(SectionLines(*file, section.get())), lpReturnedString, nSize);
}

BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
  if (lpAppName == nullptr || !IsSectionNameValid(lpAppName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string section(lpAppName);
  if (lpString == nullptr) {
    return EditIni(lpFileName, [&](IniFile* f) { return standin::DeleteIniSection(f, section); });
  }
  // Each string becomes one line, "key=value" without blanks around the
  // key and the value.
  std::vector<std::u16string> lines;
  for (const char16_t* p = lpString; *p != 0; p += standin::Length16(p) + 1) {
    std::u16string_view entry = standin::TrimIniBlanks(p);
    if (entry.empty()) continue;
    if (HasLineBreak(entry) || entry[0] == u'[') {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    size_t eq = entry.find(u'=');
    if (eq == std::u16string_view::npos || entry[0] == u';') {
      lines.emplace_back(entry);
    } else {
      lines.push_back(std::u16string(standin::TrimIniBlanks(entry.substr(0, eq))) + u"=" +
                      std::u16string(standin::TrimIniBlanks(entry.substr(eq + 1))));
    }
  }
  return EditIni(lpFileName, [&](IniFile* f) { return standin::ReplaceIniSection(f, section, lines); });
}

BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  WideArg section(lpAppName), fileName(lpFileName);
  if (lpString == nullptr) return WritePrivateProfileSectionW(section.get(), nullptr, fileName.get());
  std::u16string data;
  for (const char* p = lpString; *p != 0; p += std::char_traits<char>::length(p) + 1) {
    data += standin::DecodeText(p, CP_ACP);
    data.push_back(0);
  }
  data.push_back(0);
  return WritePrivateProfileSectionW(section.get(), data.c_str(), fileName.get());
}

DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
  if (lpszReturnBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::shared_ptr<const IniFile> file = ReadIni(lpFileName);
  return CopyList(SectionNames(*file), lpszReturnBuffer, nSize);
}

DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  if (lpszReturnBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WideArg fileName(lpFileName);
  std::shared_ptr<const IniFile> file = ReadIni(fileName.get());
  return CopyList(ToAnsi(SectionNames(*file)), lpszReturnBuffer, nSize);
}

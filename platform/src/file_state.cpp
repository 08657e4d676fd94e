/*
 * Keeps file state that the host file system has no room for, in files under <world>/state: a
 * table of stored attribute bits keyed by path below the world root, and one security record per
 * file object named by device and inode, so hard links share it. Readers load a table or record
 * without locking. Every change rewrites the whole file through a temporary renamed over it, so a
 * reader sees either the old or the new contents. Table changes serialize on a per-table lock
 * file, and security changes serialize on one shared lock. Because table keys are paths,
 * MoveFileState and ForgetFileState carry rows along with a renamed or removed path and everything
 * below it.
 */
#include "file_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "win/files.h"
#include "world.h"

namespace standin {
namespace {

using Table = std::map<std::string, std::string>;

// Name of the attributes table; its rows map a key to the stored attribute bits in lowercase
// hexadecimal.
const char kAttributes[] = "attributes";

std::string TablePath(const char* name) { return WorldRoot() + "/state/" + name; }

// Key of a host path: its part below the world root.
std::string KeyOf(const std::string& hostPath) {
  // Example: with root /w, /w/drive_c/a.txt gives drive_c/a.txt; /w itself, /wx/a and paths
  // outside the root keep their full host path as key.
  std::string root = WorldRoot();
  if (hostPath.size() > root.size() && hostPath.compare(0, root.size(), root) == 0 && hostPath[root.size()] == '/')
    return hostPath.substr(root.size() + 1);
  return hostPath;
}

// True for base itself and for paths below it as a folder: with base a/b, a/b and a/b/c match but
// a/bc does not.
bool IsSelfOrBelow(const std::string& key, const std::string& base) {
  return key == base || (key.size() > base.size() && key.compare(0, base.size(), base) == 0 && key[base.size()] == '/');
}

// Rows are "key<TAB>value"; keys never hold control characters because
// Windows names cannot.
Table LoadTable(const char* name) {
  // A missing table file reads as empty; lines without a tab are skipped, and a repeated key keeps
  // its last value.
  Table t;
  std::ifstream in(TablePath(name), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    t[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return t;
}

// Changes a table under its lock file and replaces it atomically.
bool UpdateTable(const char* name, const std::function<void(Table&)>& change) {
  std::string path = TablePath(name);
  int lockFd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd < 0) return false;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // Waits for the lock, retrying when a signal interrupts the wait; loading only once it is held
  // keeps other writers' changes from being lost.
  while (fcntl(lockFd, F_OFD_SETLKW, &fl) != 0) {
    if (errno != EINTR) {
      close(lockFd);
      return false;
    }
  }
  Table t = LoadTable(name);
  change(t);
  std::string tmp = path + ".tmp." + std::to_string(getpid());
  bool ok;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const auto& [k, v] : t) out << k << '\t' << v << '\n';
    out.flush();
    ok = static_cast<bool>(out);
  }
  // A failed write or rename leaves the table as it was and removes the temporary.
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(tmp.c_str());
  close(lockFd);  // releases the lock
  return ok;
}

// Without a stored entry a file reads as ARCHIVE and a folder as DIRECTORY alone; a stored entry
// replaces that default, masked to kStoredAttributeMask. A file stored as 0 reads as
// FILE_ATTRIBUTE_NORMAL.
DWORD Compose(const std::string* stored, const struct stat& st) {
  bool dir = S_ISDIR(st.st_mode);
  DWORD bits = dir ? 0 : FILE_ATTRIBUTE_ARCHIVE;
  if (stored != nullptr) bits = static_cast<DWORD>(std::strtoul(stored->c_str(), nullptr, 16)) & kStoredAttributeMask;
  if (dir) return bits | FILE_ATTRIBUTE_DIRECTORY;
  return bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits;
}

// Lowercase hexadecimal without prefix, the form Compose parses with base 16; a DWORD needs at
// most 8 digits.
std::string Hex(DWORD v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

}  // namespace

// Reads the whole table on each call; AttributeSnapshot loads it once for many lookups.
DWORD FileAttributesOf(const std::string& hostPath, const struct stat& st) {
  Table t = LoadTable(kAttributes);
  auto it = t.find(KeyOf(hostPath));
  return Compose(it == t.end() ? nullptr : &it->second, st);
}

bool IsFileUnwritable(const std::string& hostPath, const struct stat& st) {
  // A non-folder that no one may write on the host counts as read-only, whatever its stored
  // attributes say.
  if (!S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0) return true;
  return (FileAttributesOf(hostPath, st) & FILE_ATTRIBUTE_READONLY) != 0;
}

DWORD LinkAttributes(const std::string& hostPath, const struct stat* st) {
  struct stat own;
  if (lstat(hostPath.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) {
    return st != nullptr ? FileAttributesOf(hostPath, *st) : FILE_ATTRIBUTE_NORMAL;
  }
  // A link keeps attributes of its own (read as a file's), and a folder
  // link is a folder.
  DWORD bits = FileAttributesOf(hostPath, own) & ~(FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY);
  // Example: a link without an entry composes as ARCHIVE; if it points at a folder it becomes
  // DIRECTORY | REPARSE_POINT, else ARCHIVE | REPARSE_POINT, even when its target is missing.
  if (st != nullptr && S_ISDIR(st->st_mode)) bits = (bits & ~FILE_ATTRIBUTE_ARCHIVE) | FILE_ATTRIBUTE_DIRECTORY;
  return bits | FILE_ATTRIBUTE_REPARSE_POINT;
}

bool StoreFileAttributes(const std::string& hostPath, bool directory, DWORD attributes) {
  DWORD bits = attributes & kStoredAttributeMask;
  // Without an entry a file reads as ARCHIVE and a folder as plain.
  bool isDefault = directory ? bits == 0 : bits == FILE_ATTRIBUTE_ARCHIVE;
  std::string key = KeyOf(hostPath);
  // Most calls (every new file) change nothing: skip the rewrite then.
  Table current = LoadTable(kAttributes);
  auto it = current.find(key);
  // This read is unlocked; the change below is applied again to the table as reloaded under the
  // lock.
  if (isDefault ? it == current.end() : (it != current.end() && it->second == Hex(bits))) return true;
  return UpdateTable(kAttributes, [&](Table& t) {
    if (isDefault) {
      t.erase(key);
    } else {
      t[key] = Hex(bits);
    }
  });
}

namespace {

std::string SecurityFolder() { return WorldRoot() + "/state/security"; }

// The record of a file object: "<device>-<inode>" in hexadecimal.
std::string SecurityRecordPath(const struct stat& st) {
  // Example: device 0x803 and inode 0x1a2b give /803-1a2b. Hard links share device and inode and
  // so share the record.
  char name[48];
  std::snprintf(name, sizeof name, "/%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return SecurityFolder() + name;
}

// Holds the machine-wide lock of security updates while it lives.
class SecurityLock {
 public:
  SecurityLock() {
    // The state folder is made first, because the lock file is created inside it; a failed open or
    // lock leaves held() false, and the writers below then give up.
    mkdir((WorldRoot() + "/state").c_str(), 0777);
    fd_ = open((WorldRoot() + "/state/security.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    while (fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~SecurityLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  SecurityLock(const SecurityLock&) = delete;
  SecurityLock& operator=(const SecurityLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Writes a record whole: readers see the old or the new one.
bool WriteRecord(const std::string& path, const std::vector<uint8_t>& blob) {
  // An empty blob means no record: the file is removed, and a record that is already absent counts
  // as success.
  if (blob.empty()) return unlink(path.c_str()) == 0 || errno == ENOENT;
  mkdir(SecurityFolder().c_str(), 0777);
  std::string tmp = path + ".tmp." + std::to_string(getpid());
  bool ok;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
    out.flush();
    ok = static_cast<bool>(out);
  }
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

}  // namespace

// A missing record gives an empty blob.
std::vector<uint8_t> LoadObjectSecurity(const struct stat& st) {
  std::ifstream in(SecurityRecordPath(st), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> LoadFileSecurity(const std::string& hostPath) {
  struct stat st;
  // stat follows symbolic links, so a link's path gives its target's record; a missing path gives
  // an empty blob.
  if (stat(hostPath.c_str(), &st) != 0) return {};
  return LoadObjectSecurity(st);
}

bool StoreObjectSecurity(const struct stat& st, const std::vector<uint8_t>& blob) {
  SecurityLock lock;
  return lock.held() && WriteRecord(SecurityRecordPath(st), blob);
}

bool UpdateObjectSecurity(const struct stat& st, const std::function<void(std::vector<uint8_t>&)>& change) {
  // Load, change and write happen under one hold of the lock, so two updates of one record cannot
  // drop each other's changes; a change that empties the blob removes the record.
  SecurityLock lock;
  if (!lock.held()) return false;
  std::vector<uint8_t> blob = LoadObjectSecurity(st);
  change(blob);
  return WriteRecord(SecurityRecordPath(st), blob);
}

// Removes the record without taking the lock; a missing record is ignored.
void ForgetObjectSecurity(const struct stat& st) { unlink(SecurityRecordPath(st).c_str()); }

void ForgetFileState(const std::string& hostPath) {
  std::string key = KeyOf(hostPath);
  Table t = LoadTable(kAttributes);
  // An unlocked check skips the rewrite when no row lies at or below the path, as for a removed
  // file without stored attributes.
  bool any = std::any_of(t.begin(), t.end(), [&](const auto& row) { return IsSelfOrBelow(row.first, key); });
  if (!any) return;
  UpdateTable(kAttributes, [&](Table& table) {
    std::erase_if(table, [&](const auto& row) { return IsSelfOrBelow(row.first, key); });
  });
}

void MoveFileState(const std::string& from, const std::string& to) {
  std::string src = KeyOf(from);
  std::string dst = KeyOf(to);
  {
    const char* name = kAttributes;
    Table t = LoadTable(name);
    bool any = std::any_of(t.begin(), t.end(), [&](const auto& row) {
      return IsSelfOrBelow(row.first, src) || IsSelfOrBelow(row.first, dst);
    });
    if (!any) return;
    UpdateTable(name, [&](Table& table) {
      Table moved;
      for (auto it = table.begin(); it != table.end();) {
        if (IsSelfOrBelow(it->first, src)) {
          // Example: moving a to b turns a/x into b/x and drops every row already at or below b,
          // since the moved tree takes the target's place; other rows stay.
          moved[dst + it->first.substr(src.size())] = it->second;
          it = table.erase(it);
        } else if (IsSelfOrBelow(it->first, dst)) {
          it = table.erase(it);
        } else {
          ++it;
        }
      }
      table.merge(moved);
    });
  }
}

AttributeSnapshot::AttributeSnapshot() {
  Table t = LoadTable(kAttributes);
  // Map order is key order, so rows_ is sorted for the binary search in Of; table changes made
  // after this point are not seen.
  rows_.assign(t.begin(), t.end());
}

DWORD AttributeSnapshot::Of(const std::string& hostPath, const struct stat& st) const {
  std::string key = KeyOf(hostPath);
  auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                             [](const auto& row, const std::string& k) { return row.first < k; });
  bool found = it != rows_.end() && it->first == key;
  return Compose(found ? &it->second : nullptr, st);
}

}  // namespace standin

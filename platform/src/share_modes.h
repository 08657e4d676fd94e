// Share modes of open files, machine-wide. Each host file (by device and
// inode) has a lock file under <world>/state/locks; every handle that reads,
// writes or deletes holds open file description (OFD) read locks on it: one
// byte per access it has and one per sharing it denies, so the locks vanish
// with the handle, in this process or any other. An opener checks the bytes
// of the others under a guard byte, then records its own.
#pragma once

#include <sys/stat.h>

#include "win/types.h"

namespace standin {

// Access kinds that take part in sharing (same bits as FILE_SHARE_*).
constexpr DWORD kAccessRead = 0x1;
constexpr DWORD kAccessWrite = 0x2;
constexpr DWORD kAccessDelete = 0x4;
constexpr DWORD kAccessAll = kAccessRead | kAccessWrite | kAccessDelete;

// Opens (creating it if needed) the lock file of the host file described
// by st. Returns a close-on-exec descriptor the caller owns, or -1.
int OpenShareLockFile(const struct stat& st);
// Removes the lock file of a host file whose last name is gone (st taken
// after the unlink or rename), so that lock files do not pile up.
void ForgetShareLockFile(const struct stat& st);

// Holds the guard byte of a lock file for the life of the object, so that
// a check and the record that follows it are one step for every process.
class ShareGuard {
 public:
  explicit ShareGuard(int lockFd);
  ~ShareGuard();
  ShareGuard(const ShareGuard&) = delete;
  ShareGuard& operator=(const ShareGuard&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_;
};

// True when an open wanting `access` and allowing `share` (kAccess bits)
// conflicts with a record held through another descriptor. Call under the
// guard.
bool ShareConflicts(int lockFd, DWORD access, DWORD share);
// Records access and denied sharing on lockFd (kept until it is closed).
bool RecordShare(int lockFd, DWORD access, DWORD share);
// True when a file mapping or view of the file exists anywhere.
bool FileIsMapped(int lockFd);
// Records on lockFd that a mapping or view holds the file.
bool RecordMapping(int lockFd);

}  // namespace standin

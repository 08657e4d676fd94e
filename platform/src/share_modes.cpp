#include "share_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "world.h"

namespace standin {
namespace {

// Byte offsets in a lock file.
constexpr off_t kHasAccessBase = 0;  // + bit index: some handle has this access
constexpr off_t kDeniesBase = 3;     // + bit index: some handle denies this sharing
constexpr off_t kMappedByte = 6;     // a mapping or a view exists
constexpr off_t kGuardByte = 7;

bool LockByte(int fd, short type, off_t offset, bool wait) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// True when a descriptor other than fd holds a lock on the byte.
bool ByteHeldByOthers(int fd, off_t offset) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // unknown: be safe
  return fl.l_type != F_UNLCK;
}

std::string LockFilePath(const struct stat& st) {
  char name[64];
  std::snprintf(name, sizeof name, "/%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return WorldRoot() + "/state/locks" + name;
}

}  // namespace

int OpenShareLockFile(const struct stat& st) {
  std::string path = LockFilePath(st);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENOENT) {
    mkdir((WorldRoot() + "/state").c_str(), 0777);
    mkdir((WorldRoot() + "/state/locks").c_str(), 0777);
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  return fd;
}

void ForgetShareLockFile(const struct stat& st) {
  if (st.st_nlink == 0) unlink(LockFilePath(st).c_str());
}

ShareGuard::ShareGuard(int lockFd) : fd_(lockFd), held_(LockByte(lockFd, F_WRLCK, kGuardByte, true)) {}

ShareGuard::~ShareGuard() {
  if (held_) LockByte(fd_, F_UNLCK, kGuardByte, false);
}

bool ShareConflicts(int lockFd, DWORD access, DWORD share) {
  for (int bit = 0; bit < 3; ++bit) {
    DWORD mask = 1u << bit;
    // Someone denies an access we want.
    if ((access & mask) != 0 && ByteHeldByOthers(lockFd, kDeniesBase + bit)) return true;
    // Someone has an access we deny.
    if ((share & mask) == 0 && ByteHeldByOthers(lockFd, kHasAccessBase + bit)) return true;
  }
  return false;
}

bool RecordShare(int lockFd, DWORD access, DWORD share) {
  for (int bit = 0; bit < 3; ++bit) {
    DWORD mask = 1u << bit;
    if ((access & mask) != 0 && !LockByte(lockFd, F_RDLCK, kHasAccessBase + bit, false)) return false;
    if ((share & mask) == 0 && !LockByte(lockFd, F_RDLCK, kDeniesBase + bit, false)) return false;
  }
  return true;
}

bool FileIsMapped(int lockFd) { return ByteHeldByOthers(lockFd, kMappedByte); }

bool RecordMapping(int lockFd) { return LockByte(lockFd, F_RDLCK, kMappedByte, false); }

}  // namespace standin

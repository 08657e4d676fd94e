// What tells a file's versions apart without reading it, and when that
// identity may stand for the file's bytes. The caches of parsed files
// (profiles, the spooler's records) reuse a copy on its identity alone only
// for a file that had stood unchanged for a while before it was read: a
// rewrite within one tick of the file system's clock can keep size and
// times, but any change after the reading began gets a later time.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

namespace standin {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {};
  struct timespec changed = {};
};

// How long a file must have stood unchanged before a read for its
// identity to stand for its bytes: well past the clock tick that file
// times are taken at, and the two seconds of the coarsest file systems.
constexpr int64_t kSettledNanoseconds = 2'000'000'000;

inline int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

inline FileIdentity IdentityOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

inline bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         Nanoseconds(a.modified) == Nanoseconds(b.modified) && Nanoseconds(a.changed) == Nanoseconds(b.changed);
}

// Whether a file of that identity, read at `readAt`, had stood unchanged
// long enough before (a time in the future never has).
inline bool IsSettled(const FileIdentity& identity, const struct timespec& readAt) {
  int64_t read = Nanoseconds(readAt);
  return Nanoseconds(identity.modified) + kSettledNanoseconds < read &&
         Nanoseconds(identity.changed) + kSettledNanoseconds < read;
}

}  // namespace standin

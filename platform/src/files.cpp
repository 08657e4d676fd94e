// File handles: open and create with dispositions and share modes, read,
// write, seek, size, times, and the whole-file operations (copy, move,
// delete, attributes).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "file_object.h"
#include "file_replace.h"
#include "file_security.h"
#include "file_state.h"
#include "paths.h"
#include "share_modes.h"
#include "standin/files.h"
#include "unicode.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/strings.h"
#include "world.h"

namespace standin {

namespace {
// The test hook of GetFileAttributesW's "missing" answers.
std::atomic<void (*)(const std::u16string&)> g_missingFileHook{nullptr};

// Opens of each host file for its data, for FileOpenCount.
std::mutex g_openCountLock;
std::map<std::string, int> g_openCounts;
}  // namespace

void CountFileOpen(const std::string& hostPath) {
  std::lock_guard<std::mutex> hold(g_openCountLock);
  ++g_openCounts[hostPath];
}

int FileOpenCount(const std::u16string& windowsPath) {
  std::string host;
  if (!MapPath(windowsPath, &host)) return 0;
  std::lock_guard<std::mutex> hold(g_openCountLock);
  auto found = g_openCounts.find(host);
  return found == g_openCounts.end() ? 0 : found->second;
}

void ResetFileOpenCounts() {
  std::lock_guard<std::mutex> hold(g_openCountLock);
  g_openCounts.clear();
}

void SetMissingFileHook(void (*hook)(const std::u16string& windowsPath)) { g_missingFileHook.store(hook); }

FileObject::~FileObject() {
  if (fd >= 0) close(fd);
  if (shareFd >= 0) close(shareFd);
}

std::shared_ptr<FileObject> FileFromHandle(HANDLE handle) {
  std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(handle, ObjectKind::File);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
      return ERROR_BUSY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_GEN_FAILURE;
  }
}

DWORD MissingPathError(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ERROR_PATH_NOT_FOUND;
  std::string parent = hostPath.substr(0, slash);
  // A missing drive or share is a missing path, not a missing file.
  if (parent == WorldRoot() + "/drives") return ERROR_PATH_NOT_FOUND;
  struct stat st;
  if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

namespace {

// FILETIME counts 100 ns from 1601-01-01; the host counts from 1970.
constexpr int64_t kEpochDifference = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

}  // namespace

FILETIME FileTimeFromTimespec(const struct timespec& ts) {
  int64_t ticks = 0;
  if (ts.tv_sec >= -kEpochDifference) ticks = (ts.tv_sec + kEpochDifference) * kTicksPerSecond + ts.tv_nsec / 100;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return ft;
}

struct timespec TimespecFromFileTime(const FILETIME& ft) {
  uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(static_cast<int64_t>(ticks / kTicksPerSecond) - kEpochDifference);
  ts.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100);
  return ts;
}

void HostFileTimes(int fd, const char* path, const struct stat& st, FILETIME* creation, FILETIME* access,
                   FILETIME* write) {
  if (access != nullptr) *access = FileTimeFromTimespec(st.st_atim);
  if (write != nullptr) *write = FileTimeFromTimespec(st.st_mtim);
  if (creation == nullptr) return;
  struct statx stx;
  int r = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &stx) : statx(AT_FDCWD, path, 0, STATX_BTIME, &stx);
  if (r == 0 && (stx.stx_mask & STATX_BTIME) != 0) {
    struct timespec ts;
    ts.tv_sec = stx.stx_btime.tv_sec;
    ts.tv_nsec = stx.stx_btime.tv_nsec;
    *creation = FileTimeFromTimespec(ts);
  } else {
    *creation = FileTimeFromTimespec(st.st_mtim);
  }
}

namespace {

DWORD AccessBits(DWORD desired) {
  DWORD bits = 0;
  if ((desired & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | MAXIMUM_ALLOWED)) != 0) bits |= kAccessRead;
  if ((desired & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA | MAXIMUM_ALLOWED)) != 0)
    bits |= kAccessWrite;
  if ((desired & (DELETE | GENERIC_ALL)) != 0) bits |= kAccessDelete;
  return bits;
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

struct OpenRequest {
  DWORD desired = 0;
  DWORD share = 0;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = 0;  // dwFlagsAndAttributes
  const void* descriptor = nullptr;  // the security of a new file; null: inherited
};

// Joins the machine-wide share records of the file: fails with
// ERROR_SHARING_VIOLATION when another handle conflicts, or with
// ERROR_USER_MAPPED_FILE when the file is to be cut while mapped.
DWORD TakeShare(FileObject* file, DWORD share, bool truncate) {
  if (file->access == 0 && !truncate) return 0;  // no data access: no part in sharing
  struct stat st;
  if (fstat(file->fd, &st) != 0) return ErrorFromErrno(errno);
  file->shareFd = OpenShareLockFile(st);
  if (file->shareFd < 0) return ErrorFromErrno(errno);
  ShareGuard guard(file->shareFd);
  if (!guard.held()) return ErrorFromErrno(errno);
  if (ShareConflicts(file->shareFd, file->access, share)) return ERROR_SHARING_VIOLATION;
  if (truncate && FileIsMapped(file->shareFd)) return ERROR_USER_MAPPED_FILE;
  if (!RecordShare(file->shareFd, file->access, share)) return ErrorFromErrno(errno);
  if (truncate && ftruncate(file->fd, 0) != 0) return ErrorFromErrno(errno);
  return 0;
}

// Opens or creates the host file of a request. Returns 0 with *out set,
// or a Windows error; *existed tells whether the file was there before.
DWORD OpenFileObject(const std::string& host, const OpenRequest& rq, std::shared_ptr<FileObject>* out,
                     bool* existed) {
  DWORD access = AccessBits(rq.desired);
  bool truncate = rq.disposition == CREATE_ALWAYS || rq.disposition == TRUNCATE_EXISTING;
  int syncFlag = (rq.flags & FILE_FLAG_WRITE_THROUGH) != 0 ? O_DSYNC : 0;
  // A file may appear or vanish between the look and the open; try again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto file = std::make_shared<FileObject>();
    file->hostPath = host;
    file->access = access;
    file->writeAttributes = (access & kAccessWrite) != 0 || (rq.desired & FILE_WRITE_ATTRIBUTES) != 0;
    struct stat st;
    if (stat(host.c_str(), &st) == 0) {
      *existed = true;
      if (S_ISDIR(st.st_mode)) {
        if ((rq.flags & FILE_FLAG_BACKUP_SEMANTICS) == 0 || truncate) return ERROR_ACCESS_DENIED;
        if (rq.disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
        file->fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (file->fd < 0) return ErrorFromErrno(errno);
        file->directory = true;
        file->access = 0;
        *out = file;
        return 0;
      }
      if (rq.disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
      DWORD attributes = FileAttributesOf(host, st);
      if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && ((access & (kAccessWrite | kAccessDelete)) != 0 || truncate))
        return ERROR_ACCESS_DENIED;
      // A file the user may not write is not opened for writing.
      if (((access & kAccessWrite) != 0 || truncate) && IsFileUnwritable(host, st)) return ERROR_ACCESS_DENIED;
      // Overwriting a hidden or system file needs the caller to say so.
      if (rq.disposition == CREATE_ALWAYS &&
          (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) & ~rq.flags) != 0)
        return ERROR_ACCESS_DENIED;
      int mode = ((access & kAccessWrite) != 0 || truncate) ? O_RDWR : O_RDONLY;
      file->fd = open(host.c_str(), mode | syncFlag | O_CLOEXEC);
      if (file->fd < 0) {
        if (errno == ENOENT) continue;
        return ErrorFromErrno(errno);
      }
      DWORD err = TakeShare(file.get(), rq.share, truncate);
      if (err != 0) return err;
      CountFileOpen(host);
      if (rq.disposition == CREATE_ALWAYS)
        StoreFileAttributes(host, false, (rq.flags & kStoredAttributeMask) | FILE_ATTRIBUTE_ARCHIVE);
      *out = file;
      return 0;
    }
    if (errno == ENOTDIR) return ERROR_PATH_NOT_FOUND;
    if (errno != ENOENT) return ErrorFromErrno(errno);
    *existed = false;
    if (rq.disposition == OPEN_EXISTING || rq.disposition == TRUNCATE_EXISTING) return MissingPathError(host);
    std::vector<uint8_t> security;
    DWORD securityError = 0;
    if (!PrepareNewObjectSecurity(host, rq.descriptor, false, &security, &securityError)) return securityError;
    file->fd = open(host.c_str(), O_CREAT | O_EXCL | O_RDWR | syncFlag | O_CLOEXEC, 0666);
    if (file->fd < 0) {
      if (errno == EEXIST) continue;
      if (errno == ENOENT || errno == ENOTDIR) return ERROR_PATH_NOT_FOUND;
      return ErrorFromErrno(errno);
    }
    // A new file starts with the attributes and security asked for,
    // whatever an old file of that name or inode had.
    StoreFileAttributes(host, false, (rq.flags & kStoredAttributeMask) | FILE_ATTRIBUTE_ARCHIVE);
    struct stat created;
    if (fstat(file->fd, &created) == 0) StoreObjectSecurity(created, security);
    DWORD err = TakeShare(file.get(), rq.share, false);
    if (err != 0) return err;
    *out = file;
    return 0;
  }
  return ERROR_ACCESS_DENIED;
}

bool IsDispositionValid(DWORD disposition) { return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING; }

bool IsShareModeValid(DWORD share) { return (share & ~(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) == 0; }

// Moves the file pointer of a handle; false with the last error set.
bool MovePointer(FileObject* file, int64_t distance, DWORD method, int64_t* newPosition) {
  file->limitPosition.store(-1);
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    off_t cur = lseek(file->fd, 0, SEEK_CUR);
    if (cur < 0) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    base = cur;
  } else if (method == FILE_END) {
    struct stat st;
    if (fstat(file->fd, &st) != 0) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    base = st.st_size;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  int64_t target;
  if (__builtin_add_overflow(base, distance, &target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  if (lseek(file->fd, target, SEEK_SET) < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  *newPosition = target;
  return true;
}

uint64_t OverlappedOffset(const OVERLAPPED* ov) {
  return (static_cast<uint64_t>(ov->OffsetHigh) << 32) | ov->Offset;
}

// Copies the contents of one open file to another; false with errno.
bool CopyContents(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t n = read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return false;
      done += w;
    }
  }
}

// Checks that no handle of the file at a host path denies deletion, then
// runs action (rename or unlink) while new opens wait. Returns 0 or an
// error. st receives the identity of the file afterwards (nlink 0 when
// its last name went).
template <class Action>
DWORD WithDeleteAccess(const std::string& host, Action action) {
  // A link is removed or renamed as itself, never as what it leads to.
  int fd = open(host.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(errno);
  struct stat st;
  DWORD err = 0;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    err = action();
    close(fd);
    return err;
  }
  int lockFd = OpenShareLockFile(st);
  if (lockFd < 0) {
    err = ErrorFromErrno(errno);
  } else {
    {
      ShareGuard guard(lockFd);
      if (!guard.held()) {
        err = ErrorFromErrno(errno);
      } else if (ShareConflicts(lockFd, kAccessDelete, kAccessAll)) {
        err = ERROR_SHARING_VIOLATION;
      } else {
        err = action();
      }
    }
    close(lockFd);
    if (err == 0 && fstat(fd, &st) == 0) ForgetShareLockFile(st);
  }
  close(fd);
  return err;
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// Bytes WriteFile may still write before it fails (FailFileWritesAfter);
// negative while writes do not fail.
std::atomic<int64_t> gWriteBudget{-1};

}  // namespace

// A size limit of LimitFileSize, and whether it has refused bytes. Each is
// kept for the life of the process (one a job a printing host runs), so
// that a handle may hold a plain pointer to the one it last looked up.
struct SizeLimit {
  uint64_t bytes = 0;
  std::atomic<bool> refused{false};
};

namespace {

// The size limits by host path, and every limit ever set; WriteFile looks
// a handle's limit up only while gFileLimitsSet is true, and again only
// when gFileLimitGeneration has changed since it did.
std::mutex gFileLimitLock;
std::map<std::string, SizeLimit*> gFileLimits;
std::deque<SizeLimit> gAllFileLimits;
std::atomic<bool> gFileLimitsSet{false};
std::atomic<uint64_t> gFileLimitGeneration{1};

// The size limit of the handle's file, or null.
SizeLimit* HandleSizeLimit(FileObject& file) {
  const uint64_t generation = gFileLimitGeneration.load(std::memory_order_acquire);
  if (file.limitGeneration.load(std::memory_order_acquire) == generation) return file.limit.load();
  std::lock_guard<std::mutex> lock(gFileLimitLock);
  auto it = gFileLimits.find(file.hostPath);
  SizeLimit* limit = it != gFileLimits.end() ? it->second : nullptr;
  file.limit.store(limit);
  // Writes made while the handle had no limit were not counted: the file
  // pointer is asked of the host at the next limited write.
  file.limitPosition.store(-1);
  file.limitGeneration.store(gFileLimitGeneration.load(), std::memory_order_release);
  return limit;
}

// The bytes of a write of `count` bytes at `position` of the file that its
// size limit lets through; a cut write is marked on the limit.
uint64_t BytesUnderSizeLimit(SizeLimit& limit, uint64_t position, uint64_t count) {
  uint64_t room = position >= limit.bytes ? 0 : limit.bytes - position;
  if (room >= count) return count;
  limit.refused.store(true);
  return room;
}

}  // namespace

void FailFileWritesAfter(int64_t bytes) { gWriteBudget.store(bytes < 0 ? -1 : bytes); }

bool LimitFileSize(const std::u16string& windowsPath, int64_t bytes) {
  std::string host;
  if (!MapPath(windowsPath, &host)) return false;
  std::lock_guard<std::mutex> lock(gFileLimitLock);
  if (bytes < 0) {
    gFileLimits.erase(host);
  } else {
    SizeLimit& limit = gAllFileLimits.emplace_back();
    limit.bytes = static_cast<uint64_t>(bytes);
    gFileLimits[host] = &limit;
  }
  gFileLimitsSet.store(!gFileLimits.empty());
  // Every handle looks its limit up again at its next write.
  gFileLimitGeneration.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

bool FileLimitRefusedBytes(const std::u16string& windowsPath) {
  std::string host;
  if (!gFileLimitsSet.load() || !MapPath(windowsPath, &host)) return false;
  std::lock_guard<std::mutex> lock(gFileLimitLock);
  auto it = gFileLimits.find(host);
  return it != gFileLimits.end() && it->second->refused.load();
}

}  // namespace standin

using namespace standin;

WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  (void)hTemplateFile;
  if (lpFileName == nullptr || !IsDispositionValid(dwCreationDisposition) || !IsShareModeValid(dwShareMode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (dwCreationDisposition == TRUNCATE_EXISTING && (AccessBits(dwDesiredAccess) & kAccessWrite) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view name(lpFileName);
  std::string host;
  if (!MapPath(name, &host)) return INVALID_HANDLE_VALUE;
  OpenRequest rq;
  rq.desired = dwDesiredAccess;
  rq.share = dwShareMode;
  rq.disposition = dwCreationDisposition;
  rq.flags = dwFlagsAndAttributes;
  if (lpSecurityAttributes != nullptr) rq.descriptor = lpSecurityAttributes->lpSecurityDescriptor;
  // "name\" names a folder; it never creates or opens a file.
  if (!name.empty() && IsSep(name.back())) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
  }
  std::shared_ptr<FileObject> file;
  bool existed = false;
  DWORD err = OpenFileObject(host, rq, &file, &existed);
  if (err != 0) {
    SetLastError(err);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = InsertHandle(file);
  if (h == nullptr) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  bool reportExisting = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

WINBASEAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if ((lpBuffer == nullptr && nNumberOfBytesToRead != 0) || (lpNumberOfBytesRead == nullptr && lpOverlapped == nullptr))
    return Fail(ERROR_INVALID_PARAMETER);
  if (file->directory) return Fail(ERROR_INVALID_FUNCTION);
  if ((file->access & kAccessRead) == 0) return Fail(ERROR_ACCESS_DENIED);
  char* out = static_cast<char*>(lpBuffer);
  uint64_t offset = lpOverlapped != nullptr ? OverlappedOffset(lpOverlapped) : 0;
  // A read moves the file pointer a limited handle's writes count from.
  file->limitPosition.store(-1);
  DWORD done = 0;
  while (done < nNumberOfBytesToRead) {
    size_t want = nNumberOfBytesToRead - done;
    ssize_t n = lpOverlapped != nullptr ? pread(file->fd, out + done, want, static_cast<off_t>(offset + done))
                                        : read(file->fd, out + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(ErrorFromErrno(errno));
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
  if (lpOverlapped != nullptr) {
    lpOverlapped->Internal = 0;
    lpOverlapped->InternalHigh = done;
    lseek(file->fd, static_cast<off_t>(offset + done), SEEK_SET);
    // A positioned read wholly past the end reports the end of the file.
    if (done == 0 && nNumberOfBytesToRead != 0) return Fail(ERROR_HANDLE_EOF);
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if ((lpBuffer == nullptr && nNumberOfBytesToWrite != 0) ||
      (lpNumberOfBytesWritten == nullptr && lpOverlapped == nullptr))
    return Fail(ERROR_INVALID_PARAMETER);
  if (file->directory) return Fail(ERROR_INVALID_FUNCTION);
  if ((file->access & kAccessWrite) == 0) return Fail(ERROR_ACCESS_DENIED);
  const char* in = static_cast<const char*>(lpBuffer);
  uint64_t offset = lpOverlapped != nullptr ? OverlappedOffset(lpOverlapped) : 0;
  int64_t budget = gWriteBudget.load();
  bool diskFull = budget >= 0 && budget < static_cast<int64_t>(nNumberOfBytesToWrite);
  DWORD limit = diskFull ? static_cast<DWORD>(budget) : nNumberOfBytesToWrite;
  // A limited handle counts its bytes itself: the file pointer is asked of
  // the host only when its writes have not left it known. A handle without
  // a limit keeps no count (HandleSizeLimit forgets it when one is set).
  SizeLimit* sizeLimit = gFileLimitsSet.load(std::memory_order_relaxed) ? HandleSizeLimit(*file) : nullptr;
  int64_t position = -1;
  if (sizeLimit != nullptr) {
    position = lpOverlapped != nullptr ? static_cast<int64_t>(offset) : file->limitPosition.load(std::memory_order_relaxed);
    if (position < 0) position = lseek(file->fd, 0, SEEK_CUR);
    uint64_t allowed = BytesUnderSizeLimit(*sizeLimit, position < 0 ? 0 : static_cast<uint64_t>(position), limit);
    if (allowed < limit) {
      diskFull = true;
      limit = static_cast<DWORD>(allowed);
    }
  }
  DWORD done = 0;
  while (done < limit) {
    size_t want = limit - done;
    ssize_t n = lpOverlapped != nullptr ? pwrite(file->fd, in + done, want, static_cast<off_t>(offset + done))
                                        : write(file->fd, in + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file->limitPosition.store(-1);
      if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
      return Fail(ErrorFromErrno(errno));
    }
    done += static_cast<DWORD>(n);
  }
  // Where this write leaves the file pointer (an overlapped write moves it
  // to its end below), for the handle's next limited write.
  if (sizeLimit != nullptr)
    file->limitPosition.store(position >= 0 ? position + static_cast<int64_t>(done) : -1, std::memory_order_relaxed);
  if (budget >= 0) gWriteBudget.store(budget - done);
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
  if (lpOverlapped != nullptr) {
    lpOverlapped->Internal = 0;
    lpOverlapped->InternalHigh = done;
    lseek(file->fd, static_cast<off_t>(offset + done), SEEK_SET);
  }
  if (diskFull) return Fail(ERROR_DISK_FULL);
  return TRUE;
}

WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                       DWORD dwMoveMethod) {
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  int64_t distance = lDistanceToMove;
  if (lpDistanceToMoveHigh != nullptr)
    distance = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                    static_cast<uint32_t>(lDistanceToMove));
  int64_t position = 0;
  if (lpDistanceToMoveHigh == nullptr) {
    // Without a high part the new position must fit 32 bits; check before
    // moving so that a refused call leaves the pointer where it was.
    int64_t saved = lseek(file->fd, 0, SEEK_CUR);
    if (!MovePointer(file.get(), distance, dwMoveMethod, &position)) return INVALID_SET_FILE_POINTER;
    if (position > static_cast<int64_t>(UINT32_MAX)) {
      lseek(file->fd, saved, SEEK_SET);
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
  } else {
    if (!MovePointer(file.get(), distance, dwMoveMethod, &position)) return INVALID_SET_FILE_POINTER;
    *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  }
  DWORD low = static_cast<DWORD>(static_cast<uint64_t>(position));
  // The caller tells a real position from a failure by the last error.
  if (low == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
  return low;
}

WINBASEAPI BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                        PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) {
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FALSE;
  int64_t position = 0;
  if (!MovePointer(file.get(), liDistanceToMove.QuadPart, dwMoveMethod, &position)) return FALSE;
  if (lpNewFilePointer != nullptr) lpNewFilePointer->QuadPart = position;
  return TRUE;
}

WINBASEAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(file->fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  uint64_t size = file->directory ? 0 : static_cast<uint64_t>(st.st_size);
  if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  DWORD low = static_cast<DWORD>(size);
  if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return low;
}

WINBASEAPI BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (lpFileSize == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  lpFileSize->QuadPart = file->directory ? 0 : st.st_size;
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (file->directory || (file->access & kAccessWrite) == 0) return Fail(ERROR_ACCESS_DENIED);
  off_t position = lseek(file->fd, 0, SEEK_CUR);
  struct stat st;
  if (position < 0 || fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  if (position < st.st_size) {
    // Cutting a mapped file would pull pages from under its views.
    ShareGuard guard(file->shareFd);
    if (FileIsMapped(file->shareFd)) return Fail(ERROR_USER_MAPPED_FILE);
    if (ftruncate(file->fd, position) != 0) return Fail(ErrorFromErrno(errno));
    return TRUE;
  }
  if (ftruncate(file->fd, position) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

WINBASEAPI BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if ((file->access & kAccessWrite) == 0) return Fail(ERROR_ACCESS_DENIED);
  if (fsync(file->fd) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

WINBASEAPI DWORD WINAPI GetFileType(HANDLE hFile) {
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FILE_TYPE_UNKNOWN;
  SetLastError(NO_ERROR);
  return FILE_TYPE_DISK;
}

WINBASEAPI BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                                   LPFILETIME lpLastWriteTime) {
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FALSE;
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  HostFileTimes(file->fd, nullptr, st, lpCreationTime, lpLastAccessTime, lpLastWriteTime);
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                                   const FILETIME* lpLastWriteTime) {
  (void)lpCreationTime;  // the host keeps no settable creation time
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (!file->writeAttributes) return Fail(ERROR_ACCESS_DENIED);
  // Zero leaves a time as it is; all ones only stops automatic updates,
  // which the host does not make anyway.
  auto pick = [](const FILETIME* ft) {
    struct timespec ts = {0, UTIME_OMIT};
    if (ft == nullptr) return ts;
    bool zero = ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0;
    bool ones = ft->dwLowDateTime == 0xFFFFFFFFu && ft->dwHighDateTime == 0xFFFFFFFFu;
    if (zero || ones) return ts;
    return TimespecFromFileTime(*ft);
  };
  struct timespec times[2] = {pick(lpLastAccessTime), pick(lpLastWriteTime)};
  if (futimens(file->fd, times) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

WINBASEAPI BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::string src;
  std::string dst;
  if (!MapPath(lpExistingFileName, &src) || !MapPath(lpNewFileName, &dst)) return FALSE;
  struct stat srcSt;
  if (stat(src.c_str(), &srcSt) != 0) return Fail(errno == ENOENT ? MissingPathError(src) : ErrorFromErrno(errno));
  if (S_ISDIR(srcSt.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  struct stat dstSt;
  if (stat(dst.c_str(), &dstSt) == 0) {
    if (dstSt.st_dev == srcSt.st_dev && dstSt.st_ino == srcSt.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    if (S_ISDIR(dstSt.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  }
  OpenRequest readRq;
  readRq.desired = GENERIC_READ;
  readRq.share = FILE_SHARE_READ | FILE_SHARE_DELETE;
  std::shared_ptr<FileObject> in;
  bool existed = false;
  DWORD err = OpenFileObject(src, readRq, &in, &existed);
  if (err != 0) return Fail(err);
  DWORD attributes = FileAttributesOf(src, srcSt);
  OpenRequest writeRq;
  writeRq.desired = GENERIC_WRITE;
  writeRq.disposition = bFailIfExists ? CREATE_NEW : CREATE_ALWAYS;
  writeRq.flags = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  std::shared_ptr<FileObject> out;
  err = OpenFileObject(dst, writeRq, &out, &existed);
  if (err != 0) return Fail(err);
  // An injected write failure (FailFileWritesAfter) strikes copies too, as
  // a full disk would: the copy stops there and fails.
  int64_t budget = gWriteBudget.load();
  if (budget >= 0) {
    if (srcSt.st_size > budget) {
      gWriteBudget.store(0);
      return Fail(ERROR_DISK_FULL);
    }
    gWriteBudget.store(budget - srcSt.st_size);
  }
  if (!CopyContents(in->fd, out->fd)) return Fail(ErrorFromErrno(errno));
  struct timespec times[2] = {srcSt.st_atim, srcSt.st_mtim};
  futimens(out->fd, times);
  StoreFileAttributes(dst, false, attributes);
  return TRUE;
}

WINBASEAPI BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  // Moves at the next restart are not offered: there is no restart.
  if (lpExistingFileName == nullptr || lpNewFileName == nullptr || (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) != 0)
    return Fail(ERROR_INVALID_PARAMETER);
  std::string src;
  std::string dst;
  std::u16string dstFull;
  if (!MapPath(lpExistingFileName, &src) || !MapPath(lpNewFileName, &dst)) return FALSE;
  if (!FullWindowsPath(lpNewFileName, &dstFull)) return FALSE;
  struct stat srcSt;
  if (lstat(src.c_str(), &srcSt) != 0) return Fail(errno == ENOENT ? MissingPathError(src) : ErrorFromErrno(errno));
  struct stat dstSt;
  bool dstExists = lstat(dst.c_str(), &dstSt) == 0;
  if (dstExists && dstSt.st_dev == srcSt.st_dev && dstSt.st_ino == srcSt.st_ino) {
    // The target names the source itself in another case: rename to the
    // case given.
    while (!dstFull.empty() && dstFull.back() == u'\\') dstFull.pop_back();
    std::u16string last = dstFull.substr(dstFull.rfind(u'\\') + 1);
    dst = dst.substr(0, dst.rfind('/') + 1) + Utf16ToUtf8(last);
    if (dst == src) return TRUE;
    dstExists = false;
  }
  int oldTarget = -1;
  if (dstExists) {
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(dstSt.st_mode) || S_ISDIR(srcSt.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // Neither a read-only file nor one the user may not write is replaced.
    if (IsFileUnwritable(dst, dstSt)) return Fail(ERROR_ACCESS_DENIED);
    oldTarget = open(dst.c_str(), O_PATH | O_CLOEXEC);
  }
  // A file put in place of another is a whole-file replacement: the test
  // hooks run before the rename.
  if (dstExists) RunReplaceHooks(dst, &dstFull);
  // The source and a replaced target both need delete access.
  DWORD err = WithDeleteAccess(src, [&]() -> DWORD {
    if (!dstExists) return rename(src.c_str(), dst.c_str()) == 0 ? 0 : ErrorFromErrno(errno);
    return WithDeleteAccess(dst, [&]() -> DWORD {
      return rename(src.c_str(), dst.c_str()) == 0 ? 0 : ErrorFromErrno(errno);
    });
  });
  if (err == ERROR_FILE_NOT_FOUND) err = ERROR_PATH_NOT_FOUND;  // the target's folder
  if (err == 0) {
    MoveFileState(src, dst);
    struct stat gone;
    if (oldTarget >= 0 && fstat(oldTarget, &gone) == 0) {
      ForgetShareLockFile(gone);
      if (gone.st_nlink == 0) ForgetObjectSecurity(gone);
    }
    if ((dwFlags & MOVEFILE_WRITE_THROUGH) != 0) sync();
  }
  if (oldTarget >= 0) close(oldTarget);
  if (err != 0) return Fail(err);
  return TRUE;
}

WINBASEAPI BOOL WINAPI ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName,
                                    LPCWSTR lpBackupFileName, DWORD dwReplaceFlags, LPVOID lpExclude,
                                    LPVOID lpReserved) {
  constexpr DWORD kKnownFlags =
      REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS;
  if (lpReplacedFileName == nullptr || lpReplacementFileName == nullptr || lpBackupFileName != nullptr ||
      lpExclude != nullptr || lpReserved != nullptr || (dwReplaceFlags & ~kKnownFlags) != 0)
    return Fail(ERROR_INVALID_PARAMETER);
  std::string replaced;
  std::string replacement;
  if (!MapPath(lpReplacedFileName, &replaced) || !MapPath(lpReplacementFileName, &replacement)) return FALSE;
  struct stat replacedSt;
  struct stat replacementSt;
  if (stat(replaced.c_str(), &replacedSt) != 0 || stat(replacement.c_str(), &replacementSt) != 0)
    return Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
  if (!S_ISREG(replacedSt.st_mode) || !S_ISREG(replacementSt.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (IsFileUnwritable(replaced, replacedSt)) return Fail(ERROR_ACCESS_DENIED);
  // The file stays the same file to the user: its attributes, security and
  // mode go to the new contents.
  DWORD attributes = FileAttributesOf(replaced, replacedSt);
  std::vector<uint8_t> security = LoadObjectSecurity(replacedSt);
  if (chmod(replacement.c_str(), replacedSt.st_mode & 07777) != 0) return Fail(ErrorFromErrno(errno));
  DWORD moveFlags = MOVEFILE_REPLACE_EXISTING;
  if ((dwReplaceFlags & REPLACEFILE_WRITE_THROUGH) != 0) moveFlags |= MOVEFILE_WRITE_THROUGH;
  if (!MoveFileExW(lpReplacementFileName, lpReplacedFileName, moveFlags)) return FALSE;
  struct stat now;
  if (!security.empty() && stat(replaced.c_str(), &now) == 0) StoreObjectSecurity(now, security);
  StoreFileAttributes(replaced, false, attributes);
  return TRUE;
}

WINBASEAPI BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

WINBASEAPI BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  if (lpFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::string host;
  if (!MapPath(lpFileName, &host)) return FALSE;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return Fail(errno == ENOENT ? MissingPathError(host) : ErrorFromErrno(errno));
  // A folder, and a folder link (removed by RemoveDirectoryW), is no file.
  struct stat target;
  if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode)))
    return Fail(ERROR_ACCESS_DENIED);
  if ((FileAttributesOf(host, st) & FILE_ATTRIBUTE_READONLY) != 0) return Fail(ERROR_ACCESS_DENIED);
  DWORD err = WithDeleteAccess(host, [&]() -> DWORD { return unlink(host.c_str()) == 0 ? 0 : ErrorFromErrno(errno); });
  if (err != 0) return Fail(err);
  ForgetFileState(host);
  // The security belongs to the file object: it goes with its last name.
  if (S_ISREG(st.st_mode) && st.st_nlink <= 1) ForgetObjectSecurity(st);
  return TRUE;
}

WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string host;
  if (!MapPath(lpFileName, &host)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    if (lstat(host.c_str(), &st) == 0) return LinkAttributes(host, nullptr);  // a link to nothing
    DWORD error = errno == ENOENT ? MissingPathError(host) : ErrorFromErrno(errno);
    if (auto hook = standin::g_missingFileHook.load()) {
      hook(std::u16string(lpFileName));
    }
    SetLastError(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  return LinkAttributes(host, &st);
}

WINBASEAPI BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  if (lpFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::string host;
  if (!MapPath(lpFileName, &host)) return FALSE;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(errno == ENOENT ? MissingPathError(host) : ErrorFromErrno(errno));
  if (!StoreFileAttributes(host, S_ISDIR(st.st_mode), dwFileAttributes)) return Fail(ERROR_ACCESS_DENIED);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                            LPVOID lpFileInformation) {
  if (lpFileName == nullptr || lpFileInformation == nullptr || fInfoLevelId != GetFileExInfoStandard)
    return Fail(ERROR_INVALID_PARAMETER);
  std::string host;
  if (!MapPath(lpFileName, &host)) return FALSE;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(errno == ENOENT ? MissingPathError(host) : ErrorFromErrno(errno));
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  data.dwFileAttributes = LinkAttributes(host, &st);
  HostFileTimes(-1, host.c_str(), st, &data.ftCreationTime, &data.ftLastAccessTime, &data.ftLastWriteTime);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  std::memcpy(lpFileInformation, &data, sizeof data);
  return TRUE;
}

// _lread and _lclose work on handles of the kernel table: HFILE is the
// handle's value, which always fits an int.
WINBASEAPI UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes) {
  DWORD read = 0;
  HANDLE h = reinterpret_cast<HANDLE>(static_cast<intptr_t>(hFile));
  if (!ReadFile(h, lpBuffer, uBytes, &read, nullptr)) return static_cast<UINT>(HFILE_ERROR);
  return read;
}

WINBASEAPI HFILE WINAPI _lclose(HFILE hFile) {
  HANDLE h = reinterpret_cast<HANDLE>(static_cast<intptr_t>(hFile));
  if (!FileFromHandle(h)) return HFILE_ERROR;
  return CloseHandle(h) ? 0 : HFILE_ERROR;
}

// ---- 8-bit forms: the path is converted from the machine's ANSI code page
// and the wide function does the work.
namespace standin {
namespace {

// The UTF-16 form of an 8-bit path; false with the last error set.
bool WidePath(LPCSTR path, std::u16string* wide) {
  if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  int count = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (count <= 0) return false;
  wide->assign(static_cast<size_t>(count), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide->data(), count) != count) return false;
  wide->pop_back();  // the terminator
  return true;
}

// The share mode of an _lopen mode: the OF_SHARE_ values deny some of
// the others' access; compatibility mode denies nothing.
DWORD ShareOfOpenMode(int mode) {
  switch (static_cast<DWORD>(mode) & 0x70u) {
    case OF_SHARE_EXCLUSIVE:
      return 0;
    case OF_SHARE_DENY_WRITE:
      return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ:
      return FILE_SHARE_WRITE;
    default:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

}  // namespace
}  // namespace standin

WINBASEAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  std::u16string wide;
  if (!WidePath(lpFileName, &wide)) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                     dwFlagsAndAttributes, hTemplateFile);
}

WINBASEAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  std::u16string wide;
  if (!WidePath(lpFileName, &wide)) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(wide.c_str());
}

WINBASEAPI BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  std::u16string wide;
  if (!WidePath(lpFileName, &wide)) return FALSE;
  return DeleteFileW(wide.c_str());
}

WINBASEAPI HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite) {
  DWORD access = GENERIC_READ;
  switch (static_cast<DWORD>(iReadWrite) & 0x3u) {
    case OF_READ:
      break;
    case OF_WRITE:
      access = GENERIC_WRITE;
      break;
    case OF_READWRITE:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return HFILE_ERROR;
  }
  HANDLE h = CreateFileA(lpPathName, access, ShareOfOpenMode(iReadWrite), nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return HFILE_ERROR;
  intptr_t value = reinterpret_cast<intptr_t>(h);
  if (value > INT_MAX) {
    CloseHandle(h);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return HFILE_ERROR;
  }
  return static_cast<HFILE>(value);
}

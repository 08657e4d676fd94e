// The kernel object behind a file handle, and the helpers the file, find
// and mapping functions share.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "handles.h"
#include "win/files.h"

namespace standin {

// A file's size limit (LimitFileSize, files.cpp).
struct SizeLimit;

struct FileObject : KernelObject {
  ~FileObject() override;
  ObjectKind Kind() const override { return ObjectKind::File; }

  int fd = -1;           // the host file (or folder)
  int shareFd = -1;      // its share lock file; -1 for handles without data access
  DWORD access = 0;      // kAccess bits granted
  bool writeAttributes = false;
  bool directory = false;
  std::string hostPath;  // as opened (the file may since have been renamed)
  // The size limit WriteFile holds this handle's writes to (files.cpp):
  // the limit as of limitGeneration, looked up again only when limits
  // change, and the handle's file pointer as its writes left it (-1: not
  // known, after a move or a read), so that a limited write asks the host
  // for nothing more than the write itself.
  std::atomic<SizeLimit*> limit{nullptr};
  std::atomic<uint64_t> limitGeneration{0};
  std::atomic<int64_t> limitPosition{-1};
};

// The file object of a handle, or null with ERROR_INVALID_HANDLE set.
std::shared_ptr<FileObject> FileFromHandle(HANDLE handle);

// Windows error for a failed host call.
DWORD ErrorFromErrno(int err);

// Counts one open of the host file for its data (FileOpenCount).
void CountFileOpen(const std::string& hostPath);
// ERROR_FILE_NOT_FOUND when the folder of a missing host path exists,
// else ERROR_PATH_NOT_FOUND.
DWORD MissingPathError(const std::string& hostPath);

// FILETIME of a host time and back.
FILETIME FileTimeFromTimespec(const struct timespec& ts);
struct timespec TimespecFromFileTime(const FILETIME& ft);
// Creation, last-access and last-write times of a host file, known by its
// descriptor (fd >= 0) or path; null outputs are skipped.
void HostFileTimes(int fd, const char* path, const struct stat& st, FILETIME* creation, FILETIME* access,
                   FILETIME* write);

}  // namespace standin

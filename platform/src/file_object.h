// The kernel object behind a file handle, and the helpers the file, find
// and mapping functions share.
#pragma once

#include <sys/stat.h>

#include <string>

#include "handles.h"
#include "win/files.h"

namespace standin {

struct FileObject : KernelObject {
  ~FileObject() override;
  ObjectKind Kind() const override { return ObjectKind::File; }

  int fd = -1;           // the host file (or folder)
  int shareFd = -1;      // its share lock file; -1 for handles without data access
  DWORD access = 0;      // kAccess bits granted
  bool writeAttributes = false;
  bool directory = false;
  std::string hostPath;  // as opened (the file may since have been renamed)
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

// Read-only file mapping: CreateFileMappingW, MapViewOfFile and
// UnmapViewOfFile over mmap. A view holds its own mapping of the file, so
// it stays valid after the mapping and file handles are closed. While a
// mapping or view exists the file is marked mapped in its share lock file,
// and the file functions refuse to cut it (pages cut from under a view
// would fault).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "file_object.h"
#include "handles.h"
#include "share_modes.h"
#include "win/files.h"
#include "win/kernel.h"

namespace standin {
namespace {

// Views start at multiples of this, as on Windows.
constexpr uint64_t kAllocationGranularity = 65536;

struct MappingObject : KernelObject {
  ~MappingObject() override {
    if (fd >= 0) close(fd);
    if (shareFd >= 0) close(shareFd);
  }
  ObjectKind Kind() const override { return ObjectKind::Mapping; }

  int fd = -1;       // the file, duplicated from its handle
  int shareFd = -1;  // marks the file mapped
  uint64_t size = 0;
  bool copyOnWrite = false;
};

struct View {
  size_t length;
  int shareFd;  // marks the file mapped while the view lives
};

std::mutex g_viewMutex;
std::map<uintptr_t, View> g_views;

// Opens the file's lock file on a new description and marks it mapped.
int MarkMapped(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  int lockFd = OpenShareLockFile(st);
  if (lockFd < 0) return -1;
  if (!RecordMapping(lockFd)) {
    close(lockFd);
    return -1;
  }
  return lockFd;
}

HANDLE FailMapping(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace
}  // namespace standin

using namespace standin;

WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                            DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                            LPCWSTR lpName) {
  (void)lpFileMappingAttributes;
  (void)lpName;  // names are accepted; a named mapping is not shared with other processes
  // Mappings backed by the paging file are not offered.
  if (hFile == INVALID_HANDLE_VALUE) return FailMapping(ERROR_INVALID_PARAMETER);
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return nullptr;
  DWORD protect = flProtect & 0xFFu;  // SEC_* flags above are accepted
  if (protect != PAGE_READONLY && protect != PAGE_WRITECOPY) return FailMapping(ERROR_INVALID_PARAMETER);
  if (file->directory || (file->access & kAccessRead) == 0) return FailMapping(ERROR_ACCESS_DENIED);
  struct stat st;
  if (fstat(file->fd, &st) != 0) return FailMapping(ErrorFromErrno(errno));
  uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  if (size == 0) size = fileSize;
  if (size == 0) return FailMapping(ERROR_FILE_INVALID);
  // A read-only mapping cannot grow the file.
  if (size > fileSize) return FailMapping(ERROR_NOT_ENOUGH_MEMORY);
  auto mapping = std::make_shared<MappingObject>();
  mapping->size = size;
  mapping->copyOnWrite = protect == PAGE_WRITECOPY;
  mapping->fd = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
  if (mapping->fd < 0) return FailMapping(ErrorFromErrno(errno));
  mapping->shareFd = MarkMapped(mapping->fd);
  if (mapping->shareFd < 0) return FailMapping(ErrorFromErrno(errno));
  HANDLE h = InsertHandle(mapping);
  if (h == nullptr) return FailMapping(ERROR_NOT_ENOUGH_MEMORY);
  SetLastError(ERROR_SUCCESS);
  return h;
}

WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  std::shared_ptr<MappingObject> mapping = LookupHandleAs<MappingObject>(hFileMappingObject, ObjectKind::Mapping);
  if (!mapping) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0;
  if (!copy && (dwDesiredAccess & FILE_MAP_WRITE) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  if (offset % kAllocationGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  if (offset >= mapping->size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uint64_t length = dwNumberOfBytesToMap != 0 ? dwNumberOfBytesToMap : mapping->size - offset;
  if (length > mapping->size - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int prot = copy ? PROT_READ | PROT_WRITE : PROT_READ;
  int flags = copy || mapping->copyOnWrite ? MAP_PRIVATE : MAP_SHARED;
  void* base = mmap(nullptr, length, prot, flags, mapping->fd, static_cast<off_t>(offset));
  if (base == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  int lockFd = MarkMapped(mapping->fd);
  if (lockFd < 0) {
    DWORD err = ErrorFromErrno(errno);
    munmap(base, length);
    SetLastError(err);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_viewMutex);
  g_views[reinterpret_cast<uintptr_t>(base)] = View{length, lockFd};
  return base;
}

WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  View view;
  {
    std::lock_guard<std::mutex> lock(g_viewMutex);
    auto it = g_views.find(reinterpret_cast<uintptr_t>(lpBaseAddress));
    if (it == g_views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    view = it->second;
    g_views.erase(it);
  }
  munmap(const_cast<void*>(lpBaseAddress), view.length);
  close(view.shareFd);
  return TRUE;
}

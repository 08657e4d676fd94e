// Links: hard links (a second host name of one file) and symbolic links
// (host symbolic links; a folder link stands for a junction), and the
// identity of an open file. A symbolic link is stored relative to its own
// folder and only when what it leads to lies in the world, so that no link
// leads out of it, even when the world is moved.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_object.h"
#include "file_state.h"
#include "identity.h"
#include "paths.h"
#include "unicode.h"
#include "win/files.h"
#include "win/kernel.h"
#include "world.h"

namespace standin {
namespace {

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

// The folder part of a full Windows path (without its last component).
std::u16string FolderOfWindowsPath(const std::u16string& full) {
  size_t cut = full.find_last_of(u'\\');
  if (cut == std::u16string::npos) return full;
  return full.substr(0, cut == 2 ? 3 : cut);  // "C:\" keeps its separator
}

// True when a Windows path names its own root ("C:..." or "\\server").
bool IsRootedPath(std::u16string_view path) {
  return (path.size() >= 2 && path[1] == u':') || (!path.empty() && IsSep(path[0]));
}

// True when `path` (resolved) lies at or below `root` (resolved).
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace
}  // namespace standin

using namespace standin;

WINBASEAPI BOOL WINAPI CreateHardLinkW(LPCWSTR lpFileName, LPCWSTR lpExistingFileName,
                                       LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  (void)lpSecurityAttributes;  // the file object keeps its own security
  if (lpFileName == nullptr || lpExistingFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::string link;
  std::string existing;
  if (!MapPath(lpFileName, &link) || !MapPath(lpExistingFileName, &existing)) return FALSE;
  struct stat st;
  if (stat(existing.c_str(), &st) != 0) {
    return Fail(errno == ENOENT ? MissingPathError(existing) : ErrorFromErrno(errno));
  }
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (lstat(link.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS);
  if (linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, link.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(ErrorFromErrno(errno));
  }
  ForgetFileState(link);  // the new name starts with plain attributes
  return TRUE;
}

WINBASEAPI BOOLEAN WINAPI CreateSymbolicLinkW(LPCWSTR lpSymlinkFileName, LPCWSTR lpTargetFileName, DWORD dwFlags) {
  if (lpSymlinkFileName == nullptr || lpTargetFileName == nullptr || *lpTargetFileName == 0 ||
      (dwFlags & ~(SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) != 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  bool folder = (dwFlags & SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;
  bool allowed = folder || (dwFlags & SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 || ThreadIsAdministrator();
  if (!allowed) return Fail(ERROR_PRIVILEGE_NOT_HELD);
  std::u16string linkFull;
  if (!FullWindowsPath(lpSymlinkFileName, &linkFull)) return FALSE;
  std::u16string targetName(lpTargetFileName);
  if (!IsRootedPath(targetName)) targetName = FolderOfWindowsPath(linkFull) + u"\\" + targetName;
  std::string link;
  std::string target;
  if (!MapPath(linkFull, &link) || !MapPath(targetName, &target)) return FALSE;
  struct stat st;
  if (lstat(link.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS);
  std::error_code ec;
  std::filesystem::path folderOfLink = std::filesystem::canonical(std::filesystem::path(link).parent_path(), ec);
  if (ec) return Fail(ERROR_PATH_NOT_FOUND);
  std::error_code targetError;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(target, targetError);
  std::filesystem::path root = std::filesystem::weakly_canonical(WorldRoot(), ec);
  if (ec || targetError || !IsInside(resolved, root) || !IsInside(folderOfLink, root)) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  std::string relative = resolved.lexically_relative(folderOfLink).string();
  const char* stored = relative.empty() ? "." : relative.c_str();
  if (symlink(stored, link.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  ForgetFileState(link);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  std::shared_ptr<FileObject> file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (lpFileInformation == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  BY_HANDLE_FILE_INFORMATION info = {};
  info.dwFileAttributes = FileAttributesOf(file->hostPath, st);
  HostFileTimes(file->fd, nullptr, st, &info.ftCreationTime, &info.ftLastAccessTime, &info.ftLastWriteTime);
  info.dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  info.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info.nFileSizeLow = static_cast<DWORD>(size);
  // A folder's host link count counts its sub-folders; Windows gives 1.
  info.nNumberOfLinks = S_ISDIR(st.st_mode) ? 1 : static_cast<DWORD>(st.st_nlink);
  uint64_t index = static_cast<uint64_t>(st.st_ino);
  info.nFileIndexHigh = static_cast<DWORD>(index >> 32);
  info.nFileIndexLow = static_cast<DWORD>(index);
  *lpFileInformation = info;
  return TRUE;
}

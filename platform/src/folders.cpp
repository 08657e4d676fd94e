// Folders: create and remove, full paths and the current folder, the
// temporary folder and temporary names, and the Windows and system folders
// of the machine profile.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

#include "file_object.h"
#include "file_security.h"
#include "file_state.h"
#include "paths.h"
#include "unicode.h"
#include "win/files.h"
#include "win/kernel.h"
#include "world.h"

namespace standin {
namespace {

// The size protocol of the path queries: the length without terminator
// when it fits, else the size needed with it.
DWORD CopyOut(const std::u16string& text, DWORD size, LPWSTR buffer) {
  // For example, with text "C:\Win" (six characters), a size of 6 returns 7 and writes nothing,
  // while a size of 7 copies the six characters and a terminator and returns 6. A null buffer
  // always gets the needed size, whatever size is passed.
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// True when a full path is a drive or share root.
bool IsRoot(const std::u16string& full) {
  // "C:\" is a drive root. "\\srv\share" has exactly one backslash after its first two characters,
  // so it counts as a root. "\\srv\share\x" has two and does not.
  if (full.size() == 3 && full[1] == u':') return true;
  return full.size() > 2 && full[0] == u'\\' && std::count(full.begin() + 2, full.end(), u'\\') == 1;
}

// Upper-case hex with no leading zeros, so 0x2A gives "2A" and 0xFFFF gives "FFFF".
std::u16string Hex(UINT v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return Utf8ToUtf16(buf);
}

// Where the search for a free temporary name starts; differs between
// processes so that they seldom try the same names.
std::atomic<UINT> g_tempCounter{static_cast<UINT>(std::time(nullptr) ^ (getpid() << 4))};

}  // namespace
}  // namespace standin

using namespace standin;

WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  if (lpPathName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::string host;
  if (!MapPath(lpPathName, &host)) return FALSE;
  struct stat st;
  // Anything already at the path counts as existing, a dangling link included, because lstat does
  // not follow links.
  if (lstat(host.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS);
  std::vector<uint8_t> security;
  DWORD securityError = 0;
  const void* descriptor = lpSecurityAttributes != nullptr ? lpSecurityAttributes->lpSecurityDescriptor : nullptr;
  // The security is prepared before mkdir, so a descriptor that cannot be used fails the call
  // without creating a folder.
  if (!PrepareNewObjectSecurity(host, descriptor, true, &security, &securityError)) return Fail(securityError);
  if (mkdir(host.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(ErrorFromErrno(errno));
  }
  ForgetFileState(host);  // whatever an earlier folder of that name had
  // The security is stored under the new folder's stat identity. If that stat fails, the folder
  // stays without stored security.
  if (stat(host.c_str(), &st) == 0) StoreObjectSecurity(st, security);
  return TRUE;
}

WINBASEAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  if (lpPathName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string full;
  std::string host;
  if (!FullWindowsPath(lpPathName, &full) || !MapPath(full, &host)) return FALSE;
  struct stat st;
  // For a missing path, MissingPathError picks the error from the host path.
  if (lstat(host.c_str(), &st) != 0) return Fail(errno == ENOENT ? MissingPathError(host) : ErrorFromErrno(errno));
  if (S_ISLNK(st.st_mode)) {
    // A folder link goes as a link; what it leads to stays.
    struct stat target;
    // A link to nothing, or to something that is not a folder, is refused as not a folder.
    if (stat(host.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return Fail(ERROR_DIRECTORY);
    if ((LinkAttributes(host, &target) & FILE_ATTRIBUTE_READONLY) != 0) return Fail(ERROR_ACCESS_DENIED);
    if (unlink(host.c_str()) != 0) return Fail(ErrorFromErrno(errno));
    ForgetFileState(host);
    return TRUE;
  }
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // Drive and share roots are refused before rmdir is tried.
  if (IsRoot(full)) return Fail(ERROR_ACCESS_DENIED);
  if ((FileAttributesOf(host, st) & FILE_ATTRIBUTE_READONLY) != 0) return Fail(ERROR_ACCESS_DENIED);
  if (rmdir(host.c_str()) != 0) {
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    return Fail(ErrorFromErrno(errno));
  }
  ForgetFileState(host);
  // The stat taken before rmdir is used here, because the folder can no longer be statted.
  ForgetObjectSecurity(st);
  return TRUE;
}

WINBASEAPI DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                                         LPWSTR* lpFilePart) {
  if (lpFilePart != nullptr) *lpFilePart = nullptr;
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string full;
  if (!FullWindowsPath(lpFileName, &full)) return 0;
  DWORD r = CopyOut(full, nBufferLength, lpBuffer);
  // The file part is set only when the whole path fit and does not end in a separator. For
  // "C:\a\b.txt" it points at "b.txt" inside the caller's buffer.
  if (r == full.size() && lpFilePart != nullptr && full.back() != u'\\') {
    *lpFilePart = lpBuffer + full.rfind(u'\\') + 1;
  }
  return r;
}

WINBASEAPI DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return CopyOut(CurrentFolder(), nBufferLength, lpBuffer);
}

// The current folder is only changed to an existing folder, reached through links.
WINBASEAPI BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (lpPathName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string full;
  std::string host;
  if (!FullWindowsPath(lpPathName, &full) || !MapPath(full, &host)) return FALSE;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(errno == ENOENT ? MissingPathError(host) : ErrorFromErrno(errno));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // The Windows full path is stored, not the host path.
  if (!SetCurrentFolder(full)) return FALSE;
  return TRUE;
}

WINBASEAPI DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  // As Windows: TMP, then TEMP, then the Windows folder's Temp.
  std::u16string dir;
  for (const char16_t* name : {u"TMP", u"TEMP"}) {
    WCHAR value[MAX_PATH];
    // The call returns the needed size when the value does not fit, and 0 when the variable is
    // missing. Either case falls through to the next name.
    DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      dir.assign(value, n);
      break;
    }
  }
  if (dir.empty()) dir = ProfileWindowsDir() + u"\\Temp";
  std::u16string full;
  if (!FullWindowsPath(dir, &full)) return 0;
  // The result always ends in a backslash.
  if (full.back() != u'\\') full += u'\\';
  return CopyOut(full, nBufferLength, lpBuffer);
}

WINBASEAPI UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                        LPWSTR lpTempFileName) {
  if (lpPathName == nullptr || lpTempFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string folder;
  std::string host;
  if (!FullWindowsPath(lpPathName, &folder) || !MapPath(folder, &host)) return 0;
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  if (folder.back() != u'\\') folder += u'\\';
  // At most the first three characters of the prefix are used.
  std::u16string prefix = lpPrefixString != nullptr ? std::u16string(lpPrefixString).substr(0, 3) : u"";
  auto nameOf = [&](UINT n) { return folder + prefix + Hex(n) + u".TMP"; };
  auto deliver = [&](const std::u16string& name) {
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return false;
    }
    std::copy(name.begin(), name.end(), lpTempFileName);
    lpTempFileName[name.size()] = 0;
    return true;
  };
  // Only the low 16 bits are used. For example, 0x1002A becomes 0x2A and gives
  // "<folder>\<prefix>2A.TMP". With a nonzero value, the name is returned without creating or
  // checking the file.
  uUnique &= 0xFFFFu;
  if (uUnique != 0) return deliver(nameOf(uUnique)) ? uUnique : 0;
  // "FFFF" is the longest hex part, so this checks up front that any name the loop could create
  // can also be delivered.
  if (nameOf(0xFFFF).size() >= MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  // There is one try for each 16-bit value. Zero is skipped because a return of 0 means failure.
  // The counter is atomic, so threads draw different values.
  for (int tries = 0; tries < 0x10000; ++tries) {
    UINT n = g_tempCounter.fetch_add(1) & 0xFFFFu;
    if (n == 0) continue;
    std::u16string name = nameOf(n);
    // CREATE_NEW fails when the name exists, so a successful create claims the name for this
    // caller.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return deliver(name) ? n : 0;
    }
    // Only a taken or busy name moves on to the next number. Any other error ends the search with
    // that error.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_SHARING_VIOLATION) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

WINBASEAPI UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return CopyOut(ProfileSystemDir(), uSize, lpBuffer);
}

WINBASEAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return CopyOut(ProfileWindowsDir(), uSize, lpBuffer);
}

// Gives the same folder as GetWindowsDirectoryW.
WINBASEAPI UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return CopyOut(ProfileWindowsDir(), uSize, lpBuffer);
}

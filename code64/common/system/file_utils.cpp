// Small file operations of the settings library.
#include "system/file_utils.h"

#include <climits>

#include "context/context.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace {

uint64_t TimeValue(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The last-write time of a file opened for attribute queries; false when
// it cannot be opened or read.
bool LastWriteTime(const WCHAR* path, uint64_t* time) {
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME written = {};
  BOOL ok = GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  if (!ok) return false;
  *time = TimeValue(written);
  return true;
}

// The install copy once the target and its comparison mode are known.
bool InstallTo(const WCHAR* target, const WCHAR* sourceName, int mode, SettingsContext* context, int comparisonMode) {
  WCHAR source[kPathChars] = {};
  const WCHAR* name = sourceName != nullptr ? sourceName : FindFileName(target);
  HANDLE printer = context != nullptr ? context->printer : nullptr;
  if (!BuildDriverFolderPath(source, kPathChars, name, printer)) return false;
  if (source[0] == 0 || target[0] == 0) return false;
  if (lstrcmpiW(source, target) == 0) return true;
  if (mode == kInstallIfMissing) {
    if (!FileExists(source)) return false;
    if (FileExists(target)) return true;
    return CopyFileAsNormal(source, target, false);
  }
  if (!FileExists(source) || IsTargetUpToDate(source, target, comparisonMode)) return false;
  if (FileExists(target)) DeleteFileForce(target);
  return CopyFileAsNormal(source, target, false);
}

}  // namespace

ScopedFile::~ScopedFile() { Close(); }

bool ScopedFile::valid() const { return file_ != INVALID_HANDLE_VALUE && file_ != nullptr; }

bool ScopedFile::Close() {
  if (!valid()) return false;
  BOOL closed = CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  return closed != FALSE;
}

bool FileExists(const WCHAR* path) {
  if (path == nullptr) return false;
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool DeleteFileForce(const WCHAR* path) {
  if (path == nullptr) return false;
  if (!SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) return false;
  return DeleteFileW(path) != FALSE;
}

bool CopyFileAsNormal(const WCHAR* source, const WCHAR* target, bool failIfExists) {
  if (source == nullptr || target == nullptr) return false;
  if (!CopyFileW(source, target, failIfExists ? TRUE : FALSE)) return false;
  if (!SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL)) return false;
  return SetFileAttributesW(target, FILE_ATTRIBUTE_ARCHIVE) != FALSE;
}

bool IsTargetUpToDate(const WCHAR* source, const WCHAR* target, int mode) {
  if (source == nullptr || target == nullptr) return false;
  uint64_t sourceTime = 0;
  uint64_t targetTime = 0;
  if (!LastWriteTime(source, &sourceTime) || !LastWriteTime(target, &targetTime)) return false;
  if (mode == kCompareEqualTimes) return targetTime == sourceTime;
  if (mode == kCompareTargetNotOlder) return targetTime >= sourceTime;
  return false;
}

int32_t ReadFileBlock(HANDLE file, void* buffer, uint32_t count) {
  if (count > INT32_MAX) return -1;
  DWORD moved = 0;
  if (!ReadFile(file, buffer, count, &moved, nullptr) || moved != count) return -1;
  return static_cast<int32_t>(count);
}

int32_t WriteFileBlock(HANDLE file, const void* buffer, uint32_t count) {
  if (count > INT32_MAX) return -1;
  DWORD moved = 0;
  if (!WriteFile(file, buffer, count, &moved, nullptr) || moved != count) return -1;
  return static_cast<int32_t>(count);
}

bool InstallDriverFile(const WCHAR* target, const WCHAR* sourceName, int mode, SettingsContext* context) {
  return InstallDriverFileEx(target, sourceName, mode, context, kCompareEqualTimes);
}

bool InstallDriverFileEx(const WCHAR* target, const WCHAR* sourceName, int mode, SettingsContext* context,
                         int comparisonMode) {
  if (target == nullptr) return false;
  if (!HasDriveLetter(target)) return InstallDriverFileToSystemFolder(target, sourceName, mode, context);
  return InstallTo(target, sourceName, mode, context, comparisonMode);
}

bool InstallDriverFileToSystemFolder(const WCHAR* name, const WCHAR* sourceName, int mode, SettingsContext* context) {
  if (name == nullptr) return false;
  WCHAR target[kPathChars] = {};
  if (!BuildSystemFolderPath(target, kPathChars, name)) return false;
  return InstallTo(target, sourceName, mode, context, kCompareTargetNotOlder);
}

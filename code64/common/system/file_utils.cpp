// Small file operations of the settings library.
#include "system/file_utils.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "context/context.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace {

uint64_t TimeValue(const FILETIME& time) {
  // Joins the two FILETIME halves into one 64-bit count, so times compare with ordinary operators.
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The last-write time of a file opened for attribute queries; false when
// it cannot be opened or read.
bool LastWriteTime(const WCHAR* path, uint64_t* time) {
  // Access 0 opens the file only to query its time, without read or write rights.
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME written = {};
  BOOL ok = GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  if (!ok) return false;
  *time = TimeValue(written);
  return true;
}

// The identity record of a file or folder; false when it does not open.
bool FileIdentity(const WCHAR* path, BY_HANDLE_FILE_INFORMATION* info) {
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too. All three share modes keep other open
  // handles from blocking the query.
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BOOL ok = GetFileInformationByHandle(file, info);
  CloseHandle(file);
  return ok != FALSE;
}

bool SameTime(const FILETIME& a, const FILETIME& b) { return TimeValue(a) == TimeValue(b); }

// The suffix mark of a temporary beside the file it will replace.
constexpr char16_t kTempMark[] = u".~kst";
// Characters of the mark without its terminator: 5.
constexpr size_t kTempMarkChars = sizeof(kTempMark) / sizeof(char16_t) - 1;
// The mark, then the process id and the process's count in hex.
constexpr size_t kTempSuffixChars = kTempMarkChars + 16;

// Copies `source` over `target` through a temporary beside the target, so
// that a failed copy leaves the old target as it was. The target's
// attributes are made normal first (a read-only file is replaced too).
bool ReplaceByCopy(const WCHAR* source, const WCHAR* target) {
  // Held like every writer that leaves a temporary beside the target, so
  // a rewrite that sweeps dead temporaries never takes this one.
  ScopedIniFileLock lock(target);
  WCHAR temporary[kPathChars] = {};
  // The temporary is the target path plus a suffix, so it lies in the target's folder and
  // MoveFileExW replaces within one volume.
  if (!MakeTemporaryPathBeside(temporary, kPathChars, target)) return false;
  // failIfExists is true so an existing file of that name is not overwritten. A partly written
  // temporary is deleted.
  if (!CopyFileAsNormal(source, temporary, true)) {
    DeleteFileW(temporary);
    return false;
  }
  // Attributes are made normal first so that a read-only target can be replaced by the move.
  if (FileExists(target)) SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
  // With MOVEFILE_WRITE_THROUGH the call returns only after the move is flushed to disk.
  if (!MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary);
    return false;
  }
  return true;
}

// The install copy once the target and its comparison mode are known.
bool InstallTo(const WCHAR* target, const WCHAR* sourceName, int mode, SettingsContext* context, int comparisonMode) {
  WCHAR source[kPathChars] = {};
  // Without a source name, the target's own file name is looked up in the driver folder.
  const WCHAR* name = sourceName != nullptr ? sourceName : FindFileName(target);
  HANDLE printer = context != nullptr ? context->printer : nullptr;
  if (!BuildDriverFolderPath(source, kPathChars, name, printer)) return false;
  if (source[0] == 0 || target[0] == 0) return false;
  // When source and target are the same path, compared without case, there is nothing to copy and
  // the result is success.
  if (lstrcmpiW(source, target) == 0) return true;
  if (mode == kInstallIfMissing) {
    if (!FileExists(source)) return false;
    // An existing target counts as success whatever its age.
    if (FileExists(target)) return true;
    return CopyFileAsNormal(source, target, false);
  }
  // False here can mean nothing was copied (missing source or up-to-date target), not only that a
  // copy failed.
  if (!FileExists(source) || IsTargetUpToDate(source, target, comparisonMode)) return false;
  return ReplaceByCopy(source, target);
}

}  // namespace

bool MakeTemporaryPathBeside(WCHAR* out, size_t size, const WCHAR* target) {
  if (out == nullptr || target == nullptr) return false;
  // One counter shared by all threads. fetch_add gives each call its own value, which is joined
  // with the process id in the name.
  static std::atomic<uint32_t> made{0};
  std::u16string_view base(target);
  // A 100-character target needs 100 + 5 + 16 + 1 = 122 characters.
  if (base.size() + kTempSuffixChars + 1 > size) return false;
  std::u16string name(base);
  name += kTempMark;
  const uint32_t parts[2] = {GetCurrentProcessId(), made.fetch_add(1)};
  for (uint32_t part : parts) {
    // Eight lowercase hex digits per number, most significant first and zero-padded; 0x1A4 gives
    // "000001a4".
    for (int shift = 28; shift >= 0; shift -= 4) name += u"0123456789abcdef"[(part >> shift) & 0xF];
  }
  std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  return true;
}

void RemoveTemporariesBeside(const WCHAR* target) {
  if (target == nullptr) return;
  std::u16string_view base(target);
  // Leaves room for the mark, "*" and the terminator.
  if (base.size() + kTempMarkChars + 2 > kPathChars) return;
  std::u16string pattern = std::u16string(base) + kTempMark + u"*";
  WCHAR folder[kPathChars] = {};
  if (!CopyPathText(folder, kPathChars, target)) return;
  auto* name = const_cast<WCHAR*>(FindFileName(folder));
  // A target without a backslash has no folder, so nothing is done. Cutting at the name keeps the
  // folder's trailing backslash, which prefixes each found name because cFileName carries no
  // folder.
  if (name == folder) return;
  *name = 0;
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::u16string path = std::u16string(folder) + found.cFileName;
    // Entries that match the pattern but are folders are skipped.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileW(path.c_str());
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

void RemoveDeadTemporariesInFolder(const WCHAR* target) {
  if (target == nullptr) return;
  WCHAR folder[kPathChars] = {};
  if (!CopyPathText(folder, kPathChars, target)) return;
  auto* name = const_cast<WCHAR*>(FindFileName(folder));
  if (name == folder) return;
  *name = 0;
  // Matches every file in the folder that contains the mark, whatever its owner.
  std::u16string pattern = std::u16string(folder) + u"*" + kTempMark + u"*";
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    std::u16string_view file(found.cFileName);
    size_t mark = file.rfind(kTempMark);
    // The mark is followed by exactly the writer's two hex numbers.
    if (mark == std::u16string_view::npos || mark == 0 || file.size() != mark + kTempSuffixChars) continue;
    // The owner is the target the temporary was made beside, and it names the lock to test.
    std::u16string owner = std::u16string(folder) + std::u16string(file.substr(0, mark));
    // Only a lock that is free now is taken: its file has no writer at
    // work, so the temporary is a dead one's. A held lock is left alone.
    ScopedIniFileLock lock(owner.c_str(), 0);
    if (!lock.taken()) continue;
    std::u16string path = std::u16string(folder) + found.cFileName;
    DeleteFileW(path.c_str());
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// Close does nothing for a handle that is not valid, so destruction after an explicit Close is
// harmless.
ScopedFile::~ScopedFile() { Close(); }

bool IsSameFile(const WCHAR* first, const WCHAR* second, bool compareTimesAndSizes) {
  if (first == nullptr || second == nullptr) return false;
  BY_HANDLE_FILE_INFORMATION a = {};
  BY_HANDLE_FILE_INFORMATION b = {};
  if (!FileIdentity(first, &a) || !FileIdentity(second, &b)) return false;
  // Volume serial plus file index identify one file, so two different paths to it compare equal.
  bool same = a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
              a.nFileIndexLow == b.nFileIndexLow;
  if (!same || !compareTimesAndSizes) return same;
  // With the flag set, creation time, last-write time and size must match as well.
  return SameTime(a.ftCreationTime, b.ftCreationTime) && SameTime(a.ftLastWriteTime, b.ftLastWriteTime) &&
         a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow;
}

bool ScopedFile::valid() const { return file_ != INVALID_HANDLE_VALUE && file_ != nullptr; }

bool ScopedFile::Close() {
  if (!valid()) return false;
  BOOL closed = CloseHandle(file_);
  // The handle is reset even when CloseHandle fails, so a later Close or the destructor never
  // closes it twice.
  file_ = INVALID_HANDLE_VALUE;
  return closed != FALSE;
}

bool FileExists(const WCHAR* path) {
  if (path == nullptr) return false;
  // Opening needs read access, so an existing file that cannot be opened for reading counts as
  // missing.
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool IsListedSettingsFile(const WCHAR* path) {
  if (path == nullptr || path[0] == 0 || !HasDriveLetter(path)) return false;
  // Any ".." in the path rejects it, even inside a name such as "a..b.ini".
  if (std::u16string_view(path).find(u"..") != std::u16string_view::npos) return false;
  return FileExists(path);
}

bool DeleteFileForce(const WCHAR* path) {
  if (path == nullptr) return false;
  // A failure to set attributes, such as for a missing file, returns false before any delete is
  // tried.
  if (!SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) return false;
  return DeleteFileW(path) != FALSE;
}

bool CopyFileAsNormal(const WCHAR* source, const WCHAR* target, bool failIfExists) {
  if (source == nullptr || target == nullptr) return false;
  if (!CopyFileW(source, target, failIfExists ? TRUE : FALSE)) return false;
  // Clearing to normal and then setting archive drops attributes such as read-only that CopyFileW
  // carries over from the source.
  if (!SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL)) return false;
  return SetFileAttributesW(target, FILE_ATTRIBUTE_ARCHIVE) != FALSE;
}

bool IsTargetUpToDate(const WCHAR* source, const WCHAR* target, int mode) {
  if (source == nullptr || target == nullptr) return false;
  uint64_t sourceTime = 0;
  uint64_t targetTime = 0;
  if (!LastWriteTime(source, &sourceTime) || !LastWriteTime(target, &targetTime)) return false;
  // With equal-times mode, 100 against 100 is up to date. With not-older mode, a target of 120
  // against a source of 100 is too. An unknown mode gives false.
  if (mode == kCompareEqualTimes) return targetTime == sourceTime;
  if (mode == kCompareTargetNotOlder) return targetTime >= sourceTime;
  return false;
}

int32_t ReadFileBlock(HANDLE file, void* buffer, uint32_t count) {
  // Counts above INT32_MAX would not fit the int32_t result, so they return -1 before any read.
  if (count > INT32_MAX) return -1;
  DWORD moved = 0;
  // A short read, such as end of file inside the block, counts as failure (-1).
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
  // The default comparison is exact time equality, so a target that is older or newer is replaced.
  return InstallDriverFileEx(target, sourceName, mode, context, kCompareEqualTimes);
}

bool InstallDriverFileEx(const WCHAR* target, const WCHAR* sourceName, int mode, SettingsContext* context,
                         int comparisonMode) {
  if (target == nullptr) return false;
  // A target without a drive letter is taken as a name in the system folder.
  if (!HasDriveLetter(target)) return InstallDriverFileToSystemFolder(target, sourceName, mode, context);
  return InstallTo(target, sourceName, mode, context, comparisonMode);
}

bool InstallDriverFileToSystemFolder(const WCHAR* name, const WCHAR* sourceName, int mode, SettingsContext* context) {
  if (name == nullptr) return false;
  WCHAR target[kPathChars] = {};
  if (!BuildSystemFolderPath(target, kPathChars, name)) return false;
  // Not-older comparison here keeps a system-folder file that is newer than the source, unlike
  // InstallDriverFile's default.
  return InstallTo(target, sourceName, mode, context, kCompareTargetNotOlder);
}

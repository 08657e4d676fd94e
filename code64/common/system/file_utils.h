// Small file operations of the settings library: existence, forced
// delete, copy as a normal file, last-write comparison, whole-block reads
// and writes, and the install copy of package files from the driver
// folder to their targets.
#pragma once

#include <cstddef>

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Install modes: copy only when the target is missing, or copy whenever
// the target is not up to date.
constexpr int kInstallIfMissing = 1;
constexpr int kInstallIfChanged = 2;
// Comparison modes of IsTargetUpToDate.
constexpr int kCompareEqualTimes = 0;
constexpr int kCompareTargetNotOlder = 1;

// Closes the file handle it holds (unless invalid) when it goes out of
// scope.
class ScopedFile {
 public:
  explicit ScopedFile(HANDLE file) : file_(file) {}
  ~ScopedFile();
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  HANDLE get() const { return file_; }
  bool valid() const;
  // Closes the handle now: true when it was closed without error.
  bool Close();

 private:
  HANDLE file_;
};

// True when the file opens for reading; false for null.
bool FileExists(const WCHAR* path);
// A path for a temporary file beside `target` that will replace it: the
// target's path, ".~kst", the process id and a count of the process's
// temporaries in hex. False when it would not fit `size` characters.
bool MakeTemporaryPathBeside(WCHAR* out, size_t size, const WCHAR* target);
// Deletes the temporaries that MakeTemporaryPathBeside named for `target`
// and that were never renamed: only for a caller that holds the target's
// ScopedIniFileLock, which every writer of such temporaries holds.
void RemoveTemporariesBeside(const WCHAR* target);
// Deletes the temporaries that MakeTemporaryPathBeside named for any file
// of `target`'s folder and whose writers are gone: each only when its
// file's ScopedIniFileLock is free at once (a live writer holds it). For a
// caller that may hold `target`'s lock.
void RemoveDeadTemporariesInFolder(const WCHAR* target);
// Whether a settings-file path taken from a shared ini file (a preset or
// quality list entry, which every user may write) may be opened: an
// existing file named by a drive-letter path without "..". The same rule
// holds for reading and for rewriting such a file.
bool IsListedSettingsFile(const WCHAR* path);
// Clears the file's attributes and deletes it: true when it is gone;
// false when it is missing or the delete fails (read-only files are
// deleted, files held open without delete sharing are not).
bool DeleteFileForce(const WCHAR* path);
// CopyFileW, then the target's attributes made normal and then archive
// only: true when all three succeed.
bool CopyFileAsNormal(const WCHAR* source, const WCHAR* target, bool failIfExists);
// True when both paths open and name one file object (equal volume serial
// number and file index, so two names of one hard-linked file, or a link
// and its target, are the same file); with `compareTimesAndSizes` also
// their times and sizes must be equal. False when either does not open.
bool IsSameFile(const WCHAR* first, const WCHAR* second, bool compareTimesAndSizes);
// Compares the last-write times of the two files: mode 0 true when equal,
// mode 1 true when the target's is not earlier; false for another mode or
// when either file cannot be opened.
bool IsTargetUpToDate(const WCHAR* source, const WCHAR* target, int mode);
// One ReadFile or WriteFile of `count` bytes: `count` when all of them
// moved, -1 on failure or a short transfer (also for a count above
// INT32_MAX).
int32_t ReadFileBlock(HANDLE file, void* buffer, uint32_t count);
int32_t WriteFileBlock(HANDLE file, const void* buffer, uint32_t count);
// InstallDriverFileEx with comparison mode 0.
bool InstallDriverFile(const WCHAR* target, const WCHAR* sourceName, int mode, SettingsContext* context);
// Copies a package file of the driver folder (`sourceName`, else the
// target's file name) to the target. A target without a drive letter is
// a name in the system folder (InstallDriverFileToSystemFolder). Mode 1:
// true when the target exists or is copied, false when the source is
// missing; other modes: copied (an existing target deleted first) when the
// source exists and the target is not up to date by the comparison mode,
// whose copy result is returned; false when nothing was copied. A source
// equal to the target gives true; an empty path false.
bool InstallDriverFileEx(const WCHAR* target, const WCHAR* sourceName, int mode, SettingsContext* context,
                         int comparisonMode);
// The install copy to the name in the system folder, comparison mode 1.
bool InstallDriverFileToSystemFolder(const WCHAR* name, const WCHAR* sourceName, int mode, SettingsContext* context);

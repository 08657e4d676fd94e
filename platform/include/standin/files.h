// Test and host control of the file layer: stored file security and
// failing file writes. Linked by tests and host programs only, never by
// driver code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// The security descriptor SetFileSecurityW stored for a Windows path, as a
// self-relative SECURITY_DESCRIPTOR (little-endian):
//   0  BYTE Revision (1)     1  BYTE Sbz1
//   2  WORD Control          (SE_SELF_RELATIVE 0x8000 always; SE_DACL_PRESENT
//                             0x0004 when a DACL was set, with no DACL bytes
//                             for a null DACL)
//   4  DWORD OffsetOwner     8  DWORD OffsetGroup
//   12 DWORD OffsetSacl (0)  16 DWORD OffsetDacl  (0 = absent)
//   20 owner SID, group SID, DACL (ACL header and ACEs), in that order.
// Empty when nothing is stored or the path is refused.
std::vector<uint8_t> StoredFileSecurity(const std::u16string& windowsPath);

// Lets WriteFile write `bytes` more bytes in this process and then fail as
// a full disk would: the write that would pass the limit writes the bytes
// up to it, reports them and fails with ERROR_DISK_FULL, and so does every
// later write of at least one byte. A negative count turns this off.
void FailFileWritesAfter(int64_t bytes);

// Holds the file at a Windows path to `bytes` bytes for WriteFile in this
// process: a write that would carry it past them writes the bytes up to
// the limit, reports them and fails with ERROR_DISK_FULL, as a full disk
// would, and so does every later write there. One limit a file, by the
// host path the Windows path names (a handle opened before keeps to it
// too); a negative count lifts it. False, with nothing set, for a path
// outside the world.
bool LimitFileSize(const std::u16string& windowsPath, int64_t bytes);
// Whether the size limit of the file at a Windows path has cut or refused
// a write since it was set; false for a file without a limit.
bool FileLimitRefusedBytes(const std::u16string& windowsPath);

// Calls `hook` (null: nothing) in every whole-file replacement this
// process makes: the profile functions' rewrites of ini files, registry
// hives and spooler files, after the new contents are written to the
// temporary file and before it replaces the old file, and MoveFileExW
// over an existing file (a program's own temporary put in its place),
// before the rename. A test hook that ends the process there leaves what
// a writer killed mid-write leaves.
void SetReplaceHook(void (*hook)());
// The same, with the Windows path of the file about to be replaced, so
// that a test can stop at the n-th replacement of one file. Both hooks
// are called when both are set, SetReplaceHook's first.
void SetReplacePathHook(void (*hook)(const std::u16string& windowsPath));

// Calls `hook` (null: nothing) with the Windows path each time
// GetFileAttributesW in this process finds a path missing, after the
// answer is made and before it returns; a test hook that creates the file
// there makes it appear between a caller's test and its next step.
void SetMissingFileHook(void (*hook)(const std::u16string& windowsPath));

// How many times this process opened the file of a Windows path for its
// data (CreateFileW of a file, and every ini read or write of it) since
// the last reset; 0 for a path never opened or refused.
int FileOpenCount(const std::u16string& windowsPath);
void ResetFileOpenCounts();

// One key write of the profile functions (WritePrivateProfileStringW or
// A) that succeeded: the file name as the caller gave it, the section and
// the key, and the value written, or `deleted` for a key deleted.
struct ProfileWrite {
  std::u16string file;
  std::u16string section;
  std::u16string key;
  std::u16string value;
  bool deleted = false;
};
// The key writes of this process since the last clear, oldest first.
std::vector<ProfileWrite> ProfileWriteJournal();
void ClearProfileWriteJournal();

}  // namespace standin

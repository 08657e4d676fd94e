// Stand-in Windows layer: files, folders, find, file mapping and the
// system folders. Paths are Windows paths inside the world root.
#pragma once

#include "security.h"
#include "types.h"

// ---- Error numbers met only by the file functions.
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_GEN_FAILURE 31L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_FILE_INVALID 1006L
#define ERROR_MAPPED_ALIGNMENT 1132L
#define ERROR_USER_MAPPED_FILE 1224L

// ---- CreateFileW: sharing, dispositions, attributes and flags.
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000u
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;
static_assert(sizeof(OVERLAPPED) == 32);

// Opens or creates a file. A new file gets the security descriptor of
// lpSecurityAttributes where it has an owner or DACL, else the caller's
// user as owner and the entries its folder passes on; an owner the
// caller's token does not hold fails with ERROR_INVALID_OWNER. Links are
// followed. Share modes are enforced against every other
// handle of the machine (this process and others on the same world): a
// conflicting open fails with ERROR_SHARING_VIOLATION. A file marked
// read-only refuses write and delete access with ERROR_ACCESS_DENIED.
// Returns INVALID_HANDLE_VALUE on failure; ERROR_ALREADY_EXISTS is set when
// CREATE_ALWAYS or OPEN_ALWAYS met an existing file, else 0.
WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// The same with an 8-bit path in the machine's ANSI code page.
WINBASEAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// Reads and writes at the handle's file pointer (or at the offset of an
// OVERLAPPED record, which then moves the pointer past the transfer).
// Reading at the end of the file succeeds with 0 bytes.
WINBASEAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
WINBASEAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

// Moves the file pointer. Without lpDistanceToMoveHigh the distance is a
// signed 32-bit value and the new position must fit 32 bits. Returns the
// low part of the new position (the high part goes to
// *lpDistanceToMoveHigh), or INVALID_SET_FILE_POINTER with the last error
// set; a real position whose low part is 0xFFFFFFFF leaves the last error 0.
WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                       DWORD dwMoveMethod);
// The same with a 64-bit distance; the new position goes to
// *lpNewFilePointer when given. FALSE with the last error set on failure.
WINBASEAPI BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                        PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod);
// File size: the low part returned, the high part in *lpFileSizeHigh;
// INVALID_FILE_SIZE with the last error set on failure.
WINBASEAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
// The 64-bit file size; FALSE with the last error set on failure.
WINBASEAPI BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
// Cuts or extends the file at the file pointer (needs write access).
WINBASEAPI BOOL WINAPI SetEndOfFile(HANDLE hFile);
// Writes the file's data to disk (needs write access).
WINBASEAPI BOOL WINAPI FlushFileBuffers(HANDLE hFile);

#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u
// FILE_TYPE_DISK for a file handle; FILE_TYPE_UNKNOWN with
// ERROR_INVALID_HANDLE for anything else.
WINBASEAPI DWORD WINAPI GetFileType(HANDLE hFile);

// File times as FILETIME (100 ns since 1601, UTC). The creation time is
// the host's birth time where known, else the last-write time; setting it
// is accepted and has no effect. A null or zero time is left unchanged.
WINBASEAPI BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                                   LPFILETIME lpLastWriteTime);
WINBASEAPI BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                                   const FILETIME* lpLastWriteTime);

// ---- Whole-file operations.
// Copies contents, last-write time and attributes. With bFailIfExists an
// existing target fails with ERROR_FILE_EXISTS.
WINBASEAPI BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
// Renames a file or folder; an existing target fails with
// ERROR_ALREADY_EXISTS unless MOVEFILE_REPLACE_EXISTING is given (a
// folder, a read-only target or one the user may not write is never
// replaced: ERROR_ACCESS_DENIED).
WINBASEAPI BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
// MOVEFILE_DELAY_UNTIL_REBOOT is refused (ERROR_INVALID_PARAMETER).
WINBASEAPI BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
#define REPLACEFILE_WRITE_THROUGH 0x00000001u
#define REPLACEFILE_IGNORE_MERGE_ERRORS 0x00000002u
#define REPLACEFILE_IGNORE_ACL_ERRORS 0x00000004u
// Puts the replacement file in place of the replaced one, which must exist
// (else ERROR_FILE_NOT_FOUND): the file keeps its name, attributes,
// security and mode, with the replacement's contents. Refused as a move
// over it is (ERROR_ACCESS_DENIED for a read-only file or one the user
// may not write); no backup is offered (a backup name, an exclude or a
// reserved pointer is ERROR_INVALID_PARAMETER).
WINBASEAPI BOOL WINAPI ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName,
                                    LPCWSTR lpBackupFileName, DWORD dwReplaceFlags, LPVOID lpExclude,
                                    LPVOID lpReserved);
// Deletes a file; read-only files fail with ERROR_ACCESS_DENIED and files
// open without FILE_SHARE_DELETE with ERROR_SHARING_VIOLATION.
WINBASEAPI BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
// The same with an 8-bit path in the machine's ANSI code page.
WINBASEAPI BOOL WINAPI DeleteFileA(LPCSTR lpFileName);

// ---- Attributes (kept by the stand-in beside the world, not on the host
// file): READONLY, HIDDEN, SYSTEM, ARCHIVE, TEMPORARY, NOT_CONTENT_INDEXED;
// NORMAL when none is set; DIRECTORY for folders.
// The attributes of a file or folder; INVALID_FILE_ATTRIBUTES with
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when it is missing.
WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
WINBASEAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
// Replaces the attributes (FILE_ATTRIBUTE_NORMAL alone clears them all).
WINBASEAPI BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };
struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
typedef WIN32_FILE_ATTRIBUTE_DATA* LPWIN32_FILE_ATTRIBUTE_DATA;
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36);
// Attributes, times and size in a WIN32_FILE_ATTRIBUTE_DATA record
// (GetFileExInfoStandard only).
WINBASEAPI BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                            LPVOID lpFileInformation);

// ---- Folders.
// Creates one folder: ERROR_ALREADY_EXISTS when it exists,
// ERROR_PATH_NOT_FOUND when its parent is missing. Its security comes as
// for a new file of CreateFileW.
WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Removes an empty folder (ERROR_DIR_NOT_EMPTY otherwise; ERROR_DIRECTORY
// for a file; a drive or share root is never removed). A folder link is
// removed as a link, whatever it leads to.
WINBASEAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);

// Full Windows form of a path, relative ones taken from the current
// folder. Returns the length without the terminator, or, when the buffer
// is too small, the size needed including it; 0 with the last error set on
// failure. *lpFilePart points at the last component in the buffer (null
// when the path ends with a separator).
WINBASEAPI DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                                         LPWSTR* lpFilePart);
// The process's current folder, with the size protocol above.
WINBASEAPI DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
// Makes an existing folder current (ERROR_DIRECTORY for a file).
WINBASEAPI BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName);

// The temporary folder with a trailing backslash (the environment's TMP,
// else TEMP, else <Windows>\Temp), with the size protocol above.
WINBASEAPI DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
// "<path>\<first 3 of prefix><hex>.TMP" into a MAX_PATH buffer. With
// uUnique 0 a new empty file of a free name is created and its number
// returned; otherwise the name is only formed. 0 on failure.
WINBASEAPI UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                        LPWSTR lpTempFileName);

// System folders from the machine profile, with the size protocol of
// GetFullPathNameW (a null buffer asks for the size).
WINBASEAPI UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINBASEAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINBASEAPI UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);

// ---- Find.
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW* PWIN32_FIND_DATAW;
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;
static_assert(sizeof(WIN32_FIND_DATAW) == 592);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44);

// Lists the entries of a folder whose names match the last component of
// the path ('*' and '?', case-insensitive, "*.*" matching every name);
// "." and ".." are listed for a folder below the root. Entries come in
// name order. INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing
// matches, ERROR_PATH_NOT_FOUND when the folder is missing.
WINBASEAPI HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
// The next entry; FALSE with ERROR_NO_MORE_FILES at the end.
WINBASEAPI BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
// Ends a listing and frees its handle.
WINBASEAPI BOOL WINAPI FindClose(HANDLE hFindFile);

// ---- Read-only file mapping.
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
// A mapping of a file opened with read access. PAGE_READONLY views are
// shared with the file, PAGE_WRITECOPY views are private copies; writable
// shared mappings are not offered (ERROR_INVALID_PARAMETER). A size of 0
// means the whole file; an empty file fails with ERROR_FILE_INVALID. While
// the mapping or one of its views exists, the file cannot be cut
// (ERROR_USER_MAPPED_FILE).
WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                            DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                            LPCWSTR lpName);
// Maps a view (really mapped); 0 bytes means up to the end of the mapping.
// The view stays valid after the mapping and file handles are closed.
WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
// Unmaps a view by its base address (ERROR_INVALID_ADDRESS for any other).
WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);

// ---- 16-bit style file calls (8-bit paths).
typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x00000000u
#define OF_WRITE 0x00000001u
#define OF_READWRITE 0x00000002u
#define OF_SHARE_COMPAT 0x00000000u
#define OF_SHARE_EXCLUSIVE 0x00000010u
#define OF_SHARE_DENY_WRITE 0x00000020u
#define OF_SHARE_DENY_READ 0x00000030u
#define OF_SHARE_DENY_NONE 0x00000040u
// Opens an existing file (OF_READ / OF_WRITE / OF_READWRITE with an
// OF_SHARE_ mode); the handle is a kernel handle. HFILE_ERROR on failure.
WINBASEAPI HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite);
// Bytes read, or (UINT)HFILE_ERROR.
WINBASEAPI UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);
// Closes an _lopen handle: 0, or HFILE_ERROR.
WINBASEAPI HFILE WINAPI _lclose(HFILE hFile);

// ---- File security, kept per file object beside the world (hard links of
// a file share it; a path through a link reaches its target's). The
// descriptor is a SECURITY_DESCRIPTOR in absolute or self-relative form.
// Nothing checks it when files are opened.
// Stores the parts named by SecurityInformation (owner, group, DACL) of
// the descriptor for an existing file or folder; the other parts stay. An
// owner the caller's token does not hold fails with ERROR_INVALID_OWNER.
WINBASEAPI BOOL WINAPI SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor);
// Returns the stored parts as a self-relative descriptor (no DACL when
// none was stored), with the size protocol of ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI BOOL WINAPI GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                                        LPDWORD lpnLengthNeeded);

// ---- Links. Hard links name one file object twice; symbolic links (a
// folder link stands for a junction) carry FILE_ATTRIBUTE_REPARSE_POINT in
// their attributes and find data, are followed when opened and are removed
// as links. No link leads out of the world.
#define SYMBOLIC_LINK_FLAG_DIRECTORY 0x1u
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2u
#define IO_REPARSE_TAG_MOUNT_POINT 0xA0000003u
#define IO_REPARSE_TAG_SYMLINK 0xA000000Cu
// A second name for an existing file (not a folder: ERROR_ACCESS_DENIED);
// ERROR_ALREADY_EXISTS when the new name is taken. The security attributes
// are ignored, as the file keeps its own.
WINBASEAPI BOOL WINAPI CreateHardLinkW(LPCWSTR lpFileName, LPCWSTR lpExistingFileName,
                                       LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// A link at lpSymlinkFileName to lpTargetFileName (relative targets from
// the link's folder; the target need not exist). A file link needs an
// administrator or SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
// (ERROR_PRIVILEGE_NOT_HELD); a folder link, like a junction, needs
// neither. ERROR_ACCESS_DENIED for a target outside the world.
WINBASEAPI BOOLEAN WINAPI CreateSymbolicLinkW(LPCWSTR lpSymlinkFileName, LPCWSTR lpTargetFileName, DWORD dwFlags);

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
typedef BY_HANDLE_FILE_INFORMATION* LPBY_HANDLE_FILE_INFORMATION;
static_assert(sizeof(BY_HANDLE_FILE_INFORMATION) == 52);
// Attributes, times, size, link count and identity (volume serial number
// and file index, equal for two handles of one file object) of an open
// file or folder.
WINBASEAPI BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation);

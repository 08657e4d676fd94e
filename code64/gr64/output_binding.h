// Where the output module lives: the driver directory of the printer, put
// on the process's PATH so that the output module and the filter modules
// find the package's other DLLs beside them.
#pragma once

#include <cstdint>

#include "win/types.h"

struct MemoryPool;
struct TplxPdev;

// Outcome of a driver-directory lookup.
enum class DriverDirectoryResult {
  kFound,
  kNotFound,  // no driver information, no folder in it, or too long
  kNoMemory,
};

// The longest driver path taken from the spooler, in characters.
constexpr uint32_t kMaxDriverPathChars = 240;

// The driver directory of the printer (its driver file's folder, no
// trailing backslash) into `buffer` of MAX_PATH characters, made sure to
// be an entry of PATH; with `appendName`, followed by a backslash and the
// PDEV's output module name. The spooler's answer and a long PATH are read
// into blocks of the PDEV's pool for the call. On failure the buffer holds
// the empty text.
DriverDirectoryResult LocateDriverDirectory(TplxPdev* pdev, HANDLE printer, WCHAR* buffer, int appendName);
// LocateDriverDirectory as 1 (found) or 0.
int GetDriverDirectoryPath(TplxPdev* pdev, HANDLE printer, WCHAR* buffer, int appendName);

// 1 when one of the ";"-separated entries of `path` is `folder`, ignoring
// case; 0 otherwise (a folder that is only part of an entry is not on it).
int IsFolderOnPath(const WCHAR* path, const WCHAR* folder);
// Appends ";" and the folder to PATH unless it is an entry already. A
// PATH too long for the stack buffer is read into a block of the pool.
// kNoMemory when that block cannot be had, else kFound.
DriverDirectoryResult AddFolderToPath(MemoryPool* pool, const WCHAR* folder);

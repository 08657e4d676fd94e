// Where the print stream goes: the driver directory of the printer, put on
// the process's PATH so that the output module and the filter modules find
// the package's other DLLs beside them, and the binding of a document to
// the output module ZTAEC124.DLL (its DrvSpl... entries) or to the chain of
// filter modules that the first filter opens through its interface table.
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

// The version of the filter interface the driver asks for.
constexpr DWORD kFilterInterfaceVersion = 256;
// Byte offsets of the filter interface table's entries: a 32-bit header,
// then the entries one after another without gaps.
constexpr size_t kFilterOpenAt = 4;
constexpr size_t kFilterCloseAt = kFilterOpenAt + sizeof(void*);
constexpr size_t kFilterStartDocAt = kFilterCloseAt + sizeof(void*);
constexpr size_t kFilterEndDocAt = kFilterStartDocAt + sizeof(void*);
constexpr size_t kFilterStartPageAt = kFilterEndDocAt + sizeof(void*);
constexpr size_t kFilterEndPageAt = kFilterStartPageAt + sizeof(void*);
constexpr size_t kFilterWriteAt = kFilterEndPageAt + sizeof(void*);
constexpr size_t kFilterInterfaceSize = kFilterWriteAt + sizeof(void*);

// The entries of the filter interface and of the first filter module.
using FilterOpenEntry = BOOL(WINAPI*)(HANDLE* instance, char** chainPaths);
using FilterInstanceEntry = BOOL(WINAPI*)(HANDLE instance);  // close, end doc, start page, end page
using FilterStartDocEntry = BOOL(WINAPI*)(HANDLE instance, HANDLE printer, DWORD jobId);
using FilterGetInterfaceEntry = BOOL(WINAPI*)(DWORD version, void** table);
using FilterDisposeInterfaceEntry = void(WINAPI*)(void* table);
// The output module's entries.
using OutputStartDocEntry = HANDLE(WINAPI*)(HANDLE printer, DWORD jobId);
using OutputHandleEntry = BOOL(WINAPI*)(HANDLE output);  // start page, end page, end doc, close

// Looks up the first filter module's ITPLXGetInterface and
// ITPLXDisposeInterface and asks for the table of version 256. 1 when the
// PDEV holds the table; 0 (table and entries cleared) without a module,
// without ITPLXGetInterface, or when the module refuses.
int GetFilterInterface(TplxPdev* pdev);
// Binds and opens the output of a document for job `jobId`: the filter
// chain when the PDEV has a filter list and its first module loads and
// binds, else the output module of the driver directory. 1 when the
// output is open; 0 with nothing left loaded when there is no output
// module, it lacks DrvSplWritePrinter, the filter interface is refused or
// the chain's open fails. A filter module that does not load turns filter
// mode off for the rest of the PDEV's life.
int BindOutput(TplxPdev* pdev, HANDLE printer, DWORD jobId);
// Tells the output that a page starts; its answer is not looked at.
void StartOutputPage(TplxPdev* pdev);
// Tells the output that the page ends: 0 when the filter chain refuses,
// else 1 (the output module's answer is not looked at).
int EndOutputPage(TplxPdev* pdev);
// Ends and closes the document at the output, gives the filter interface
// back and unloads the module; the filter list and chain stay.
void ReleaseOutput(TplxPdev* pdev);

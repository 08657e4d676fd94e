// Folders of the driver: the system folder, the working folder shared by
// every user of a printer ("_tplx"), the per-user folder of terminal-server
// printers, the user's profile and LocalAppDataLow folders, folders named
// in printer data and the folder of the printer's driver. Every result is
// bounded by the caller's buffer: one that would not fit gives 0 and an
// empty buffer. No function here creates a folder.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The folder name of the working and the per-user folder.
constexpr char16_t kWorkFolderName[] = u"_tplx";
// The printer-data value that names the working folder of a remote
// printer, and the registry value (under SOFTWARE\ZANTO\TplxDrv) that
// names it for every printer.
constexpr char16_t kClientDirectoryValue[] = u"_TPLXDirectoryClient";
constexpr char16_t kDirectoryValue[] = u"_TPLXDirectory";

// GetSystemDirectoryW into `buffer` of `size` characters: the length, 0
// when it cannot be read or does not fit. The context is not used.
uint32_t GetSystemFolder(WCHAR* buffer, uint32_t size, SettingsContext* context);
// The working folder (GetTplxDirectory) on NT 5 and later, else the system
// folder: the length written, 0 on failure.
uint32_t GetWorkFolder(WCHAR* buffer, uint32_t size, SettingsContext* context);
// The same for a printer handle without a context.
uint32_t GetWorkFolderForPrinter(WCHAR* buffer, uint32_t size, HANDLE printer);
// The working folder: for a remote printer the folder its printer data
// names (ReadPrinterDataPath of _TPLXDirectoryClient), else the registry
// value _TPLXDirectory when set, else the system drive's root and "_tplx".
// The length written; 0 when the system folder cannot be read or the
// result does not fit.
uint32_t GetTplxDirectory(WCHAR* buffer, uint32_t size, SettingsContext* context);
// The same for a printer handle, the remote test made on the handle.
uint32_t GetTplxDirectoryForPrinter(WCHAR* buffer, uint32_t size, HANDLE printer);
// The per-user folder: the folder of the settings-file path already kept
// in the work area when it has a drive letter, else GetUserWorkFolderEx.
// The length written, 0 on failure.
uint32_t GetUserWorkFolder(WCHAR* buffer, uint32_t size, SettingsContext* context);
// The per-user folder without a context: LocalAppDataLow\_tplx on Vista
// and later, <profile>\_tplx on NT 5.x, <system>\zanto\_tplx\<profile
// name> before; a failing step gives 0 (no fall-back to another form).
uint32_t GetUserWorkFolderEx(WCHAR* buffer, uint32_t size);
// The calling thread's (else the process's) user profile folder through
// GetUserProfileDirectoryW of UserEnv.dll, loaded by name: 1 or 0.
int GetUserProfileFolder(WCHAR* buffer, uint32_t size);
// The known folder LocalAppDataLow through SHGetKnownFolderPath of
// shell32.dll, its answer freed with CoTaskMemFree of ole32.dll (both
// loaded by name): 1, or 0 when it cannot be had or does not fit.
int GetLocalAppDataLowFolder(WCHAR* buffer, uint32_t size);
// A working folder named by a printer-data value: "%SYSTEMROOT%..." below
// the Windows folder, or a folder as stored, each of which must exist and
// gets "\_tplx"; "%USERPROFILE%..." stands for the whole per-user folder.
// 1 found (copied when `buffer` is given and `size` exceeds its length,
// else the buffer is left as it was), 0 absent, empty, missing or too
// long, -1 when the per-user folder cannot be found.
int ReadPrinterDataPath(HANDLE printer, const WCHAR* valueName, WCHAR* buffer, uint32_t size);
// The folder of the context's printer driver with a trailing backslash,
// kept in the work area's driver-folder buffer until the next call of a
// driver-folder operation; the empty text when the driver information
// cannot be read, the folder does not fit or there is no context.
const WCHAR* GetDriverFolder(SettingsContext* context);
// The folder of the printer's driver file (level-3 driver path up to its
// last backslash) into `buffer` of 260 characters; the empty text when
// the driver information cannot be read or the folder does not fit.
// Returns the buffer, null when none was given.
WCHAR* GetDriverFolderOfPrinter(HANDLE printer, WCHAR* buffer);

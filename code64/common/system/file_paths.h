// Paths of the library's files: the model settings file and its per-user
// copy, the driver ini file, the UI resource DLL, files of the driver,
// working, Windows and system folders, and names with folder macros
// ("%windir%", "%sysdir%", ".\", "..\"). Every result is bounded by its
// buffer: a path that would not fit gives an empty path or false.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// File kinds of the transfer flags that BuildDriverFolderFileName reads.
constexpr uint32_t kFileKindPreset = 0x4;
constexpr uint32_t kFileKindQuality = 0x10;

// Full path of the model settings file, rebuilt in the work area at every
// call: the model record's name when it has a drive letter, else the
// per-user folder for a terminal-server printer opened without the
// working-folder flag (0x40000), else (or when that folder is not found)
// the working folder, then a backslash and the name. The empty text when
// no folder is found or the path does not fit; never null.
const WCHAR* GetSettingsFilePath(SettingsContext* context);
// The per-user folder (mode 1) or the printer's working folder, a
// backslash and the model record's settings-file name into `buffer` of
// 260 characters: 1, or 0 with the buffer empty.
int GetIniFilePathForPrinter(WCHAR* buffer, int mode, HANDLE printer);
// The model record's driver-ini name when it has a drive letter, else the
// driver folder and that name; kept in the work area. The empty text when
// the driver folder is unknown or the path does not fit; never null.
const WCHAR* GetDriverIniFilePath(SettingsContext* context);
// The driver folder and the description's UI resource DLL name, the two
// characters before the name's extension dot replaced by the language
// code of item 169 (a name without a dot, or with fewer than two
// characters before it, is used as it is). Built in the work area's
// driver-folder buffer; the empty text when the driver folder or the name
// is unknown or the path does not fit; never null.
const WCHAR* GetResourceDllPath(SettingsContext* context);
// True when the sixth and fifth characters from the end of
// GetResourceDllPath are J and P in either case.
bool IsJapaneseResourceDll(SettingsContext* context);
// The driver folder and `name`, built in the work area's driver-folder
// buffer; the empty text as GetResourceDllPath; never null.
const WCHAR* BuildDriverFilePath(SettingsContext* context, const WCHAR* name);

// Folder, backslash and name into `buffer` of `size` characters, below the
// working folder, the Windows folder or the system folder: true, or false
// with the buffer empty when the folder cannot be found or the path does
// not fit.
bool BuildWorkFolderPath(WCHAR* buffer, uint32_t size, const WCHAR* name, SettingsContext* context);
bool BuildWindowsFolderPath(WCHAR* buffer, uint32_t size, const WCHAR* name);
bool BuildSystemFolderPath(WCHAR* buffer, uint32_t size, const WCHAR* name);
// The printer's driver folder (with its trailing backslash) and `name`:
// true, or false with the buffer empty when the driver information cannot
// be read or the path does not fit.
bool BuildDriverFolderPath(WCHAR* buffer, uint32_t size, const WCHAR* name, HANDLE printer);
// A name led by "..\" prefixes: the system folder walked back one folder
// per prefix, a backslash and the rest of the name. False with the buffer
// empty when the system folder cannot be read, there are more prefixes
// than its backslashes or the path does not fit.
bool ResolveParentRelativePath(WCHAR* buffer, uint32_t size, const WCHAR* name);
// Replaces the name in `buffer` (of `size` characters) by its full path: a
// name with a drive letter stays; on NT 5 and later "%windir%", ".\" and
// bare names land in the driver folder, "%sysdir%" in the working folder
// (before NT 5 in the Windows and system folders); "..\" walks up from
// the system folder. True when a path resulted; false with the buffer
// empty otherwise (also for a prefixed name of 260 characters or more).
bool ExpandFilePathMacros(WCHAR* buffer, uint32_t size, SettingsContext* context);
// ExpandFilePathMacros, then true only when the result has a short
// extension (HasShortExtension).
bool ExpandRelativeFilePath(WCHAR* buffer, uint32_t size, SettingsContext* context);

// The driver folder and the file-name part of `path` into `out` (260
// characters), its extension replaced by "ksd" for flag 4, else by "ksq"
// for flag 0x10: true, or false with `out` empty.
bool BuildDriverFolderFileName(WCHAR* out, const WCHAR* path, uint32_t flags, SettingsContext* context);
// BuildDriverFolderFileName with flag 0x10.
bool BuildQualityFilePath(WCHAR* out, const WCHAR* path, SettingsContext* context);
// The per-user folder for a terminal-server printer opened without the
// working-folder flag, else the working folder, then a backslash and the
// file-name part of `name` with the extension "ksr", into `out` of `size`
// characters: true, or false with `out` empty when the chosen folder is
// not found (no fall-back to the other) or the path does not fit.
bool BuildUserSettingsFilePath(WCHAR* out, const WCHAR* name, uint32_t size, SettingsContext* context);
bool BuildUserFilePath(WCHAR* out, const WCHAR* name, uint32_t size, SettingsContext* context);

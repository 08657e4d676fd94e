// Stand-in Windows layer: modules (load, entry points, free) and the
// resources they carry.
//
// A module is a shared object installed in the world under its Windows file
// name. After loading it the loader calls its exported
// DllMain(instance, DLL_PROCESS_ATTACH, 0); DLL_PROCESS_DETACH follows at the
// last FreeLibrary, or at process exit for modules still loaded (in reverse
// load order). Static constructors of a module must do no attach work.
//
// Resources: a module carries its resource table by exporting one C symbol,
// StandinResources, a STANDIN_RESOURCE_TABLE (see below). The build step
// tplx_add_resource_module turns a resource script into such a module.
#pragma once

#include "types.h"

// ---- Entry-point reasons and load flags.
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u

// The exported entry point a module may define.
typedef BOOL(WINAPI* DLLMAIN_PROC)(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

// Loads a module by Windows path or bare file name (searched in the host
// program's folder, the system folder, the Windows folder, then PATH).
// Returns its handle (the same handle, counted once more, for a module
// already loaded) or null with ERROR_MOD_NOT_FOUND, ERROR_BAD_EXE_FORMAT,
// ERROR_PROC_NOT_FOUND (an import is missing) or ERROR_DLL_INIT_FAILED.
WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
// LoadLibraryW with the name in the ANSI code page.
WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
// LoadLibraryW with flags: LOAD_LIBRARY_AS_DATAFILE loads the module for
// its resources only (no entry point, no GetProcAddress);
// LOAD_WITH_ALTERED_SEARCH_PATH is accepted. hFile must be null.
WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// Address of an exported entry, by name, or by ordinal when the high bits of
// lpProcName are zero (built-in system modules). Null with
// ERROR_PROC_NOT_FOUND when the module does not export it.
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Drops one reference; the last one calls DllMain(DLL_PROCESS_DETACH) and
// unloads the module. FALSE with ERROR_INVALID_HANDLE for an unknown handle.
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// Handle of a loaded module by file name or path, without counting a
// reference; null gives the host program's own module.
WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
// Windows path of a module (null: the host program's image path). Returns
// the length written; a path that does not fit is cut, terminated, and
// nSize is returned with ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
// Turns off thread notifications of a module (the stand-in sends none).
WINBASEAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

// ---- Languages of resources.
#ifndef MAKELANGID
#define MAKELANGID(p, s) ((WORD)((((WORD)(s)) << 10) | (WORD)(p)))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#endif
#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#endif

// ---- Resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

// ---- The resource table a module exports as StandinResources.
//
// Each entry names its type and its id as Windows does: an integer made
// with MAKEINTRESOURCEW, or a name (compared without regard to case; "#123"
// stands for the integer 123). String tables follow the Windows layout:
// resource RT_STRING id n holds strings (n-1)*16 .. (n-1)*16+15, each as a
// WORD count of UTF-16 units followed by the units, without terminators.
#define STANDIN_RESOURCE_MAGIC 0x53525354u  // "TSRS"
struct STANDIN_RESOURCE {
  LPCWSTR type;
  LPCWSTR name;
  WORD language;  // MAKELANGID(...); LANG_NEUTRAL for any language
  const void* data;
  DWORD size;  // bytes
};
struct STANDIN_RESOURCE_TABLE {
  DWORD magic;  // STANDIN_RESOURCE_MAGIC
  DWORD count;
  const STANDIN_RESOURCE* entries;
};

// ---- Resource functions.
// Finds a resource of the module (null: the host program's) by name and
// type in the user's language, else a neutral one, else any. Null with
// ERROR_RESOURCE_DATA_NOT_FOUND (no table), _TYPE_, _NAME_ or _LANG_NOT_FOUND.
WINBASEAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
// FindResourceW for one language (LANG_NEUTRAL: the same choice as
// FindResourceW). Note the order: type before name.
WINBASEAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
// The bytes of a found resource, which live as long as the module is loaded.
WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL hResData);
WINBASEAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Nothing to free; returns FALSE as Windows does.
WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL hResData);
// Copies string uID of the module's string table into lpBuffer (at most
// cchBufferMax - 1 units and a terminator) and returns the units copied;
// 0 (and an empty buffer) when the string is missing. With cchBufferMax 0
// lpBuffer receives a read-only pointer to the (unterminated) text and the
// result is its length.
WINBASEAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
// LoadStringW converted to the ANSI code page; never cuts a double-byte
// character in two.
WINBASEAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// Stand-in Windows layer: the profile (ini file) functions.
//
// Files are read and written on every call (a write is in the file when the
// call returns), under a machine-wide lock, and replaced atomically, so that
// processes sharing a world never lose each other's writes. A bare file name
// lives in the Windows folder; a null file name means "win.ini" there.
// Sections and keys are case-insensitive; blanks around key names and values
// are ignored on reading; writes produce "key=value" lines ending in CR LF.
// A file starting with FF FE is UTF-16LE and stays so; any other file is
// 8-bit text in the machine's ANSI code page, as are new files.
#pragma once

#include "types.h"

// Copies the value of a key (quotes around it removed) or the default (its
// trailing blanks removed) into the buffer, cut to nSize - 1 characters.
// A null section lists the section names, a null key the section's keys,
// as NUL-separated names ending in a double NUL, cut to nSize - 2.
// Returns the characters copied without the terminator (nSize - 1 or
// nSize - 2 when cut).
WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                                 LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                                 LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);

// The value of a key as an integer (decimal, or hexadecimal after "0x"),
// or the default when the key is missing or empty.
WINBASEAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                             LPCWSTR lpFileName);
WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);

// Sets a key (a new section goes at the end of the file); a null value
// deletes the key, a null key deletes the section, and three nulls flush
// (nothing to do: every write is already in the file). Returns FALSE with
// the last error set when the file cannot be written or an argument would
// break the file's structure (a line break, a key beginning with '[' or ';'
// or holding '=').
WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                                  LPCWSTR lpFileName);
WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                                  LPCSTR lpFileName);

// The lines "key=value" of a section as a double-NUL list, cut to
// nSize - 2. Returns the characters copied without the final NUL.
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                                  LPCWSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                                  LPCSTR lpFileName);

// Replaces the lines of a section by the double-NUL list of "key=value"
// strings given (creating the section at the end of the file); null data
// deletes the section.
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);

// The section names of a file as a double-NUL list, cut to nSize - 2.
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);

// Stand-in Windows layer: shell folders (shell32.dll), COM memory and
// initialisation (ole32.dll) and the user profile folder (UserEnv.dll).
//
// These are built-in system modules: LoadLibraryW(u"shell32.dll") and
// GetProcAddress reach the functions declared here, and a test can make
// each module "missing". Per-user folders live under C:\Users\<user>; a
// token's user is the one its identity names, else the calling thread's.
#pragma once

#include "types.h"

#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))
#endif

// ---- Known folders.
inline constexpr KNOWNFOLDERID FOLDERID_LocalAppDataLow = {
    0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};
inline constexpr KNOWNFOLDERID FOLDERID_LocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
inline constexpr KNOWNFOLDERID FOLDERID_RoamingAppData = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
inline constexpr KNOWNFOLDERID FOLDERID_Documents = {
    0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
inline constexpr KNOWNFOLDERID FOLDERID_ProgramData = {
    0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};

#define KF_FLAG_DEFAULT 0x00000000u
#define KF_FLAG_CREATE 0x00008000u

// Answers the path of a known folder of the token's user (null token: the
// calling thread's user) in *ppszPath, allocated with CoTaskMemAlloc (the
// caller frees it with CoTaskMemFree). KF_FLAG_CREATE creates the folder.
// S_OK, or a failure with *ppszPath null (unknown folder:
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)).
WINBASEAPI HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken, PWSTR* ppszPath);
typedef HRESULT(WINAPI* PFN_SHGetKnownFolderPath)(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken,
                                                   PWSTR* ppszPath);

// ---- Folders by CSIDL.
#define CSIDL_PERSONAL 0x0005
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0u
#define SHGFP_TYPE_DEFAULT 1u

// Writes the folder's path into pszPath (MAX_PATH characters). S_OK;
// E_INVALIDARG for an unknown CSIDL or a null buffer;
// HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE) when it does not fit.
WINBASEAPI HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
typedef HRESULT(WINAPI* PFN_SHGetFolderPathW)(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

// ---- COM task memory and initialisation.
// A block of at least cb bytes (a valid block also for 0), or null.
WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
// Frees a block of CoTaskMemAlloc; null is ignored.
WINBASEAPI void WINAPI CoTaskMemFree(LPVOID pv);
typedef LPVOID(WINAPI* PFN_CoTaskMemAlloc)(SIZE_T cb);
typedef void(WINAPI* PFN_CoTaskMemFree)(LPVOID pv);
// Counts initialisations of the calling thread: S_OK for the first,
// S_FALSE for the ones after it.
WINBASEAPI HRESULT WINAPI CoInitialize(LPVOID pvReserved);
// Undoes one CoInitialize of the calling thread.
WINBASEAPI void WINAPI CoUninitialize();
typedef HRESULT(WINAPI* PFN_CoInitialize)(LPVOID pvReserved);
typedef void(WINAPI* PFN_CoUninitialize)();

// ---- User profile folder.
// Writes C:\Users\<token's user> into lpProfileDir. When the buffer is null
// or *lpcchSize is too small: FALSE, ERROR_INSUFFICIENT_BUFFER and
// *lpcchSize set to the size needed (terminator included). FALSE with
// ERROR_INVALID_HANDLE when hToken is not a token, ERROR_ACCESS_DENIED when
// it was opened without TOKEN_QUERY. The spooler's account (SYSTEM) has
// its profile in <system folder>\config\systemprofile.
WINBASEAPI BOOL WINAPI GetUserProfileDirectoryW(HANDLE hToken, LPWSTR lpProfileDir, LPDWORD lpcchSize);
typedef BOOL(WINAPI* PFN_GetUserProfileDirectoryW)(HANDLE hToken, LPWSTR lpProfileDir, LPDWORD lpcchSize);

// The version record that a system module's DllGetVersion fills
// (comctl32.dll's among them).
struct DLLVERSIONINFO {
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);
#define DLLVER_PLATFORM_WINDOWS 0x00000001u
#define DLLVER_PLATFORM_NT 0x00000002u
typedef HRESULT(CALLBACK* DLLGETVERSIONPROC)(DLLVERSIONINFO* pdvi);

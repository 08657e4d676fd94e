// Stand-in Windows layer: last error, handles, memory, time,
// synchronisation and system information.
#pragma once

#include "types.h"

// Thread last-error code.
WINBASEAPI DWORD WINAPI GetLastError();
// Failures in this layer are reported through the per-thread code, so a caller should read
// GetLastError right after the failing call, before another call can replace it.
WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode);

// Closes any kernel handle (file, mapping, mutex, find, process, token).
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);
WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// ---- Memory: every block of the global and local heaps can be made to
// fail by the test control (allocation-failure injection).
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
// The flags combine bitwise: GPTR is 0x0000 | 0x0040 = 0x0040, a fixed zero-filled block, and GHND
// is 0x0002 | 0x0040 = 0x0042, a moveable zero-filled block.
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
// The LMEM_ values equal their GMEM_ counterparts (0x0000, 0x0002, 0x0040, 0x0080), so LPTR is
// 0x0040 and LHND is 0x0042.
#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define GMEM_MODIFY 0x0080u
#define LMEM_MODIFY 0x0080u
#define ERROR_DISCARDED 157L
#define ERROR_NOT_LOCKED 158L
// Because the test control can make any block fail, every allocation result needs a null check,
// however small the request.
WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Keep the result in a temporary: on failure null comes back, and overwriting the only copy of
// hMem would lose the block still held.
WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
// Each lock of a moveable block should be paired with one GlobalUnlock; the pointer is meant for
// use between the two.
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem);
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);
WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
WINBASEAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem);
WINBASEAPI LPVOID WINAPI LocalLock(HLOCAL hMem);
WINBASEAPI BOOL WINAPI LocalUnlock(HLOCAL hMem);
WINBASEAPI SIZE_T WINAPI LocalSize(HLOCAL hMem);
WINBASEAPI HLOCAL WINAPI LocalHandle(LPCVOID pMem);

// ---- Time, on the world clock (settable by the test control).
WINBASEAPI DWORD WINAPI GetTickCount();
// GetTickCount holds only 32 bits of the count and wraps after 2^32 ms, about 49.7 days; this
// 64-bit form avoids that. Since the test control can set the world clock, readings may jump.
WINBASEAPI ULONGLONG WINAPI GetTickCount64();
WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
// Returns -1, 0 or 1 as the first time is earlier than, equal to or later than the second.
WINBASEAPI LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
WINBASEAPI void WINAPI Sleep(DWORD dwMilliseconds);

// ---- Arithmetic.
// (a * b) / c with a 64-bit intermediate, rounded half away from zero;
// -1 when c is 0 or the result does not fit.
WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

// ---- Synchronisation.
struct CRITICAL_SECTION {
  PVOID DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;
// With 8-byte pointers the fields take 8 + 4 + 4 + 8 + 8 + 8 = 40 bytes.
static_assert(sizeof(CRITICAL_SECTION) == 40);
// A section must be initialized before any Enter and deleted only when no thread holds it.
WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// A nonzero answer means the lock was taken and must be matched by LeaveCriticalSection; zero
// means another thread holds it.
WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
#define MUTEX_MODIFY_STATE 0x0001u
// MUTEX_ALL_ACCESS 0x001F0001 contains the MUTEX_MODIFY_STATE bit 0x0001, and EVENT_ALL_ACCESS
// 0x001F0003 contains EVENT_MODIFY_STATE 0x0002.
#define MUTEX_ALL_ACCESS 0x001F0001u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
// Named mutexes are machine-wide: they exclude other processes on the
// same world, are recursive for their owner thread and are abandoned when
// the owner dies. ERROR_ALREADY_EXISTS is set when the name existed.
WINBASEAPI HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
WINBASEAPI HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// The mutex is recursive for its owner, so each acquisition by that thread needs its own release
// before another process can take it.
WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE hMutex);
// Events live in this process only; a named event is refused with
// ERROR_NOT_SUPPORTED.
WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCWSTR lpName);
WINBASEAPI BOOL WINAPI SetEvent(HANDLE hEvent);
WINBASEAPI BOOL WINAPI ResetEvent(HANDLE hEvent);
WINBASEAPI DWORD WINAPI GetCurrentThreadId();
WINBASEAPI DWORD WINAPI GetCurrentProcessId();
WINBASEAPI HANDLE WINAPI GetCurrentProcess();
WINBASEAPI HANDLE WINAPI GetCurrentThread();

// ---- System information, from the world's machine profile.
struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW* LPOSVERSIONINFOW;
// 5 DWORDs (20 bytes) plus 128 two-byte WCHARs (256 bytes) give 276.
static_assert(sizeof(OSVERSIONINFOW) == 276);
struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  // wSuiteMask holds VER_SUITE_ bits; wProductType holds one of the VER_NT_ values.
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
typedef OSVERSIONINFOEXW* LPOSVERSIONINFOEXW;
// The 276 bytes of the base layout plus three WORDs (6) and two BYTEs (2) give 284.
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1
#define VER_NT_DOMAIN_CONTROLLER 2
#define VER_NT_SERVER 3
#define VER_SUITE_TERMINAL 0x0010
#define VER_SUITE_SINGLEUSERTS 0x0100
// Type bits, one per field, ORed into dwTypeMask; VER_MAJORVERSION | VER_MINORVERSION is 0x3.
#define VER_MINORVERSION 0x0000001u
#define VER_MAJORVERSION 0x0000002u
#define VER_BUILDNUMBER 0x0000004u
#define VER_PLATFORMID 0x0000008u
#define VER_SERVICEPACKMINOR 0x0000010u
#define VER_SERVICEPACKMAJOR 0x0000020u
#define VER_SUITENAME 0x0000040u
#define VER_PRODUCT_TYPE 0x0000080u
// Comparison values passed one at a time to VerSetConditionMask; they are numbers, not bits, so
// they are not ORed together.
#define VER_EQUAL 1
#define VER_GREATER 2
#define VER_GREATER_EQUAL 3
#define VER_LESS 4
#define VER_LESS_EQUAL 5
#define VER_AND 6
#define VER_OR 7
#define ERROR_OLD_WIN_VERSION 1150L
WINBASEAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
// Only the fields whose bits are set in dwTypeMask are compared, each with the condition recorded
// for it in dwlConditionMask.
WINBASEAPI BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask,
                                          ULONGLONG dwlConditionMask);
// Call once per type bit, passing each result as ConditionMask to the next call, and hand the
// final value to VerifyVersionInfoW.
WINBASEAPI ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition);
WINBASEAPI BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);
WINBASEAPI BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_ICOUNTRY 0x00000005u
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_SLANGUAGE 0x00000002u
#define LOCALE_SISO639LANGNAME 0x00000059u
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004u
// ORed into LCType, e.g. LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER = 0x20001004, to ask
// for a number instead of text.
#define LOCALE_RETURN_NUMBER 0x20000000u
#define LOCALE_NOUSEROVERRIDE 0x80000000u
WINBASEAPI int WINAPI GetLocaleInfoW(LCID Locale, DWORD LCType, LPWSTR lpLCData, int cchData);
WINBASEAPI LCID WINAPI GetUserDefaultLCID();
WINBASEAPI LCID WINAPI GetSystemDefaultLCID();
WINBASEAPI WORD WINAPI GetUserDefaultLangID();
WINBASEAPI WORD WINAPI GetUserDefaultUILanguage();
WINBASEAPI WORD WINAPI GetSystemDefaultLangID();
// Environment of the process (UTF-16, seeded from the profile; PATH holds
// Windows paths separated by ';').
WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
// A null lpValue deletes the variable from this process's environment.
WINBASEAPI BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
WINBASEAPI DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
WINBASEAPI DWORD WINAPI GetCurrentProcessSessionId();

// ---- Processes.
struct STARTUPINFOW {
  // Set cb to sizeof(STARTUPINFOW), 104 bytes.
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  // wShowWindow (SW_HIDE, SW_SHOWNORMAL, SW_SHOW) is read only when dwFlags includes
  // STARTF_USESHOWWINDOW.
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
typedef STARTUPINFOW* LPSTARTUPINFOW;
// 4 + 4 padding, three pointers (24), eight DWORDs (32), two WORDs (4) + 4 padding, then four
// pointer-sized fields (32) total 104.
static_assert(sizeof(STARTUPINFOW) == 104);
struct PROCESS_INFORMATION {
  // Both hProcess and hThread belong to the caller and are each closed with CloseHandle.
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;
#define STARTF_USESHOWWINDOW 0x00000001u
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define CREATE_NO_WINDOW 0x08000000u
// Needed when lpEnvironment points to a UTF-16 block rather than an ANSI one.
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define ERROR_BAD_EXE_FORMAT 193L
// Runs the program at a Windows path of the world (a host executable or a
// "#!" script), in the mapped working folder; the process handle can be
// waited on and its exit code read.
WINBASEAPI BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                      LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                      LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                      DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                                      LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
// While the process runs the code read is STILL_ACTIVE (259), so a process that itself exits with
// 259 looks still running here; waiting on hProcess first tells the cases apart.
WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
WINBASEAPI BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);
#define STILL_ACTIVE 259

// ---- System messages.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
// With ALLOCATE_BUFFER, lpBuffer is taken as the address of a pointer that receives a block from
// LocalAlloc, which the caller frees with LocalFree.
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
// The low byte of dwFlags sets a maximum line width for the message text.
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu
#define ERROR_MR_MID_NOT_FOUND 317L
WINBASEAPI DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPWSTR lpBuffer, DWORD nSize, void* Arguments);

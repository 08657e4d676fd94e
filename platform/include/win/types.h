// Basic types, handles, error numbers and small records of the stand-in
// Windows layer, with the widths they have on 64-bit Windows.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINAPIV
// STDAPI gives a declaration C linkage and an HRESULT return type in one word; the
// calling-convention macros above it expand to nothing, so WINAPI, CALLBACK and the rest only mark
// intent.
#define STDAPI extern "C" HRESULT

// Every entry declared with WINBASEAPI keeps its unmangled C name and default visibility, so it
// stays exported from a shared object even when the build hides symbols by default.
#define WINBASEAPI extern "C" __attribute__((visibility("default")))

// Integer and character types (LLP64: LONG stays 32 bits).
typedef int32_t BOOL;
// BYTE and BOOLEAN are the same type, so two overloads that differ only between them cannot
// coexist.
typedef uint8_t BYTE;
typedef uint8_t BOOLEAN;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint64_t DWORD64;
typedef uint64_t ULONGLONG;
typedef int64_t LONGLONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t INT;
typedef uint32_t UINT;
// LONG and ULONG stay 32 bits, whereas C++ long is 64 bits on LP64 hosts; a LONG must never be
// swapped for long without breaking the record sizes checked below.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t HRESULT;
typedef uint32_t COLORREF;
typedef uint32_t LCID;
typedef uint32_t ACCESS_MASK;
typedef uint32_t REGSAM;
// The _PTR and SIZE_T types are 64 bits so that a pointer fits in them; WPARAM, LPARAM and LRESULT
// inherit that width.
typedef int64_t INT_PTR;
typedef uint64_t UINT_PTR;
typedef int64_t LONG_PTR;
typedef uint64_t ULONG_PTR;
typedef uint64_t DWORD_PTR;
typedef uint64_t SIZE_T;
typedef int64_t SSIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef char CHAR;
typedef unsigned char UCHAR;
// WCHAR is char16_t, not wchar_t (32 bits on these hosts), so UTF-16 literals must be written
// u"..." rather than L"...".
typedef char16_t WCHAR;
typedef float FLOAT;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* PBOOL;
typedef BOOL* LPBOOL;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef WORD* PWORD;
typedef WORD* LPWORD;
typedef DWORD* PDWORD;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef LONG* LPLONG;
typedef ULONG* PULONG;
typedef INT* LPINT;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef ULONG_PTR* PULONG_PTR;
typedef SIZE_T* PSIZE_T;

#define TRUE 1
#define FALSE 0
#ifndef NULL
// Used only when no standard header has defined NULL already.
#define NULL nullptr
#endif
#define MAX_PATH 260

// Handles are distinct opaque pointer types so that they cannot be mixed up.
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
// Each handle name gets its own struct type, so passing an HDC where an HWND is wanted fails to
// compile; the int member only gives the struct a body and is never read.
#define DECLARE_HANDLE(name) \
  struct name##__ {          \
    int unused;              \
  };                         \
  typedef struct name##__* name
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HRSRC);
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
// HGDIOBJ is void*, so any of the distinct GDI handle types converts to it implicitly, and back
// only with a cast.
typedef void* HGDIOBJ;
typedef void* PSID;

// An entry point as GetProcAddress answers it. Declared returning void (not
// INT_PTR) because that is the one function type GCC lets every caller cast
// to the entry's real type without a -Wcast-function-type warning.
typedef void(WINAPI* FARPROC)();

// All bits set, distinct from null, so code that opens handles may need to test for both.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Each argument is cut to 8 bits first: MAKEWORD(0x34, 0x12) is 0x1234, and MAKEWORD(0x1FF, 0) is
// 0x00FF.
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
// The result is a signed LONG: MAKELONG(1, 2) is 0x00020001, but MAKELONG(0, 0xFFFF) is -65536
// because the high bit lands in the sign.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
// The shift comes before the cut to 16 bits, so only bits 16 to 31 survive: HIWORD(0x123456789) is
// (0x123456789 >> 16) = 0x12345, cut to 0x2345.
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)((DWORD_PTR)(w) >> 8))
// Going through DWORD zero-extends: MAKEWPARAM(0, 0xFFFF) is 0xFFFF0000, and MAKELPARAM gives the
// same positive value rather than a negative LPARAM.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// Only the low 16 bits of the id become the pointer value: id 32512 gives the pointer 0x7F00, and
// 0x12345 would give 0x2345.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
// True for any pointer value below 0x10000, null included, so a null name passes as an integer
// resource.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

// HRESULT helpers.
#define S_OK ((HRESULT)0)
// SUCCEEDED and FAILED test only the sign, so S_FALSE counts as success even though it differs
// from S_OK.
#define S_FALSE ((HRESULT)1)
// The error codes have their top bit set, which makes them negative as HRESULT and FAILED true for
// each.
#define E_FAIL ((HRESULT)0x80004005)
#define E_HANDLE ((HRESULT)0x80070006)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// Error numbers, as Windows gives them.
#define ERROR_SUCCESS 0L
// NO_ERROR and ERROR_SUCCESS are the same value and may be compared interchangeably.
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_NOT_READY 21L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_BAD_NETPATH 53L
#define ERROR_FILE_EXISTS 80L
#define ERROR_CANNOT_MAKE 82L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_OPEN_FAILED 110L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_SEM_TIMEOUT 121L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_INVALID_LEVEL 124L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_BUSY 170L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_PARTIAL_COPY 299L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_ARITHMETIC_OVERFLOW 534L
#define ERROR_NO_TOKEN 1008L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#define ERROR_INVALID_PRINTER_NAME 1801L
#define ERROR_UNKNOWN_PRINTER_DRIVER 1797L
#define ERROR_INVALID_DATATYPE 1804L
#define ERROR_INVALID_ENVIRONMENT 1805L
#define ERROR_BAD_DRIVER_LEVEL 119L
#define ERROR_SEM_IS_SET 102L
#define ERROR_NOT_ALL_ASSIGNED 1300L
#define ERROR_INVALID_SID 1337L
#define ERROR_INVALID_ACL 1336L
#define ERROR_INVALID_SECURITY_DESCR 1338L
#define ERROR_INVALID_OWNER 1307L
#define ERROR_PRIVILEGE_NOT_HELD 1314L
#define ERROR_INVALID_FORM_NAME 1902L
#define ERROR_INVALID_FORM_SIZE 1903L
#define ERROR_PRINTER_ALREADY_EXISTS 1802L
#define ERROR_PRINTER_DRIVER_IN_USE 3001L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_TIMEOUT 1460L
#define ERROR_MUTANT_LIMIT_EXCEEDED 587L

// Wait results.
#define INFINITE 0xFFFFFFFFu
// WAIT_FAILED has the same value as INFINITE; which one is meant depends on whether the number is
// an argument or a result.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Generic access rights.
#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define WRITE_DAC 0x00040000u
#define WRITE_OWNER 0x00080000u
#define SYNCHRONIZE 0x00100000u
// 0x000F0000 is DELETE | READ_CONTROL | WRITE_DAC | WRITE_OWNER; STANDARD_RIGHTS_ALL adds
// SYNCHRONIZE to reach 0x001F0000.
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
#define STANDARD_RIGHTS_ALL 0x001F0000u
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define MAXIMUM_ALLOWED 0x02000000u

// Small records shared by several areas.
struct FILETIME {
  // The 64-bit value is (dwHighDateTime << 32) | dwLowDateTime; two DWORD halves keep the record
  // 4-byte aligned at 8 bytes.
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
typedef FILETIME* PFILETIME;
typedef FILETIME* LPFILETIME;
static_assert(sizeof(FILETIME) == 8);

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
typedef SYSTEMTIME* PSYSTEMTIME;
typedef SYSTEMTIME* LPSYSTEMTIME;
static_assert(sizeof(SYSTEMTIME) == 16);

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* PSECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
// 24 bytes: nLength at 0, four bytes of padding so the pointer sits at 8, bInheritHandle at 16,
// then four bytes of tail padding.
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24);

struct POINT {
  LONG x;
  LONG y;
};
// POINTL is the same type as POINT, since LONG is already 32 bits here; RECTL and SIZEL below
// follow the same rule.
typedef POINT POINTL;
typedef POINT* PPOINT;
typedef POINT* LPPOINT;
static_assert(sizeof(POINT) == 8);

struct SIZE {
  LONG cx;
  LONG cy;
};
typedef SIZE SIZEL;
typedef SIZE* PSIZE;
typedef SIZE* LPSIZE;
static_assert(sizeof(SIZE) == 8);

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT RECTL;
typedef RECT* PRECT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef RECT* PRECTL;
static_assert(sizeof(RECT) == 16);

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef GUID KNOWNFOLDERID;
typedef const GUID& REFGUID;
typedef const GUID& REFKNOWNFOLDERID;
// 4 + 2 + 2 + 8 bytes with no padding, so a GUID can be compared or copied as 16 raw bytes.
static_assert(sizeof(GUID) == 16);

// LowPart comes first and HighPart is signed, so on a little-endian host the u view reads the same
// bits as QuadPart.
struct LARGE_INTEGER_PARTS {
  DWORD LowPart;
  LONG HighPart;
};
union LARGE_INTEGER {
  LARGE_INTEGER_PARTS u;
  LONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;
static_assert(sizeof(LARGE_INTEGER) == 8);

// Registry value types (registry and printer data).
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u


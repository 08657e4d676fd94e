// Stand-in Windows layer: code pages, conversions between 8-bit text and
// UTF-16, charset information, and the UTF-16 string and formatting helpers.
//
// The "ANSI" code page is the machine profile's (1252 unless the world says
// otherwise, 932 for the double-byte cases); 8-bit text is never UTF-8 unless
// CP_UTF8 is asked for explicitly.
#pragma once

#include <cstdarg>

#include "types.h"

typedef LONG NTSTATUS;
typedef USHORT* PUSHORT;
typedef CHAR* PCHAR;
typedef const CHAR* PCCH;
typedef const CHAR* LPCCH;
typedef WCHAR* PWCH;
typedef const WCHAR* PCWCH;
typedef const WCHAR* LPCWCH;

#ifndef STATUS_SUCCESS
#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#endif
#ifndef STATUS_INVALID_PARAMETER
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)
#endif
#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

// ---- Code pages.
#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_MACCP 2u
#define CP_THREAD_ACP 3u
#define CP_SYMBOL 42u
#define CP_UTF7 65000u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_COMPOSITECHECK 0x00000200u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

// The machine's ANSI code page (profile "acp", 1252 by default) and its OEM
// code page (profile "oemcp", else 932 for 932 and 437 for the others).
WINBASEAPI UINT WINAPI GetACP();
WINBASEAPI UINT WINAPI GetOEMCP();

// Whether a byte opens a double-byte character of the ANSI code page or of
// the code page given. Single-byte and UTF-8 code pages have no lead bytes.
WINBASEAPI BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
WINBASEAPI BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);

// 8-bit text to UTF-16 and back, for 1252, 932, UTF-8 and the other
// single-byte code pages the host knows. A length of -1 means the text up to
// and including its terminator; an output size of 0 asks for the count
// needed. Returns the count written (or needed), 0 with the last error set
// on failure (ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS,
// ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION).
WINBASEAPI int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                                          LPWSTR lpWideCharStr, int cchWideChar);
WINBASEAPI int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                                          LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar);

// Kernel-mode conversions with the ANSI code page. Sizes are in bytes; the
// output is cut where the buffer ends (never in the middle of a character)
// and the byte count written is stored when the count pointer is given.
// Return STATUS_SUCCESS, or STATUS_INVALID_PARAMETER for null buffers.
WINBASEAPI NTSTATUS WINAPI RtlMultiByteToUnicodeN(PWCH UnicodeString, ULONG MaxBytesInUnicodeString,
                                                  PULONG BytesInUnicodeString, PCCH MultiByteString,
                                                  ULONG BytesInMultiByteString);
WINBASEAPI NTSTATUS WINAPI RtlUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                                  PULONG BytesInMultiByteString, PCWCH UnicodeString,
                                                  ULONG BytesInUnicodeString);

// Graphics-engine services over the same conversions. Either pointer of
// EngGetCurrentCodePage may be null.
WINBASEAPI VOID WINAPI EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage);
WINBASEAPI VOID WINAPI EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                              PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                              ULONG BytesInMultiByteString);
WINBASEAPI VOID WINAPI EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                              PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                              ULONG BytesInUnicodeString);

// ---- Charsets.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255

// Code-page bits of FONTSIGNATURE.fsCsb[0].
#define FS_LATIN1 0x00000001u
#define FS_LATIN2 0x00000002u
#define FS_CYRILLIC 0x00000004u
#define FS_GREEK 0x00000008u
#define FS_TURKISH 0x00000010u
#define FS_HEBREW 0x00000020u
#define FS_ARABIC 0x00000040u
#define FS_BALTIC 0x00000080u
#define FS_VIETNAMESE 0x00000100u
#define FS_THAI 0x00010000u
#define FS_JISJAPAN 0x00020000u
#define FS_CHINESESIMP 0x00040000u
#define FS_WANSUNG 0x00080000u
#define FS_CHINESETRAD 0x00100000u
#define FS_JOHAB 0x00200000u
#define FS_SYMBOL 0x80000000u

#define TCI_SRCCHARSET 1u
#define TCI_SRCCODEPAGE 2u
#define TCI_SRCFONTSIG 3u

struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
typedef FONTSIGNATURE* PFONTSIGNATURE;
typedef FONTSIGNATURE* LPFONTSIGNATURE;
static_assert(sizeof(FONTSIGNATURE) == 24);

struct CHARSETINFO {
  UINT ciCharset;
  UINT ciACP;
  FONTSIGNATURE fs;
};
typedef CHARSETINFO* PCHARSETINFO;
typedef CHARSETINFO* LPCHARSETINFO;
static_assert(sizeof(CHARSETINFO) == 32);

// Fills lpCs with the charset, code page and signature matching the source:
// TCI_SRCCHARSET and TCI_SRCCODEPAGE take the value itself cast to a pointer,
// TCI_SRCFONTSIG points to fsCsb. Returns FALSE when nothing matches.
WINBASEAPI BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags);

// ---- UTF-16 and 8-bit string helpers. Null pointers are tolerated as
// Windows tolerates them (lengths 0, copies returning NULL).
WINBASEAPI int WINAPI lstrlenW(LPCWSTR lpString);
WINBASEAPI int WINAPI lstrlenA(LPCSTR lpString);
WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
// Copies at most iMaxLength - 1 characters and always terminates (for an
// iMaxLength above 0). Returns lpString1.
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
// Compare as a word sort does: symbols before digits before letters, case
// ignored at first; lstrcmpW then puts lower case first. Return -1, 0 or 1.
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
// Compares two texts of the ANSI code page, case ignored.
WINBASEAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);

// Case mapping in place. Given a pointer whose upper bits are zero, the
// functions map the single character in its low word and return it.
WINBASEAPI LPWSTR WINAPI CharUpperW(LPWSTR lpsz);
WINBASEAPI LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
// Map cchLength characters in place; return the count mapped.
WINBASEAPI DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
WINBASEAPI DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);

// Decimal text to a 32-bit integer: leading blanks, an optional sign, the
// digits up to the first other character; out-of-range values are clamped.
WINBASEAPI int _wtoi(const WCHAR* str);
WINBASEAPI LONG _wtol(const WCHAR* str);

// Windows-style formatting: at most 1024 characters including the
// terminator are written. Conversions: %s (UTF-16 text in the W forms, 8-bit
// in the A forms), %S (the other kind), %hs, %ls, %c, %C, %hc, %lc, %d, %i,
// %u, %x, %X with 'l' meaning 32 bits and 'h' 16 bits, %I64d/i/u/x/X, %p,
// %%; flags '-', '0', '#', a width and a precision (which limits text and
// sets the minimum digits of numbers). Return the count written without the
// terminator.
WINBASEAPI int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
WINBASEAPI int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
WINBASEAPI int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
WINBASEAPI int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);

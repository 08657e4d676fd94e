// The DEVMODE conversion core of the spooler's conversion request, and a
// checked copy between DEVMODEs of different sizes.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

// Conversion types of the spooler's request.
constexpr DWORD kConvertDevmode = 1;       // CDM_CONVERT
constexpr DWORD kConvertDevmode351 = 2;    // CDM_CONVERT351
constexpr DWORD kConvertDriverDefault = 4;  // CDM_DRIVER_DEFAULT

// Answers of ConvertDevmodeCore.
constexpr int kConvertFailed = 0;
constexpr int kConvertDone = 1;
constexpr int kConvertCallerFills = 2;

// The first step of a conversion request (`printerName` is not read).
// `size` holds the bytes of `out` and receives the bytes written or
// needed. Type 1 copies `in` into `out` in `out`'s own version; type 2
// makes `out` a 188-byte public part with this driver's private part; type
// 4 only checks the room for a default DEVMODE, which the caller builds;
// any other type is left to the caller. 1 done, 2 the caller fills `out`,
// 0 failure with the thread's last error: ERROR_INVALID_PARAMETER without
// `size` or when the copy fails, ERROR_INSUFFICIENT_BUFFER (with the size
// needed) when `out` is missing or too small. Never writes past `size`
// bytes of `out`.
int ConvertDevmodeCore(const WCHAR* printerName, const DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD type);

// Copies `source` into `target`. Without a pattern the whole source
// (dmSize + dmDriverExtra bytes) is copied; with one, the target takes the
// smaller public part (dmSpecVersion, dmSize) and the smaller private part
// (dmDriverVersion, dmDriverExtra) of pattern and source, and the copy
// keeps to them. 1 copied, 0 when the copy failed, -1 without a target.
int CopyDevmodeChecked(const DEVMODEW* source, const DEVMODEW* pattern, DEVMODEW* target);

// UTF-16 text to the 8-bit text of the printer's commands: ASCII as it
// stands, U+0080 from the rendering DLL's own code-1252 table, everything
// else through the engine's conversion to the system ANSI code page.
#pragma once

#include <cstdint>

#include "win/types.h"

// The one conversion mode the rendering DLL uses.
constexpr uint32_t kConvertDeviceText = 0x80;

// Converts `textBytes` bytes of UTF-16 text (an odd last byte is ignored)
// into `out`, which holds at least `textBytes` bytes (no unit gives more
// than two). Returns the bytes written; the result is not terminated.
// 0 for a null argument or another mode.
uint32_t ConvertUnicodeToMultiByte(BYTE* out, const WCHAR* text, uint32_t textBytes, uint32_t mode);

// The administrator's locks in printer data as the interface DLL keeps
// them: the two bytes of lock bits, the values that were locked (written
// for every client to apply) and the authentication mode.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Reads one byte of lock bits into `buffer`: item 10418 (the first bit of
// the byte) reads "xdmLock000InfoBit", item 10426 "xdmLock001InfoBit".
// 1 when read; 0 for any other item, a null buffer or a missing value.
int ReadLockInfoBits(HANDLE printer, BYTE* buffer, uint16_t item);
// Writes the locked values of every set lock in their fixed order: tray,
// media, print method, colour, N-up kind and type, duplex, then the twelve
// header/footer values. 1 when every value due was written; 0 at the first
// failed write (the values written before it stay, the later ones are not
// written) or without memory for the text buffer.
int SaveLockData(HANDLE printer, SettingsContext* context);
// Reads the DWORD "AuthenticationMode" into `mode`: 1 when read; 0 for a
// null `mode` or a missing value (`mode` then unchanged).
int ReadAuthenticationMode(HANDLE printer, DWORD* mode);

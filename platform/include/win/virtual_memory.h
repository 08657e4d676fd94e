// Stand-in Windows layer: virtual memory. Blocks of whole pages,
// zero-filled, with an optional highest ending address
// (MemExtendedParameterAddressRequirements) to place a block below a
// limit, such as 2 GB for an address that must fit in 31 bits. Each
// allocation is one request of the failure injection and counts as a live
// block until released.
#pragma once

#include "types.h"

#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_RELEASE 0x00008000u
#define PAGE_READWRITE 0x04u
#define ERROR_INVALID_ADDRESS 487L
struct MEM_ADDRESS_REQUIREMENTS {
  PVOID LowestStartingAddress;
  PVOID HighestEndingAddress;
  SIZE_T Alignment;
};
enum MEM_EXTENDED_PARAMETER_TYPE {
  MemExtendedParameterInvalidType = 0,
  MemExtendedParameterAddressRequirements = 1,
};
struct MEM_EXTENDED_PARAMETER {
  DWORD64 Type : 8;
  DWORD64 Reserved : 56;
  union {
    DWORD64 ULong64;
    PVOID Pointer;
    SIZE_T Size;
    HANDLE Handle;
    DWORD ULong;
  };
};
// Reserves and commits `Size` bytes (MEM_RESERVE | MEM_COMMIT,
// PAGE_READWRITE) in this process (Process null or GetCurrentProcess);
// with address requirements the block ends at or below
// HighestEndingAddress. Null with ERROR_INVALID_PARAMETER for what the
// stand-in does not offer (a base address, other types or parameters) and
// ERROR_NOT_ENOUGH_MEMORY when no room is left there.
WINBASEAPI PVOID WINAPI VirtualAlloc2(HANDLE Process, PVOID BaseAddress, SIZE_T Size, ULONG AllocationType,
                                      ULONG PageProtection, MEM_EXTENDED_PARAMETER* ExtendedParameters,
                                      ULONG ParameterCount);
// Releases a whole block by its base address (size 0, MEM_RELEASE); FALSE
// with ERROR_INVALID_ADDRESS for any other address.
WINBASEAPI BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);

// The operations of the package's bidirectional-communication DLL as the
// library sees them: the shapes of the eight slots of its function table,
// the table read out of the area its entry fills, and the request and
// status codes the library sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "win/types.h"

// The area handed to the DLL's entry: a 64-bit word, then the function
// table of 64-bit operation addresses from byte 8; the rest is the DLL's.
constexpr size_t kBidiApiAreaSize = 112;
constexpr size_t kBidiTableOffset = 8;
constexpr int kBidiTableSlots = 8;

// The DLL, its entry and the bare name of the 32-bit build.
constexpr char16_t kBidiDllName[] = u"zt4man64.dll";
constexpr char16_t kBidiDllName9x[] = u"ztoman32.dll";
constexpr char kBidiEntryName[] = "ZantoInitializeBidiApiV2W";

// Characters of the device model name, terminator included.
constexpr uint32_t kBidiModelNameChars = 33;
// The status request kind of BeginStatusRequest and SendStatusRequest.
constexpr uint16_t kBidiStatusRequestKind = 15;

// Last-error codes the DLL leaves that still count as answered.
constexpr DWORD kBidiErrorBegun = 102;
constexpr DWORD kBidiErrorSizeReported = 5;

typedef int32_t (*BidiEntryProc)(void* area);
typedef int32_t (*BidiOpenPortProc)(const WCHAR* printer, uint64_t* port, uint32_t* ready);
typedef int32_t (*BidiClosePortProc)(uint64_t port);
typedef int32_t (*BidiBeginRequestsProc)(uint64_t port, uint64_t* request, uint32_t flags, uint64_t* word);
typedef int32_t (*BidiBeginStatusRequestProc)(uint64_t port, uint64_t* request, uint16_t kind, uint32_t one);
typedef int32_t (*BidiGetDeviceModelNameProc)(uint64_t port, uint32_t zero, WCHAR* buffer, uint32_t chars);
typedef int32_t (*BidiSendRequestProc)(uint64_t request, uint32_t code, void* buffer, uint32_t size,
                                       uint32_t* needed);
typedef int32_t (*BidiSendStatusRequestProc)(uint64_t request, uint16_t kind, uint32_t statusKind, void* buffer,
                                             uint32_t size, uint32_t* needed);

// The slots the library calls (slot 5 is never called).
struct BidiFunctionTable {
  BidiOpenPortProc openPort;
  BidiClosePortProc closePort;
  BidiBeginRequestsProc beginRequests;
  BidiBeginStatusRequestProc beginStatusRequest;
  BidiGetDeviceModelNameProc getDeviceModelName;
  BidiSendRequestProc sendRequest;
  BidiSendStatusRequestProc sendStatusRequest;
};

// The 64-bit address in slot `slot` of a filled area.
inline uint64_t ReadBidiSlot(const BYTE* area, int slot) {
  uint64_t value = 0;
  std::memcpy(&value, area + kBidiTableOffset + 8 * static_cast<size_t>(slot), sizeof value);
  return value;
}

// The table read from a filled area: true when every slot the library
// calls holds an address.
inline bool ReadBidiFunctionTable(const BYTE* area, BidiFunctionTable* table) {
  uint64_t slots[kBidiTableSlots];
  for (int i = 0; i < kBidiTableSlots; ++i) slots[i] = ReadBidiSlot(area, i);
  table->openPort = reinterpret_cast<BidiOpenPortProc>(static_cast<uintptr_t>(slots[0]));
  table->closePort = reinterpret_cast<BidiClosePortProc>(static_cast<uintptr_t>(slots[1]));
  table->beginRequests = reinterpret_cast<BidiBeginRequestsProc>(static_cast<uintptr_t>(slots[2]));
  table->beginStatusRequest = reinterpret_cast<BidiBeginStatusRequestProc>(static_cast<uintptr_t>(slots[3]));
  table->getDeviceModelName = reinterpret_cast<BidiGetDeviceModelNameProc>(static_cast<uintptr_t>(slots[4]));
  table->sendRequest = reinterpret_cast<BidiSendRequestProc>(static_cast<uintptr_t>(slots[6]));
  table->sendStatusRequest = reinterpret_cast<BidiSendStatusRequestProc>(static_cast<uintptr_t>(slots[7]));
  return table->openPort && table->closePort && table->beginRequests && table->beginStatusRequest &&
         table->getDeviceModelName && table->sendRequest && table->sendStatusRequest;
}

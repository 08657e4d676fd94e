// The global and local heaps: fixed and movable blocks on the C heap, and
// virtual blocks of whole pages, with allocation-failure injection and a
// count of live blocks for the tests.
//
// A fixed block's handle is its data pointer. A movable block's handle is
// the address of its bookkeeping record, so it stays the same when the
// data moves. Both heaps are one allocator, as on Windows, so a block may
// be freed through either family. Every handle is checked against the
// table of live blocks: a stale or foreign handle fails with
// ERROR_INVALID_HANDLE instead of touching memory.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "standin/core.h"
#include "win/kernel.h"
#include "win/virtual_memory.h"

namespace {

// Requests above this size fail at once: nothing in the system needs them,
// and a size read from bad input must not reach the C heap.
constexpr SIZE_T kMaxBlock = SIZE_T(1) << 32;
// Blocks allocated without the zero-fill flag are filled with this byte so
// that code relying on zero-filled memory it did not ask for shows up. A
// block above kFreshFillWhole bytes is one its owner fills itself (a file
// read into it, a copy): only its first and last kFreshFillEdge bytes are
// marked, so that marking does not cost as much as the owner's own work.
constexpr unsigned char kFreshFill = 0xA5;
constexpr SIZE_T kFreshFillWhole = 64 * 1024;
constexpr SIZE_T kFreshFillEdge = 4 * 1024;

struct Block {
  void* data = nullptr;
  SIZE_T size = 0;
  bool movable = false;
  UINT locks = 0;
};

std::mutex g_mutex;
std::unordered_map<uintptr_t, Block*> g_byHandle;
std::unordered_map<uintptr_t, Block*> g_byData;
// Virtual blocks by base address, with their mapped length.
std::unordered_map<uintptr_t, SIZE_T> g_virtual;
uint64_t g_requests = 0;
// Bytes of the live global and local blocks, and the most they came to
// since the last reset of the mark.
SIZE_T g_liveBytes = 0;
SIZE_T g_peakBytes = 0;
int64_t g_failSkip = 0;
int64_t g_failCount = 0;

// Counts one request and decides whether injection fails it. Caller holds
// g_mutex.
bool InjectedFailureLocked() {
  ++g_requests;
  if (g_failCount <= 0) return false;
  if (g_failSkip > 0) {
    --g_failSkip;
    return false;
  }
  --g_failCount;
  return true;
}

// malloc that never returns null for 0 bytes and never sees a size above
// kMaxBlock.
void* RawAlloc(SIZE_T bytes) {
  if (bytes > kMaxBlock) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

// A new block filled as the flags ask. Zero-filled ones come from calloc,
// which takes large blocks zero-filled from the system instead of writing
// every byte, as Windows gives fresh pages.
void* RawAllocFilled(SIZE_T bytes, UINT flags) {
  if (bytes > kMaxBlock) return nullptr;
  if (flags & GMEM_ZEROINIT) return std::calloc(bytes == 0 ? 1 : bytes, 1);
  void* data = RawAlloc(bytes);
  if (data == nullptr) return nullptr;
  if (bytes <= kFreshFillWhole) {
    std::memset(data, kFreshFill, bytes);
  } else {
    std::memset(data, kFreshFill, kFreshFillEdge);
    std::memset(static_cast<unsigned char*>(data) + bytes - kFreshFillEdge, kFreshFill, kFreshFillEdge);
  }
  return data;
}

uintptr_t Key(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A block's size changes from `from` to `to` bytes. Caller holds g_mutex.
void ResizedLocked(SIZE_T from, SIZE_T to) {
  g_liveBytes = g_liveBytes - from + to;
  if (g_liveBytes > g_peakBytes) g_peakBytes = g_liveBytes;
}

Block* FindLocked(HANDLE h) {
  auto it = g_byHandle.find(Key(h));
  return it == g_byHandle.end() ? nullptr : it->second;
}

HANDLE HandleOf(Block* b) { return b->movable ? static_cast<HANDLE>(b) : b->data; }

HANDLE BlockAlloc(UINT flags, SIZE_T bytes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (InjectedFailureLocked()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bool movable = (flags & GMEM_MOVEABLE) != 0;
  Block* b = new (std::nothrow) Block;
  if (b == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b->movable = movable;
  b->size = bytes;
  // A movable block of 0 bytes is born discarded: it has a handle but no
  // memory until it is reallocated.
  if (!(movable && bytes == 0)) {
    b->data = RawAllocFilled(bytes, flags);
    if (b->data == nullptr) {
      delete b;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    g_byData[Key(b->data)] = b;
  }
  HANDLE h = HandleOf(b);
  g_byHandle[Key(h)] = b;
  ResizedLocked(0, bytes);
  return h;
}

HANDLE BlockFree(HANDLE h) {
  if (h == nullptr) return nullptr;
  Block* b;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    b = FindLocked(h);
    if (b == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return h;
    }
    g_byHandle.erase(Key(h));
    if (b->data != nullptr) g_byData.erase(Key(b->data));
    ResizedLocked(b->size, 0);
  }
  std::free(b->data);
  delete b;
  return nullptr;
}

// Grows or shrinks a block. A block may move only when the flags allow it
// (GMEM_MOVEABLE) or when it is an unlocked movable block, whose handle
// stays the same; otherwise it must fit where it is.
HANDLE BlockReAlloc(HANDLE h, SIZE_T bytes, UINT flags) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = FindLocked(h);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) return h;
  if (InjectedFailureLocked() || bytes > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  unsigned char fill = (flags & GMEM_ZEROINIT) ? 0 : kFreshFill;
  if (b->movable && bytes == 0) {
    // Reallocating a movable block to 0 bytes discards its memory.
    if (b->locks > 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (b->data != nullptr) g_byData.erase(Key(b->data));
    std::free(b->data);
    b->data = nullptr;
    ResizedLocked(b->size, 0);
    b->size = 0;
    return h;
  }
  if (b->data != nullptr && bytes <= malloc_usable_size(b->data)) {
    if (bytes > b->size) std::memset(static_cast<char*>(b->data) + b->size, fill, bytes - b->size);
    ResizedLocked(b->size, bytes);
    b->size = bytes;
    return h;
  }
  bool mayMove = (flags & GMEM_MOVEABLE) != 0 || (b->movable && b->locks == 0) || b->data == nullptr;
  if (!mayMove) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = RawAlloc(bytes);
  if (data == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SIZE_T keep = b->size < bytes ? b->size : bytes;
  if (keep > 0) std::memcpy(data, b->data, keep);
  if (bytes > keep) std::memset(static_cast<char*>(data) + keep, fill, bytes - keep);
  if (b->data != nullptr) g_byData.erase(Key(b->data));
  std::free(b->data);
  if (!b->movable) g_byHandle.erase(Key(h));
  b->data = data;
  ResizedLocked(b->size, bytes);
  b->size = bytes;
  g_byData[Key(data)] = b;
  HANDLE nh = HandleOf(b);
  g_byHandle[Key(nh)] = b;
  return nh;
}

LPVOID BlockLock(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = FindLocked(h);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!b->movable) return b->data;
  if (b->data == nullptr) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  ++b->locks;
  return b->data;
}

BOOL BlockUnlock(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = FindLocked(h);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!b->movable) return TRUE;
  if (b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  --b->locks;
  if (b->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T BlockSize(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = FindLocked(h);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return b->size;
}

HANDLE BlockHandle(LPCVOID p) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_byData.find(Key(p));
  if (it == g_byData.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return HandleOf(it->second);
}

}  // namespace

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return BlockAlloc(uFlags, dwBytes); }
WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  return BlockReAlloc(hMem, dwBytes, uFlags);
}
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return BlockFree(hMem); }
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return BlockLock(hMem); }
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return BlockUnlock(hMem); }
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return BlockSize(hMem); }
WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) { return BlockHandle(pMem); }
WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) { return BlockAlloc(uFlags, uBytes); }
WINBASEAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  return BlockReAlloc(hMem, uBytes, uFlags);
}
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem) { return BlockFree(hMem); }
WINBASEAPI LPVOID WINAPI LocalLock(HLOCAL hMem) { return BlockLock(hMem); }
WINBASEAPI BOOL WINAPI LocalUnlock(HLOCAL hMem) { return BlockUnlock(hMem); }
WINBASEAPI SIZE_T WINAPI LocalSize(HLOCAL hMem) { return BlockSize(hMem); }
WINBASEAPI HLOCAL WINAPI LocalHandle(LPCVOID pMem) { return BlockHandle(pMem); }

namespace {

// Pages below `highest` (inclusive end), or anywhere when it is 0. Where
// the host offers it, MAP_32BIT places the mapping below 2 GB; a mapping
// that still ends above the limit is given back.
void* MapPages(SIZE_T length, uintptr_t highest) {
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_32BIT
  if (highest != 0) flags |= MAP_32BIT;
#endif
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  if (highest != 0 && reinterpret_cast<uintptr_t>(base) + (length - 1) > highest) {
    munmap(base, length);
    return nullptr;
  }
  return base;
}

// The highest ending address the parameters ask for: 0 for none, false
// for a parameter the stand-in does not offer.
bool HighestEndingAddress(const MEM_EXTENDED_PARAMETER* params, ULONG count, uintptr_t* highest) {
  *highest = 0;
  if (count > 0 && params == nullptr) return false;
  for (ULONG i = 0; i < count; ++i) {
    if (params[i].Type != MemExtendedParameterAddressRequirements || params[i].Pointer == nullptr) return false;
    const auto* req = static_cast<const MEM_ADDRESS_REQUIREMENTS*>(params[i].Pointer);
    if (req->LowestStartingAddress != nullptr || req->Alignment != 0) return false;
    *highest = reinterpret_cast<uintptr_t>(req->HighestEndingAddress);
    if (*highest == 0) return false;
  }
  return true;
}

}  // namespace

WINBASEAPI PVOID WINAPI VirtualAlloc2(HANDLE Process, PVOID BaseAddress, SIZE_T Size, ULONG AllocationType,
                                      ULONG PageProtection, MEM_EXTENDED_PARAMETER* ExtendedParameters,
                                      ULONG ParameterCount) {
  uintptr_t highest = 0;
  if ((Process != nullptr && Process != GetCurrentProcess()) || BaseAddress != nullptr || Size == 0 ||
      Size > kMaxBlock || AllocationType != (MEM_RESERVE | MEM_COMMIT) || PageProtection != PAGE_READWRITE ||
      !HighestEndingAddress(ExtendedParameters, ParameterCount, &highest)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  SIZE_T length = (Size + page - 1) / page * page;
  std::lock_guard<std::mutex> lock(g_mutex);
  void* base = InjectedFailureLocked() ? nullptr : MapPages(length, highest);
  if (base == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    g_virtual[Key(base)] = length;
  } catch (const std::bad_alloc&) {
    munmap(base, length);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return base;
}

WINBASEAPI BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_virtual.find(Key(lpAddress));
  if (lpAddress == nullptr || dwSize != 0 || dwFreeType != MEM_RELEASE || it == g_virtual.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  munmap(lpAddress, it->second);
  g_virtual.erase(it);
  return TRUE;
}

namespace standin {

void FailAllocationAfter(int n) {
  if (n < 0) {
    FailAllocations(-1, 0);
  } else {
    FailAllocations(n, 1);
  }
}

void FailAllocations(int skip, int count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (skip < 0 || count <= 0) {
    g_failSkip = 0;
    g_failCount = 0;
    return;
  }
  g_failSkip = skip;
  g_failCount = count;
}

size_t LiveAllocations() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_byHandle.size() + g_virtual.size();
}

uint64_t AllocationCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_requests;
}

size_t LiveAllocationBytes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_liveBytes;
}

size_t PeakAllocationBytes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_peakBytes;
}

void ResetPeakAllocationBytes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_peakBytes = g_liveBytes;
}

}  // namespace standin

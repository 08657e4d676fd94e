// Global and local heaps. Groups:
// - Blocks: fixed blocks are their own handle, movable ones are reached by
//   locking; zero-fill on request; lock counts; reallocation keeps the
//   contents and moves a block only when allowed.
// - BadHandles: stale, foreign and double-freed handles fail with
//   ERROR_INVALID_HANDLE instead of touching memory.
// - Injection: FailAllocationAfter / FailAllocations fail exactly the
//   chosen requests, and a caller's clean-up path runs for each of them.
// - Virtual: blocks placed below a highest ending address are zero-filled
//   and end there, are counted live until released, take part in the
//   injection; bad parameters and foreign or released addresses fail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "standin/core.h"
#include "win/kernel.h"
#include "win/virtual_memory.h"

namespace {

// Turns injection off when a test ends, whatever happened in it.
struct InjectionOff {
  ~InjectionOff() { standin::FailAllocationAfter(-1); }
};

bool AllBytes(const void* p, size_t n, unsigned char v) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (b[i] != v) return false;
  }
  return true;
}

TEST(Memory, FixedBlocksAreTheirOwnHandle) {
  size_t live = standin::LiveAllocations();
  HGLOBAL h = GlobalAlloc(GPTR, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(AllBytes(h, 100, 0));
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalHandle(h), h);
  EXPECT_EQ(GlobalSize(h), 100u);
  EXPECT_EQ(standin::LiveAllocations(), live + 1);
  // One allocator behind both families: a local block frees as global.
  HLOCAL l = LocalAlloc(LPTR, 8);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(GlobalFree(l), nullptr);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(standin::LiveAllocations(), live);
}

// A block not asked to be zero-filled is never zero-filled: code that
// relies on zeros it did not ask for sees the marker byte. A small block is
// marked whole, a large one (which its owner fills itself) at both ends.
TEST(Memory, FreshBlocksCarryTheMarkerWhereTheyAreRead) {
  struct Case {
    SIZE_T size;
    SIZE_T markedHead;  // bytes marked from the start, and as many at the end
  };
  const Case cases[] = {{1, 1}, {100, 100}, {64 * 1024, 64 * 1024}, {200 * 1024, 4 * 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, c.size);
    ASSERT_NE(h, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(h);
    EXPECT_TRUE(AllBytes(h, c.markedHead, 0xA5));
    EXPECT_TRUE(AllBytes(bytes + c.size - c.markedHead, c.markedHead, 0xA5));
    EXPECT_EQ(GlobalFree(h), nullptr);
  }
}

// The byte count follows every size change, moves included; the mark keeps
// the most it reached until it is reset to what is live.
TEST(Memory, LiveBytesAndTheirHighWaterMark) {
  size_t live = standin::LiveAllocationBytes();
  standin::ResetPeakAllocationBytes();
  HGLOBAL a = GlobalAlloc(GMEM_FIXED, 1000);
  HGLOBAL b = GlobalAlloc(GHND, 24);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(standin::LiveAllocationBytes(), live + 1024);
  b = GlobalReAlloc(b, 100000, GMEM_MOVEABLE);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(standin::LiveAllocationBytes(), live + 101000);
  b = GlobalReAlloc(b, 0, GMEM_MOVEABLE);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(standin::LiveAllocationBytes(), live + 1000);
  EXPECT_EQ(GlobalFree(a), nullptr);
  EXPECT_EQ(GlobalFree(b), nullptr);
  EXPECT_EQ(standin::LiveAllocationBytes(), live);
  EXPECT_EQ(standin::PeakAllocationBytes(), live + 101000);
  standin::ResetPeakAllocationBytes();
  EXPECT_EQ(standin::PeakAllocationBytes(), live);
}

TEST(Memory, MovableBlocksAreLockedAndCounted) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  char* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h);
  EXPECT_TRUE(AllBytes(p, 16, 0));
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));  // was not locked
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(Memory, ReallocationKeepsContents) {
  // A movable block moves behind its handle and zero-fills what it gained.
  HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_NE(m, nullptr);
  std::memcpy(GlobalLock(m), "abcd", 4);
  GlobalUnlock(m);
  EXPECT_EQ(GlobalReAlloc(m, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), m);
  char* p = static_cast<char*>(GlobalLock(m));
  EXPECT_EQ(std::string(p, 4), "abcd");
  EXPECT_TRUE(AllBytes(p + 4, (1 << 20) - 4, 0));
  GlobalUnlock(m);
  GlobalFree(m);

  // A fixed block cannot move unless the caller allows it; when refused the
  // block stays as it was.
  HGLOBAL f = GlobalAlloc(GMEM_FIXED, 4);
  ASSERT_NE(f, nullptr);
  std::memcpy(f, "wxyz", 4);
  EXPECT_EQ(GlobalReAlloc(f, 1 << 20, GMEM_ZEROINIT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalSize(f), 4u);
  HGLOBAL moved = GlobalReAlloc(f, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(moved), 4), "wxyz");
  EXPECT_EQ(GlobalSize(moved), static_cast<SIZE_T>(1 << 20));
  GlobalFree(moved);

  // A movable block of 0 bytes has a handle but no memory until it grows.
  HGLOBAL d = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GlobalLock(d), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISCARDED));
  EXPECT_EQ(GlobalReAlloc(d, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), d);
  EXPECT_NE(GlobalLock(d), nullptr);
  GlobalUnlock(d);
  GlobalFree(d);
}

TEST(Memory, BadHandles) {
  HGLOBAL h = GlobalAlloc(GPTR, 8);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GlobalFree(h), nullptr);
  char local[8];
  HGLOBAL foreign = local;
  HGLOBAL stale = h;
  for (HGLOBAL bad : {stale, foreign}) {
    SetLastError(0);
    EXPECT_EQ(GlobalFree(bad), bad);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalReAlloc(bad, 16, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalHandle(bad), nullptr);
  }
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  // Sizes no caller needs fail cleanly rather than reaching the C heap.
  EXPECT_EQ(GlobalAlloc(GPTR, ~SIZE_T(0)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

TEST(Memory, InjectionFailsTheChosenRequests) {
  InjectionOff off;
  struct Row {
    const char* name;
    int skip;
    int count;
    bool after;  // FailAllocationAfter(skip) instead of FailAllocations
    const char* pattern;  // one letter per request: o succeeds, x fails
  } rows[] = {
      {"next request", 0, 0, true, "xooo"},
      {"third request only", 2, 0, true, "ooxo"},
      {"two after one", 1, 2, false, "oxxo"},
      {"disabled", -1, 0, true, "oooo"},
      {"count zero disables", 0, 0, false, "oooo"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.after) {
      standin::FailAllocationAfter(row.skip);
    } else {
      standin::FailAllocations(row.skip, row.count);
    }
    uint64_t before = standin::AllocationCount();
    std::string seen;
    for (size_t i = 0; row.pattern[i] != 0; ++i) {
      // Alternate the families: every one of them is a request.
      HANDLE h = (i % 2 == 0) ? GlobalAlloc(GPTR, 4) : LocalAlloc(LHND, 4);
      seen += h != nullptr ? 'o' : 'x';
      if (h == nullptr) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
      } else {
        GlobalFree(h);
      }
    }
    EXPECT_EQ(seen, row.pattern);
    EXPECT_EQ(standin::AllocationCount() - before, std::strlen(row.pattern));
    standin::FailAllocationAfter(-1);
  }
}

// A caller in the library's style: a list record and its items, all
// zero-filled from the global heap; on any failure everything allocated
// so far is given back and 0 is answered.
struct ItemList {
  HGLOBAL items[3];
};

int BuildList(ItemList** out) {
  *out = nullptr;
  auto* list = static_cast<ItemList*>(GlobalAlloc(GPTR, sizeof(ItemList)));
  if (list == nullptr) return 0;
  for (HGLOBAL& item : list->items) {
    item = GlobalAlloc(GPTR, 32);
    if (item == nullptr) {
      for (HGLOBAL done : list->items) GlobalFree(done);
      GlobalFree(list);
      return 0;
    }
  }
  *out = list;
  return 1;
}

void FreeList(ItemList* list) {
  for (HGLOBAL item : list->items) GlobalFree(item);
  GlobalFree(list);
}

TEST(Memory, EachFailedAllocationTakesTheFailurePath) {
  InjectionOff off;
  size_t live = standin::LiveAllocations();
  uint64_t before = standin::AllocationCount();
  ItemList* list = nullptr;
  ASSERT_EQ(BuildList(&list), 1);
  FreeList(list);
  int requests = static_cast<int>(standin::AllocationCount() - before);
  ASSERT_EQ(requests, 4);
  for (int n = 0; n < requests; ++n) {
    SCOPED_TRACE(n);
    standin::FailAllocationAfter(n);
    EXPECT_EQ(BuildList(&list), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(standin::LiveAllocations(), live);
  }
  // Only the chosen request failed: the next build succeeds again.
  ASSERT_EQ(BuildList(&list), 1);
  FreeList(list);
  EXPECT_EQ(standin::LiveAllocations(), live);
}

TEST(Memory, VirtualBlocksBelowTwoGigabytes) {
  InjectionOff off;
  size_t live = standin::LiveAllocations();
  MEM_ADDRESS_REQUIREMENTS below = {nullptr, reinterpret_cast<PVOID>(uintptr_t{0x7FFFFFFF}), 0};
  MEM_EXTENDED_PARAMETER param = {};
  param.Type = MemExtendedParameterAddressRequirements;
  param.Pointer = &below;
  void* block = VirtualAlloc2(nullptr, nullptr, 5000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE, &param, 1);
  ASSERT_NE(block, nullptr);
  EXPECT_LE(reinterpret_cast<uintptr_t>(block) + 4999, uintptr_t{0x7FFFFFFF});
  EXPECT_TRUE(AllBytes(block, 5000, 0));
  std::memset(block, 0x5A, 5000);
  EXPECT_EQ(standin::LiveAllocations(), live + 1);
  // Only the base address of a live block is released, and only once.
  EXPECT_FALSE(VirtualFree(static_cast<char*>(block) + 16, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  int local = 0;
  EXPECT_FALSE(VirtualFree(&local, 0, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(block, 0, MEM_RELEASE));
  EXPECT_EQ(standin::LiveAllocations(), live);

  struct Bad {
    const char* name;
    PVOID base;
    SIZE_T size;
    ULONG type;
    ULONG protect;
  };
  for (const Bad& c : {Bad{"base address", reinterpret_cast<PVOID>(uintptr_t{0x10000000}), 4096,
                           MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE},
                       Bad{"size 0", nullptr, 0, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE},
                       Bad{"reserve only", nullptr, 4096, MEM_RESERVE, PAGE_READWRITE},
                       Bad{"read only", nullptr, 4096, MEM_RESERVE | MEM_COMMIT, 0x02u}}) {
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc2(nullptr, c.base, c.size, c.type, c.protect, &param, 1), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
  }
  EXPECT_EQ(VirtualAlloc2(nullptr, nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE, nullptr, 1), nullptr);

  standin::FailAllocationAfter(0);
  EXPECT_EQ(VirtualAlloc2(nullptr, nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE, &param, 1), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(standin::LiveAllocations(), live);
}

}  // namespace

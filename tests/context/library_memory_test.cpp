// Tests of the library's memory and its arenas.
// - Without a current arena AllocFromArena is AllocZero.
// - An arena's blocks are cut from chunks: zero-filled, 16-aligned, apart
//   from each other, ignored by FreeMem while the arena is current, and
//   all given back by FreeArena (no block of the heap left).
// - A chunk that cannot be had gives null and the arena stays usable; a
//   nested scope gives the outer arena back when it ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "context/library_memory.h"
#include "standin/core.h"

namespace {

bool AllZero(const void* block, size_t size) {
  const auto* p = static_cast<const uint8_t*>(block);
  for (size_t i = 0; i < size; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

TEST(LibraryMemory, WithoutAnArenaBlocksAreHeapBlocks) {
  size_t live = standin::LiveAllocations();
  void* block = AllocFromArena(40);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(standin::LiveAllocations(), live + 1);
  EXPECT_TRUE(AllZero(block, 40));
  FreeMem(block);
  EXPECT_EQ(standin::LiveAllocations(), live);
  EXPECT_EQ(AllocFromArena(0), nullptr);
}

TEST(LibraryMemory, ArenaBlocks) {
  size_t live = standin::LiveAllocations();
  MemArena arena = {};
  {
    ArenaScope scope(&arena);
    std::vector<uint8_t*> cut;
    for (size_t size : {1, 24, 48, 3000, 70000, 16, 5}) {
      auto* block = static_cast<uint8_t*>(AllocFromArena(size));
      ASSERT_NE(block, nullptr) << size;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
      EXPECT_TRUE(AllZero(block, size)) << size;
      std::memset(block, 0xAB, size);
      cut.push_back(block);
    }
    // Seven blocks, a large one among them, took at most three chunks.
    EXPECT_LE(standin::LiveAllocations(), live + 3);
    EXPECT_EQ(cut[5][0], 0xAB);
    EXPECT_EQ(cut[6][0], 0xAB);
    size_t before = standin::LiveAllocations();
    for (uint8_t* block : cut) FreeMem(block);
    EXPECT_EQ(standin::LiveAllocations(), before);
    FreeArena(&arena);
  }
  EXPECT_EQ(standin::LiveAllocations(), live);
  EXPECT_EQ(arena.chunks, nullptr);
}

TEST(LibraryMemory, ArenaChunkFailureAndNesting) {
  size_t live = standin::LiveAllocations();
  MemArena outer = {};
  MemArena inner = {};
  {
    ArenaScope scope(&outer);
    standin::FailAllocations(0, 1);
    EXPECT_EQ(AllocFromArena(32), nullptr);
    standin::FailAllocations(-1, 0);
    void* block = AllocFromArena(32);
    ASSERT_NE(block, nullptr);
    {
      ArenaScope nested(&inner);
      void* own = AllocFromArena(32);
      ASSERT_NE(own, nullptr);
      // The inner arena is current: its block is left to it. The outer
      // arena's block would go to the heap's free here, so it is not freed.
      FreeMem(own);
      EXPECT_FALSE(outer.chunks == inner.chunks);
    }
    FreeMem(block);  // the outer arena is current again: ignored
    FreeArena(&inner);
    FreeArena(&outer);
  }
  EXPECT_EQ(standin::LiveAllocations(), live);
  EXPECT_EQ(inner.chunks, nullptr);
  EXPECT_EQ(outer.chunks, nullptr);
}

}  // namespace

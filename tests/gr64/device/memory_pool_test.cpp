// The PDEV's memory pool: every block is one global-heap allocation of the
// size asked plus its link, a block given back early leaves the others
// usable, a pointer the pool does not hold is ignored, a failed allocation
// leaves the pool as it was, and destroying the pool frees everything.
#include "gr64/device/memory_pool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "standin/core.h"

namespace {

TEST(MemoryPool, DestroyFreesEveryBlockAndTheHead) {
  size_t baseline = standin::LiveAllocations();
  MemoryPool* pool = CreateMemoryPool();
  ASSERT_NE(pool, nullptr);
  for (size_t size : {0u, 1u, 100u, 10240u}) ASSERT_NE(PoolAlloc(pool, size), nullptr);
  EXPECT_EQ(standin::LiveAllocations(), baseline + 5);
  DestroyMemoryPool(pool);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

TEST(MemoryPool, FreeUnlinksOneBlockAndIgnoresForeignPointers) {
  size_t baseline = standin::LiveAllocations();
  MemoryPool* pool = CreateMemoryPool();
  ASSERT_NE(pool, nullptr);
  auto* oldest = static_cast<char*>(PoolAlloc(pool, 16));
  auto* middle = static_cast<char*>(PoolAlloc(pool, 16));
  auto* newest = static_cast<char*>(PoolAlloc(pool, 16));
  ASSERT_TRUE(oldest && middle && newest);
  std::memset(oldest, 'o', 16);
  std::memset(newest, 'n', 16);
  PoolFree(pool, middle);
  EXPECT_EQ(standin::LiveAllocations(), baseline + 3);
  char stranger[16];
  PoolFree(pool, stranger);
  PoolFree(pool, middle);  // already given back
  PoolFree(pool, oldest + 1);
  PoolFree(pool, nullptr);
  EXPECT_EQ(standin::LiveAllocations(), baseline + 3);
  EXPECT_EQ(oldest[15], 'o');
  EXPECT_EQ(newest[0], 'n');
  PoolFree(pool, newest);
  PoolFree(pool, oldest);
  EXPECT_EQ(standin::LiveAllocations(), baseline + 1);
  DestroyMemoryPool(pool);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

TEST(MemoryPool, FailedAllocationsLeaveThePoolAsItWas) {
  size_t baseline = standin::LiveAllocations();
  standin::FailAllocationAfter(0);
  EXPECT_EQ(CreateMemoryPool(), nullptr);
  standin::FailAllocationAfter(-1);
  MemoryPool* pool = CreateMemoryPool();
  ASSERT_NE(pool, nullptr);
  void* kept = PoolAlloc(pool, 8);
  standin::FailAllocationAfter(0);
  EXPECT_EQ(PoolAlloc(pool, 8), nullptr);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(PoolAlloc(pool, SIZE_MAX), nullptr);
  EXPECT_EQ(PoolAlloc(nullptr, 8), nullptr);
  PoolFree(pool, kept);
  DestroyMemoryPool(pool);
  DestroyMemoryPool(nullptr);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

}  // namespace

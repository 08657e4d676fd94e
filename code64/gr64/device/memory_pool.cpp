// The PDEV's memory pool over GlobalAlloc.
#include "gr64/device/memory_pool.h"

#include <cstdint>

#include "win/kernel.h"

// A block: the link to the next older block, then the caller's bytes.
struct PoolBlock {
  // The pool's newest block heads the list, and each block links to the one allocated before it.
  PoolBlock* next;
};
// The 8-byte header puts the caller's data 8 bytes into each GlobalAlloc block.
static_assert(sizeof(PoolBlock) == 8);

namespace {

// The address just past the header.
void* DataOf(PoolBlock* block) { return block + 1; }

}  // namespace

MemoryPool* CreateMemoryPool() {
  auto* pool = static_cast<MemoryPool*>(GlobalAlloc(GMEM_FIXED, sizeof(MemoryPool)));
  if (pool == nullptr) return nullptr;
  pool->newest = nullptr;
  return pool;
}

// Blocks never given to PoolFree are released here along with the pool.
void DestroyMemoryPool(MemoryPool* pool) {
  if (pool == nullptr) return;
  PoolBlock* block = pool->newest;
  while (block != nullptr) {
    PoolBlock* next = block->next;
    GlobalFree(block);
    block = next;
  }
  GlobalFree(pool);
}

void* PoolAlloc(MemoryPool* pool, size_t size) {
  // Refuses a size whose header addition would wrap around.
  if (pool == nullptr || size > SIZE_MAX - sizeof(PoolBlock)) return nullptr;
  auto* block = static_cast<PoolBlock*>(GlobalAlloc(GMEM_FIXED, size + sizeof(PoolBlock)));
  if (block == nullptr) return nullptr;
  // New blocks go to the front, so this is constant time.
  block->next = pool->newest;
  pool->newest = block;
  return DataOf(block);
}

void PoolFree(MemoryPool* pool, void* data) {
  if (pool == nullptr || data == nullptr) return;
  // Walking the links rather than the blocks lets the head and an inner block be unlinked the same
  // way; a pointer not from this pool is left alone.
  PoolBlock** link = &pool->newest;
  while (*link != nullptr) {
    PoolBlock* block = *link;
    if (DataOf(block) == data) {
      *link = block->next;
      GlobalFree(block);
      return;
    }
    link = &block->next;
  }
}

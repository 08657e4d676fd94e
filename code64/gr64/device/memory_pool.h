// The PDEV's memory pool: a singly linked list of global-heap blocks, each
// headed by an 8-byte link to the next older block. The PDEV itself and
// everything it allocates come from its pool, so destroying the pool is
// the one call that frees them all. Blocks are not zero-filled.
#pragma once

#include <cstddef>

struct PoolBlock;

// The pool head: one 8-byte cell that holds the newest block.
struct MemoryPool {
  PoolBlock* newest;
};
static_assert(sizeof(MemoryPool) == 8);

// A new empty pool, or null when memory runs out. Freed with
// DestroyMemoryPool.
MemoryPool* CreateMemoryPool();
// Frees every block of the pool, then the head; null is ignored.
void DestroyMemoryPool(MemoryPool* pool);
// `size` bytes (not zero-filled) owned by the pool, or null when memory
// runs out or there is no pool.
void* PoolAlloc(MemoryPool* pool, size_t size);
// Gives one block back before the pool goes; a pointer that no block of
// the pool begins with (null included) is ignored.
void PoolFree(MemoryPool* pool, void* data);

// The library's allocator: blocks of the global heap, zero-filled unless
// the caller fills them whole itself, given back with FreeMem; and arenas for work that makes many
// small blocks and drops them all at once.
#pragma once

#include <cstddef>

// A new zero-filled block of `size` bytes, or null (also for size 0).
// The caller frees it with FreeMem.
void* AllocZero(size_t size);
// A new block of `size` bytes whose contents are undefined, or null (also
// for size 0): for a buffer the caller fills whole at once (a file read
// into it), where zero-filling first would only double the work. Freed
// with FreeMem.
void* AllocUninit(size_t size);
// Frees a block of the library; null is ignored.
void FreeMem(void* block);

// Frees the block it holds when it goes out of scope.
class ScopedMem {
 public:
  explicit ScopedMem(void* block = nullptr) : block_(block) {}
  ~ScopedMem() { FreeMem(block_); }
  ScopedMem(const ScopedMem&) = delete;
  ScopedMem& operator=(const ScopedMem&) = delete;
  void* get() const { return block_; }
  // Hands the block over to the caller, who frees it from now on.
  void* release() {
    void* block = block_;
    block_ = nullptr;
    return block;
  }

 private:
  void* block_;
};

// An arena: zero-filled chunks of the global heap from which blocks are cut
// in order and never given back one by one; FreeArena gives back all of
// them. A zero-filled MemArena is an empty arena.
struct MemArenaChunk;
struct MemArena {
  MemArenaChunk* chunks;  // the chunk being cut first
  size_t nextSize;        // bytes of the next chunk
};

// Makes an arena this thread's current one for the life of the object:
// AllocFromArena cuts its blocks from it, and FreeMem ignores blocks of it.
// The arena that was current before comes back afterwards.
class ArenaScope {
 public:
  explicit ArenaScope(MemArena* arena);
  ~ArenaScope();
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  MemArena* previous_;
};

// A new zero-filled block of `size` bytes (aligned to 16) from this
// thread's current arena, or from the global heap (AllocZero) when there
// is none. A block that needs a new chunk fails when the chunk cannot be
// had; the others cannot fail. Null for size 0 or when memory runs out.
void* AllocFromArena(size_t size);
// Gives back every chunk of the arena and leaves it empty.
void FreeArena(MemArena* arena);

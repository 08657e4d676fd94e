// The library's allocator on the global heap, and its arenas.
#include "context/library_memory.h"

#include <cstdint>

#include "win/kernel.h"

// Zeroed global-heap block (GPTR); a size of 0 gives null rather than a zero-byte block.
void* AllocZero(size_t size) {
  if (size == 0) return nullptr;
  return GlobalAlloc(GPTR, size);
}

// Like AllocZero, but the bytes are left as GlobalAlloc gives them.
void* AllocUninit(size_t size) {
  if (size == 0) return nullptr;
  return GlobalAlloc(GMEM_FIXED, size);
}

// Header of one arena chunk; its data starts kChunkHeader bytes in, and used and capacity count
// data bytes only.
struct MemArenaChunk {
  MemArenaChunk* next;
  size_t used;
  size_t capacity;
};

namespace {

constexpr size_t kArenaAlign = 16;
// The header rounded up to 16, so every chunk's data starts 16-aligned; a 24-byte header takes 32.
constexpr size_t kChunkHeader = (sizeof(MemArenaChunk) + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
constexpr size_t kFirstChunk = 64 * 1024;
constexpr size_t kLargestChunk = 4 * 1024 * 1024;

// The arena that ArenaScope made current on this thread; AllocFromArena serves from it and FreeMem
// ignores its blocks.
thread_local MemArena* t_currentArena = nullptr;

uint8_t* ChunkData(MemArenaChunk* chunk) { return reinterpret_cast<uint8_t*>(chunk) + kChunkHeader; }

bool ArenaOwns(const MemArena* arena, const void* block) {
  auto p = reinterpret_cast<uintptr_t>(block);
  for (MemArenaChunk* c = arena->chunks; c != nullptr; c = c->next) {
    auto data = reinterpret_cast<uintptr_t>(ChunkData(c));
    if (p >= data && p < data + c->capacity) return true;
  }
  return false;
}

}  // namespace

void FreeMem(void* block) {
  if (block == nullptr) return;
  // A block inside the current arena's chunks is left alone: it goes only with FreeArena.
  if (t_currentArena != nullptr && ArenaOwns(t_currentArena, block)) return;
  GlobalFree(block);
}

// Scopes nest: each one's destructor restores the arena that was current before it.
ArenaScope::ArenaScope(MemArena* arena) : previous_(t_currentArena) { t_currentArena = arena; }

ArenaScope::~ArenaScope() { t_currentArena = previous_; }

void* AllocFromArena(size_t size) {
  MemArena* arena = t_currentArena;
  if (arena == nullptr) return AllocZero(size);
  if (size == 0 || size > SIZE_MAX / 2) return nullptr;
  // Every block is rounded up to 16 bytes; a request for 20 takes 32.
  size_t bytes = (size + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
  MemArenaChunk* head = arena->chunks;
  if (head == nullptr || head->capacity - head->used < bytes) {
    if (arena->nextSize == 0) arena->nextSize = kFirstChunk;
    // A block larger than a quarter of the next chunk gets a chunk of its
    // own behind the head, so that the head keeps its room.
    bool alone = head != nullptr && bytes > arena->nextSize / 4;
    // With nextSize 65536, a 20000-byte block (beyond 16384) gets its own 20000-byte chunk; a
    // 100-byte block that no longer fits opens a fresh 65536-byte head.
    size_t capacity = alone || bytes > arena->nextSize ? bytes : arena->nextSize;
    auto* chunk = static_cast<MemArenaChunk*>(AllocZero(kChunkHeader + capacity));
    if (chunk == nullptr) return nullptr;
    chunk->capacity = capacity;
    if (alone) {
      chunk->next = head->next;
      head->next = chunk;
      chunk->used = bytes;
      return ChunkData(chunk);
    }
    chunk->next = head;
    arena->chunks = chunk;
    // Only a head of the full next size doubles nextSize, up to 4 MiB.
    if (capacity == arena->nextSize && arena->nextSize < kLargestChunk) arena->nextSize *= 2;
    head = chunk;
  }
  void* block = ChunkData(head) + head->used;
  head->used += bytes;
  return block;
}

// The arena is zeroed before its chunks are freed, so its next use starts again at 64 KiB.
void FreeArena(MemArena* arena) {
  if (arena == nullptr) return;
  MemArenaChunk* chunk = arena->chunks;
  *arena = MemArena{};
  while (chunk != nullptr) {
    MemArenaChunk* next = chunk->next;
    // Not FreeMem: the arena may be the current one.
    GlobalFree(chunk);
    chunk = next;
  }
}

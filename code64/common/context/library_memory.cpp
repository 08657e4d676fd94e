// The library's allocator on the global heap.
#include "context/library_memory.h"

#include "win/kernel.h"

void* AllocZero(size_t size) {
  if (size == 0) return nullptr;
  return GlobalAlloc(GPTR, size);
}

void FreeMem(void* block) {
  if (block != nullptr) GlobalFree(block);
}

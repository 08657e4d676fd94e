// The library's allocator: every block is zero-filled from the global
// heap and given back with FreeMem.
#pragma once

#include <cstddef>

// A new zero-filled block of `size` bytes, or null (also for size 0).
// The caller frees it with FreeMem.
void* AllocZero(size_t size);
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

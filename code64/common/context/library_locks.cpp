// Critical sections of the context cache tables; attach and detach also
// reset and close the named mutex of library_mutex.h.
#include "context/library_locks.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "context/context_cache.h"
#include "context/library_mutex.h"
#include "win/kernel.h"

namespace {

constexpr DWORD kCacheLockSpinCount = 4000;

struct CacheLock {
  CRITICAL_SECTION section;
  std::atomic<uint32_t> state;  // 0 not created, 1 created
};

CacheLock gCacheLocks[2];
// Orders the creation and deletion of the sections, so that two threads
// never create one section twice.
std::mutex gCreation;

CacheLock* LockOf(int table) { return table == 1 || table == 2 ? &gCacheLocks[table - 1] : nullptr; }

// Creates the section unless it exists; true when it exists afterwards.
bool CreateLock(CacheLock* lock) {
  if (lock->state.load() == 1) return true;
  std::lock_guard<std::mutex> guard(gCreation);
  if (lock->state.load() == 0 && InitializeCriticalSectionAndSpinCount(&lock->section, kCacheLockSpinCount)) {
    lock->state.store(1);
  }
  return lock->state.load() == 1;
}

}  // namespace

void InitLibraryLocks() {
  ResetContextCache();
  for (CacheLock& lock : gCacheLocks) CreateLock(&lock);
  ClearGlobalMutex();
}

void TermLibraryLocks() {
  {
    std::lock_guard<std::mutex> guard(gCreation);
    for (CacheLock& lock : gCacheLocks) {
      if (lock.state.load() == 1) {
        DeleteCriticalSection(&lock.section);
        lock.state.store(0);
      }
    }
  }
  CloseGlobalMutex();
}

bool EnterCacheLock(int table) {
  CacheLock* lock = LockOf(table);
  if (lock == nullptr || !CreateLock(lock)) return false;
  EnterCriticalSection(&lock->section);
  return true;
}

void LeaveCacheLock(int table) {
  CacheLock* lock = LockOf(table);
  if (lock != nullptr && lock->state.load() == 1) LeaveCriticalSection(&lock->section);
}

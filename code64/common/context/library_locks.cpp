// Critical sections of the context cache tables; attach and detach also
// reset and close the named mutex of library_mutex.h.
#include "context/library_locks.h"

#include <cstdint>

#include "context/context_cache.h"
#include "context/library_mutex.h"
#include "win/kernel.h"

namespace {

constexpr DWORD kCacheLockSpinCount = 4000;

struct CacheLock {
  CRITICAL_SECTION section;
  uint32_t state;  // 0 not created, 1 created
};

CacheLock gCacheLocks[2];

CacheLock* LockOf(int table) { return table == 1 || table == 2 ? &gCacheLocks[table - 1] : nullptr; }

void CreateLock(CacheLock* lock) {
  lock->state = InitializeCriticalSectionAndSpinCount(&lock->section, kCacheLockSpinCount) ? 1 : 0;
}

}  // namespace

void InitLibraryLocks() {
  ResetContextCache();
  for (CacheLock& lock : gCacheLocks) CreateLock(&lock);
  ClearGlobalMutex();
}

void TermLibraryLocks() {
  for (CacheLock& lock : gCacheLocks) {
    if (lock.state == 1) {
      DeleteCriticalSection(&lock.section);
      lock.state = 0;
    }
  }
  CloseGlobalMutex();
}

void EnterCacheLock(int table) {
  CacheLock* lock = LockOf(table);
  if (lock == nullptr) return;
  if (lock->state == 0) CreateLock(lock);
  if (lock->state == 1) EnterCriticalSection(&lock->section);
}

void LeaveCacheLock(int table) {
  CacheLock* lock = LockOf(table);
  if (lock != nullptr && lock->state == 1) LeaveCriticalSection(&lock->section);
}

// The library's locks: the critical sections of the two context cache
// tables.
#pragma once

// At library attach: empties the context cache, creates both critical
// sections (spin count 4000) and forgets the named mutex's handle.
void InitLibraryLocks();
// At library detach: deletes the critical sections that exist and closes
// the named mutex's handle.
void TermLibraryLocks();
// Enters or leaves the lock of cache table 1 or 2 (created on first use
// when attach did not); other table numbers and a lock that cannot be
// created do nothing.
void EnterCacheLock(int table);
void LeaveCacheLock(int table);

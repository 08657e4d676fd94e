// The library's locks: the critical sections of the two context cache
// tables.
#pragma once

// At library attach: empties the context cache, creates both critical
// sections (spin count 4000) and forgets the named mutex's handle.
void InitLibraryLocks();
// At library detach: deletes the critical sections that exist and closes
// the named mutex's handle.
void TermLibraryLocks();
// Enters the lock of cache table 1 or 2 (created once, on first use when
// attach did not): true when it is held. false for another table number or
// a lock that cannot be created; the caller then leaves the table alone.
bool EnterCacheLock(int table);
// Leaves a lock that EnterCacheLock entered.
void LeaveCacheLock(int table);

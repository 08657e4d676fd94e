// The one cross-process lock of the library: the named mutex that
// serialises printer-data writes, stored-item loads, settings-file reads
// and saves and description loading across processes and sessions.
#pragma once

#include "win/types.h"

struct SettingsContext;

// The mutex's name, one object for every session.
constexpr char16_t kGlobalMutexName[] = u"Bovnwe\\NcngSypxrBem";

// Creates (or opens) the named mutex `name` with the library mutex's DACL
// (below). The handle, or null. The caller owns it.
HANDLE CreateSharedMutex(const WCHAR* name);
// Creates (or opens) the named mutex: full control for SYSTEM and the
// Administrators, SYNCHRONIZE and MUTEX_MODIFY_STATE for authenticated
// users; when the object exists and full control is refused, it is opened
// with those two rights. The handle, or null. The caller owns it.
HANDLE CreateGlobalMutex();
// Takes the mutex without time-out (creating it on first use in the
// process): 1 when taken, an abandoned mutex included; 0 when the
// context's mutex flag is 0 (nothing is created or waited for) or the
// mutex cannot be had. A null context always takes it. Takes nest within
// a thread.
int LockGlobalMutex(SettingsContext* context);
// Releases one take when there is a handle and the context is null or its
// mutex flag is 1.
void UnlockGlobalMutex(SettingsContext* context);
// At library attach: closes a handle a previous attach left open and
// starts without one. At detach: closes it.
void ClearGlobalMutex();
void CloseGlobalMutex();

// Holds the mutex for a scope: takes it on construction (as
// LockGlobalMutex) and releases it on destruction when it was taken.
class ScopedGlobalMutex {
 public:
  explicit ScopedGlobalMutex(SettingsContext* context);
  ~ScopedGlobalMutex();
  ScopedGlobalMutex(const ScopedGlobalMutex&) = delete;
  ScopedGlobalMutex& operator=(const ScopedGlobalMutex&) = delete;
  bool taken() const { return taken_; }
  // The context asks for the mutex and it could not be had.
  bool failed() const { return failed_; }

 private:
  SettingsContext* context_;
  bool taken_;
  bool failed_;
};

// The named mutex of the library.
//
// It is created with a DACL that gives every authenticated user only what
// serialising needs (wait and release), so no caller can take control of
// the object (rewrite its DACL or owner) and shut the other users out.
#include "context/library_mutex.h"

#include <atomic>

#include "context/context.h"
#include "win/kernel.h"
#include "win/security.h"

namespace {

constexpr DWORD kUserMutexRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;
// Room for the three access-allowed entries (SIDs of at most two
// sub-authorities) behind the ACL header.
constexpr DWORD kMutexAclBytes = 128;

std::atomic<HANDLE> gMutex{nullptr};

// The three SIDs of the mutex's DACL, freed when it goes out of scope.
class MutexSids {
 public:
  MutexSids() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    ok_ = AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system_) &&
          AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                   &admins_) &&
          AllocateAndInitializeSid(&nt, 1, SECURITY_AUTHENTICATED_USER_RID, 0, 0, 0, 0, 0, 0, 0, &users_);
  }
  ~MutexSids() {
    if (system_ != nullptr) FreeSid(system_);
    if (admins_ != nullptr) FreeSid(admins_);
    if (users_ != nullptr) FreeSid(users_);
  }
  MutexSids(const MutexSids&) = delete;
  MutexSids& operator=(const MutexSids&) = delete;

  // Fills the ACL (kMutexAclBytes) with the three entries.
  bool FillAcl(PACL acl) const {
    return ok_ && InitializeAcl(acl, kMutexAclBytes, ACL_REVISION) &&
           AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, system_) &&
           AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, admins_) &&
           AddAccessAllowedAce(acl, ACL_REVISION, kUserMutexRights, users_);
  }

 private:
  bool ok_ = false;
  PSID system_ = nullptr;
  PSID admins_ = nullptr;
  PSID users_ = nullptr;
};

bool MayTakeMutex(const SettingsContext* context) {
  return context == nullptr || (context->work != nullptr && context->work->mutexFlag != 0);
}

// The process's handle, created on first use. Two threads that create it
// at once keep the first handle stored and close the other.
HANDLE ProcessMutex() {
  HANDLE handle = gMutex.load();
  if (handle != nullptr) return handle;
  HANDLE created = CreateGlobalMutex();
  if (created == nullptr) return nullptr;
  if (gMutex.compare_exchange_strong(handle, created)) return created;
  CloseHandle(created);
  return handle;
}

}  // namespace

HANDLE CreateGlobalMutex() { return CreateSharedMutex(kGlobalMutexName); }

HANDLE CreateSharedMutex(const WCHAR* name) {
  MutexSids sids;
  alignas(8) BYTE aclBytes[kMutexAclBytes] = {};
  PACL acl = reinterpret_cast<PACL>(aclBytes);
  SECURITY_DESCRIPTOR descriptor = {};
  if (!sids.FillAcl(acl) || !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes = {};
  attributes.nLength = sizeof(attributes);
  attributes.lpSecurityDescriptor = &descriptor;
  attributes.bInheritHandle = FALSE;
  HANDLE handle = CreateMutexW(&attributes, FALSE, name);
  if (handle == nullptr && GetLastError() == ERROR_ACCESS_DENIED) {
    // The object exists and this caller may not control it: wait and
    // release are all it needs.
    handle = OpenMutexW(kUserMutexRights, FALSE, name);
  }
  return handle;
}

int LockGlobalMutex(SettingsContext* context) {
  if (!MayTakeMutex(context)) return 0;
  HANDLE handle = ProcessMutex();
  if (handle == nullptr) return 0;
  // A holder that ended without releasing leaves the mutex abandoned; the
  // waiter owns it then like any other.
  DWORD result = WaitForSingleObject(handle, INFINITE);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED ? 1 : 0;
}

void UnlockGlobalMutex(SettingsContext* context) {
  HANDLE handle = gMutex.load();
  if (handle == nullptr || !MayTakeMutex(context)) return;
  ReleaseMutex(handle);
}

void ClearGlobalMutex() { CloseGlobalMutex(); }

void CloseGlobalMutex() {
  HANDLE handle = gMutex.exchange(nullptr);
  if (handle != nullptr) CloseHandle(handle);
}

ScopedGlobalMutex::ScopedGlobalMutex(SettingsContext* context)
    : context_(context), taken_(LockGlobalMutex(context) == 1), failed_(!taken_ && MayTakeMutex(context)) {}

ScopedGlobalMutex::~ScopedGlobalMutex() {
  if (taken_) UnlockGlobalMutex(context_);
}

// Identities, token handles and the per-thread impersonation slot.
//
// The process runs as the world's current user (profile "user"), who holds
// the Administrators group when the profile's "is_admin" is true. Each
// thread has a base identity and an impersonation slot. The base is the
// process identity, except between RevertToPrinterSelf and
// ImpersonatePrinterClient, where the thread runs as the spooler itself
// (user "SYSTEM", an administrator), as a driver thread inside the real
// spooler process would. ImpersonateSelf fills the slot with a copy of the
// base; RevertToSelf empties it. Tokens snapshot the identity they were
// opened on.
#include "identity.h"

#include <mutex>

#include "standin/security.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/security.h"
#include "win/spool.h"
#include "world.h"

namespace standin {
namespace {

// Identifier authorities that BuildSid writes into the SID's six-byte authority field: 1 for the
// Everyone group, 5 for the NT-authority SIDs below.
const uint64_t kWorldAuthority = 1;
const uint64_t kNtAuthority = 5;

// Impersonation state of one thread; level holds a SECURITY_IMPERSONATION_LEVEL value, and
// assigning a default ThreadSlot empties both fields at once.
struct ThreadSlot {
  std::shared_ptr<const Identity> identity;  // null: not impersonating
  int level = 0;
};
thread_local ThreadSlot t_slot;
// Only RevertToPrinterSelf and ImpersonatePrinterClient change this, so a thread that never
// reverts follows every change of the profile's user.
thread_local std::shared_ptr<const Identity> t_base;  // null: the process's

// Guards g_process; the cached identity is handed out again while the profile's user and admin
// flag stay the same, and rebuilt when either changes.
std::mutex g_mutex;
std::shared_ptr<const Identity> g_process;  // last identity built

// 32-bit FNV-1a over the upper-cased name, salted, for the per-user SID.
uint32_t NameHash(const std::u16string& name, uint32_t salt) {
  // Each character is folded before hashing, low byte then high byte, so names that differ only in
  // case give the same SID; the three salts give three different sub-authorities from one name.
  uint32_t h = 2166136261u ^ salt;
  for (char16_t c : name) {
    char16_t u = FoldUpper(c);
    h = (h ^ (u & 0xFF)) * 16777619u;
    h = (h ^ (u >> 8)) * 16777619u;
  }
  return h;
}

// S-1-5-21-a-b-c-1001: a machine-local account SID that depends only on
// the user name, so that every process of the world agrees on it.
std::vector<uint8_t> UserSid(const std::u16string& user) {
  // Five sub-authorities, so the SID is 8 + 4 * 5 = 28 bytes.
  return BuildSid(kNtAuthority, {SECURITY_NT_NON_UNIQUE, NameHash(user, 1), NameHash(user, 2),
                                 NameHash(user, 3), 1001});
}

// The result is const and shared, so every token opened on it sees the same snapshot even after
// the profile changes and a new identity replaces g_process.
std::shared_ptr<const Identity> MakeUserIdentity(const std::u16string& user, bool administrator) {
  auto id = std::make_shared<Identity>();
  id->user = user;
  id->administrator = administrator;
  id->userSid = UserSid(user);
  id->groupSids.push_back(BuildSid(kWorldAuthority, {SECURITY_WORLD_RID}));
  id->groupSids.push_back(BuildSid(kNtAuthority, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}));
  id->groupSids.push_back(BuildSid(kNtAuthority, {SECURITY_INTERACTIVE_RID}));
  id->groupSids.push_back(BuildSid(kNtAuthority, {SECURITY_AUTHENTICATED_USER_RID}));
  if (administrator) {
    id->groupSids.push_back(BuildSid(kNtAuthority, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
  }
  return id;
}

std::shared_ptr<const Identity> SpoolerIdentity() {
  // Built once by the static initializer, so every call returns the same object.
  static const std::shared_ptr<const Identity> spooler = [] {
    auto id = std::make_shared<Identity>();
    id->user = u"SYSTEM";
    id->administrator = true;
    id->userSid = BuildSid(kNtAuthority, {SECURITY_LOCAL_SYSTEM_RID});
    id->groupSids.push_back(BuildSid(kNtAuthority, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
    id->groupSids.push_back(BuildSid(kWorldAuthority, {SECURITY_WORLD_RID}));
    id->groupSids.push_back(BuildSid(kNtAuthority, {SECURITY_AUTHENTICATED_USER_RID}));
    return std::shared_ptr<const Identity>(id);
  }();
  return spooler;
}

// Token rights a generic or maximum request stands for.
uint32_t MapTokenAccess(uint32_t access) {
  // The generic bits and MAXIMUM_ALLOWED are dropped and replaced by the token rights they stand
  // for; any specific rights asked for are kept. For example, GENERIC_READ | TOKEN_QUERY yields
  // TOKEN_READ | TOKEN_QUERY.
  uint32_t mapped = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
  if (access & GENERIC_READ) mapped |= TOKEN_READ;
  if (access & GENERIC_WRITE) mapped |= STANDARD_RIGHTS_WRITE | TOKEN_ADJUST_PRIVILEGES | TOKEN_ADJUST_GROUPS |
                                       TOKEN_ADJUST_DEFAULT;
  if (access & GENERIC_EXECUTE) mapped |= STANDARD_RIGHTS_EXECUTE;
  if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) mapped |= TOKEN_ALL_ACCESS;
  return mapped;
}

HANDLE InsertToken(std::shared_ptr<TokenObject> token) {
  HANDLE h = InsertHandle(std::move(token));
  // Sets the error here so the API functions can just return FALSE on a null handle.
  if (h == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

}  // namespace

std::vector<uint8_t> BuildSid(uint64_t authority, const std::vector<uint32_t>& subAuthorities) {
  // Revision, sub-authority count, authority, then the sub-authorities. For example, authority 5
  // with {21, 1001} gives 16 bytes: 01 02 00 00 00 00 00 05 15 00 00 00 E9 03 00 00.
  std::vector<uint8_t> sid(8 + 4 * subAuthorities.size());
  sid[0] = SID_REVISION;
  sid[1] = static_cast<uint8_t>(subAuthorities.size());
  // The authority is stored big-endian in six bytes, so bits above 48 are dropped; the
  // sub-authorities that follow are little-endian.
  for (int i = 0; i < 6; ++i) sid[2 + i] = static_cast<uint8_t>(authority >> (8 * (5 - i)));
  for (size_t i = 0; i < subAuthorities.size(); ++i) {
    for (int b = 0; b < 4; ++b) sid[8 + 4 * i + b] = static_cast<uint8_t>(subAuthorities[i] >> (8 * b));
  }
  return sid;
}

std::shared_ptr<const Identity> ProcessIdentity() {
  // The profile is read outside the lock; only the comparison and the replacement of the cache
  // need it.
  std::u16string user = ProfileUser();
  bool administrator = ProfileBool("is_admin", false);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_process || g_process->user != user || g_process->administrator != administrator) {
    g_process = MakeUserIdentity(user, administrator);
  }
  return g_process;
}

std::shared_ptr<const Identity> ThreadBaseIdentity() { return t_base ? t_base : ProcessIdentity(); }

std::shared_ptr<const Identity> EffectiveIdentity() {
  if (t_slot.identity) return t_slot.identity;
  return ThreadBaseIdentity();
}

// The length must match exactly, so a SID that is a prefix of another never matches it.
bool IdentityHasSid(const Identity& identity, const uint8_t* sid, size_t length) {
  auto same = [&](const std::vector<uint8_t>& s) {
    return s.size() == length && std::equal(s.begin(), s.end(), sid);
  };
  if (same(identity.userSid)) return true;
  for (const auto& g : identity.groupSids) {
    if (same(g)) return true;
  }
  return false;
}

bool ThreadIsAdministrator() { return EffectiveIdentity()->administrator; }

std::u16string ThreadUserName() { return EffectiveIdentity()->user; }

// Only the profile is written; ProcessIdentity picks the change up on its next call, while tokens
// already opened keep the identity they snapshotted.
void SetCurrentUser(const std::string& name, bool isAdmin) {
  ProfileSet("user", name);
  ProfileSet("is_admin", isAdmin ? "1" : "0");
}

bool ThreadImpersonates() { return t_slot.identity != nullptr; }

}  // namespace standin

using standin::t_base;
using standin::t_slot;

namespace {

std::shared_ptr<standin::TokenObject> NewToken(std::shared_ptr<const standin::Identity> identity,
                                               bool impersonation, int level, DWORD access) {
  auto token = std::make_shared<standin::TokenObject>();
  token->identity = std::move(identity);
  token->impersonation = impersonation;
  token->level = level;
  token->access = standin::MapTokenAccess(access);
  return token;
}

}  // namespace

WINBASEAPI BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  if (TokenHandle == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A process the stand-in started runs as the same world user.
  if (ProcessHandle != GetCurrentProcess() &&
      !standin::LookupHandleAs<standin::KernelObject>(ProcessHandle, standin::ObjectKind::Process)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::shared_ptr<const standin::Identity> identity =
      ProcessHandle == GetCurrentProcess() ? standin::ThreadBaseIdentity() : standin::ProcessIdentity();
  HANDLE h = standin::InsertToken(NewToken(identity, false, 0, DesiredAccess));
  if (h == nullptr) return FALSE;
  *TokenHandle = h;
  return TRUE;
}

// The OpenAsSelf flag is ignored, and only the current-thread pseudo-handle is accepted.
WINBASEAPI BOOL WINAPI OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL, PHANDLE TokenHandle) {
  if (TokenHandle == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (ThreadHandle != GetCurrentThread()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A thread that does not impersonate has no thread token, which is reported with ERROR_NO_TOKEN.
  if (!t_slot.identity) {
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
  }
  HANDLE h = standin::InsertToken(NewToken(t_slot.identity, true, t_slot.level, DesiredAccess));
  if (h == nullptr) return FALSE;
  *TokenHandle = h;
  return TRUE;
}

// Copies the thread's base, so between RevertToPrinterSelf and ImpersonatePrinterClient the copy
// is SYSTEM.
WINBASEAPI BOOL WINAPI ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL ImpersonationLevel) {
  if (ImpersonationLevel < SecurityAnonymous || ImpersonationLevel > SecurityDelegation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_slot.identity = standin::ThreadBaseIdentity();
  t_slot.level = ImpersonationLevel;
  return TRUE;
}

WINBASEAPI BOOL WINAPI RevertToSelf() {
  // The base is left alone, so a thread that has reverted to the spooler stays the spooler.
  t_slot = standin::ThreadSlot();
  return TRUE;
}

WINBASEAPI HANDLE WINAPI RevertToPrinterSelf() {
  // The returned token records the whole client state: the identity the thread acted as, its level
  // (SecurityImpersonation when it was not impersonating), whether it impersonated, and its base.
  bool impersonating = t_slot.identity != nullptr;
  auto client = NewToken(standin::EffectiveIdentity(), true, impersonating ? t_slot.level : SecurityImpersonation,
                         TOKEN_ALL_ACCESS);
  client->printerClient = true;
  client->clientImpersonated = impersonating;
  client->clientBase = t_base;
  HANDLE h = standin::InsertToken(client);
  // The thread keeps its state when the handle cannot be made.
  if (h == nullptr) return nullptr;
  t_base = standin::SpoolerIdentity();
  t_slot = standin::ThreadSlot();
  return h;
}

WINBASEAPI BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) {
  auto token = standin::LookupHandleAs<standin::TokenObject>(hToken, standin::ObjectKind::Token);
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A token from RevertToPrinterSelf restores the saved base and, only if the client was
  // impersonating then, the saved slot.
  if (token->printerClient) {
    t_base = token->clientBase;
    t_slot = standin::ThreadSlot();
    if (token->clientImpersonated) t_slot = {token->identity, token->level};
  } else {
    // Any other token is impersonated directly; a primary token gets the SecurityImpersonation
    // level.
    t_slot = {token->identity, token->impersonation ? token->level : SecurityImpersonation};
  }
  // The handle is removed in both branches, so it cannot be used again after this call.
  standin::RemoveHandle(hToken);
  return TRUE;
}

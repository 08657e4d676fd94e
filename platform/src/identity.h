// Who the calling thread is: the process token of the world's current
// user, or the token the thread impersonates (the spooler's own identity
// after RevertToPrinterSelf). Used by the registry and the spooler to
// decide access.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "handles.h"

namespace standin {

// True when the thread's effective token holds the Administrators group.
bool ThreadIsAdministrator();
// User name of the thread's effective token.
std::u16string ThreadUserName();

// A user and the groups a token carries. SIDs are kept in their binary
// form (8 + 4n bytes).
struct Identity {
  std::u16string user;
  bool administrator = false;
  std::vector<uint8_t> userSid;
  std::vector<std::vector<uint8_t>> groupSids;
};

// A token handle's object: the identity, whether it is an impersonation
// token (and its level) and the access the handle was opened with.
struct TokenObject : KernelObject {
  ObjectKind Kind() const override { return ObjectKind::Token; }
  std::shared_ptr<const Identity> identity;
  bool impersonation = false;
  int level = 0;
  uint32_t access = 0;
  // Set on the token RevertToPrinterSelf returns: the thread state that
  // ImpersonatePrinterClient puts back (its identity is the client's).
  bool printerClient = false;
  bool clientImpersonated = false;
  std::shared_ptr<const Identity> clientBase;  // null: the process identity
};

// Binary SID of an authority (its low 48 bits) and sub-authorities.
std::vector<uint8_t> BuildSid(uint64_t authority, const std::vector<uint32_t>& subAuthorities);
// Identity of the world's current user ("user", "is_admin" in the profile).
std::shared_ptr<const Identity> ProcessIdentity();
// Identity the thread runs as when it does not impersonate: the process
// identity, or the spooler's while it has reverted to the spooler.
std::shared_ptr<const Identity> ThreadBaseIdentity();
// Identity the thread acts as: its impersonation token, else its base.
std::shared_ptr<const Identity> EffectiveIdentity();
// True when the identity holds the SID (user or group), compared bytewise.
bool IdentityHasSid(const Identity& identity, const uint8_t* sid, size_t length);

}  // namespace standin

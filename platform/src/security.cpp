// SIDs, ACLs, security descriptors and the access check.
//
// Every record lives in caller memory in its Windows layout and is read
// and written here through the byte helpers below:
//   SID         revision(1) count(1) authority(6, big-endian) sub[count](4 each)
//   ACL         revision(1) 0(1) size(2) aceCount(2) 0(2), then the entries
//   ACE         type(1) flags(1) size(2) mask(4) SID   (allowed and denied)
//   descriptor  revision(1) 0(1) control(2) pad(4) owner(8) group(8) sacl(8)
//               dacl(8); the self-relative form holds 32-bit offsets at 4,
//               8, 12 and 16 instead.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "identity.h"
#include "object_security.h"
#include "standin/security.h"
#include "win/kernel.h"
#include "win/security.h"

namespace {

// Fixed ACL header: revision, a zero byte, the size, the entry count and two zero bytes. The first
// entry starts at offset 8.
const size_t kAclHeader = 8;
const size_t kAceFixed = 8;  // ACE header and mask, before the SID
// The revision, count and six authority bytes come before the sub-authorities, so a SID with two
// sub-authorities takes 8 + 2*4 = 16 bytes.
const size_t kSidFixed = 8;
// Absolute form: eight header bytes and four 8-byte pointers, 8 + 4*8 = 40.
// InitializeSecurityDescriptor clears exactly this many bytes.
const size_t kDescriptorSize = 40;
// Offsets in the absolute form. The SACL pointer at 24 is never read or written here.
const size_t kSdControl = 2, kSdOwner = 8, kSdGroup = 16, kSdDacl = 32;
// Offsets of the 32-bit fields in the self-relative form. The SACL offset at 12 is not read.
const size_t kRelOwner = 4, kRelGroup = 8, kRelDacl = 16;
// These are the bits MapGeneric replaces with object-specific rights. AccessCheck refuses a
// request that still holds any of them.
const DWORD kGenericBits = GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL;

// AccessCheck calls made in this process (test control).
std::atomic<uint64_t> g_accessChecks{0};

// The byte helpers copy with memcpy, so records in caller memory need no alignment. Values come
// out in the host's byte order.
uint16_t Get16(const void* p, size_t off) {
  uint16_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + off, 2);
  return v;
}
uint32_t Get32(const void* p, size_t off) {
  uint32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + off, 4);
  return v;
}
// Reads a pointer-sized field, used for the owner, group and DACL pointers of an absolute
// descriptor.
void* GetPtr(const void* p, size_t off) {
  void* v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + off, sizeof v);
  return v;
}
// PutPtr stores the pointer value itself, not the bytes it points to.
void Put16(void* p, size_t off, uint16_t v) { std::memcpy(static_cast<uint8_t*>(p) + off, &v, 2); }
void Put32(void* p, size_t off, uint32_t v) { std::memcpy(static_cast<uint8_t*>(p) + off, &v, 4); }
void PutPtr(void* p, size_t off, const void* v) { std::memcpy(static_cast<uint8_t*>(p) + off, &v, sizeof v); }
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }
uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

// Lets failure paths set the error and return FALSE in one statement.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Checks only the revision byte and the count byte. The caller must still pass memory holding
// SidLength readable bytes.
bool IsSidValid(const void* sid) {
  return sid != nullptr && Bytes(sid)[0] == SID_REVISION && Bytes(sid)[1] <= SID_MAX_SUB_AUTHORITIES;
}

// Derived from the count byte alone. For example, a count of 5 gives 8 + 20 = 28 bytes.
size_t SidLength(const void* sid) { return kSidFixed + 4 * static_cast<size_t>(Bytes(sid)[1]); }

// Accepts every revision from ACL_REVISION through ACL_REVISION_DS.
bool IsAclRevisionKnown(unsigned revision) { return revision >= ACL_REVISION && revision <= ACL_REVISION_DS; }

// Walks the entries of an ACL; false when one does not fit inside the
// ACL's size or an allowed/denied entry does not hold a whole SID. On
// success *used is the number of bytes the header and entries take.
bool WalkAcl(const void* acl, size_t* used) {
  // The size field bounds every entry; the count field says how many entries to walk.
  size_t size = Get16(acl, 2);
  size_t count = Get16(acl, 4);
  if (size < kAclHeader || !IsAclRevisionKnown(Bytes(acl)[0])) return false;
  size_t off = kAclHeader;
  for (size_t i = 0; i < count; ++i) {
    // The 4-byte entry header must fit before its size field can be read.
    if (off + 4 > size) return false;
    size_t aceSize = Get16(acl, off + 2);
    // A size of 4 or more is needed for the walk to advance, and a multiple of 4 keeps entries
    // aligned. For example, a 20-byte entry at offset 8 needs an ACL size of at least 28.
    if (aceSize < 4 || aceSize % 4 != 0 || off + aceSize > size) return false;
    uint8_t type = Bytes(acl)[off];
    // Entries of other types are stepped over by their size; their contents are not checked.
    if (type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_DENIED_ACE_TYPE) {
      // An allowed or denied entry must hold the header, the mask and at least the fixed part of a
      // SID: 8 + 8 = 16 bytes.
      if (aceSize < kAceFixed + kSidFixed) return false;
      const uint8_t* sid = Bytes(acl) + off + kAceFixed;
      // The SID's own count must agree with the room left. For example, 3 sub-authorities need 8 +
      // 20 = 28 bytes of entry.
      if (!IsSidValid(sid) || kAceFixed + SidLength(sid) > aceSize) return false;
    }
    // After the loop, off is the end of the last entry, which may lie below the ACL's size; AddAce
    // appends there.
    off += aceSize;
  }
  *used = off;
  return true;
}

// The parts of a descriptor in either form.
struct DescriptorParts {
  // A null owner, group or DACL means that part is absent.
  uint16_t control = 0;
  const void* owner = nullptr;
  const void* group = nullptr;
  const void* dacl = nullptr;
};

// Only the revision is checked here. The SIDs and DACL it points at are checked by
// IsDescriptorValid.
bool ReadDescriptor(const void* sd, DescriptorParts* parts) {
  if (sd == nullptr || Bytes(sd)[0] != SECURITY_DESCRIPTOR_REVISION) return false;
  parts->control = Get16(sd, kSdControl);
  // A self-relative descriptor stores offsets from its own start; an offset of 0 means absent. For
  // example, an owner offset of 20 gives sd + 20.
  if (parts->control & SE_SELF_RELATIVE) {
    auto at = [&](size_t off) -> const void* {
      uint32_t rel = Get32(sd, off);
      return rel == 0 ? nullptr : Bytes(sd) + rel;
    };
    parts->owner = at(kRelOwner);
    parts->group = at(kRelGroup);
    parts->dacl = at(kRelDacl);
  } else {
    // An absolute descriptor stores plain pointers at offsets 8, 16 and 32.
    parts->owner = GetPtr(sd, kSdOwner);
    parts->group = GetPtr(sd, kSdGroup);
    parts->dacl = GetPtr(sd, kSdDacl);
  }
  // Without the present bit the stored DACL is ignored. A null dacl therefore means either no DACL
  // or a present null DACL, and callers that must tell the two apart read control.
  if (!(parts->control & SE_DACL_PRESENT)) parts->dacl = nullptr;
  return true;
}

// Absent parts pass. Only an owner, group or DACL that is there gets checked.
bool IsDescriptorValid(const void* sd) {
  DescriptorParts parts;
  if (!ReadDescriptor(sd, &parts)) return false;
  if (parts.owner != nullptr && !IsSidValid(parts.owner)) return false;
  if (parts.group != nullptr && !IsSidValid(parts.group)) return false;
  size_t used;
  // Only the walk's success matters here; the byte count is discarded.
  if (parts.dacl != nullptr && !WalkAcl(parts.dacl, &used)) return false;
  return true;
}

// Absolute descriptor of the current revision, ready for its setters.
DWORD CheckWritableDescriptor(const void* sd) {
  // Returns an error code rather than BOOL so each setter picks how to fail. The setters write
  // pointers, which only the absolute form holds.
  if (sd == nullptr) return ERROR_INVALID_PARAMETER;
  if (Bytes(sd)[0] != SECURITY_DESCRIPTOR_REVISION) return ERROR_UNKNOWN_REVISION;
  if (Get16(sd, kSdControl) & SE_SELF_RELATIVE) return ERROR_INVALID_SECURITY_DESCR;
  return ERROR_SUCCESS;
}

// Stores the caller's pointer, not a copy, so the SID must stay alive as long as the descriptor is
// used. A null sid clears the part.
BOOL SetDescriptorSid(PSECURITY_DESCRIPTOR sd, size_t off, PSID sid, BOOL defaulted, uint16_t defaultedBit) {
  DWORD error = CheckWritableDescriptor(sd);
  if (error != ERROR_SUCCESS) return Fail(error);
  if (sid != nullptr && !IsSidValid(sid)) return Fail(ERROR_INVALID_SID);
  PutPtr(sd, off, sid);
  // The defaulted bit is cleared before it is set, so it always matches the latest call.
  uint16_t control = Get16(sd, kSdControl) & ~defaultedBit;
  if (defaulted) control |= defaultedBit;
  Put16(sd, kSdControl, control);
  return TRUE;
}

// Works on both forms. In the self-relative form the returned SID points into the descriptor
// itself. Every ReadDescriptor failure, including a null descriptor, is reported as an unknown
// revision.
BOOL GetDescriptorSid(PSECURITY_DESCRIPTOR sd, bool owner, PSID* sid, LPBOOL defaulted, uint16_t defaultedBit) {
  DescriptorParts parts;
  if (sid == nullptr || defaulted == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!ReadDescriptor(sd, &parts)) return Fail(ERROR_UNKNOWN_REVISION);
  *sid = const_cast<void*>(owner ? parts.owner : parts.group);
  *defaulted = (parts.control & defaultedBit) ? TRUE : FALSE;
  return TRUE;
}

// Appends after the last existing entry, at the byte count WalkAcl reports, and copies the SID's
// bytes into the ACL.
BOOL AddAce(PACL acl, DWORD revision, BYTE type, DWORD flags, DWORD mask, PSID sid) {
  size_t used;
  if (acl == nullptr || !WalkAcl(acl, &used)) return Fail(ERROR_INVALID_ACL);
  // The entry's revision is checked on its own, apart from the revision already in the ACL.
  if (!IsAclRevisionKnown(revision)) return Fail(ERROR_REVISION_MISMATCH);
  if (flags & ~static_cast<DWORD>(VALID_INHERIT_FLAGS)) return Fail(ERROR_INVALID_FLAGS);
  if (!IsSidValid(sid)) return Fail(ERROR_INVALID_SID);
  size_t aceSize = kAceFixed + SidLength(sid);
  // The entry must fit within the ACL's declared size. For example, size 28 with 8 bytes used and
  // a one-sub-authority SID needs 8 + 12 = 20 bytes, which fits exactly.
  if (used + aceSize > Get16(acl, 2)) return Fail(ERROR_ALLOTTED_SPACE_EXCEEDED);
  uint8_t* ace = Bytes(acl) + used;
  ace[0] = type;
  ace[1] = static_cast<uint8_t>(flags);
  Put16(ace, 2, static_cast<uint16_t>(aceSize));
  Put32(ace, 4, mask);
  std::memcpy(ace + kAceFixed, sid, SidLength(sid));
  // The count is raised only after the entry's bytes are written.
  Put16(acl, 4, static_cast<uint16_t>(Get16(acl, 4) + 1));
  // The ACL's revision is raised to the entry's revision and never lowered.
  if (Bytes(acl)[0] < revision) Bytes(acl)[0] = static_cast<uint8_t>(revision);
  return TRUE;
}

// Generic bits are removed and replaced by their mapped rights; all other bits pass through. For
// example, GENERIC_READ | DELETE becomes m.GenericRead | DELETE.
DWORD MapGeneric(DWORD mask, const GENERIC_MAPPING& m) {
  DWORD out = mask & ~kGenericBits;
  if (mask & GENERIC_READ) out |= m.GenericRead;
  if (mask & GENERIC_WRITE) out |= m.GenericWrite;
  if (mask & GENERIC_EXECUTE) out |= m.GenericExecute;
  if (mask & GENERIC_ALL) out |= m.GenericAll;
  return out;
}

// Rights the DACL allows the identity, entries in order: an allowed entry
// grants what no earlier entry denied, a denied entry denies what no
// earlier entry granted. The owner holds READ_CONTROL and WRITE_DAC.
DWORD AllowedRights(const DescriptorParts& parts, const standin::Identity& identity, const GENERIC_MAPPING& m) {
  DWORD allowed = 0, denied = 0;
  // The owner's rights enter allowed before any entry is read. A later denied entry only adds bits
  // not yet allowed, so it cannot take these away.
  if (parts.owner != nullptr && standin::IdentityHasSid(identity, Bytes(parts.owner), SidLength(parts.owner))) {
    allowed |= READ_CONTROL | WRITE_DAC;
  }
  // Entries are read without bounds checks. Both callers first pass the DACL through WalkAcl.
  size_t count = Get16(parts.dacl, 4);
  size_t off = kAclHeader;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* ace = Bytes(parts.dacl) + off;
    // The offset advances before any skip, so each continue lands on the next entry.
    off += Get16(ace, 2);
    uint8_t type = ace[0];
    // Inherit-only entries do not apply to this object, and entry types other than allowed and
    // denied are ignored.
    if ((ace[1] & INHERIT_ONLY_ACE) || (type != ACCESS_ALLOWED_ACE_TYPE && type != ACCESS_DENIED_ACE_TYPE)) continue;
    const uint8_t* sid = ace + kAceFixed;
    if (!standin::IdentityHasSid(identity, sid, SidLength(sid))) continue;
    DWORD mask = MapGeneric(Get32(ace, 4), m);
    if (type == ACCESS_ALLOWED_ACE_TYPE) {
      // Order decides the outcome. Deny WRITE then allow READ|WRITE yields READ only. Allow
      // READ|WRITE then deny WRITE keeps WRITE.
      allowed |= mask & ~denied;
    } else {
      denied |= mask & ~allowed;
    }
  }
  return allowed;
}

// The token object of a handle, checked as AccessCheck and
// CheckTokenMembership need it: an impersonation token that may be queried.
std::shared_ptr<standin::TokenObject> CheckedClientToken(HANDLE handle, DWORD* error) {
  // The checks run in order, and the first one that fails sets *error.
  auto token = standin::LookupHandleAs<standin::TokenObject>(handle, standin::ObjectKind::Token);
  if (!token) {
    *error = ERROR_INVALID_HANDLE;
  } else if (!token->impersonation) {
    *error = ERROR_NO_IMPERSONATION_TOKEN;
  } else if (token->level < SecurityIdentification) {
    *error = ERROR_BAD_IMPERSONATION_LEVEL;
  } else if (!(token->access & TOKEN_QUERY)) {
    *error = ERROR_ACCESS_DENIED;
  } else {
    return token;
  }
  return nullptr;
}

}  // namespace

// ---- SIDs.

WINBASEAPI BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority,
                                                BYTE nSubAuthorityCount, DWORD nSubAuthority0,
                                                DWORD nSubAuthority1, DWORD nSubAuthority2, DWORD nSubAuthority3,
                                                DWORD nSubAuthority4, DWORD nSubAuthority5, DWORD nSubAuthority6,
                                                DWORD nSubAuthority7, PSID* pSid) {
  // At most eight sub-authorities are accepted, one for each argument.
  if (pIdentifierAuthority == nullptr || pSid == nullptr || nSubAuthorityCount > 8) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const DWORD subs[8] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                         nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
  size_t length = kSidFixed + 4 * static_cast<size_t>(nSubAuthorityCount);
  // The zeroed block comes from calloc, so FreeSid's free releases it.
  uint8_t* sid = static_cast<uint8_t*>(std::calloc(1, length));
  if (sid == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  sid[0] = SID_REVISION;
  sid[1] = nSubAuthorityCount;
  // The six authority bytes are copied as they stand, keeping the big-endian order of the layout.
  std::memcpy(sid + 2, pIdentifierAuthority->Value, 6);
  // Only the first nSubAuthorityCount arguments are stored; the rest are ignored.
  for (size_t i = 0; i < nSubAuthorityCount; ++i) Put32(sid, kSidFixed + 4 * i, subs[i]);
  *pSid = sid;
  return TRUE;
}

// Always returns null, and free of a null pointer does nothing.
WINBASEAPI PVOID WINAPI FreeSid(PSID pSid) {
  std::free(pSid);
  return nullptr;
}

// An invalid SID yields 0 without setting the last error.
WINBASEAPI DWORD WINAPI GetLengthSid(PSID pSid) {
  return IsSidValid(pSid) ? static_cast<DWORD>(SidLength(pSid)) : 0;
}

WINBASEAPI BOOL WINAPI IsValidSid(PSID pSid) { return IsSidValid(pSid) ? TRUE : Fail(ERROR_INVALID_SID); }

WINBASEAPI BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) {
  if (!IsSidValid(pSid1) || !IsSidValid(pSid2)) return Fail(ERROR_INVALID_SID);
  // Clearing the error lets a caller tell a FALSE comparison apart from a failure.
  SetLastError(ERROR_SUCCESS);
  size_t n = SidLength(pSid1);
  // Lengths are compared first, so memcmp reads only bytes that both SIDs hold.
  return n == SidLength(pSid2) && std::memcmp(pSid1, pSid2, n) == 0 ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid) {
  if (!IsSidValid(pSourceSid)) return Fail(ERROR_INVALID_SID);
  size_t n = SidLength(pSourceSid);
  // The destination must hold the whole SID. memmove keeps overlapping buffers correct.
  if (pDestinationSid == nullptr || nDestinationSidLength < n) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memmove(pDestinationSid, pSourceSid, n);
  return TRUE;
}

WINBASEAPI DWORD* WINAPI GetSidSubAuthority(PSID pSid, DWORD nSubAuthority) {
  // The index must be below the SID's own count.
  if (!IsSidValid(pSid) || nSubAuthority >= Bytes(pSid)[1]) {
    SetLastError(ERROR_INVALID_SID);
    return nullptr;
  }
  // Returns a pointer into the SID, so the caller can rewrite that sub-authority in place.
  return reinterpret_cast<DWORD*>(Bytes(pSid) + kSidFixed + 4 * nSubAuthority);
}

WINBASEAPI UCHAR* WINAPI GetSidSubAuthorityCount(PSID pSid) {
  if (!IsSidValid(pSid)) {
    SetLastError(ERROR_INVALID_SID);
    return nullptr;
  }
  // The count byte itself, which the caller may change.
  return Bytes(pSid) + 1;
}

// ---- ACLs.

WINBASEAPI BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
  // The ACL's size field is 16 bits, so larger lengths are refused.
  if (pAcl == nullptr || nAclLength > 0xFFFF || !IsAclRevisionKnown(dwAclRevision)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // Even an empty ACL needs its 8-byte header.
  if (nAclLength < kAclHeader) return Fail(ERROR_INSUFFICIENT_BUFFER);
  // Entries are 4-byte aligned; a ragged tail could never hold one.
  DWORD size = nAclLength & ~3u;
  uint8_t* acl = Bytes(pAcl);
  acl[0] = static_cast<uint8_t>(dwAclRevision);
  acl[1] = 0;
  // For example, a length of 30 stores 28, leaving two tail bytes unused.
  Put16(acl, 2, static_cast<uint16_t>(size));
  Put16(acl, 4, 0);
  // Only the header is written; the bytes after it are left as they are.
  Put16(acl, 6, 0);
  return TRUE;
}

// Non-Ex entries carry no inherit flags.
WINBASEAPI BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
  return AddAce(pAcl, dwAceRevision, ACCESS_ALLOWED_ACE_TYPE, 0, AccessMask, pSid);
}

WINBASEAPI BOOL WINAPI AddAccessAllowedAceEx(PACL pAcl, DWORD dwAceRevision, DWORD AceFlags, DWORD AccessMask,
                                             PSID pSid) {
  return AddAce(pAcl, dwAceRevision, ACCESS_ALLOWED_ACE_TYPE, AceFlags, AccessMask, pSid);
}

WINBASEAPI BOOL WINAPI AddAccessDeniedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
  return AddAce(pAcl, dwAceRevision, ACCESS_DENIED_ACE_TYPE, 0, AccessMask, pSid);
}

// The walk proves every entry fits before the index is followed by summing entry sizes.
WINBASEAPI BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID* pAce) {
  size_t used;
  if (pAce == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (pAcl == nullptr || !WalkAcl(pAcl, &used)) return Fail(ERROR_INVALID_ACL);
  // An index past the count is a parameter error, not an ACL error.
  if (dwAceIndex >= Get16(pAcl, 4)) return Fail(ERROR_INVALID_PARAMETER);
  size_t off = kAclHeader;
  for (DWORD i = 0; i < dwAceIndex; ++i) off += Get16(pAcl, off + 2);
  *pAce = Bytes(pAcl) + off;
  return TRUE;
}

// A null ACL fails the same way as a malformed one.
WINBASEAPI BOOL WINAPI IsValidAcl(PACL pAcl) {
  size_t used;
  return pAcl != nullptr && WalkAcl(pAcl, &used) ? TRUE : Fail(ERROR_INVALID_ACL);
}

// ---- Security descriptors.

WINBASEAPI BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  // The caller's buffer must hold 40 bytes. The result is absolute, with a zero control and every
  // part absent.
  if (pSecurityDescriptor == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (dwRevision != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_UNKNOWN_REVISION);
  std::memset(pSecurityDescriptor, 0, kDescriptorSize);
  Bytes(pSecurityDescriptor)[0] = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

// When bDaclPresent is false, the flags are cleared but the old pointer stays; ReadDescriptor
// ignores it without the present bit.
WINBASEAPI BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                                 PACL pDacl, BOOL bDaclDefaulted) {
  DWORD error = CheckWritableDescriptor(pSecurityDescriptor);
  if (error != ERROR_SUCCESS) return Fail(error);
  uint16_t control = Get16(pSecurityDescriptor, kSdControl) & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
  if (bDaclPresent) {
    size_t used;
    // A present DACL may be null. AccessCheck and ObjectRights treat that as granting every right.
    if (pDacl != nullptr && !WalkAcl(pDacl, &used)) return Fail(ERROR_INVALID_ACL);
    control |= SE_DACL_PRESENT;
    if (bDaclDefaulted) control |= SE_DACL_DEFAULTED;
    PutPtr(pSecurityDescriptor, kSdDacl, pDacl);
  }
  Put16(pSecurityDescriptor, kSdControl, control);
  return TRUE;
}

// *pDacl is null both for a missing DACL and for a present null one; *lpbDaclPresent tells them
// apart.
WINBASEAPI BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, LPBOOL lpbDaclPresent,
                                                 PACL* pDacl, LPBOOL lpbDaclDefaulted) {
  DescriptorParts parts;
  if (lpbDaclPresent == nullptr || pDacl == nullptr || lpbDaclDefaulted == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!ReadDescriptor(pSecurityDescriptor, &parts)) return Fail(ERROR_UNKNOWN_REVISION);
  *lpbDaclPresent = (parts.control & SE_DACL_PRESENT) ? TRUE : FALSE;
  *pDacl = static_cast<PACL>(const_cast<void*>(parts.dacl));
  *lpbDaclDefaulted = (parts.control & SE_DACL_DEFAULTED) ? TRUE : FALSE;
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner,
                                                  BOOL bOwnerDefaulted) {
  return SetDescriptorSid(pSecurityDescriptor, kSdOwner, pOwner, bOwnerDefaulted, SE_OWNER_DEFAULTED);
}

WINBASEAPI BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pOwner,
                                                  LPBOOL lpbOwnerDefaulted) {
  return GetDescriptorSid(pSecurityDescriptor, true, pOwner, lpbOwnerDefaulted, SE_OWNER_DEFAULTED);
}

WINBASEAPI BOOL WINAPI SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pGroup,
                                                  BOOL bGroupDefaulted) {
  return SetDescriptorSid(pSecurityDescriptor, kSdGroup, pGroup, bGroupDefaulted, SE_GROUP_DEFAULTED);
}

WINBASEAPI BOOL WINAPI GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pGroup,
                                                  LPBOOL lpbGroupDefaulted) {
  return GetDescriptorSid(pSecurityDescriptor, false, pGroup, lpbGroupDefaulted, SE_GROUP_DEFAULTED);
}

// Every failure reported by IsDescriptorValid becomes ERROR_INVALID_SECURITY_DESCR.
WINBASEAPI BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  return IsDescriptorValid(pSecurityDescriptor) ? TRUE : Fail(ERROR_INVALID_SECURITY_DESCR);
}

// ---- Token queries and the access check.

WINBASEAPI BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                           LPVOID TokenInformation, DWORD TokenInformationLength,
                                           PDWORD ReturnLength) {
  // The needed size is reported through ReturnLength before the buffer check, so a call with no
  // buffer learns the size. Unsupported classes fail before ReturnLength is written.
  auto token = standin::LookupHandleAs<standin::TokenObject>(TokenHandle, standin::ObjectKind::Token);
  if (!token) return Fail(ERROR_INVALID_HANDLE);
  if (!(token->access & TOKEN_QUERY)) return Fail(ERROR_ACCESS_DENIED);
  if (ReturnLength == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const standin::Identity& id = *token->identity;
  // The pair is written with the pointer at 0, the attributes at 8 and zero at 12, which matches a
  // 16-byte SID_AND_ATTRIBUTES.
  const size_t kPair = sizeof(SID_AND_ATTRIBUTES);
  size_t needed = 0;
  switch (TokenInformationClass) {
    case TokenUser:
      // One pair, followed by the user SID's bytes.
      needed = kPair + id.userSid.size();
      break;
    case TokenGroups:
      // A count and four zero bytes, then all pairs, then the SIDs packed together. For example,
      // groups of 12 and 16 bytes need 8 + 32 + 28 = 68.
      needed = 8 + kPair * id.groupSids.size();
      for (const auto& g : id.groupSids) needed += g.size();
      break;
    case TokenType:
      needed = 4;
      break;
    case TokenImpersonationLevel:
      // The impersonation level is answered only for impersonation tokens.
      if (!token->impersonation) return Fail(ERROR_INVALID_PARAMETER);
      needed = 4;
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  *ReturnLength = static_cast<DWORD>(needed);
  if (TokenInformation == nullptr || TokenInformationLength < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  uint8_t* out = Bytes(TokenInformation);
  switch (TokenInformationClass) {
    case TokenUser:
      std::memcpy(out + kPair, id.userSid.data(), id.userSid.size());
      // The pointer refers into the caller's own buffer, so it stays valid only as long as that
      // buffer does.
      PutPtr(out, 0, out + kPair);
      Put32(out, 8, 0);
      Put32(out, 12, 0);
      break;
    case TokenGroups: {
      Put32(out, 0, static_cast<uint32_t>(id.groupSids.size()));
      Put32(out, 4, 0);
      size_t sidOff = 8 + kPair * id.groupSids.size();
      for (size_t i = 0; i < id.groupSids.size(); ++i) {
        const auto& g = id.groupSids[i];
        std::memcpy(out + sidOff, g.data(), g.size());
        PutPtr(out, 8 + kPair * i, out + sidOff);
        // Every group is reported as mandatory, enabled by default and enabled.
        Put32(out, 8 + kPair * i + 8, SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED);
        Put32(out, 8 + kPair * i + 12, 0);
        sidOff += g.size();
      }
      break;
    }
    case TokenType:
      Put32(out, 0, token->impersonation ? TokenImpersonation : TokenPrimary);
      break;
    // Only TokenImpersonationLevel reaches this branch; other classes returned earlier.
    default:
      Put32(out, 0, static_cast<uint32_t>(token->level));
      break;
  }
  return TRUE;
}

// A null handle checks the effective identity; any other handle must pass the client-token checks.
WINBASEAPI BOOL WINAPI CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember) {
  if (IsMember == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!IsSidValid(SidToCheck)) return Fail(ERROR_INVALID_SID);
  std::shared_ptr<const standin::Identity> identity;
  if (TokenHandle == nullptr) {
    identity = standin::EffectiveIdentity();
  } else {
    DWORD error = ERROR_SUCCESS;
    auto token = CheckedClientToken(TokenHandle, &error);
    if (!token) return Fail(error);
    identity = token->identity;
  }
  *IsMember = standin::IdentityHasSid(*identity, Bytes(SidToCheck), SidLength(SidToCheck)) ? TRUE : FALSE;
  return TRUE;
}

// Null arguments are ignored silently.
WINBASEAPI void WINAPI MapGenericMask(PDWORD AccessMask, PGENERIC_MAPPING GenericMapping) {
  if (AccessMask == nullptr || GenericMapping == nullptr) return;
  *AccessMask = MapGeneric(*AccessMask, *GenericMapping);
}

WINBASEAPI BOOL WINAPI AccessCheck(PSECURITY_DESCRIPTOR pSecurityDescriptor, HANDLE ClientToken,
                                   DWORD DesiredAccess, PGENERIC_MAPPING GenericMapping,
                                   PPRIVILEGE_SET PrivilegeSet, LPDWORD PrivilegeSetLength,
                                   LPDWORD GrantedAccess, LPBOOL AccessStatus) {
  // The count is taken before validation, so failed calls are counted too.
  g_accessChecks.fetch_add(1);
  if (pSecurityDescriptor == nullptr || GenericMapping == nullptr || PrivilegeSetLength == nullptr ||
      GrantedAccess == nullptr || AccessStatus == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  DWORD error = ERROR_SUCCESS;
  auto token = CheckedClientToken(ClientToken, &error);
  if (!token) return Fail(error);
  // The caller must map generic bits with MapGenericMask first.
  if (DesiredAccess & kGenericBits) return Fail(ERROR_GENERIC_NOT_MAPPED);
  // The check needs to know who owns the object and its group.
  DescriptorParts parts;
  // Validation runs before the parts are read, because AllowedRights reads the DACL without bounds
  // checks.
  if (!IsDescriptorValid(pSecurityDescriptor) || !ReadDescriptor(pSecurityDescriptor, &parts) ||
      parts.owner == nullptr || parts.group == nullptr) {
    return Fail(ERROR_INVALID_SECURITY_DESCR);
  }
  // Reports the size needed. By this point the descriptor has already passed validation.
  if (PrivilegeSet == nullptr || *PrivilegeSetLength < sizeof(PRIVILEGE_SET)) {
    *PrivilegeSetLength = sizeof(PRIVILEGE_SET);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  // No privileges are used to grant access.
  Put32(PrivilegeSet, 0, 0);
  // An empty privilege set: a count of zero and zero control.
  Put32(PrivilegeSet, 4, 0);

  // MAXIMUM_ALLOWED asks for everything the DACL allows, in addition to the named bits.
  bool maximum = (DesiredAccess & MAXIMUM_ALLOWED) != 0;
  DWORD desired = DesiredAccess & ~MAXIMUM_ALLOWED;
  DWORD allowed;
  if (parts.dacl == nullptr) {
    // With no DACL, the allowed set includes whatever was asked, so any request is granted.
    allowed = STANDARD_RIGHTS_ALL | MapGeneric(GENERIC_ALL, *GenericMapping) | desired;
  } else {
    allowed = AllowedRights(parts, *token->identity, *GenericMapping);
  }
  // Every desired bit must be allowed. A plain request must also be non-empty, and a maximum
  // request needs some right allowed. For example, a desired of 0 without MAXIMUM_ALLOWED is
  // denied.
  bool granted = (desired & ~allowed) == 0 && (maximum ? allowed != 0 : desired != 0);
  *GrantedAccess = granted ? (maximum ? allowed : desired) : 0;
  *AccessStatus = granted ? TRUE : FALSE;
  // A denial still returns TRUE; the outcome is in *AccessStatus, and the last error explains it.
  if (!granted) SetLastError(ERROR_ACCESS_DENIED);
  return TRUE;
}

// ---- Captured security of named kernel objects (object_security.h).
//
// Capture layout: flags(4) ownerLength(4) daclLength(4), then the owner SID
// and the DACL bytes. Flag 1: a DACL is present; flag 2: it is null.

namespace {

// The capture flags match the layout described above.
const uint32_t kCaptureDaclPresent = 1;
const uint32_t kCaptureDaclNull = 2;
// The header holds three 32-bit fields: 3*4 = 12 bytes.
const size_t kCaptureHeader = 12;

}  // namespace

namespace standin {

// Copies the owner and the used DACL bytes into one vector that no longer depends on the caller's
// descriptor. A null descriptor leaves the capture empty, which ObjectRights reads as every right.
bool CaptureObjectSecurity(const void* descriptor, const Identity& creator, std::vector<uint8_t>* captured,
                           DWORD* error) {
  captured->clear();
  if (descriptor == nullptr) return true;
  DescriptorParts parts;
  if (!IsDescriptorValid(descriptor) || !ReadDescriptor(descriptor, &parts)) {
    *error = ERROR_INVALID_SECURITY_DESCR;
    return false;
  }
  // An absent owner falls back to the creator's user SID.
  const uint8_t* owner = parts.owner != nullptr ? Bytes(parts.owner) : creator.userSid.data();
  size_t ownerLength = parts.owner != nullptr ? SidLength(parts.owner) : creator.userSid.size();
  size_t daclLength = 0;
  uint32_t flags = 0;
  if (parts.control & SE_DACL_PRESENT) {
    flags |= kCaptureDaclPresent;
    if (parts.dacl == nullptr) {
      flags |= kCaptureDaclNull;
    } else {
      // The result is not checked because IsDescriptorValid already walked this DACL.
      WalkAcl(parts.dacl, &daclLength);
    }
  }
  // For example, a 28-byte owner and a 36-byte DACL give 12 + 28 + 36 = 76 bytes.
  captured->resize(kCaptureHeader + ownerLength + daclLength);
  uint8_t* out = captured->data();
  Put32(out, 0, flags);
  Put32(out, 4, static_cast<uint32_t>(ownerLength));
  Put32(out, 8, static_cast<uint32_t>(daclLength));
  if (ownerLength > 0) std::memcpy(out + kCaptureHeader, owner, ownerLength);
  if (daclLength > 0) std::memcpy(out + kCaptureHeader + ownerLength, parts.dacl, daclLength);
  // The copied ACL holds only its used bytes.
  if (daclLength > 0) Put16(out + kCaptureHeader + ownerLength, 2, static_cast<uint16_t>(daclLength));
  return true;
}

// Reads a capture made by CaptureObjectSecurity and computes the identity's rights from it. The
// group is not captured, and AllowedRights does not read it.
DWORD ObjectRights(const uint8_t* captured, size_t size, const Identity& identity, const GENERIC_MAPPING& mapping) {
  const DWORD every = STANDARD_RIGHTS_ALL | MapGeneric(GENERIC_ALL, mapping);
  // An empty capture means no descriptor was given, so every right applies.
  if (captured == nullptr || size < kCaptureHeader) return every;
  uint32_t flags = Get32(captured, 0);
  size_t ownerLength = Get32(captured, 4);
  size_t daclLength = Get32(captured, 8);
  // Lengths that run past the buffer grant nothing.
  if (kCaptureHeader + ownerLength + daclLength > size) return 0;
  // A missing DACL and a null DACL both grant every right.
  if (!(flags & kCaptureDaclPresent) || (flags & kCaptureDaclNull)) return every;
  DescriptorParts parts;
  parts.control = SE_DACL_PRESENT;
  parts.owner = ownerLength > 0 ? captured + kCaptureHeader : nullptr;
  parts.dacl = captured + kCaptureHeader + ownerLength;
  size_t used;
  // The copied ACL is walked again before AllowedRights reads it without bounds checks. Too short
  // or malformed grants nothing.
  if (daclLength < kAclHeader || !WalkAcl(parts.dacl, &used)) return 0;
  return AllowedRights(parts, identity, mapping);
}

}  // namespace standin

// Reads the count of AccessCheck calls kept in g_accessChecks.
uint64_t standin::AccessCheckCalls() { return g_accessChecks.load(); }

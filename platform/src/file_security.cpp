// File security: every file object keeps an owner, group and DACL (shared
// by its hard links). A new file or folder takes them from the descriptor
// its creator gives, else it gets the creator's user as owner and the
// entries its parent folder passes on (OBJECT_INHERIT to files,
// CONTAINER_INHERIT to folders). SetFileSecurityW changes them, refusing an
// owner the caller's token does not hold; GetFileSecurityW gives them back.
// Nothing enforces them on file access; they are kept so that the callers'
// choices can be seen.
//
// Stored form: a self-relative descriptor (see standin/files.h), copied out
// of the absolute or self-relative descriptor given: the absolute form
// holds pointers, which mean nothing once stored.
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "file_object.h"
#include "file_security.h"
#include "identity.h"
#include "file_state.h"
#include "paths.h"
#include "standin/files.h"
#include "win/files.h"
#include "win/kernel.h"

namespace standin {
namespace {

constexpr BYTE kDescriptorRevision = SECURITY_DESCRIPTOR_REVISION;
constexpr WORD kOwnerDefaulted = SE_OWNER_DEFAULTED;
constexpr WORD kGroupDefaulted = SE_GROUP_DEFAULTED;
constexpr WORD kDaclPresent = SE_DACL_PRESENT;
constexpr WORD kDaclDefaulted = SE_DACL_DEFAULTED;
constexpr WORD kDaclAutoInherited = 0x0400;
constexpr WORD kDaclProtected = 0x1000;
constexpr WORD kSelfRelative = SE_SELF_RELATIVE;
constexpr WORD kDaclBits = kDaclPresent | kDaclDefaulted | kDaclAutoInherited | kDaclProtected;
constexpr size_t kSelfRelativeHeader = 20;  // revision, control, 4 offsets
constexpr BYTE kMaxSubAuthorities = SID_MAX_SUB_AUTHORITIES;

WORD Get16(const uint8_t* p) {
  WORD v;
  std::memcpy(&v, p, 2);
  return v;
}
DWORD Get32(const uint8_t* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}
const uint8_t* GetPtr(const uint8_t* p) {
  const uint8_t* v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Put16(std::vector<uint8_t>* out, size_t at, WORD v) { std::memcpy(out->data() + at, &v, 2); }
void Put32(std::vector<uint8_t>* out, size_t at, DWORD v) { std::memcpy(out->data() + at, &v, 4); }

// The parts of a descriptor kept per file.
struct Parts {
  WORD control = 0;  // defaulted and DACL bits only
  std::vector<uint8_t> owner;
  std::vector<uint8_t> group;
  std::vector<uint8_t> dacl;  // empty with kDaclPresent: a null DACL
};

bool ReadSid(const uint8_t* sid, std::vector<uint8_t>* out) {
  if (sid == nullptr) return true;
  if (sid[0] != SID_REVISION || sid[1] > kMaxSubAuthorities) return false;
  out->assign(sid, sid + 8 + 4 * sid[1]);
  return true;
}

// Copies an ACL after checking that its ACEs fill no more than its size.
bool ReadAcl(const uint8_t* acl, std::vector<uint8_t>* out) {
  if (acl == nullptr) return true;
  BYTE revision = acl[0];
  WORD size = Get16(acl + 2);
  WORD count = Get16(acl + 4);
  if ((revision != ACL_REVISION && revision != ACL_REVISION_DS) || size < 8) return false;
  size_t at = 8;
  for (WORD i = 0; i < count; ++i) {
    if (at + 4 > size) return false;
    WORD aceSize = Get16(acl + at + 2);
    if (aceSize < 4 || at + aceSize > size) return false;
    at += aceSize;
  }
  out->assign(acl, acl + size);
  return true;
}

// Reads a descriptor in either form from memory the caller vouches for.
bool ReadDescriptor(const uint8_t* sd, Parts* parts) {
  if (sd[0] != kDescriptorRevision) return false;
  WORD control = Get16(sd + 2);
  const uint8_t* owner;
  const uint8_t* group;
  const uint8_t* dacl;
  if ((control & kSelfRelative) != 0) {
    auto at = [&](size_t field) -> const uint8_t* {
      DWORD off = Get32(sd + field);
      return off == 0 ? nullptr : sd + off;
    };
    owner = at(4);
    group = at(8);
    dacl = at(16);
  } else {
    owner = GetPtr(sd + 8);
    group = GetPtr(sd + 16);
    dacl = GetPtr(sd + 32);
  }
  parts->control = control & (kOwnerDefaulted | kGroupDefaulted | kDaclBits);
  if ((control & kDaclPresent) == 0) dacl = nullptr;
  return ReadSid(owner, &parts->owner) && ReadSid(group, &parts->group) && ReadAcl(dacl, &parts->dacl);
}

std::vector<uint8_t> WriteDescriptor(const Parts& parts) {
  std::vector<uint8_t> out(kSelfRelativeHeader, 0);
  out[0] = kDescriptorRevision;
  Put16(&out, 2, static_cast<WORD>(parts.control | kSelfRelative));
  auto append = [&](const std::vector<uint8_t>& bytes, size_t field) {
    if (bytes.empty()) return;
    Put32(&out, field, static_cast<DWORD>(out.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  append(parts.owner, 4);
  append(parts.group, 8);
  append(parts.dacl, 16);
  return out;
}

// Takes the parts named by info from `from` into `to`.
void MergeParts(const Parts& from, DWORD info, Parts* to) {
  if ((info & OWNER_SECURITY_INFORMATION) != 0) {
    to->owner = from.owner;
    to->control = static_cast<WORD>((to->control & ~kOwnerDefaulted) | (from.control & kOwnerDefaulted));
  }
  if ((info & GROUP_SECURITY_INFORMATION) != 0) {
    to->group = from.group;
    to->control = static_cast<WORD>((to->control & ~kGroupDefaulted) | (from.control & kGroupDefaulted));
  }
  if ((info & DACL_SECURITY_INFORMATION) != 0) {
    to->dacl = from.dacl;
    to->control = static_cast<WORD>((to->control & ~kDaclBits) | (from.control & kDaclBits));
  }
}

Parts PartsOf(const std::vector<uint8_t>& blob) {
  Parts parts;
  if (blob.size() >= kSelfRelativeHeader) ReadDescriptor(blob.data(), &parts);
  return parts;
}

// Maps the path of an existing file or folder; false with the last error.
bool MapExisting(LPCWSTR path, std::string* host, struct stat* st) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!MapPath(path, host)) return false;
  if (stat(host->c_str(), st) != 0) {
    SetLastError(errno == ENOENT ? MissingPathError(*host) : ErrorFromErrno(errno));
    return false;
  }
  return true;
}

// True when the calling thread's token may name `owner` (its user or one
// of its groups) as the owner of a file.
bool MayOwn(const std::vector<uint8_t>& owner) {
  return IdentityHasSid(*EffectiveIdentity(), owner.data(), owner.size());
}

// The entries of a parent's DACL that a new child inherits: files take the
// OBJECT_INHERIT entries, folders the CONTAINER_INHERIT ones (passing them
// on unless NO_PROPAGATE) and keep OBJECT_INHERIT-only ones as
// inherit-only entries for their own files. Empty when nothing passes.
std::vector<uint8_t> InheritedAcl(const std::vector<uint8_t>& parentAcl, bool directory) {
  if (parentAcl.size() < 8) return {};
  std::vector<uint8_t> out(8, 0);
  WORD count = 0;
  WORD total = Get16(parentAcl.data() + 4);
  size_t at = 8;
  for (WORD i = 0; i < total && at + 4 <= parentAcl.size(); ++i) {
    WORD aceSize = Get16(parentAcl.data() + at + 2);
    BYTE flags = parentAcl[at + 1];
    bool objectInherit = (flags & OBJECT_INHERIT_ACE) != 0;
    bool containerInherit = (flags & CONTAINER_INHERIT_ACE) != 0;
    bool noPropagate = (flags & NO_PROPAGATE_INHERIT_ACE) != 0;
    int childFlags = -1;  // not inherited
    if (!directory) {
      if (objectInherit) childFlags = INHERITED_ACE;
    } else if (containerInherit) {
      childFlags = noPropagate ? INHERITED_ACE : (flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) | INHERITED_ACE;
    } else if (objectInherit && !noPropagate) {
      childFlags = OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE | INHERITED_ACE;
    }
    if (childFlags >= 0) {
      size_t start = out.size();
      out.insert(out.end(), parentAcl.begin() + static_cast<std::ptrdiff_t>(at),
                 parentAcl.begin() + static_cast<std::ptrdiff_t>(at + aceSize));
      out[start + 1] = static_cast<uint8_t>(childFlags);
      ++count;
    }
    at += aceSize;
  }
  if (count == 0) return {};
  out[0] = parentAcl[0];
  Put16(&out, 2, static_cast<WORD>(out.size()));
  Put16(&out, 4, count);
  return out;
}

std::string ParentOf(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(0, slash);
}

}  // namespace

std::vector<uint8_t> StoredFileSecurity(const std::u16string& windowsPath) {
  std::string host;
  if (!MapPath(windowsPath, &host)) return {};
  return LoadFileSecurity(host);
}

bool PrepareNewObjectSecurity(const std::string& hostPath, const void* descriptor, bool directory,
                              std::vector<uint8_t>* blob, DWORD* error) {
  Parts given;
  if (descriptor != nullptr && !ReadDescriptor(static_cast<const uint8_t*>(descriptor), &given)) {
    *error = ERROR_INVALID_SECURITY_DESCR;
    return false;
  }
  Parts parts;
  if (!given.owner.empty()) {
    if (!MayOwn(given.owner)) {
      *error = ERROR_INVALID_OWNER;
      return false;
    }
    parts.owner = given.owner;
  } else {
    parts.owner = EffectiveIdentity()->userSid;
  }
  parts.group = given.group;
  if ((given.control & kDaclPresent) != 0) {
    parts.dacl = given.dacl;
    parts.control = static_cast<WORD>(given.control & kDaclBits);
  } else {
    Parts parent = PartsOf(LoadFileSecurity(ParentOf(hostPath)));
    parts.dacl = InheritedAcl(parent.dacl, directory);
    if (!parts.dacl.empty()) parts.control = kDaclPresent | kDaclAutoInherited;
  }
  *blob = WriteDescriptor(parts);
  return true;
}

}  // namespace standin

using namespace standin;

WINBASEAPI BOOL WINAPI SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  std::string host;
  struct stat st;
  if (!MapExisting(lpFileName, &host, &st)) return FALSE;
  if (pSecurityDescriptor == nullptr) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  Parts given;
  if (!ReadDescriptor(static_cast<const uint8_t*>(pSecurityDescriptor), &given)) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  if ((SecurityInformation & OWNER_SECURITY_INFORMATION) != 0 && !given.owner.empty() && !MayOwn(given.owner)) {
    SetLastError(ERROR_INVALID_OWNER);
    return FALSE;
  }
  bool stored = UpdateObjectSecurity(st, [&](std::vector<uint8_t>& blob) {
    Parts parts = PartsOf(blob);
    MergeParts(given, SecurityInformation, &parts);
    blob = WriteDescriptor(parts);
  });
  if (!stored) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                                        LPDWORD lpnLengthNeeded) {
  if (lpnLengthNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host;
  struct stat st;
  if (!MapExisting(lpFileName, &host, &st)) return FALSE;
  Parts wanted;
  MergeParts(PartsOf(LoadObjectSecurity(st)), RequestedInformation, &wanted);
  std::vector<uint8_t> bytes = WriteDescriptor(wanted);
  *lpnLengthNeeded = static_cast<DWORD>(bytes.size());
  if (pSecurityDescriptor == nullptr || nLength < bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pSecurityDescriptor, bytes.data(), bytes.size());
  return TRUE;
}

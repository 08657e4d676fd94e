// File security: SetFileSecurityW keeps the owner, group and DACL of a
// descriptor per path in the world's security table, GetFileSecurityW gives
// them back. Nothing enforces them on file access; they are kept so that
// the callers' choices can be seen.
//
// Stored form: a self-relative descriptor (see standin/files.h), copied out
// of the absolute or self-relative descriptor given: the absolute form
// holds pointers, which mean nothing once stored.
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "file_object.h"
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

Parts StoredParts(const std::string& host) {
  Parts parts;
  std::vector<uint8_t> blob = LoadFileSecurity(host);
  if (blob.size() >= kSelfRelativeHeader) ReadDescriptor(blob.data(), &parts);
  return parts;
}

// Maps the path of an existing file or folder; false with the last error.
bool MapExisting(LPCWSTR path, std::string* host) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!MapPath(path, host)) return false;
  struct stat st;
  if (stat(host->c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? MissingPathError(*host) : ErrorFromErrno(errno));
    return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> StoredFileSecurity(const std::u16string& windowsPath) {
  std::string host;
  if (!MapPath(windowsPath, &host)) return {};
  return LoadFileSecurity(host);
}

}  // namespace standin

using namespace standin;

WINBASEAPI BOOL WINAPI SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  std::string host;
  if (!MapExisting(lpFileName, &host)) return FALSE;
  if (pSecurityDescriptor == nullptr) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  Parts given;
  if (!ReadDescriptor(static_cast<const uint8_t*>(pSecurityDescriptor), &given)) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  Parts stored = StoredParts(host);
  MergeParts(given, SecurityInformation, &stored);
  if (!StoreFileSecurity(host, WriteDescriptor(stored))) {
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
  if (!MapExisting(lpFileName, &host)) return FALSE;
  Parts wanted;
  MergeParts(StoredParts(host), RequestedInformation, &wanted);
  std::vector<uint8_t> bytes = WriteDescriptor(wanted);
  *lpnLengthNeeded = static_cast<DWORD>(bytes.size());
  if (pSecurityDescriptor == nullptr || nLength < bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pSecurityDescriptor, bytes.data(), bytes.size());
  return TRUE;
}

// What the stand-in keeps about files beside the world rather than on the
// host files: Windows attributes and security descriptors. Attributes are
// a table under <world>/state keyed by the host path relative to the world
// root, read whole and replaced atomically under a lock, so that every
// process of the machine sees one state; the table follows renames and
// deletions made through the file functions. Security belongs to the file
// object, as on Windows: one small record per host file identity (device
// and inode) under <world>/state/security, so that every hard link of a
// file shares it and a rename leaves it in place.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/files.h"

namespace standin {

// Attribute bits the table keeps (the rest are derived or refused).
constexpr DWORD kStoredAttributeMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY |
                                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The Windows attributes of an existing host file or folder: the stored
// bits (ARCHIVE for a file without an entry), DIRECTORY for folders and
// NORMAL when nothing else is set.
DWORD FileAttributesOf(const std::string& hostPath, const struct stat& st);
// Whether the user may not write the existing host file: its read-only
// attribute, or a mode that lets no one write it (the stand-in's processes
// may run as a host user the host itself would let write it, such as
// root; the mode stands for the Windows user's rights on the file).
bool IsFileUnwritable(const std::string& hostPath, const struct stat& st);
// The attributes of a host path that may be a link: FileAttributesOf the
// object it leads to (`st`, its stat; null when it leads nowhere), with
// FILE_ATTRIBUTE_REPARSE_POINT and the link's own stored bits in place of
// the target's when the path itself is a link.
DWORD LinkAttributes(const std::string& hostPath, const struct stat* st);
// Stores the attribute bits of a host path (masked); false when the
// table cannot be written.
bool StoreFileAttributes(const std::string& hostPath, bool directory, DWORD attributes);

// The stored security blob of the file object a host path leads to (links
// followed; empty when none).
std::vector<uint8_t> LoadFileSecurity(const std::string& hostPath);
// The same for a file object known by its identity.
std::vector<uint8_t> LoadObjectSecurity(const struct stat& st);
// Stores the blob of a file object (an empty blob drops it); false when it
// cannot be written.
bool StoreObjectSecurity(const struct stat& st, const std::vector<uint8_t>& blob);
// Changes the blob of a file object under the machine-wide security lock,
// so that two read-change-write callers never lose each other's part.
bool UpdateObjectSecurity(const struct stat& st, const std::function<void(std::vector<uint8_t>&)>& change);
// Drops the blob of a file object whose last name went.
void ForgetObjectSecurity(const struct stat& st);

// Drops every attribute entry of a host path (and, for a folder, below it).
void ForgetFileState(const std::string& hostPath);
// Moves the attribute entries of a host path (and below it) to a new path;
// entries the target had are dropped first.
void MoveFileState(const std::string& from, const std::string& to);

// Attribute table loaded once for many lookups (find).
class AttributeSnapshot {
 public:
  AttributeSnapshot();
  DWORD Of(const std::string& hostPath, const struct stat& st) const;

 private:
  std::vector<std::pair<std::string, std::string>> rows_;
};

}  // namespace standin

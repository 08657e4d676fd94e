// What the stand-in keeps about files beside the world rather than on the
// host files: Windows attributes and security descriptors. Each is a table
// under <world>/state keyed by the host path relative to the world root,
// read whole and replaced atomically under a lock, so that every process of
// the machine sees one state. Tables follow renames and deletions made
// through the file functions.
#pragma once

#include <sys/stat.h>

#include <cstdint>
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
// Stores the attribute bits of a host path (masked); false when the
// table cannot be written.
bool StoreFileAttributes(const std::string& hostPath, bool directory, DWORD attributes);

// The stored security blob of a host path (empty when none).
std::vector<uint8_t> LoadFileSecurity(const std::string& hostPath);
bool StoreFileSecurity(const std::string& hostPath, const std::vector<uint8_t>& blob);

// Drops every entry of a host path (and, for a folder, below it).
void ForgetFileState(const std::string& hostPath);
// Moves the entries of a host path (and below it) to a new path; entries
// the target had are dropped first.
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

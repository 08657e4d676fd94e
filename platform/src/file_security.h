// Security of new file objects: what a file or folder the file functions
// create is given (see file_security.cpp).
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace standin {

// The security record of a new file or folder at a host path, built before
// it is created so that a refused descriptor creates nothing: the owner,
// group and DACL of `descriptor` (null: none given) where it has them, else
// the calling token's user as owner and the entries the parent folder
// passes on. False with *error ERROR_INVALID_SECURITY_DESCR for a bad
// descriptor or ERROR_INVALID_OWNER for an owner the token does not hold.
bool PrepareNewObjectSecurity(const std::string& hostPath, const void* descriptor, bool directory,
                              std::vector<uint8_t>* blob, DWORD* error);

}  // namespace standin

// Security of named kernel objects: the descriptor given at creation is
// captured in a flat form that a shared page can hold (owner SID and DACL
// bytes), and every later create or open of the name is checked against it
// with the caller's effective identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "identity.h"
#include "win/security.h"

namespace standin {

// Captures the descriptor of a creation's security attributes. A null
// descriptor captures nothing (the object then grants every right, the
// stand-in's stand-in for the default DACL). The owner is the descriptor's
// owner, else the creator's user SID. False with *error set when the
// descriptor is not valid.
bool CaptureObjectSecurity(const void* descriptor, const Identity& creator, std::vector<uint8_t>* captured,
                           DWORD* error);
// The rights the identity holds on an object with that captured security:
// every right for an empty capture, a descriptor without DACL or a null
// DACL; else what the DACL allows, plus READ_CONTROL and WRITE_DAC for the
// owner. Generic rights of the entries are mapped through `mapping`.
DWORD ObjectRights(const uint8_t* captured, size_t size, const Identity& identity, const GENERIC_MAPPING& mapping);

}  // namespace standin

// Copies of DEVMODEs between versions of the public part and between
// drivers: the public part is copied as far as both hold it, the private
// part only when the driver versions allow it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/spool.h"

// dmSpecVersion values of the public DEVMODE by its size.
constexpr uint16_t kDmSpecVersion188 = 0x320;
constexpr uint16_t kDmSpecVersion212 = 0x400;
constexpr uint16_t kDmSpecVersion220 = 0x401;

// 0x320 for a dmSize of 188, 0x400 for 212, 0x401 for 220, else the
// DEVMODE's dmSpecVersion; 0 for null.
uint16_t GetDevmodeSpecVersion(const DEVMODEW* devmode);
// Buffer size for a caller that does not know how many bytes a DEVMODE's
// buffer holds: its own dmSize + dmDriverExtra are trusted.
constexpr size_t kDevmodeBytesUnknown = SIZE_MAX;

// Copies any version's public part and as much of the private part as
// both hold, keeping the target's dmDriverVersion, dmSize and
// dmDriverExtra and stamping its own dmSpecVersion. Bytes copied (public
// plus private), or -1 when either is null or has no dmSpecVersion, a
// dmSize too small for the header fields, a dmSize + dmDriverExtra beyond
// the bytes its buffer holds (sourceBytes, targetBytes), or a source that
// is neither the full public size nor of dmSpecVersion 0x320. Nothing is
// written when it refuses.
int32_t CopyDevmodeAnyVersion(const DEVMODEW* source, size_t sourceBytes, DEVMODEW* target, size_t targetBytes);
// Copies a DEVMODE of this driver: a 0x320 source goes through
// CopyDevmodeAnyVersion; else the public part is copied, and the private
// part only when the source's private size is this driver's and both
// driver versions agree (else -1 with the public part copied). Bytes
// copied, or -1; buffers whose sizes disagree with their DEVMODEs are
// refused before anything is written.
int32_t CopyDevmode(const DEVMODEW* source, size_t sourceBytes, DEVMODEW* target, size_t targetBytes);
// The two copies for callers that do not know their buffers' sizes.
inline int32_t CopyDevmodeAnyVersion(const DEVMODEW* source, DEVMODEW* target) {
  return CopyDevmodeAnyVersion(source, kDevmodeBytesUnknown, target, kDevmodeBytesUnknown);
}
inline int32_t CopyDevmode(const DEVMODEW* source, DEVMODEW* target) {
  return CopyDevmode(source, kDevmodeBytesUnknown, target, kDevmodeBytesUnknown);
}
